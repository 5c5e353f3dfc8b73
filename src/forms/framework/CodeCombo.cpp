/*
 * Binds a list-only combo box to a hidden text box through a code-to-text table. A user's choice
 * writes the chosen text's code into the hidden box, and each text change of the hidden box
 * selects the matching item or none. Since activated fires only on a user's choice, a selection
 * set from a code never writes back.
 */
#include "forms/framework/CodeCombo.h"

#include <QComboBox>
#include <QLineEdit>

namespace forms {

CodeCombo::CodeCombo(QComboBox* combo, QLineEdit* hidden, QList<CodeText> codes, QObject* parent)
    : QObject(parent), combo_(combo), hidden_(hidden), codes_(std::move(codes)) {
    combo_->setEditable(false);
    for (const CodeText& c : codes_)
        if (combo_->findText(c.text, Qt::MatchExactly) < 0) combo_->addItem(c.text);
    combo_->setCurrentIndex(-1);
    connect(combo_, &QComboBox::activated, this, [this] { chosen(); });
    connect(hidden_, &QLineEdit::textChanged, this, [this](const QString& code) { codeChanged(code); });
}

QString CodeCombo::codeOf(const QString& text) const {
    // The first match wins, so a text shared by two codes yields the first code.
    for (const CodeText& c : codes_)
        if (c.text == text) return c.code;
    return QString();
}

QString CodeCombo::textOf(const QString& code) const {
    for (const CodeText& c : codes_)
        if (c.code == code) return c.text;
    return QString();
}

void CodeCombo::chosen() {
    const QString code = codeOf(combo_->currentText());
    if (hidden_->text() != code) hidden_->setText(code);   // the same code again is no change
}

void CodeCombo::codeChanged(const QString& code) {
    const int index = combo_->findText(textOf(code), Qt::MatchExactly);
    // An unknown code gives "", forced to no selection even if an item's text were empty.
    const int wanted = textOf(code).isEmpty() ? -1 : index;
    if (combo_->currentIndex() != wanted) combo_->setCurrentIndex(wanted);
}

}  // namespace forms
