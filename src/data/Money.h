#pragma once
// An exact amount of money: ten-thousandths of the unit in a 64-bit integer, the four decimals of
// the database's NUMERIC(19,4). Reports add, subtract, round and divide amounts with it, never
// with floating point. Rounding is half away from zero (2.345 -> 2.35, -2.345 -> -2.35) unless a
// caller asks for halves to the even digit (2.345 -> 2.34, 2.355 -> 2.36), as bill tickets round.
#include <QString>
#include <QVariant>
#include <QtGlobal>
#include <compare>
#include <optional>

namespace data {

enum class Rounding { HalfAwayFromZero, HalfEven };

class Money {
public:
    static constexpr qint64 kScale = 10000;

    constexpr Money() = default;
    static constexpr Money fromUnits(qint64 tenThousandths) { return Money(tenThousandths); }
    static constexpr Money fromWhole(qint64 whole) { return Money(whole * kScale); }

    // A decimal text with "." as separator and an optional sign ("12.5", "-0.0001", "+3", "7.");
    // more than four decimals are rounded. Nothing for any other text or an amount beyond the range.
    static std::optional<Money> parse(const QString& text);
    // A value read from the database: NULL and an invalid variant are 0 (a sum over no rows), a
    // number or its decimal text is taken exactly (a floating value is rounded to four decimals).
    // Throws std::invalid_argument for anything else.
    static Money fromVariant(const QVariant& value);

    constexpr qint64 units() const { return units_; }
    constexpr bool isZero() const { return units_ == 0; }

    // Rounded to `decimals` (0 to 4) decimals.
    Money rounded(int decimals = 2, Rounding mode = Rounding::HalfAwayFromZero) const;
    // The amount with `decimals` (0 to 4) decimals, rounded, "." as separator, no thousands
    // separator: "1234.50", "-0.01". Also the form written into SQL text.
    QString toString(int decimals = 4) const;

    // This amount times `numerator` divided by `denominator`, rounded to four decimals; 0 when
    // the denominator is 0. (An average: total.scaled(1, count).)
    Money scaled(qint64 numerator, qint64 denominator) const;
    // `part` as a percentage of `total` (part x 100 / total) with four decimals; 0 when the
    // total is 0.
    static Money percent(const Money& part, const Money& total);
    // This amount divided by `divisor`, rounded to `decimals` (0 to 4) decimals; nothing when the
    // divisor is 0 or the quotient is beyond the range.
    std::optional<Money> dividedBy(const Money& divisor, int decimals, Rounding mode = Rounding::HalfAwayFromZero) const;

    constexpr Money operator-() const { return Money(-units_); }
    constexpr Money operator+(const Money& o) const { return Money(units_ + o.units_); }
    constexpr Money operator-(const Money& o) const { return Money(units_ - o.units_); }
    constexpr Money operator*(qint64 factor) const { return Money(units_ * factor); }
    Money& operator+=(const Money& o) { units_ += o.units_; return *this; }
    Money& operator-=(const Money& o) { units_ -= o.units_; return *this; }
    constexpr auto operator<=>(const Money&) const = default;

private:
    constexpr explicit Money(qint64 units) : units_(units) {}
    qint64 units_ = 0;
};

}  // namespace data
