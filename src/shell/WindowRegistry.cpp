#include "shell/WindowRegistry.h"

#include "data/ClsAdo.h"
#include "forms/framework/MainWindowPort.h"
#include "forms/framework/WindowEvents.h"
#include "centraldb/DbError.h"
#include "platform/MessageBox.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

namespace shell {

namespace {
struct Entry {
    WindowFactory factory;
    QPointer<QWidget> instance;
};
QHash<QString, Entry>& windows() {
    static QHash<QString, Entry> w;
    return w;
}
QHash<QString, CommandHandler>& commands() {
    static QHash<QString, CommandHandler> c;
    return c;
}
// Runs a menu item's work. A window or command that fails while it starts shows its error and
// leaves the program running: nothing may escape into the event loop.
template <typename Work>
bool guarded(Work work) {
    try {
        work();
        return true;
    } catch (const centraldb::DbException& e) {
        data::Acceso_Datos().Maneja_Error(e.error());
    } catch (const std::exception& e) {
        platform::MsgBox(QString::fromUtf8(e.what()), platform::MsgButtons::Ok, platform::MsgIcon::Critical);
    }
    return false;
}
}  // namespace

void registerWindow(const QString& name, WindowFactory factory) {
    windows()[name].factory = std::move(factory);
}

void registerCommand(const QString& menuItem, CommandHandler handler) {
    commands()[menuItem] = std::move(handler);
}

bool isWindowRegistered(const QString& name) {
    auto it = windows().constFind(name);
    return it != windows().constEnd() && it->factory;
}

QWidget* openInstance(const QString& name) {
    auto it = windows().constFind(name);
    return it == windows().constEnd() ? nullptr : it->instance.data();
}

QWidget* openWindow(const QString& name) {
    forms::MainWindowPort* main = forms::mainWindow();
    auto it = windows().find(name);
    if (!main || it == windows().end() || !it->factory) return nullptr;
    if (it->instance) {
        forms::showChild(it->instance.data());
        return it->instance.data();
    }
    // Built, then read and shown (abrirVentana): a window whose reading failed is deleted unseen.
    QWidget* w = nullptr;
    const WindowFactory factory = it->factory;  // a copy: the factory may change the registry
    if (!guarded([&] { w = factory(); }) || !w) return nullptr;
    if (w->objectName().isEmpty()) w->setObjectName(name);
    if (!guarded([&] { w = forms::abrirVentana(w); }) || !w) return nullptr;
    it = windows().find(name);  // the factory may have registered further windows
    it->instance = w;
    return w;
}

bool runCommand(const QString& menuItem) {
    auto it = commands().constFind(menuItem);
    if (it == commands().constEnd() || !*it) return false;
    const CommandHandler handler = *it;  // a copy: the handler may change the registry
    guarded(handler);
    return true;
}

bool runGuarded(const std::function<void()>& work) { return guarded(work); }

void clearRegistry() {
    windows().clear();
    commands().clear();
}

}  // namespace shell
