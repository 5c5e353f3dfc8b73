/*
 * Reads a window's design through Qt's widget tree. visit and collect gather controls depth first,
 * descending only into exact container types, tab pages and a scroll area's content, and skipping
 * other windows and Qt's internal "qt_"-named children. The other helpers classify controls, read
 * the Tag and DataField dynamic properties, treat QLineEdit and MultiLineBox alike for text and
 * lock, and handle focus and closing.
 */
#include "forms/framework/Controls.h"

#include "forms/framework/MultiLineBox.h"
#include "forms/framework/WindowProtocol.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVariant>

namespace forms {

namespace {

bool isContainer(const QWidget* w) {
    // An exact class match: QLabel derives from QFrame but is not entered as a container.
    const QMetaObject* m = w->metaObject();
    return m == &QWidget::staticMetaObject || m == &QFrame::staticMetaObject ||
           m == &QGroupBox::staticMetaObject || m == &QStackedWidget::staticMetaObject ||
           m == &QSplitter::staticMetaObject || m == &QScrollArea::staticMetaObject;
}

bool isInnerPart(const QWidget* w) {
    // Qt names internal children with "qt_" (a scroll area's viewport, a tab widget's page stack);
    // they are skipped, and pages and scrolled content are reached directly instead.
    return w->isWindow() || w->objectName().startsWith(QLatin1String("qt_"));
}

void collect(QWidget* parent, QList<QWidget*>& out);

void visit(QWidget* w, QList<QWidget*>& out) {
    if (isInnerPart(w)) return;
    out.append(w);
    if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
        // Pages are listed in tab order, each before its contents; a null page is skipped.
        for (int i = 0; i < tabs->count(); ++i)
            if (QWidget* page = tabs->widget(i)) {
                out.append(page);
                collect(page, out);
            }
    } else if (auto* scroll = qobject_cast<QScrollArea*>(w)) {
        if (QWidget* inner = scroll->widget()) visit(inner, out);
    } else if (isContainer(w)) {
        collect(w, out);
    }
}

void collect(QWidget* parent, QList<QWidget*>& out) {
    for (QObject* child : parent->children())
        if (child->isWidgetType()) visit(static_cast<QWidget*>(child), out);
}

}  // namespace

ControlKind kindOf(const QWidget* control) {
    if (auto* box = qobject_cast<const QLineEdit*>(control))
        return box->inputMask().isEmpty() ? ControlKind::TextBox : ControlKind::Other;
    if (qobject_cast<const MultiLineBox*>(control)) return ControlKind::TextBox;
    if (qobject_cast<const QLabel*>(control)) return ControlKind::Label;
    if (isContainer(control)) return ControlKind::Frame;
    return ControlKind::Other;
}

QList<QWidget*> controlsOf(QWidget* window) {
    QList<QWidget*> out;
    if (window) collect(window, out);
    return out;
}

QList<QLineEdit*> textBoxesOf(QWidget* window) {
    QList<QLineEdit*> out;
    // A MultiLineBox is TextBox by kind but drops out at the cast, so only one-line boxes are
    // returned.
    for (QWidget* w : controlsOf(window))
        if (kindOf(w) == ControlKind::TextBox)
            if (auto* box = qobject_cast<QLineEdit*>(w)) out.append(box);
    return out;
}

QString textBoxText(const QWidget* box) {
    if (auto* line = qobject_cast<const QLineEdit*>(box)) return line->text();
    if (auto* multi = qobject_cast<const MultiLineBox*>(box)) return multi->text();
    return QString();
}

void setTextBoxText(QWidget* box, const QString& text) {
    if (auto* line = qobject_cast<QLineEdit*>(box)) line->setText(text);
    else if (auto* multi = qobject_cast<MultiLineBox*>(box)) multi->setText(text);
}

void setTextBoxLocked(QWidget* box, bool locked) {
    if (auto* line = qobject_cast<QLineEdit*>(box)) line->setReadOnly(locked);
    else if (auto* multi = qobject_cast<MultiLineBox*>(box)) multi->setReadOnly(locked);
}

QString tagOf(const QWidget* control) {
    return control ? control->property("Tag").toString() : QString();
}

void setTag(QWidget* control, const QString& tag) {
    if (control) control->setProperty("Tag", tag);
}

QString dataFieldOf(const QWidget* control) {
    return control ? control->property("DataField").toString() : QString();
}

QString captionOf(const QLabel* label) {
    if (!label) return QString();
    QString text = label->text();
    // Removes one character, whatever it is; an empty caption stays empty.
    text.chop(1);
    return text;
}

QLabel* labelFor(QWidget* window, const QString& name, bool caseSensitive) {
    if (name.isEmpty()) return nullptr;
    const auto cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (QWidget* w : controlsOf(window))
        if (auto* label = qobject_cast<QLabel*>(w))
            if (tagOf(label).compare(name, cs) == 0) return label;
    return nullptr;
}

bool focusForAMoment(const QEvent* focusEvent) {
    // Precondition: the event must be a QFocusEvent.
    const auto reason = static_cast<const QFocusEvent*>(focusEvent)->reason();
    // Only window activation, popups and the menu bar count; Tab, clicks and shortcuts do not.
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason || reason == Qt::MenuBarFocusReason;
}

void keepKeyboard(QWidget* window) {
    if (!window || !window->isVisible()) return;
    const QWidget* focus = QApplication::focusWidget();
    // Focus nowhere, on a disabled control or outside the window goes to the window; focus on the
    // window or an enabled control in it is left alone.
    if (!focus || !focus->isEnabled() || !(focus == window || window->isAncestorOf(focus))) window->setFocus();
}

void unloadWindow(QWidget* window) {
    if (!window) return;
    // The guard lives until the function returns, so it covers the close call.
    const ClosingAnswered unload;   // the program unloads it: nothing is asked
    // A child inside an MDI area is closed through its sub-window, so the frame goes too.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget()))
        sub->close();
    else
        window->close();
}

}  // namespace forms
