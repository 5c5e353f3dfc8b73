#pragma once
// The staff, courtesy and control report windows by class name, for the main window's window
// registry.
#include <QString>
#include <functional>

class QWidget;

namespace reports {

using WindowFactory = std::function<QWidget*()>;

// Calls `reg` once per staff, courtesy and control report window with its class name and a
// factory that builds it.
void registerStaffWindows(const std::function<void(const QString& name, WindowFactory factory)>& reg);

}  // namespace reports
