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
    return out;
}

}  // namespace dayclose
