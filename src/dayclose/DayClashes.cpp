// Number clashes among the staged rows and between them and the central tables: an order, payment or
// sold line whose number stands for another sale takes a new number (numberClashes), found in named
// steps: the orders, the rows naming an order that is not their terminal's (apart), the payments and
// sold lines, then the new numbers themselves.
#include "dayclose/DayImportParts.h"
#include "dayclose/DayRecord.h"

#include <QHash>
#include <QSqlQuery>

namespace dayclose {

using namespace importparts;

namespace {

// The terminals that stage each number that more than one terminal stages or the central table
// holds, and whether the central row under it is that terminal's own sale.
class Holders {
public:
    void add(int terminal, qint64 number, bool same) {
        QList<Holder>& list = holders_[number];
        const auto it = std::find_if(list.begin(), list.end(), [&](const Holder& h) { return h.terminal == terminal; });
        if (it == list.end()) list.append({terminal, same});
        else it->same = it->same || same;
    }
    // The number's central row is there (a sale, that of a holder only when it is the same).
    void inCentral(qint64 number) { central_.insert(number); }
    // Every holder but the one that keeps the number (the one whose sale the central row is; none
    // when it is another sale; the lowest terminal when no central row has it): terminal, number.
    QList<std::pair<int, qint64>> renumbered() const {
        QList<std::pair<int, qint64>> out;
        for (auto it = holders_.cbegin(); it != holders_.cend(); ++it) {
            QList<Holder> list = it.value();
            std::sort(list.begin(), list.end(), [](const Holder& a, const Holder& b) { return a.terminal < b.terminal; });
            int keeper = list.first().terminal;
            if (central_.contains(it.key())) {
                const auto own = std::find_if(list.cbegin(), list.cend(), [](const Holder& h) { return h.same; });
                keeper = own == list.cend() ? -1 : own->terminal;
            }
            for (const Holder& h : std::as_const(list))
                if (h.terminal != keeper) out.append({h.terminal, it.key()});
        }
        return out;
    }

private:
    struct Holder {
        int terminal = 0;
        bool same = false;
    };
    QMap<qint64, QList<Holder>> holders_;
    QSet<qint64> central_;
};

}  // namespace

// The orders, payments and sold lines of the staged terminals whose numbers stand for other sales,
// found step by step (find), each step adding to the numbers to renumber; then their new numbers.
class DayImport::Clashes {
public:
    Clashes(DayImport& import, const QMap<int, NewNumbers>& kept, const QMap<int, NewNumbers>& reading,
            const QMap<int, QString>& days)
        : import_(import), kept_(kept), reading_(reading), days_(days),
          ids_(import.staged_[size_t(tableIndex("Comanda"))].texts.keys()), terminals_(arrayText(ids_)) {}

    QMap<int, NewNumbers> find() {
        if (ids_.isEmpty()) return out_;
        orders();
        rowsApart();
        // A payment of the same bill; two payments without an order are never one.
        partsOfAnOrder(tableIndex("Pago"),
                       QStringLiteral("s.ID_Comanda IS NOT NULL AND (c.ID_Comanda,c.Num_Cuenta) IS NOT DISTINCT FROM "
                                      "(s.ID_Comanda,s.Num_Cuenta)"),
                       &NewNumbers::payments);
        // A sold line of the same order: two terminals' keys made before their first close can be one
        // ("1"+"21756", "12"+"1756").
        partsOfAnOrder(tableIndex("ProductosXCuenta"), QStringLiteral("c.ID_Comanda=s.ID_Comanda"), &NewNumbers::lines);
        if (out_.isEmpty()) return out_;
        giveNewNumbers();
        inFileNumbers();
        return out_;
    }

private:
    // The orders a staged terminal brought, by the numbers they go by centrally: those imported of
    // its file (not replaced since: an order row of the file it has now is one of these or a new
    // sale), and with them those kept as its own and given it as new numbers (a row naming an order
    // that is not in its file is its own sale's only when the order is one of these).
    struct Brought {
        QSet<qint64> imported;
        QSet<qint64> all;
    };

