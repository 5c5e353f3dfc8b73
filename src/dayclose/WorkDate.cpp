/*
 * Parses, formats and advances the ddmmyyyy work date as plain integer values, with no calendar
 * library.
 */
#include "dayclose/WorkDate.h"

namespace dayclose {

std::optional<WorkDay> parseWorkDate(const QString& text) {
    const QString t = text.trimmed();
    if (t.size() != 8) return std::nullopt;
    for (const QChar c : t)
        if (c < u'0' || c > u'9') return std::nullopt;
    // "01032007" gives day 1, month 3, year 2007; the leading zeros make no difference to toInt.
    return WorkDay{t.left(2).toInt(), t.mid(2, 2).toInt(), t.right(4).toInt()};
}

QString formatWorkDate(const WorkDay& day) {
    return QStringLiteral("%1%2%3")
        .arg(day.day, 2, 10, QLatin1Char('0'))
        .arg(day.month, 2, 10, QLatin1Char('0'))
        .arg(day.year, 4, 10, QLatin1Char('0'));
}

WorkDay nextWorkDay(const WorkDay& from) {
    WorkDay next = from;
    const int d = from.day;
    const int m = from.month;
    const int y = from.year;
    // Gregorian rule: 2000 is a leap year and 1900 is not, so 28 February 1900 goes to 1 March.
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    auto firstOfNextMonth = [&next, m] {
        next.day = 1;
        next.month = m + 1;
    };
    if (d == 31) {
        firstOfNextMonth();
    } else if (d == 30) {
        if (m == 4 || m == 6 || m == 9 || m == 11) firstOfNextMonth();
        else next.day = 31;
    } else if (d == 29) {
        if (m == 2) firstOfNextMonth();
        else next.day = 30;
    } else if (d == 28) {
        if (m != 2 || leap) next.day = 29;
        else firstOfNextMonth();
    } else {
        next.day = d + 1;
    }
    // Only a move past December reaches 13: 31/12/2007 becomes 1/13/2007 above and 1/1/2008 here.
    if (next.month == 13) {
        next.month = 1;
        next.year = y + 1;
    }
    return next;
}

}  // namespace dayclose
