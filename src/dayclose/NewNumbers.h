#pragma once
// What the central database keeps of a terminal's numbers (the new numbers its sales took, the orders
// it brought) and their text form, as Fin_Dia_Importado keeps them (DayRecord).
#include <QByteArray>
#include <QByteArrayView>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

namespace dayclose {

// What the central database keeps of a terminal's numbers: the new numbers its orders, payments and
// sold lines took (the number its file holds -> the number the sale goes by centrally), and the
// orders it brought (by the numbers they go by centrally), which are its own sales. The terminal's
// live file is never renumbered: the new numbers are kept centrally (DayRecord) for as long as the
// terminal may still write under its old numbers (its file now, and the one it had before: a sale
// still on its screen when it got its new file), and every reading of its fetched copy applies them
// (DayTablesRead), to the rows written before the renumbering and after.
struct NewNumbers {
    QMap<qint64, qint64> orders;
    QMap<qint64, qint64> payments;
    QMap<qint64, qint64> lines;   // sold-line keys, ID_ProductosXCuenta
    QSet<qint64> owned;           // the orders the terminal brought, as numbered centrally
    // Of `orders`, the numbers its bills, lines or payments named for an order that is not its own
    // sale (not in its file, and not an order it brought that still stands centrally as its own
    // alone): those rows came in apart, under the new number, with an order of their own on the work
    // day given here ("ddmmyyyy"), read as if the file held it (DayTablesRead). Kept for the file that
    // brought them alone: rows a later file writes under that number are another group.
    QMap<qint64, QString> apart;
    // Of `apart`, the order row the terminal brought under that number before (as imported, in COPY's
    // text form, the terminal's id first): the group's order carries its times, waiter, table and type.
    QMap<qint64, QByteArray> brought;
    bool empty() const { return orders.isEmpty() && payments.isEmpty() && lines.isEmpty(); }
    // Those of `more` added (a number already given keeps the one it has).
    void add(const NewNumbers& more);
    // The same without the groups that came in apart (what a later file of the terminal is read with).
    NewNumbers withoutApart() const;
    // As kept centrally: one line each, "C|P|L <tab> number in the file <tab> new number", the orders
    // owned as ranges, "T <tab> lowest <tab> highest", the groups apart, "A <tab> number in the
    // file <tab> day", and the order a group's terminal brought, "S <tab> number in the file <tab>
    // the row in hexadecimal".
    QByteArray text() const;
    // Read back. A range of owned orders that runs backwards or holds more than kLongestRange numbers
    // is damaged and not read (its orders are then not known as the terminal's own: its rows, in
    // doubt, come in as other sales).
    static NewNumbers fromText(QByteArrayView text);
    static constexpr qint64 kLongestRange = 1000000;
    // The groups that came in apart under the versions up to 41d41ad, which kept them as "C" lines
    // alone, with no order: file number -> new number of each "C" line whose new number is neither
    // an order the terminal brought nor a group apart.
    QMap<qint64, qint64> unmarkedGroups() const;
    // "CAJA1: comanda 99500, ahora -1", one for each, orders, payments, then sold lines; a group apart
    // with its new number and its day.
    QStringList told(const QString& terminal) const;
    // Of one kind (orders with those owned): the lowest number named, old or new (0 at most).
    qint64 lowest(QMap<qint64, qint64> NewNumbers::*kind) const;
};

}  // namespace dayclose
