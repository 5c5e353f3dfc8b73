#pragma once
// The end-of-day subsystem's windows and day commands, for the main window's registry.
#include <QString>
#include <functional>

class QWidget;

namespace dayclose {

using WindowFactory = std::function<QWidget*()>;
using CommandHandler = std::function<void()>;

// Calls `windows` once per window (class name, factory) and `commands` once per day command
// (the name of the menu item that runs it, handler).
void registerWindows(const std::function<void(const QString& name, WindowFactory factory)>& windows,
                     const std::function<void(const QString& menuItem, CommandHandler handler)>& commands);

}  // namespace dayclose
