#pragma once
// How the framework reads a window's design: its controls in design order, a control's tag
// (dynamic property "Tag"), its data field (dynamic property "DataField", set by
// bindField), caption labels, and closing a child window.
#include <QList>
#include <QString>

class QEvent;
class QLabel;
class QLineEdit;
class QWidget;

namespace forms {

enum class ControlKind {
    TextBox,   // QLineEdit without an input mask, or a MultiLineBox
    Label,     // QLabel
    Frame,     // containers: plain QWidget, QFrame, QGroupBox, QStackedWidget, QSplitter, QScrollArea
    Other      // everything else: check boxes, lists, grids, buttons, date and masked edits, tabs...
};

ControlKind kindOf(const QWidget* control);

// The controls of a window, depth first in the order the window created them; containers are
// listed before what they hold and a tab control before its pages. The inner parts of a
// control (a combo box's editor, a grid's viewport) and other windows are not listed.
QList<QWidget*> controlsOf(QWidget* window);

// The text boxes of a window (QLineEdit without input mask), in control order.
QList<QLineEdit*> textBoxesOf(QWidget* window);

// A text box's text and lock, for one-line and multi-line boxes alike ("" / nothing for other
// controls).
QString textBoxText(const QWidget* box);
void setTextBoxText(QWidget* box, const QString& text);
void setTextBoxLocked(QWidget* box, bool locked);

QString tagOf(const QWidget* control);
void setTag(QWidget* control, const QString& tag);
QString dataFieldOf(const QWidget* control);

// A label's caption without its last character (the colon): "Nombre:" -> "Nombre".
QString captionOf(const QLabel* label);

// The first label of the window whose tag equals `name` (case-sensitive or not).
QLabel* labelFor(QWidget* window, const QString& name, bool caseSensitive);

// The window keeps the keyboard: when no enabled control of it has the focus (the one that had
// it went disabled or away), the window itself takes it, so that its keys still reach it.
void keepKeyboard(QWidget* window);

// Whether the keyboard leaves a field or comes back to it only for a moment (its window left or
// activated again, a box shown or closed, a menu): the field's typing stands as it is, with
// nothing selected, formatted or checked.
bool focusForAMoment(const QEvent* focusEvent);

// Unloads a child window: closes its MDI sub-window when it has one, else the window itself.
// Nothing is asked about unsaved work (the program unloads it; see ClosingAnswered).
void unloadWindow(QWidget* window);

}  // namespace forms
