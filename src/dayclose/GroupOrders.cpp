// The order of a group that came in apart: what it carries, the order its terminal brought under that
// number, and the groups earlier versions left half made made whole.
#include "dayclose/GroupOrders.h"

#include "centraldb/DbConnection.h"
#include "centraldb/Transaction.h"
#include "data/SiteParameters.h"
#include "dayclose/DayImportParts.h"
#include "dayclose/DayRecord.h"
#include "dayclose/WorkDate.h"

#include <QHash>
#include <QSqlQuery>

namespace dayclose {

using namespace importparts;

namespace {

// An order row as imported (COPY's text form, the terminal's id first): each column's value, by name,
// unescaped; a NULL is missing.
QMap<QString, QByteArray> importedOrder(const QByteArray& row) {
    QMap<QString, QByteArray> out;
    const QList<QByteArray> values = row.split('\t');
    const QStringList cols = columns(kDayTables[tableIndex("Comanda")]);
    if (values.size() != cols.size() + 1) return out;
    for (qsizetype c = 0; c < cols.size(); ++c) {
        const QByteArray& v = values[c + 1];
        if (v == "\\N") continue;
        QByteArray text;
        for (qsizetype i = 0; i < v.size(); ++i) {
            if (v[i] != '\\' || i + 1 == v.size()) {
                text += v[i];
                continue;
            }
            const char e = v[++i];
            text += e == 't' ? '\t' : e == 'n' ? '\n' : e == 'r' ? '\r' : e;
        }
        out.insert(cols[c], text);
    }
    return out;
}

std::optional<qint64> number(const QMap<QString, QByteArray>& row, const char* column) {
    bool ok = false;
    const qint64 n = row.value(QLatin1String(column)).toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

// The rows of the terminal's orders recorded as imported, by order number: of its file now, else of its
// file before.
QHash<qint64, QByteArray> importedOrders(DayRecord& record, int terminal) {
    QHash<qint64, QByteArray> out;
    const QString orders = name(kDayTables[tableIndex("Comanda")].name);
    for (const bool earlier : {true, false})
        for (const QByteArray& text : record.imported(arrayText(QList<int>{terminal}), orders, earlier))
            for (const QByteArray& row : text.split('\n')) {
                const qsizetype first = row.indexOf('\t'), second = row.indexOf('\t', first + 1);
                bool ok = false;
                const qint64 n = row.mid(first + 1, second - first - 1).toLongLong(&ok);
                if (first > 0 && second > first && ok) out.insert(n, row);
            }
    return out;
}

// The first control number the rows under an order carry (bound as the order's number, ?).
const char* const kGroupControl =
    "(SELECT x.Control FROM (SELECT Control FROM Cuenta WHERE ID_Comanda=g.n UNION ALL SELECT Control FROM "
    "ProductosXCuenta WHERE ID_Comanda=g.n UNION ALL SELECT Control FROM Pago WHERE ID_comanda=g.n) x WHERE x.Control "
    "IS NOT NULL LIMIT 1)";

QVariant orNull(const std::optional<qint64>& n) { return n ? QVariant(*n) : QVariant(); }
QVariant orNull(const std::optional<QByteArray>& text) { return text ? QVariant(QString::fromUtf8(*text)) : QVariant(); }

// A group's times (groupTimes) of the central rows, its number and the brought order's times and its
// day's start bound as g(n,o,c,d) by the statement's first values (timeValues).
std::pair<QString, QString> centralTimes() {
    return groupTimes(QStringLiteral("g.n"), QStringLiteral("g.o"), QStringLiteral("g.c"), QStringLiteral("g.d"));
}
const char* const kTimed = "WITH g(n,o,c,d) AS (SELECT ?::integer,?::timestamp,?::timestamp,?::timestamp) ";
QVariantList timeValues(qint64 group, const GroupOrder& order) {
    return {group, orNull(order.opened), orNull(order.closed), QString::fromUtf8(order.dayStart)};
}

// The bills a central group's lines and payments name that it lacks, made as the reader makes them
// (apartBills): paid when a payment names it, never printed, its total what its lines charge, the
// order's control number. The bills made.
qint64 addGroupBills(centraldb::DbConnection& central, qint64 group) {
    return central.execute(
        QStringLiteral("WITH g(n) AS (SELECT ?::integer) INSERT INTO Cuenta (ID_Comanda,Num_Cuenta,Pagada,Num_Impresiones,"
                       "Total,Control) SELECT g.n,b.n,CASE WHEN EXISTS (SELECT 1 FROM Pago p WHERE p.ID_comanda=g.n AND "
                       "p.Num_Cuenta=b.n) THEN 1 ELSE 0 END,0,%1,(SELECT c.Control FROM Comanda c WHERE "
                       "c.ID_Comanda=g.n) FROM g CROSS JOIN LATERAL (SELECT Num_Cuenta AS n FROM ProductosXCuenta WHERE "
                       "ID_Comanda=g.n UNION SELECT Num_Cuenta FROM Pago WHERE ID_comanda=g.n) b WHERE b.n IS NOT NULL AND "
                       "NOT EXISTS (SELECT 1 FROM Cuenta c WHERE c.ID_Comanda=g.n AND c.Num_Cuenta=b.n)")
            .arg(groupBillTotal(QStringLiteral("g.n"), QStringLiteral("b.n"))),
        {group});
}

// The terminal's name, as the notices show it.
QString terminalShown(centraldb::DbConnection& central, int id) {
    QSqlQuery name = central.select(QStringLiteral("SELECT Nombre_Terminal FROM Terminal WHERE ID_Terminal=?"), {id});
    return name.next() ? name.value(0).toString() : QString::number(id);
}

}  // namespace

QString groupBillTotal(const QString& order, const QString& bill) {
    return QStringLiteral("(SELECT COALESCE(SUM(COALESCE(l.Precio_Venta,0)+COALESCE((SELECT SUM(x.Monto_ImpuestosXCuenta) "
                          "FROM ImpuestosXCuenta x WHERE x.ID_ProductosXCuenta=l.ID_ProductosXCuenta),0)+COALESCE((SELECT "
                          "SUM(x.Precio_Modificador) FROM Modificador x WHERE x.ID_ProductosXCuenta=l.ID_ProductosXCuenta),0)"
                          "-COALESCE((SELECT SUM(x.Monto) FROM Cortesia x WHERE x.ID_ProductosXCuenta=l.ID_ProductosXCuenta),0)),"
                          "0) FROM ProductosXCuenta l WHERE l.ID_Comanda=%1 AND l.Num_Cuenta=%2 AND l.ID_Tipo_Anulacion IS NULL)")
        .arg(order, bill);
}

GroupOrder groupOrder(const QString& day, const QByteArray& brought) {
    const QMap<QString, QByteArray> row = importedOrder(brought);
    const auto text = [&row](const char* column) {
        const auto value = row.constFind(QLatin1String(column));
        return value == row.cend() ? std::nullopt : std::optional<QByteArray>(*value);
    };
    GroupOrder out;
    out.number = number(row, "ID_Comanda");
    out.employee = number(row, "ID_Empleado");
    out.table = number(row, "Num_Mesa");
    out.type = text("Tipo");
    out.opened = text("Fecha_Apertura");
    out.closed = text("Fecha_Cierre");
    out.dayStart = QStringLiteral("%1-%2-%3 00:00:00").arg(day.mid(4, 4), day.mid(2, 2), day.left(2)).toLatin1();
    return out;
}

std::pair<QString, QString> groupTimes(const QString& order, const QString& opened, const QString& closed,
                                       const QString& dayStart) {
    const QString openedAt = QStringLiteral("COALESCE(%1,(SELECT l.Hora_Anulacion FROM ProductosXCuenta l WHERE "
                                            "l.ID_Comanda=%2 AND l.Hora_Anulacion IS NOT NULL ORDER BY "
                                            "l.ID_ProductosXCuenta LIMIT 1),%3)")
                                 .arg(opened, order, dayStart);
    return {openedAt, QStringLiteral("COALESCE(%1,%2)").arg(closed, openedAt)};
}

void addBroughtOrders(DayRecord& record, int terminal, NewNumbers& found, const NewNumbers& reading) {
    if (found.apart.isEmpty()) return;
    const QHash<qint64, QByteArray> orders = importedOrders(record, terminal);
    for (auto it = found.apart.cbegin(); it != found.apart.cend(); ++it) {
        const auto row = orders.constFind(reading.orders.value(it.key(), it.key()));
        if (row != orders.cend()) found.brought.insert(it.key(), *row);
    }
}

QSet<int> carryUnmarkedGroups(centraldb::DbConnection& central, QMap<int, NewNumbers>& now, QMap<int, NewNumbers>& before) {
    QSet<int> terminals;
    for (const QMap<int, NewNumbers>* kept : {&now, &before})
        for (auto it = kept->cbegin(); it != kept->cend(); ++it)
            if (!it->unmarkedGroups().isEmpty()) terminals.insert(it.key());
    if (terminals.isEmpty()) return terminals;

    std::optional<centraldb::Transaction> transaction;
    if (!central.inTransaction()) transaction.emplace(central);
    DayRecord record(central);
    // The day the last close closed: the rows came in with it (or the work date, when none is recorded).
    QSqlQuery closed = central.select(QStringLiteral("SELECT Dia_Cerrado FROM Fin_Dia WHERE ID_Fin_Dia=1"));
    QString day = closed.next() ? closed.value(0).toString().trimmed() : QString();
    if (!parseWorkDate(day)) day = data::parameterText(QStringLiteral("FECHA_TRABAJO")).trimmed();
    if (!parseWorkDate(day)) return {};

    const QStringList orderColumns = columns(kDayTables[tableIndex("Comanda")]);
    QStringList asImported;
    for (const QString& c : orderColumns)
        asImported << QStringLiteral("COALESCE(replace(replace(replace(replace(c.%1::text,'\\','\\\\'),E'\\t','\\t'),"
                                     "E'\\n','\\n'),E'\\r','\\r'),'\\N')")
                          .arg(c);
    QList<int> ids(terminals.cbegin(), terminals.cend());
    std::sort(ids.begin(), ids.end());
    for (const int id : std::as_const(ids)) {
        const QString shown = terminalShown(central, id);
        for (const bool earlier : {false, true}) {
            NewNumbers& kept = (earlier ? before : now)[id];
            const QMap<qint64, qint64> unmarked = kept.unmarkedGroups();
            if (unmarked.isEmpty()) continue;
            NewNumbers found;
            found.orders = unmarked;
            for (auto it = unmarked.cbegin(); it != unmarked.cend(); ++it) found.apart.insert(it.key(), day);
            addBroughtOrders(record, id, found, {});
            for (auto it = unmarked.cbegin(); it != unmarked.cend(); ++it) {
                const qint64 group = it.value();
                // An order under that number stands already (a sale of the terminal's whose range of
                // orders was not read): in doubt, its own sale, as the rows under it were read so far.
                QSqlQuery standing = central.select(QStringLiteral("SELECT 1 FROM Comanda WHERE ID_Comanda=?"), {group});
                if (standing.next()) {
                    kept.owned.insert(group);
                    continue;
                }
                const GroupOrder order = groupOrder(day, found.brought.value(it.key()));
                // Its order, when rows name it; the bills its lines and payments name.
                central.execute(
                    QLatin1String(kTimed) +
                        QStringLiteral("INSERT INTO Comanda (ID_Comanda,ID_Empleado,Num_Mesa,Abierta,Fecha_Apertura,"
                                       "Fecha_Cierre,Tipo,Fecha_Trabajo,Control,CantHuespedes) SELECT g.n,?::integer,"
                                       "?::integer,0,%2,%3,?::text,?::text,%1,0 FROM g WHERE EXISTS (SELECT 1 FROM Cuenta c "
                                       "WHERE c.ID_Comanda=g.n) OR EXISTS (SELECT 1 FROM ProductosXCuenta c WHERE "
                                       "c.ID_Comanda=g.n) OR EXISTS (SELECT 1 FROM Pago c WHERE c.ID_comanda=g.n)")
                            .arg(QLatin1String(kGroupControl), centralTimes().first, centralTimes().second),
                    timeValues(group, order) + QVariantList{orNull(order.employee), orNull(order.table), orNull(order.type), day});
                addGroupBills(central, group);
                // The terminal's own order from now on; of its file now, a reading of that file again
                // brings it as imported.
                kept.apart.insert(it.key(), day);
                kept.owned.insert(group);
                if (found.brought.contains(it.key())) kept.brought.insert(it.key(), found.brought.value(it.key()));
                QSqlQuery row = central.select(QStringLiteral("SELECT concat_ws(E'\\t',?::text,%1) FROM Comanda c WHERE "
                                                              "c.ID_Comanda=?")
                                                   .arg(asImported.join(u',')),
                                               {id, group});
                if (!row.next()) continue;   // nothing names it any more
                if (!earlier)
                    record.addImported(id, name(kDayTables[tableIndex("Comanda")].name),
                                       row.value(0).toString().toUtf8() + '\n');
                NewNumbers told;
                told.orders.insert(it.key(), group);
                told.apart.insert(it.key(), day);
                for (const QString& line : told.told(shown)) record.addRenumbered(line);
            }
            record.recordNewNumbers(id, kept.text(), earlier);
        }
    }
    if (transaction) transaction->commit();
    return terminals;
}

void completeGroups(centraldb::DbConnection& central, const QMap<int, NewNumbers>& now, const QMap<int, NewNumbers>& before) {
    std::optional<centraldb::Transaction> transaction;
    DayRecord record(central);
    for (const QMap<int, NewNumbers>* kept : {&now, &before})
        for (auto it = kept->cbegin(); it != kept->cend(); ++it)
            for (auto group = it->apart.cbegin(); group != it->apart.cend(); ++group) {
                const auto number = it->orders.constFind(group.key());
                if (number == it->orders.cend() || !parseWorkDate(group.value())) continue;
                if (!transaction && !central.inTransaction()) transaction.emplace(central);
                // The times the reader gives the group's order (versions 729a687 to b921206 gave none).
                const GroupOrder order = groupOrder(group.value(), it->brought.value(group.key()));
                const qint64 timed = central.execute(
                    QLatin1String(kTimed) + QStringLiteral("UPDATE Comanda SET Fecha_Apertura=%1,Fecha_Cierre=COALESCE("
                                                           "Comanda.Fecha_Cierre,%2) FROM g WHERE Comanda.ID_Comanda=g.n "
                                                           "AND Comanda.Fecha_Apertura IS NULL")
                                                .arg(centralTimes().first, centralTimes().second),
                    timeValues(*number, order));
                QSqlQuery standing = central.select(QStringLiteral("SELECT 1 FROM Comanda WHERE ID_Comanda=?"), {*number});
                const qint64 billed = standing.next() ? addGroupBills(central, *number) : 0;
                if (timed + billed == 0) continue;
                const QString day = group.value();
                record.addRenumbered(QStringLiteral("%1: comanda %2, aparte del %3/%4/%5, completada con %6")
                                         .arg(terminalShown(central, it.key()))
                                         .arg(*number)
                                         .arg(day.left(2), day.mid(2, 2), day.mid(4))
                                         .arg(timed > 0 && billed > 0 ? QStringLiteral("sus horas y sus cuentas")
                                              : timed > 0             ? QStringLiteral("sus horas")
                                                                      : QStringLiteral("sus cuentas")));
            }
    if (transaction) transaction->commit();
}

}  // namespace dayclose
