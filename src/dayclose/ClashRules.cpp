// The clash rules, found in named steps: the orders, the rows naming an order that is not their
// terminal's (apart), the payments and sold lines, then the new numbers themselves. Every question
// about rows goes to the lookups; nothing here reads a table.
#include "dayclose/ClashRules.h"

#include <QHash>
#include <algorithm>

namespace dayclose {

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

// The orders, payments and sold lines of the staged terminals whose numbers stand for other sales,
// found step by step (find), each step adding to the numbers to renumber; then their new numbers.
class Clashes {
public:
    Clashes(const ClashInput& in, ClashLookups& lookups) : in_(in), look_(lookups) {}

    QMap<int, NewNumbers> find() {
        if (in_.terminals.isEmpty()) return out_;
        orders();
        rowsApart();
        writtenUnderDeletedSales();
        // A payment of the same bill; two payments without an order are never one.
        partsOfAnOrder(NumberKind::Payments, &NewNumbers::payments);
        // A sold line of the same order: two terminals' keys made before their first close can be one
        // ("1"+"21756", "12"+"1756").
        partsOfAnOrder(NumberKind::Lines, &NewNumbers::lines);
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

    // Asked once, when a question needs them.
    const Brought& broughtBy(int terminal) {
        if (!brought_) {
            brought_.emplace();
            const QMap<int, QSet<qint64>> imported = look_.importedOrders();
            for (auto it = imported.cbegin(); it != imported.cend(); ++it) (*brought_)[it.key()].imported = it.value();
            for (int id : std::as_const(in_.terminals)) {
                Brought& b = (*brought_)[id];
                const NewNumbers numbers = in_.kept.value(id);
                b.all = b.imported;
                b.all.unite(numbers.owned);
                for (const qint64 n : numbers.orders) b.all.insert(n);
            }
        }
        return (*brought_)[terminal];
    }

    // Whether the order is the terminal's own and keeps its number.
    bool keeps(int terminal, std::optional<qint64> order) {
        return order && !out_.value(terminal).orders.contains(*order) && broughtBy(terminal).all.contains(*order);
    }

    // The numbers of the kind staged by more than one terminal.
    void stagedByMore(NumberKind kind, Holders& holders) {
        for (const auto& [terminal, number] : look_.stagedByMore(kind)) holders.add(terminal, number, false);
    }

    void renumber(const Holders& holders, QMap<qint64, qint64> NewNumbers::*kind) {
        for (const auto& [terminal, number] : holders.renumbered()) (out_[terminal].*kind).insert(number, 0);
    }

    // Orders. Each staged order whose number the central tables name is the terminal's own sale only
    // when it was imported of the file the terminal has now; never by the digits of its lines' keys
    // (keys made before a terminal's first close can read as another terminal's), nor by when it was
    // opened. An order number that a central bill, line or payment still names, its order row gone
    // (deleted by hand), is another sale's as well.
    void orders() {
        Holders holders;
        stagedByMore(NumberKind::Orders, holders);
        for (const auto& [terminal, number] : look_.centrallyNamedOrders()) {
            centrallyNamed_.insert(number);
            holders.inCentral(number);
            holders.add(terminal, number, broughtBy(terminal).imported.contains(number));
        }
        renumber(holders, &NewNumbers::orders);
    }

    // Bills, lines and payments naming an order that is not in their terminal's file: on its own
    // sale when the terminal brought that order and it is still its own (ownSale), else apart, under
    // a number of their own, with an order on the terminal's day.
    void rowsApart() {
        const QSet<qint64> standing = standingOrders();
        for (int id : std::as_const(in_.terminals))
            for (const qint64 number : in_.named.value(id))
                if (!out_.value(id).orders.contains(number) && !ownSale(id, number, standing)) {
                    out_[id].orders.insert(number, 0);
                    out_[id].apart.insert(number, in_.days.value(id));
                }
    }

    // A sale the site deleted whole after its terminal's file was imported, under which the terminal
    // wrote since (that file read again): what it wrote comes in apart, as the same rows in its next
    // file would (rowsApart), its order staying deleted; what it left as imported stays deleted. The
    // same for a sale that went by a new number (its group named by the number its file holds,
    // inFileNumbers; the reader compares the rows imported under that new number as the group's).
    void writtenUnderDeletedSales() {
        QMap<int, QList<qint64>> deleted;
        for (int id : std::as_const(in_.terminals)) {
            const auto orders = in_.orders.constFind(id);
            if (orders == in_.orders.cend()) continue;
            for (const qint64 number : *orders)
                if (broughtBy(id).imported.contains(number) && !centrallyNamed_.contains(number) &&
                    !out_.value(id).orders.contains(number))
                    deleted[id] << number;
        }
        if (deleted.isEmpty()) return;
        for (const auto& [terminal, number] : look_.writtenUnder(deleted)) {
            out_[terminal].orders.insert(number, 0);
            out_[terminal].apart.insert(number, in_.days.value(terminal));
        }
    }

    // Of the orders named that their terminals brought, those whose order row the central table holds.
    QSet<qint64> standingOrders() {
        QList<qint64> brought;
        for (int id : std::as_const(in_.terminals))
            for (const qint64 number : in_.named.value(id))
                if (broughtBy(id).all.contains(number)) brought << number;
        return brought.isEmpty() ? QSet<qint64>() : look_.standingOrders(brought);
    }

    // Whether the order the terminal's rows name is its own sale still: it brought it, its order row
    // stands centrally (`standing`) and no other terminal brought an order under that number (kept
    // as its own, or given as a new number) or stages one (after a sale deleted by hand, its number
    // may be another terminal's now).
    bool ownSale(int terminal, qint64 number, const QSet<qint64>& standing) {
        if (!broughtBy(terminal).all.contains(number) || !standing.contains(number)) return false;
        for (auto it = in_.kept.cbegin(); it != in_.kept.cend(); ++it) {
            if (it.key() == terminal) continue;
            if (it->owned.contains(number)) return false;
            for (const qint64 n : it->orders)
                if (n == number) return false;
        }
        for (int other : std::as_const(in_.terminals)) {
            const auto orders = in_.orders.constFind(other);
            if (other != terminal && orders != in_.orders.cend() &&
                std::binary_search(orders->cbegin(), orders->cend(), number))
                return false;
        }
        return true;
    }

    // Payments and sold lines. Each staged one whose number the central table holds: the terminal's
    // own when it imported it before, or when the central one is of that terminal's own order that
    // keeps its number.
    void partsOfAnOrder(NumberKind kind, QMap<qint64, qint64> NewNumbers::*numbers) {
        Holders holders;
        stagedByMore(kind, holders);
        for (const ClashLookups::CentralPart& p : look_.centralParts(kind)) {
            holders.inCentral(p.number);
            holders.add(p.terminal, p.number, p.importedBefore || (p.sameOrder && keeps(p.terminal, p.order)));
        }
        renumber(holders, numbers);
    }

    // Of one kind, the lowest number named anywhere (0 at most): in the central tables, staged, or
    // kept for a terminal (given already, or owned).
    qint64 lowestNamed(NumberKind kind, QMap<qint64, qint64> NewNumbers::*numbers) {
        qint64 low = std::min(look_.lowestCentral(kind), in_.lowestNamed[int(kind)]);
        for (const NewNumbers& n : in_.kept) low = std::min(low, n.lowest(numbers));
        return std::min<qint64>(low, 0);
    }

    // The new numbers, below every number named anywhere (negative: the terminals never give those out).
    void giveNewNumbers() {
        qint64 nextOrder = lowestNamed(NumberKind::Orders, &NewNumbers::orders) - 1,
               nextPayment = lowestNamed(NumberKind::Payments, &NewNumbers::payments) - 1,
               nextLine = lowestNamed(NumberKind::Lines, &NewNumbers::lines) - 1;
        for (NewNumbers& n : out_) {
            for (qint64& number : n.orders) number = nextOrder--;
            for (qint64& number : n.payments) number = nextPayment--;
            for (qint64& number : n.lines) number = nextLine--;
        }
    }

    // The numbers found are those of the staged rows, some of which the terminal's numbers were read
    // as new ones already (`reading`): each goes back to the number its file holds, which every
    // reading of the file renumbers.
    void inFileNumbers() {
        for (auto it = out_.begin(); it != out_.end(); ++it) {
            const NewNumbers& read = in_.reading.value(it.key());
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

    const ClashInput& in_;
    ClashLookups& look_;
    std::optional<QMap<int, Brought>> brought_;
    QSet<qint64> centrallyNamed_;   // the staged orders a central order, bill, line or payment names
    QMap<int, NewNumbers> out_;
};

}  // namespace

QMap<int, NewNumbers> findClashes(const ClashInput& input, ClashLookups& lookups) {
    return Clashes(input, lookups).find();
}

}  // namespace dayclose
