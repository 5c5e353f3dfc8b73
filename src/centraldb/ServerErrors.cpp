#include "centraldb/ServerErrors.h"

#include "centraldb/SqlText.h"

#include <QRegularExpression>
#include <QSqlQuery>

namespace centraldb {

const QString kPostgresSource = QStringLiteral("PostgreSQL");

ServerFields fieldsOf(const PGresult* result) {
    ServerFields f;
    if (!result) return f;
    const auto field = [result](int code) { return QString::fromUtf8(PQresultErrorField(result, code)); };
    f.sqlState = field(PG_DIAG_SQLSTATE);
    f.primary = field(PG_DIAG_MESSAGE_PRIMARY);
    f.schema = field(PG_DIAG_SCHEMA_NAME);
    f.table = field(PG_DIAG_TABLE_NAME);
    f.column = field(PG_DIAG_COLUMN_NAME);
    f.constraint = field(PG_DIAG_CONSTRAINT_NAME);
    f.context = field(PG_DIAG_CONTEXT);
    return f;
}

QSqlError serverError(PGconn* conn, const PGresult* result, const QString& driverText) {
    QString state = QString::fromUtf8(result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr);
    if (state.isEmpty() && PQstatus(conn) != CONNECTION_OK) state = QStringLiteral("08006");   // the connection lost
    return QSqlError(driverText, QString::fromUtf8(result ? PQresultErrorMessage(result) : PQerrorMessage(conn)),
                     QSqlError::StatementError, state);
}

QString primaryMessage(const QSqlError& error) {
    QString text = error.databaseText();
    if (text.isEmpty()) text = error.driverText();
    static const QRegularExpression tail(
        QStringLiteral("\\n(DETAIL|HINT|CONTEXT|LINE \\d+|QUERY|WHERE):.*$|\\n\\([0-9A-Z]{5}\\)\\s*$"),
        QRegularExpression::DotMatchesEverythingOption);
    text.remove(tail);
    static const QRegularExpression severity(QStringLiteral("^(ERROR|FATAL|PANIC):\\s+"));
    text.remove(severity);
    return text.trimmed();
}

QString DbConnection::lockRefusedMessage() {
    return QStringLiteral("Otra sesión está usando la tabla; no se pudo continuar. Intente de nuevo cuando esa sesión "
                          "termine.");
}

QString DbConnection::deadlockMessage() {
    return QStringLiteral("Otra estación estaba trabajando con los mismos registros y no se pudo continuar; no se "
                          "guardó nada de esta operación. Intente de nuevo.");
}

QString DbConnection::canceledMessage() { return QStringLiteral("Se canceló la operación."); }

QString copyFromStdinRefusedMessage() {
    return QStringLiteral("Una orden COPY ... FROM STDIN no puede recibir renglones desde aquí; no se copió nada.");
}

QString siteStatementRefusedMessage(const QString& serverMessage) {
    return QStringLiteral("Una orden del sitio, que no es del programa (un disparador de eventos de la base, como una "
                          "bitácora de los cambios a su estructura), falló en la sesión del programa por falta de "
                          "permiso (%1); la operación no se completó. El administrador de la base debe dar al usuario "
                          "del programa lo que esa orden necesita, o corregir o apagar ese disparador (vea "
                          "docs/database.md); luego intente de nuevo.")
        .arg(serverMessage);
}

bool runsNoCodeOfTheProgram(const QString& sql) {
    const QString first = statementWords(sql).value(0);
    return first == QLatin1String("CREATE") || first == QLatin1String("DROP") || first == QLatin1String("ALTER");
}

QString DbConnection::lockWaitMessage(int ms) {
    const QString seconds = ms % 1000 == 0 ? QString::number(ms / 1000) : QString::number(ms / 1000.0, 'f', 1);
    return QStringLiteral("Otra sesión está usando la tabla y no la liberó en %1 %2; no se pudo continuar. "
                          "Intente de nuevo cuando esa sesión termine.")
        .arg(seconds, ms == 1000 ? QStringLiteral("segundo") : QStringLiteral("segundos"));
}

std::optional<QSqlQuery> DbConnection::readCatalog(const QString& sql, const QVariantList& params) const {
    if (!isPostgres() || !isOpen() || exchanging_ || copying_) return std::nullopt;
    auto* self = const_cast<DbConnection*>(this);
    const QList<DbErrorEntry> kept = errors_;
    std::optional<QSqlQuery> q;
    try {
        q = self->run(sql, params);
    } catch (const DbException&) {
        // Not read: the caller goes without.
    }
    self->errors_ = kept;
    return q;
}

QString DbConnection::spelledTableName(const QString& serverName, const QString& schema) const {
    // The schema's spelling first: a table comment that is the table's name in other letters.
    if (!serverName.isEmpty()) {
        auto q = readCatalog(QStringLiteral("SELECT pg_catalog.obj_description(c.oid, 'pg_class') FROM pg_catalog.pg_class c "
                                            "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                                            "WHERE pg_catalog.lower(c.relname) = pg_catalog.lower(?) "
                                            "AND (n.nspname = ? OR (? = '' AND pg_catalog.pg_table_is_visible(c.oid)))"),
                             {serverName, schema, schema});
        if (q && q->next()) {
            const QString comment = q->value(0).toString().trimmed();
            if (comment.compare(serverName, Qt::CaseInsensitive) == 0) return comment;
        }
    }
    for (const QString& n : tableNames_)
        if (n.compare(serverName, Qt::CaseInsensitive) == 0) return n;
    return serverName;
}

QString DbConnection::referencedTable(const ServerFields& fields) const {
    if (fields.constraint.isEmpty()) return {};
    auto q = readCatalog(
        QStringLiteral("SELECT p.relname::text, pn.nspname::text FROM pg_catalog.pg_constraint k "
                       "JOIN pg_catalog.pg_class c ON c.oid = k.conrelid JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                       "JOIN pg_catalog.pg_class p ON p.oid = k.confrelid JOIN pg_catalog.pg_namespace pn ON pn.oid = p.relnamespace "
                       "WHERE k.contype = 'f' AND k.conname = ? AND c.relname = ? AND n.nspname = ?"),
        {fields.constraint, fields.table, fields.schema});
    if (!q || !q->next()) return {};
    return spelledTableName(q->value(0).toString(), q->value(1).toString());
}

DbErrorEntry DbConnection::mapError(const QSqlError& error, const ServerFields& fields, int waitedMs,
                                    const QString& sql) {
    DbErrorEntry entry;
    entry.source = kPostgresSource;
    entry.sqlState = !fields.sqlState.isEmpty() ? fields.sqlState : error.nativeErrorCode();
    entry.description = fields.primary.isEmpty() ? primaryMessage(error) : fields.primary;
    entry.table = fields.table;
    entry.constraint = fields.constraint;
    entry.column = fields.column;
    const QString state = entry.sqlState;

    PGconn* const conn = pgConnection();
    const bool lost = !isOpen() || (conn && PQstatus(conn) != CONNECTION_OK) || state.startsWith(QLatin1String("08")) ||
                      state == QLatin1String("57P01") || state == QLatin1String("57P02") ||
                      state == QLatin1String("57P03");
    if (lost) {
        entry.number = dberr::ConnectionClosed;
        entry.nativeError = 0;
        if (entry.description.isEmpty())
            entry.description = QStringLiteral("Se perdio la conexión con el servidor");
        markLost();
    } else if (state == QLatin1String("23505")) {
        // A primary key's constraint is the table's name and "_pkey"; any other is a unique index.
        entry.number = dberr::IntegrityError;
        entry.nativeError = fields.constraint.endsWith(QLatin1String("_pkey"), Qt::CaseInsensitive)
                                ? dberr::NativeDuplicateKey
                                : dberr::NativeDuplicateIndex;
    } else if (state == QLatin1String("23503") && writesReferencingRow(sql, fields.table)) {
        // A row written whose parent row is missing (another station may have deleted it): the
        // error's table is the one written, the constraint names the parent's.
        const QString parent = referencedTable(fields);
        entry.number = dberr::IntegrityError;
        entry.nativeError = dberr::NativeUnlisted;
        entry.table = parent;
        entry.description =
            (parent.isEmpty() ? QStringLiteral("No se pudo guardar: el registro al que se refiere ya no existe")
                              : QStringLiteral("No se pudo guardar: el registro de la tabla %1 al que se refiere ya no "
                                               "existe")
                                    .arg(parent)) +
            QStringLiteral(" (otra estación pudo haberlo borrado). No se guardó este cambio.");
    } else if (state == QLatin1String("23503")) {
        // A row still referenced (a delete, or a parent's key changed): the error's table is the
        // referencing one (the one that keeps the row in use).
        entry.number = dberr::IntegrityError;
        entry.nativeError = dberr::NativeForeignKey;
        entry.table = spelledTableName(fields.table, fields.schema);
        // The logged text names the table between its first two commas.
        entry.description = QStringLiteral("Conflicto con una restriccion REFERENCE, table %1, restriccion %2: %3")
                                .arg(entry.table, fields.constraint, entry.description);
    } else if (state == QLatin1String("55P03")) {
        // Another session holds a lock the statement waited for up to the session's bound, or
        // asked for without waiting (NOWAIT) (lock_not_available): said in the user's words
        // whatever language the server speaks, with the bound only when it waited for it.
        entry.number = dberr::CommandError;
        entry.nativeError = dberr::NativeLockTimeout;
        entry.description = waitedMs >= lockWait_ * 9 / 10 ? lockWaitMessage(lockWait_) : lockRefusedMessage();
    } else if (state == QLatin1String("40P01")) {
        // The server broke a deadlock with another session by ending this statement.
        entry.number = dberr::CommandError;
        entry.nativeError = dberr::NativeDeadlock;
        entry.description = deadlockMessage();
    } else if (state == QLatin1String("57014")) {
        // Cancelled (query_canceled): by the person while it waited, or by the server's own limits.
        entry.number = dberr::CommandError;
        entry.nativeError = dberr::NativeCanceled;
        entry.description = canceledMessage();
    } else if (state == QLatin1String("42501") && !fields.context.isEmpty() && runsNoCodeOfTheProgram(sql)) {
        // A permission refused inside code that ran within a statement of the program's that runs
        // none of its own (its temporary tables' CREATE and DROP): a site's statement, an event
        // trigger's (a log of the changes to the database's structure), ran in the program's
        // session with the login's rights and failed on an object that is not the program's.
        entry.number = dberr::CommandError;
        entry.nativeError = dberr::NativeUnlisted;
        entry.description = siteStatementRefusedMessage(entry.description);
    } else if (state == QLatin1String("P0001")) {
        entry.number = dberr::CommandError;
        entry.nativeError = dberr::NativeRaised;
    } else {
        entry.number = dberr::CommandError;
        entry.nativeError = dberr::NativeUnlisted;
    }
    return entry;
}

DbErrorEntry rolledBackEntry() {
    return {dberr::CommandError, dberr::NativeUnlisted,
            QStringLiteral("La transacción se deshizo porque una de sus órdenes había fallado; no se guardó nada "
                           "de ella."),
            kPostgresSource, QStringLiteral("40000")};
}

}  // namespace centraldb
