// Reading a terminal's day: its seven day tables read straight from its fetched copy, each on a
// thread of its own, every value checked and turned into its exact form in COPY's text form, with
// the new numbers its sales go by applied, and what staging notes of each row (its key's hash, the
// key's range, counts and sums, the numbers it names). File work alone: the central database hears
// nothing of it.
#include "dayclose/DayImportParts.h"
#include "dayclose/DayValues.h"
#include "dayclose/GroupOrders.h"
#include "terminalfiles/Sqlite.h"

#include <charconv>

namespace dayclose {

using namespace importparts;

namespace {

// A hash of a row's key: the exact texts of its columns (FNV-1a), each closed by a tab.
quint64 keyHash(quint64 hash, QByteArrayView text) {
    for (const char c : text) hash = (hash ^ quint8(c)) * 0x100000001b3ULL;
    return (hash ^ quint8('\t')) * 0x100000001b3ULL;
}
constexpr quint64 kHashStart = 0xcbf29ce484222325ULL;

// Adds an amount's exact text ("-12.3400", or \N for NULL) to a sum in units of 1/10000; false
// when the sum leaves 64 bits.
bool addAmount(qint64& units, QByteArrayView text) {
    if (text == "\\N") return true;
    const bool negative = text.startsWith('-');
    const qsizetype point = text.indexOf('.');
    qint64 whole = 0, fraction = 0, value = 0;
    const char* begin = text.data() + (negative ? 1 : 0);
    if (point < 0 || std::from_chars(begin, text.data() + point, whole).ec != std::errc() ||
        std::from_chars(text.data() + point + 1, text.data() + text.size(), fraction).ec != std::errc() ||
        __builtin_mul_overflow(whole, qint64(10000), &value) || __builtin_add_overflow(value, fraction, &value))
        return false;
    return !__builtin_add_overflow(units, negative ? -value : value, &units);
}

}  // namespace

namespace importparts {

TableText::TableText(int table, int terminal) : t(&kDayTables[table]), origin(QByteArray::number(terminal)), hash(kHashStart) {
    const QStringList cols = columns(*t);
    named.assign(cols.size(), -1);
    for (int c = 0; c < int(cols.size()); ++c) {
        if (t->columns[size_t(c)].role == ColumnRole::Key && firstKey < 0) firstKey = c;
        if (t->summed && cols[c] == name(t->summed)) summed = c;
        if (QLatin1String(t->name) == QLatin1String("ProductosXCuenta") && cols[c] == name(kCancelled)) cancelled = c;
        named[size_t(c)] = numberKind(cols[c]);
        if (named[size_t(c)] == kOrderNumbers) orderColumn = c;
    }
}

void TableText::noted(int c, qsizetype at) {
    const QByteArrayView text = QByteArrayView(rows).sliced(at);
    if (c == summed && exact) exact = addAmount(units, text);
    if (c == cancelled && text != "\\N") ++cancelledLines;
    if (const int kind = named[size_t(c)]; kind >= 0 && text != "\\N") {
        qint64 number = 0;
        std::from_chars(text.data(), text.data() + text.size(), number);
        lowest[kind] = std::min(lowest[kind], number);
        highest[kind] = std::max(highest[kind], number);
        if (c == orderColumn) orders.push_back(number);
    }
    if (t->columns[size_t(c)].role != ColumnRole::Key) return;
    hash = keyHash(hash, text);
    if (c != firstKey) return;
    qint64 first = 0;
    std::from_chars(text.data(), text.data() + text.size(), first);
    range = range ? std::pair(std::min(range->first, first), std::max(range->second, first)) : std::pair(first, first);
}

void TableText::endRow() {
    ++count;
    keys.push_back(hash);
    hash = kHashStart;
    rows += '\n';
}

}  // namespace importparts

namespace {

// Reads a day table straight from the file, on a connection of its own (so that it can run beside
// the sending of the tables before it): each common value written as it is, every other value
// checked and turned into its exact form by readDayValue, which refuses what does not fit its column.
// The columns that carry an order, payment or sold-line number, with the new numbers they take.
const QMap<qint64, qint64>* renumbered(const NewNumbers& numbers, const QString& column) {
    if (column.compare(QLatin1String("ID_Comanda"), Qt::CaseInsensitive) == 0) return &numbers.orders;
    if (column.compare(QLatin1String("ID_Pago"), Qt::CaseInsensitive) == 0) return &numbers.payments;
    if (column.compare(QLatin1String("ID_ProductosXCuenta"), Qt::CaseInsensitive) == 0) return &numbers.lines;
    return nullptr;
}

// A value of the program's own, or of an order row it imported, as an SQLite literal: a number as
// digits (NULL when none), a text in hexadecimal (never as SQL text).
QString sqliteText(QByteArrayView text) {
    return QStringLiteral("CAST(X'%1' AS TEXT)").arg(QString::fromLatin1(text.toByteArray().toHex()));
}
QString sqliteText(const std::optional<QByteArray>& text) {
    return text ? sqliteText(QByteArrayView(*text)) : QStringLiteral("NULL");
}
QString sqliteNumber(const std::optional<qint64>& n) { return n ? QString::number(*n) : QStringLiteral("NULL"); }

// The control number a group's rows carry (the readers match an order's rows by it): of its bills,
// lines or payments, the first there is.
QString groupControl(qint64 number) {
    return QStringLiteral("(SELECT Control FROM (SELECT Control FROM Cuenta WHERE ID_Comanda=%1 UNION ALL "
                          "SELECT Control FROM ProductosXCuenta WHERE ID_Comanda=%1 UNION ALL SELECT Control "
                          "FROM Pago WHERE ID_comanda=%1) WHERE Control IS NOT NULL LIMIT 1)")
        .arg(number);
}

// The groups that came in apart (numbers.apart) with a day that is a work date: file number, new number,
// day.
struct Group {
    qint64 number, now;
    QString day;
};
QList<Group> groups(const NewNumbers& numbers) {
    QList<Group> out;
    for (auto it = numbers.apart.cbegin(); it != numbers.apart.cend(); ++it) {
        const auto now = numbers.orders.constFind(it.key());
        const QString& day = it.value();
        if (now != numbers.orders.cend() && day.size() == 8 &&
            std::all_of(day.cbegin(), day.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
            out.append({it.key(), *now, day});
    }
    return out;
}

// The orders of the groups that came in apart, read as if the file held them: each an ordinary closed
// order under its new number, on its day, with the control number its rows carry, without guests, and
// what it carries of the order its terminal brought under that number (groupOrder), its times as
// groupTimes gives them of the group's rows in the file. Appended to the
// statement that reads the orders.
QString apartOrders(const QStringList& cols, const NewNumbers& numbers) {
    QString out;
    for (const Group& g : groups(numbers)) {
        const GroupOrder order = groupOrder(g.day, numbers.brought.value(g.number));
        const auto [opened, closed] = groupTimes(QString::number(g.number), sqliteText(order.opened),
                                                 sqliteText(order.closed), sqliteText(QByteArrayView(order.dayStart)));
        QStringList values;
        for (const QString& c : cols) {
            if (c == QLatin1String("ID_Comanda"))
                values << QString::number(g.now);
            else if (c == QLatin1String("Fecha_Trabajo"))
                values << u'\'' + g.day + u'\'';
            else if (c == QLatin1String("Control"))
                values << groupControl(g.number);
            else if (c == QLatin1String("Abierta") || c == QLatin1String("CantHuespedes"))
                values << QStringLiteral("0");
            else if (c == QLatin1String("Fecha_Apertura"))
                values << opened;
            else if (c == QLatin1String("Fecha_Cierre"))
                values << closed;
            else if (c == QLatin1String("ID_Empleado"))
                values << sqliteNumber(order.employee);
            else if (c == QLatin1String("Num_Mesa"))
                values << sqliteNumber(order.table);
            else if (c == QLatin1String("Tipo"))
                values << sqliteText(order.type);
            else
                values << QStringLiteral("NULL");
        }
        out += QStringLiteral(" UNION ALL SELECT ") + values.join(u',');
    }
    return out;
}

// The bills of the groups that came in apart that their lines and payments name and the file does not
// hold, read as if it held them: under the group's new number, with the control number its rows carry,
// paid when a payment names it, never printed, its total what its lines not voided charge (selling
// price, taxes and modifiers, less courtesies), as a bill's ticket adds it up. Appended to the
// statement that reads the bills.
QString apartBills(const QStringList& cols, const NewNumbers& numbers) {
    QString out;
    for (const Group& g : groups(numbers)) {
        QStringList values;
        for (const QString& c : cols) {
            if (c == QLatin1String("ID_Comanda"))
                values << QString::number(g.now);
            else if (c == QLatin1String("Num_Cuenta"))
                values << QStringLiteral("b.n");
            else if (c == QLatin1String("Pagada"))
                values << QStringLiteral("EXISTS (SELECT 1 FROM Pago WHERE ID_comanda=%1 AND Num_Cuenta=b.n)").arg(g.number);
            else if (c == QLatin1String("Num_Impresiones"))
                values << QStringLiteral("0");
            else if (c == QLatin1String("Total"))
                values << groupBillTotal(QString::number(g.number), QStringLiteral("b.n"));
            else if (c == QLatin1String("Control"))
                values << groupControl(g.number);
            else
                values << QStringLiteral("NULL");
        }
        out += QStringLiteral(" UNION ALL SELECT %1 FROM (SELECT DISTINCT n FROM (SELECT Num_Cuenta AS n FROM ProductosXCuenta "
                              "WHERE ID_Comanda=%2 UNION SELECT Num_Cuenta FROM Pago WHERE ID_comanda=%2) WHERE n IS NOT NULL "
                              "AND n NOT IN (SELECT Num_Cuenta FROM Cuenta WHERE ID_Comanda=%2 AND Num_Cuenta IS NOT NULL)) b")
                   .arg(values.join(u','), QString::number(g.number));
    }
    return out;
}

// The statement that reads a day table's columns, each number of `numbers` read as its new number
// (the numbers are the program's own, written as numbers).
QString readStatement(const QStringList& cols, const QString& table, const NewNumbers& numbers) {
    QStringList with, select;
    for (const QString& c : cols) {
        const QMap<qint64, qint64>* changed = renumbered(numbers, c);
        if (!changed || changed->isEmpty()) {
            select << c;
            continue;
        }
        const QString list = QStringLiteral("n_%1").arg(with.size());
        QStringList pairs;
        for (auto it = changed->cbegin(); it != changed->cend(); ++it)
            pairs << QStringLiteral("(%1,%2)").arg(it.key()).arg(it.value());
        with << QStringLiteral("%1(v,n) AS (VALUES %2)").arg(list, pairs.join(u','));
        select << QStringLiteral("COALESCE((SELECT n FROM %1 WHERE v=%2),%2)").arg(list, c);
    }
    // A group's order is read as its rows bring it (apartOrders), never as the file's own order row
    // under that number (a sale deleted centrally whole, its file read again).
    QStringList groupNumbers;
    for (const Group& g : groups(numbers)) groupNumbers << QString::number(g.number);
    const QString ownOrders = table == QLatin1String("Comanda") && !groupNumbers.isEmpty()
                                  ? QStringLiteral(" WHERE ID_Comanda NOT IN (%1)").arg(groupNumbers.join(u','))
                                  : QString();
    return (with.isEmpty() ? QString() : QStringLiteral("WITH ") + with.join(u',') + u' ') +
           QStringLiteral("SELECT %1 FROM %2%3").arg(select.join(u','), table, ownOrders) +
           (table == QLatin1String("Comanda") ? apartOrders(cols, numbers)
            : table == QLatin1String("Cuenta") ? apartBills(cols, numbers)
                                               : QString());
}

TableRead readTable(const QString& file, int table, int terminal, const QString& terminalName,
                    const NewNumbers& numbers) {
    TableRead out;
    TableText text(table, terminal);
    const QStringList cols = columns(*text.t);
    const int n = int(cols.size());
    const QString tableName = name(text.t->name);
    auto unreadable = [&](const QString& why) {
        out.problem = QStringLiteral("La base de datos de la terminal %1 no se puede leer: tabla %2: %3")
                          .arg(terminalName, tableName, why);
        return out;
    };
    terminalfiles::Sqlite db;
    if (!db.open(file, terminalfiles::Sqlite::ReadOnly | terminalfiles::Sqlite::FollowLinks, 0)) return unreadable(db.error().message);
    terminalfiles::SqliteStatement query(db, readStatement(cols, tableName, numbers));
    if (query.ok()) db.scanning();
    std::vector<terminalfiles::SqliteValue> values(size_t(query.columns()));
    while (query.next()) {
        query.row(values.data());
        text.startRow();
        for (int c = 0; c < n; ++c) {
            const DayColumn& column = text.t->columns[size_t(c)];
            text.rows += '\t';
            const qsizetype at = text.rows.size();
            const terminalfiles::SqliteValue& value = values[size_t(c)];
            bool taken = false;
            if (value.type == terminalfiles::SqliteValue::Type::Text) {
                const std::optional<QLatin1StringView> ascii = asciiText(value.bytes);
                taken = ascii ? appendExactText(text.rows, *ascii, column.form)
                              : appendExactText(text.rows, query.value(c, value), column.form);
            } else if (value.type != terminalfiles::SqliteValue::Type::Null || column.role != ColumnRole::Key) {
                taken = appendExactText(text.rows, query.value(c, value), column.form);
            }
            if (!taken) {
                const QVariant raw = query.value(c);
                const DayValue v = readDayValue(raw, column.form);
                QString problem = v.problem;
                if (problem.isEmpty() && v.null && column.role == ColumnRole::Key)
                    problem = QStringLiteral("está vacío y es parte de la clave");
                if (!problem.isEmpty()) {
                    QStringList key;
                    for (int k = 0; k < n; ++k)
                        if (text.t->columns[size_t(k)].role == ColumnRole::Key)
                            key << cols[k] + u' ' + shownValue(query.value(k));
                    out.problem = QStringLiteral("La terminal %1 tiene en %2 (%3) un valor que no se puede importar: "
                                                 "%4 \"%5\" %6")
                                      .arg(terminalName, tableName, key.join(QStringLiteral(", ")), cols[c],
                                           shownValue(raw), problem);
                    return out;
                }
                appendCopyText(text.rows, v);
            }
            text.noted(c, at);
        }
        text.endRow();
    }
    if (!query.ok()) return unreadable(db.error().message);
    // Sorted here, on the table's own thread, so that repeated keys are found by merging.
    std::sort(text.keys.begin(), text.keys.end());
    out.text = std::move(text);
    return out;
}

}  // namespace

DayTablesRead::DayTablesRead(const QString& file, int id, const QString& terminalName, const NewNumbers& numbers)
    : tables_(std::make_unique<Tables>()) {
    for (const Group& g : groups(numbers)) {
        tables_->groups.insert(g.number, g.now);
        // The rows imported under the new number the sale took before are the group's, as imported.
        const std::optional<qint64> was = groupOrder(g.day, numbers.brought.value(g.number)).number;
        if (was && *was != g.number) tables_->groups.insert(*was, g.now);
    }
    // Every table read at once, each on a thread of its own.
    for (int ti = 0; ti < kTables; ++ti)
        tables_->reading[ti] = std::async(std::launch::async, readTable, file, ti, id, terminalName, numbers);
}

DayTablesRead::~DayTablesRead() = default;
DayTablesRead::DayTablesRead(DayTablesRead&&) noexcept = default;
DayTablesRead& DayTablesRead::operator=(DayTablesRead&&) noexcept = default;

}  // namespace dayclose
