#pragma once
// The window events a child window's controller needs, as the main window's MDI area and the
// keyboard produce them: activation (the window becomes the active child, also when first
// shown), deactivation (another child becomes active; the program losing the focus is none),
// unload (the window closes; a window holding unsaved work asks about it first, see
// unsavedWorkAnswered, and stays open on Cancelar) and the keys pressed anywhere inside the
// window, seen before its controls receive them. The record-window controller and the report
// windows both use it.
#include <QObject>
#include <QPointer>

class QKeyEvent;
class QMdiArea;
class QMdiSubWindow;
class QWidget;

namespace forms {

class WindowEvents : public QObject {
    Q_OBJECT
public:
    explicit WindowEvents(QObject* parent = nullptr);
    ~WindowEvents() override;

    // Starts watching the window (again: switches to another window).
    void attach(QWidget* window);
    QWidget* window() const { return window_; }
    bool isActive() const { return active_; }

Q_SIGNALS:
    void activated();
    void deactivated();
    void unloading();
    // A key pressed on the window or a control inside it; once per key press, where it first
    // arrives. The control still receives it.
    void keyPressed(QKeyEvent* event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchSubWindow();
    void activate();
    void deactivate();

    QPointer<QWidget> window_;
    QPointer<QMdiSubWindow> sub_;
    QPointer<QMdiArea> area_;
    QMetaObject::Connection subConnection_;
    QMetaObject::Connection areaConnection_;
    bool filtering_ = false;
    bool active_ = false;
    // The key press being delivered: seen once, at its first receiver inside the window.
    const QEvent* lastKey_ = nullptr;
    QPointer<QObject> lastKeyReceiver_;
    quint64 lastKeyTime_ = 0;
    int lastKeyCode_ = 0;
};

// A child window of fixed size (a fixed border): the MDI sub-window it stands in, now or once it
// is placed into one, has no minimise or maximise box, and its frame cannot be dragged to another
// size: it keeps the size that holds the window. Maximised with its neighbours (showInArea), it
// fills the area like them, and takes its own size again when they are restored.
void setFixedBorder(QWidget* window);

// The sub-window closes with Ctrl+F4 as with its close box (the MDI convention), whatever keys
// the platform gives its window menu's Close (those stay too).
void closeWithCtrlF4(QMdiSubWindow* sub);

// Shows a child window in the MDI area (placing it into a sub-window the first time; the
// sub-window goes when it is closed, and closes with Ctrl+F4) and makes it the active one. Every child window opens
// through here: one opened while its neighbours are maximised opens maximised too, filling the
// area; otherwise at its own size (a minimised one is restored).
QMdiSubWindow* showInArea(QMdiArea* area, QWidget* child);

// Shows a child window in the registered main window's MDI area (showInArea) and tells the main
// window; with no main window, as a window of its own. It only shows: a window is opened through
// abrirVentana.
void showChild(QWidget* child);

// Opens a child window built by its opener: a window that reads at its load (LecturaAlAbrir) is
// read first; one whose reading failed (false, or a database error, said under its caption) is
// deleted and nullptr returned. A window that read, or reads nothing, is shown (showChild) and
// returned. Every opener goes through here: the menus (the window registry), the drill-downs, the
// find dialog.
QWidget* abrirVentana(QWidget* window);

// Keeps a sub-window at its own size inside its MDI area: moved in where it would stand out, or
// maximised where the area is too small for its own size but not for the least it needs (a
// fixed-size window is only moved).
void keepInArea(QMdiSubWindow* sub);

}  // namespace forms
