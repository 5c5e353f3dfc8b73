// While a statement waits for another session, the program is modal: the wait box is the one
// window input reaches (keys, shortcuts, menu letters, menus and clicks sent as a person's arrive,
// through the window system), its Cancelar works inside a modal dialog, and the save's outcome
// is told as it is.
#include "ShellFixture.h"

#include "catalog/OpCategoria.h"
#include "catalog/Register.h"
#include "centraldb/DbConnection.h"
#include "data/ClsAdo.h"
#include "data/Routines.h"
#include "forms/framework/frmBusca_Prod.h"
#include "platform/LockWait.h"
#include "reports/sales/Register.h"
#include "shell/FrmCatEstandariza.h"
#include "shell/MDIPrincipal.h"
#include "shell/MenuTree.h"
#include "shell/WindowRegistry.h"
#include "support/Rows.h"
#include "support/Screenshot.h"
#include "support/Scripted.h"
#include "support/WaitBox.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QWindow>

using namespace shelltest;
using testsupport::boxes;
using wintest::settle;

namespace {

const QString kServidor = QStringLiteral("Esperando la respuesta del servidor...");

// Every permission the menus ask for: every menu shows.
QString allPermissions() {
    QString list = QStringLiteral("|");
    for (const auto& rule : shell::menutree::permissionRules()) {
        if (rule.permission) list += QString::fromLatin1(rule.permission) + u'|';
        for (const auto& item : rule.items)
            if (item.permission) list += QString::fromLatin1(item.permission) + u'|';
    }
    return list;
}

// A widget as a failure names it.
std::string named(const QWidget* w) {
    return w ? QStringLiteral("%1 %2").arg(QLatin1String(w->metaObject()->className()), w->objectName()).toStdString()
             : std::string("none");
}

// A click on a menu bar's title or a menu's item, through the window it stands in.
void clickMenuAction(QWidget* menuWidget, QAction* action) {
    QRect r;
    if (auto* bar = qobject_cast<QMenuBar*>(menuWidget)) r = bar->actionGeometry(action);
    else if (auto* menu = qobject_cast<QMenu*>(menuWidget)) r = menu->actionGeometry(action);
    QWidget* top = menuWidget->window();
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, menuWidget->mapTo(top, r.center()));
}

class WaitTest : public ShellDbTest {
protected:
    void SetUp() override {
        ShellDbTest::SetUp();
        catalog::registerWindows(shell::registerWindow);
        reports::registerSalesWindows(shell::registerWindow);
        testsupport::Rows(db()).categoria(1, "BEBIDAS").categoria(2, "POSTRES").menu(1, "NORMAL");
        main = new shell::MDIPrincipal;   // deleted by the fixture's TearDown (closeAllWindows)
        main->Form_Load();
        data::loginState().Permisos_Actuales = allPermissions();
        main->Menus();
        main->show();
        main->activateWindow();
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == main; }));
    }
    void TearDown() override {
        shell::clearRegistry();
        ShellDbTest::TearDown();
    }

    // Categorías open on POSTRES, being modified to `nombre`.
    catalog::OpCategoria* categoriasEditing(const QString& nombre) {
        main->item(QStringLiteral("mnuOpCategorias"))->trigger();
        settle();
        auto* w = qobject_cast<catalog::OpCategoria*>(shell::openInstance(QStringLiteral("OpCategoria")));
        if (!w) return nullptr;
        w->TxtNombre->setFocus();
        press(Qt::Key_PageUp);   // row 2
        press(Qt::Key_F6);
        w->TxtNombre->selectAll();
        for (const QChar c : nombre) QTest::keyClick(main->windowHandle(), c.toLatin1());
        return w;
    }
    // A key through the main window's window, where a person's key arrives.
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(main->windowHandle(), Qt::Key(key), modifiers);
    }
    QString nombre(int id) const {
        return scalar(QStringLiteral("SELECT Nombre_Categoria FROM Categoria WHERE ID_Categoria=%1").arg(id)).toString();
    }

    shell::MDIPrincipal* main = nullptr;
};

