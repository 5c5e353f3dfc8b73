#pragma once
// A column holding the key of a row of another table (a terminal's menu, a printer's terminal),
// edited through a pair of controls: a list-only combo box showing the names, each item carrying
// its key, and a hidden text box bound to the column. Choosing an item writes its key into the
// hidden box; a change of the hidden box (another row, a new row, binding again) selects the item
// of that key, or no item for an empty box or a key that is not in the list.
#include <QObject>
#include <QString>
#include <optional>

class QComboBox;
class QLineEdit;

namespace forms {

class KeyCombo : public QObject {
    Q_OBJECT
public:
    KeyCombo(QComboBox* combo, QLineEdit* hidden, QObject* parent = nullptr);

    // Appends one item per row of a statement of two columns, name and key (a failure is shown
    // and leaves the list as it was), then shows the item of the hidden box's key.
    void fill(const QString& sql);
    // Fills the list anew from `sql` (what it held goes first) and shows the item of the hidden
    // box's key; raises DbException when the statement fails (the list is then empty).
    void reload(const QString& sql);
    // The key in the hidden box (nothing when it is empty or not a whole number).
    std::optional<qint32> key() const;
    // That key as an SQL value: its digits, or NULL.
    QString sql() const;
    // The pair: the list shown and the hidden box bound to the column.
    QComboBox* combo() const { return combo_; }
    QLineEdit* hidden() const { return hidden_; }

private:
    void chosen();
    void keyChanged(const QString& text);

    QComboBox* combo_;
    QLineEdit* hidden_;
};

}  // namespace forms