    // Read once, when a question needs them.
    const Brought& broughtBy(int terminal) {
        if (!brought_) {
            brought_.emplace();
            // Each row as recorded: the terminal, then the order's number.
            const QString orders = name(kDayTables[tableIndex("Comanda")].name);
            for (const QByteArray& text : DayRecord(import_.central_).imported(terminals_, orders))
                for (const QByteArrayView row : QByteArray::fromRawData(text.constData(), text.size()).split('\n')) {
                    const QList<QByteArray> parts = row.toByteArray().split('\t');
                    if (parts.size() < 2) continue;
                    bool ok = false, numberOk = false;
                    const int id = parts[0].toInt(&ok);
                    const qint64 n = parts[1].toLongLong(&numberOk);
                    if (ok && numberOk) (*brought_)[id].imported.insert(n);
                }
            for (int id : std::as_const(ids_)) {
                Brought& b = (*brought_)[id];
                const NewNumbers numbers = kept_.value(id);
                b.all = b.imported;
                b.all.unite(numbers.owned);
                for (const qint64 n : numbers.orders) b.all.insert(n);
            }
        }
        return (*brought_)[terminal];
    }

    // Whether the order is the terminal's own and keeps its number.
    bool keeps(int terminal, const QVariant& order) {
        return !order.isNull() && !out_.value(terminal).orders.contains(order.toLongLong()) &&
               broughtBy(terminal).all.contains(order.toLongLong());
    }

    // The numbers of the table staged by more than one terminal.
    void stagedByMore(int table, Holders& holders) {
        if (!import_.mayRepeat(table)) return;
        import_.sendStaged(table);
        const QString key = columns(kDayTables[table], {ColumnRole::Key}).first();
        QSqlQuery q = import_.central_.select(QStringLiteral("SELECT Terminal_Origen,%1 FROM %2 WHERE %1 IN (SELECT %1 FROM "
                                                             "%2 GROUP BY %1 HAVING COUNT(DISTINCT Terminal_Origen)>1)")
                                                  .arg(key, import_.staging_[table]));
        while (q.next()) holders.add(q.value(0).toInt(), q.value(1).toLongLong(), false);
    }

    void renumber(const Holders& holders, QMap<qint64, qint64> NewNumbers::*kind) {
        for (const auto& [terminal, number] : holders.renumbered()) (out_[terminal].*kind).insert(number, 0);
    }

    // Orders. Each staged order whose number the central table holds (looked up row by row, OFFSET
    // 0 keeping the look-up per row) is the terminal's own sale only when it was imported of the
    // file the terminal has now; never by the digits of its lines' keys (keys made before a
    // terminal's first close can read as another terminal's), nor by when it was opened.
    // An order number that a central bill, line or payment still names, its order row gone (deleted
    // by hand), is another sale's as well.
    void orders() {
        const int orders = tableIndex("Comanda");
        Holders holders;
        stagedByMore(orders, holders);
        QList<std::pair<QString, QString>> naming;
        for (const OrderNaming& n : kOrderNaming) naming.append({name(n.table), name(n.column)});
        if (import_.centralMayName(orders, ids_, naming)) {
            import_.sendStaged(orders);
            QSqlQuery q = import_.central_.select(
                QStringLiteral("SELECT DISTINCT s.Terminal_Origen,s.ID_Comanda FROM %1 s WHERE %2")
                    .arg(import_.staging_[orders],
                         eachOrderNaming(QStringLiteral("EXISTS (SELECT 1 FROM %1 c WHERE c.%2=s.ID_Comanda OFFSET 0)"),
                                         QStringLiteral(" OR "))));
            while (q.next()) {
                const int terminal = q.value(0).toInt();
                const qint64 number = q.value(1).toLongLong();
                holders.inCentral(number);
                holders.add(terminal, number, broughtBy(terminal).imported.contains(number));
            }
        }
        renumber(holders, &NewNumbers::orders);
    }

