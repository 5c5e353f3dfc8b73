#pragma once
// Every staff and site administration window by class name, for the main window's window registry.
#include <QString>
#include <functional>

class QWidget;

namespace admin {

using WindowFactory = std::function<QWidget*()>;

// Calls `reg` once per window with its class name and a factory that builds it (the window
// loads its data when built).
void registerWindows(const std::function<void(const QString& name, WindowFactory factory)>& reg);

}  // namespace admin
