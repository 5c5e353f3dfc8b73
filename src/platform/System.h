#pragma once
// Small operating-system services: settings (Settings.h), user name, busy pointer, ending the
// program.
#include "platform/Settings.h"

#include <QString>
#include <functional>

class QObject;

namespace platform {

// The operating-system user name ("" when it cannot be read).
QString osUserName();

// The arrow-and-hourglass pointer for as long as the guard lives; restored on every way out.
class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// While a statement waits for its answer (DbConnection's lock-wait hook, `waitedMs` since it was
// sent): `true` puts the busy pointer over the program (once) and paints its windows anew; after
// kWaitBoxMs a small box (object name "frmEspera", its text "lblEspera", its button "CmdCancelar")
// says what the program waits for and offers to stop: its button, Esc or its close makes the call
// return true (the statement is then cancelled). The text names another station only while
// `forLock` (asked at each call; none: never) says the statement waits for a lock another session
// holds; otherwise the program waits for the server. `false` takes the pointer and the box away.
// While the statement waits the program is modal: until the box shows no event is handled at
// all, the windows are only painted; afterwards the box is an application-modal dialog over the
// modal dialog in use (else the active window, else the main window), active and in front, so no
// key, shortcut, menu, click or close request reaches any other window (Qt's own modality), and
// popups open before it are closed. What the program posts meanwhile through postAfterWaits runs
// after the wait; a window asked to close meanwhile (insideLockWait) stays.
bool showLockWait(bool waiting, int waitedMs, const std::function<bool()>& forLock = {});
constexpr int kWaitBoxMs = 1000;
// Whether a statement's wait is being shown (from the first showLockWait(true) to the
// showLockWait(false) that ends it): a window asked to close then refuses, and nothing may start
// a statement.
bool insideLockWait();
// Runs `call` from the event loop (as QTimer::singleShot(0) on `context` does), but never inside a
// statement's wait: one that comes due during a wait runs once the wait is over. Nothing runs
// once `context` is gone. For calls the program posts that run statements, open popups or
// message boxes.
void postAfterWaits(QObject* context, std::function<void()> call);

// Ends the program at once (lost connection, F12). Tests replace the handler to observe it;
// the default handler quits the process with the given code without unloading anything.
using ExitHandler = std::function<void(int code)>;
void endProgram(int code = 0);
ExitHandler setExitHandler(ExitHandler handler);  // returns the previous one; nullptr = default

}  // namespace platform
