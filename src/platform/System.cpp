#include "platform/System.h"

#include <QApplication>
#include <QWidget>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace platform {

QString osUserName() {
    if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name) return QString::fromLocal8Bit(pw->pw_name);
    return qEnvironmentVariable("USER");
}

BusyCursor::BusyCursor() {
    if (qApp) QApplication::setOverrideCursor(Qt::BusyCursor);
}
BusyCursor::~BusyCursor() {
    if (qApp) QApplication::restoreOverrideCursor();
}

void showLockWait(bool waiting) {
    static bool shown = false;
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    if (!waiting) {
        if (shown) QApplication::restoreOverrideCursor();
        shown = false;
        return;
    }
    if (!shown) QApplication::setOverrideCursor(Qt::BusyCursor);
    shown = true;
    // Painted at once, each window with what it shows now; no event is taken from the queue.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) w->repaint();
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
    std::_Exit(code);
}

ExitHandler setExitHandler(ExitHandler handler) {
    ExitHandler old = std::move(exitSlot());
    exitSlot() = std::move(handler);
    return old;
}

}  // namespace platform
