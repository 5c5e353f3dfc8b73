// Number clashes among the staged rows and between them and the central tables: the clash rules
// (ClashRules.h) on the staged terminals' orders and numbers, their questions answered by statements
// on the staging and central tables, each asked only when a staged number may be there or repeated.
#include "dayclose/ClashRules.h"
#include "dayclose/DayImportParts.h"
#include "dayclose/DayRecord.h"

#include <QSqlQuery>

namespace dayclose {

using namespace importparts;

// Answers the clash rules' questions for one run of numberClashes from the import's staging
// tables, its records of earlier imports and the central tables. Each answer sends a table's
// staged rows (sendStaged) only after a cheaper in-memory or range test says the answer may not be
// empty.
class DayImport::Lookups final : public ClashLookups {
public:
    // terminals_ is ids as a PostgreSQL array literal ("{3,7}"), used wherever a statement filters
    // by terminal.
    Lookups(DayImport& import, const QList<int>& ids) : import_(import), ids_(ids), terminals_(arrayText(ids)) {}

    QMap<int, QSet<qint64>> importedOrders() override {
        QMap<int, QSet<qint64>> out;
        // Each row as recorded: the terminal, then the order's number.
        for (const QByteArray& text : DayRecord(import_.central_).imported(terminals_, name(kDayTables[orders()].name)))
            for (const QByteArrayView row : QByteArray::fromRawData(text.constData(), text.size()).split('\n')) {
                // A recorded row is terminal, tab, order number, then further fields. A line with
                // fewer than two fields, such as the empty piece after a final newline, or a field
                // that is not a number, is skipped.
                const QList<QByteArray> parts = row.toByteArray().split('\t');
                if (parts.size() < 2) continue;
                bool ok = false, numberOk = false;
                const int id = parts[0].toInt(&ok);
                const qint64 n = parts[1].toLongLong(&numberOk);
                if (ok && numberOk) out[id].insert(n);
            }
        return out;
    }

    // Gives the (terminal, number) pairs of the kind's key that at least two different terminals
    // staged. One terminal staging a number twice is not reported here.
    QList<std::pair<int, qint64>> stagedByMore(NumberKind kind) override {
        QList<std::pair<int, qint64>> out;
        const int table = tableOf(kind);
        // mayRepeat compares in-memory hashes of whole keys. With no two equal hashes no terminals
        // can share a key, so the server is not asked.
        if (!import_.mayRepeat(table)) return out;
        import_.sendStaged(table);
        // Only the first key column is compared; it is the column whose numbers the clash rules
        // deal with.
        const QString key = columns(kDayTables[table], {ColumnRole::Key}).first();
        QSqlQuery q = import_.central_.select(QStringLiteral("SELECT Terminal_Origen,%1 FROM %2 WHERE %1 IN (SELECT %1 FROM "
                                                             "%2 GROUP BY %1 HAVING COUNT(DISTINCT Terminal_Origen)>1)")
                                                  .arg(key, import_.staging_[table]));
        while (q.next()) out.append({q.value(0).toInt(), q.value(1).toLongLong()});
        return out;
    }

    // Each staged order looks its number up in the central columns that name an order (OFFSET 0
    // keeping the look-up per row).
    QList<std::pair<int, qint64>> centrallyNamedOrders() override {
        QList<std::pair<int, qint64>> out;
        QList<std::pair<QString, QString>> naming;
        for (const OrderNaming& n : kOrderNaming) naming.append({name(n.table), name(n.column)});
        // When no central table names a number inside any terminal's staged order range, no staged
        // order can be named centrally, and the staged orders are not sent.
        if (!import_.centralMayName(orders(), ids_, naming)) return out;
        import_.sendStaged(orders());
        QSqlQuery q = import_.central_.select(
            QStringLiteral("SELECT DISTINCT s.Terminal_Origen,s.ID_Comanda FROM %1 s WHERE %2")
                .arg(import_.staging_[orders()],
                     eachOrderNaming(QStringLiteral("EXISTS (SELECT 1 FROM %1 c WHERE c.%2=s.ID_Comanda OFFSET 0)"),
                                     QStringLiteral(" OR "))));
        while (q.next()) out.append({q.value(0).toInt(), q.value(1).toLongLong()});
        return out;
    }

