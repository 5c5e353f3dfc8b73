#pragma once
// A column holding a one-letter code edited through a pair of controls: a list-only combo box
// showing the texts (not bound) and a hidden text box bound to the column. Choosing an item
// writes its code into the hidden box; a change of the hidden box (another row, a new row,
// binding again) selects the matching item, or no item for an unknown code. Two codes may share a
// text: the list shows it once, and choosing it writes the first of them.
#include <QList>
#include <QObject>
#include <QString>

class QComboBox;
class QLineEdit;

namespace forms {

struct CodeText {
    QString code;
    QString text;
};

class CodeCombo : public QObject {
    Q_OBJECT
public:
    // Fills the combo with the texts, in order, and links the pair.
    CodeCombo(QComboBox* combo, QLineEdit* hidden, QList<CodeText> codes, QObject* parent = nullptr);

    QString codeOf(const QString& text) const;   // "" for a text not in the list
    QString textOf(const QString& code) const;   // "" for an unknown code
    // The pair: the list shown and the hidden box bound to the column.
    QComboBox* combo() const { return combo_; }
    QLineEdit* hidden() const { return hidden_; }

private:
    void chosen();
    void codeChanged(const QString& code);

    QComboBox* combo_;
    QLineEdit* hidden_;
    QList<CodeText> codes_;
};

}  // namespace forms
