// The demo database tried as a newcomer does: the demo administrator logs in and opens every
// window the menus offer, one after the other, on the work area of a 1366x768 screen. Each opens
// on the demo rows without an error box, inside the main window's area (or maximised), with every
// column of a report whole; and clicks every other item of the menus too, each doing its work.
#include "ShellFixture.h"

#include "admin/Register.h"
#include "catalog/Register.h"
#include "data/ClsAdo.h"
#include "dayclose/Register.h"
#include "reports/sales/Register.h"
#include "reports/staff/Register.h"
#include "rules/Register.h"
#include "shell/Arrange.h"
#include "shell/MDIPrincipal.h"
#include "shell/MenuTree.h"
#include "shell/Startup.h"
#include "shell/WindowRegistry.h"
#include "shell/frmInicio.h"
#include "shell/frmLogin.h"
#include "forms/framework/ReportWindow.h"
#include "forms/framework/WindowProtocol.h"
#include "grid/Grid.h"
#include "support/Screenshot.h"
#include "support/Scripted.h"
#include "support/WindowTest.h"

#include <QAction>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

using namespace shelltest;

using wintest::settle;

class DemoTourTest : public ShellDbTest {
protected:
    // The subsystems hand their windows and commands to the main window as the program's entry
    // does; the demo rows are loaded and the demo administrator, who holds every permission, logs
    // in. The main window, or nullptr (and a failure).
    shell::MDIPrincipal* logInAsDemoAdministrator() {
        catalog::registerWindows(shell::registerWindow);
        rules::registerWindows(shell::registerWindow);
        admin::registerWindows(shell::registerWindow);
        dayclose::registerWindows(shell::registerWindow, shell::registerCommand);
        reports::registerSalesWindows(shell::registerWindow);
        reports::registerStaffWindows(shell::registerWindow);

        QFile demo(QStringLiteral(KAVRO_CENTRAL_DIR "/demo.sql"));
        EXPECT_TRUE(demo.open(QIODevice::ReadOnly));
        exec(QString::fromUtf8(demo.readAll()));
        const QString password = demoPassword(QStringLiteral("admin"));
        EXPECT_FALSE(password.isEmpty());
        exec(QStringLiteral("UPDATE Empleado SET Contraseña = '%1' WHERE Usuario = 'admin'").arg(stored(password)));
        data::resetAccesoDatos();

        shell::frmInicio* splash = shell::startProgram({testsupport::pgHost(), dbName()});
        QTest::mouseClick(splash, Qt::LeftButton);
        shell::frmLogin* login = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("frmLogin") && w->isVisible()) login = static_cast<shell::frmLogin*>(w);
        if (!login) {
            ADD_FAILURE() << "no login";
            return nullptr;
        }
        typeInto(login->txtUserName, QStringLiteral("admin"));
        typeInto(login->txtPassword, password);
        QTest::mouseClick(login->cmdOK, Qt::LeftButton);
        shell::MDIPrincipal* main = shell::mainForm();
        EXPECT_NE(main, nullptr);
        EXPECT_EQ(testsupport::boxes().texts(), QStringList());
        return main;
    }
};

