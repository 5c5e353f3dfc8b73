/*
 * Looks up the user name, shows a busy pointer, and ends the program through one replaceable
 * process-wide handler that is empty by default.
 */
#include "platform/System.h"

#include <QApplication>
#include <cstdlib>
#include <utility>
#include <pwd.h>
#include <unistd.h>

namespace platform {

QString osUserName() {
    // Reads the effective user's password entry; if there is none, falls back to USER, which is
    // empty when unset.
    if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name) return QString::fromLocal8Bit(pw->pw_name);
    return qEnvironmentVariable("USER");
}

BusyCursor::BusyCursor() {
    if (qApp) QApplication::setOverrideCursor(Qt::BusyCursor);
}
BusyCursor::~BusyCursor() {
    if (qApp) QApplication::restoreOverrideCursor();
}

namespace {
ExitHandler& exitSlot() {
    static ExitHandler h;
    return h;
}
}  // namespace

void endProgram(int code) {
    if (exitSlot()) {
        exitSlot()(code);
        return;
    }
    // With no handler set, the process ends without running atexit handlers or static destructors.
    std::_Exit(code);
}

ExitHandler setExitHandler(ExitHandler handler) {
    ExitHandler old = std::move(exitSlot());
    exitSlot() = std::move(handler);
    return old;
}

}  // namespace platform
