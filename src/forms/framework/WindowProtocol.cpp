#include "forms/framework/WindowProtocol.h"
#include "forms/framework/MainWindowPort.h"
#include "platform/Grid.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace forms {

namespace {
MainWindowPort* g_main = nullptr;
QPointer<QObject> g_holder;
std::function<void()> g_hide;

bool hasMethod(QObject* window, const QByteArray& signature) {
    return window && window->metaObject()->indexOfMethod(signature.constData()) >= 0;
}
}  // namespace

void takeCommands(QObject* holder, std::function<void()> hide) {
    if (g_holder != holder) {
        const auto previous = std::move(g_hide);
        g_hide = nullptr;
        if (g_holder && previous) previous();
    }
    g_holder = holder;
    g_hide = std::move(hide);
}

bool releaseCommands(QObject* holder) {
    if (!holder || g_holder != holder) return false;
    g_holder = nullptr;
    g_hide = nullptr;
    return true;
}

MainWindowPort* mainWindow() { return g_main; }
void setMainWindow(MainWindowPort* port) { g_main = port; }

// A command reaches the window with what the user typed in a grid cell already in that cell
// (the toolbar and the menus take no focus, so the cell editor would still be open); Cancel drops
// the typing instead. False when a typed value was refused (the grid tells the user why): the
// command does not go on as if the value had been typed.
bool finishGridEdits(QObject* window, const char* member) {
    auto* w = qobject_cast<QWidget*>(window);
    if (!w) return true;
    if (qstrcmp(member, "BotonCancelar") == 0) {
        platform::Grid::cancelEdits(w);
        return true;
    }
    return platform::Grid::commitEdits(w);
}

bool callMember(QObject* window, const char* member) {
    if (!hasMethod(window, QByteArray(member) + "()")) return false;
    QPointer<QObject> guard = window;
    const bool typed = finishGridEdits(window, member);
    if (!guard) return false;
    if (!typed) return true;
    return QMetaObject::invokeMethod(window, member, Qt::DirectConnection);
}

bool callMember(QObject* window, const char* member, bool argument) {
    if (!hasMethod(window, QByteArray(member) + "(bool)")) return false;
    QPointer<QObject> guard = window;
    const bool typed = finishGridEdits(window, member);
    if (!guard) return false;
    if (!typed) return true;
    return QMetaObject::invokeMethod(window, member, Qt::DirectConnection, Q_ARG(bool, argument));
}

}  // namespace forms
