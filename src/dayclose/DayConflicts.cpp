// Conflicts among the staged rows and between them and the central tables: a key two terminals
// bring, or one brings twice, keeps its terminals out; so does a key whose central row differs in what
// the terminal never changes, unless the terminal has it as it was imported (the central change kept).
#include "dayclose/DayImportParts.h"
#include "dayclose/DayRecord.h"

#include <QSqlQuery>

namespace dayclose {

using namespace importparts;

namespace {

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

}  // namespace

QList<DayConflict> DayImport::conflicts(const QMap<int, QString>& byId, QList<CentralChange>* kept) {
    QList<DayConflict> out;
    // The first key of each kind of conflict and how many more there are.
    struct Found {
        QList<int> terminals;
        QString text;
        qint64 more = -1;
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
                     qualified(keys, QStringLiteral("s.")), qualified(identity, QStringLiteral("c."))));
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

        // A key whose central row is another sale in what never changes: the terminal's own sale
        // changed by hand centrally (the clash rules gave every other sale a new number).
        if (mayBeCentral)
            for (CentralChange& change : centralChanges(ti)) {
                if (change.asImported) {
                    if (kept) kept->append(std::move(change));
                    continue;
                }
                // The terminal's own move, the central row as imported: the import writes it (upsertStaged).
                if (change.movedByTerminal) continue;
                const int terminal = change.terminal;
                out.append({{terminal}, QString(), table, std::move(change)});
            }
        for (const Found& f : std::as_const(found)) out.append({f.terminals, f.text + andMore(f.more), table, {}});
    }
    return out;
}

QList<CentralChange> DayImport::centralChanges(int table) {
    QList<CentralChange> out;
    const DayTable& t = kDayTables[table];
    const QString central = name(t.name);
    const QStringList all = columns(t);
    const QStringList keys = columns(t, {ColumnRole::Key});
    const QStringList identity = columns(t, {ColumnRole::Identity});
    const int orders = tableIndex("Comanda");
    const bool isOrder = table == orders;
    const QString orderColumn = all.filter(QStringLiteral("ID_Comanda"), Qt::CaseInsensitive).value(0);
    const bool billed = all.contains(QStringLiteral("Num_Cuenta"));
    QStringList sameKey, sameRecorded{QStringLiteral("a.Terminal_Origen=s.Terminal_Origen")};
    for (const QString& k : keys) {
        sameKey << QStringLiteral("c.%1=s.%1").arg(k);
        sameRecorded << QStringLiteral("a.%1=s.%1").arg(k);
    }
    // Each staged row looks its key up in the central table's key (OFFSET 0 keeps the look-up per row);
    // the rest is read only when a row differs.
    const QString differing = QStringLiteral("FROM %1 s CROSS JOIN LATERAL (SELECT * FROM %2 c WHERE %3 OFFSET 0) c WHERE "
                                             "ROW(%4) IS DISTINCT FROM ROW(%5)")
                                  .arg(staging_[table], central, sameKey.join(QStringLiteral(" AND ")),
                                       qualified(identity, QStringLiteral("s.")), qualified(identity, QStringLiteral("c.")));
    QSqlQuery any = central_.select(QStringLiteral("SELECT EXISTS (SELECT 1 %1)").arg(differing));
    if (!any.next() || !any.value(0).toBool()) return out;
    const QString terminals = arrayText(staged_[size_t(table)].ranges.keys());
    sendStaged(orders);
    // What each terminal's file (now, or before) brought under the key, as recorded when it was imported.
    const QString earlier = loadImported(table, terminals, terminals);
    // The order's day: of an order, its own; else of the order the row is of, as the central database has
    // it, and as the terminal has it (its staged order, or the central one under that number).
    const QString centralDay = isOrder ? QStringLiteral("c.Fecha_Trabajo")
                                       : QStringLiteral("(SELECT o.Fecha_Trabajo FROM Comanda o WHERE o.ID_Comanda=c.%1)")
                                             .arg(orderColumn);
    const QString terminalDay =
        isOrder ? QStringLiteral("s.Fecha_Trabajo")
                : QStringLiteral("COALESCE((SELECT o.Fecha_Trabajo FROM %1 o WHERE o.Terminal_Origen=s.Terminal_Origen AND "
                                 "o.ID_Comanda=s.%2),(SELECT o.Fecha_Trabajo FROM Comanda o WHERE o.ID_Comanda=s.%2))")
                      .arg(staging_[orders], orderColumn);
    const QString amount = t.summed ? QStringLiteral("round(c.%1,2)::text").arg(QLatin1String(t.summed))
                                    : QStringLiteral("(SELECT round(SUM(b.Total),2)::text FROM Cuenta b WHERE "
                                                     "b.ID_Comanda=c.ID_Comanda)");
    QSqlQuery q = central_.select(
        QStringLiteral("SELECT s.Terminal_Origen,s.%1,c.%2,s.%2,%3,%4,%5,%6,%7,EXISTS (SELECT 1 FROM %8 a WHERE %9 AND "
                       "ROW(%10) IS NOT DISTINCT FROM ROW(%11)),EXISTS (SELECT 1 FROM %8 a WHERE %9 AND ROW(%10) IS NOT DISTINCT "
                       "FROM ROW(%14)) %12 ORDER BY s.Terminal_Origen,%13")
            .arg(keys.first(), orderColumn, billed ? QStringLiteral("c.Num_Cuenta::text") : QStringLiteral("NULL"),
                 billed ? QStringLiteral("s.Num_Cuenta::text") : QStringLiteral("NULL"), centralDay, terminalDay, amount,
                 earlier, sameRecorded.join(QStringLiteral(" AND ")))
            .arg(qualified(identity, QStringLiteral("a.")), qualified(identity, QStringLiteral("s.")), differing,
                 qualified(keys, QStringLiteral("s.")), qualified(identity, QStringLiteral("c."))));
    while (q.next()) {
        CentralChange change;
        change.terminal = q.value(0).toInt();
        change.table = central;
        change.number = q.value(1).toLongLong();
        for (int i = 0; i < 2; ++i) {
            if (!q.value(2 + i).isNull()) change.order[i] = q.value(2 + i).toLongLong();
            change.bill[i] = q.value(4 + i).toString();
            change.day[i] = q.value(6 + i).toString().trimmed();
        }
        change.amount = q.value(8).toString();
        change.asImported = q.value(9).toBool();
        change.movedByTerminal = !change.asImported && q.value(10).toBool() && !isOrder;
        out << change;
    }
    return out;
}

}  // namespace dayclose
