#pragma once
// Small operating-system services: settings (Settings.h), user name, busy pointer, ending the
// program.
#include "platform/Settings.h"

#include <QString>
#include <functional>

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
// kWaitBoxMs a small box (object name "frmEspera", its button "CmdCancelar") says the program is
// waiting and offers to stop: its button or Esc makes the call return true (the statement is then
// cancelled). `false` takes the pointer and the box away. No input reaches the program's other
// windows meanwhile (a click or a key could start another statement on the one connection in the
// middle of the waiting one): until the box shows no event is handled at all, the windows are only
// painted; afterwards the box's own events are, and input meant for any other window is dropped.
bool showLockWait(bool waiting, int waitedMs);
constexpr int kWaitBoxMs = 1000;

// Ends the program at once (lost connection, F12). Tests replace the handler to observe it;
// the default handler quits the process with the given code without unloading anything.
using ExitHandler = std::function<void(int code)>;
void endProgram(int code = 0);
ExitHandler setExitHandler(ExitHandler handler);  // returns the previous one; nullptr = default

}  // namespace platform
