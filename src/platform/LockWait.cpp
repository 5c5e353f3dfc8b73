#include "platform/LockWait.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <QWidget>
#include <algorithm>
#include <deque>
#include <utility>

namespace platform {

namespace {

// The box of a long wait: an application-modal dialog, so that Qt itself keeps every input of the
// program's other windows (keys, shortcuts, menus, clicks, close requests) from them while the
// statement waits. Its button, Esc and its close only ask to stop: it stays until the wait ends.
class WaitBox final : public QDialog {
public:
    explicit WaitBox(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint) {
        setObjectName(QStringLiteral("frmEspera"));
        setWindowTitle(QStringLiteral("Esperando"));
        setWindowModality(Qt::ApplicationModal);
        auto* text = new QLabel(QStringLiteral("Esperando la respuesta del servidor..."), this);
        text->setObjectName(QStringLiteral("lblEspera"));
        auto* cancel = new QPushButton(QStringLiteral("Cancelar"), this);
        cancel->setObjectName(QStringLiteral("CmdCancelar"));
        cancel->setAutoDefault(false);
        auto* row = new QHBoxLayout(this);
        row->addWidget(text, 1);
        row->addWidget(cancel);
        connect(cancel, &QPushButton::clicked, this, [this] { stop = true; });
    }
    bool stop = false;

protected:
    void reject() override { stop = true; }   // Esc, or the box's close: the box stays
};

// A call posted through postAfterWaits, numbered in the order of posting.
struct Posted {
    quint64 number;
    QPointer<QObject> context;
    std::function<void()> call;
    QMetaObject::Connection gone;   // drops the call when its context is destroyed
};

struct WaitState {
    bool shown = false;     // a wait is being shown: the busy pointer is up
    bool alerted = false;   // the box asked for attention since the program was last active
    QPointer<WaitBox> box;
    // Where the keyboard was when the wait began.
    QPointer<QWidget> window, focus;
    QPointer<QMdiSubWindow> child;
    // Gives the keyboard back to the noted field once the window is active again.
    QMetaObject::Connection keyboardBack;
    // Posted calls not run yet, in the order of posting.
    std::deque<Posted> posted;
    quint64 lastPosted = 0;
};

WaitState& waitState() {
    static WaitState s;
    return s;
}

// Whether the program is the active application: one of its windows is active (another
// application's window is not one of them).
bool programActive() {
    return QGuiApplication::applicationState() == Qt::ApplicationActive && QApplication::activeWindow();
}

// Where the box stands: over the modal dialog in use (its Cancelar and Esc must work inside it),
// else over the window in use, else over the program's main window.
QWidget* waitBoxParent() {
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    if (QWidget* active = QApplication::activeWindow()) return active->window();
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && qobject_cast<QMainWindow*>(top)) return top;
    return nullptr;
}

void noteKeyboard(WaitState& s) {
    s.window = QApplication::activeWindow();
    s.focus = QApplication::focusWidget();
    auto* area = s.window ? s.window->findChild<QMdiArea*>() : nullptr;
    s.child = area ? area->activeSubWindow() : nullptr;
}

// The MDI child and the field noted at the wait's start have the keyboard in `window` again (what
// is gone by then is skipped).
void focusNoted(QWidget* window, QMdiSubWindow* child, QWidget* field) {
    if (child && child->isVisible() && child->window() == window && child->mdiArea())
        child->mdiArea()->setActiveSubWindow(child);
    if (field && field->window() == window && field->isVisible() && field->isEnabled())
        field->setFocus(Qt::ActiveWindowFocusReason);
}

// The window, MDI child and field noted at the wait's start have the keyboard again; without a
// window noted (the program was not active then), the window the box stood over. Where the
// window's activation is the window system's answer, it comes later, and the window's own
// activation (its MDI area's, the code after the statement's) may move the focus meanwhile: the
// noted field is given the keyboard again once the window is the active one, unless another
// window of the program becomes active first (a message about the outcome) or a wait begins.
void giveKeyboardBack(WaitState& s, QWidget* stoodOver) {
    QObject::disconnect(s.keyboardBack);
    const QPointer<QWidget> window = s.window ? s.window.data() : stoodOver;
    const QPointer<QMdiSubWindow> child = s.child;
    const QPointer<QWidget> field = s.focus;
    s.window = nullptr;
    s.focus = nullptr;
    s.child = nullptr;
    if (!window || !window->isVisible()) return;
    window->activateWindow();
    focusNoted(window, child, field);
    if (window->isActiveWindow()) return;
    s.keyboardBack = QObject::connect(qApp, &QGuiApplication::focusWindowChanged, qApp, [window, child, field](QWindow* now) {
        if (!now) return;   // between two windows, or the program left
        QObject::disconnect(waitState().keyboardBack);
        if (!window || now != window->windowHandle()) return;
        // After the window's activation has run whole.
        QTimer::singleShot(0, window, [window, child, field] {
            if (QApplication::activeWindow() == window) focusNoted(window, child, field);
        });
    });
}

// Runs the posted calls up to number `last` in order, unless a wait is being shown (they run
// after it). A call whose context is gone is dropped.
void runPosted(quint64 last) {
    WaitState& s = waitState();
    while (!s.shown && !s.posted.empty() && s.posted.front().number <= last) {
        Posted next = std::move(s.posted.front());
        s.posted.pop_front();
        QObject::disconnect(next.gone);
        if (next.context) next.call();
    }
}

}  // namespace