    QList<CentralPart> centralParts(NumberKind kind) override {
        QList<CentralPart> out;
        const int table = tableOf(kind);
        // The same range test, on the kind's own central table alone.
        if (!import_.centralMayHold(table, ids_)) return out;
        // On central row c and staged row s: a payment of the same bill, a sold line of the same order.
        const QString sameOrder = kind == NumberKind::Payments
                                      ? QStringLiteral("s.ID_Comanda IS NOT NULL AND (c.ID_Comanda,c.Num_Cuenta) IS NOT "
                                                       "DISTINCT FROM (s.ID_Comanda,s.Num_Cuenta)")
                                      : QStringLiteral("c.ID_Comanda=s.ID_Comanda");
        import_.sendStaged(table);
        // earlier holds the rows that these terminals' earlier imports recorded. The LEFT JOIN
        // below marks a staged number importedBefore only when its own terminal recorded that key
        // then.
        const QString earlier = import_.loadImported(table, terminals_);
        const QString key = columns(kDayTables[table], {ColumnRole::Key}).first();
        // A staged row with no central row under its number drops out of the lateral join. So each
        // result row is a staged number that the central table holds.
        QSqlQuery q = import_.central_.select(
            QStringLiteral("SELECT s.Terminal_Origen,s.%1,s.ID_Comanda,%2,e.Terminal_Origen IS NOT NULL FROM %3 s CROSS "
                           "JOIN LATERAL (SELECT c.ID_Comanda,c.Num_Cuenta FROM %4 c WHERE c.%1=s.%1 OFFSET 0) c LEFT "
                           "JOIN (SELECT DISTINCT Terminal_Origen,%1 FROM %5) e ON e.Terminal_Origen=s.Terminal_Origen "
                           "AND e.%1=s.%1")
                .arg(key, sameOrder, import_.staging_[table], name(kDayTables[table].name), earlier));
        while (q.next()) {
            CentralPart p;
            p.terminal = q.value(0).toInt();
            p.number = q.value(1).toLongLong();
            // A staged row without an order leaves p.order unset. For a payment, sameOrder is then
            // false as well, since its condition starts with s.ID_Comanda IS NOT NULL.
            if (!q.value(2).isNull()) p.order = q.value(2).toLongLong();
            p.sameOrder = q.value(3).toBool();
            p.importedBefore = q.value(4).toBool();
            out << p;
        }
        return out;
    }

    QSet<qint64> standingOrders(const QList<qint64>& orders) override {
        QSet<qint64> out;
        // The numbers go as one bound array. The result is the subset that still has a central
        // order row.
        QSqlQuery q = import_.central_.select(QStringLiteral("SELECT ID_Comanda FROM Comanda WHERE ID_Comanda=ANY(?::bigint[])"),
                                              {arrayText(orders)});
        while (q.next()) out.insert(q.value(0).toLongLong());
        return out;
    }

    // Each bill, line and payment staged under one of the orders (and each courtesy, tax and modifier
    // of a line staged under one) that its terminal did not import as it is now, the order's own row
    // as it was imported.
    QList<std::pair<int, qint64>> writtenUnder(const QMap<int, QList<qint64>>& orders) override {
        // Flattened into two parallel arrays so that unnest pairs each terminal with each of its
        // orders: {3:[10,11], 7:[10]} gives (3,10), (3,11), (7,10).
        QList<int> terminals;
        QList<qint64> numbers;
        for (auto it = orders.cbegin(); it != orders.cend(); ++it)
            for (const qint64 n : it.value()) {
                terminals << it.key();
                numbers << n;
            }
        QSet<std::pair<int, qint64>> found;
        // Courtesies, taxes and modifiers reach their order through the staged line, so the line
        // table must be on the server before the loop joins it.
        const int lines = tableIndex("ProductosXCuenta");
        import_.sendStaged(lines);
        for (const char* table : {"Cuenta", "ProductosXCuenta", "Pago", "Cortesia", "ImpuestosXCuenta", "Modificador"}) {
            const int ti = tableIndex(table);
            import_.sendStaged(ti);
            // A table without an ID_Comanda column is of a line. It joins the same terminal's
            // staged line by ID_ProductosXCuenta and takes that line's order.
            const bool ofALine = columns(kDayTables[ti]).filter(QStringLiteral("ID_Comanda"), Qt::CaseInsensitive).isEmpty();
            const QString earlier = import_.loadImported(ti, terminals_);
            QSqlQuery q = import_.central_.select(
                QStringLiteral("SELECT DISTINCT d.t,d.o FROM %1 s %2 JOIN unnest(?::integer[],?::bigint[]) d(t,o) ON "
                               "d.t=s.Terminal_Origen AND d.o=%3 WHERE NOT %4")
                    .arg(import_.staging_[ti],
                         ofALine ? QStringLiteral("JOIN %1 l ON l.Terminal_Origen=s.Terminal_Origen AND "
                                                  "l.ID_ProductosXCuenta=s.ID_ProductosXCuenta")
                                       .arg(import_.staging_[lines])
                                 : QString(),
                         ofALine ? QStringLiteral("l.ID_Comanda") : QStringLiteral("s.ID_Comanda"),
                         import_.asImported(ti, earlier)),
                {arrayText(terminals), arrayText(numbers)});
            while (q.next()) found.insert({q.value(0).toInt(), q.value(1).toLongLong()});
        }
        // An order whose own row the terminal changed comes back with it all instead (a row deleted
        // centrally that the terminal changed).
        const int ordersTable = tableIndex("Comanda");
        import_.sendStaged(ordersTable);
        QSqlQuery changed = import_.central_.select(
            QStringLiteral("SELECT s.Terminal_Origen,s.ID_Comanda FROM %1 s JOIN unnest(?::integer[],?::bigint[]) d(t,o) ON "
                           "d.t=s.Terminal_Origen AND d.o=s.ID_Comanda WHERE NOT %2")
                .arg(import_.staging_[ordersTable],
                     import_.asImported(ordersTable, import_.loadImported(ordersTable, terminals_))),
            {arrayText(terminals), arrayText(numbers)});
        while (changed.next()) found.remove({changed.value(0).toInt(), changed.value(1).toLongLong()});
        // The pairs come out sorted by terminal, then order, whatever order the set held them in.
        QList<std::pair<int, qint64>> out(found.cbegin(), found.cend());
        std::sort(out.begin(), out.end());
        return out;
    }

