#include "platform/Activation.h"

#include <QAbstractNativeEventFilter>
#include <QHash>
#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#ifdef KAVRO_HAVE_XCB
#include <xcb/xcb.h>
#endif
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

namespace platform {

namespace {

// The boxes shown while the program was not active, refusing the keyboard until the person comes back.
QList<QPointer<QWidget>>& awaiting() {
    static QList<QPointer<QWidget>> boxes;
    return boxes;
}

// The person is back in the program: a box shown meanwhile takes the keyboard again (and has it
// when it holds the program's input).
void takesTheKeyboard(QWidget* box) {
    if (!box || !box->isVisible()) return;
    if (QWindow* window = box->windowHandle()) window->setFlag(Qt::WindowDoesNotAcceptFocus, false);
    if (box->isModal()) box->activateWindow();
}

// Under X11 the keyboard that comes to a window a box blocks is handed to the box by the toolkit
// without a word to the program: the window system's own news of it calls this.
void cameBack() {
    for (const QPointer<QWidget>& box : std::exchange(awaiting(), {})) takesTheKeyboard(box);
}

// Under X11 the toolkit takes the program for the active application until some time after the
// keyboard focus left its windows (it waits for the focus to come to another of them): the
// focus changes are read here as the window system sends them. The focus left the program's
// windows (and came to none of them since).
class X11Focus final : public QAbstractNativeEventFilter {
public:
    bool left = false;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType != "xcb_generic_event_t") return false;
        // The X protocol's FocusIn and FocusOut events: type, detail, sequence, window, mode.
        const auto* event = static_cast<const unsigned char*>(message);
        const int type = event[0] & 0x7f, detail = event[1], mode = event[8];
        constexpr int kButtonPress = 4, kFocusIn = 9, kFocusOut = 10, kClientMessage = 33;
        // A click into one of the program's windows, or the window manager offering a box the
        // keyboard after the offer that answers the toolkit's own request as the box shows: the
        // person is back.
        if ((type == kButtonPress || (type == kClientMessage && offeredAgain(event))) && !awaiting().isEmpty())
            QTimer::singleShot(0, qApp, cameBack);
        constexpr int kDetailInferior = 2, kDetailPointer = 5;
        constexpr int kModeGrab = 1, kModeUngrab = 2;
        if (type != kFocusIn && type != kFocusOut) return false;
        // The pointer's focus, a move inside a window, and a keyboard grab (the program's own menus,
        // a window manager's switcher before it chooses) do not move the keyboard to another program.
        if (detail == kDetailPointer || detail == kDetailInferior || mode == kModeGrab || mode == kModeUngrab)
            return false;
        left = type == kFocusOut;
        if (!left && !awaiting().isEmpty()) QTimer::singleShot(0, qApp, cameBack);
        return false;
    }

private:
    // Whether the event is the window manager's offer of the keyboard (WM_TAKE_FOCUS) to a box
    // waiting for the person, made again: the first follows the toolkit's own activation of a
    // modal window as it shows.
    bool offeredAgain(const unsigned char* event) {
#ifdef KAVRO_HAVE_XCB
        quint32 window = 0, protocol = 0, offer = 0;
        std::memcpy(&window, event + 4, 4);
        std::memcpy(&protocol, event + 8, 4);
        std::memcpy(&offer, event + 12, 4);
        if (protocol != atom("WM_PROTOCOLS") || offer != atom("WM_TAKE_FOCUS")) return false;
        for (const QPointer<QWidget>& box : awaiting()) {
            if (!box || !box->windowHandle() || box->windowHandle()->winId() != window) continue;
            if (box->property("ofrecido").toBool()) return true;
            box->setProperty("ofrecido", true);
        }
#else
        (void)event;
#endif
        return false;
    }
#ifdef KAVRO_HAVE_XCB
    quint32 atom(const char* name) {
        quint32& known = atoms_[QByteArray(name)];
        if (known) return known;
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        if (!x11 || !x11->connection()) return 0;
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            x11->connection(), xcb_intern_atom(x11->connection(), 1, quint16(std::strlen(name)), name), nullptr);
        if (reply) known = reply->atom;
        std::free(reply);
        return known;
    }
    QHash<QByteArray, quint32> atoms_;
#endif

};

X11Focus* x11Focus() {
    static X11Focus* watch = [] () -> X11Focus* {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
        auto* filter = new X11Focus;   // lives as long as the program
        qApp->installNativeEventFilter(filter);
        return filter;
    }();
    return watch;
}

// The one place waiting to be given back: a later one replaces it.
QMetaObject::Connection& pendingPlace() {
    static QMetaObject::Connection c;
    return c;
}

QWidget* mainWindowOf() {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && qobject_cast<QMainWindow*>(top)) return top;
    return nullptr;
}

// The MDI child and the field have the keyboard in `window` (what is gone is skipped).
void focusPlace(QWidget* window, QMdiSubWindow* child, QWidget* field) {
    if (child && child->isVisible() && child->window() == window && child->mdiArea())
        child->mdiArea()->setActiveSubWindow(child);
    if (field && field->window() == window && field->isVisible() && field->isEnabled())
        field->setFocus(Qt::ActiveWindowFocusReason);
}