bool insideLockWait() { return waitState().shown; }

void postAfterWaits(QObject* context, std::function<void()> call) {
    if (!context) return;
    WaitState& s = waitState();
    const quint64 number = ++s.lastPosted;
    // A call whose context is destroyed is dropped then, with what it holds.
    const QMetaObject::Connection gone = QObject::connect(context, &QObject::destroyed, [number] {
        auto& posted = waitState().posted;
        posted.erase(std::remove_if(posted.begin(), posted.end(), [number](const Posted& p) { return p.number == number; }),
                     posted.end());
    });
    s.posted.push_back({number, context, std::move(call), gone});
    QTimer::singleShot(0, context, [number] { runPosted(number); });
}

bool showLockWait(bool waiting, int waitedMs) {
    WaitState& s = waitState();
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
    if (!waiting) {
        const bool active = programActive();
        const QPointer<QWidget> stoodOver = s.box ? s.box->parentWidget() : nullptr;
        delete s.box.data();
        if (s.shown) QApplication::restoreOverrideCursor();
        s.shown = false;
        s.alerted = false;
        if (active) giveKeyboardBack(s, stoodOver);
        // What came due meanwhile runs from the event loop again, in its order (and waits again
        // for a wait that has begun by then).
        if (!s.posted.empty()) {
            const quint64 last = s.lastPosted;
            QTimer::singleShot(0, qApp, [last] { runPosted(last); });
        }
        return false;
    }
    if (!s.shown) {
        QApplication::setOverrideCursor(Qt::BusyCursor);
        // A popup open when the statement began (a menu, a combo's list) would take the input
        // past the box: it closes.
        while (QWidget* popup = QApplication::activePopupWidget()) {
            if (!popup->close()) break;
        }
        QObject::disconnect(s.keyboardBack);
        noteKeyboard(s);
    }
    s.shown = true;
    // Painted at once, each window whole with what it shows now (what a closed menu or another
    // program's window left on the screen goes); no event is taken from the queue. A window's own
    // repaint leaves its opaque parts (the work area) as they are on the screen: every part is
    // marked first.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || w == s.box) continue;
        for (QWidget* part : w->findChildren<QWidget*>())
            if (part->isVisible()) part->update();
        w->repaint();
    }
    if (waitedMs < kWaitBoxMs) return false;
    const bool active = programActive();
    if (!s.box) {
        s.box = new WaitBox(waitBoxParent());
        if (!active) s.box->setAttribute(Qt::WA_ShowWithoutActivating);
        s.box->show();
    }
    if (active) {
        // In front of the program's windows and active (a window's shortcuts act only while it is
        // the active one).
        s.alerted = false;
        if (!s.box->isActiveWindow()) {
            s.box->raise();
            s.box->activateWindow();
        }
    } else if (!s.alerted) {
        // The person works in another application: the box asks for attention, and leaves the
        // keyboard there.
        QApplication::alert(s.box);
        s.alerted = true;
    }
    // The box's own events; Qt's modality keeps every other window's input from them.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return s.box && s.box->stop;
}

}  // namespace platform
