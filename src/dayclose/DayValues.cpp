#include "dayclose/DayValues.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>
#include <cmath>
#include <limits>

namespace dayclose {

namespace {

DayValue refused(const QString& problem) { return DayValue{false, QString(), problem}; }
DayValue value(const QString& text) { return DayValue{false, text, QString()}; }

bool isInteger(const QVariant& v) {
    switch (v.typeId()) {
        case QMetaType::LongLong: case QMetaType::Int: case QMetaType::ULongLong: case QMetaType::UInt:
            return true;
        default:
            return false;
    }
}

// A whole number, or nullopt (with `outOfRange` when it is one, but too large for 64 bits).
std::optional<qint64> wholeNumber(const QVariant& v, bool& outOfRange) {
    outOfRange = false;
    if (v.typeId() == QMetaType::ULongLong) {
        if (v.toULongLong() > quint64(std::numeric_limits<qint64>::max())) {
            outOfRange = true;
            return std::nullopt;
        }
        return qint64(v.toULongLong());
    }
    if (isInteger(v)) return v.toLongLong();
    if (v.typeId() == QMetaType::Double) {
        const double d = v.toDouble();
        if (!std::isfinite(d) || d != std::floor(d)) return std::nullopt;
        if (std::fabs(d) >= 9.2e18) {
            outOfRange = true;
            return std::nullopt;
        }
        return qint64(d);
    }
    if (v.typeId() == QMetaType::QString) {
        static const QRegularExpression digits(QStringLiteral("^\\s*[+-]?\\d+\\s*$"));
        const QString t = v.toString();
        if (!digits.match(t).hasMatch()) return std::nullopt;
        bool ok = false;
        const qint64 n = t.trimmed().toLongLong(&ok);
        if (!ok) outOfRange = true;
        return ok ? std::optional<qint64>(n) : std::nullopt;
    }
    return std::nullopt;
}

DayValue integer(const QVariant& v, qint64 min, qint64 max) {
    bool outOfRange = false;
    const std::optional<qint64> n = wholeNumber(v, outOfRange);
    if (!n && !outOfRange) return refused(QStringLiteral("no es un número entero"));
    if (!n || *n < min || *n > max) return refused(QStringLiteral("está fuera de los límites de la columna"));
    return value(QString::number(*n));
}

// Amounts: at most 15 whole digits and four decimals, as NUMERIC(19,4) holds them.
constexpr int kWholeDigits = 15;

DayValue amountFromDecimal(bool negative, QString whole, QString fraction) {
    while (whole.size() > 1 && whole.startsWith(u'0')) whole.remove(0, 1);
    if (whole.isEmpty()) whole = QStringLiteral("0");
    const bool roundUp = fraction.size() > 4 && fraction.at(4) >= u'5';
    fraction = fraction.left(4).leftJustified(4, u'0');
    if (whole.size() > kWholeDigits) return refused(QStringLiteral("está fuera de los límites de la columna"));
    // Whole and fraction as units of 1/10000: at most 19 digits, which an unsigned 64-bit holds.
    quint64 units = (whole + fraction).toULongLong();
    if (roundUp) ++units;
    if (units >= 10000000000000000000ULL) return refused(QStringLiteral("está fuera de los límites de la columna"));
    QString digits = QString::number(units).rightJustified(5, u'0');
    const QString text = digits.left(digits.size() - 4) + u'.' + digits.right(4);
    return value(negative && units != 0 ? u'-' + text : text);
}

DayValue amount(const QVariant& v) {
    if (isInteger(v) || v.typeId() == QMetaType::Double) {
        bool outOfRange = false;
        if (v.typeId() != QMetaType::Double) {
            const std::optional<qint64> n = wholeNumber(v, outOfRange);
            if (!n) return refused(QStringLiteral("está fuera de los límites de la columna"));
            return amountFromDecimal(*n < 0, QString::number(*n).remove(u'-'), QString());
        }
        const double d = v.toDouble();
        if (!std::isfinite(d)) return refused(QStringLiteral("no es un importe"));
        if (std::fabs(d) >= 1e15) return refused(QStringLiteral("está fuera de los límites de la columna"));
        // The stored binary value, rounded to four decimals.
        const QString text = QString::number(std::fabs(d), 'f', 4);
        return amountFromDecimal(d < 0, text.section(u'.', 0, 0), text.section(u'.', 1));
    }
    if (v.typeId() == QMetaType::QString) {
        static const QRegularExpression decimal(QStringLiteral("^\\s*([+-]?)(\\d*)(?:\\.(\\d*))?\\s*$"));
        const auto m = decimal.match(v.toString());
        if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty()))
            return refused(QStringLiteral("no es un importe"));
        return amountFromDecimal(m.captured(1) == QLatin1String("-"), m.captured(2), m.captured(3));
    }
    return refused(QStringLiteral("no es un importe"));
}

