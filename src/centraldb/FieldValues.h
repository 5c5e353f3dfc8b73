#pragma once
// Field types and values as the recordset and its readers see them.
#include <QMetaType>
#include <QString>

class QVariant;

namespace centraldb {

// A field value as the program shows it: "" for NULL, dates "dd/MM/yyyy" (with " HH:mm:ss" when
// the time is not midnight), times "HH:mm:ss", flags "1"/"0", numbers without trailing zeros.
QString displayText(const QVariant& value);

namespace recordset {

bool isNumericType(QMetaType t);
// Texts, and fields of no known type.
bool isStringType(QMetaType t);
// "12.5000" -> "12.5", "3.0000" -> "3", "-0.00" -> "0".
QString trimDecimal(QString s);

}  // namespace recordset
}  // namespace centraldb
