/*
 * Copies one central query's rows into one table of a terminal file. The SELECT is built from the
 * caller's pieces, and the INSERT's columns and placeholders come from the query result's field
 * names. All rows go in through a single transaction on the terminal file, committed only after
 * every row succeeded or was counted as a duplicate.
 */
#include "dayclose/TerminalCopy.h"

#include "data/ClsAdo.h"
#include "centraldb/DbConnection.h"
#include "terminalfiles/Sqlite.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

namespace dayclose {

CopyResult Copia_A_Terminal(terminalfiles::Sqlite& terminal, const QString& PsOrigen,
                            const QString& PsTablaTerminal, const QString& PsCampos, const QString& PsCondicion) {
    CopyResult r;
    // The copy failed: nothing of the table stays (the terminal file's transaction is undone).
    auto failed = [&r](const QString& why) {
        r.copied = 0;
        r.duplicates = 0;
        r.error = why;
        return r;
    };
    QString sql = QStringLiteral("SELECT ") + PsCampos + QStringLiteral(" FROM ") + PsOrigen;
    if (!PsCondicion.isEmpty()) sql += QStringLiteral(" WHERE ") + PsCondicion;
    try {
        QSqlQuery rows = data::Acceso_Datos().Conexion().select(sql);
        const QSqlRecord record = rows.record();
        QStringList names, marks;
        // Terminal columns take the result's field names, so PsCampos must alias each field to its
        // terminal column: two fields A and B give "(A,B) VALUES (?,?)".
        for (int i = 0; i < record.count(); ++i) {
            names << record.fieldName(i);
            marks << QStringLiteral("?");
        }
        const QString insert = QStringLiteral("INSERT INTO ") + PsTablaTerminal + QStringLiteral(" (") +
                               names.join(u',') + QStringLiteral(") VALUES (") + marks.join(u',') + u')';
        // The terminal transaction starts only after the central query ran, so a failing query
        // leaves the file untouched.
        terminalfiles::SqliteTransaction write(terminal);
        if (!write.ok()) return failed(terminal.error().message);
        terminalfiles::SqliteStatement row(terminal, insert);
        while (rows.next()) {
            for (int i = 0; i < record.count(); ++i) row.bind(i + 1, rows.value(i));
            // A duplicate is counted and the loop goes on with the same statement for the next
            // row; any other error ends the whole table.
            if (row.run())
                ++r.copied;
            else if (terminal.error().kind == terminalfiles::SqliteError::Kind::Duplicate)
                ++r.duplicates;
            else
                return failed(terminal.error().message);
        }
        if (!write.commit()) return failed(terminal.error().message);
    } catch (const centraldb::DbException& e) {
        // The central connection lost: the run stops there and says so.
        if (e.error().number == centraldb::dberr::ConnectionClosed) throw;
        return failed(e.error().description);
    }
    return r;
}

}  // namespace dayclose
