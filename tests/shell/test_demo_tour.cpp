// The demo database tried as a newcomer does: the demo administrator logs in and opens every
// window the menus offer, one after the other, on the work area of a 1366x768 screen. Each opens
// on the demo rows without an error box, inside the main window's area (or maximised), with every
// column of a report whole.
#include "ShellFixture.h"

#include "admin/Register.h"
#include "catalog/Register.h"
#include "data/ClsAdo.h"
#include "dayclose/Register.h"
#include "reports/sales/Register.h"
#include "reports/staff/Register.h"
#include "rules/Register.h"
#include "shell/MDIPrincipal.h"
#include "shell/MenuTree.h"
#include "shell/Startup.h"
#include "shell/WindowRegistry.h"
#include "shell/frmInicio.h"
#include "shell/frmLogin.h"
#include "forms/framework/ReportWindow.h"
#include "grid/Grid.h"
#include "support/Screenshot.h"
#include "support/Scripted.h"
#include "support/WindowTest.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace shelltest;

void settle() {
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

class DemoTourTest : public ShellDbTest {};

TEST_F(DemoTourTest, EveryWindowOfTheMenusOpensOnTheDemoDatabase) {
    // The subsystems hand their windows to the main window as the program's entry does.
    catalog::registerWindows(shell::registerWindow);
    rules::registerWindows(shell::registerWindow);
    admin::registerWindows(shell::registerWindow);
    dayclose::registerWindows(shell::registerWindow, shell::registerCommand);
    reports::registerSalesWindows(shell::registerWindow);
    reports::registerStaffWindows(shell::registerWindow);

    QFile demo(QStringLiteral(KAVRO_CENTRAL_DIR "/demo.sql"));
    ASSERT_TRUE(demo.open(QIODevice::ReadOnly));
    exec(QString::fromUtf8(demo.readAll()));
    const QString password = demoPassword(QStringLiteral("admin"));
    ASSERT_FALSE(password.isEmpty());
    exec(QStringLiteral("UPDATE Empleado SET Contraseña = '%1' WHERE Usuario = 'admin'").arg(stored(password)));
    data::resetAccesoDatos();

    shell::frmInicio* splash = shell::startProgram({testsupport::pgHost(), dbName()});
    QTest::mouseClick(splash, Qt::LeftButton);
    shell::frmLogin* login = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frmLogin") && w->isVisible()) login = static_cast<shell::frmLogin*>(w);
    ASSERT_NE(login, nullptr);
    typeInto(login->txtUserName, QStringLiteral("admin"));
    typeInto(login->txtPassword, password);
    QTest::mouseClick(login->cmdOK, Qt::LeftButton);
    shell::MDIPrincipal* main = shell::mainForm();
    ASSERT_NE(main, nullptr);
    ASSERT_EQ(testsupport::boxes().texts(), QStringList());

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

}  // namespace
