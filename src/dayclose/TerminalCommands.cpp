/*
 * Turns each command into one call of queue. queue reads this station's TERMINAL, opens a
 * transaction on the shared central connection and lets `alongside` write first. It then reads the
 * targets, adds the command row and its per-terminal rows, commits, and logs the command with the
 * ids it reached. Database failures come back as a failed Broadcast; only a closed connection is
 * rethrown.
 */
#include "dayclose/TerminalCommands.h"

#include "data/ClsAdo.h"
#include "data/ClsBitacora.h"
#include "data/SiteParameters.h"
#include "centraldb/Transaction.h"

#include <QSqlQuery>
#include <QStringList>

namespace dayclose {

namespace {

Broadcast queue(const QString& command, const std::function<void(centraldb::DbConnection&)>& alongside = {},
               bool keepHeld = false, const QList<int>* only = nullptr) {
    centraldb::DbConnection& c = data::Acceso_Datos().Conexion();
    try {
        // This check comes before the transaction opens, so a station without its own number
        // writes nothing, not even what `alongside` would add.
        const std::optional<qint64> own = data::parameterInteger(QStringLiteral("TERMINAL"));
        if (!own)
            return {false, QStringLiteral("El parámetro TERMINAL no tiene el número de terminal de esta estación")};
        centraldb::Transaction transaction(c);
        // What goes with the command first: it may name the terminals that stay stopped.
        if (alongside) alongside(c);
        // "!ON" never goes to a terminal an end of day left stopped on its old database.
        const QString held = keepHeld ? QStringLiteral(" AND ID_Terminal NOT IN (SELECT ID_Terminal FROM Fin_Dia_Pendiente)")
                                   : QString();
        QStringList named;
        if (only)
            for (int id : *only) named << QString::number(id);
        // The named ids travel as one array literal: terminals 3 and 7 become "{3,7}". An empty
        // list gives "{}", which matches no terminal, so nothing is queued, yet the call still
        // reports success and logs.
        const QString among = only ? QStringLiteral(" AND ID_Terminal=ANY(?::integer[])") : QString();
        QVariantList values{*own};
        if (only) values << u'{' + named.join(u',') + u'}';
        QSqlQuery targets = c.select(
            QStringLiteral("SELECT ID_Terminal FROM Terminal WHERE Estado_Terminal='A' AND ID_Terminal<>?%1%2 ORDER BY "
                           "ID_Terminal")
                .arg(held, among),
            values);
        QStringList ids;
        while (targets.next()) ids << targets.value(0).toString();
        if (!ids.isEmpty()) {
            QSqlQuery row = c.select(
                QStringLiteral("INSERT INTO Transacciones (Transaccion) VALUES (?) RETURNING ID_Transaccion"), {command});
            row.next();
            const QVariant trans = row.value(0);
            for (const QString& id : std::as_const(ids))
                c.execute(QStringLiteral("INSERT INTO TransaccionesXTerminal (ID_Transaccion,ID_Terminal) VALUES (?,?)"),
                          {trans, id.toInt()});
            c.execute(QStringLiteral("UPDATE Transacciones SET Escribiendo=0 WHERE ID_Transaccion=?"), {trans});
        }
        transaction.commit();
        // The log line is written even when no terminal was targeted; its list of ids is then
        // empty.
        data::Bitacora_Sistema().Manda_Log({QStringLiteral("Comando para las terminales: "), command,
                                            QStringLiteral(" terminales: "), ids.join(u',')});
        return {};
    } catch (const centraldb::DbException& e) {
        // Rolled back as the transaction's scope was left. The caller tells what a lost connection leaves undone.
        if (e.error().number == centraldb::dberr::ConnectionClosed) throw;
        return {false, QString::number(e.error().number) + e.error().description};
    }
}

}  // namespace

// keepHeld stays false, so a stop also reaches terminals an end of day left stopped on their old
// database.
Broadcast Apaga_Terminales() { return queue(QStringLiteral("!OFF ")); }

Broadcast Enciende_Terminales(const std::function<void(centraldb::DbConnection&)>& alongside) {
    return queue(QStringLiteral("!ON"), alongside, true);
}

Broadcast Enciende_Terminales(const QList<int>& terminals, const std::function<void(centraldb::DbConnection&)>& alongside) {
    return queue(QStringLiteral("!ON"), alongside, true, &terminals);
}

}  // namespace dayclose
