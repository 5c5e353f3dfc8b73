// The exact money value: reading, rounding half away from zero, writing and dividing.
#include "data/Money.h"

#include <gtest/gtest.h>
#include <stdexcept>

using data::Money;

namespace {

TEST(Money, ParsesDecimalTextExactlyAndRoundsAFifthDecimal) {
    struct Case { const char* text; qint64 units; };
    const Case cases[] = {{"12.5", 125000},         {"-0.0001", -1},     {"+3", 30000},
                          {"7.", 70000},            {".25", 2500},       {"0.00005", 1},
                          {"-0.00005", -1},         {"0.00004999", 0},   {"2.34565", 23457},
                          {"922337203685477.5807", 9223372036854775807LL},
                          {" 10.1 ", 101000}};
    for (const Case& c : cases) {
        const auto m = Money::parse(c.text);
        ASSERT_TRUE(m.has_value()) << c.text;
        EXPECT_EQ(m->units(), c.units) << c.text;
    }
    // Each of these lacks a digit, has a second point, a comma, an exponent or letters, or lies
    // one unit beyond the qint64 range, and gives no value rather than a partial or clamped one.
    for (const char* bad : {"", ".", "-", "1,5", "1.2.3", "abc", "1e5", "922337203685477.5808",
                            "99999999999999999999"})
        EXPECT_FALSE(Money::parse(bad).has_value()) << bad;
}

TEST(Money, ReadsDatabaseValuesNullAsZero) {
    // Both an empty QVariant and a null typed string read as zero, while text that does not parse
    // throws std::invalid_argument instead of silently becoming zero.
    EXPECT_EQ(Money::fromVariant(QVariant()), Money());
    EXPECT_EQ(Money::fromVariant(QVariant(QMetaType(QMetaType::QString))), Money());
    EXPECT_EQ(Money::fromVariant(QStringLiteral("30.01")).units(), 300100);
    EXPECT_EQ(Money::fromVariant(42).units(), 420000);
    EXPECT_EQ(Money::fromVariant(qlonglong(-3)).units(), -30000);
    // The double 0.15 lands exactly on 1500 units rather than carrying a binary error into the
    // value.
    EXPECT_EQ(Money::fromVariant(0.15).units(), 1500);
    EXPECT_THROW(Money::fromVariant(QStringLiteral("doce")), std::invalid_argument);
}

// toString pads to exactly the requested decimals, so "1234.5" at 4 gives "1234.5000". A negative
// value that rounds to zero, such as "-0.004" at 2, is written without a minus sign.
TEST(Money, RoundsHalfAwayFromZeroAndWritesFixedDecimals) {
    struct Case { const char* in; int decimals; const char* out; };
    const Case cases[] = {{"2.345", 2, "2.35"},   {"-2.345", 2, "-2.35"}, {"2.3449", 2, "2.34"},
                          {"0.005", 2, "0.01"},   {"-0.004", 2, "0.00"},  {"1234.5", 4, "1234.5000"},
                          {"0.5", 0, "1"},        {"-0.5", 0, "-1"},      {"10.0049", 3, "10.005"},
                          {"-12.3456", 4, "-12.3456"}};
    for (const Case& c : cases) {
        const Money m = *Money::parse(c.in);
        EXPECT_EQ(m.toString(c.decimals), c.out) << c.in;
        // Comparing rounded() with the parse of the written text checks that rounding the value
        // and writing it agree for every case.
        EXPECT_EQ(m.rounded(c.decimals), *Money::parse(c.out)) << c.in;
    }
}

// With HalfEven only an exact half goes to the even digit: "2.345" gives 2.34 and "2.355" gives
// 2.36. "2.3451" lies past the half and goes up, and "-0.5" at 0 decimals gives 0.
TEST(Money, RoundsHalvesToTheEvenDigitWhenAsked) {
    struct Case { const char* in; int decimals; const char* out; };
    const Case cases[] = {{"2.345", 2, "2.34"}, {"2.355", 2, "2.36"},   {"-2.345", 2, "-2.34"}, {"2.3451", 2, "2.35"},
                          {"152.5", 0, "152"},  {"153.5", 0, "154"},    {"-0.5", 0, "0"},       {"10.005", 2, "10.00"}};
    for (const Case& c : cases)
        EXPECT_EQ(Money::parse(c.in)->rounded(c.decimals, data::Rounding::HalfEven), *Money::parse(c.out)) << c.in;

    // Quotients: 152 pesos at 11 pesos the dollar is 13.82 dollars, 14 whole; halves go to the even.
    const auto div = [](const char* a, const char* b, int decimals, data::Rounding mode) {
        // dividedBy yields an optional, and the lambda writes "none" when it is empty. That
        // happens for a zero divisor and for a quotient whose units do not fit, as 900000000000000
        // / 0.0001.
        const auto q = Money::parse(a)->dividedBy(*Money::parse(b), decimals, mode);
        return q ? q->toString(decimals) : QStringLiteral("none");
    };
    EXPECT_EQ(div("152", "11", 0, data::Rounding::HalfEven), "14");
    EXPECT_EQ(div("152", "11", 4, data::Rounding::HalfEven), "13.8182");
    // 45 / 10 is exactly 4.5, so the rounding mode alone decides the result: HalfEven gives 4 and
    // HalfAwayFromZero gives 5.
    EXPECT_EQ(div("45", "10", 0, data::Rounding::HalfEven), "4");
    EXPECT_EQ(div("45", "10", 0, data::Rounding::HalfAwayFromZero), "5");
    // -254 / 17.25 = -14.7246..., which is not a half, so it rounds to -14.72 in either mode.
    EXPECT_EQ(div("-254", "17.25", 2, data::Rounding::HalfEven), "-14.72");
    EXPECT_EQ(div("5", "0", 0, data::Rounding::HalfEven), "none");
    EXPECT_EQ(div("900000000000000", "0.0001", 0, data::Rounding::HalfEven), "none");
}

TEST(Money, AddsSubtractsAndDividesExactly) {
    // 0.1 added ten times is exactly 1 (floating point gives 0.9999999999999999).
    Money sum;
    for (int i = 0; i < 10; ++i) sum += *Money::parse("0.1");
    // Each 0.1 is 1000 units, so ten additions give exactly 10000 units, the same as fromWhole(1).
    EXPECT_EQ(sum, Money::fromWhole(1));
    EXPECT_EQ((*Money::parse("100") - *Money::parse("120.5")).toString(2), "-20.50");
    // Multiplying by a plain integer scales the units: 100100 × 3 = 300300, written "30.03".
    EXPECT_EQ((*Money::parse("10.01") * 3).toString(2), "30.03");

    // An average of 30.01 over 3 lines, and shares of a total.
    EXPECT_EQ(Money::parse("30.01")->scaled(1, 3).toString(), "10.0033");
    // -2 / 4 = -0.5 units, an exact half, which rounds away from zero to -1 unit.
    EXPECT_EQ(Money::parse("-0.0002")->scaled(1, 4).toString(), "-0.0001");
    // A zero divisor in scaled gives zero rather than throwing or returning an empty optional.
    EXPECT_EQ(Money::parse("5")->scaled(1, 0), Money());
    EXPECT_EQ(Money::percent(*Money::parse("1"), *Money::parse("3")).toString(), "33.3333");
    // 2 / 3 of 100 is 66.66666..., so the fourth decimal rounds up to 66.6667. A zero total in the
    // next line gives zero.
    EXPECT_EQ(Money::percent(*Money::parse("2"), *Money::parse("3")).toString(), "66.6667");
    EXPECT_EQ(Money::percent(*Money::parse("7"), Money()), Money());
    EXPECT_TRUE(*Money::parse("-1") < Money());
}

}  // namespace