    // Gives the lowest number of the kind named centrally, never above 0. LEAST skips the NULL
    // that MIN gives on an empty table, so empty tables give 0.
    qint64 lowestCentral(NumberKind kind) override {
        const QString central[] = {
            QStringLiteral("SELECT LEAST(0,%1)").arg(eachOrderNaming(QStringLiteral("(SELECT MIN(%2) FROM %1)"))),
            QStringLiteral("SELECT LEAST(0,(SELECT MIN(ID_Pago) FROM Pago))"),
            QStringLiteral("SELECT LEAST(0,(SELECT MIN(ID_ProductosXCuenta) FROM ProductosXCuenta),(SELECT "
                           "MIN(ID_ProductosXCuenta) FROM Cortesia),(SELECT MIN(ID_ProductosXCuenta) FROM ImpuestosXCuenta),"
                           "(SELECT MIN(ID_ProductosXCuenta) FROM Modificador))"),
        };
        // Indexed by the kind's value: the entries stand for orders, payments and sold lines, in
        // that order.
        QSqlQuery q = import_.central_.select(central[int(kind)]);
        // A statement that returns no row counts as 0, the same as empty tables.
        return q.next() ? q.value(0).toLongLong() : 0;
    }

private:
    static int orders() { return tableIndex("Comanda"); }
    // Any kind that is neither orders nor payments maps to the sold lines.
    static int tableOf(NumberKind kind) {
        return tableIndex(kind == NumberKind::Orders ? "Comanda" : kind == NumberKind::Payments ? "Pago" : "ProductosXCuenta");
    }

    DayImport& import_;
    const QList<int> ids_;
    // Read by the queries that pick rows recorded for these terminals.
    const QString terminals_;
};

// Gathers what staging noted for every staged terminal and hands it, with a Lookups, to
// findClashes, which decides the renumbering. kept, reading and days pass through unchanged.
QMap<int, NewNumbers> DayImport::numberClashes(const QMap<int, NewNumbers>& kept, const QMap<int, NewNumbers>& reading,
                                               const QMap<int, QString>& days) {
    ClashInput input;
    // stage adds a text entry for every table of each terminal it stages, even an empty one. So
    // the order table's keys list every staged terminal.
    input.terminals = staged_[size_t(tableIndex("Comanda"))].texts.keys();
    for (int id : std::as_const(input.terminals)) {
        // value() gives an empty list or set for a terminal that staged no orders or named none.
        input.orders.insert(id, orders_.value(id));
        input.named.insert(id, named_.value(id));
    }
    // These are the lowest order, payment and line numbers named by any staged row, as stage kept
    // them, each at most 0.
    std::copy(std::begin(lowestNamed_), std::end(lowestNamed_), std::begin(input.lowestNamed));
    input.kept = kept;
    input.reading = reading;
    input.days = days;
    // The lookups filter by the same terminals the input lists.
    Lookups lookups(*this, input.terminals);
    return findClashes(input, lookups);
}

}  // namespace dayclose
