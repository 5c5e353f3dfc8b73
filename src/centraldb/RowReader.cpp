#include "centraldb/RowReader.h"

#include "centraldb/DbConnection.h"
#include "centraldb/FieldValues.h"

#include <QDate>
#include <QDateTime>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTime>
#include <libpq-fe.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace centraldb::recordset {


// ---- rows read straight from the server -----------------------------------------------------

QMetaType typeOfOid(unsigned oid) {
    switch (oid) {
        case 16: return QMetaType(QMetaType::Bool);
        case 20: return QMetaType(QMetaType::LongLong);
        case 21: case 23: case 24: case 28: case 29: return QMetaType(QMetaType::Int);
        case 700: case 701: case 1700: return QMetaType(QMetaType::Double);
        case 702: case 703: case 1082: return QMetaType(QMetaType::QDate);
        case 1083: case 1266: return QMetaType(QMetaType::QTime);
        case 1114: case 1184: return QMetaType(QMetaType::QDateTime);
        case 17: return QMetaType(QMetaType::QByteArray);
        default: return QMetaType(QMetaType::QString);
    }
}

namespace {

// An integer's text as atoi() reads it (the server writes integers as digits after an optional sign).
int toInt(const char* text, int length) {
    const char* p = text;
    const char* end = text + length;
    const bool minus = p < end && *p == '-';
    if (minus) ++p;
    if (p == end || end - p > 18) return atoi(text);
    qint64 n = 0;
    for (; p < end; ++p) {
        if (*p < '0' || *p > '9') return atoi(text);
        n = n * 10 + (*p - '0');
    }
    return int(minus ? -n : n);
}

// A NUMERIC's text as trimDecimal leaves it ("12.5000" -> "12.5", "3.0000" -> "3"): the length
// of that text at the start of `text`, or -1 when it is "0" ("-0.00").
int trimmedDecimal(const char* text, int length) {
    const std::string_view v(text, size_t(length));
    if (v.find('.') == v.npos || v.find_first_of("eE") != v.npos) return length;
    int e = length;
    while (e > 0 && text[e - 1] == '0') --e;
    if (e > 0 && text[e - 1] == '.') --e;
    return e == 0 || (e == 2 && text[0] == '-' && text[1] == '0') ? -1 : e;
}

// Whether a time's text has a fraction of a second finer than the milliseconds the program holds
// (the server writes no trailing zeros: more than three digits are microseconds).
bool finerThanMs(const QString& time) {
    const qsizetype dot = time.indexOf(u'.');
    if (dot < 0) return false;
    qsizetype end = dot + 1;
    while (end < time.size() && time[end].isDigit()) ++end;
    return end - dot - 1 > 3;
}

// A value of a date or time type the program cannot hold as it is (infinity, a year before Christ
// or past 9999, the time 24:00, microseconds), kept as the server's text: it shows as such, written
// back it is that same value, and read as a date and time (QVariant::toDateTime) it is one to the
// millisecond where there is one.
QVariant unheld(const char* text, int length) { return QString::fromLatin1(text, length); }

// A `date` ("2024-03-15"); else the server's text.
QVariant serverDate(const char* text, int length) {
    const QDate date = QDate::fromString(QString::fromLatin1(text, length), Qt::ISODate);
    return length == 10 && date.isValid() ? QVariant(date) : unheld(text, length);
}

// A `time` ("13:45:30.25"); else the server's text (24:00:00 is no time of the day the program holds).
QVariant serverTime(const char* text, int length) {
    const QString t = QString::fromLatin1(text, length);
    const QTime time = QTime::fromString(t, Qt::ISODate);
    return time.isValid() && !finerThanMs(t) && !t.startsWith(QLatin1String("24")) ? QVariant(time)
                                                                                   : unheld(text, length);
}

// A time stamp in the server's ISO form: a `timestamp` ("2024-03-15 13:45:30.25") is that local
// time (heldLocalTime); a `timestamptz` ("2024-03-15 13:45:30.25-06", an offset of hours, minutes and
// seconds) is the same instant in local time (localAt). One the program cannot hold (infinity, a
// year before Christ or past 9999, microseconds) is the server's text.
QVariant serverStamp(const char* text, int length) {
    const std::string_view v(text, size_t(length));
    if (length < 19 || v[4] != '-' || v[10] != ' ' || v.find(" BC") != v.npos) return unheld(text, length);
    int zone = -1;   // where the offset begins: a sign after the date
    for (int i = length - 1; i > 10 && zone < 0; --i)
        if (text[i] == '+' || text[i] == '-') zone = i;
    const QString stamp = QString::fromLatin1(text, zone < 0 ? length : zone);
    const QDate date = QDate::fromString(stamp.left(10), Qt::ISODate);
    const QTime time = QTime::fromString(stamp.sliced(11), Qt::ISODate);
    if (!date.isValid() || !time.isValid() || finerThanMs(stamp)) return unheld(text, length);
    if (zone < 0) return heldLocalTime(date, time);
    int offset = 0, unit = 3600, part = 0;
    for (int i = zone + 1; i <= length; ++i) {
        if (i < length && text[i] >= '0' && text[i] <= '9') {
            part = part * 10 + (text[i] - '0');
            continue;
        }
        if (i < length && text[i] != ':') return unheld(text, length);
        offset += part * unit;
        part = 0;
        unit /= 60;
    }
    if (text[zone] == '-') offset = -offset;
    return localAt(QDateTime(date, time, Qt::OffsetFromUTC, offset));
}

// A value of the server's text form, converted as the driver converts it (numbers in high
// precision), NUMERIC text without its trailing zeros (trimDecimal) when `trim`.
QVariant serverValue(const PGresult* r, int row, int field, QMetaType type, bool trim = true) {
    const int length = PQgetlength(r, row, field);   // 0 for NULL too
    if (length == 0 && PQgetisnull(r, row, field)) return QVariant(type, nullptr);
    const char* text = PQgetvalue(r, row, field);
    switch (type.id()) {
        case QMetaType::QString: return QString::fromUtf8(text, length);
        case QMetaType::Int: return toInt(text, length);
        case QMetaType::LongLong: {
            const QByteArray digits = QByteArray::fromRawData(text, length);
            if (text[0] == '-') return digits.toLongLong();
            return digits.toULongLong();
        }
        case QMetaType::Bool: return QVariant(bool(text[0] == 't'));
        case QMetaType::Double: {
            if (PQftype(r, field) == 1700) {
                if (!trim) return QString::fromLatin1(text, length);
                const int trimmed = trimmedDecimal(text, length);
                return trimmed < 0 ? QStringLiteral("0") : QString::fromLatin1(text, trimmed);
            }
            bool ok = false;
            const double d = QByteArray::fromRawData(text, length).toDouble(&ok);
            if (ok) return d;
            if (qstricmp(text, "NaN") == 0) return qQNaN();
            if (qstricmp(text, "Infinity") == 0) return qInf();
            if (qstricmp(text, "-Infinity") == 0) return -qInf();
            return QVariant();
        }
        case QMetaType::QDate: return serverDate(text, length);
        case QMetaType::QTime: return serverTime(text, length);
        case QMetaType::QDateTime: return serverStamp(text, length);
        case QMetaType::QByteArray: {
            size_t size = 0;
            unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &size);
            const QByteArray data(reinterpret_cast<const char*>(bytes), qsizetype(size));
            PQfreemem(bytes);
            return data;
        }
        default: return QVariant();
    }
}