TEST_F(DemoTourTest, EveryWindowOfTheMenusOpensOnTheDemoDatabase) {
    shell::MDIPrincipal* main = logInAsDemoAdministrator();
    ASSERT_NE(main, nullptr);

    int opened = 0;
    for (const auto& e : shell::menutree::entries()) {
        if (e.kind != shell::menutree::Kind::Window) continue;
        const QString name = QString::fromLatin1(e.name);
        QAction* item = main->item(name);
        ASSERT_NE(item, nullptr) << e.name;
        if (!item->isVisible()) continue;   // hidden items ("&Borrar Día") open nothing for anyone
        SCOPED_TRACE(e.target);
        item->trigger();
        settle();
        QWidget* child = main->activeChild();
        ASSERT_NE(child, nullptr) << "nothing opened";
        EXPECT_EQ(child->objectName(), QString::fromLatin1(e.target));
        EXPECT_EQ(testsupport::boxes().texts(), QStringList());
        testsupport::boxes().clear();
        testsupport::snap(main, QStringLiteral("demo_") + QString::fromLatin1(e.target));
        // It fits the area at its opening size, or fills it maximised, and cuts none of its
        // controls; a report shows every column whole unless its sheet is wider than the area
        // (it then fills the area).
        auto* sub = qobject_cast<QMdiSubWindow*>(child->parentWidget());
        ASSERT_NE(sub, nullptr);
        const QRect area = main->area()->viewport()->rect();
        EXPECT_TRUE(sub->isMaximized() || area.contains(sub->geometry()))
            << "opens at " << sub->width() << 'x' << sub->height() << " in an area of " << area.width() << 'x'
            << area.height();
        for (QWidget* control : child->findChildren<QWidget*>()) {
            bool scrolled = false;   // inside a scrolling view, where the view shows what is out of sight
            for (QWidget* p = control->parentWidget(); p && p != child; p = p->parentWidget())
                scrolled = scrolled || p->inherits("QAbstractScrollArea");
            if (scrolled || !control->isVisible()) continue;
            EXPECT_TRUE(child->rect().contains(QRect(control->mapTo(child, QPoint(0, 0)), control->size())))
                << control->metaObject()->className() << ' ' << control->objectName().toStdString() << " is cut";
        }
        if (auto* report = qobject_cast<forms::ReportWindow*>(child)) {
            if (report->grid()->wholeWidth() <= area.width()) wintest::WindowTest::expectWholeOnScreen(report->grid());
            else EXPECT_TRUE(sub->isMaximized());
        }
        main->area()->closeAllSubWindows();
        settle();
        EXPECT_EQ(testsupport::boxes().texts(), QStringList());
        testsupport::boxes().clear();
        ++opened;
    }
    EXPECT_GT(opened, 40);
}

