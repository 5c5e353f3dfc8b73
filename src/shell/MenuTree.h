#pragma once
// The main window's menu tree: every group and item with its caption, its visibility when the
// main window opens and what it opens; and the permission rule that `Menus` applies to it.
#include "shell/MDIPrincipal.h"

#include <QList>

namespace shell::menutree {

enum class Kind {
    Group,      // a menu of the menu bar
    Submenu,    // a menu inside a group
    Separator,
    Window,     // opens the registered child window `target`
    Command,    // runs the main window's member `command`
    DayCommand, // runs the command registered under the item's own name (src/dayclose/Register.cpp)
    EditItem,   // Edit > Registro item (target: index)
};

// A command of the main window: the member an item of kind Command runs, named in its row, so
// that a wrong name does not compile.
using Command = void (MDIPrincipal::*)();

struct Entry {
    const char* parent;    // name of the menu holding the entry; nullptr for the menu bar
    const char* name;
    const char* caption;
    bool visibleAtStart;
    Kind kind;
    const char* target;    // Window: the window's registered name; EditItem: the index
    const char* shortcut;
    Command command = nullptr;   // Command: the member it runs
};

const QList<Entry>& entries();

// One line of the permission rule: when `group` is granted, the group item is shown and each item
// of `items` gets the visibility of its permission (a null permission: shown); when it is not, the
// group item is hidden and nothing else of the line is touched. A line without a group sets its
// items whatever else is granted.
struct ItemRule {
    const char* item;
    const char* permission;
};
struct GroupRule {
    const char* permission;
    const char* groupItem;
    QList<ItemRule> items;
};

const QList<GroupRule>& permissionRules();

}  // namespace shell::menutree
