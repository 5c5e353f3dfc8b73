// The main window's menu items open the catalog windows, as the program wires them at start: one
// instance each, under the class name it registers with (the rows of the menu table).
#include "catalog/Register.h"
#include "shell/WindowRegistry.h"
#include "support/MenuWalk.h"
#include "support/ProgramDb.h"
#include "support/Rows.h"

#include <gtest/gtest.h>

namespace {

class CatalogMenuTest : public testsupport::ProgramDbTest {};

TEST_F(CatalogMenuTest, EveryCatalogItemOpensItsWindowOnce) {
    testsupport::Rows(db()).categoria(1, "BEBIDAS");
    catalog::registerWindows(shell::registerWindow);
    testsupport::expectMenuItemsOpenTheirWindowsOnce();
}

}  // namespace
