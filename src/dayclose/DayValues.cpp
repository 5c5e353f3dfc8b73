/*
 * Checks each value read from a terminal file against the form of its column and turns it into the
 * one text the central database gets, or refuses it with a reason. readDayValue sends each form to
 * its own reader; those readers share wholeNumber and amountOf and build results only through
 * value() or refused(), so a refused value never carries text. appendExactText is a shortcut for
 * the common cases: it writes COPY's text form straight into a row, giving the same text
 * readDayValue would, and returns false whenever readDayValue has to decide. appendCopyText writes
 * a DayValue already read, and shownValue shortens a value for messages.
 */
#include "dayclose/DayValues.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>
#include <algorithm>
#include <charconv>
#include <type_traits>
#include <cmath>
#include <limits>

namespace dayclose {

namespace {

// A refusal is never null and has no text; its non-empty problem makes ok() false.
DayValue refused(const QString& problem) { return DayValue{false, QByteArray(), problem}; }
DayValue value(const QByteArray& text) { return DayValue{false, text, QString()}; }
DayValue value(const QString& text) { return value(text.toUtf8()); }

// Only these four types count as whole numbers here; any other type reaches the later type checks
// of each reader.
bool isInteger(const QVariant& v) {
    switch (v.typeId()) {
        case QMetaType::LongLong: case QMetaType::Int: case QMetaType::ULongLong: case QMetaType::UInt:
            return true;
        default:
            return false;
    }
}

DayValue outOfRange() { return refused(QStringLiteral("está fuera de los límites de la columna")); }

// A whole number, or nullopt (with `tooLarge` when it is one, but too large for 64 bits).
std::optional<qint64> wholeNumber(const QVariant& v, bool& tooLarge) {
    tooLarge = false;
    if (v.typeId() == QMetaType::ULongLong) {
        // An unsigned value above the signed 64-bit maximum, such as 2^63, is a whole number but
        // too large, not a non-number.
        if (v.toULongLong() > quint64(std::numeric_limits<qint64>::max())) {
            tooLarge = true;
            return std::nullopt;
        }
        return qint64(v.toULongLong());
    }
    if (isInteger(v)) return v.toLongLong();
    if (v.typeId() == QMetaType::Double) {
        const double d = v.toDouble();
        if (!std::isfinite(d) || d != std::floor(d)) return std::nullopt;
        // 9.2e18 lies just under the signed 64-bit maximum (about 9.22e18), so the cast below
        // stays in range. 3.0 gives 3, while 2.5 gives nullopt without tooLarge.
        if (std::fabs(d) >= 9.2e18) {
            tooLarge = true;
            return std::nullopt;
        }
        return qint64(d);
    }
    if (v.typeId() == QMetaType::QString) {
        static const QRegularExpression digits(QStringLiteral("^\\s*[+-]?\\d+\\s*$"));
        const QString t = v.toString();
        // Past this pattern, toLongLong can only fail by overflow, so a failure means too large:
        // "99999999999999999999" is out of range, not "no es un número entero".
        if (!digits.match(t).hasMatch()) return std::nullopt;
        bool ok = false;
        const qint64 n = t.trimmed().toLongLong(&ok);
        if (!ok) tooLarge = true;
        return ok ? std::optional<qint64>(n) : std::nullopt;
    }
    return std::nullopt;
}

DayValue integer(const QVariant& v, qint64 min, qint64 max) {
    bool tooLarge = false;
    const std::optional<qint64> n = wholeNumber(v, tooLarge);
    if (!n && !tooLarge) return refused(QStringLiteral("no es un número entero"));
    // A number that is too large and one outside the column's range give the same refusal: 40000
    // for an Int16 column is out of range.
    if (!n || *n < min || *n > max) return outOfRange();
    return value(QByteArray::number(*n));
}

// Amounts: at most 15 whole digits and four decimals, as NUMERIC(19,4) holds them; in units of
// 1/10000 that is at most 19 digits, which an unsigned 64-bit number holds.
constexpr quint64 kAmountLimit = 10000000000000000000ULL;

// The amount of whole and fraction digits (ASCII), rounded half away from zero to four decimals.
DayValue amountOf(bool negative, const QByteArray& whole, const QByteArray& fraction) {
    quint64 units = 0;
    int significant = 0;
    for (const char c : whole) {
        const int digit = c - '0';
        // Leading zeros are skipped before counting, so "000012" has two significant digits toward
        // the limit of 15.
        if (significant == 0 && digit == 0) continue;
        if (++significant > 15) return outOfRange();
        units = units * 10 + quint64(digit);
    }
    // The first four fraction digits, padded with zeros: "25.5" gives 255000 units.
    for (qsizetype i = 0; i < 4; ++i) units = units * 10 + quint64(i < fraction.size() ? fraction[i] - '0' : 0);
    // Only the fifth decimal decides the rounding. Because the magnitude is rounded and the sign
    // is added afterwards, "-2.34565" gives 23457 units, written "-2.3457".
    if (fraction.size() > 4 && fraction[4] >= '5') ++units;
    // Fifteen nines rounded up by the fifth decimal reach exactly 10^19 units and are refused
    // here.
    if (units >= kAmountLimit) return outOfRange();
    char buffer[32];
    char* end = buffer;
    // An amount that rounds to zero gets no minus sign: "-0.00001" gives "0.0000".
    if (negative && units != 0) *end++ = '-';
    end = std::to_chars(end, buffer + sizeof buffer, units / 10000).ptr;
    *end++ = '.';
    const quint64 cents = units % 10000;
    // The four decimals always keep their leading zeros: 50 units become ".0050".
    for (quint64 scale = 1000; scale > 0; scale /= 10) *end++ = char('0' + cents / scale % 10);
    return value(QByteArray(buffer, end - buffer));
}

DayValue amount(const QVariant& v) {
    if (isInteger(v)) {
        bool tooLarge = false;
        const std::optional<qint64> n = wholeNumber(v, tooLarge);
        // For an integer type, wholeNumber fails only on an unsigned value above the signed
        // maximum.
        if (!n) return outOfRange();
        // The magnitude is computed in unsigned arithmetic so that the smallest 64-bit value does
        // not overflow when it is negated.
        const QByteArray digits = QByteArray::number(*n < 0 ? -(*n + 1) + 1ULL : quint64(*n));
        return amountOf(*n < 0, digits, QByteArray());
    }
    if (v.typeId() == QMetaType::Double) {
        const double d = v.toDouble();
        if (!std::isfinite(d)) return refused(QStringLiteral("no es un importe"));
        // Anything at 1e15 or above has more than 15 whole digits and is refused before it is
        // formatted.
        if (std::fabs(d) >= 1e15) return outOfRange();
        // The stored binary value, rounded to four decimals.
        char buffer[64];
        // Fixed format with four decimals rounds the exact binary value, so amountOf gets exactly
        // four fraction digits and does no rounding of its own: 0.1 gives "0.1000".
        const auto r = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(d), std::chars_format::fixed, 4);
        const QByteArray text(buffer, r.ptr - buffer);
        const qsizetype point = text.indexOf('.');
        return amountOf(d < 0, text.left(point), text.mid(point + 1));
    }
    if (v.typeId() == QMetaType::QString) {
        static const QRegularExpression decimal(QStringLiteral("^\\s*([+-]?)(\\d*)(?:\\.(\\d*))?\\s*$"));
        const auto m = decimal.match(v.toString());
        // "5." and ".5" are accepted, but a sign, a point or blanks with no digit at all are not.
        if (!m.hasMatch() || (m.capturedLength(2) == 0 && m.capturedLength(3) == 0))
            return refused(QStringLiteral("no es un importe"));
        return amountOf(m.captured(1) == QLatin1String("-"), m.captured(2).toLatin1(), m.captured(3).toLatin1());
    }
    return refused(QStringLiteral("no es un importe"));
}

DayValue flag(const QVariant& v) {
    bool tooLarge = false;
    const std::optional<qint64> n = wholeNumber(v, tooLarge);
    if (!n) {
        // A real number with a fraction, such as 0.5, is non-zero and gives "1".
        if (v.typeId() == QMetaType::Double && std::isfinite(v.toDouble()))
            return value(v.toDouble() != 0 ? QByteArrayLiteral("1") : QByteArrayLiteral("0"));
        // A number too large for 64 bits is still non-zero.
        if (tooLarge) return value(QByteArrayLiteral("1"));
        return refused(QStringLiteral("no es un valor de sí o no"));
    }
    return value(*n != 0 ? QByteArrayLiteral("1") : QByteArrayLiteral("0"));
}

DayValue text(const QVariant& v) {
    if (v.typeId() == QMetaType::QString) {
        const QString t = v.toString();
        // A text containing NUL is refused, and appendTextForm refuses it in the same way.
        if (t.contains(QChar(u'\0'))) return refused(QStringLiteral("no es un texto"));
        return value(t);
    }
    if (isInteger(v)) return value(v.toString());
    if (v.typeId() == QMetaType::Double && std::isfinite(v.toDouble()))
        return value(QByteArray::number(v.toDouble(), 'g', 15));
    return refused(QStringLiteral("no es un texto"));
}

DayValue dateTime(const QVariant& v) {
    const QString refusal = QStringLiteral("no es una fecha y hora (aaaa-mm-dd hh:mm:ss)");
    // Only texts are accepted; a date stored as a number is refused.
    if (v.typeId() != QMetaType::QString) return refused(refusal);
    static const QRegularExpression form(QStringLiteral(
        "^(\\d{4})-(\\d{2})-(\\d{2})(?:[ T](\\d{2}):(\\d{2})(?::(\\d{2})(?:\\.(\\d{1,9}))?)?)?$"));
    const auto m = form.match(v.toString());
    if (!m.hasMatch()) return refused(refusal);
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    // Missing time parts read as 0, so a date alone gives midnight "00:00:00".
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    // This catches what the pattern lets through, such as month 13, the 31st of a 30-day month or
    // hour 24.
    if (!date.isValid() || !time.isValid()) return refused(refusal);
    QString out = date.toString(QStringLiteral("yyyy-MM-dd")) + u' ' + time.toString(QStringLiteral("HH:mm:ss"));
    // The fraction is copied as written, neither rounded nor padded.
    if (!m.captured(7).isEmpty()) out += u'.' + m.captured(7);
    return value(out);
}

DayValue workDate(const QVariant& v) {
    // An integer passes only when its digits number eight, so a work date whose day begins with 0
    // must arrive as text.
    const QString t = (v.typeId() == QMetaType::QString || isInteger(v)) ? v.toString() : QString();
    // Eight digits and nothing else (a "$" would let a line feed after them through).
    static const QRegularExpression form(QStringLiteral("^\\d{8}\\z"));
    if (!form.match(t).hasMatch()) return refused(QStringLiteral("no es una fecha de trabajo (ddmmaaaa)"));
    return value(t);
}

}  // namespace

