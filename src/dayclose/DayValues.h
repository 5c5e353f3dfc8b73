#pragma once
// Values read from a terminal file, which is outside input: each is checked against the form its
// column takes (DayTables.h) and turned into one exact text, the value the central database gets.
// A value that does not fit its form is refused with the reason; it never becomes a wrong value.
#include "dayclose/DayTables.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QVariant>
#include <optional>

namespace dayclose {

struct DayValue {
    bool null = false;   // the central value is NULL
    QByteArray text;     // the value when not null, in its exact text form (UTF-8)
    QString problem;     // why the value cannot be imported ("" when it can)
    bool ok() const { return problem.isEmpty(); }
};

// The forms and their exact text:
//   whole numbers      an integer, a real with no fraction or a text of digits, within the
//                      column's range: "-12"
//   amount             a number, or a text of digits with a decimal point, rounded to four
//                      decimals (half away from zero), at most 15 whole digits: "25.5000"
//   flag               a number: 0 gives "0", any other (True stored as -1 too) "1"; NULL "0"
//   text               a text (a number stored in a text column gives its digits)
//   date-time          a text in a form SQLite keeps dates in: "yyyy-mm-dd", then optionally a
//                      blank or "T" and "hh:mm", ":ss", ".fff"; it gives "yyyy-mm-dd hh:mm:ss"
//                      (with the fraction when there is one)
//   work date          a text of eight digits "ddmmyyyy", as the terminal stored it
// NULL stays NULL in every form but the flag.
DayValue readDayValue(const QVariant& value, ValueForm form);

// The value in COPY's text form appended to `row`: \N for NULL; a backslash, tab, line feed or
// carriage return inside the text written \\, \t, \n, \r.
void appendCopyText(QByteArray& row, const DayValue& value);

// The exact text of the common values (a whole number, a binary amount, a flag, an ISO date-time,
// a work date, a text) appended to `row` in COPY's text form (\N for NULL; backslash, tab, line
// feed and carriage return escaped), without the detour through DayValue: the same text that
// readDayValue gives. False, with nothing appended, for every other value, refused ones included:
// readDayValue decides those.
bool appendExactText(QByteArray& row, const QVariant& value, ValueForm form);
// The same for a text value of ASCII characters without NUL, given as such (no QString made).
bool appendExactText(QByteArray& row, QLatin1StringView ascii, ValueForm form);

// A text read from a terminal file (UTF-8) as ASCII characters, for the way above; nullopt when a
// byte is NUL or belongs to a longer UTF-8 sequence (0x80 and up), whether `char` is signed or not.
inline std::optional<QLatin1StringView> asciiText(QByteArrayView text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == 0 || byte >= 0x80) return std::nullopt;
    }
    return QLatin1StringView(text.data(), text.size());
}

// A stored value as a message shows it: its text, shortened.
QString shownValue(const QVariant& value);

}  // namespace dayclose
