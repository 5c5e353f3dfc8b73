/*
 * Keeps a non-editable combo and a hidden line edit that holds a key in step. Choosing an item
 * writes that item's data as the key into the hidden edit. Any change to the hidden text selects
 * the item whose data parses to the same key, or no item. fill and reload repopulate the combo and
 * then re-sync from the hidden text.
 */
#include "forms/framework/KeyCombo.h"

#include "data/ClsAdo.h"
#include "data/Routines.h"
#include "forms/framework/KeyText.h"

#include <QComboBox>
#include <QLineEdit>

namespace forms {

KeyCombo::KeyCombo(QComboBox* combo, QLineEdit* hidden, QObject* parent)
    : QObject(parent), combo_(combo), hidden_(hidden) {
    combo_->setEditable(false);
    // No item is shown until a key matches one.
    combo_->setCurrentIndex(-1);
    connect(combo_, &QComboBox::activated, this, [this] { chosen(); });
    connect(hidden_, &QLineEdit::textChanged, this, [this](const QString& text) { keyChanged(text); });
}

void KeyCombo::fill(const QString& sql) {
    try {
        data::Llena_Combo(combo_, sql);
    } catch (const centraldb::DbException& e) {
        data::Acceso_Datos().Maneja_Error(e.error());
    }
    keyChanged(hidden_->text());
}

void KeyCombo::reload(const QString& sql) {
    combo_->clear();
    data::Llena_Combo(combo_, sql);
    keyChanged(hidden_->text());
}

std::optional<qint32> KeyCombo::key() const { return parseKey(hidden_->text()); }

QString KeyCombo::sql() const {
    const auto k = key();
    // The key as an SQL literal: a hidden text that is no key gives NULL.
    return k ? QString::number(*k) : QStringLiteral("NULL");
}

void KeyCombo::chosen() {
    if (combo_->currentIndex() < 0) return;
    const auto k = parseKey(combo_->currentData().toString());
    // Item data that is no key clears the hidden text. Writing only on a change avoids a needless
    // textChanged round trip through keyChanged.
    const QString text = k ? QString::number(*k) : QString();
    if (hidden_->text() != text) hidden_->setText(text);
}

void KeyCombo::keyChanged(const QString& text) {
    const auto wanted = parseKey(text);
    int found = -1;
    // Without a parsable key, found stays -1 and the combo's selection is cleared.
    for (int i = 0; wanted && i < combo_->count(); ++i) {
        if (parseKey(combo_->itemData(i).toString()) == wanted) {
            found = i;
            break;
        }
    }
    if (combo_->currentIndex() != found) combo_->setCurrentIndex(found);
}

}  // namespace forms
