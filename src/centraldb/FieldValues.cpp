#include "centraldb/FieldValues.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QVariant>
#include <cstdlib>

namespace centraldb {

namespace {
QByteArray twoDigits(int n) { return QByteArray::number(n).rightJustified(2, '0'); }

// Whether a local time made of these digits holds them: false when the program's zone skips them
// (its clocks jump over them).
bool holds(const QDateTime& local, QDate date, QTime time) {
    return local.isValid() && local.date() == date && local.time() == time;
}
}  // namespace

QDateTime heldLocalTime(QDate date, QTime time) {
    const QDateTime local(date, time);
    if (holds(local, date, time)) return local;
    const int before = QDateTime(date, time, Qt::UTC).addDays(-1).toLocalTime().offsetFromUtc();
    return QDateTime(date, time, Qt::OffsetFromUTC, before);
}

QDateTime localAt(const QDateTime& instant) {
    const QDateTime local = instant.toLocalTime();
    if (local.toMSecsSinceEpoch() == instant.toMSecsSinceEpoch()) return local;
    // Digits the zone shows twice (its clocks turned back) that Qt's local time takes for the other
    // pass: those digits, with the offset that makes them this instant.
    const qint64 ahead = QDateTime(local.date(), local.time(), Qt::UTC).toMSecsSinceEpoch() - instant.toMSecsSinceEpoch();
    return QDateTime(local.date(), local.time(), Qt::OffsetFromUTC, int(ahead / 1000));
}

QByteArray stampText(const QDateTime& value) {
    if (!value.isValid()) throw DbException(DbError::of(invalidDateTimeEntry()));
    // Written as the program's local time at its instant (localAt); one read from a `timestamp` in
    // an hour the zone skips (heldLocalTime) keeps its own digits and offset.
    const QDate date = value.date();
    const QTime time = value.time();
    const bool skipped = value.timeSpec() == Qt::OffsetFromUTC && !holds(QDateTime(date, time), date, time);
    const QDateTime written = skipped ? value : localAt(value);
    const int offset = written.offsetFromUtc();
    const int a = std::abs(offset);
    QByteArray text = written.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toLatin1();
    text += (offset < 0 ? '-' : '+') + twoDigits(a / 3600) + ':' + twoDigits(a / 60 % 60);
    if (a % 60 != 0) text += ':' + twoDigits(a % 60);
    return text;
}

DbErrorEntry invalidDateTimeEntry() {
    return {dberr::CommandError, dberr::NativeUnlisted,
            QStringLiteral("La fecha y hora no es válida (una hora que el reloj de este equipo salta, o una fecha "
                           "que no existe); no se guardó."),
            QStringLiteral("Conexión"), QStringLiteral("22007")};
}

namespace recordset {

bool isNumericType(QMetaType t) {
    switch (t.id()) {
        case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
        case QMetaType::Double: case QMetaType::Float: case QMetaType::Short: case QMetaType::UShort:
            return true;
        default: return false;
    }
}

bool isStringType(QMetaType t) {
    return t.id() == QMetaType::QString || t.id() == QMetaType::QChar || !t.isValid();
}

QString trimDecimal(QString s) {
    if (!s.contains(u'.') || s.contains(u'e') || s.contains(u'E')) return s;
    int e = s.size();
    while (e > 0 && s[e - 1] == u'0') --e;
    if (e > 0 && s[e - 1] == u'.') --e;
    s.truncate(e);
    if (s == QLatin1String("-0") || s.isEmpty()) s = QStringLiteral("0");
    return s;
}

}  // namespace recordset

QString displayText(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return QString();
    switch (v.typeId()) {
        case QMetaType::QDate: return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
        case QMetaType::QDateTime: {
            const QDateTime dt = v.toDateTime();
            if (dt.time() == QTime(0, 0)) return dt.date().toString(QStringLiteral("dd/MM/yyyy"));
            return dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
        }
        case QMetaType::QTime: return v.toTime().toString(QStringLiteral("HH:mm:ss"));
        case QMetaType::Bool: return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
        case QMetaType::Double: case QMetaType::Float: return recordset::trimDecimal(QString::number(v.toDouble(), 'f', 10));
        default: return v.toString();
    }
}

}  // namespace centraldb
