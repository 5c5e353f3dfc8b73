// Staging a terminal's day and measuring it: the temporary tables of the import, each terminal's
// rows taken as they are read (sent to the server with what the import records of them, and kept
// here until a statement needs them in the staging tables, then sent by COPY), the look-ups that
// tell whether staged keys may repeat or be central already, and the reconciliation measures (each
// terminal's counts and sums as staging took them, and the closed day's in the central tables).
#include "dayclose/DayImportParts.h"

#include <QSqlQuery>
#include <QtEndian>

namespace dayclose {

using centraldb::DbException;
using namespace importparts;

namespace {

int runNumber() {
    static int n = 0;
    return ++n;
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

}  // namespace

DayImport::DayImport(centraldb::DbConnection& central) : central_(central), staged_(kTables) {
    const int run = runNumber();
    try {
        for (const DayTable& t : kDayTables) {
            const QString table = QStringLiteral("pg_temp.Tmp_Dia_%1_%2").arg(run).arg(name(t.name));
            // The central table's columns and types, the terminal the row comes from, whether the
            // central table already has the row's key and whether the row goes in when it has not
            // (comeBack).
            central_.execute(QStringLiteral("CREATE TEMP TABLE %1 (Terminal_Origen integer NOT NULL, "
                                            "Existente boolean NOT NULL DEFAULT false, Vuelve boolean NOT NULL "
                                            "DEFAULT true, LIKE %2)")
                                 .arg(table, name(t.name)));
            created_ << table;
            staging_ << table;
        }
        // Each terminal's rows of each table as read, sent while the terminals are collected, so that
        // the import's transaction records them (Fin_Dia_Importado) without sending them again.
        read_ = QStringLiteral("pg_temp.Tmp_Dia_%1_Leido").arg(run);
        // Its texts compressed the server's fastest way (LZ4, when the server has it); the import
        // records them in Fin_Dia_Importado as they are.
        QSqlQuery lz4 = central_.select(QStringLiteral(
            "SELECT 'lz4'=ANY(enumvals) FROM pg_catalog.pg_settings WHERE name='default_toast_compression'"));
        central_.execute(QStringLiteral("CREATE TEMP TABLE %1 (ID_Terminal integer NOT NULL, Tabla text NOT NULL, "
                                        "Filas text %2NOT NULL)")
                             .arg(read_, lz4.next() && lz4.value(0).toBool() ? QStringLiteral("COMPRESSION lz4 ")
                                                                              : QString()));
        created_ << read_;
        counts_ = QStringLiteral("pg_temp.Tmp_Conciliacion_%1").arg(run);
        central_.execute(QStringLiteral("CREATE TEMP TABLE %1 (ID_Terminal Int,Nombre_Term text,RegistrosPXC Int,"
                                        "RegistrosCta Int,RegistrosCmd Int,RegistrosP Int,RegistrosCt Int,"
                                        "RegistrosM Int,RegistrosIXC Int,RegistrosA Int)")
                             .arg(counts_));
        created_ << counts_;
        sums_ = QStringLiteral("pg_temp.Tmp_Conciliacion_Montos_%1").arg(run);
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
    groups_.insert(id, tables.tables_->groups);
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
    // Its orders, the orders its other rows name that are not among them, and the lowest and highest
    // numbers named.
    std::vector<qint64>& own = orders_[id];
    own.insert(own.end(), staged[0]->orders.cbegin(), staged[0]->orders.cend());
    std::sort(own.begin(), own.end());
    QSet<qint64>& named = named_[id];
    for (int ti = 0; ti < kTables; ++ti) {
        for (int kind = 0; kind < 3; ++kind) {
            lowestNamed_[kind] = std::min(lowestNamed_[kind], staged[ti]->lowest[kind]);
            highestNamed_[kind] = std::max(highestNamed_[kind], staged[ti]->highest[kind]);
        }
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

}  // namespace dayclose
