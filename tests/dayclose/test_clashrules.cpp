// The clash rules on their own, without a database: each case gives the staged terminals' orders and
// the orders their rows name, what is kept of their numbers, and the answers to the rules' questions
// (a lookups object of the test's own), and checks the new numbers each terminal's sales take, under
// the numbers its file holds.
#include "dayclose/ClashRules.h"

#include <QStringList>
#include <functional>
#include <gtest/gtest.h>

using dayclose::ClashInput;
using dayclose::ClashLookups;
using dayclose::NewNumbers;
using dayclose::NumberKind;

namespace {

// Each answer to the rules' questions is a plain field that a case fills in, and each override
// hands it back. Anything a case leaves unset answers with an empty map, list or set, and `lowest`
// answers with 0.
struct Answers final : ClashLookups {
    QMap<int, QSet<qint64>> imported;
    // Keyed by kind. Each pair is (terminal, number), and a number shows up here once for every
    // terminal that stages it.
    QMap<NumberKind, QList<std::pair<int, qint64>>> twice;
    QList<std::pair<int, qint64>> named;
    QMap<NumberKind, QList<CentralPart>> parts;
    QSet<qint64> standing;
    QList<std::pair<int, qint64>> written;   // orders under which their terminal wrote since the import
    // Indexed by int(kind). Entry 0 goes with NumberKind::Orders, as the cases set it next to
    // `twice[NumberKind::Orders]`.
    qint64 lowest[3] = {0, 0, 0};

