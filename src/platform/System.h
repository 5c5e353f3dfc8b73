#pragma once
// Small operating-system services: settings (Settings.h), user name, busy pointer, ending the
// program. What may happen while a statement waits, and why: platform/LockWait.h.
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

// Ends the program at once (lost connection, F12). Tests replace the handler to observe it;
// the default handler quits the process with the given code without unloading anything.
using ExitHandler = std::function<void(int code)>;
void endProgram(int code = 0);
ExitHandler setExitHandler(ExitHandler handler);  // returns the previous one; nullptr = default

}  // namespace platform
