#include "forms/framework/WindowProtocol.h"
#include "forms/framework/DateBox.h"
#include "forms/framework/Lecturas.h"
#include "forms/framework/MainWindowPort.h"
#include "grid/Grid.h"
#include "platform/MessageBox.h"
#include "platform/System.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace forms {

namespace {
MainWindowPort* g_main = nullptr;
int g_closingAnswered = 0;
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

void salirDelPrograma() {
    if (g_main && g_main->area()) g_main->area()->window()->close();
    else platform::endProgram(0);
}

// A command reaches the window with what the user typed in a grid cell or a date box already
// taken (the toolbar, the menus and the function keys take no focus, so the cell editor would
// still be open and the date still half typed); Cancel drops the typing instead. False when a typed
// value was refused (the grid or the box tells the user why): the command does not go on as if the
// value had been typed.
bool finishGridEdits(QObject* window, const char* member) {
    auto* w = qobject_cast<QWidget*>(window);
    if (!w) return true;
    const QList<DateBox*> dates = w->findChildren<DateBox*>();
    if (qstrcmp(member, "BotonCancelar") == 0) {
        grid::Grid::cancelEdits(w);
        for (DateBox* box : dates) box->cancelTyping();
        return true;
    }
    bool accepted = true;
    for (DateBox* box : dates)
        if (box->typing() && !box->finishTyping()) accepted = false;
    return grid::Grid::commitEdits(w) && accepted;
}

bool callMember(QObject* window, const char* member) {
    if (!hasMethod(window, QByteArray(member) + "()")) return false;
    QPointer<QObject> guard = window;
    const bool typed = finishGridEdits(window, member);
    if (!guard) return false;
    if (!typed) return true;
    // Nothing a window could not read is saved: the save is refused, saying why.
    if (qstrcmp(member, "BotonAceptar") == 0 && !lecturaCompleta(qobject_cast<QWidget*>(window))) return true;
    return QMetaObject::invokeMethod(window, member, Qt::DirectConnection);
}

bool callMember(QObject* window, const char* member, bool argument) {
    if (!hasMethod(window, QByteArray(member) + "(bool)")) return false;
    QPointer<QObject> guard = window;
    const bool typed = finishGridEdits(window, member);
    if (!guard) return false;
    if (!typed) return true;
    const bool called = QMetaObject::invokeMethod(window, member, Qt::DirectConnection, Q_ARG(bool, argument));
    if (called && guard && argument && qstrcmp(member, "BotonNuevoModificar") == 0)
        if (auto* work = dynamic_cast<UnsavedWork*>(window)) work->newRecordStarted();
    return called;
}

bool unsavedWorkAnswered(QWidget* window) {
    auto* work = dynamic_cast<UnsavedWork*>(window);
    if (!work || !work->hasUnsavedWork()) return true;
    QPointer<QWidget> guard = window;
    // The user sees what is asked about.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget())) {
        if (sub->isMinimized()) sub->showNormal();
        if (QMdiArea* area = sub->mdiArea()) area->setActiveSubWindow(sub);
    }
    if (!guard) return false;
    const platform::MsgAnswer answer =
        platform::MsgBox(QStringLiteral("¿Desea guardar los cambios?"), platform::MsgButtons::YesNoCancel,
                         platform::MsgIcon::Question, window->windowTitle());
    if (!guard || answer == platform::MsgAnswer::Cancel) return false;
    if (answer == platform::MsgAnswer::Yes) return work->saveUnsavedWork() && guard;
    return true;
}

ClosingAnswered::ClosingAnswered() { ++g_closingAnswered; }
ClosingAnswered::~ClosingAnswered() { --g_closingAnswered; }
bool ClosingAnswered::active() { return g_closingAnswered > 0; }

}  // namespace forms