DayValue flag(const QVariant& v) {
    bool outOfRange = false;
    const std::optional<qint64> n = wholeNumber(v, outOfRange);
    if (!n) {
        if (v.typeId() == QMetaType::Double && std::isfinite(v.toDouble()))
            return value(v.toDouble() != 0 ? QStringLiteral("1") : QStringLiteral("0"));
        if (outOfRange) return value(QStringLiteral("1"));
        return refused(QStringLiteral("no es un valor de sí o no"));
    }
    return value(*n != 0 ? QStringLiteral("1") : QStringLiteral("0"));
}

DayValue text(const QVariant& v) {
    if (v.typeId() == QMetaType::QString) {
        const QString t = v.toString();
        if (t.contains(QChar(u'\0'))) return refused(QStringLiteral("no es un texto"));
        return value(t);
    }
    if (isInteger(v)) return value(v.toString());
    if (v.typeId() == QMetaType::Double && std::isfinite(v.toDouble()))
        return value(QString::number(v.toDouble(), 'g', 15));
    return refused(QStringLiteral("no es un texto"));
}

DayValue dateTime(const QVariant& v) {
    const QString refusal = QStringLiteral("no es una fecha y hora (aaaa-mm-dd hh:mm:ss)");
    if (v.typeId() != QMetaType::QString) return refused(refusal);
    static const QRegularExpression form(QStringLiteral(
        "^(\\d{4})-(\\d{2})-(\\d{2})(?:[ T](\\d{2}):(\\d{2})(?::(\\d{2})(?:\\.(\\d{1,9}))?)?)?$"));
    const auto m = form.match(v.toString());
    if (!m.hasMatch()) return refused(refusal);
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    if (!date.isValid() || !time.isValid()) return refused(refusal);
    QString out = date.toString(QStringLiteral("yyyy-MM-dd")) + u' ' + time.toString(QStringLiteral("HH:mm:ss"));
    if (!m.captured(7).isEmpty()) out += u'.' + m.captured(7);
    return value(out);
}

DayValue workDate(const QVariant& v) {
    const QString t = (v.typeId() == QMetaType::QString || isInteger(v)) ? v.toString() : QString();
    static const QRegularExpression form(QStringLiteral("^\\d{8}$"));
    if (!form.match(t).hasMatch()) return refused(QStringLiteral("no es una fecha de trabajo (ddmmaaaa)"));
    return value(t);
}

}  // namespace

DayValue readDayValue(const QVariant& v, ValueForm form) {
    if (v.isNull()) return form == ValueForm::Flag ? value(QStringLiteral("0")) : DayValue{true, QString(), QString()};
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
    return refused(QStringLiteral("no se puede leer"));
}

QString shownValue(const QVariant& v) {
    if (v.isNull()) return QStringLiteral("NULL");
    if (v.typeId() == QMetaType::QByteArray) return QStringLiteral("(datos binarios)");
    QString t = v.toString();
    t.replace(QChar(u'\0'), QStringLiteral("\\0"));
    return t.size() > 40 ? t.left(40) + QStringLiteral("...") : t;
}

}  // namespace dayclose