    QMap<int, QSet<qint64>> importedOrders() override { return imported; }
    // QMap::value gives an empty list for a kind the case never set, so that kind has nothing
    // staged twice.
    QList<std::pair<int, qint64>> stagedByMore(NumberKind kind) override { return twice.value(kind); }
    QList<std::pair<int, qint64>> centrallyNamedOrders() override { return named; }
    QList<CentralPart> centralParts(NumberKind kind) override { return parts.value(kind); }
    // Returns only the asked orders that are in `standing`. An order that is standing but was not
    // asked about is left out.
    QSet<qint64> standingOrders(const QList<qint64>& orders) override {
        QSet<qint64> out;
        for (const qint64 n : orders)
            if (standing.contains(n)) out.insert(n);
        return out;
    }
    // Keeps a written pair only when its order is among those asked for its terminal. A terminal
    // missing from `orders` gets an empty list from value(), so its writes are dropped.
    QList<std::pair<int, qint64>> writtenUnder(const QMap<int, QList<qint64>>& orders) override {
        QList<std::pair<int, qint64>> out;
        for (const auto& w : std::as_const(written))
            if (orders.value(w.first).contains(w.second)) out << w;
        return out;
    }
    // Reads past the array for any kind whose int value is above 2.
    qint64 lowestCentral(NumberKind kind) override { return lowest[int(kind)]; }
};

// The new numbers as the run names them, terminal by terminal ("T1: comanda 500, ahora -4").
QStringList told(const QMap<int, NewNumbers>& found) {
    // QMap iterates in key order, so the lines come terminal by terminal in ascending order (T1
    // before T19), whatever order the run found them in.
    QStringList out;
    // Each terminal's NewNumbers words its own lines under the label "T" plus its number.
    for (auto it = found.cbegin(); it != found.cend(); ++it) out << it->told(QStringLiteral("T%1").arg(it.key()));
    return out;
}

// T19's rows under order 500 come in apart as order -1 on 01/02/2026.
const QString kApart500 = QStringLiteral("T19: cuentas, renglones o pagos de la comanda 500, que no es una venta suya en la "
                                         "base central (no está en su base de datos, o se borró entera en la base "
                                         "central), ahora comanda -1 del 01/02/2026, aparte");

// `orders` maps a number the terminal used to the number it was kept under, so {{88, -9}} means 88
// became -9. `owned` lists the orders the terminal brought.
NewNumbers keptOrders(std::initializer_list<std::pair<const qint64, qint64>> orders, QSet<qint64> owned = {}) {
    NewNumbers n;
    n.orders = QMap<qint64, qint64>(orders);
    n.owned = owned;
    return n;
}

// Every case starts from a fresh input with terminals 1 and 19, both on work day 01022026, which
// the messages write as 01/02/2026. It expects exactly the listed lines, in told()'s order.
TEST(ClashRules, EachRuleGivesNewNumbersOnlyToTheSalesThatNeedThem) {
    struct Case {
        const char* what;
        std::function<void(ClashInput&, Answers&)> given;
        QStringList expected;
    };
    const Case cases[] = {
        {"nothing staged twice nor central: no new number", [](ClashInput&, Answers&) {}, {}},
        {"two terminals stage order 500: the higher takes a number below every number named",
         [](ClashInput& in, Answers& a) {
             // Both terminals stage 500. Only T19, the higher terminal, is expected to move.
             a.twice[NumberKind::Orders] = {{1, 500}, {19, 500}};
             // The lowest number named is -2 and the lowest central number is -3, so the new
             // number goes one below both: -4.
             in.lowestNamed[0] = -2;
             a.lowest[0] = -3;
         },
         {"T19: comanda 500, ahora -4"}},
        {"below the numbers kept for any terminal too",
         [](ClashInput& in, Answers& a) {
             a.twice[NumberKind::Orders] = {{1, 500}, {19, 500}};
             // Terminal 7 is not among the run's terminals, yet its kept -9 still lowers the
             // floor, so T19 gets -10.
             in.kept.insert(7, keptOrders({{88, -9}}));
         },
         {"T19: comanda 500, ahora -10"}},
        {"a central order the terminal imported of its file now is its own: it keeps its number",
         [](ClashInput&, Answers& a) {
             // Named centrally under T19 but also imported by T19, so it counts as T19's own sale.
             a.named = {{19, 500}};
             a.imported[19] = {500};
         },
         {}},
        {"a central order it did not import, or a number only a bill still names, is another sale",
         [](ClashInput&, Answers& a) { a.named = {{19, 500}, {19, 501}}; },
         {"T19: comanda 500, ahora -1", "T19: comanda 501, ahora -2"}},
        {"of two terminals under a central order, the one whose sale it is keeps it",
         [](ClashInput&, Answers& a) {
             // Both terminals stage 500 and central names it for both. Only T19 imported it, so T1
             // is the one that takes -1.
             a.twice[NumberKind::Orders] = {{1, 500}, {19, 500}};
             a.named = {{1, 500}, {19, 500}};
             a.imported[19] = {500};
         },
         {"T1: comanda 500, ahora -1"}},
        {"rows naming an order their terminal brought, standing and nobody else's, join it",
         [](ClashInput& in, Answers& a) {
             // T19's rows name 500, T19 brought 500, and central still has it standing, so the
             // rows join it and nothing moves.
             in.named[19] = {500};
             in.kept.insert(19, keptOrders({}, {500}));
             a.standing = {500};
         },
         {}},
        {"its order row gone, they come in apart on the terminal's day",
         [](ClashInput& in, Answers&) {
             // Same as the case above but 500 is not standing, so the rows come in apart as -1 on
             // T19's day.
             in.named[19] = {500};
             in.kept.insert(19, keptOrders({}, {500}));
         },
         {kApart500}},
        {"another terminal brought an order under that number: apart",
         [](ClashInput& in, Answers& a) {
             in.named[19] = {500};
             in.kept.insert(19, keptOrders({}, {500}));
             // T1 also brought 500, so the order is not T19's alone even though it stands.
             in.kept.insert(1, keptOrders({}, {500}));
             a.standing = {500};
         },
         {kApart500}},
        {"another terminal stages an order under that number: apart",
         [](ClashInput& in, Answers& a) {
             in.named[19] = {500};
             // T1 stages 500 in this run, which is enough to send T19's rows apart.
             in.orders[1] = {500};
             in.kept.insert(19, keptOrders({}, {500}));
             a.standing = {500};
         },
         {kApart500}},
        {"a sale imported of the file now and deleted centrally whole, written under since: what was written comes "
         "in apart on the terminal's day",
         [](ClashInput& in, Answers& a) {
             // Imported and then gone from central, with T19 having written under 500 since. The
             // written rows come in apart.
             in.orders[19] = {500};
             a.imported[19] = {500};
             a.written = {{19, 500}};
         },
         {kApart500}},
        {"the same for a sale that went by a new number: its group is named by the number the file holds",
         [](ClashInput& in, Answers& a) {
             // The file's order 500 was read as -1 (`reading`) and kept as -1. With -1 already
             // named, the apart group takes -2, while its message still names 500.
             in.orders[19] = {-1};
             in.reading[19].orders.insert(500, -1);
             in.kept.insert(19, keptOrders({{500, -1}}));
             in.lowestNamed[0] = -1;
             a.imported[19] = {-1};
             a.written = {{19, -1}};
         },
         {QString(kApart500).replace("comanda -1", "comanda -2")}},
        {"deleted whole and nothing written under it since, or its row alone deleted (a bill still names it), or "
         "never imported: no new number",
         [](ClashInput& in, Answers& a) {
             // 500 was imported with nothing written under it, 501 is still named centrally, and
             // T1's 600 was never imported. None of them moves.
             in.orders[19] = {500, 501};
             in.orders[1] = {600};
             a.imported[19] = {500, 501};
             a.named = {{19, 501}};
             a.written = {{19, 501}, {1, 600}};
         },
         {}},
        {"central payments and lines: imported before, or of the terminal's own order, are its own",
         [](ClashInput& in, Answers& a) {
             in.kept.insert(19, keptOrders({}, {500}));
             a.parts[NumberKind::Payments] = {{19, 700, 500, false, true}, {19, 701, 500, true, false},
                                              {19, 702, 501, true, false}, {19, 703, std::nullopt, true, false}};
             a.parts[NumberKind::Lines] = {{19, 1001, 500, true, false}, {19, 1002, 500, false, false}};
         },
         {"T19: pago 702, ahora -1", "T19: pago 703, ahora -2", "T19: renglón vendido 1002, ahora -1"}},
        {"a payment of the terminal's own order that itself takes a new number is another sale's",
         [](ClashInput& in, Answers& a) {
             // Central names 500 but T19 did not import it, so the order takes -1. Its payment 700
             // then belongs to another sale and takes -1 among payments.
             in.orders[19] = {500};
             in.kept.insert(19, keptOrders({}, {500}));
             a.named = {{19, 500}};
             a.parts[NumberKind::Payments] = {{19, 700, 500, true, false}};
         },
         {"T19: comanda 500, ahora -1", "T19: pago 700, ahora -1"}},
        {"numbers read as new ones already are named by the number the file holds",
         [](ClashInput& in, Answers& a) {
             // The file's 99500 was read as -1. Central already names -1 and its lowest is -1, so
             // the order moves to -2, and the message names 99500.
             in.reading[19].orders.insert(99500, -1);
             a.named = {{19, -1}};
             a.lowest[0] = -1;
         },
         {"T19: comanda 99500, ahora -2"}},
    };
    for (const Case& c : cases) {
        // Tags any failure with the case's description.
        SCOPED_TRACE(c.what);
        ClashInput in;
        in.terminals = {1, 19};
        in.days = {{1, QStringLiteral("01022026")}, {19, QStringLiteral("01022026")}};
        Answers a;
        c.given(in, a);
        QStringList found;
        for (const QString& line : told(dayclose::findClashes(in, a))) found << line;
        EXPECT_EQ(found, c.expected);
    }
}

}  // namespace
