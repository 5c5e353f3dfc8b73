/*
 * Holds money as a 64-bit count of ten-thousandths: parse places the fraction's four digits at
 * 10^3 down to 10^0 under the whole part. Intermediate results are computed in 128-bit integers
 * and divided with divideRounded, then brought back to 64 bits with narrow, which returns nothing
 * on overflow, or with checked, which throws. parse and dividedBy report failure as an empty
 * result, while fromVariant and the other arithmetic throw.
 */
#include "data/Money.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace data {

namespace {

using Wide = __int128;

// The divisors for 4, 3, 2, 1 and 0 decimals, indexed by 4 - decimals.
constexpr qint64 kPowers[] = {1, 10, 100, 1000, 10000};

// n / d rounded half away from zero, or halves to the even quotient (d != 0).
Wide divideRounded(Wide n, Wide d, Rounding mode = Rounding::HalfAwayFromZero) {
    const bool negative = (n < 0) != (d < 0);
    const Wide an = n < 0 ? -n : n;
    const Wide ad = d < 0 ? -d : d;
    Wide q = an / ad;
    const Wide twice = 2 * (an % ad);
    // This handles exact halves. For 7/2, q is 3 and twice equals ad, so it becomes 4 in both
    // modes. For 5/2, q is 2, which is even, so it stays 2 under the even mode.
    if (twice > ad || (twice == ad && (mode == Rounding::HalfAwayFromZero || q % 2 != 0))) ++q;
    return negative ? -q : q;
}

std::optional<qint64> narrow(Wide v) {
    if (v > std::numeric_limits<qint64>::max() || v < std::numeric_limits<qint64>::min()) return std::nullopt;
    return qint64(v);
}

qint64 checked(Wide v) {
    const auto n = narrow(v);
    if (!n) throw std::overflow_error("importe fuera de rango");
    return *n;
}

}  // namespace

std::optional<Money> Money::parse(const QString& text) {
    static const QRegularExpression re(QStringLiteral("^([+-]?)(\\d*)(?:\\.(\\d*))?$"));
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch()) return std::nullopt;
    const QString whole = m.captured(2), fraction = m.captured(3);
    if (whole.isEmpty() && fraction.isEmpty()) return std::nullopt;
    // Eighteen digits always fit toLongLong; the product may still exceed 64 bits, and narrow
    // below rejects that.
    if (whole.size() > 18) return std::nullopt;
    Wide units = Wide(whole.isEmpty() ? 0 : whole.toLongLong()) * kScale;
    // Four decimals are kept; the fifth decides the rounding; the rest cannot change it unless
    // the fifth is the half, where any further digit still rounds away from zero.
    for (int i = 0; i < 4 && i < fraction.size(); ++i) units += Wide(fraction[i].digitValue()) * kPowers[3 - i];
    if (fraction.size() > 4 && fraction[4].digitValue() >= 5) units += 1;
    // The sign is applied after rounding the magnitude, so "-0.00005" gives -1 unit.
    if (m.captured(1) == QLatin1String("-")) units = -units;
    const auto n = narrow(units);
    if (!n) return std::nullopt;
    return Money(*n);
}

Money Money::fromVariant(const QVariant& value) {
    if (!value.isValid() || value.isNull()) return Money();
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble() * double(kScale);
        // The bound stays below the 64-bit limit of about 9.22e18, so llround cannot overflow;
        // llround rounds halves away from zero.
        if (!std::isfinite(d) || std::fabs(d) > 9.0e18) throw std::invalid_argument("importe fuera de rango");
        return Money(std::llround(d));
    }
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return Money(checked(Wide(value.toLongLong()) * kScale));
    default:
        break;
    }
    const QString text = value.toString();
    // Other types go through their text. An empty text is zero, and a text parse rejects,
    // including one out of range, throws invalid_argument.
    if (text.isEmpty()) return Money();
    const auto m = parse(text);
    if (!m) throw std::invalid_argument(("importe no válido: " + text.toStdString()));
    return *m;
}

Money Money::rounded(int decimals, Rounding mode) const {
    decimals = std::clamp(decimals, 0, 4);
    const qint64 step = kPowers[4 - decimals];
    // For 2 decimals, step is 100: 12345 units (1.2345) become 123, then 12300 (1.23).
    return Money(checked(divideRounded(units_, step, mode) * step));
}

QString Money::toString(int decimals) const {
    decimals = std::clamp(decimals, 0, 4);
    const qint64 step = kPowers[4 - decimals];
    const Wide r = divideRounded(units_, step);   // in units of 10^-decimals
    // The sign is taken after rounding, so -5 units at 2 decimals round to 0 and print "0.00", not
    // "-0.00".
    const bool negative = r < 0;
    const Wide a = negative ? -r : r;
    const Wide scale = kPowers[decimals];
    QString s = QString::number(qint64(a / scale));
    if (decimals > 0)
        s += QLatin1Char('.') + QString::number(qint64(a % scale)).rightJustified(decimals, QLatin1Char('0'));
    return negative ? QLatin1Char('-') + s : s;
}

Money Money::scaled(qint64 numerator, qint64 denominator) const {
    if (denominator == 0) return Money();
    // A zero denominator gives zero instead of throwing.
    return Money(checked(divideRounded(Wide(units_) * numerator, denominator)));
}

Money Money::percent(const Money& part, const Money& total) {
    if (total.isZero()) return Money();
    // The result is a percentage in the same units. For example, a part of 1 (10000 units) of a
    // total of 4 (40000) gives 250000, which is 25.
    return Money(checked(divideRounded(Wide(part.units_) * 100 * kScale, total.units_)));
}

std::optional<Money> Money::dividedBy(const Money& divisor, int decimals, Rounding mode) const {
    if (divisor.isZero()) return std::nullopt;
    decimals = std::clamp(decimals, 0, 4);
    const qint64 step = kPowers[4 - decimals];
    // units / divisor.units is the quotient; in steps of 10^-decimals it is units * 10^decimals / divisor.units.
    const auto q = narrow(divideRounded(Wide(units_) * kPowers[decimals], divisor.units_, mode) * step);
    if (!q) return std::nullopt;
    return Money(*q);
}

}  // namespace data
