#pragma once
// Field types and values as the recordset and its readers see them.
#include <QMetaType>
#include <QString>

class QByteArray;
class QDateTime;
class QVariant;

namespace centraldb {

// A field value as the program shows it: "" for NULL, dates "dd/MM/yyyy" (with " HH:mm:ss" when
// the time is not midnight), times "HH:mm:ss", flags "1"/"0", numbers without trailing zeros.
QString displayText(const QVariant& value);

// A date and time as the program's local time with its offset from UTC ("2024-03-15
// 13:45:30.250-06:00"), as statements take one, bound or written: of the type the statement gives
// it, a `timestamp` or a `date` keeps the local digits (the server leaves the offset aside), a
// `timestamptz` is the same instant whatever zone the session runs in.
QByteArray localStamp(const QDateTime& value);

namespace recordset {

bool isNumericType(QMetaType t);
// Texts, and fields of no known type.
bool isStringType(QMetaType t);
// "12.5000" -> "12.5", "3.0000" -> "3", "-0.00" -> "0".
QString trimDecimal(QString s);

}  // namespace recordset
}  // namespace centraldb
