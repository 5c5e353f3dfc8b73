// The program: kavro <server> <database>
#include "admin/Register.h"
#include "catalog/Register.h"
#include "dayclose/Register.h"
#include "reports/sales/Register.h"
#include "reports/staff/Register.h"
#include "rules/Register.h"
#include "shell/Startup.h"
#include "shell/WindowRegistry.h"

int main(int argc, char** argv) {
    shell::Application app(argc, argv);
    // Each subsystem hands its windows and commands to the main window's menu items.
    catalog::registerWindows(shell::registerWindow);
    rules::registerWindows(shell::registerWindow);
    admin::registerWindows(shell::registerWindow);
    dayclose::registerWindows(shell::registerWindow, shell::registerCommand);
    reports::registerSalesWindows(shell::registerWindow);
    reports::registerStaffWindows(shell::registerWindow);
    return shell::runProgram(app);
}
