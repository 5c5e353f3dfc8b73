#include "dayclose/DayImport.h"

#include "dayclose/DayRecord.h"
#include "dayclose/DayTables.h"
#include "dayclose/DayValues.h"
#include "dayclose/TerminalBuild.h"
#include "terminalfiles/Sqlite.h"

#include <QSqlQuery>
#include <QtEndian>
#include <algorithm>
#include <charconv>
#include <future>
#include <optional>

namespace dayclose {

using centraldb::DbException;

namespace {

constexpr int kTables = int(std::size(kDayTables));
// The bytes of rows sent to the server at a time.
constexpr qsizetype kBlock = 256 * 1024;
// The sold lines' cancellation type: a line that has one is a cancelled line.
const char* const kCancelled = "ID_Tipo_Anulacion";

int runNumber() {
    static int n = 0;
    return ++n;
}

QString name(const char* text) { return QString::fromLatin1(text); }

int tableIndex(const char* table) {
    for (int i = 0; i < kTables; ++i)
        if (QLatin1String(kDayTables[i].name) == QLatin1String(table)) return i;
    return -1;
}

QStringList columns(const DayTable& t, std::initializer_list<ColumnRole> roles = {}) {
    QStringList out;
    for (const DayColumn& c : t.columns)
        if (roles.size() == 0 || std::find(roles.begin(), roles.end(), c.role) != roles.end()) out << name(c.name);
    return out;
}

// Each column prefixed ("s.ID_Comanda"), joined by `separator`.
QString qualified(const QStringList& cols, const QString& prefix, const QString& separator = QStringLiteral(","),
                  const QString& suffix = QString()) {
    QStringList out;
    for (const QString& c : cols) out << prefix + c + suffix;
    return out.join(separator);
}

// SQL text naming the values of the columns: "'ID_Comanda ' || COALESCE(s.ID_Comanda::text,'NULL') || ', ' || ...".
QString described(const QStringList& cols, const QString& prefix) {
    QStringList parts;
    for (const QString& c : cols)
        parts << QStringLiteral("'%1 ' || COALESCE(%2%1::text, 'NULL')").arg(c, prefix);
    return parts.join(QStringLiteral(" || ', ' || "));
}

QString names(const QList<int>& ids, const QMap<int, QString>& byId) {
    QStringList out;
    for (int id : ids) out << byId.value(id, QString::number(id));
    if (out.size() < 2) return out.join(QString());
    const QString last = out.takeLast();
    return out.join(QStringLiteral(", ")) + QStringLiteral(" y ") + last;
}

QString andMore(qint64 more) {
    return more > 0 ? QStringLiteral(" (y %1 más)").arg(more) : QString();
}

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

// A sum in units of 1/10000 as numeric(19,4) text: "-12.3400", "0.0000".
QString amountText(qint64 units) {
    const quint64 magnitude = units < 0 ? 0 - quint64(units) : quint64(units);
    return QStringLiteral("%1%2.%3")
        .arg(units < 0 ? QStringLiteral("-") : QString())
        .arg(magnitude / 10000)
        .arg(magnitude % 10000, 4, 10, QLatin1Char('0'));
}

// A number in network byte order, as COPY's binary form writes it.
template <typename Number>
void appendBigEndian(QByteArray& out, Number n) {
    const Number big = qToBigEndian(n);
    out.append(reinterpret_cast<const char*>(&big), sizeof big);
}

// A list of numbers as a PostgreSQL array literal, bound as one value: "{1,2,3}".
template <typename List>
QString arrayText(const List& numbers) {
    QStringList out;
    for (const auto n : numbers) out << QString::number(n);
    return u'{' + out.join(u',') + u'}';
}

}  // namespace

void NewNumbers::add(const NewNumbers& more) {
    for (const auto& [mine, theirs] : {std::pair{&orders, &more.orders}, std::pair{&payments, &more.payments},
                                       std::pair{&lines, &more.lines}})
        for (auto it = theirs->cbegin(); it != theirs->cend(); ++it)
            if (!mine->contains(it.key())) mine->insert(it.key(), it.value());
    owned.unite(more.owned);
    apart.unite(more.apart);
}

QByteArray NewNumbers::text() const {
    QByteArray out;
    for (const auto& [kind, map] : {std::pair{'C', &orders}, std::pair{'P', &payments}, std::pair{'L', &lines}})
        for (auto it = map->cbegin(); it != map->cend(); ++it)
            out += kind + QByteArray("\t") + QByteArray::number(it.key()) + '\t' + QByteArray::number(it.value()) + '\n';
    QList<qint64> own(owned.cbegin(), owned.cend());
    std::sort(own.begin(), own.end());
    for (qsizetype i = 0; i < own.size();) {
        qsizetype j = i;
        while (j + 1 < own.size() && own[j + 1] == own[j] + 1) ++j;
        out += "T\t" + QByteArray::number(own[i]) + '\t' + QByteArray::number(own[j]) + '\n';
        i = j + 1;
    }
    return out;
}

NewNumbers NewNumbers::fromText(QByteArrayView text) {
    NewNumbers out;
    for (const QByteArrayView line : QByteArray::fromRawData(text.data(), text.size()).split('\n')) {
        const QList<QByteArray> parts = line.toByteArray().split('\t');
        if (parts.size() != 3 || parts[0].size() != 1) continue;
        bool oldOk = false, newOk = false;
        const qint64 number = parts[1].toLongLong(&oldOk), now = parts[2].toLongLong(&newOk);
        if (!oldOk || !newOk) continue;
        if (parts[0] == "T") {
            for (qint64 n = number; n <= now; ++n) out.owned.insert(n);
            continue;
        }
        QMap<qint64, qint64>* map = parts[0] == "C" ? &out.orders : parts[0] == "P" ? &out.payments
                                  : parts[0] == "L" ? &out.lines : nullptr;
        if (map) map->insert(number, now);
    }
    return out;
}

qint64 NewNumbers::lowest(QMap<qint64, qint64> NewNumbers::*kind) const {
    qint64 low = 0;
    const QMap<qint64, qint64>& map = this->*kind;
    for (auto it = map.cbegin(); it != map.cend(); ++it) low = std::min({low, it.key(), it.value()});
    if (kind == &NewNumbers::orders)
        for (const qint64 n : owned) low = std::min(low, n);
    return low;
}

qint64 NewNumbers::highestOld(QMap<qint64, qint64> NewNumbers::*kind) const {
    const QMap<qint64, qint64>& map = this->*kind;
    return map.isEmpty() ? 0 : std::max<qint64>(0, map.lastKey());
}

QStringList NewNumbers::told(const QString& terminal) const {
    QStringList out;
    for (const auto& [what, map] : {std::pair{"comanda", &orders}, std::pair{"pago", &payments},
                                    std::pair{"renglón vendido", &lines}})
        for (auto it = map->cbegin(); it != map->cend(); ++it) {
            if (map == &orders && apart.contains(it.key()))
                out << QStringLiteral("%1: cuentas, renglones o pagos de la comanda %2, que no está en su base de datos ni "
                                      "es suya en la base central, ahora comanda %3, aparte")
                           .arg(terminal).arg(it.key()).arg(it.value());
            else
                out << QStringLiteral("%1: %2 %3, ahora %4").arg(terminal, QString::fromUtf8(what)).arg(it.key()).arg(it.value());
        }
    return out;
}

DayImport::DayImport(centraldb::DbConnection& central) : central_(central), staged_(kTables) {
    const int run = runNumber();
    try {
        for (const DayTable& t : kDayTables) {
            const QString table = QStringLiteral("Tmp_Dia_%1_%2").arg(run).arg(name(t.name));
            // The central table's columns and types, the terminal the row comes from and whether
            // the central table already has the row's key.
            central_.execute(QStringLiteral("CREATE TEMP TABLE %1 (Terminal_Origen integer NOT NULL, "
                                            "Existente boolean NOT NULL DEFAULT false, LIKE %2)")
                                 .arg(table, name(t.name)));
            created_ << table;
            staging_ << table;
        }
        // Each terminal's rows of each table as read, sent while the terminals are collected, so that
        // the import's transaction records them (Fin_Dia_Importado) without sending them again.
        read_ = QStringLiteral("Tmp_Dia_%1_Leido").arg(run);
        // Its texts compressed the server's fastest way (LZ4, when the server has it); the import
        // records them in Fin_Dia_Importado as they are.
        QSqlQuery lz4 = central_.select(QStringLiteral(
            "SELECT 'lz4'=ANY(enumvals) FROM pg_catalog.pg_settings WHERE name='default_toast_compression'"));
        central_.execute(QStringLiteral("CREATE TEMP TABLE %1 (ID_Terminal integer NOT NULL, Tabla text NOT NULL, "
                                        "Filas text %2NOT NULL)")
                             .arg(read_, lz4.next() && lz4.value(0).toBool() ? QStringLiteral("COMPRESSION lz4 ")
                                                                              : QString()));
        created_ << read_;
        counts_ = QStringLiteral("Tmp_Conciliacion_%1").arg(run);
        central_.execute(QStringLiteral("CREATE TEMP TABLE %1 (ID_Terminal Int,Nombre_Term text,RegistrosPXC Int,"
                                        "RegistrosCta Int,RegistrosCmd Int,RegistrosP Int,RegistrosCt Int,"
                                        "RegistrosM Int,RegistrosIXC Int,RegistrosA Int)")
                             .arg(counts_));
        created_ << counts_;
        sums_ = QStringLiteral("Tmp_Conciliacion_Montos_%1").arg(run);
        central_.execute(QStringLiteral("CREATE TEMP TABLE %1 (ID_Terminal Int,Nombre_Term text,TotalPXC NUMERIC(19,4),"
                                        "TotalCta NUMERIC(19,4),TotalPago NUMERIC(19,4),TotalCtesia NUMERIC(19,4),"
                                        "TotalMod NUMERIC(19,4),TotalIXC NUMERIC(19,4))")
                             .arg(sums_));
        created_ << sums_;
    } catch (const DbException&) {
        drop();
        throw;
    }
}

DayImport::~DayImport() { drop(); }

void DayImport::drop() {
    for (const QString& table : std::as_const(created_)) {
        try {
            central_.execute(QStringLiteral("DROP TABLE IF EXISTS ") + table);
        } catch (const DbException&) {
            // A temporary table goes with the session anyway.
        }
    }
    created_.clear();
}

namespace {

// The kinds of number that name a sale's parts: orders, payments, sold lines.
constexpr int kOrderNumbers = 0, kPaymentNumbers = 1, kLineNumbers = 2;
int numberKind(const QString& column) {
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
    explicit TableText(int table, int terminal) : t(&kDayTables[table]), origin(QByteArray::number(terminal)) {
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
    const DayTable* t;
    QByteArray origin;
    int firstKey = -1, summed = -1, cancelled = -1, orderColumn = -1;
    std::vector<int> named;   // per column, the kind of number it names (-1: none)
    QByteArray rows;
    std::vector<quint64> keys;
    std::optional<std::pair<qint64, qint64>> range;
    qint64 count = 0, units = 0, cancelledLines = 0;
    qint64 lowest[3] = {0, 0, 0};
    std::vector<qint64> orders;   // the order number of each row (its own, or the one it names)
    bool exact = true;
    quint64 hash = kHashStart;

    void startRow() { rows += origin; }
    // After a value (its exact text written from `at`).
    void noted(int c, qsizetype at) {
        const QByteArrayView text = QByteArrayView(rows).sliced(at);
        if (c == summed && exact) exact = addAmount(units, text);
        if (c == cancelled && text != "\\N") ++cancelledLines;
        if (const int kind = named[size_t(c)]; kind >= 0 && text != "\\N") {
            qint64 number = 0;
            std::from_chars(text.data(), text.data() + text.size(), number);
            lowest[kind] = std::min(lowest[kind], number);
            if (c == orderColumn) orders.push_back(number);
        }
        if (t->columns[size_t(c)].role != ColumnRole::Key) return;
        hash = keyHash(hash, text);
        if (c != firstKey) return;
        qint64 first = 0;
        std::from_chars(text.data(), text.data() + text.size(), first);
        range = range ? std::pair(std::min(range->first, first), std::max(range->second, first)) : std::pair(first, first);
    }
    void endRow() {
        ++count;
        keys.push_back(hash);
        hash = kHashStart;
        rows += '\n';
    }
};

// One day table of one terminal as staging sends it, or why it cannot be imported.
struct TableRead {
    std::optional<TableText> text;
    QString problem;
};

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
    return (with.isEmpty() ? QString() : QStringLiteral("WITH ") + with.join(u',') + u' ') +
           QStringLiteral("SELECT %1 FROM %2").arg(select.join(u','), table);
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

struct DayTablesRead::Tables {
    std::future<TableRead> reading[kTables];
};

DayTablesRead::DayTablesRead(const QString& file, int id, const QString& terminalName, const NewNumbers& numbers)
    : tables_(std::make_unique<Tables>()) {
    // Every table read at once, each on a thread of its own.
    for (int ti = 0; ti < kTables; ++ti)
        tables_->reading[ti] = std::async(std::launch::async, readTable, file, ti, id, terminalName, numbers);
}

DayTablesRead::~DayTablesRead() = default;
DayTablesRead::DayTablesRead(DayTablesRead&&) noexcept = default;
DayTablesRead& DayTablesRead::operator=(DayTablesRead&&) noexcept = default;

QString DayImport::stage(DayTablesRead tables, int id, const std::function<void(qint64)>& progress) {
    qint64 read = 0;
    std::optional<TableText> staged[kTables];
    // Each table, as soon as it is read, goes to the server as the import records them (one text
    // per table, in a temporary table) while the tables after it are still read. The rows stay
    // here until a statement on the staging tables needs them (sendStaged): the central tables take
    // them straight from here when they are new.
    // In COPY's binary form, so that the texts go as they are, neither escaped here nor read back
    // by the server.
    std::optional<centraldb::DbConnection::Copy> kept;
    kept.emplace(central_, read_, QStringList{QStringLiteral("ID_Terminal"), QStringLiteral("Tabla"), QStringLiteral("Filas")},
                 true);
    kept->add(QByteArray("PGCOPY\n\xff\r\n\0", 11) + QByteArray(8, '\0'));   // the signature, no flags, no extension
    auto keep = [&](int ti, const QByteArray& rows) {
        QByteArray row;
        const QByteArrayView table(kDayTables[ti].name);
        appendBigEndian<qint16>(row, 3);
        appendBigEndian<qint32>(row, 4);
        appendBigEndian<qint32>(row, id);
        appendBigEndian<qint32>(row, qint32(table.size()));
        row.append(table);
        appendBigEndian<qint32>(row, qint32(rows.size()));
        kept->add(row);
        kept->add(rows);
    };
    for (int ti = 0; ti < kTables; ++ti) {
        TableRead table = tables.tables_->reading[ti].get();
        if (!table.text) {
            // Nothing of the terminal is kept when one of its tables cannot be read.
            kept.reset();
            central_.execute(QStringLiteral("DELETE FROM %1 WHERE ID_Terminal=?").arg(read_), {id});
            return table.problem;
        }
        keep(ti, table.text->rows);
        read += table.text->count;
        if (progress) progress(read);
        staged[ti] = std::move(table.text);
    }
    kept->add(QByteArray("\xff\xff", 2));   // the trailer
    kept->finish();
    // What staging noted of the terminal's rows counts once all of them are staged.
    for (int ti = 0; ti < kTables; ++ti) {
        TableText& text = *staged[ti];
        Staged& known = staged_[size_t(ti)];
        known.keys.push_back(std::move(text.keys));
        known.texts[id] += text.rows;
        Tally& tally = known.tallies[id];
        tally.rows += text.count;
        tally.cancelled += text.cancelledLines;
        tally.exact = tally.exact && text.exact && !__builtin_add_overflow(tally.units, text.units, &tally.units);
        if (!text.range) continue;
        const auto it = known.ranges.constFind(id);
        known.ranges.insert(id, it == known.ranges.cend() ? *text.range
                                                          : std::pair(std::min(it->first, text.range->first),
                                                                      std::max(it->second, text.range->second)));
    }
    // Its orders, the orders its other rows name that are not among them, and the lowest numbers named.
    std::vector<qint64>& own = orders_[id];
    own.insert(own.end(), staged[0]->orders.cbegin(), staged[0]->orders.cend());
    std::sort(own.begin(), own.end());
    QSet<qint64>& named = named_[id];
    for (int ti = 0; ti < kTables; ++ti) {
        for (int kind = 0; kind < 3; ++kind) lowestNamed_[kind] = std::min(lowestNamed_[kind], staged[ti]->lowest[kind]);
        if (ti == 0) continue;
        for (const qint64 n : staged[ti]->orders)
            if (!std::binary_search(own.cbegin(), own.cend(), n)) named.insert(n);
    }
    if (progress) progress(read);
    return QString();
}

QList<qint64> DayImport::stagedOrders(int id) const {
    const std::vector<qint64> own = orders_.value(id);
    return QList<qint64>(own.cbegin(), own.cend());
}

void DayImport::sendStaged(int table) {
    Staged& known = staged_[size_t(table)];
    QList<int> waiting;
    for (auto it = known.texts.cbegin(); it != known.texts.cend(); ++it)
        if (!known.sent.contains(it.key())) waiting << it.key();
    if (waiting.isEmpty()) return;
    centraldb::DbConnection::Copy copy(central_, staging_[table],
                                      QStringList(QStringLiteral("Terminal_Origen")) + columns(kDayTables[table]));
    for (int id : std::as_const(waiting)) {
        const QByteArray& all = known.texts[id];
        for (qsizetype at = 0; at < all.size(); at += kBlock)
            copy.add(QByteArray::fromRawData(all.constData() + at, std::min(kBlock, all.size() - at)));
    }
    copy.finish();
    for (int id : std::as_const(waiting)) known.sent.insert(id);
}

bool DayImport::mayRepeat(int table) {
    // Each terminal's keys come sorted: merged one terminal after another.
    std::vector<quint64> keys;
    size_t all = 0;
    for (const std::vector<quint64>& terminal : staged_[size_t(table)].keys) all += terminal.size();
    keys.reserve(all);
    for (const std::vector<quint64>& terminal : staged_[size_t(table)].keys) {
        const auto middle = keys.insert(keys.end(), terminal.cbegin(), terminal.cend());
        std::inplace_merge(keys.begin(), middle, keys.end());
    }
    return std::adjacent_find(keys.cbegin(), keys.cend()) != keys.cend();
}

bool DayImport::centralMayHold(int table, const QList<int>& terminals) {
    const DayTable& t = kDayTables[table];
    return centralMayName(table, terminals, {{name(t.name), columns(t, {ColumnRole::Key}).first()}});
}

bool DayImport::centralMayName(int table, const QList<int>& terminals, const QList<std::pair<QString, QString>>& where) {
    QList<qint64> low, high;
    const auto& ranges = staged_[size_t(table)].ranges;
    for (int id : terminals) {
        const auto it = ranges.constFind(id);
        if (it == ranges.cend()) continue;
        low << it->first;
        high << it->second;
    }
    if (low.isEmpty()) return false;
    QStringList any;
    for (const auto& [central, column] : where)
        any << QStringLiteral("EXISTS (SELECT 1 FROM %1 c WHERE c.%2 BETWEEN r.lo AND r.hi)").arg(central, column);
    QSqlQuery q = central_.select(QStringLiteral("SELECT EXISTS (SELECT 1 FROM unnest(?::bigint[],?::bigint[]) r(lo,hi) "
                                                 "WHERE %1)")
                                      .arg(any.join(QStringLiteral(" OR "))),
                                  {arrayText(low), arrayText(high)});
    return !q.next() || q.value(0).toBool();
}

QMap<int, DayMeasures> DayImport::recordMeasures(const QMap<int, QString>& names) {
    QMap<int, DayMeasures> out;
    for (auto it = names.cbegin(); it != names.cend(); ++it) out.insert(it.key(), DayMeasures{});
    for (int ti = 0; ti < kTables; ++ti) {
        const DayTable& t = kDayTables[ti];
        const bool sold = QLatin1String(t.name) == QLatin1String("ProductosXCuenta");
        // As staging counted and summed them; the server sums a table whose sum staging could not.
        const QMap<int, Tally>& tallies = staged_[size_t(ti)].tallies;
        if (std::all_of(tallies.cbegin(), tallies.cend(), [](const Tally& tally) { return tally.exact; })) {
            for (auto m = out.begin(); m != out.end(); ++m) {
                const Tally tally = tallies.value(m.key());
                m->rows[ti] = tally.rows;
                if (t.summed) m->sums[ti] = amountText(tally.units);
                if (sold) m->cancelled = tally.cancelled;
            }
            continue;
        }
        sendStaged(ti);
        QString sql = QStringLiteral("SELECT Terminal_Origen,COUNT(*),") +
                      (t.summed ? QStringLiteral("COALESCE(SUM(%1),0)::numeric(19,4)::text").arg(name(t.summed))
                                : QStringLiteral("''")) +
                      (sold ? QStringLiteral(",COUNT(%1)").arg(name(kCancelled)) : QStringLiteral(",0")) +
                      QStringLiteral(" FROM %1 GROUP BY Terminal_Origen").arg(staging_[ti]);
        QSqlQuery q = central_.select(sql);
        while (q.next()) {
            auto m = out.find(q.value(0).toInt());
            if (m == out.end()) continue;
            m->rows[ti] = q.value(1).toLongLong();
            m->sums[ti] = q.value(2).toString();
            if (sold) m->cancelled = q.value(3).toLongLong();
        }
        if (t.summed)
            for (DayMeasures& m : out)
                if (m.sums[ti].isEmpty()) m.sums[ti] = QStringLiteral("0.0000");
    }
    // One row per terminal in each reconciliation table, values bound.
    for (auto it = out.cbegin(); it != out.cend(); ++it) {
        const DayMeasures& m = it.value();
        const QVariant id = it.key();
        const QVariant terminal = names.value(it.key());
        central_.execute(QStringLiteral("INSERT INTO %1 (ID_Terminal,Nombre_Term,RegistrosPXC,RegistrosCta,RegistrosCmd,"
                                        "RegistrosP,RegistrosCt,RegistrosM,RegistrosIXC,RegistrosA) "
                                        "VALUES (?,?,?,?,?,?,?,?,?,?)").arg(counts_),
                         {id, terminal, m.rows[2], m.rows[1], m.rows[0], m.rows[6], m.rows[3], m.rows[5], m.rows[4],
                          m.cancelled});
        central_.execute(QStringLiteral("INSERT INTO %1 (ID_Terminal,Nombre_Term,TotalPXC,TotalCta,TotalPago,TotalCtesia,"
                                        "TotalMod,TotalIXC) VALUES (?,?,?,?,?,?,?,?)").arg(sums_),
                         {id, terminal, m.sums[2], m.sums[1], m.sums[6], m.sums[3], m.sums[5], m.sums[4]});
    }
    return out;
}

DayMeasures DayImport::centralMeasures(const QString& closedDay) {
    // Every row of the closed day, through its order's work date; sums with four decimals.
    struct Measure {
        int table;   // index in kDayTables; -1: the cancelled lines
        const char* sql;
    };
    static const Measure measures[] = {
        {2, "SELECT COUNT(*),COALESCE(SUM(Precio_Venta),0)::numeric(19,4)::text FROM ProductosXCuenta,Comanda WHERE "
            "ProductosXCuenta.ID_Comanda=Comanda.ID_Comanda AND Fecha_Trabajo=?"},
        {0, "SELECT COUNT(*),'' FROM Comanda WHERE Fecha_Trabajo=?"},
        {1, "SELECT COUNT(*),COALESCE(SUM(Total),0)::numeric(19,4)::text FROM Cuenta,Comanda WHERE Cuenta.ID_Comanda=Comanda.ID_Comanda AND "
            "Fecha_Trabajo=?"},
        {6, "SELECT COUNT(*),COALESCE(SUM(Monto_Pago),0)::numeric(19,4)::text FROM Pago,Comanda WHERE Pago.ID_Comanda=Comanda.ID_Comanda AND "
            "Fecha_Trabajo=?"},
        {3, "SELECT COUNT(*),COALESCE(SUM(Monto),0)::numeric(19,4)::text FROM Cortesia,ProductosXCuenta,Comanda WHERE "
            "Cortesia.ID_ProductosXCuenta=ProductosXCuenta.ID_ProductosXCuenta AND "
            "ProductosXCuenta.ID_Comanda=Comanda.ID_Comanda AND Fecha_Trabajo=?"},
        {5, "SELECT COUNT(*),COALESCE(SUM(Precio_Modificador),0)::numeric(19,4)::text FROM Modificador,ProductosXCuenta,Comanda WHERE "
            "Modificador.ID_ProductosXCuenta=ProductosXCuenta.ID_ProductosXCuenta AND "
            "ProductosXCuenta.ID_Comanda=Comanda.ID_Comanda AND Fecha_Trabajo=?"},
        {4, "SELECT COUNT(*),COALESCE(SUM(Monto_ImpuestosXCuenta),0)::numeric(19,4)::text FROM ImpuestosXCuenta,ProductosXCuenta,Comanda "
            "WHERE ImpuestosXCuenta.ID_ProductosXCuenta=ProductosXCuenta.ID_ProductosXCuenta AND "
            "ProductosXCuenta.ID_Comanda=Comanda.ID_Comanda AND Fecha_Trabajo=?"},
        {-1, "SELECT COUNT(*),'' FROM ProductosXCuenta,Comanda WHERE ProductosXCuenta.ID_Comanda=Comanda.ID_Comanda AND "
             "NOT ID_Tipo_Anulacion IS NULL AND Fecha_Trabajo=?"},
    };
    DayMeasures m;
    for (const Measure& measure : measures) {
        QSqlQuery q = central_.select(QString::fromLatin1(measure.sql), {closedDay});
        const qint64 count = q.next() ? q.value(0).toLongLong() : 0;
        if (measure.table < 0) {
            m.cancelled = count;
            continue;
        }
        m.rows[measure.table] = count;
        m.sums[measure.table] = q.value(1).toString();   // exact, four decimals, as the staged sums
    }
    return m;
}

QList<DayConflict> DayImport::conflicts(const QMap<int, QString>& byId) {
    QList<DayConflict> out;
    // The first key of each kind of conflict and how many more there are.
    struct Found {
        QList<int> terminals;
        QString text;
        qint64 more = -1;
        bool central = false;
    };
    for (int ti = 0; ti < kTables; ++ti) {
        const DayTable& t = kDayTables[ti];
        const QString table = name(t.name);
        const QStringList keys = columns(t, {ColumnRole::Key});
        const QStringList identity = columns(t, {ColumnRole::Identity});
        QMap<QString, Found> found;

        // A key staged more than once: by two terminals, or twice by one (looked at closer only
        // when there is one).
        const bool mayBeRepeated = mayRepeat(ti);
        const bool mayBeCentral = !identity.isEmpty() && centralMayHold(ti, staged_[size_t(ti)].ranges.keys());
        if (mayBeRepeated || mayBeCentral) sendStaged(ti);
        bool repeated = false;
        if (mayBeRepeated) {
            QSqlQuery any = central_.select(QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1 GROUP BY %2 HAVING COUNT(*)>1)")
                                                .arg(staging_[ti], keys.join(u',')));
            repeated = any.next() && any.value(0).toBool();
        }
        QSqlQuery twice = !repeated ? QSqlQuery() : central_.select(
            QStringLiteral("SELECT s.Terminal_Origen,%1 FROM %2 s WHERE (%3) IN (SELECT %3 FROM %2 GROUP BY %3 "
                           "HAVING COUNT(*)>1) ORDER BY %4,s.Terminal_Origen")
                .arg(described(keys, QStringLiteral("s.")), staging_[ti], keys.join(u','),
                     qualified(keys, QStringLiteral("s."))));
        auto duplicate = [&](const QList<int>& terminals, const QString& key) {
            QStringList group;
            for (int id : terminals) group << QString::number(id);
            Found& f = found[QStringLiteral("d") + group.join(u',')];
            if (++f.more > 0) return;
            f.terminals = terminals;
            f.text = terminals.size() == 1
                         ? QStringLiteral("La terminal %1 trae dos veces el registro de %2 (%3)")
                               .arg(names(terminals, byId), table, key)
                         : QStringLiteral("Las terminales %1 traen el mismo registro de %2 (%3)")
                               .arg(names(terminals, byId), table, key);
        };
        QString key;
        QList<int> terminals;
        while (twice.next()) {
            if (twice.value(1).toString() != key) {
                if (!terminals.isEmpty()) duplicate(terminals, key);
                key = twice.value(1).toString();
                terminals.clear();
            }
            const int id = twice.value(0).toInt();
            if (!terminals.contains(id)) terminals << id;
        }
        if (!terminals.isEmpty()) duplicate(terminals, key);

        // A key whose central row is another sale. Each staged row looks its key up in the central
        // table's key (OFFSET 0 keeps the look-up per row), so that the central tables, which keep
        // every past day, are never read whole; not at all when no central key is in the terminals'
        // ranges.
        if (mayBeCentral) {
            QStringList join;
            for (const QString& k : keys) join << QStringLiteral("c.%1=s.%1").arg(k);
            QSqlQuery other = central_.select(
                QStringLiteral("SELECT s.Terminal_Origen,%1,%2,%3 FROM %4 s CROSS JOIN LATERAL (SELECT %9 FROM %5 c "
                               "WHERE %6 OFFSET 0) c WHERE ROW(%7) IS DISTINCT FROM ROW(%8) ORDER BY s.Terminal_Origen,%10")
                    .arg(described(keys, QStringLiteral("s.")), described(identity, QStringLiteral("s.")),
                         described(identity, QStringLiteral("c.")), staging_[ti], table, join.join(QStringLiteral(" AND ")),
                         qualified(identity, QStringLiteral("s.")), qualified(identity, QStringLiteral("c.")),
                         qualified(identity, QStringLiteral("c.")), qualified(keys, QStringLiteral("s."))));
            while (other.next()) {
                const int terminal = other.value(0).toInt();
                Found& f = found[QStringLiteral("c%1").arg(terminal)];
                if (++f.more > 0) continue;
                f.terminals = {terminal};
                f.central = true;
                f.text = QStringLiteral("La terminal %1 trae el registro de %2 (%3) de %4, que en la base central ya es de %5")
                             .arg(byId.value(terminal), table, other.value(1).toString(), other.value(2).toString(),
                                  other.value(3).toString());
            }
        }
        for (const Found& f : std::as_const(found)) out.append({f.terminals, f.text + andMore(f.more), table, f.central});
    }
    return out;
}

QMap<int, NewNumbers> DayImport::numberClashes(const QMap<int, NewNumbers>& kept) {
    QMap<int, NewNumbers> out;
    const int orders = tableIndex("Comanda"), lines = tableIndex("ProductosXCuenta"), payments = tableIndex("Pago");
    const QList<int> ids = staged_[size_t(orders)].texts.keys();
    if (ids.isEmpty()) return out;
    const QString terminals = arrayText(ids);
    // The orders each staged terminal brought, by the numbers they go by centrally: those imported of
    // its file (not replaced since: an order row of the file it has now is one of these or a new
    // sale), and with them those kept as its own and given it as new numbers (a row naming an order
    // that is not in its file is its own sale's only when the order is one of these). Read once,
    // when a question needs them.
    struct Brought {
        QSet<qint64> imported;
        QSet<qint64> all;
    };
    std::optional<QMap<int, Brought>> brought;
    auto broughtBy = [&](int terminal) -> const Brought& {
        if (!brought) {
            brought.emplace();
            // Each row as recorded: the terminal, then the order's number.
            for (const QByteArray& text : DayRecord(central_).imported(terminals, name(kDayTables[orders].name)))
                for (const QByteArrayView row : QByteArray::fromRawData(text.constData(), text.size()).split('\n')) {
                    const QList<QByteArray> parts = row.toByteArray().split('\t');
                    if (parts.size() < 2) continue;
                    bool ok = false, numberOk = false;
                    const int id = parts[0].toInt(&ok);
                    const qint64 n = parts[1].toLongLong(&numberOk);
                    if (ok && numberOk) (*brought)[id].imported.insert(n);
                }
            for (int id : ids) {
                Brought& b = (*brought)[id];
                const NewNumbers numbers = kept.value(id);
                b.all = b.imported;
                b.all.unite(numbers.owned);
                for (const qint64 n : numbers.orders) b.all.insert(n);
            }
        }
        return (*brought)[terminal];
    };
    // Each number that more than one terminal stages or the central table holds: the terminals
    // staging it, and whether the central row under it is that terminal's own sale.
    struct Holder {
        int terminal = 0;
        bool same = false;
    };
    struct Numbers {
        QMap<qint64, QList<Holder>> holders;
        QSet<qint64> central;
        void add(int terminal, qint64 number, bool same) {
            QList<Holder>& list = holders[number];
            const auto it = std::find_if(list.begin(), list.end(), [&](const Holder& h) { return h.terminal == terminal; });
            if (it == list.end()) list.append({terminal, same});
            else it->same = it->same || same;
        }
        // Every holder but the one that keeps the number (the one whose sale the central row is;
        // none when it is another sale; the lowest terminal when no central row has it).
        void yield(const std::function<void(int terminal, qint64 number)>& renumber) const {
            for (auto it = holders.cbegin(); it != holders.cend(); ++it) {
                QList<Holder> list = it.value();
                std::sort(list.begin(), list.end(), [](const Holder& a, const Holder& b) { return a.terminal < b.terminal; });
                int keeper = list.first().terminal;
                if (central.contains(it.key())) {
                    const auto own = std::find_if(list.cbegin(), list.cend(), [](const Holder& h) { return h.same; });
                    keeper = own == list.cend() ? -1 : own->terminal;
                }
                for (const Holder& h : std::as_const(list))
                    if (h.terminal != keeper) renumber(h.terminal, it.key());
            }
        }
    };
    // The numbers of the table staged by more than one terminal.
    auto repeated = [&](int table, Numbers& numbers) {
        if (!mayRepeat(table)) return;
        sendStaged(table);
        const QString key = columns(kDayTables[table], {ColumnRole::Key}).first();
        QSqlQuery q = central_.select(QStringLiteral("SELECT Terminal_Origen,%1 FROM %2 WHERE %1 IN (SELECT %1 FROM %2 "
                                                     "GROUP BY %1 HAVING COUNT(DISTINCT Terminal_Origen)>1)")
                                          .arg(key, staging_[table]));
        while (q.next()) numbers.add(q.value(0).toInt(), q.value(1).toLongLong(), false);
    };
    // Whether the order is the terminal's own and keeps its number.
    auto keeps = [&](int terminal, const QVariant& order) {
        return !order.isNull() && !out.value(terminal).orders.contains(order.toLongLong()) &&
               broughtBy(terminal).all.contains(order.toLongLong());
    };

    // Orders. Each staged order whose number the central table holds (looked up row by row, OFFSET
    // 0 keeping the look-up per row) is the terminal's own sale only when it was imported of the
    // file the terminal has now; never by the digits of its lines' keys (keys made before a
    // terminal's first close can read as another terminal's), nor by when it was opened.
    // An order number that a central bill, line or payment still names, its order row gone (deleted
    // by hand), is another sale's as well.
    Numbers orderNumbers;
    repeated(orders, orderNumbers);
    const QList<std::pair<QString, QString>> naming = {
        {QStringLiteral("Comanda"), QStringLiteral("ID_Comanda")},
        {QStringLiteral("Cuenta"), QStringLiteral("ID_Comanda")},
        {QStringLiteral("ProductosXCuenta"), QStringLiteral("ID_Comanda")},
        {QStringLiteral("Pago"), QStringLiteral("ID_comanda")}};
    if (centralMayName(orders, ids, naming)) {
        sendStaged(orders);
        QStringList named;
        for (const auto& [central, column] : naming)
            named << QStringLiteral("EXISTS (SELECT 1 FROM %1 c WHERE c.%2=s.ID_Comanda OFFSET 0)").arg(central, column);
        QSqlQuery q = central_.select(QStringLiteral("SELECT DISTINCT s.Terminal_Origen,s.ID_Comanda FROM %1 s WHERE %2")
                                          .arg(staging_[orders], named.join(QStringLiteral(" OR "))));
        while (q.next()) {
            const int terminal = q.value(0).toInt();
            const qint64 number = q.value(1).toLongLong();
            orderNumbers.central.insert(number);
            orderNumbers.add(terminal, number, broughtBy(terminal).imported.contains(number));
        }
    }
    orderNumbers.yield([&](int terminal, qint64 number) { out[terminal].orders.insert(number, 0); });
    // Bills, lines and payments naming an order that is not in their terminal's file: on its own
    // sale when the terminal brought that order, else apart, under a number of their own.
    for (int id : ids)
        for (const qint64 number : named_.value(id))
            if (!out.value(id).orders.contains(number) && !broughtBy(id).all.contains(number)) {
                out[id].orders.insert(number, 0);
                out[id].apart.insert(number);
            }

    // Payments and sold lines. Each staged one whose number the central table holds: the terminal's
    // own when it imported it before, or when the central one is of that terminal's own order that
    // keeps its number (`sameOrder`, on central row c and staged row s).
    auto ofAnOrder = [&](int table, const QString& sameOrder, QMap<qint64, qint64> NewNumbers::*kind) {
        Numbers numbers;
        repeated(table, numbers);
        if (centralMayHold(table, ids)) {
            sendStaged(table);
            const QString earlier = loadImported(table, terminals);
            const QString key = columns(kDayTables[table], {ColumnRole::Key}).first();
            QSqlQuery q = central_.select(
                QStringLiteral("SELECT s.Terminal_Origen,s.%1,s.ID_Comanda,%2,e.Terminal_Origen IS NOT NULL FROM %3 s CROSS "
                               "JOIN LATERAL (SELECT c.ID_Comanda,c.Num_Cuenta FROM %4 c WHERE c.%1=s.%1 OFFSET 0) c LEFT "
                               "JOIN (SELECT DISTINCT Terminal_Origen,%1 FROM %5) e ON e.Terminal_Origen=s.Terminal_Origen "
                               "AND e.%1=s.%1")
                    .arg(key, sameOrder, staging_[table], name(kDayTables[table].name), earlier));
            while (q.next()) {
                const int terminal = q.value(0).toInt();
                numbers.central.insert(q.value(1).toLongLong());
                numbers.add(terminal, q.value(1).toLongLong(),
                            q.value(4).toBool() || (q.value(3).toBool() && keeps(terminal, q.value(2))));
            }
        }
        numbers.yield([&](int terminal, qint64 number) { (out[terminal].*kind).insert(number, 0); });
    };
    // A payment of the same bill; two payments without an order are never one.
    ofAnOrder(payments,
              QStringLiteral("s.ID_Comanda IS NOT NULL AND (c.ID_Comanda,c.Num_Cuenta) IS NOT DISTINCT FROM "
                             "(s.ID_Comanda,s.Num_Cuenta)"),
              &NewNumbers::payments);
    // A sold line of the same order: two terminals' keys made before their first close can be one
    // ("1"+"21756", "12"+"1756").
    ofAnOrder(lines, QStringLiteral("c.ID_Comanda=s.ID_Comanda"), &NewNumbers::lines);
    if (out.isEmpty()) return out;

    // The new numbers, below every number named anywhere: in the central tables (an order's number
    // in its bills, lines and payments too, a line's in its courtesies, taxes and modifiers), staged,
    // or kept for a terminal (given already, or owned).
    static const char* const central[] = {
        "SELECT LEAST(0,(SELECT MIN(ID_Comanda) FROM Comanda),(SELECT MIN(ID_Comanda) FROM Cuenta),"
        "(SELECT MIN(ID_Comanda) FROM ProductosXCuenta),(SELECT MIN(ID_comanda) FROM Pago))",
        "SELECT LEAST(0,(SELECT MIN(ID_Pago) FROM Pago))",
        "SELECT LEAST(0,(SELECT MIN(ID_ProductosXCuenta) FROM ProductosXCuenta),(SELECT MIN(ID_ProductosXCuenta) FROM "
        "Cortesia),(SELECT MIN(ID_ProductosXCuenta) FROM ImpuestosXCuenta),(SELECT MIN(ID_ProductosXCuenta) FROM "
        "Modificador))",
    };
    auto lowest = [&](int kind, QMap<qint64, qint64> NewNumbers::*numbers) {
        QSqlQuery q = central_.select(QString::fromLatin1(central[kind]));
        qint64 low = std::min(q.next() ? q.value(0).toLongLong() : 0, lowestNamed_[kind]);
        for (const NewNumbers& n : kept) low = std::min(low, n.lowest(numbers));
        return low;
    };
    qint64 nextOrder = lowest(kOrderNumbers, &NewNumbers::orders) - 1,
           nextPayment = lowest(kPaymentNumbers, &NewNumbers::payments) - 1,
           nextLine = lowest(kLineNumbers, &NewNumbers::lines) - 1;
    for (NewNumbers& n : out) {
        for (qint64& number : n.orders) number = nextOrder--;
        for (qint64& number : n.payments) number = nextPayment--;
        for (qint64& number : n.lines) number = nextLine--;
    }
    return out;
}

qint64 DayImport::importTerminals(const QList<int>& ids, Refusal* refusal, const std::function<void(qint64)>& progress,
                                  QList<std::pair<int, QString>>* overwritten) {
    // A failure leaves the caller to roll back what this wrote, the rows sent to the staging tables
    // with it: they are sent again when needed.
    std::vector<QSet<int>> sent;
    for (const Staged& known : staged_) sent.push_back(known.sent);
    try {
        return importRows(ids, refusal, progress, overwritten);
    } catch (...) {
        for (size_t ti = 0; ti < staged_.size(); ++ti) staged_[ti].sent = sent[ti];
        throw;
    }
}

qint64 DayImport::importRows(const QList<int>& ids, Refusal* refusal, const std::function<void(qint64)>& progress,
                             QList<std::pair<int, QString>>* overwritten) {
    const QString terminals = arrayText(ids);
    qint64 written = 0;
    // Whether these terminals' rows were imported before (their files kept since): then what was
    // imported is known, row by row.
    const bool reimport = DayRecord(central_).importedBefore(terminals);
    for (int ti = 0; ti < kTables; ++ti) {
        try {
            // When no central key lies in the terminals' key ranges, every staged row is new. A file
            // imported before comes the other way whole, so that a row deleted centrally is known.
            written += !reimport && !centralMayHold(ti, ids) ? copyNewRows(ti, ids)
                                                             : upsertStaged(ti, terminals, reimport, overwritten);
            recordImported(ti, terminals, reimport);
            if (progress) progress(written);
        } catch (const DbException& e) {
            if (refusal) {
                *refusal = {name(kDayTables[ti].name), QString(), e.error().description};
                findRefusedRow(ti, terminals, *refusal);
            }
            throw;
        }
    }
    return written;
}

QString DayImport::upsertStatement(int table, const QString& rowCondition) const {
    const DayTable& t = kDayTables[table];
    const QStringList all = columns(t);
    const QStringList keys = columns(t, {ColumnRole::Key});
    const QStringList updated = columns(t, {ColumnRole::Updated});
    QStringList set;
    for (const QString& c : updated) set << QStringLiteral("%1=EXCLUDED.%1").arg(c);
    // Insert what is missing; update by the key alone what differs (compared as text, so that a
    // change of letter case is written too); leave identical rows alone.
    return QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3 s WHERE Terminal_Origen=ANY(?::integer[])%4 "
                          "ON CONFLICT (%5) DO UPDATE SET %6 WHERE ROW(%7) IS DISTINCT FROM ROW(%8)")
        .arg(name(t.name), all.join(u','), staging_[table], rowCondition, keys.join(u','), set.join(u','),
             qualified(updated, name(t.name) + u'.', QStringLiteral(","), QStringLiteral("::text")),
             qualified(updated, QStringLiteral("EXCLUDED."), QStringLiteral(","), QStringLiteral("::text")));
}

qint64 DayImport::copyNewRows(int table, const QList<int>& ids) {
    // The rows go in by COPY, as staging sent them (without the terminal's number).
    const DayTable& t = kDayTables[table];
    centraldb::DbConnection::Copy copy(central_, name(t.name), columns(t));
    QByteArray block;
    for (int id : ids) {
        const QByteArray text = staged_[size_t(table)].texts.value(id);
        for (qsizetype line = 0; line < text.size();) {
            const qsizetype tab = text.indexOf('\t', line), end = text.indexOf('\n', line) + 1;
            block.append(text.constData() + tab + 1, end - tab - 1);
            line = end;
            if (block.size() >= kBlock) {
                copy.add(block);
                block.resize(0);
            }
        }
    }
    copy.add(block);
    return copy.finish();
}

qint64 DayImport::upsertStaged(int table, const QString& terminals, bool reimport,
                               QList<std::pair<int, QString>>* overwritten) {
    const DayTable& t = kDayTables[table];
    QStringList sameKey;
    for (const QString& k : columns(t, {ColumnRole::Key})) sameKey << QStringLiteral("c.%1=s.%1").arg(k);
    // Each row looks its key up in the central table's key (OFFSET 0 keeps the look-up per row, so
    // that neither table is read whole, whatever the planner thinks of their sizes).
    sendStaged(table);
    central_.execute(QStringLiteral("UPDATE %1 s SET Existente=true WHERE s.Terminal_Origen=ANY(?::integer[]) AND "
                                    "EXISTS (SELECT 1 FROM %2 c WHERE %3 OFFSET 0)")
                         .arg(staging_[table], name(t.name), sameKey.join(QStringLiteral(" AND "))),
                     {terminals});
    const QString unchanged = reimport ? changedSinceImported(table, terminals, overwritten) : QString();
    // The rows whose key is new go in as plain inserts, but for a row imported before and deleted
    // centrally since, which stays deleted unless the terminal changed it; the others through the
    // upsert.
    qint64 written = central_.execute(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3 s WHERE "
                                                     "Terminal_Origen=ANY(?::integer[]) AND NOT Existente%4")
                                          .arg(name(t.name), columns(t).join(u','), staging_[table], unchanged),
                                      {terminals});
    written += central_.execute(upsertStatement(table, QStringLiteral(" AND Existente") + unchanged), {terminals});
    return written;
}

