#pragma once
// Watches one child window of the main window: tells when it becomes the active child, when
// another child takes that place, when it is being unloaded, and hands on every key pressed
// inside it before its controls see the key (once per key, where the key first arrives). The
// record-window controller runs on it, and so does any child window that keeps the toolbar and
// its keys itself.
#include <QObject>
#include <QPointer>

class QKeyEvent;
class QMdiArea;
class QMdiSubWindow;
class QWidget;

namespace forms {

class ChildWatcher : public QObject {
    Q_OBJECT
public:
    explicit ChildWatcher(QObject* parent = nullptr);
    ~ChildWatcher() override;

    // Starts watching the window (again: the same window changes nothing).
    void watch(QWidget* window);
    QWidget* window() const { return form_; }
    // True between activated() and the next deactivated() or unloading().
    bool isActive() const { return active_; }

Q_SIGNALS:
    void activated();
    void deactivated();
    void unloading();
    // A key pressed inside the window; the focused control receives it afterwards as usual.
    void keyPressed(QKeyEvent* event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchSubWindow();
    void activate();
    void deactivate();

    QPointer<QWidget> form_;
    QPointer<QMdiSubWindow> sub_;
    QPointer<QMdiArea> area_;
    QMetaObject::Connection subConnection_;
    QMetaObject::Connection areaConnection_;
    bool active_ = false;
    // The key press being delivered: seen once, at its first receiver inside the window.
    const QEvent* lastKey_ = nullptr;
    QPointer<QObject> lastKeyReceiver_;
};

}  // namespace forms
