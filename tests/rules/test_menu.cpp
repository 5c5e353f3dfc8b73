// The main window's menu items open the commercial-rules windows, as the program wires them at
// start: one instance each, under the class name it registers with (the rows of the menu table).
#include "rules/Register.h"
#include "shell/WindowRegistry.h"
#include "support/MenuWalk.h"
#include "support/ProgramDb.h"

#include <gtest/gtest.h>

namespace {

class RulesMenuTest : public testsupport::ProgramDbTest {};

TEST_F(RulesMenuTest, EveryRulesItemOpensItsWindowOnce) {
    rules::registerWindows(shell::registerWindow);
    testsupport::expectMenuItemsOpenTheirWindowsOnce();
}

}  // namespace
