#pragma once
// What the parts of the day's import (DayImport.h) share, inside src/dayclose only: the day tables'
// columns as SQL text, the kinds of number that name a sale's parts, and one day table of one
// terminal as it is read (DayTablesRead.cpp) and staged (DayStaging.cpp).
#include "dayclose/ClashRules.h"
#include "dayclose/DayImport.h"
#include "dayclose/DayTables.h"

#include <QByteArray>
#include <QLatin1String>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <future>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

namespace dayclose::importparts {

inline constexpr int kTables = int(std::size(kDayTables));
// The bytes of rows sent to the server at a time.
inline constexpr qsizetype kBlock = 256 * 1024;
// The sold lines' cancellation type: a line that has one is a cancelled line.
inline constexpr const char* kCancelled = "ID_Tipo_Anulacion";

inline QString name(const char* text) { return QString::fromLatin1(text); }

inline int tableIndex(const char* table) {
    for (int i = 0; i < kTables; ++i)
        if (QLatin1String(kDayTables[i].name) == QLatin1String(table)) return i;
    return -1;
}

inline QStringList columns(const DayTable& t, std::initializer_list<ColumnRole> roles = {}) {
    QStringList out;
    for (const DayColumn& c : t.columns)
        if (roles.size() == 0 || std::find(roles.begin(), roles.end(), c.role) != roles.end()) out << name(c.name);
    return out;
}

// Each column prefixed ("s.ID_Comanda"), joined by `separator`.
inline QString qualified(const QStringList& cols, const QString& prefix, const QString& separator = QStringLiteral(","),
                         const QString& suffix = QString()) {
    QStringList out;
    for (const QString& c : cols) out << prefix + c + suffix;
    return out.join(separator);
}

// SQL text naming the values of the columns: "'ID_Comanda ' || COALESCE(s.ID_Comanda::text,'NULL') || ', ' || ...".
inline QString described(const QStringList& cols, const QString& prefix) {
    QStringList parts;
    for (const QString& c : cols)
        parts << QStringLiteral("'%1 ' || COALESCE(%2%1::text, 'NULL')").arg(c, prefix);
    return parts.join(QStringLiteral(" || ', ' || "));
}

// `pattern` once for each day table that names an order ("%1": the table, "%2": its column naming
// the order), joined by `separator`.
inline QString eachOrderNaming(const QString& pattern, const QString& separator = QStringLiteral(",")) {
    QStringList out;
    for (const OrderNaming& n : kOrderNaming) out << pattern.arg(name(n.table), name(n.column));
    return out.join(separator);
}

// A list of numbers as a PostgreSQL array literal, bound as one value: "{1,2,3}".
template <typename List>
QString arrayText(const List& numbers) {
    QStringList out;
    for (const auto n : numbers) out << QString::number(n);
    return u'{' + out.join(u',') + u'}';
}

// The kinds of number that name a sale's parts: orders, payments, sold lines.
inline constexpr int kOrderNumbers = int(NumberKind::Orders), kPaymentNumbers = int(NumberKind::Payments),
                     kLineNumbers = int(NumberKind::Lines);
inline int numberKind(const QString& column) {
    if (column.compare(QLatin1String("ID_Comanda"), Qt::CaseInsensitive) == 0) return kOrderNumbers;
    if (column.compare(QLatin1String("ID_Pago"), Qt::CaseInsensitive) == 0) return kPaymentNumbers;
    if (column.compare(QLatin1String("ID_ProductosXCuenta"), Qt::CaseInsensitive) == 0) return kLineNumbers;
    return -1;
}

// One day table of one terminal in COPY's text form, as staging sends it, and what staging notes
// of its rows: a hash of each row's key, the range of the key's first column, the rows counted,
// the summed amount in units of 1/10000 (not exact when the sum leaves 64 bits) and the
// cancelled sold lines.
struct TableText {
    explicit TableText(int table, int terminal);
    const DayTable* t;
    QByteArray origin;
    int firstKey = -1, summed = -1, cancelled = -1, orderColumn = -1;
    std::vector<int> named;   // per column, the kind of number it names (-1: none)
    QByteArray rows;
    std::vector<quint64> keys;
    std::optional<std::pair<qint64, qint64>> range;
    qint64 count = 0, units = 0, cancelledLines = 0;
    qint64 lowest[3] = {0, 0, 0};    // the lowest order, payment and sold-line number named (0 at most)
    qint64 highest[3] = {0, 0, 0};   // the highest (0 at least)
    std::vector<qint64> orders;   // the order number of each row (its own, or the one it names)
    bool exact = true;
    quint64 hash;

    void startRow() { rows += origin; }
    // After a value (its exact text written from `at`).
    void noted(int c, qsizetype at);
    void endRow();
};

// One day table of one terminal as staging sends it, or why it cannot be imported.
struct TableRead {
    std::optional<TableText> text;
    QString problem;
};

}  // namespace dayclose::importparts

namespace dayclose {

struct DayTablesRead::Tables {
    std::future<importparts::TableRead> reading[importparts::kTables];
    // The groups apart it reads: number in the file (and the number its sale went by before) -> new number.
    QMap<qint64, qint64> groups;
};

}  // namespace dayclose