// Every row of the menu tree as the demo administrator, who holds every permission, clicks it:
// each group is there, each item she reaches opens its window or does its command's work (Edit >
// Registro on a record window), and none says anything it should not or lets an error out into
// the event loop. A command or edit item the walk has no case for fails it, so a new one is walked
// too.
TEST_F(DemoTourTest, EveryItemOfTheMenusDoesItsWorkForTheAdministrator) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("pdf"));
    ASSERT_TRUE(QDir().mkpath(pdf));
    settings->set(QStringLiteral("Printing/PdfFolder"), pdf);
    const QString picture = dir.filePath(QStringLiteral("tapiz.png"));
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    ASSERT_TRUE(image.save(picture));

    shell::MDIPrincipal* main = logInAsDemoAdministrator();
    ASSERT_NE(main, nullptr);
    QMdiArea* area = main->area();
    const auto open = [&](const char* item) {
        main->item(QString::fromLatin1(item))->trigger();
        settle();
        return qobject_cast<QMdiSubWindow*>(main->activeChild()->parentWidget());
    };
    // Two windows side by side to arrange, not maximised.
    QList<QMdiSubWindow*> two;
    const auto openTwo = [&] {
        two = {open("mnuOpTipoPago"), open("mnuOpTiposAnulacion")};
        for (QMdiSubWindow* sub : two) sub->showNormal();
    };
    QString modal;   // the modal dialog the command opened, closed by its close box
    const auto expectModal = [&] {
        modal.clear();
        onModal([&](QWidget* dialog) {
            modal = dialog->objectName();
            dialog->close();
        });
    };

    struct CommandCase {
        const char* item;
        std::function<void()> before;   // sets the scene
        std::function<void()> after;    // what the click did
    };
    const QList<CommandCase> commands = {
        {"mnuAbrirScript", [] {},
         [] {   // the file asked for, none chosen: nothing more
             ASSERT_EQ(testsupport::files().asked().size(), 1);
             EXPECT_EQ(testsupport::files().asked().first().title, QStringLiteral("Abrir Script"));
         }},
        // The items the report of articles by employee shows.
        {"mnuArImprimir", [&] { open("mnuRepCompArticulos"); },
         [&] { EXPECT_EQ(QDir(pdf).entryList({QStringLiteral("*.pdf")}, QDir::Files).size(), 1); }},
        {"mnuArcPreview", [&] { open("mnuRepCompArticulos"); },
         [&] {
             auto* report = qobject_cast<forms::ReportWindow*>(main->activeChild());
             ASSERT_NE(report, nullptr);
             EXPECT_TRUE(report->previewShown());
         }},
        {"mnuArCerrar", openTwo,
         [&] {
             ASSERT_EQ(area->subWindowList().size(), 1);
             EXPECT_EQ(area->subWindowList().first(), two.first());
         }},
        {"MnuVeArIconos",
         [&] {
             openTwo();
             for (QMdiSubWindow* sub : two) sub->showMinimized();
         },
         [&] {
             for (QMdiSubWindow* sub : two) EXPECT_EQ(sub->geometry().bottom(), area->viewport()->rect().bottom());
             EXPECT_LE(two[0]->geometry().right(), two[1]->geometry().left());
         }},
        {"mnuVehorizontal", openTwo,
         [&] {
             for (QMdiSubWindow* sub : two) EXPECT_EQ(sub->width(), area->viewport()->width());
             EXPECT_NE(two[0]->y(), two[1]->y());
         }},
        {"mnuVeVertical", openTwo,
         [&] {
             for (QMdiSubWindow* sub : two) EXPECT_EQ(sub->height(), area->viewport()->height());
             EXPECT_NE(two[0]->x(), two[1]->x());
         }},
        {"mnuVeCascada",
         [&] {
             openTwo();
             shell::tileVertically(area);   // side by side, at one height
         },
         [&] { EXPECT_NE(two[0]->y(), two[1]->y()); }},
        {"mnuEjecutar", expectModal, [&] { EXPECT_EQ(modal, QStringLiteral("FrmCatEstandariza")); }},
        {"mnuUtlContraseña", expectModal, [&] { EXPECT_EQ(modal, QStringLiteral("frmContraseña")); }},
        {"mnuVeTapiz", [&] { testsupport::files().queue(picture); },
         [&] { EXPECT_EQ(main->wallpaper().size(), image.size()); }},
        {"mnuLimTapiz", [] {}, [&] { EXPECT_TRUE(main->wallpaper().isNull()); }},
        {"mnuAyAcerca", expectModal, [&] { EXPECT_EQ(modal, QStringLiteral("FrmAcerca")); }},
    };
    // Edit > Registro, on the payment types (demo rows) as the active window: what each item does.
    QWidget* record = nullptr;
    const auto id = [&] { return record->findChild<QLineEdit*>(QStringLiteral("txtId"))->text(); };
    const auto editing = [&] { return main->editItemEnabled(12); };   // Aceptar offered
    QString before;
    const auto onRecords = [&](const char* member) {
        return [&, member] {
            record = open("mnuOpTipoPago")->widget();
            if (member) forms::callMember(record, member);
            before = id();
        };
    };
    struct EditCase {
        int index;
        std::function<void()> before;
        std::function<void()> after;
    };
    const QList<EditCase> editItems = {
        {0, onRecords("BotonUltimoRegistro"), [&] { EXPECT_NE(id(), before); }},
        {1, onRecords("BotonUltimoRegistro"), [&] { EXPECT_NE(id(), before); }},
        {2, onRecords(nullptr), [&] { EXPECT_NE(id(), before); }},
        {3, onRecords(nullptr), [&] { EXPECT_NE(id(), before); }},
        {5,
         [&] {   // from the name's box
             onRecords(nullptr)();
             QTest::mouseClick(record->findChild<QLineEdit*>(QStringLiteral("TxtNombre")), Qt::LeftButton);
         },
         [&] { EXPECT_EQ(main->activeChild()->objectName(), QStringLiteral("FrmBusqueda")); }},
        {6, [&] { onRecords(nullptr)(); expectModal(); }, [&] { EXPECT_FALSE(modal.isEmpty()); }},
        {8, onRecords(nullptr), [&] { EXPECT_TRUE(editing()); EXPECT_NE(id(), before); }},
        {9, onRecords(nullptr), [&] { EXPECT_TRUE(editing()); EXPECT_EQ(id(), before); }},
        {10, [&] { onRecords(nullptr)(); testsupport::boxes().queue(platform::MsgAnswer::No); },
         [&] { EXPECT_EQ(testsupport::boxes().texts(), QStringList{"¿Esta seguro de borrar el registro?"}); }},
        {12, [&] { onRecords(nullptr)(); forms::callMember(record, "BotonNuevoModificar", false); },
         [&] { EXPECT_FALSE(editing()); }},
        {13, [&] { onRecords(nullptr)(); forms::callMember(record, "BotonNuevoModificar", false); },
         [&] { EXPECT_FALSE(editing()); }},
    };
    int editItemsRun = 0;

    // Hidden from every user, whatever the permissions.
    const QSet<QString> hiddenForAll = {QStringLiteral("mnuBorrarDia"), QStringLiteral("mnuUtlContraseña")};

    int windows = 0, commandsRun = 0, dayCommands = 0;
    for (const auto& e : shell::menutree::entries()) {
        using shell::menutree::Kind;
        const QString name = QString::fromUtf8(e.name);
        SCOPED_TRACE(e.name);
        area->closeAllSubWindows();
        settle();
        testsupport::boxes().clear();
        testsupport::files().clear();
        if (e.kind == Kind::Group || e.kind == Kind::Submenu) {
            EXPECT_NE(main->menu(name), nullptr);
            continue;
        }
        if (e.kind == Kind::Separator || (e.kind == Kind::EditItem && e.caption == QLatin1String("-"))) continue;
        if (e.kind == Kind::EditItem) {
            const int index = QString::fromLatin1(e.target).toInt();
            const auto c = std::find_if(editItems.begin(), editItems.end(), [&](const EditCase& c) { return c.index == index; });
            ASSERT_NE(c, editItems.end()) << "the walk has no case for the item";
            c->before();
            EXPECT_TRUE(reachableItems(*main).contains(QStringLiteral("mnuEditar")) && main->item(name)->isVisible());
            ASSERT_TRUE(main->item(name)->isEnabled());
            main->item(name)->trigger();
            settle();
            c->after();
            if (index != 10) {
                EXPECT_EQ(testsupport::boxes().texts(), QStringList());
            }
            ++editItemsRun;
            forms::callMember(record, "BotonCancelar");   // out of an edit, before the window closes
            continue;
        }
        if (e.kind == Kind::Command) {
            ASSERT_NE(e.command, nullptr);
            if (name == QLatin1String("mnuArSalir")) continue;   // last of all
            const auto c = std::find_if(commands.begin(), commands.end(),
                                        [&](const CommandCase& c) { return name == QString::fromUtf8(c.item); });
            ASSERT_NE(c, commands.end()) << "the walk has no case for the command";
            c->before();
            EXPECT_TRUE(hiddenForAll.contains(name) || reachableItems(*main).contains(name));
            main->item(name)->trigger();
            settle();
            c->after();
            EXPECT_EQ(testsupport::boxes().texts(), QStringList());
            ++commandsRun;
            continue;
        }
        if (!reachableItems(*main).contains(name)) {
            EXPECT_TRUE(hiddenForAll.contains(name)) << "out of the administrator's reach";
            continue;
        }
        if (e.kind == Kind::Window) {
            QMdiSubWindow* sub = open(e.name);
            ASSERT_NE(sub, nullptr);
            EXPECT_EQ(sub->widget()->objectName(), QString::fromUtf8(e.target));
            EXPECT_EQ(testsupport::boxes().texts(), QStringList());
            ++windows;
        } else if (e.kind == Kind::DayCommand) {
            // Its registered command runs: it asks first, and No does nothing more.
            testsupport::boxes().queue(platform::MsgAnswer::No);
            main->item(name)->trigger();
            settle();
            ASSERT_EQ(testsupport::boxes().shown().size(), 1) << testsupport::boxes().texts().join(" / ").toStdString();
            EXPECT_EQ(testsupport::boxes().shown().first().buttons, platform::MsgButtons::YesNo);
            ++dayCommands;
        }
    }
    EXPECT_EQ(commandsRun, commands.size());
    EXPECT_EQ(editItemsRun, editItems.size());
    EXPECT_GT(windows, 40);
    EXPECT_EQ(dayCommands, 4);

    // Salir, with windows open: they close, and the main window with them.
    openTwo();
    const QPointer<shell::MDIPrincipal> alive = main;
    const QPointer<QMdiSubWindow> child = two.first();
    main->item(QStringLiteral("mnuArSalir"))->trigger();
    settle();
    EXPECT_TRUE(!alive || !alive->isVisible());
    EXPECT_TRUE(!child || !child->isVisible());
}

}  // namespace
