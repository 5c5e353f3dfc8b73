#pragma once
// Controls bound to a recordset's fields: QLineEdit (also hidden ones), QPlainTextEdit, QCheckBox
// (1/0), QComboBox (text), QLabel, QDateEdit, QDateTimeEdit. A control shows the current row's
// value after each move; what the user types is written into the field when it changes. The
// widget gets the dynamic property "DataField" with the field name. Controls bound before an open
// stay bound to their field by name (a field the new statement lacks leaves its control alone).
#include <QString>
#include <QVariant>

class QWidget;

namespace centraldb {
class Recordset;
}

namespace forms {

// Binds a control to a field (again: to that field only). An unknown field raises DbException 3265.
void bindField(centraldb::Recordset& recordset, QWidget* control, const QString& field);
void unbindFields(centraldb::Recordset& recordset);
// Copies the current row into every bound control (also after a caller changed fields).
void refreshBoundFields(centraldb::Recordset& recordset);

// A control shows a field's value as a bound control does (bound or not: nothing is written).
void showFieldValue(QWidget* control, const QVariant& value);
// What a control shows, as one value to compare and to put back (its text, its check, its date
// and time); setControlState puts such a value back.
QVariant controlState(const QWidget* control);
void setControlState(QWidget* control, const QVariant& state);

}  // namespace forms
