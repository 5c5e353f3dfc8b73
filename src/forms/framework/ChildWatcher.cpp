/*
 * Follows one window through an application-wide event filter and, when the window sits in an MDI
 * sub-window, through signals of that sub-window and its area. The sub-window's aboutToActivate
 * emits activated, and the area's subWindowActivated naming another child emits deactivated; a
 * top-level window uses WindowActivate and WindowDeactivate instead. The filter also forwards each
 * key press inside the window once, turns the window's Close event into unloading, and never
 * consumes an event.
 */
#include "forms/framework/ChildWatcher.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace forms {

namespace {
bool inside(const QWidget* form, const QObject* o) {
    if (!form || !o || !o->isWidgetType()) return false;
    auto* w = static_cast<const QWidget*>(o);
    return w == form || form->isAncestorOf(w);
}
}  // namespace

ChildWatcher::ChildWatcher(QObject* parent) : QObject(parent) {}

ChildWatcher::~ChildWatcher() {
    if (qApp) qApp->removeEventFilter(this);
    QObject::disconnect(subConnection_);
    QObject::disconnect(areaConnection_);
}

void ChildWatcher::watch(QWidget* window) {
    if (!window) return;
    // The application filter is installed only when no window was being watched, so a second watch
    // call does not add it twice.
    if (form_.isNull()) qApp->installEventFilter(this);   // sees the window's keys before its controls
    form_ = window;
    watchSubWindow();
}

void ChildWatcher::watchSubWindow() {
    auto* sub = form_ ? qobject_cast<QMdiSubWindow*>(form_->parentWidget()) : nullptr;
    if (sub == sub_) return;
    QObject::disconnect(subConnection_);
    sub_ = sub;
    if (!sub) return;
    subConnection_ = connect(sub, &QMdiSubWindow::aboutToActivate, this, [this] {
        // The MDI area tells which child became active; another child's activation (not the
        // program losing the focus) deactivates this window.
        QMdiArea* area = sub_ ? sub_->mdiArea() : nullptr;
        // The area is hooked on the first activation, and again only when the sub-window has moved
        // to another area.
        if (area && area != area_) {
            QObject::disconnect(areaConnection_);
            area_ = area;
            areaConnection_ = connect(area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* w) {
                if (w && w != sub_) deactivate();
            });
        }
        activate();
    });
}

void ChildWatcher::activate() {
    active_ = true;
    Q_EMIT activated();
}

void ChildWatcher::deactivate() {
    if (!active_) return;
    active_ = false;
    Q_EMIT deactivated();
}

bool ChildWatcher::eventFilter(QObject* watched, QEvent* event) {
    if (!form_) return false;
    switch (event->type()) {
    case QEvent::KeyPress:
        if (inside(form_, watched)) {
            // A key a control leaves unused travels up to the control's parents: act only once,
            // where it first arrives.
            const bool travelling = event == lastKey_ && lastKeyReceiver_ && watched != lastKeyReceiver_ &&
                                    static_cast<QWidget*>(watched)->isAncestorOf(
                                        static_cast<QWidget*>(lastKeyReceiver_.data()));
            lastKey_ = event;
            lastKeyReceiver_ = watched;
            if (!travelling) Q_EMIT keyPressed(static_cast<QKeyEvent*>(event));
        }
        return false;   // the focused control receives the key as usual
    case QEvent::KeyRelease:
        // Forgetting the press on release stops a later event at the same address from being taken
        // for the one already handled.
        if (inside(form_, watched)) lastKey_ = nullptr;
        return false;
    case QEvent::Close:
        if (watched == form_) {
            // Close leaves the active state without a deactivated signal; only unloading is
            // emitted.
            active_ = false;
            Q_EMIT unloading();
        }
        return false;
    case QEvent::ParentChange:
        if (watched == form_) watchSubWindow();
        return false;
    case QEvent::WindowActivate:
        if (watched == form_ && form_->isWindow()) activate();
        return false;
    case QEvent::WindowDeactivate:
        if (watched == form_ && form_->isWindow()) deactivate();
        return false;
    default:
        return false;
    }
}

}  // namespace forms
