// Where the keyboard goes around the boxes a save shows (the wait's box and the message boxes, the
// program's own, not the tests' doubles): never away from another program the person works in, and
// back to the field the person was in when a box closes or the person comes back, so that the
// first key goes there. Keys come through the windows, where a person's keys arrive. Offscreen
// there is no other process's window: the other program's window is a window of the window system
// that is none of the program's widget windows, activated as the window system activates it.
#include "support/MessageAway.h"
#include "support/WaitBox.h"
#include "support/WindowTest.h"

#include "catalog/OpCategoria.h"
#include "catalog/OpTipoModificador.h"
#include "forms/framework/PriceBox.h"
#include "centraldb/DbConnection.h"
#include "data/ClsAdo.h"
#include "platform/LockWait.h"
#include "platform/MessageBox.h"

#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

using catalog::OpCategoria;
using catalog::OpTipoModificador;

namespace {

// The program's message boxes for the object's life, answered as `answer` says from their event
// loop: it is called every few milliseconds while a box is on the screen.
class RealMessages {
public:
    explicit RealMessages(std::function<void(QMessageBox*)> answer) : scripted_(platform::setMessageService(nullptr)) {
        look_.setInterval(20);
        QObject::connect(&look_, &QTimer::timeout, [this, answer = std::move(answer)] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) return;
            if (texts.isEmpty() || texts.last() != box->text()) texts << box->text();
            answer(box);
        });
        look_.start();
    }
    ~RealMessages() { platform::setMessageService(std::move(scripted_)); }
    QStringList texts;

private:
    std::unique_ptr<platform::MessageService> scripted_;
    QTimer look_;
};

class KeyboardTest : public wintest::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        rows().categoria(1, QStringLiteral("BEBIDAS")).categoria(2, QStringLiteral("POSTRES"));
        main->window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == main->window(); }));
    }
    // A key through the main window's window.
    void press(int k) {
        QTest::keyClick(main->window()->windowHandle(), Qt::Key(k));
        wintest::settle();
    }
    // Categorías open on POSTRES, being modified to DULCES, the name box with the keyboard.
    OpCategoria* editing() {
        auto* w = open<OpCategoria>();
        w->TxtNombre->setFocus();
        press(Qt::Key_PageUp);
        press(Qt::Key_F6);
        w->TxtNombre->selectAll();
        for (const char c : {'d', 'u', 'l', 'c', 'e', 's'}) QTest::keyClick(main->window()->windowHandle(), c);
        EXPECT_EQ(w->TxtNombre->text(), "DULCES");
        EXPECT_EQ(QApplication::focusWidget(), w->TxtNombre);
        return w;
    }
    QString nombre(int id) const {
        return scalar(QStringLiteral("SELECT Nombre_Categoria FROM Categoria WHERE ID_Categoria=%1").arg(id)).toString();
    }
    // Typed through the main window's window, where the keyboard is.
    void typeHere(const QString& text) {
        for (const QChar c : text) QTest::keyClick(main->window()->windowHandle(), c.toLatin1());
        wintest::settle();
    }
    // The field has the keyboard in the active main window, and the first key typed goes there,
    // after what it holds (nothing selected for the key to replace, the caret where it was).
    void expectKeyboardIn(QLineEdit* field, char key = 'X') {
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == main->window(); }));
        EXPECT_EQ(QApplication::focusWidget(), field);
        EXPECT_FALSE(field->hasSelectedText());
        const QString before = field->text();
        QTest::keyClick(main->window()->windowHandle(), key);
        EXPECT_EQ(field->text(), before + QLatin1Char(key));
    }
};

