#pragma once
// The main window's items that open a window, as one table, and the walk that opens them one by one
// as a person does from the menu. A test program registers its module's windows (as the program
// does at start) and calls expectMenuItemsOpenTheirWindowsOnce: the rows whose window it registered
// are walked.
#include <QList>
#include <functional>
#include <optional>

namespace shell {
class MDIPrincipal;
}

namespace testsupport {

struct MenuItemCase {
    const char* item;                      // the menu item
    const char* window;                    // the class name the window registers with (its object name)
    const char* caption;
    std::optional<bool> maximised = {};    // how it opens (unset: either way)
    bool printButton = false;              // true: the toolbar's print button shows with it
};

// Every menu item of the table, grouped by the module that registers its window.
const QList<MenuItemCase>& menuItemCases();

// On a shown main window (1366x900, room for the windows that open at their own size): the items
// of the menu tree whose window is registered are exactly the table's rows of registered windows,
// and each row's item, clicked, opens its window as the active child under its name and caption
// (maximised or not, the print button shown), and clicked again brings the same instance back.
// `then` runs on the main window after the walk, with every window still open. Afterwards the
// main window is gone and the registry cleared.
void expectMenuItemsOpenTheirWindowsOnce(const std::function<void(shell::MDIPrincipal&)>& then = {});

}  // namespace testsupport
