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
    // Painted at once, each window whole with what it shows now (what a closed menu or another
    // program's window left on the screen goes); no event is taken from the queue. A window's own
    // repaint leaves its opaque parts (the work area) as they are on the screen: every part is
    // marked first.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible()) continue;
        for (QWidget* part : w->findChildren<QWidget*>())
            if (part->isVisible()) part->update();
        w->repaint();
    }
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