// A value of the server's text form kept in the rows: texts, amounts and integers as they are
// (converted when read), the others converted now.
void keepServerValue(Rows& rows, const PGresult* r, int row, int field, QMetaType type, bool asWritten) {
    const int length = PQgetlength(r, row, field);   // 0 for NULL too
    if (length == 0 && PQgetisnull(r, row, field)) return rows.addNull();
    const char* text = PQgetvalue(r, row, field);
    switch (type.id()) {
        case QMetaType::QString: return rows.addText(text, length);
        case QMetaType::Int: return rows.addInt(toInt(text, length));
        case QMetaType::Double:
            if (PQftype(r, field) == 1700) {
                if (asWritten) return rows.addText(text, length, true);
                const int trimmed = trimmedDecimal(text, length);
                if (trimmed < 0) return rows.addText("0", 1, true);
                return rows.addText(text, trimmed, true);
            }
            break;
        default: break;
    }
    rows.add(serverValue(r, row, field, type));
}

}  // namespace

QVariant driverValue(const PGresult* r, int row, int field, QMetaType type) {
    return serverValue(r, row, field, type, false);
}

Fetched fetch(DbConnection& con, const QString& sql, const QVariantList& params) {
    Fetched f;
    con.selectRows(
        sql, params,
        [&](const PGresult* r) {
            // Each statement of the text described anew: the last one's result stands.
            f = Fetched();
            const ExecStatusType status = PQresultStatus(r);
            if (status != PGRES_TUPLES_OK && status != PGRES_SINGLE_TUPLE) return;
            f.hasRows = true;
            for (int i = 0; i < PQnfields(r); ++i) {
                f.names << QString::fromUtf8(PQfname(r, i));
                f.types << typeOfOid(PQftype(r, i));
                f.asWritten << (PQftype(r, i) == 1700 && PQfmod(r, i) == -1 && PQftable(r, i) != InvalidOid);
            }
            f.rows.reset(f.types);
        },
        [&](const PGresult* r, int row) {
            const int nf = int(f.types.size());
            for (int i = 0; i < nf; ++i) keepServerValue(f.rows, r, row, i, f.types[i], f.asWritten[i]);
            f.rows.rowAdded();
        });
    return f;
}

}  // namespace centraldb::recordset
