// Conflicts among the staged rows and between them and the central tables: a key two terminals
// bring, or one brings twice, or whose central row is another sale, keeps its terminals out.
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
    out.append(ordersDeletedByHand(byId));
    return out;
}

QList<DayConflict> DayImport::ordersDeletedByHand(const QMap<int, QString>& byId) {
    QList<DayConflict> out;
    const int orders = tableIndex("Comanda");
    const QList<int> ids = staged_[size_t(orders)].texts.keys();
    const QString terminals = arrayText(ids);
    if (ids.isEmpty() || !DayRecord(central_).importedBefore(terminals)) return out;
    sendStaged(orders);
    const QString earlier = loadImported(orders, terminals);
    const QString values = QStringLiteral("ROW(%1)");
    const QStringList updated = columns(kDayTables[orders], {ColumnRole::Updated});
    // Each staged order its file brought before, as it was imported (the terminal left it alone, so it
    // would stay deleted), whose central row is gone while a central bill, line or payment names it.
    QSqlQuery q = central_.select(
        QStringLiteral("SELECT s.Terminal_Origen,s.ID_Comanda FROM %1 s JOIN %2 a ON a.Terminal_Origen=s.Terminal_Origen "
                       "AND a.ID_Comanda=s.ID_Comanda AND NOT a.Anterior AND %3 IS NOT DISTINCT FROM %4 WHERE NOT EXISTS "
                       "(SELECT 1 FROM Comanda c WHERE c.ID_Comanda=s.ID_Comanda OFFSET 0) AND (%5) ORDER BY 1,2")
            .arg(staging_[orders], earlier,
                 values.arg(qualified(updated, QStringLiteral("a."), QStringLiteral(","), QStringLiteral("::text"))),
                 values.arg(qualified(updated, QStringLiteral("s."), QStringLiteral(","), QStringLiteral("::text"))),
                 eachOrderNaming(QStringLiteral("EXISTS (SELECT 1 FROM %1 c WHERE c.%2=s.ID_Comanda OFFSET 0)"),
                                 QStringLiteral(" OR "))));
    QMap<int, QList<qint64>> deleted;
    while (q.next()) deleted[q.value(0).toInt()] << q.value(1).toLongLong();
    for (auto it = deleted.cbegin(); it != deleted.cend(); ++it) {
        QStringList numbers;
        for (const qint64 n : it.value()) numbers << QString::number(n);
        const QString shown = numbers.size() == 1 ? QStringLiteral("la comanda ") + numbers.first()
                                                  : QStringLiteral("las comandas ") + numbers.join(QStringLiteral(", "));
        out.append({{it.key()},
                    QStringLiteral("La terminal %1 trae %2, que se importó antes y cuyo registro se borró a mano en la "
                                   "base central (sus cuentas, renglones o pagos siguen allí): no se importaron sus "
                                   "ventas, para no dejar esa venta partida. Para importarlas, vuelva a poner %2 en la "
                                   "base central como la trae la terminal, o borre la venta entera (sus cuentas, "
                                   "renglones y pagos), y vuelva a ejecutar el fin de día.")
                        .arg(byId.value(it.key(), QString::number(it.key())), shown),
                    name(kDayTables[orders].name), false});
    }
    return out;
}

}  // namespace dayclose
