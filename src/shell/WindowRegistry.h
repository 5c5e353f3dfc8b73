#pragma once
// The windows and commands that the main window's menu items open. Each subsystem registers the
// child windows it provides under their class names ("OpCategoria") and the day commands under
// their menu item names ("mnuBorrarCola"); an item whose window or command is not registered does
// nothing. A child window exists at most once: opening it again brings the open one to the front.
#include <QString>
#include <functional>

class QWidget;

namespace shell {

using WindowFactory = std::function<QWidget*()>;
using CommandHandler = std::function<void()>;

void registerWindow(const QString& name, WindowFactory factory);
void registerCommand(const QString& menuItem, CommandHandler handler);
bool isWindowRegistered(const QString& name);

// Opens the child window `name` in the main window (or brings the open one to the front): built
// by its factory, then read and shown through forms::abrirVentana. Returns the window, or nullptr
// when no such window is registered, there is no main window, or the window could not read what
// it shows at its load (its message said why; it was deleted unseen).
QWidget* openWindow(const QString& name);
// The open instance of `name`, or nullptr.
QWidget* openInstance(const QString& name);
// Runs the command registered for a menu item; false when there is none.
bool runCommand(const QString& menuItem);

// Runs a menu item's work: an error it throws is shown (a database error through the
// data-access object's translator) and goes no further. False when it threw.
bool runGuarded(const std::function<void()>& work);

// Tests: forgets every registration.
void clearRegistry();

}  // namespace shell