// F5, and the person goes to another program before the wait's box shows (the program has not
// handled the switch yet when the box is about to show): neither the box nor the message of the
// wait that runs out becomes active or takes the Esc and Return typed in the other program, nor
// stands over the program's window (a window manager would bring it in front with them). Coming
// back, the person finds the message active; answered, the name box has the keyboard again.
TEST_F(KeyboardTest, AWaitBegunAsThePersonLeavesTakesNoKeyboard) {
    setLockWait(QStringLiteral("2"));
    QPointer<OpCategoria> w = editing();
    testsupport::OtherSession other(dbName());
    other.exec(QStringLiteral("SELECT 1 FROM Categoria WHERE ID_Categoria=2 FOR UPDATE"));
    QWindow elsewhere;
    elsewhere.resize(300, 200);
    bool left = false, boxSeen = false, boxActive = false;
    QWindow* boxStandsOver = nullptr;
    data::Acceso_Datos().Conexion().setLockWaitHook([&](bool waiting, int waitedMs) {
        if (waiting && !left) {   // before the box's first look
            elsewhere.show();
            elsewhere.requestActivate();
            left = true;
        }
        const bool stop = platform::showLockWait(waiting, waitedMs);
        if (QWidget* box = testsupport::waitBox(); waiting && box) {
            boxSeen = true;
            boxActive = boxActive || box->isActiveWindow();
            if (QWindow* over = box->windowHandle() ? box->windowHandle()->transientParent() : nullptr) boxStandsOver = over;
            QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Escape);   // typed in the other program
        }
        return stop;
    });
    {
        testsupport::MessageAway away(main->window());
        press(Qt::Key_F5);
        data::Acceso_Datos().restoreWaitHook();
        EXPECT_EQ(away.texts, QStringList{centraldb::DbConnection::lockWaitMessage(2000)});   // not cancelled
        EXPECT_FALSE(away.activeWhenShown);
        EXPECT_EQ(away.keyboardWhenShown, &elsewhere);
        EXPECT_EQ(away.standsOver, nullptr);   // the program's window stays behind the other program
        EXPECT_TRUE(away.upAfterReturn);
        EXPECT_TRUE(away.answered);
    }
    EXPECT_TRUE(boxSeen);
    EXPECT_FALSE(boxActive);
    EXPECT_EQ(boxStandsOver, nullptr);
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->formas().Edicion());
    EXPECT_EQ(nombre(2), "POSTRES");
    expectKeyboardIn(w->TxtNombre);
}

// After each message of a save (a missing field, a wait that ran out, a wait cancelled), answered
// with Return, and after a wait that ended while the person was in another program, once the
// person is back: the name box has the keyboard, and the first key goes there.
TEST_F(KeyboardTest, TheFieldHasTheKeyboardAfterEachMessageAndOnComingBack) {
    struct Case {
        const char* what;
        const char* lockWait;   // "" the row is not held
        bool empty;             // the name left empty
        bool cancel;            // Cancelar on the wait's box
        bool away;              // the person goes to another program during the wait, which ends well
        QStringList said;
    };
    const Case cases[] = {
        {"a missing field", "", true, false, false, {QStringLiteral("Falta el campo de Nombre")}},
        {"a wait that ran out", "1", false, false, false, {centraldb::DbConnection::lockWaitMessage(1000)}},
        {"a wait cancelled", "10", false, true, false, {centraldb::DbConnection::canceledMessage()}},
        {"coming back after a wait", "10", false, false, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (*c.lockWait) setLockWait(QString::fromLatin1(c.lockWait));
        QPointer<OpCategoria> w = editing();
        if (c.empty) w->TxtNombre->clear();
        auto other = std::make_unique<testsupport::OtherSession>(dbName());
        if (*c.lockWait) other->exec(QStringLiteral("SELECT 1 FROM Categoria WHERE ID_Categoria=2 FOR UPDATE"));
        QWindow elsewhere;
        elsewhere.resize(300, 200);
        std::unique_ptr<testsupport::WhenWaitBox> when;
        if (c.cancel)
            when = std::make_unique<testsupport::WhenWaitBox>([](QWidget* box) { testsupport::clickCancelar(box); },
                                                              testsupport::heldUpBy(*other));
        if (c.away)
            when = std::make_unique<testsupport::WhenWaitBox>([&](QWidget*) {
                elsewhere.show();
                elsewhere.requestActivate();
                QTimer::singleShot(200, [&] { other->end(); });
            }, testsupport::heldUpBy(*other));
        RealMessages messages([](QMessageBox* box) {
            if (box->isActiveWindow()) QTest::keyClick(box->windowHandle(), Qt::Key_Return);
        });
        press(Qt::Key_F5);
        EXPECT_EQ(messages.texts, c.said);
        ASSERT_TRUE(w);
        if (c.away) {
            EXPECT_EQ(nombre(2), "DULCES");
            EXPECT_FALSE(w->formas().Edicion());
            EXPECT_EQ(QGuiApplication::focusWindow(), &elsewhere);   // the end of the wait left it there
            main->window()->activateWindow();                       // the person comes back
            EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == main->window(); }));
            EXPECT_EQ(QApplication::focusWidget(), w->TxtNombre);
            press(Qt::Key_F6);
            EXPECT_TRUE(w->formas().Edicion());
            press(Qt::Key_Escape);
        } else {
            EXPECT_TRUE(w->formas().Edicion());
            expectKeyboardIn(w->TxtNombre);
            press(Qt::Key_Escape);
        }
        other.reset();
        main->closeAll();
        wintest::settle();
        exec("UPDATE Categoria SET Nombre_Categoria='POSTRES' WHERE ID_Categoria=2");
    }
}

