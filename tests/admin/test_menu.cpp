// The main window's menu items open the site-configuration windows, as the program wires them at
// start: one instance each, under the class name it registers with (the rows of the menu table).
#include "admin/Register.h"
#include "shell/WindowRegistry.h"
#include "support/MenuWalk.h"
#include "support/ProgramDb.h"

#include <gtest/gtest.h>

namespace {

class AdminMenuTest : public testsupport::ProgramDbTest {};

TEST_F(AdminMenuTest, EachItemOpensItsWindowOnce) {
    admin::registerWindows(shell::registerWindow);
    testsupport::expectMenuItemsOpenTheirWindowsOnce();
}

}  // namespace