// During the save's wait a person tries every way out and in: nothing reaches the program's
// windows (no question, no window closed, no menu, no other window), the box stays active in front;
// once the other session lets go the save is stored and said done, its window alive.
TEST_F(WaitTest, NothingButTheBoxTakesInputWhileASaveWaits) {
    setLockWait(QStringLiteral("10"));
    struct Case {
        const char* what;
        std::function<void()> act;
    };
    const Case cases[] = {
        {"Ctrl+X (Archivo > Cerrar)", [&] { press(Qt::Key_X, Qt::ControlModifier); }},
        {"Ctrl+F4", [&] { press(Qt::Key_F4, Qt::ControlModifier); }},
        {"Ctrl+S (Salir)", [&] { press(Qt::Key_S, Qt::ControlModifier); }},
        {"Alt+R, L (Reportes > Lista de precios)",
         [&] {
             press(Qt::Key_R, Qt::AltModifier);
             if (QWidget* popup = QApplication::activePopupWidget())
                 QTest::keyClick(popup->windowHandle(), Qt::Key_L);
         }},
        {"Alt+U (Utilerías)", [&] { press(Qt::Key_U, Qt::AltModifier); }},
        {"Reportes > Lista de precios with the mouse",
         [&] {
             clickMenuAction(main->menuBar(), main->menu(QStringLiteral("mnuProRep"))->menuAction());
             if (auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
                 clickMenuAction(popup, main->item(QStringLiteral("mnuProRepLista")));
         }},
        {"a click and a key in the window",
         [&] {
             auto* w = shell::openInstance(QStringLiteral("OpCategoria"));
             auto* box = w->findChild<QLineEdit*>(QStringLiteral("TxtNombre"));
             QTest::mouseClick(main->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                               box->mapTo(main, box->rect().center()));
             press(Qt::Key_Escape);
         }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString nuevo = QStringLiteral("DULCES%1").arg(++n);
        QPointer<catalog::OpCategoria> w = categoriasEditing(nuevo);
        ASSERT_TRUE(w);
        boxes().clear();
        testsupport::OtherSession other(dbName());
        other.exec(QStringLiteral("SELECT 1 FROM Categoria WHERE ID_Categoria=2 FOR UPDATE"));
        bool inFront = false, quiet = false, alive = false;
        QString text;
        testsupport::WhenWaitBox when([&](QWidget* box) {
            c.act();
            for (int i = 0; i < 3; ++i) QApplication::processEvents();
            alive = w && w->isVisible() && main->isVisible() && main->area()->subWindowList().size() == 1;
            quiet = boxes().shown().isEmpty() && !QApplication::activePopupWidget();
            inFront = QApplication::activeWindow() == box && box->isVisible();
            text = testsupport::waitBoxText(box);
            other.end();
        }, testsupport::heldUpBy(other));
        press(Qt::Key_F5);
        settle();
        EXPECT_TRUE(when.acted());
        EXPECT_TRUE(alive);
        EXPECT_TRUE(quiet) << boxes().texts().join(" | ").toStdString();
        EXPECT_TRUE(inFront);
        EXPECT_EQ(text, kServidor);
        ASSERT_TRUE(w);
        EXPECT_TRUE(boxes().shown().isEmpty()) << boxes().texts().join(" | ").toStdString();
        EXPECT_EQ(nombre(2), nuevo);
        EXPECT_EQ(w->TxtNombre->text(), nuevo);
        EXPECT_FALSE(w->formas().Edicion());
        EXPECT_EQ(testsupport::waitBox(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(shell::openInstance(QStringLiteral("RepListadePrecios")), nullptr);
        main->closeActiveChild();
        settle();
    }
}

// When a save's wait ends, the next key goes where the person was working, as after a save that
// did not wait: the record window in the same MDI child, the field that had the keyboard, so F6
// starts editing at once. What the program posted during the wait runs after it in the order of
// posting, before what it posts later: A comes due during the wait, B is posted as the wait ends
// (not yet due), C after it.
TEST_F(WaitTest, WhenAWaitEndsTheKeyboardIsWhereItWasAndPostedCallsRunInOrder) {
    setLockWait(QStringLiteral("10"));
    centraldb::DbConnection& program = data::Acceso_Datos().Conexion();
    for (const bool waits : {false, true}) {
        SCOPED_TRACE(waits ? "a save that waited" : "a save that did not wait");
        const QString nuevo = waits ? QStringLiteral("DULCES") : QStringLiteral("HELADOS");
        QPointer<catalog::OpCategoria> w = categoriasEditing(nuevo);
        ASSERT_TRUE(w);
        const QPointer<QWidget> had = QApplication::focusWidget();
        ASSERT_TRUE(had && w->isAncestorOf(had));
        boxes().clear();
        QStringList ran;
        const auto post = [&](const char* call) { platform::postAfterWaits(main, [&ran, call] { ran << call; }); };
        testsupport::OtherSession other(dbName());
        if (waits) {
            other.exec(QStringLiteral("SELECT 1 FROM Categoria WHERE ID_Categoria=2 FOR UPDATE"));
            int looks = 0;   // since the box took the keyboard
            program.setLockWaitHook([&](bool waiting, int waitedMs) {
                if (!waiting) post("B");
                const bool stop = platform::showLockWait(waiting, waitedMs);
                QWidget* box = testsupport::waitBox();
                if (waiting && box && QApplication::activeWindow() == box && ++looks == 1) post("A");
                if (looks >= 3 && other.holdsUpAnother()) other.end();
                return stop;
            });
        }
        press(Qt::Key_F5);
        data::Acceso_Datos().restoreWaitHook();
        post("C");
        settle();
        EXPECT_TRUE(boxes().shown().isEmpty()) << boxes().texts().join(" | ").toStdString();
        EXPECT_EQ(nombre(2), nuevo);
        ASSERT_TRUE(w);
        EXPECT_FALSE(w->formas().Edicion());
        EXPECT_EQ(ran, waits ? (QStringList{"A", "B", "C"}) : QStringList{"C"});
        EXPECT_EQ(QApplication::activeWindow(), main);
        EXPECT_EQ(main->area()->activeSubWindow(), w->parentWidget());
        EXPECT_EQ(QApplication::focusWidget(), had.data()) << named(QApplication::focusWidget());
        press(Qt::Key_F6);
        EXPECT_TRUE(w->formas().Edicion());
        if (waits) testsupport::snap(main, QStringLiteral("categorias_f6_tras_espera"));
        press(Qt::Key_Escape);
        main->closeActiveChild();
        settle();
    }
}

// A person who goes to another application during a save's wait keeps the keyboard there: the
// box neither takes it back nor comes to the front, so Esc typed there does not cancel the save.
// Back in the program (its main window activated, as a click on it does), the box is the active
// window again, and once the save is over the record window has the keyboard.
// Offscreen there is no other process's window: the other application's window is a window of
// the window system that is none of the program's widget windows, activated as the window system
// activates it; the keys go to the window that has the keyboard, as a window system sends them.
TEST_F(WaitTest, AnotherApplicationKeepsTheKeyboardDuringAWait) {
    setLockWait(QStringLiteral("10"));
    QPointer<catalog::OpCategoria> w = categoriasEditing(QStringLiteral("DULCES"));
    ASSERT_TRUE(w);
    const QPointer<QWidget> had = QApplication::focusWidget();
    boxes().clear();
    testsupport::OtherSession other(dbName());
    other.exec(QStringLiteral("SELECT 1 FROM Categoria WHERE ID_Categoria=2 FOR UPDATE"));
    QWindow elsewhere;
    elsewhere.setTitle(QStringLiteral("Otra aplicación"));
    elsewhere.resize(300, 200);
    enum { inProgram, away, back, over } phase = inProgram;
    int looks = 0, stolen = 0;
    bool boxBack = false;
    data::Acceso_Datos().Conexion().setLockWaitHook([&](bool waiting, int waitedMs) {
        const bool stop = platform::showLockWait(waiting, waitedMs);
        QWidget* box = testsupport::waitBox();
        if (!waiting || !box) return stop;
        switch (phase) {
        case inProgram:
            if (QApplication::activeWindow() == box && other.holdsUpAnother()) {
                elsewhere.show();
                elsewhere.requestActivate();
                phase = away;
                looks = 0;
            }
            break;
        case away:
            if (QGuiApplication::focusWindow() != &elsewhere) ++stolen;
            if (++looks == 5) {
                testsupport::snap(box, QStringLiteral("espera_otra_aplicacion"));
                QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Escape);
                main->activateWindow();
                phase = back;
                looks = 0;
            }
            break;
        case back:
            boxBack = QApplication::activeWindow() == box;
            if (boxBack || ++looks == 10) {
                other.end();
                phase = over;
            }
            break;
        case over:
            break;
        }
        return stop;
    });
    press(Qt::Key_F5);
    data::Acceso_Datos().restoreWaitHook();
    settle();
    EXPECT_EQ(phase, over);
    EXPECT_EQ(stolen, 0);
    EXPECT_TRUE(boxBack);
    EXPECT_TRUE(boxes().shown().isEmpty()) << boxes().texts().join(" | ").toStdString();
    EXPECT_EQ(nombre(2), "DULCES");   // the Esc did not cancel it
    ASSERT_TRUE(w);
    EXPECT_EQ(QApplication::activeWindow(), main);
    EXPECT_EQ(QApplication::focusWidget(), had.data()) << named(QApplication::focusWidget());
}

// A report chosen from the menu during a save's wait that then runs out: the report never opens,
// the save is said not done once and nothing is stored, now or after the other session lets go.
TEST_F(WaitTest, ASecondActionDuringAWaitThatRunsOutStoresNothing) {
    setLockWait(QStringLiteral("2"));
    QPointer<catalog::OpCategoria> w = categoriasEditing(QStringLiteral("DULCES"));
    ASSERT_TRUE(w);
    boxes().clear();
    {
        testsupport::OtherSession other(dbName());
        other.exec(QStringLiteral("SELECT 1 FROM Categoria WHERE ID_Categoria=2 FOR UPDATE"));
        testsupport::WhenWaitBox when([&](QWidget*) {
            press(Qt::Key_R, Qt::AltModifier);
            if (QWidget* popup = QApplication::activePopupWidget()) QTest::keyClick(popup->windowHandle(), Qt::Key_L);
        });
        press(Qt::Key_F5);
        EXPECT_TRUE(when.acted());
        EXPECT_EQ(boxes().texts(), QStringList{centraldb::DbConnection::lockWaitMessage(2000)});
        EXPECT_EQ(boxes().shown().value(0).title, QStringLiteral("Categorías"));
    }
    settle();
    ASSERT_TRUE(w);
    EXPECT_EQ(boxes().shown().size(), 1);
    EXPECT_EQ(nombre(2), "POSTRES");
    EXPECT_EQ(w->TxtNombre->text(), "DULCES");
    EXPECT_TRUE(w->formas().Edicion());   // still editing, with what was typed
    EXPECT_EQ(shell::openInstance(QStringLiteral("RepListadePrecios")), nullptr);
}

// Cancelar clicked through the box's own window stops a statement started inside a modal dialog:
// the script window (its statement only slow: the box says it waits for the server), and a pick
// list whose search waits for another session.
TEST_F(WaitTest, CancelarWorksInsideAModalDialog) {
    setLockWait(QStringLiteral("10"));
    QElapsedTimer clock;
    {
        QString text;
        QString result;
        QPointer<shell::FrmCatEstandariza> script;
        testsupport::WhenWaitBox when([&](QWidget* box) {
            text = testsupport::waitBoxText(box);
            EXPECT_EQ(box->parentWidget(), script.data());
            testsupport::clickCancelar(box);
        });
        onModal([&](QWidget* dialog) {
            script = qobject_cast<shell::FrmCatEstandariza*>(dialog);
            ASSERT_NE(script, nullptr);
            script->txtScript->setText(QStringLiteral("SELECT pg_sleep(10)"));
            clock.start();
            QTest::keyClick(script->windowHandle(), Qt::Key_Return);
            result = script->txtResult->text();
            script->reject();
        });
        main->item(QStringLiteral("mnuEjecutar"))->trigger();
        EXPECT_TRUE(when.acted());
        EXPECT_LT(clock.elapsed(), 6000);
        EXPECT_EQ(text, kServidor);
        EXPECT_EQ(result, u'\r' + centraldb::DbConnection::canceledMessage());
    }
    {
        testsupport::Rows(db()).producto(1, "AGUA", 1);
        testsupport::OtherSession other(dbName());
        other.exec(QStringLiteral("LOCK TABLE Producto IN ACCESS EXCLUSIVE MODE"));
        forms::frmBusca_Prod list(main);
        testsupport::WhenWaitBox when([&](QWidget* box) {
            EXPECT_EQ(box->parentWidget(), &list);
            testsupport::clickCancelar(box);
        }, testsupport::heldUpBy(other));
        onModal([&](QWidget* dialog) {
            ASSERT_EQ(dialog, &list);
            list.cmbBuscarpor->setCurrentIndex(list.cmbBuscarpor->findText(QStringLiteral("Nombre")));
            list.txtCriterio->setText(QStringLiteral("agua"));
            boxes().clear();
            clock.start();
            QTest::mouseClick(list.windowHandle(), Qt::LeftButton, Qt::NoModifier,
                              list.cmdBuscar->mapTo(&list, list.cmdBuscar->rect().center()));
            list.reject();
        });
        list.exec();
        EXPECT_TRUE(when.acted());
        EXPECT_LT(clock.elapsed(), 6000);
        EXPECT_EQ(boxes().texts(), QStringList{centraldb::DbConnection::canceledMessage()});
        EXPECT_EQ(boxes().shown().value(0).title, list.windowTitle());
    }
    EXPECT_EQ(testsupport::waitBox(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}  // namespace
