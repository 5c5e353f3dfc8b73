// The main window's menu items open the catalog windows, as the program wires them at start.
#include "catalog/Register.h"
#include "shell/MDIPrincipal.h"
#include "shell/MenuTree.h"
#include "shell/WindowRegistry.h"
#include "support/ProgramDb.h"
#include "support/Rows.h"

#include <QAction>
#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

class CatalogMenuTest : public testsupport::ProgramDbTest {};

TEST_F(CatalogMenuTest, EveryCatalogItemOpensItsWindowOnce) {
    testsupport::Rows(db()).categoria(1, "BEBIDAS");
    catalog::registerWindows(shell::registerWindow);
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
            EXPECT_EQ(main.activeChild(), w) << item.toStdString();
            main.item(item)->trigger();   // a second time: the same window comes to the front
            EXPECT_EQ(shell::openInstance(window), w);
            opened << window;
        }
        opened.sort();
        EXPECT_EQ(opened, (QStringList{"OpCategoria", "OpGpoImpresoras", "OpGpoModificadores", "OpMenu",
                                       "OpModoPreparacion", "OpPaquete", "OpProductos", "OpSubmenu",
                                       "OpTipoModificador"}));
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    shell::clearRegistry();
}

}  // namespace