DayValue readDayValue(const QVariant& v, ValueForm form) {
    // Under the flag form, NULL becomes "0"; under every other form it is a null DayValue with no
    // problem, which counts as importable.
    if (v.isNull()) return form == ValueForm::Flag ? value(QByteArrayLiteral("0")) : DayValue{true, {}, QString()};
    switch (form) {
        case ValueForm::Int16: return integer(v, std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max());
        case ValueForm::Int32: return integer(v, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
        case ValueForm::Int64: return integer(v, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max());
        case ValueForm::Amount: return amount(v);
        case ValueForm::Flag: return flag(v);
        case ValueForm::Text: return text(v);
        case ValueForm::DateTime: return dateTime(v);
        case ValueForm::WorkDate: return workDate(v);
    }
    // Reached only for a ValueForm value outside the cases listed above.
    return refused(QStringLiteral("no se puede leer"));
}

namespace {

// Only these four bytes are escaped; every other byte, other control characters included, is
// copied unchanged.
void appendEscaped(QByteArray& row, QByteArrayView text) {
    for (const char c : text) {
        switch (c) {
            case '\\': row += "\\\\"; break;
            case '\t': row += "\\t"; break;
            case '\n': row += "\\n"; break;
            case '\r': row += "\\r"; break;
            default: row += c;
        }
    }
}

// The UTF-16 unit at `i` of a text (QStringView) or of an ASCII text (QLatin1StringView).
template <typename Text>
char16_t unit(Text t, qsizetype i) {
    return QChar(t[i]).unicode();
}

// The number of the `n` ASCII digits of `t` from `at`, or -1.
template <typename Text>
int digitsAt(Text t, qsizetype at, int n) {
    // Counts of up to nine digits still fit an int (999,999,999 at most).
    if (at + n > t.size()) return -1;
    int v = 0;
    for (int i = 0; i < n; ++i) {
        const char16_t c = unit(t, at + i);
        if (c < u'0' || c > u'9') return -1;
        v = v * 10 + (c - u'0');
    }
    return v;
}

void appendDigits(QByteArray& row, int value, int digits) {
    char text[4];
    // Writes exactly `digits` characters with leading zeros, so the value must be non-negative and
    // `digits` at most 4 to fit `text`.
    for (int i = digits - 1; i >= 0; --i, value /= 10) text[i] = char('0' + value % 10);
    row.append(text, digits);
}

// "yyyy-mm-dd", then optionally " hh:mm" or "Thh:mm", ":ss", ".f" (1 to 9 digits), a valid date
// and time, and nothing after: the text dateTime() gives; false for anything else.
template <typename Text>
bool appendIsoDateTime(QByteArray& row, Text t) {
    const qsizetype n = t.size();
    if (n < 10 || unit(t, 4) != u'-' || unit(t, 7) != u'-') return false;
    const int year = digitsAt(t, 0, 4), month = digitsAt(t, 5, 2), day = digitsAt(t, 8, 2);
    if (year < 0 || month < 0 || day < 0 || !QDate::isValid(year, month, day)) return false;
    int hour = 0, minute = 0, second = 0;
    if (n > 10) {
        // A time needs a blank or "T" at position 10, at least "hh:mm" and a colon at 13; a bad
        // digit leaves -1, which the check after the block refuses.
        if ((unit(t, 10) != u' ' && unit(t, 10) != u'T') || n < 16 || unit(t, 13) != u':') return false;
        hour = digitsAt(t, 11, 2);
        minute = digitsAt(t, 14, 2);
        if (n > 16 && (unit(t, 16) != u':' || (second = digitsAt(t, 17, 2)) < 0)) return false;
        // After the seconds, only "." and one to nine digits may follow, matching the pattern in
        // dateTime().
        if (n > 19 && (unit(t, 19) != u'.' || n - 20 < 1 || n - 20 > 9 || digitsAt(t, 20, int(n - 20)) < 0))
            return false;
        if (n == 17 || n == 18) return false;
    }
    if (hour < 0 || minute < 0 || !QTime::isValid(hour, minute, second)) return false;
    appendDigits(row, year, 4);
    row += '-';
    appendDigits(row, month, 2);
    row += '-';
    appendDigits(row, day, 2);
    row += ' ';
    appendDigits(row, hour, 2);
    row += ':';
    appendDigits(row, minute, 2);
    row += ':';
    appendDigits(row, second, 2);
    // Copies the fraction unchanged: "…T08:30" becomes "… 08:30:00", and "…:05.25" keeps ".25",
    // just as dateTime() writes them.
    for (qsizetype i = 19; i < n; ++i) row += char(unit(t, i));   // the fraction, "." and digits
    return true;
}

// The text forms of a text value; false when readDayValue must decide.
template <typename Text>
bool appendTextForm(QByteArray& row, Text t, ValueForm form) {
    switch (form) {
        case ValueForm::DateTime:
            return appendIsoDateTime(row, t);
        case ValueForm::WorkDate:
            // Exactly eight digits with nothing around them; for a text this is the same test
            // workDate() makes.
            if (t.size() != 8 || digitsAt(t, 0, 8) < 0) return false;
            for (qsizetype i = 0; i < 8; ++i) row += char(unit(t, i));
            return true;
        case ValueForm::Text:
            // asciiText already excluded NUL and non-ASCII bytes, so the bytes are escaped as they
            // are; a QString is checked for NUL and encoded as UTF-8 first.
            if constexpr (std::is_same_v<Text, QLatin1StringView>) {
                appendEscaped(row, QByteArrayView(t.data(), t.size()));
            } else {
                if (t.contains(QChar(u'\0'))) return false;
                appendEscaped(row, t.toUtf8());
            }
            return true;
        // For example, a text of digits in an integer or amount column goes back to readDayValue.
        default:
            return false;
    }
}

}  // namespace

void appendCopyText(QByteArray& row, const DayValue& v) {
    if (v.null) row += "\\N";
    else appendEscaped(row, v.text);
}

bool appendExactText(QByteArray& row, const QVariant& v, ValueForm form) {
    if (v.isNull()) {
        // The same results readDayValue gives for NULL.
        row += form == ValueForm::Flag ? QByteArrayView("0") : QByteArrayView("\\N");
        return true;
    }
    char buffer[64];
    // Unsigned 64-bit values are left to readDayValue, so toLongLong cannot wrap them.
    if (isInteger(v) && v.typeId() != QMetaType::ULongLong) {
        const qint64 n = v.toLongLong();
        qint64 min = 0, max = 0;
        switch (form) {
            case ValueForm::Flag: row += n != 0 ? '1' : '0'; return true;
            case ValueForm::Int16: min = std::numeric_limits<qint16>::min(); max = std::numeric_limits<qint16>::max(); break;
            case ValueForm::Int32: min = std::numeric_limits<qint32>::min(); max = std::numeric_limits<qint32>::max(); break;
            case ValueForm::Int64: min = std::numeric_limits<qint64>::min(); max = std::numeric_limits<qint64>::max(); break;
            case ValueForm::Amount:
                // Sixteen or more digits: readDayValue refuses these as out of range.
                if (n <= -1000000000000000LL || n >= 1000000000000000LL) return false;   // more than 15 digits
                // The same text amountOf writes for a whole number: 25 gives "25.0000" and -3
                // gives "-3.0000".
                row.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, n).ptr - buffer);
                row += ".0000";
                return true;
            default: return false;
        }
        if (n < min || n > max) return false;
        row.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, n).ptr - buffer);
        return true;
    }
    if (v.typeId() == QMetaType::Double && form == ValueForm::Amount) {
        // The stored binary value rounded to four decimals, as amount() writes it.
        const double d = v.toDouble();
        if (!std::isfinite(d) || std::fabs(d) >= 1e15) return false;
        // One byte is kept free in front of the digits for a minus sign.
        char* const digits = buffer + 1;
        char* const end = std::to_chars(digits, buffer + sizeof buffer, std::fabs(d), std::chars_format::fixed, 4).ptr;
        // Fifteen whole digits, the point and four decimals come to at most 20 characters;
        // rounding 999999999999999.99995 up gives 21, and amountOf refuses that too.
        if (end - digits > 20) return false;   // more than 15 whole digits
        // As in amountOf, an amount that rounds to zero is written without a minus sign.
        const bool zero = std::all_of(digits, end, [](char c) { return c == '0' || c == '.'; });
        char* begin = digits;
        if (d < 0 && !zero) *--begin = '-';
        row.append(begin, end - begin);
        return true;
    }
    if (v.typeId() != QMetaType::QString) return false;
    // The string is viewed in place through constData instead of being copied out with toString.
    return appendTextForm(row, QStringView(*static_cast<const QString*>(v.constData())), form);
}

// `ascii` must come from asciiText, that is, ASCII without NUL, as the text form relies on.
bool appendExactText(QByteArray& row, QLatin1StringView ascii, ValueForm form) {
    return appendTextForm(row, ascii, form);
}

QString shownValue(const QVariant& v) {
    if (v.isNull()) return QStringLiteral("NULL");
    if (v.typeId() == QMetaType::QByteArray) return QStringLiteral("(datos binarios)");
    QString t = v.toString();
    // NUL is shown as "\0" and the text is cut to 40 characters followed by "...".
    t.replace(QChar(u'\0'), QStringLiteral("\\0"));
    return t.size() > 40 ? t.left(40) + QStringLiteral("...") : t;
}

}  // namespace dayclose
