#pragma once
// Field types and values as the recordset and its readers see them.
#include <QMetaType>
#include <QString>

namespace platform::recordset {

bool isNumericType(QMetaType t);
// Texts, and fields of no known type.
bool isStringType(QMetaType t);
// "12.5000" -> "12.5", "3.0000" -> "3", "-0.00" -> "0".
QString trimDecimal(QString s);

}  // namespace platform::recordset
