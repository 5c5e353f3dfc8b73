#pragma once
// A text box of several lines (a message, a description). For the record-window controller it
// is a text box like the one-line ones: it is bound to a column, locked in the browse state and
// unlocked for editing, checked by the required-field walk, searched by the find dialog, and its
// tag's rule words ("NoVacio", "Mayusculas", ...) apply to what the user enters through the
// text-box validator.
//
// The maximum length limits what the user types or pastes (a paste is cut to the room left); a
// text the program puts into the box (a stored value) is shown whole. Tab moves to the next
// control; Enter starts a new line.
#include <QPlainTextEdit>
#include <functional>

namespace forms {

class MultiLineBox : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit MultiLineBox(QWidget* parent = nullptr);

    QString text() const { return toPlainText(); }
    // As the program sets it: neither filtered nor cut.
    void setText(const QString& text);

    int maxLength() const { return maxLength_; }
    void setMaxLength(int length);   // 0: no limit

    // The rule applied to each text the user enters: what the box keeps of it (the validator
    // sets it from the tag's rule words). None: kept as entered.
    void setEntryRule(std::function<QString(const QString&)> rule) { rule_ = std::move(rule); }

    // What the box keeps of an entered text: the rule applied, then cut to the room left.
    QString admit(const QString& entered) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    void enter(const QString& entered);

    int maxLength_ = 0;
    std::function<QString(const QString&)> rule_;
};

}  // namespace forms