// Whether the program is the active application by what it has taken of the window system's events.
bool activeNow() {
    const X11Focus* x11 = x11Focus();
    if (QGuiApplication::applicationState() != Qt::ApplicationActive || (x11 && x11->left)) return false;
    // Between two of its windows (a box just closed) it still is; a window of the window system
    // that is none of its widgets' windows is another program's.
    return !QGuiApplication::focusWindow() || QApplication::activeWindow();
}

}  // namespace

bool programActive() {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
    x11Focus();
    // What the window system said meanwhile (a switch to another application) is taken first;
    // input waits for the box.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return activeNow();
}

QWidget* boxParent(bool active) {
    if (!active) return nullptr;
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    if (QWidget* active = QApplication::activeWindow()) return active->window();
    return mainWindowOf();
}

void prepareBox(QWidget* box, bool active) {
    box->setAttribute(Qt::WA_ShowWithoutActivating, !active);
    if (active) return;
    // The toolkit itself activates an application-modal box as it shows, and again whenever a
    // window it blocks gets the keyboard: the box refuses the keyboard until the person comes back.
    box->setWindowFlag(Qt::WindowDoesNotAcceptFocus, true);
    awaiting().append(box);
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, box, [box](QWindow* now) {
        QWidget* window = QApplication::activeWindow();
        if (now && window && window != box) takesTheKeyboard(box);
    });
    QTimer::singleShot(0, box, [box] {
        if (box->isVisible()) QApplication::alert(box);
    });
    // A window system that activates every window it shows (whatever the box asked) gives the
    // keyboard back to the other program's window that had it, where the program can name it.
    const QPointer<QWindow> had = QApplication::activeWindow() ? nullptr : QGuiApplication::focusWindow();
    if (had) {
        auto once = std::make_shared<QMetaObject::Connection>();
        *once = QObject::connect(qApp, &QGuiApplication::focusWindowChanged, box, [box, had, once](QWindow* now) {
            if (!now) return;
            QObject::disconnect(*once);
            if (now == box->windowHandle() && had) had->requestActivate();
        });
    }
}

void showBox(QWidget* box, bool active) {
    prepareBox(box, active);
    box->show();
    if (active) {
        box->raise();
        box->activateWindow();
    }
}

KeyboardPlace KeyboardPlace::now() {
    x11Focus();   // from here on the focus changes are read
    KeyboardPlace place;
    QWidget* window = QApplication::activeWindow();
    // The program not active: the window the person comes back to.
    if (!window) window = QApplication::activeModalWidget();
    if (!window) window = mainWindowOf();
    if (!window) return place;
    place.window = window->window();
    QWidget* field = QApplication::focusWidget();
    place.field = field && field->window() == place.window ? field : place.window->focusWidget();
    if (auto* area = place.window->findChild<QMdiArea*>()) place.child = area->currentSubWindow();
    return place;
}

KeyboardPlace KeyboardPlace::of(QWidget* field) {
    if (!field) return now();
    x11Focus();
    KeyboardPlace place;
    place.window = field->window();
    place.field = field;
    for (QWidget* p = field->parentWidget(); p; p = p->parentWidget())
        if (auto* sub = qobject_cast<QMdiSubWindow*>(p)) {
            place.child = sub;
            break;
        }
    return place;
}

void KeyboardPlace::giveBack(QWidget* fallback) const {
    forgetKeyboardPlace();
    const QPointer<QWidget> to = window ? window.data() : fallback;
    if (!to || !to->isVisible()) return;
    const QPointer<QMdiSubWindow> sub = child;
    const QPointer<QWidget> box = field;
    // No event is taken here: the code that showed the box (a statement's caller) goes on after.
    if (activeNow()) {
        to->activateWindow();
        focusPlace(to, sub, box);
        if (to->isActiveWindow()) return;
    }
    // Meanwhile the field is the one its window gives the keyboard to when it is active again (no
    // window is activated by this).
    if (box && box->window() == to && box->isEnabled()) box->setFocus(Qt::ActiveWindowFocusReason);
    // The window's activation is the window system's answer (or the person's coming back): the
    // place has the keyboard as soon as the window is active, before any key reaches it, and once
    // more after the window's own activation (its MDI area's) has run whole.
    pendingPlace() = QObject::connect(qApp, &QGuiApplication::focusWindowChanged, qApp, [to, sub, box](QWindow* now) {
        if (!now) return;   // between two windows, or the program left
        forgetKeyboardPlace();
        if (!to || now != to->windowHandle()) return;
        focusPlace(to, sub, box);
        QTimer::singleShot(0, to, [to, sub, box] {
            if (QApplication::activeWindow() == to) focusPlace(to, sub, box);
        });
    });
}

void forgetKeyboardPlace() { QObject::disconnect(pendingPlace()); }

}  // namespace platform
