#pragma once
// The rules by which the orders, payments and sold lines of the staged terminals whose numbers stand
// for other sales take new numbers (DayImport::numberClashes), on a narrow input: each terminal's
// orders and the orders its rows name, the lowest numbers the staged rows name, what is kept of every
// terminal's numbers, and the questions the rules ask of the staged rows and the central tables
// (ClashLookups: DayImport answers them with statements, a test from a table of its own).
#include "dayclose/NewNumbers.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

namespace dayclose {

// The kinds of number that name a sale's parts: orders, payments, sold lines.
enum class NumberKind { Orders = 0, Payments = 1, Lines = 2 };

// What the clash rules ask. Each answer is about the staged terminals' rows, by the numbers they go
// by centrally (the new numbers they were read with applied).
class ClashLookups {
public:
    virtual ~ClashLookups() = default;
    // The orders each staged terminal imported of the file it has now (recorded with its import).
    virtual QMap<int, QSet<qint64>> importedOrders() = 0;
    // Of one kind, each number more than one terminal stages: terminal, number.
    virtual QList<std::pair<int, qint64>> stagedByMore(NumberKind kind) = 0;
    // The staged orders whose number a central order, bill, line or payment names: terminal, number.
    virtual QList<std::pair<int, qint64>> centrallyNamedOrders() = 0;
    // Each staged payment or sold line (`kind`) whose number the central table holds.
    struct CentralPart {
        int terminal = 0;
        qint64 number = 0;
        std::optional<qint64> order;   // the order the staged one names
        bool sameOrder = false;        // the central one is of that order (a payment: and of that bill)
        bool importedBefore = false;   // the terminal imported it before (of its file now or before)
    };
    virtual QList<CentralPart> centralParts(NumberKind kind) = 0;
    // Of the orders, those whose order row the central table holds.
    virtual QSet<qint64> standingOrders(const QList<qint64>& orders) = 0;
    // Of each terminal's orders `orders` (imported of the file it has now, nothing central naming them
    // any more: the sale deleted whole), those under which it stages a bill, line (or a line's
    // courtesy, tax or modifier) or payment that it wrote or changed since that import, the order's
    // own row left as it was imported.
    virtual QList<std::pair<int, qint64>> writtenUnder(const QMap<int, QList<qint64>>& orders) = 0;
    // Of one kind, the lowest number the central tables name (an order's in its bills, lines and
    // payments too, a line's in its courtesies, taxes and modifiers); 0 at most.
    virtual qint64 lowestCentral(NumberKind kind) = 0;
};

struct ClashInput {
    QList<int> terminals;                    // the staged terminals
    QMap<int, std::vector<qint64>> orders;   // per terminal, its orders, sorted
    QMap<int, QSet<qint64>> named;           // per terminal, the orders its other rows name not among them
    qint64 lowestNamed[3] = {0, 0, 0};       // per kind, the lowest number a staged row names (0 at most)
    // Every terminal's numbers kept and given (NumberBook::every): numbers named, and orders brought.
    QMap<int, NewNumbers> kept;
    // Per staged terminal, the numbers its rows were read with.
    QMap<int, NewNumbers> reading;
    // Per staged terminal, the work day its rows that come in apart go on ("ddmmyyyy").
    QMap<int, QString> days;
};

// The new numbers, per terminal, under the numbers its file holds (see DayImport::numberClashes).
QMap<int, NewNumbers> findClashes(const ClashInput& input, ClashLookups& lookups);

}  // namespace dayclose
