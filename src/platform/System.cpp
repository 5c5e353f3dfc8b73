#include "platform/System.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace platform {

QString osUserName() {
    if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name) return QString::fromLocal8Bit(pw->pw_name);
    return qEnvironmentVariable("USER");
}

BusyCursor::BusyCursor() {
    if (qApp) QApplication::setOverrideCursor(Qt::BusyCursor);
}
BusyCursor::~BusyCursor() {
    if (qApp) QApplication::restoreOverrideCursor();
}

namespace {

// The box of a long wait, and what it lets through: its own events; of the program's other
// windows, no input a person makes (Esc on any of them asks to stop, as the box's button does).
// Watched on each window (where a person's input arrives first), never with an application-wide
// filter: one installed while the program's own filters handle the event that started the
// statement would hand that event to them again.
class WaitBox final : public QDialog {
public:
    WaitBox() : QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint) {
        setObjectName(QStringLiteral("frmEspera"));
        setWindowTitle(QStringLiteral("Esperando"));
        // Shown without taking the focus or the active window from the program's windows (whose
        // focus and activation handlers could start statements).
        setAttribute(Qt::WA_ShowWithoutActivating);
        setWindowFlag(Qt::WindowDoesNotAcceptFocus);
        setFocusPolicy(Qt::NoFocus);
        auto* text = new QLabel(QStringLiteral("Esperando a otra estación que usa los mismos datos..."), this);
        auto* cancel = new QPushButton(QStringLiteral("Cancelar"), this);
        cancel->setObjectName(QStringLiteral("CmdCancelar"));
        cancel->setFocusPolicy(Qt::NoFocus);
        cancel->setAutoDefault(false);
        auto* row = new QHBoxLayout(this);
        row->addWidget(text, 1);
        row->addWidget(cancel);
        connect(cancel, &QPushButton::clicked, this, [this] { stop = true; });
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top == this || !top->windowHandle()) continue;
            top->windowHandle()->installEventFilter(this);
            watched_ << QPointer<QWindow>(top->windowHandle());
        }
    }
    ~WaitBox() override {
        for (const QPointer<QWindow>& w : watched_)
            if (w) w->removeEventFilter(this);
    }
    bool stop = false;

protected:
    void reject() override { stop = true; }   // Esc, or the box's close
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
            case QEvent::KeyPress:
                if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) stop = true;
                return true;
            case QEvent::MouseButtonPress: case QEvent::MouseButtonRelease: case QEvent::MouseButtonDblClick:
            case QEvent::MouseMove: case QEvent::KeyRelease: case QEvent::ShortcutOverride: case QEvent::Shortcut:
            case QEvent::Wheel: case QEvent::ContextMenu: case QEvent::Close: case QEvent::TouchBegin:
            case QEvent::TouchUpdate: case QEvent::TouchEnd: case QEvent::TabletPress: case QEvent::TabletRelease:
            case QEvent::DragEnter: case QEvent::DragMove: case QEvent::Drop: case QEvent::InputMethod:
                return true;
            default: return false;
        }
    }

private:
    QList<QPointer<QWindow>> watched_;
};

}  // namespace

bool showLockWait(bool waiting, int waitedMs) {
    static bool shown = false;
    static QPointer<WaitBox> box;
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
    if (!waiting) {
        delete box.data();
        if (shown) QApplication::restoreOverrideCursor();
        shown = false;
        return false;
    }
    if (!shown) QApplication::setOverrideCursor(Qt::BusyCursor);
    shown = true;
    // Painted at once, each window whole with what it shows now (what a closed menu or another
    // program's window left on the screen goes); no event is taken from the queue. A window's own
    // repaint leaves its opaque parts (the work area) as they are on the screen: every part is
    // marked first.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || w == box) continue;
        for (QWidget* part : w->findChildren<QWidget*>())
            if (part->isVisible()) part->update();
        w->repaint();
    }
    if (waitedMs < kWaitBoxMs) return false;
    if (!box) {
        box = new WaitBox;
        box->show();
    }
    // The box's own events (its button, Esc): the other windows' input is dropped by its filter.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return box && box->stop;
}

namespace {
ExitHandler& exitSlot() {
    static ExitHandler h;
    return h;
}
}  // namespace

void endProgram(int code) {
    if (exitSlot()) {
        exitSlot()(code);
        return;
    }
    std::_Exit(code);
}

ExitHandler setExitHandler(ExitHandler handler) {
    ExitHandler old = std::move(exitSlot());
    exitSlot() = std::move(handler);
    return old;
}

}  // namespace platform
