#include "forms/framework/WindowProtocol.h"
#include "forms/framework/MainWindowPort.h"

#include <QMetaObject>
#include <QObject>

namespace forms {

namespace {
MainWindowPort* g_main = nullptr;

bool hasMethod(QObject* window, const QByteArray& signature) {
    return window && window->metaObject()->indexOfMethod(signature.constData()) >= 0;
}
}  // namespace

MainWindowPort* mainWindow() { return g_main; }
void setMainWindow(MainWindowPort* port) { g_main = port; }

bool callMember(QObject* window, const char* member) {
    if (!hasMethod(window, QByteArray(member) + "()")) return false;
    return QMetaObject::invokeMethod(window, member, Qt::DirectConnection);
}

bool callMember(QObject* window, const char* member, bool argument) {
    if (!hasMethod(window, QByteArray(member) + "(bool)")) return false;
    return QMetaObject::invokeMethod(window, member, Qt::DirectConnection, Q_ARG(bool, argument));
}

}  // namespace forms
