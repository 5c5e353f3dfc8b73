#pragma once
// The work date (Parametros FECHA_TRABAJO): the text "ddmmyyyy" and the rule by which the end of
// day moves it to the next day. Pure functions.
#include <QString>
#include <optional>

namespace dayclose {

struct WorkDay {
    int day = 0;
    int month = 0;
    int year = 0;
    bool operator==(const WorkDay&) const = default;
};

// Day from characters 1-2, month from 3-4, year from 5-8; nullopt unless the text (blanks around
// it aside) is eight digits. The parts are not checked to form a calendar date.
std::optional<WorkDay> parseWorkDate(const QString& text);
// Day and month with two digits, the year with four: "01032007".
QString formatWorkDate(const WorkDay& day);

// The next day by the end of day's advance rule: day 31 goes to the 1st of the next month, day 30
// of April, June, September and November too, 29 February to 1 March, 28 February to the 29th in
// a leap year of the Gregorian calendar and to 1 March otherwise, any other day to the day after;
// month 13 becomes January of the next year. The day given is not checked: 31 April gives 1 May.
WorkDay nextWorkDay(const WorkDay& day);

}  // namespace dayclose
