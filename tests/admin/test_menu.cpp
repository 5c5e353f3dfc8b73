// The main window's menu items open the site-configuration windows, as the program wires them at
// start: one instance each, under the class name it registers with.
#include "admin/Register.h"
#include "shell/MDIPrincipal.h"
#include "shell/MenuTree.h"
#include "shell/WindowRegistry.h"
#include "support/ProgramDb.h"

#include <QAction>
#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

class AdminMenuTest : public testsupport::ProgramDbTest {};

TEST_F(AdminMenuTest, EachItemOpensItsWindowOnce) {
    admin::registerWindows(shell::registerWindow);
    {
        shell::MDIPrincipal main;
        main.show();
        QStringList opened;
        for (const auto& e : shell::menutree::entries()) {
            if (e.kind != shell::menutree::Kind::Window || !shell::isWindowRegistered(QString::fromUtf8(e.target)))
                continue;
            const QString item = QString::fromUtf8(e.name), window = QString::fromUtf8(e.target);
            main.item(item)->trigger();
            QWidget* w = shell::openInstance(window);
            ASSERT_NE(w, nullptr) << item.toStdString();
            EXPECT_EQ(w->objectName(), window);
            EXPECT_EQ(main.activeChild(), w) << item.toStdString();
            main.item(item)->trigger();   // a second time: the same window comes to the front
            EXPECT_EQ(shell::openInstance(window), w);
            opened << QStringLiteral("%1 %2 %3").arg(item, window, w->windowTitle());
        }
        for (const char* expected :
             {"mnuParametros cfgParametros Parametros", "mnuTerminal CfgTerminal Terminales",
              "mnuUtlConfImpresoras CfgImpresora Impresora", "mnuFunciones FrmFunciones Funciones",
              "mnuEmpresas CfgEmpresas Empresas", "mnuUtlAdGrupos FrmGrupos Grupos de trabajo",
              "mnuDepartamentos FrmDepartamentos Departamentos"})
            EXPECT_TRUE(opened.contains(QString::fromUtf8(expected))) << expected;
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    shell::clearRegistry();
}

}  // namespace
