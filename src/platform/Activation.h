#pragma once
// Whether the program is the application the person works in, and where its keyboard is: what a
// box (a statement's wait, a message) reads the moment it shows, so that it never takes the
// keyboard from another application, and what it gives back when it closes.
//
// - A box shown while the program is active is shown in front and active. A box shown while
//   another application is active is shown without activation and asks for attention
//   (QApplication::alert); as the toolkit itself activates a modal window when it shows it, and
//   hands it the keyboard whenever a window it blocks gets it, the box refuses the keyboard until
//   the person comes back to the program (the keyboard comes to one of its windows, a click into
//   one of them, or under X11 the window manager offering the box the keyboard once more): then it
//   takes it. Meanwhile keys go where the person types. Whether the program is active is read when the box is about to show, after the window
//   system's pending events other than input were taken (a switch the program has not handled yet
//   counts), and under X11 a keyboard focus that left the program's windows counts at once (the
//   toolkit says so only some time after).
// - When the box closes, the window, its MDI child and the field that had the keyboard when it
//   showed (or the field a message is about) have it again (what is gone by then is skipped): at once when the program is active,
//   else when the person comes back to that window. The first key after either goes to that field,
//   after what it holds: the keyboard coming back selects nothing (forms::Clstxt_valida).
#include <QPointer>

class QMdiSubWindow;
class QWidget;

namespace platform {

bool programActive();

// The window a box stands over: the modal dialog in use, else the active window, else the
// program's main window; nullptr when there is none, and while another program is active
// (`active` false): a window manager keeps a box with the window it stands over, and would bring
// that window in front of the program the person works in.
QWidget* boxParent(bool active);

// Shows a top-level box as `active` (programActive, read just before) allows: in front and active,
// or without activation and asking for attention. For a dialog run by exec(), call before exec():
// the attention is asked for once the box is on the screen.
void showBox(QWidget* box, bool active);
// The box's showing for exec(): no activation while the program is not active, and the request
// for attention once it is on the screen.
void prepareBox(QWidget* box, bool active);

// Where the keyboard is: the active window (or, while the program is not active, the window the
// person last worked in), its current MDI child, the field that has (or last had) the keyboard.
struct KeyboardPlace {
    QPointer<QWidget> window;
    QPointer<QMdiSubWindow> child;
    QPointer<QWidget> field;

    static KeyboardPlace now();
    // The place of a field: its window, its MDI child and the field itself.
    static KeyboardPlace of(QWidget* field);
    // The place has the keyboard again: now when the program is active (the window activated), and
    // once more after the window's own activation has run, unless the person goes to another of the
    // program's windows first or another place is given back. While the program is not active, when
    // the person comes back to the window. `fallback`: the window when none was noted.
    void giveBack(QWidget* fallback = nullptr) const;
};

// Forgets a place waiting to be given back (a new wait noted its own).
void forgetKeyboardPlace();

}  // namespace platform
