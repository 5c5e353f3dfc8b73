#include "forms/framework/WindowEvents.h"

#include "forms/framework/Lecturas.h"
#include "forms/framework/MainWindowPort.h"
#include "forms/framework/WindowProtocol.h"
#include "centraldb/DbError.h"
#include "data/ClsAdo.h"
#include "platform/LockWait.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <algorithm>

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
            // once, where it first arrives. Handed to this filter twice at the same receiver (an
            // application filter installed while the key's command ran makes Qt's walk over the
            // filters meet this one again), it is the same key press, and its command ran.
            const auto* key = static_cast<QKeyEvent*>(event);
            const bool again = event == lastKey_ && watched == lastKeyReceiver_ &&
                               key->timestamp() == lastKeyTime_ && key->key() == lastKeyCode_;
            const bool travelling = event == lastKey_ && lastKeyReceiver_ && watched != lastKeyReceiver_ &&
                                    static_cast<QWidget*>(watched)->isAncestorOf(
                                        static_cast<QWidget*>(lastKeyReceiver_.data()));
            if (again || travelling) return false;
            lastKey_ = event;
            lastKeyReceiver_ = watched;
            lastKeyTime_ = key->timestamp();
            lastKeyCode_ = key->key();
            Q_EMIT keyPressed(static_cast<QKeyEvent*>(event));
        }
        return false;   // the focused control receives the key as usual
    case QEvent::KeyRelease:
        if (inside(window_, watched)) lastKey_ = nullptr;
        return false;
    case QEvent::Close:
        if (watched == window_) {
            // Never while a statement waits (platform/LockWait.h).
            if (platform::insideLockWait()) {
                event->ignore();
                return true;
            }
            // Closed by the user in any way (its close box, Ctrl+F4, its window menu, the main
            // window's Cerrar): work not saved is asked about first, and Cancelar keeps it open.
            if (!ClosingAnswered::active() && !unsavedWorkAnswered(window_)) {
                event->ignore();
                return true;
            }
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
        if (watched == sub_ && event->type() == QEvent::WindowStateChange) follow();
        return false;
    }

private:
    void apply() {
        auto* sub = qobject_cast<QMdiSubWindow*>(window_->parentWidget());
        if (sub == sub_) return;
        if (sub_) sub_->removeEventFilter(this);
        sub_ = sub;
        if (!sub) return;
        sub->installEventFilter(this);
        sub->setWindowFlags(sub->windowFlags() & ~Qt::WindowMinMaxButtonsHint);
        follow();
    }
    // Maximised, the window fills the area (its size freed); otherwise the frame's layout holds
    // it at its own fixed size.
    void follow() {
        if (!sub_) return;
        QLayout* frame = sub_->layout();
        if (sub_->isMaximized()) {
            if (!freed_) {
                fixedMin_ = window_->minimumSize();
                fixedMax_ = window_->maximumSize();
                freed_ = true;
            }
            window_->setMinimumSize(0, 0);
            window_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
            if (frame) frame->setSizeConstraint(QLayout::SetDefaultConstraint);
            // The frame loses the fixed size its layout gave it.
            sub_->setMinimumSize(0, 0);
            sub_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        } else {
            if (freed_) {
                window_->setMinimumSize(fixedMin_);
                window_->setMaximumSize(fixedMax_);
                freed_ = false;
            }
            if (frame) frame->setSizeConstraint(QLayout::SetFixedSize);
        }
    }
    QWidget* window_;
    QPointer<QMdiSubWindow> sub_;
    bool freed_ = false;
    QSize fixedMin_, fixedMax_;
};
}  // namespace

void setFixedBorder(QWidget* window) {
    if (!window) return;
    window->installEventFilter(new FixedBorder(window));
}

void keepInArea(QMdiSubWindow* sub) {
    QMdiArea* mdi = sub ? sub->mdiArea() : nullptr;
    if (!mdi || !mdi->viewport()->isVisible() || sub->isMaximized() || sub->isMinimized()) return;
    const QRect area = mdi->viewport()->rect();
    const QRect own = sub->geometry();
    if (area.contains(own)) return;
    if (own.width() <= area.width() && own.height() <= area.height()) {
        sub->move(std::min(std::max(own.left(), 0), area.width() - own.width()),
                  std::min(std::max(own.top(), 0), area.height() - own.height()));
        return;
    }
    // Maximised, it fills the area: only where the least it needs has room there (a window wider
    // or taller than that stays as it is, reached with the area's scroll bars).
    const bool fixed = sub->layout() && sub->layout()->sizeConstraint() == QLayout::SetFixedSize;
    const QSize least = sub->minimumSizeHint().expandedTo(sub->minimumSize());
    if (!fixed && least.width() <= area.width() && least.height() <= area.height()) sub->showMaximized();
}

void closeWithCtrlF4(QMdiSubWindow* sub) {
    QMenu* menu = sub ? sub->systemMenu() : nullptr;
    if (!menu) return;
    // Its window menu's last item is Close, which the close box does too; the platform's keys for
    // closing stay with it (X11's are Ctrl+W alone).
    QAction* close = nullptr;
    for (QAction* a : menu->actions())
        if (!a->isSeparator()) close = a;
    if (!close) return;
    QList<QKeySequence> keys{QKeySequence(Qt::CTRL | Qt::Key_F4)};
    for (const QKeySequence& k : close->shortcuts())
        if (!keys.contains(k)) keys << k;
    close->setShortcuts(keys);
}

QMdiSubWindow* showInArea(QMdiArea* area, QWidget* child) {
    if (!area || !child) return nullptr;
    // Its neighbours are maximised when the window active until now is.
    QMdiSubWindow* current = area->currentSubWindow();
    auto* sub = qobject_cast<QMdiSubWindow*>(child->parentWidget());
    if (!sub || sub->mdiArea() != area) {
        sub = area->addSubWindow(child);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        closeWithCtrlF4(sub);
    }
    const bool neighboursMaximised = current && current != sub && current->isVisible() && current->isMaximized();
    if (neighboursMaximised && !sub->isMaximized()) sub->showMaximized();
    else if (sub->isMinimized()) sub->showNormal();
    else sub->show();
    child->show();
    keepInArea(sub);
    area->setActiveSubWindow(sub);
    sub->raise();
    return sub;
}

void showChild(QWidget* child) {
    if (!child) return;
    MainWindowPort* main = mainWindow();
    if (!main || !main->area()) {
        child->show();
        return;
    }
    showInArea(main->area(), child);
    main->childShown(child);
}

QWidget* abrirVentana(QWidget* window) {
    if (!window) return nullptr;
    if (auto* lectura = dynamic_cast<LecturaAlAbrir*>(window)) {
        bool leida = false;
        try {
            leida = lectura->leer();
        } catch (const centraldb::DbException& e) {
            data::Acceso_Datos().Maneja_Error(e.error());
        } catch (...) {
            delete window;
            throw;
        }
        if (!leida) {
            delete window;   // never shown
            return nullptr;
        }
    }
    showChild(window);
    return window;
}

}  // namespace forms