QString DayImport::changedSinceImported(int table, const QString& terminals, QList<std::pair<int, QString>>* overwritten) {
    const DayTable& t = kDayTables[table];
    const QString central = name(t.name);
    const QStringList keys = columns(t, {ColumnRole::Key});
    const QStringList updated = columns(t, {ColumnRole::Updated});
    // The updated values of a row, compared as text.
    auto values = [&](const QString& prefix) {
        return QStringLiteral("ROW(%1)").arg(qualified(updated, prefix, QStringLiteral(","), QStringLiteral("::text")));
    };
    const QString earlier = loadImported(table, terminals);
    QStringList sameRow{QStringLiteral("a.Terminal_Origen=s.Terminal_Origen")}, sameKey;
    for (const QString& k : keys) {
        sameRow << QStringLiteral("a.%1=s.%1").arg(k);
        sameKey << QStringLiteral("c.%1=s.%1").arg(k);
    }
    if (overwritten) {
        // Rows corrected centrally and changed by the terminal since; rows deleted centrally and
        // changed by the terminal since.
        QSqlQuery both = central_.select(
            QStringLiteral("SELECT s.Terminal_Origen,%1 FROM %2 s JOIN %3 a ON %4 LEFT JOIN %5 c ON %6 "
                           "WHERE s.Terminal_Origen=ANY(?::integer[]) AND %7 IS DISTINCT FROM %8 AND "
                           "(s.Existente AND %9 IS DISTINCT FROM %8 AND %9 IS DISTINCT FROM %7 OR "
                           "NOT s.Existente) ORDER BY s.Terminal_Origen,%10")
                .arg(described(keys, QStringLiteral("s.")), staging_[table], earlier, sameRow.join(QStringLiteral(" AND ")),
                     central, sameKey.join(QStringLiteral(" AND ")), values(QStringLiteral("s.")),
                     values(QStringLiteral("a.")), values(QStringLiteral("c.")), qualified(keys, QStringLiteral("s."))),
            {terminals});
        while (both.next())
            overwritten->append({both.value(0).toInt(), QStringLiteral("%1 (%2)").arg(central, both.value(1).toString())});
    }
    return QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM %1 a WHERE %2 AND %3 IS NOT DISTINCT FROM %4)")
        .arg(earlier, sameRow.join(QStringLiteral(" AND ")), values(QStringLiteral("a.")), values(QStringLiteral("s.")));
}

