#include "platform/LockWait.h"

#include "platform/Activation.h"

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
    // A title and a close button alone: no minimize or maximize (a window manager shows every
    // button for a window that asks for none).
    explicit WaitBox(QWidget* parent)
        : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint) {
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
    KeyboardPlace place;
    // Posted calls not run yet, in the order of posting.
    std::deque<Posted> posted;
    quint64 lastPosted = 0;
};

WaitState& waitState() {
    static WaitState s;
    return s;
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
        const QPointer<QWidget> stoodOver = s.box ? s.box->parentWidget() : nullptr;
        delete s.box.data();
        if (s.shown) QApplication::restoreOverrideCursor();
        s.shown = false;
        s.alerted = false;
        // The window, its MDI child and the field that had the keyboard have it again: now, or
        // when the person comes back to the program (a message about the outcome comes after).
        const KeyboardPlace place = std::exchange(s.place, {});
        place.giveBack(stoodOver);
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
        forgetKeyboardPlace();
        s.place = KeyboardPlace::now();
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
    // Read as the box is about to show, and at each look: the window system's news taken first.
    const bool active = programActive();
    if (!s.box) {
        s.box = new WaitBox(boxParent(active));
        showBox(s.box, active);
        s.alerted = !active;   // showBox asked for attention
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