// The first key after each message goes after what the person typed, in the field the message is
// about: a message about the field the person is in keeps its text and caret; a message about
// another field ("Falta el campo de Precio") hands the keyboard to that field, the one the person
// was in keeping its text; a refusal of the save, and a return from another program, leave the
// keyboard where the person was typing, nothing selected.
TEST_F(KeyboardTest, TheFirstKeyAfterEachMessageLandsAfterTheTyping) {
    struct Case {
        const char* what;
        std::function<QLineEdit*()> act;   // brings the message (or the return); the field named
        QStringList said;                  // the messages ("" any one message)
        char key;
        QString expected;                  // the field's text after the key
        std::function<void()> also;        // what else stands as typed
    };
    QPointer<OpTipoModificador> modificador;
    QPointer<OpCategoria> categoria;
    // A new modifier named SALSA, suspended, with the keyboard in the name box.
    auto salsa = [&] {
        modificador = open<OpTipoModificador>();
        modificador->TxtNombre->setFocus();
        press(Qt::Key_Insert);
        typeHere(QStringLiteral("salsa"));
        choose(modificador->CmbEstado, QStringLiteral("Suspendido"));
        modificador->TxtNombre->setFocus();
        EXPECT_EQ(QApplication::focusWidget(), modificador->TxtNombre);
    };
    QWindow elsewhere;
    elsewhere.resize(300, 200);
    const Case cases[] = {
        {"a message about the field being typed",
         [&] {
             salsa();
             modificador->MskPrecio->setFocus();
             typeHere(QStringLiteral("1..5"));
             press(Qt::Key_F5);
             return static_cast<QLineEdit*>(modificador->MskPrecio);
         },
         {QStringLiteral("El precio no es un número válido")}, '7', QStringLiteral("1..57"), [] {}},
        {"a message about another field",
         [&] {
             salsa();
             press(Qt::Key_F5);
             return static_cast<QLineEdit*>(modificador->MskPrecio);
         },
         {QStringLiteral("Falta el campo de Precio")}, '5', QStringLiteral("5"),
         [&] { EXPECT_EQ(modificador->TxtNombre->text(), "SALSA"); }},
        {"a refusal of the save",
         [&] {
             // A new category named as another one: refused, still editing what was typed.
             categoria = open<OpCategoria>();
             categoria->TxtNombre->setFocus();
             press(Qt::Key_Insert);
             typeHere(QStringLiteral("bebidas"));
             choose(categoria->cmbTipo, QStringLiteral("Retail"));
             QLineEdit* nombre = categoria->TxtNombre;   // a click past its end: the caret after the name
             QTest::mouseClick(nombre, Qt::LeftButton, {}, QPoint(nombre->width() - 4, nombre->height() / 2));
             press(Qt::Key_F5);
             EXPECT_TRUE(categoria->formas().Edicion());
             return static_cast<QLineEdit*>(categoria->TxtNombre);
         },
         {QStringLiteral("Ya existe el nombre de la categoría")}, 'X', QStringLiteral("BEBIDASX"),
         [&] { EXPECT_EQ(scalar("SELECT count(*) FROM Categoria").toInt(), 2); }},
        {"a return from another program",
         [&] {
             categoria = editing();
             elsewhere.show();
             elsewhere.requestActivate();
             EXPECT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == &elsewhere; }));
             main->window()->activateWindow();   // the person comes back
             return static_cast<QLineEdit*>(categoria->TxtNombre);
         },
         {}, 'X', QStringLiteral("DULCESX"), [] {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QLineEdit* field = nullptr;
        {
            RealMessages messages([](QMessageBox* box) {
                if (box->isActiveWindow()) QTest::keyClick(box->windowHandle(), Qt::Key_Return);
            });
            field = c.act();
            ASSERT_NE(field, nullptr);
            ASSERT_EQ(messages.texts.size(), c.said.size()) << messages.texts.join(u'|').toStdString();
            if (!c.said.isEmpty() && !c.said.first().isEmpty()) {
                EXPECT_EQ(messages.texts, c.said);
            }
        }
        expectKeyboardIn(field, c.key);
        EXPECT_EQ(field->text(), c.expected);
        c.also();
        elsewhere.hide();
        press(Qt::Key_Escape);
        main->closeAll();
        wintest::settle();
    }
}

}  // namespace
