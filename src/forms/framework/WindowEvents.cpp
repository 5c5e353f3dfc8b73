#include "forms/framework/WindowEvents.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace forms {

namespace {
bool inside(const QWidget* window, const QObject* o) {
    if (!window || !o || !o->isWidgetType()) return false;
    auto* w = static_cast<const QWidget*>(o);
    return w == window || window->isAncestorOf(w);
}
}  // namespace

WindowEvents::WindowEvents(QObject* parent) : QObject(parent) {}

WindowEvents::~WindowEvents() {
    if (filtering_ && qApp) qApp->removeEventFilter(this);
    QObject::disconnect(subConnection_);
    QObject::disconnect(areaConnection_);
}

void WindowEvents::attach(QWidget* window) {
    window_ = window;
    if (!filtering_) {
        qApp->installEventFilter(this);   // sees the window's keys before its controls
        filtering_ = true;
    }
    watchSubWindow();
}

void WindowEvents::watchSubWindow() {
    auto* sub = window_ ? qobject_cast<QMdiSubWindow*>(window_->parentWidget()) : nullptr;
    if (sub == sub_) return;
    QObject::disconnect(subConnection_);
    sub_ = sub;
    if (!sub) return;
    subConnection_ = connect(sub, &QMdiSubWindow::aboutToActivate, this, [this] {
        // The MDI area tells which child became active; another child's activation (not the
        // program losing the focus) deactivates this window.
        QMdiArea* area = sub_ ? sub_->mdiArea() : nullptr;
        if (area && area != area_) {
            QObject::disconnect(areaConnection_);
            area_ = area;
            areaConnection_ = connect(area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* w) {
                if (w && w != sub_ && active_) deactivate();
            });
        }
        activate();
    });
}

void WindowEvents::activate() {
    active_ = true;
    Q_EMIT activated();
}

void WindowEvents::deactivate() {
    active_ = false;
    Q_EMIT deactivated();
}

bool WindowEvents::eventFilter(QObject* watched, QEvent* event) {
    if (!window_) return false;
    switch (event->type()) {
    case QEvent::KeyPress:
        if (inside(window_, watched)) {
            // A key a control leaves unused travels up to the control's parents: report it only
            // once, where it first arrives.
            const bool travelling = event == lastKey_ && lastKeyReceiver_ && watched != lastKeyReceiver_ &&
                                    static_cast<QWidget*>(watched)->isAncestorOf(
                                        static_cast<QWidget*>(lastKeyReceiver_.data()));
            lastKey_ = event;
            lastKeyReceiver_ = watched;
            if (!travelling) Q_EMIT keyPressed(static_cast<QKeyEvent*>(event));
        }
        return false;   // the focused control receives the key as usual
    case QEvent::KeyRelease:
        if (inside(window_, watched)) lastKey_ = nullptr;
        return false;
    case QEvent::Close:
        if (watched == window_) {
            active_ = false;
            Q_EMIT unloading();
        }
        return false;
    case QEvent::ParentChange:
        if (watched == window_) watchSubWindow();
        return false;
    case QEvent::WindowActivate:
        if (watched == window_ && window_->isWindow()) activate();
        return false;
    case QEvent::WindowDeactivate:
        if (watched == window_ && window_->isWindow() && active_) deactivate();
        return false;
    default:
        return false;
    }
}

namespace {
class FixedBorder : public QObject {
public:
    explicit FixedBorder(QWidget* window) : QObject(window), window_(window) { apply(); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::ParentChange) apply();
        return false;
    }

private:
    void apply() {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(window_->parentWidget())) {
            sub->setWindowFlags(sub->windowFlags() & ~Qt::WindowMinMaxButtonsHint);
            // The frame's layout holds the window at its size hint (its fixed size).
            if (QLayout* frame = sub->layout()) frame->setSizeConstraint(QLayout::SetFixedSize);
        }
    }
    QWidget* window_;
};
}  // namespace

void setFixedBorder(QWidget* window) {
    if (!window) return;
    window->installEventFilter(new FixedBorder(window));
}

}  // namespace forms
