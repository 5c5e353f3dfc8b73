// Writing the staged rows into the central tables, inside the caller's transaction: each table by
// COPY when every row is new, else through a look-up of each key, plain inserts and INSERT ... ON
// CONFLICT DO UPDATE; a file imported before overwrites only the rows its terminal changed since
// (the rows both changed named); what was imported recorded (DayRecord); the row the central
// database refuses found.
#include "dayclose/DayImportParts.h"
#include "dayclose/DayRecord.h"
#include "dayclose/GroupOrders.h"

#include <QSqlQuery>

namespace dayclose {

using centraldb::DbException;
using namespace importparts;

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
    // Whether rows of the files they had before are recorded: a row a terminal writes in its new file
    // under a key its file before brought (a sale still on its screen) is compared with that row,
    // whether the central row is there or was deleted. The terminals that write under an order their
    // file before brought: their rows are compared so in every table.
    const bool earlier = DayRecord(central_).importedBefore(terminals, true);
    const QList<int> writingUnder = earlier ? writingUnderEarlierFile(ids) : QList<int>();
    // Rows compared with what was imported: which of those the central database lacks go in is decided
    // for their sale as a whole first.
    const QString writingUnderText = earlier ? arrayText(writingUnder) : QString();
    std::vector<QString> decided;
    if (reimport || !writingUnder.isEmpty()) decided = comeBack(terminals, writingUnderText);
    for (int ti = 0; ti < kTables; ++ti) {
        try {
            // When no central key lies in the terminals' key ranges, every staged row is new. A file
            // imported before comes the other way whole, and so do the rows of a terminal writing under
            // its file before, so that a row deleted centrally is known.
            written += !reimport && writingUnder.isEmpty() && !centralMayHold(ti, ids)
                           ? copyNewRows(ti, ids)
                           : upsertStaged(ti, terminals, reimport, writingUnderText,
                                          decided.empty() ? std::nullopt : std::optional(decided[size_t(ti)]), overwritten);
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
    totalGroupBills(terminals);
    return written;
}

QList<qint64> DayImport::groupsOf(const QString& terminals) const {
    QList<qint64> out;
    for (const QString& id : terminals.mid(1, terminals.size() - 2).split(u',', Qt::SkipEmptyParts))
        for (const qint64 now : groups_.value(id.toInt())) out << now;
    return out;
}

void DayImport::totalGroupBills(const QString& terminals) {
    const QList<qint64> groups = groupsOf(terminals);
    if (groups.isEmpty()) return;
    const QString total = groupBillTotal(QStringLiteral("b.ID_Comanda"), QStringLiteral("b.Num_Cuenta"));
    central_.execute(QStringLiteral("UPDATE Cuenta b SET Total=%1 WHERE b.ID_Comanda=ANY(?::integer[]) AND b.Total IS "
                                    "DISTINCT FROM %1")
                         .arg(total),
                     {arrayText(groups)});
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

void DayImport::markExisting(int table, const QString& terminals) {
    const DayTable& t = kDayTables[table];
    QStringList sameKey;
    for (const QString& k : columns(t, {ColumnRole::Key})) sameKey << QStringLiteral("c.%1=s.%1").arg(k);
    // Each row looks its key up in the central table's key (OFFSET 0 keeps the look-up per row, so
    // that neither table is read whole, whatever the planner thinks of their sizes).
    sendStaged(table);
    central_.execute(QStringLiteral("UPDATE %1 s SET Existente=EXISTS (SELECT 1 FROM %2 c WHERE %3 OFFSET 0) WHERE "
                                    "s.Terminal_Origen=ANY(?::integer[])")
                         .arg(staging_[table], name(t.name), sameKey.join(QStringLiteral(" AND "))),
                     {terminals});
}

QString DayImport::earlierOf(int table, const QString& terminals, const QString& writingUnder) {
    // When their files before are recorded, the terminals whose rows the central table holds already
    // and those writing under an order of their file before: their rows are compared with what their
    // file before brought.
    if (writingUnder.isNull()) return QString();
    QSqlQuery holding = central_.select(QStringLiteral("SELECT array_agg(DISTINCT Terminal_Origen)::text FROM %1 WHERE "
                                                       "Terminal_Origen=ANY(?::integer[]) AND (Existente OR "
                                                       "Terminal_Origen=ANY(?::integer[]))")
                                            .arg(staging_[table]),
                                        {terminals, writingUnder});
    return holding.next() && !holding.value(0).isNull() ? holding.value(0).toString() : QString();
}

std::vector<QString> DayImport::comeBack(const QString& terminals, const QString& writingUnder) {
    std::vector<QString> out(kTables);
    // Each staged row the terminal wrote or changed since it was imported (every row, when nothing of
    // it was).
    for (int ti = 0; ti < kTables; ++ti) {
        markExisting(ti, terminals);
        out[size_t(ti)] = earlierOf(ti, terminals, writingUnder);
        const QString earlier = loadImported(ti, terminals, out[size_t(ti)]);
        central_.execute(QStringLiteral("UPDATE %1 s SET Vuelve=NOT %2 WHERE s.Terminal_Origen=ANY(?::integer[])")
                             .arg(staging_[ti], asImported(ti, earlier)),
                         {terminals});
    }
    // Then, of the rows the central database lacks, also those of their sale that those bring along:
    // a line whose courtesy, tax or modifier is written (or whose bill, deleted centrally too, is)
    // comes with it; a line's courtesies, taxes and modifiers come with the line; a bill with a line
    // or payment that comes, an order with a bill, line or payment that comes; and an order whose row
    // alone was deleted by hand (central bills, lines or payments still name it), as the terminal has
    // it, so that no row names an order the central database does not hold.
    const auto table = [this](const char* t) { return staging_[tableIndex(t)]; };
    const QString lines = table("ProductosXCuenta"), bills = table("Cuenta"), orders = table("Comanda"),
                  payments = table("Pago");
    QStringList ofALine;
    for (const char* t : {"Cortesia", "ImpuestosXCuenta", "Modificador"}) ofALine << table(t);
    const QString sameLine = QStringLiteral("d.Terminal_Origen=s.Terminal_Origen AND d.ID_ProductosXCuenta=s.ID_ProductosXCuenta");
    QStringList written;
    for (const QString& d : ofALine) written << QStringLiteral("EXISTS (SELECT 1 FROM %1 d WHERE %2 AND d.Vuelve)").arg(d, sameLine);
    const QString lacking = QStringLiteral("UPDATE %1 s SET Vuelve=true WHERE s.Terminal_Origen=ANY(?::integer[]) AND NOT "
                                           "s.Existente AND NOT s.Vuelve AND (%2)");
    central_.execute(lacking.arg(lines, written.join(QStringLiteral(" OR ")) +
                                            QStringLiteral(" OR EXISTS (SELECT 1 FROM %1 d WHERE d.Terminal_Origen="
                                                           "s.Terminal_Origen AND d.ID_Comanda=s.ID_Comanda AND "
                                                           "d.Num_Cuenta=s.Num_Cuenta AND d.Vuelve AND NOT d.Existente)")
                                                .arg(bills)),
                     {terminals});
    for (const QString& d : ofALine)
        central_.execute(lacking.arg(d, QStringLiteral("EXISTS (SELECT 1 FROM %1 d WHERE %2 AND d.Vuelve AND NOT d.Existente)")
                                            .arg(lines, sameLine)),
                         {terminals});
    const QString under = QStringLiteral("EXISTS (SELECT 1 FROM %1 d WHERE d.Terminal_Origen=s.Terminal_Origen AND "
                                         "d.ID_Comanda=s.ID_Comanda%2 AND d.Vuelve)");
    const QString sameBill = QStringLiteral(" AND d.Num_Cuenta=s.Num_Cuenta");
    central_.execute(lacking.arg(bills, under.arg(lines, sameBill) + QStringLiteral(" OR ") + under.arg(payments, sameBill)),
                     {terminals});
    central_.execute(lacking.arg(orders, QStringList{under.arg(bills, QString()), under.arg(lines, QString()),
                                                     under.arg(payments, QString()),
                                                     eachOrderNaming(QStringLiteral("EXISTS (SELECT 1 FROM %1 c WHERE "
                                                                                    "c.%2=s.ID_Comanda OFFSET 0)"),
                                                                     QStringLiteral(" OR "))}
                                             .join(QStringLiteral(" OR "))),
                     {terminals});
    return out;
}

qint64 DayImport::upsertStaged(int table, const QString& terminals, bool reimport, const QString& writingUnder,
                               const std::optional<QString>& decided, QList<std::pair<int, QString>>* overwritten) {
    const DayTable& t = kDayTables[table];
    if (!decided) markExisting(table, terminals);
    const QString earlier = decided ? *decided : earlierOf(table, terminals, writingUnder);
    const QString unchanged = reimport || !earlier.isEmpty()
                                  ? changedSinceImported(table, terminals, earlier, decided.has_value(), overwritten)
                                  : QString();
    // The rows whose key is new go in as plain inserts, but for a row imported before (of this file or
    // of the file before) and deleted centrally since, which stays deleted unless the terminal changed
    // it or its sale brings it (comeBack); the others through the upsert.
    qint64 written = central_.execute(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3 s WHERE "
                                                     "Terminal_Origen=ANY(?::integer[]) AND NOT Existente%4")
                                          .arg(name(t.name), columns(t).join(u','), staging_[table],
                                               decided ? QStringLiteral(" AND Vuelve") : unchanged),
                                      {terminals});
    written += central_.execute(upsertStatement(table, QStringLiteral(" AND Existente") + unchanged), {terminals});
    // A payment or sold line its terminal moved to another bill or order since it was imported, the
    // central row as imported, is the terminal's change (one changed centrally instead is kept, one
    // changed by both refused: conflicts).
    const QStringList identity = columns(t, {ColumnRole::Identity});
    if (!unchanged.isEmpty() && !identity.isEmpty() && QLatin1String(t.name) != QLatin1String("Comanda")) {
        QStringList sameKey, sameRecorded{QStringLiteral("a.Terminal_Origen=s.Terminal_Origen")};
        for (const QString& k : columns(t, {ColumnRole::Key})) {
            sameKey << QStringLiteral("c.%1=s.%1").arg(k);
            sameRecorded << QStringLiteral("a.%1=s.%1").arg(k);
        }
        central_.execute(
            QStringLiteral("UPDATE %1 c SET (%2)=ROW(%3) FROM %4 s WHERE s.Terminal_Origen=ANY(?::integer[]) AND "
                           "s.Existente AND %5 AND ROW(%6) IS DISTINCT FROM ROW(%3) AND EXISTS (SELECT 1 FROM %7 a WHERE "
                           "%8 AND ROW(%9) IS NOT DISTINCT FROM ROW(%6))")
                .arg(name(t.name), identity.join(u','), qualified(identity, QStringLiteral("s.")), staging_[table],
                     sameKey.join(QStringLiteral(" AND ")), qualified(identity, QStringLiteral("c.")),
                     staging_[table] + QStringLiteral("_Antes"), sameRecorded.join(QStringLiteral(" AND ")),
                     qualified(identity, QStringLiteral("a."))),
            {terminals});
    }
    return written;
}

QString DayImport::changedSinceImported(int table, const QString& terminals, const QString& earlierOf, bool decided,
                                        QList<std::pair<int, QString>>* overwritten) {
    const DayTable& t = kDayTables[table];
    const QString central = name(t.name);
    const QStringList keys = columns(t, {ColumnRole::Key});
    const QStringList updated = columns(t, {ColumnRole::Updated});
    // The updated values of a row, compared as text.
    auto values = [&](const QString& prefix) {
        return QStringLiteral("ROW(%1)").arg(qualified(updated, prefix, QStringLiteral(","), QStringLiteral("::text")));
    };
    // Each staged row's row as imported: of its file, or else of its terminal's file before (Anterior),
    // whether the central row is there or was deleted since: a key the terminal's next file writes
    // again is that row (sold-line keys and the next order and payment numbers only grow).
    // Loaded by comeBack already, when it ran.
    const QString earlier = decided ? staging_[table] + QStringLiteral("_Antes") : loadImported(table, terminals, earlierOf);
    QStringList sameRow{QStringLiteral("a.Terminal_Origen=s.Terminal_Origen")}, sameKey;
    for (const QString& k : keys) {
        sameRow << QStringLiteral("a.%1=s.%1").arg(k);
        sameKey << QStringLiteral("c.%1=s.%1").arg(k);
    }
    if (overwritten) {
        // The central values; a group's bill's total is the run's (totalGroupBills), not a correction of
        // the site's: taken as imported.
        const QList<qint64> groups = QLatin1String(t.name) == QLatin1String("Cuenta") ? groupsOf(terminals) : QList<qint64>();
        QStringList centralValues;
        for (const QString& c : updated)
            centralValues << (!groups.isEmpty() && c == QLatin1String("Total")
                                  ? QStringLiteral("(CASE WHEN c.ID_Comanda=ANY('%1'::integer[]) THEN a.Total ELSE c.Total "
                                                   "END)::text")
                                        .arg(arrayText(groups))
                                  : QStringLiteral("c.%1::text").arg(c));
        // Rows corrected centrally and changed by the terminal since; rows deleted centrally and
        // changed by the terminal since, named as deleted.
        QSqlQuery both = central_.select(
            QStringLiteral("SELECT s.Terminal_Origen,%1,s.Existente FROM %2 s JOIN %3 a ON %4 LEFT JOIN %5 c ON %6 "
                           "WHERE s.Terminal_Origen=ANY(?::integer[]) AND %7 IS DISTINCT FROM %8 AND "
                           "(s.Existente AND %9 IS DISTINCT FROM %8 AND %9 IS DISTINCT FROM %7 OR "
                           "NOT s.Existente) ORDER BY s.Terminal_Origen,%10")
                .arg(described(keys, QStringLiteral("s.")), staging_[table], earlier, sameRow.join(QStringLiteral(" AND ")),
                     central, sameKey.join(QStringLiteral(" AND ")), values(QStringLiteral("s.")),
                     values(QStringLiteral("a.")), QStringLiteral("ROW(%1)").arg(centralValues.join(u',')),
                     qualified(keys, QStringLiteral("s."))),
            {terminals});
        while (both.next())
            overwritten->append({both.value(0).toInt(),
                                 QStringLiteral("%1 (%2)%3").arg(central, both.value(1).toString(),
                                                                 both.value(2).toBool()
                                                                     ? QString()
                                                                     : QStringLiteral(", borrado en la base central"))});
        // Rows deleted centrally that the terminal left as they were, which come back with the rest of
        // their sale (comeBack).
        QSqlQuery along = !decided ? QSqlQuery() : central_.select(
            QStringLiteral("SELECT s.Terminal_Origen,%1 FROM %2 s WHERE s.Terminal_Origen=ANY(?::integer[]) AND NOT "
                           "s.Existente AND s.Vuelve AND %3 ORDER BY s.Terminal_Origen,%4")
                .arg(described(keys, QStringLiteral("s.")), staging_[table], asImported(table, earlier),
                     qualified(keys, QStringLiteral("s."))),
            {terminals});
        while (decided && along.next())
            overwritten->append({along.value(0).toInt(),
                                 QStringLiteral("%1 (%2), borrado en la base central, vuelve con su venta como lo trae "
                                                "la terminal")
                                     .arg(central, along.value(1).toString())});
    }
    return QStringLiteral(" AND NOT ") + asImported(table, earlier);
}

QString DayImport::asImported(int table, const QString& earlier) const {
    const DayTable& t = kDayTables[table];
    const QStringList updated = columns(t, {ColumnRole::Updated});
    QStringList sameRow{QStringLiteral("a.Terminal_Origen=s.Terminal_Origen")};
    for (const QString& k : columns(t, {ColumnRole::Key})) sameRow << QStringLiteral("a.%1=s.%1").arg(k);
    auto values = [&](const QString& prefix) {
        return QStringLiteral("ROW(%1)").arg(qualified(updated, prefix, QStringLiteral(","), QStringLiteral("::text")));
    };
    return QStringLiteral("EXISTS (SELECT 1 FROM %1 a WHERE %2 AND %3 IS NOT DISTINCT FROM %4)")
        .arg(earlier, sameRow.join(QStringLiteral(" AND ")), values(QStringLiteral("a.")), values(QStringLiteral("s.")));
}

QString DayImport::loadImported(int table, const QString& terminals, const QString& earlierOf) {
    const DayTable& t = kDayTables[table];
    const QString earlier = staging_[table] + QStringLiteral("_Antes");
    // Made again when a rolled back transaction took it away.
    central_.execute(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS %1 (Terminal_Origen integer NOT NULL, Anterior boolean "
                                    "NOT NULL DEFAULT false, LIKE %2)")
                         .arg(earlier, name(t.name)));
    if (!created_.contains(earlier)) created_ << earlier;
    central_.execute(QStringLiteral("TRUNCATE ") + earlier);
    // Read before the copy begins: the connection runs nothing else during a copy.
    DayRecord record(central_);
    const QList<QByteArray> before = earlierOf.isEmpty() ? QList<QByteArray>() : record.imported(earlierOf, name(t.name), true);
    const QList<QByteArray> rows = record.imported(terminals, name(t.name));
    const QStringList copied = QStringList(QStringLiteral("Terminal_Origen")) + columns(t);
    if (!before.isEmpty()) {
        centraldb::DbConnection::Copy copy(central_, earlier, copied);
        for (const QByteArray& row : before) copy.add(row);
        copy.finish();
        central_.execute(QStringLiteral("UPDATE %1 SET Anterior=true").arg(earlier));
    }
    {
        centraldb::DbConnection::Copy copy(central_, earlier, copied);
        for (const QByteArray& row : rows) copy.add(row);
        copy.finish();
    }
    const QString orderColumn = columns(t).filter(QStringLiteral("ID_Comanda"), Qt::CaseInsensitive).value(0);
    QList<qint64> groupTerminals, groupNumbers, groupNow;
    for (const QString& id : terminals.mid(1, terminals.size() - 2).split(u',', Qt::SkipEmptyParts)) {
        const QMap<qint64, qint64> groups = groups_.value(id.toInt());
        for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
            groupTerminals << id.toInt();
            groupNumbers << it.key();
            groupNow << it.value();
        }
    }
    if (!orderColumn.isEmpty() && !groupNumbers.isEmpty()) {
        const bool orders = QLatin1String(t.name) == QLatin1String("Comanda");
        central_.execute(QStringLiteral("%1 e %2 unnest(?::integer[],?::bigint[],?::bigint[]) g(t,o,n) WHERE NOT e.Anterior "
                                        "AND e.Terminal_Origen=g.t AND e.%3=g.o")
                             .arg(orders ? QStringLiteral("DELETE FROM ") + earlier : QStringLiteral("UPDATE ") + earlier,
                                  orders ? QStringLiteral("USING") : QStringLiteral("SET %1=g.n FROM").arg(orderColumn),
                                  orderColumn),
                         {arrayText(groupTerminals), arrayText(groupNumbers), arrayText(groupNow)});
    }
    if (!before.isEmpty()) {
        // A key the file now brought a row under is compared with that row alone.
        QStringList sameKey;
        for (const QString& k : columns(t, {ColumnRole::Key})) sameKey << QStringLiteral("n.%1=p.%1").arg(k);
        central_.execute(QStringLiteral("DELETE FROM %1 p WHERE p.Anterior AND EXISTS (SELECT 1 FROM %1 n WHERE NOT "
                                        "n.Anterior AND n.Terminal_Origen=p.Terminal_Origen AND %2)")
                             .arg(earlier, sameKey.join(QStringLiteral(" AND "))));
    }
    return earlier;
}

QList<int> DayImport::writingUnderEarlierFile(const QList<int>& ids) {
    QList<int> out;
    const QMap<int, DayRecord::KeptNumbers> kept = DayRecord(central_).newNumbers();
    for (int id : ids) {
        const auto numbers = kept.constFind(id);
        if (numbers == kept.cend() || numbers->before.isEmpty()) continue;
        const NewNumbers before = NewNumbers::fromText(numbers->before);
        const auto brought = [&before](qint64 order) {
            return before.owned.contains(order) || std::find(before.orders.cbegin(), before.orders.cend(), order) !=
                                                       before.orders.cend();
        };
        const std::vector<qint64> own = orders_.value(id);
        const QSet<qint64> named = named_.value(id);
        if (std::any_of(own.cbegin(), own.cend(), brought) || std::any_of(named.cbegin(), named.cend(), brought))
            out << id;
    }
    return out;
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
