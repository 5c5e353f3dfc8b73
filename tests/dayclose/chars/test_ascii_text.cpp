// The staging's quick way for texts read from a terminal file takes only ASCII text: a NUL, or a
// byte of a longer UTF-8 sequence (0x80 and up), is never taken for a character of its own,
// whether `char` is signed or unsigned where the program is built.
#include "dayclose/DayValues.h"

#include <gtest/gtest.h>
#include <limits>

static_assert(std::numeric_limits<char>::is_signed == !KAVRO_CHAR_IS_UNSIGNED, "built with the sign of char it names");

namespace {

TEST(DayImportAsciiText, OnlyAsciiTextWithoutNulTakesTheQuickWay) {
    struct Case {
        QByteArray text;
        bool ascii;
    };
    const Case cases[] = {
        {"sin hielo, l'imon", true},
        {"", true},
        {"\x01\x7f", true},
        {"l'im\xc3\xb3n", false},   // "ó" in UTF-8
        {"\x80", false},
        {"\xc3", false},
        {"\xff", false},
        {QByteArray("a\0b", 3), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toHex().toStdString());
        const std::optional<QLatin1StringView> ascii = dayclose::asciiText(c.text);
        EXPECT_EQ(ascii.has_value(), c.ascii);
        if (ascii) {
            EXPECT_EQ(QString(*ascii), QString::fromUtf8(c.text));
        }
    }
}

}  // namespace
