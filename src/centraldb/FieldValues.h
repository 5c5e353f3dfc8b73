#pragma once
// Field types and values as the recordset and its readers see them.
#include "centraldb/DbError.h"

#include <QDate>
#include <QDateTime>
#include <QMetaType>
#include <QTime>
#include <QString>

class QByteArray;
class QVariant;

namespace centraldb {

// A field value as the program shows it: "" for NULL, dates "dd/MM/yyyy" (with " HH:mm:ss" when
// the time is not midnight), times "HH:mm:ss", flags "1"/"0", numbers without trailing zeros.
QString displayText(const QVariant& value);

// A date and time as statements take one, bound or written: the program's local time with its
// offset from UTC ("2024-03-15 13:45:30.250-06:00"). Of the type the statement gives it, a
// `timestamp` or a `date` keeps the local digits (the server leaves the offset aside), a
// `timestamptz` is the same instant whatever zone the session runs in. A `timestamp` read in an
// hour the program's zone skips (heldLocalTime) keeps its own digits and offset. An invalid date
// and time has no text: it is refused (DbException, invalidDateTimeEntry()).
QByteArray stampText(const QDateTime& value);
DbErrorEntry invalidDateTimeEntry();
// A `timestamp`'s digits as the program's local time; digits the program's zone skips (the hour
// its clocks jump over) keep their digits, with the offset in force before the jump (as the
// server reads such a time in that zone), so that they read, show and are written back as held.
QDateTime heldLocalTime(QDate date, QTime time);
// An instant as the program's zone shows it: its local time, or, in an hour the zone shows twice
// that Qt's local time cannot tell apart (both passes of the same daylight flag), its local digits
// with the offset in force at that instant, so that it stays that instant.
QDateTime localAt(const QDateTime& instant);

namespace recordset {

bool isNumericType(QMetaType t);
// Texts, and fields of no known type.
bool isStringType(QMetaType t);
// "12.5000" -> "12.5", "3.0000" -> "3", "-0.00" -> "0".
QString trimDecimal(QString s);

}  // namespace recordset
}  // namespace centraldb
