#include "dayclose/TerminalCopy.h"

#include "data/ClsAdo.h"
#include "centraldb/DbConnection.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

namespace dayclose {

namespace {
bool refusedAsDuplicate(const platform::DbConnection& terminal) {
    return !terminal.errors().isEmpty() &&
           terminal.errors().first().nativeError == platform::dberr::NativeDuplicateKey;
}
}  // namespace

CopyResult Copia_A_Terminal(platform::DbConnection& terminal, const QString& PsOrigen,
                            const QString& PsTablaTerminal, const QString& PsCampos, const QString& PsCondicion) {
    CopyResult r;
    QString sql = QStringLiteral("SELECT ") + PsCampos + QStringLiteral(" FROM ") + PsOrigen;
    if (!PsCondicion.isEmpty()) sql += QStringLiteral(" WHERE ") + PsCondicion;
    try {
        QSqlQuery rows = data::Acceso_Datos().Conexion().select(sql);
        const QSqlRecord record = rows.record();
        QStringList names, marks;
        for (int i = 0; i < record.count(); ++i) {
            names << record.fieldName(i);
            marks << QStringLiteral("?");
        }
        const QString insert = QStringLiteral("INSERT INTO ") + PsTablaTerminal + QStringLiteral(" (") +
                               names.join(u',') + QStringLiteral(") VALUES (") + marks.join(u',') + u')';
        terminal.beginTransaction();
        while (rows.next()) {
            QVariantList values;
            for (int i = 0; i < record.count(); ++i) values << rows.value(i);
            try {
                terminal.execute(insert, values);
                ++r.copied;
            } catch (const platform::DbException&) {
                if (!refusedAsDuplicate(terminal)) throw;
                ++r.duplicates;
            }
        }
        terminal.commitTransaction();
    } catch (const platform::DbException& e) {
        try {
            terminal.rollbackTransaction();
        } catch (const platform::DbException&) {
        }
        // The central connection lost: the run stops there and says so.
        if (e.error().number == platform::dberr::ConnectionClosed) throw;
        r.copied = 0;
        r.duplicates = 0;
        r.error = e.error().description;
    }
    return r;
}

}  // namespace dayclose