QString DayImport::loadImported(int table, const QString& terminals) {
    const DayTable& t = kDayTables[table];
    const QString earlier = staging_[table] + QStringLiteral("_Antes");
    // Made again when a rolled back transaction took it away.
    central_.execute(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS %1 (Terminal_Origen integer NOT NULL, LIKE %2)")
                         .arg(earlier, name(t.name)));
    if (!created_.contains(earlier)) created_ << earlier;
    central_.execute(QStringLiteral("TRUNCATE ") + earlier);
    // Read before the copy begins: the connection runs nothing else during a copy.
    const QList<QByteArray> rows = DayRecord(central_).imported(terminals, name(t.name));
    centraldb::DbConnection::Copy copy(central_, earlier, QStringList(QStringLiteral("Terminal_Origen")) + columns(t));
    for (const QByteArray& row : rows) copy.add(row);
    copy.finish();
    return earlier;
}

void DayImport::recordImported(int table, const QString& terminals, bool reimport) {
    DayRecord(central_).recordImported(terminals, name(kDayTables[table].name), read_, reimport);
}

void DayImport::findRefusedRow(int table, const QString& terminals, Refusal& refusal) {
    const QStringList keys = columns(kDayTables[table], {ColumnRole::Key});
    // Row by row until the one the central database refuses comes.
    sendStaged(table);
    QSqlQuery rows = central_.select(QStringLiteral("SELECT ctid::text,%1 FROM %2 WHERE Terminal_Origen=ANY(?::integer[]) "
                                                    "ORDER BY %3")
                                         .arg(described(keys, QString()), staging_[table], keys.join(u',')),
                                     {terminals});
    const QString one = upsertStatement(table, QStringLiteral(" AND ctid=?::tid"));
    while (rows.next()) {
        try {
            central_.execute(one, {terminals, rows.value(0)});
        } catch (const DbException& row) {
            refusal.key = rows.value(1).toString();
            refusal.reason = row.error().description;
            break;
        }
    }
}

}  // namespace dayclose