    // Bills, lines and payments naming an order that is not in their terminal's file: on its own
    // sale when the terminal brought that order and it is still its own (ownSale), else apart, under
    // a number of their own, with an order on the terminal's day.
    void rowsApart() {
        const QSet<qint64> standing = standingOrders();
        for (int id : std::as_const(ids_))
            for (const qint64 number : import_.named_.value(id))
                if (!out_.value(id).orders.contains(number) && !ownSale(id, number, standing)) {
                    out_[id].orders.insert(number, 0);
                    out_[id].apart.insert(number, days_.value(id));
                }
    }

    // Of the orders named that their terminals brought, those whose order row the central table holds.
    QSet<qint64> standingOrders() {
        QList<qint64> brought;
        for (int id : std::as_const(ids_))
            for (const qint64 number : import_.named_.value(id))
                if (broughtBy(id).all.contains(number)) brought << number;
        QSet<qint64> out;
        if (brought.isEmpty()) return out;
        QSqlQuery q = import_.central_.select(QStringLiteral("SELECT ID_Comanda FROM Comanda WHERE ID_Comanda=ANY(?::bigint[])"),
                                              {arrayText(brought)});
        while (q.next()) out.insert(q.value(0).toLongLong());
        return out;
    }

    // Whether the order the terminal's rows name is its own sale still: it brought it, its order row
    // stands centrally (`standing`) and no other terminal brought an order under that number (kept
    // as its own, or given as a new number) or stages one (after a sale deleted by hand, its number
    // may be another terminal's now).
    bool ownSale(int terminal, qint64 number, const QSet<qint64>& standing) {
        if (!broughtBy(terminal).all.contains(number) || !standing.contains(number)) return false;
        for (auto it = kept_.cbegin(); it != kept_.cend(); ++it) {
            if (it.key() == terminal) continue;
            if (it->owned.contains(number)) return false;
            for (const qint64 n : it->orders)
                if (n == number) return false;
        }
        for (int other : std::as_const(ids_)) {
            const auto orders = import_.orders_.constFind(other);
            if (other != terminal && orders != import_.orders_.cend() &&
                std::binary_search(orders->cbegin(), orders->cend(), number))
                return false;
        }
        return true;
    }

    // Payments and sold lines. Each staged one whose number the central table holds: the terminal's
    // own when it imported it before, or when the central one is of that terminal's own order that
    // keeps its number (`sameOrder`, on central row c and staged row s).
    void partsOfAnOrder(int table, const QString& sameOrder, QMap<qint64, qint64> NewNumbers::*kind) {
        Holders holders;
        stagedByMore(table, holders);
        if (import_.centralMayHold(table, ids_)) {
            import_.sendStaged(table);
            const QString earlier = import_.loadImported(table, terminals_);
            const QString key = columns(kDayTables[table], {ColumnRole::Key}).first();
            QSqlQuery q = import_.central_.select(
                QStringLiteral("SELECT s.Terminal_Origen,s.%1,s.ID_Comanda,%2,e.Terminal_Origen IS NOT NULL FROM %3 s CROSS "
                               "JOIN LATERAL (SELECT c.ID_Comanda,c.Num_Cuenta FROM %4 c WHERE c.%1=s.%1 OFFSET 0) c LEFT "
                               "JOIN (SELECT DISTINCT Terminal_Origen,%1 FROM %5) e ON e.Terminal_Origen=s.Terminal_Origen "
                               "AND e.%1=s.%1")
                    .arg(key, sameOrder, import_.staging_[table], name(kDayTables[table].name), earlier));
            while (q.next()) {
                const int terminal = q.value(0).toInt();
                holders.inCentral(q.value(1).toLongLong());
                holders.add(terminal, q.value(1).toLongLong(),
                            q.value(4).toBool() || (q.value(3).toBool() && keeps(terminal, q.value(2))));
            }
        }
        renumber(holders, kind);
    }

