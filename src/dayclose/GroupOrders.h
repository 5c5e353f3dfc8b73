#pragma once
// The order of a group of rows that came in apart (NewNumbers::apart): what it carries, read once here
// for every path that makes one (DayTablesRead, which reads it as if the terminal's file held it, and
// the groups kept by the versions up to 41d41ad, which had none); the order row its terminal brought
// under that number, found among the rows imported of its files; and those earlier groups carried.
#include "dayclose/NewNumbers.h"

#include <QByteArray>
#include <QMap>
#include <QSet>
#include <QString>
#include <optional>

namespace centraldb { class DbConnection; }

namespace dayclose {

class DayRecord;

// An ordinary closed order without guests: opened, closed, served by the waiter at the table and of
// the type of the order its terminal brought under that number, as far as that order says (closed
// when it was opened when it was still open); else opened and closed at the time of its first row that
// has one (groupTimes), else at the start of its day, with no waiter, table or type. Times and type as
// exact text; a time the brought order lacks is missing.
struct GroupOrder {
    std::optional<qint64> employee, table;
    std::optional<qint64> number;   // the number that order went by centrally (none without one)
    std::optional<QByteArray> opened, closed, type;
    QByteArray dayStart;   // "yyyy-mm-dd 00:00:00"
};
// `day`: "ddmmyyyy"; `brought`: the order row as imported (COPY's text form, the terminal's id first),
// or empty.
GroupOrder groupOrder(const QString& day, const QByteArray& brought);

// The SQL expressions of a group's opening and closing times, from those of the brought order's
// (`opened`, `closed`: NULL where it has none) and of its day's start: the brought order's opening
// time, else the time of the group's first row that has one (the rows carry none but a voided line's,
// Hora_Anulacion: of its lines that have one, the lowest numbered), else the start of its day; closed
// as the brought order was, else when it was opened. One expression for the terminal's file and the
// central database alike: `order` is the SQL expression of the group's number.
std::pair<QString, QString> groupTimes(const QString& order, const QString& opened, const QString& closed,
                                       const QString& dayStart);

// What a group's bill charges, as the ticket counts it: the price of each of its lines not voided,
// with their taxes and modifiers, less their courtesies; 0 for a bill without lines. One expression
// for the terminal's file and the central database alike: `order` and `bill` are the SQL expressions
// of the order's and the bill's numbers.
QString groupBillTotal(const QString& order, const QString& bill);

// Of the groups found apart in the terminal's rows (`found.apart`, by the numbers its file holds), the
// order row it brought under the number its rows name (as `reading` reads it), from the rows imported
// of its file now or, else, of its file before: into `found.brought`.
void addBroughtOrders(DayRecord& record, int terminal, NewNumbers& found, const NewNumbers& reading);

// The groups the versions up to 41d41ad kept without an order (NewNumbers::unmarkedGroups) of every
// terminal's numbers, of its file now (`now`) and before (`before`): each gets its order on the day
// the last close closed (its rows' bills too, as the reader makes them), is kept as a group apart
// from now on (its order the terminal's, recorded as imported of its file now when it is of that
// file) and is told in the run's notice, once. In a transaction of its own unless the connection is
// in one. Nothing to do costs nothing. The terminals whose numbers changed.
QSet<int> carryUnmarkedGroups(centraldb::DbConnection& central, QMap<int, NewNumbers>& now, QMap<int, NewNumbers>& before);

// Every group apart kept for any terminal (of its file now and before) whose central order lacks what
// the reader gives it: its times and the bills its lines and payments name (the version before this
// one made its groups' orders without either), given as the reader gives them and told in the run's
// notice; a whole group costs a look-up and is not told. In a transaction of its own unless the
// connection is in one.
void completeGroups(centraldb::DbConnection& central, const QMap<int, NewNumbers>& now, const QMap<int, NewNumbers>& before);

}  // namespace dayclose
