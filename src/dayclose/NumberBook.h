#pragma once
// What a run knows of the terminals' numbers, kept apart from the run's other state: the new numbers
// their sales go by and the orders they brought, as kept centrally (of each terminal's file now and of
// the one before, DayRecord) and as given by this run, and the highest order and payment numbers the
// rows staged in this run name. Plain bookkeeping: reading and writing Fin_Dia_Importado is the
// caller's (DayRecord).
#include "dayclose/NewNumbers.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <utility>

namespace dayclose {

class NumberBook {
public:
    // What is kept centrally, per terminal: the text of its file now and of its file before
    // (NewNumbers::text), in place of what was known.
    void setKept(const QMap<int, std::pair<QByteArray, QByteArray>>& nowAndBefore);

    // The numbers a terminal's file is read with: those this run gave it, those kept of its file now,
    // then those of its file before but for its groups apart (what it writes under those numbers now
    // is another group). A number keeps the first it has.
    NewNumbers reading(int id) const;
    // Every terminal's numbers, its groups apart of its file before included: the numbers named and
    // the orders brought, for DayImport::numberClashes.
    QMap<int, NewNumbers> every() const;

    // New numbers this run gave a terminal's sales; the newest first (a number of the file read as
    // another new number before takes this one).
    void give(int id, const NewNumbers& numbers);

    // What is recorded with a terminal's import: the text of what is kept of its file now (the numbers
    // given, those kept already and the orders it brought, `orders`; "" when nothing changed), and
    // the notice's lines on them (the numbers given, and its groups apart, told again: an import of
    // their file again may bring more of their rows). Kept as its file's from now on.
    struct Imported {
        QByteArray text;
        QStringList told;
    };
    Imported imported(int id, const QList<qint64>& orders, const QString& name);
    // New numbers given to terminals not imported are dropped: the run that imports them gives them again.
    void dropGiven() { given_.clear(); }

    // The highest order and payment numbers rows staged in this run name: never a next number.
    void staged(std::pair<qint64, qint64> highest);
    std::pair<qint64, qint64> stagedHighest() const { return stagedHighest_; }

private:
    QMap<int, NewNumbers> now_;
    QMap<int, NewNumbers> before_;
    QMap<int, NewNumbers> given_;
    std::pair<qint64, qint64> stagedHighest_{0, 0};
};

}  // namespace dayclose