    // Of one kind, the lowest number named anywhere (0 at most): in the central tables (an order's
    // number in its bills, lines and payments too, a line's in its courtesies, taxes and
    // modifiers), staged, or kept for a terminal (given already, or owned).
    qint64 lowestNamed(int kind, QMap<qint64, qint64> NewNumbers::*numbers) {
        const QString central[] = {
            QStringLiteral("SELECT LEAST(0,%1)").arg(eachOrderNaming(QStringLiteral("(SELECT MIN(%2) FROM %1)"))),
            QStringLiteral("SELECT LEAST(0,(SELECT MIN(ID_Pago) FROM Pago))"),
            QStringLiteral("SELECT LEAST(0,(SELECT MIN(ID_ProductosXCuenta) FROM ProductosXCuenta),(SELECT "
                           "MIN(ID_ProductosXCuenta) FROM Cortesia),(SELECT MIN(ID_ProductosXCuenta) FROM ImpuestosXCuenta),"
                           "(SELECT MIN(ID_ProductosXCuenta) FROM Modificador))"),
        };
        QSqlQuery q = import_.central_.select(central[kind]);
        qint64 low = std::min(q.next() ? q.value(0).toLongLong() : 0, import_.lowestNamed_[kind]);
        for (const NewNumbers& n : kept_) low = std::min(low, n.lowest(numbers));
        return low;
    }

    // The new numbers, below every number named anywhere (negative: the terminals never give those out).
    void giveNewNumbers() {
        qint64 nextOrder = lowestNamed(kOrderNumbers, &NewNumbers::orders) - 1,
               nextPayment = lowestNamed(kPaymentNumbers, &NewNumbers::payments) - 1,
               nextLine = lowestNamed(kLineNumbers, &NewNumbers::lines) - 1;
        for (NewNumbers& n : out_) {
            for (qint64& number : n.orders) number = nextOrder--;
            for (qint64& number : n.payments) number = nextPayment--;
            for (qint64& number : n.lines) number = nextLine--;
        }
    }

    // The numbers found are those of the staged rows, some of which the terminal's numbers were read
    // as new ones already (reading_): each goes back to the number its file holds, which every
    // reading of the file renumbers.
    void inFileNumbers() {
        for (auto it = out_.begin(); it != out_.end(); ++it) {
            const NewNumbers& read = reading_.value(it.key());
            it->orders = inFile(it->orders, read.orders, &it->apart);
            it->payments = inFile(it->payments, read.payments);
            it->lines = inFile(it->lines, read.lines);
        }
    }

    static QMap<qint64, qint64> inFile(const QMap<qint64, qint64>& found, const QMap<qint64, qint64>& read,
                                       QMap<qint64, QString>* apart = nullptr) {
        if (found.isEmpty() || read.isEmpty()) return found;
        QHash<qint64, qint64> back;
        for (auto it = read.cbegin(); it != read.cend(); ++it) back.insert(it.value(), it.key());
        QMap<qint64, qint64> out;
        QMap<qint64, QString> groups;
        for (auto it = found.cbegin(); it != found.cend(); ++it) {
            const qint64 number = back.value(it.key(), it.key());
            out.insert(number, it.value());
            if (apart && apart->contains(it.key())) groups.insert(number, apart->value(it.key()));
        }
        if (apart) *apart = groups;
        return out;
    }

    DayImport& import_;
    const QMap<int, NewNumbers>& kept_;
    const QMap<int, NewNumbers>& reading_;
    const QMap<int, QString>& days_;
    const QList<int> ids_;
    const QString terminals_;
    std::optional<QMap<int, Brought>> brought_;
    QMap<int, NewNumbers> out_;
};

QMap<int, NewNumbers> DayImport::numberClashes(const QMap<int, NewNumbers>& kept, const QMap<int, NewNumbers>& reading,
                                               const QMap<int, QString>& days) {
    return Clashes(*this, kept, reading, days).find();
}

}  // namespace dayclose
