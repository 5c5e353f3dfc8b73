/*
 * Wraps one named Qt SQL connection that is opened either on a PostgreSQL server with open() or on
 * an SQLite file with openFile(). Statements go through run(), or through selectRows() and Copy
 * for libpq streaming. Inside a transaction each statement is wrapped in its own numbered
 * savepoint, so a failing statement undoes only itself. Every failure passes through mapError(),
 * which fills errors_ with one entry and yields the DbError that is thrown. A lost connection
 * marks an open transaction as lost, and checkUsable() then refuses every statement until
 * commitTransaction() or rollbackTransaction() clears that mark.
 */
#include "platform/DbConnection.h"

#include "platform/System.h"

#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <libpq-fe.h>

namespace platform {

namespace {

// Source name put on errors from the PostgreSQL driver and from the libpq paths.
const QString kPostgresSource = QStringLiteral("PostgreSQL");

// The server's error of a statement run through libpq, as the driver would have reported it.
QSqlError serverError(PGconn* conn, const PGresult* result, const QString& driverText) {
    // A null result gives an empty state, because QString::fromUtf8(nullptr) is empty.
    QString state = QString::fromUtf8(result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr);
    // With no state from the server and a broken connection, the 08 class makes mapError treat the
    // failure as a lost connection.
    if (state.isEmpty() && PQstatus(conn) != CONNECTION_OK) state = QStringLiteral("08006");   // the connection lost
    return QSqlError(driverText, QString::fromUtf8(result ? PQresultErrorMessage(result) : PQerrorMessage(conn)),
                     QSqlError::StatementError, state);
}
// Source name put on errors from SQLite connections.
const QString kSqliteSource = QStringLiteral("SQLite");

// The server's primary message: without the severity prefix, the DETAIL/HINT/CONTEXT lines and the
// "(SQLSTATE)" the driver appends.
QString primaryMessage(const QSqlError& error) {
    // The driver's text is the fallback when the server sent none.
    QString text = error.databaseText();
    if (text.isEmpty()) text = error.driverText();
    // DotMatchesEverything lets ".*$" cut from the first "\nDETAIL:" (or similar line) to the end.
    // For example "ERROR:  duplicate key value violates ...\nDETAIL:  Key (id)=(1) already
    // exists." keeps only the first line.
    static const QRegularExpression tail(
        QStringLiteral("\\n(DETAIL|HINT|CONTEXT|LINE \\d+|QUERY|WHERE):.*$|\\n\\([0-9A-Z]{5}\\)\\s*$"),
        QRegularExpression::DotMatchesEverythingOption);
    text.remove(tail);
    static const QRegularExpression severity(QStringLiteral("^(ERROR|FATAL|PANIC):\\s+"));
    text.remove(severity);
    return text.trimmed();
}

// Returns the capture of the last match, or an empty string when there is none. For example
// 'insert on table "b" violates foreign key constraint "b_a_fkey"' with before "constraint" gives
// b_a_fkey.
QString quotedName(const QString& text, const QString& before) {
    // The last "<before> "name"" of the text.
    const QRegularExpression re(QRegularExpression::escape(before) + QStringLiteral("\\s+\"([^\"]+)\""));
    QString found;
    auto it = re.globalMatch(text);
    while (it.hasNext()) found = it.next().captured(1);
    return found;
}

// Matching ignores case, and the caller passes the server's text only.
bool looksLikeLoginRefusal(const QString& text) {
    static const QRegularExpression re(
        QStringLiteral("password authentication failed|authentication failed|role \"[^\"]*\" does not exist|"
                       "pg_hba\\.conf|no password supplied|password is required"),
        QRegularExpression::CaseInsensitiveOption);
    return re.match(text).hasMatch();
}

// Port order: PGPORT, then the Database/Port setting, then 5432. A value that is not numeric, is
// zero or is negative falls through to the next one.
int portFromEnvironment() {
    bool ok = false;
    int port = qEnvironmentVariable("PGPORT").toInt(&ok);
    if (ok && port > 0) return port;
    port = setting(QStringLiteral("Database/Port")).toInt(&ok);
    if (ok && port > 0) return port;
    return 5432;
}

}  // namespace

// Only the connection name is stored here; nothing is registered with Qt yet.
DbConnection::DbConnection(QString connectionName) : name_(std::move(connectionName)) {}

DbConnection::~DbConnection() {
    close();
    if (QSqlDatabase::contains(name_)) QSqlDatabase::removeDatabase(name_);
}

// words_ is stored before anything can fail, so reconnect() can retry after a failed open.
void DbConnection::open(const QString& server, const QString& database, const QString& user,
                        const QString& password) {
    words_ = Words{server, database, user, password};
    // Cleared here; reconnect() puts the previous value back after calling open().
    transactionLost_ = false;
    close();
    // Dropping the old registration lets addDatabase reuse the same name for a fresh connection.
    if (QSqlDatabase::contains(name_)) QSqlDatabase::removeDatabase(name_);
    errors_.clear();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name_);
    db.setHostName(server);
    db.setPort(portFromEnvironment());
    db.setDatabaseName(database);
    db.setUserName(user);
    db.setPassword(password);
    // connect_timeout is libpq's limit, in seconds, on establishing the connection.
    db.setConnectOptions(QStringLiteral("connect_timeout=15"));
    if (!db.open()) {
        const QSqlError e = db.lastError();
        DbErrorEntry entry;
        entry.description = primaryMessage(e);
        entry.source = kPostgresSource;
        // A login refusal gets LoginFailed and SQLSTATE 28000; any other open failure gets
        // Unspecified and 08001.
        if (looksLikeLoginRefusal(e.databaseText())) {
            entry.number = dberr::LoginFailed;
            entry.nativeError = 18456;
            entry.sqlState = QStringLiteral("28000");
        } else {
            entry.number = dberr::Unspecified;
            entry.nativeError = 0;
            entry.sqlState = QStringLiteral("08001");
        }
        errors_ = {entry};
        // The local handle is released first, because Qt's removeDatabase warns while a
        // QSqlDatabase still refers to the connection.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name_);
        throw DbException(DbError{entry.number, entry.description, entry.source});
    }
    // If a setting fails, the mapped error is thrown while the connection stays open.
    applySessionSettings();
}

void DbConnection::reconnect() {
    // After openFile() or with no earlier open(), words_ is empty, so this always throws a
    // closed-connection error.
    if (!words_) raiseClosed();
    const Words w = *words_;
    const bool lost = transactionLost_;
    open(w.server, w.database, w.user, w.password);
    // Restoring the flag keeps checkUsable() refusing statements until the lost transaction is
    // committed or rolled back.
    transactionLost_ = lost;
}

void DbConnection::applySessionSettings() {
    QSqlQuery q(database());
    // No JIT compilation: the program's statements run once each, and compiling a report's plan
    // over a year of day rows costs more time than it saves.
    for (const char* setup : {"SET DateStyle = 'ISO, DMY'", "SET standard_conforming_strings = on",
                              "SET client_min_messages = warning", "SET jit = off"}) {
        // The first setting that fails throws, and any later settings are not applied.
        if (!q.exec(QString::fromLatin1(setup))) throw DbException(mapError(q.lastError()));
    }
}

void DbConnection::openFile(const QString& path, bool readOnly) {
    // A file connection keeps no login words, so reconnect() refuses it.
    words_.reset();
    close();
    if (QSqlDatabase::contains(name_)) QSqlDatabase::removeDatabase(name_);
    errors_.clear();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
    db.setDatabaseName(path);
    // SQLite waits up to 5000 ms on a locked file before failing, and the read-only flag is
    // appended only when it is asked for.
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI=0;QSQLITE_BUSY_TIMEOUT=5000") +
                         (readOnly ? QStringLiteral(";QSQLITE_OPEN_READONLY") : QString()));
    if (!db.open()) {
        // SQLite open errors keep the driver's full text, not primaryMessage().
        DbErrorEntry entry{dberr::Unspecified, 0, db.lastError().text(), kSqliteSource, QStringLiteral("08001")};
        errors_ = {entry};
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name_);
        throw DbException(DbError{entry.number, entry.description, entry.source});
    }
    QSqlQuery q(db);
    // SQLite enforces foreign keys per connection, so this runs on every open; its result is not
    // checked.
    q.exec(QStringLiteral("PRAGMA foreign_keys = ON"));
}

// Passing false looks up the connection without trying to open it.
bool DbConnection::isOpen() const {
    return QSqlDatabase::contains(name_) && QSqlDatabase::database(name_, false).isOpen();
}

void DbConnection::close() {
    // The transaction flags are reset even when no connection is registered.
    inTransaction_ = false;
    savepoint_ = 0;
    if (!QSqlDatabase::contains(name_)) return;
    QSqlDatabase db = QSqlDatabase::database(name_, false);
    if (db.isOpen()) db.close();
}

QSqlDatabase DbConnection::database() const { return QSqlDatabase::database(name_, false); }

bool DbConnection::isPostgres() const {
    return QSqlDatabase::contains(name_) && database().driverName() == QLatin1String("QPSQL");
}

// For example, "clientes" with the table comment "Clientes" returns "Clientes". An unknown table
// makes to_regclass null, so the comment is empty and no match is found. The name is then looked
// up in tableNames_ ignoring case, and finally returned as given.
QString DbConnection::spelledTableName(const QString& serverName) const {
    // The schema's spelling first: a table comment that is the table's name in other letters.
    if (isPostgres() && isOpen()) {
        QSqlQuery q(database());
        // Single quotes are doubled so the name stays inside the SQL literal.
        if (q.exec(QStringLiteral("SELECT obj_description(to_regclass('%1'), 'pg_class')")
                       .arg(QString(serverName).replace(u'\'', QLatin1String("''")))) &&
            q.next()) {
            const QString comment = q.value(0).toString().trimmed();
            if (comment.compare(serverName, Qt::CaseInsensitive) == 0) return comment;
        }
    }
    for (const QString& n : tableNames_)
        if (n.compare(serverName, Qt::CaseInsensitive) == 0) return n;
    return serverName;
}

DbError DbConnection::mapError(const QSqlError& error) {
    DbErrorEntry entry;
    const bool pg = isPostgres();
    entry.source = pg ? kPostgresSource : kSqliteSource;
    // SQLite errors carry no SQLSTATE, so only the text tests below apply to them.
    entry.sqlState = pg ? error.nativeErrorCode() : QString();
    entry.description = primaryMessage(error);
    const QString state = entry.sqlState;

    // Loss is tested first, so any error on a closed connection maps to ConnectionClosed whatever
    // its state. The 57P states are PostgreSQL's shutdown and cannot-connect states.
    const bool lost = !isOpen() || state.startsWith(QLatin1String("08")) ||
                      state == QLatin1String("57P01") || state == QLatin1String("57P02") ||
                      state == QLatin1String("57P03");
    if (lost) {
        entry.number = dberr::ConnectionClosed;
        entry.nativeError = 0;
        if (entry.description.isEmpty())
            entry.description = QStringLiteral("Se perdio la conexión con el servidor");
        // Turns an open transaction into a lost one.
        markLost();
    } else if (pg && state == QLatin1String("23505")) {
        entry.number = dberr::IntegrityError;
        const QString constraint = quotedName(entry.description, QStringLiteral("constraint"));
        // For example, constraint "clientes_pkey" gives NativeDuplicateKey, while
        // "clientes_nombre_key" or a missing name gives NativeDuplicateIndex.
        entry.nativeError = constraint.endsWith(QLatin1String("_pkey"), Qt::CaseInsensitive)
                                ? dberr::NativeDuplicateKey
                                : dberr::NativeDuplicateIndex;
    } else if (pg && state == QLatin1String("23503")) {
        entry.number = dberr::IntegrityError;
        entry.nativeError = dberr::NativeForeignKey;
        // The referencing table is the last one the message names ("... on table "x"").
        QString table = quotedName(entry.description, QStringLiteral("on table"));
        // Falls back to the server's full text when the primary message names no table.
        if (table.isEmpty()) table = quotedName(error.databaseText(), QStringLiteral("table"));
        const QString constraint = quotedName(entry.description, QStringLiteral("constraint"));
        // The translator takes the text from 8 characters after the first comma up to the next one.
        entry.description = QStringLiteral("Conflicto con una restriccion REFERENCE, table %1, restriccion %2: %3")
                                .arg(spelledTableName(table), constraint, entry.description);
    } else if (pg && state == QLatin1String("P0001")) {
        entry.number = dberr::CommandError;
        entry.nativeError = dberr::NativeRaised;
    } else if (!pg && entry.description.contains(QLatin1String("UNIQUE constraint failed"))) {
        entry.number = dberr::IntegrityError;
        entry.nativeError = dberr::NativeDuplicateKey;
    } else if (!pg && entry.description.contains(QLatin1String("FOREIGN KEY constraint failed"))) {
        entry.number = dberr::IntegrityError;
        entry.nativeError = dberr::NativeForeignKey;
        // SQLite names no table, so "?" keeps the same text layout.
        entry.description = QStringLiteral("Conflicto con una restriccion REFERENCE, table ?, %1").arg(entry.description);
    } else {
        entry.number = dberr::CommandError;
        entry.nativeError = dberr::NativeUnlisted;
    }
    // errors_ holds only the latest error.
    errors_ = {entry};
    return DbError{entry.number, entry.description, entry.source};
}

// Always throws, and also marks any open transaction as lost.
void DbConnection::raiseClosed() {
    DbErrorEntry entry{dberr::ConnectionClosed, 0,
                       QStringLiteral("La conexión no se puede usar para esta operación: está cerrada o no es válida"),
                       QStringLiteral("Conexión"), QString()};
    errors_ = {entry};
    markLost();
    throw DbException(DbError{entry.number, entry.description, entry.source});
}

void DbConnection::markLost() {
    // transactionLost_ is set only when a transaction was open, so a loss outside a transaction
    // leaves nothing pending.
    if (inTransaction_) transactionLost_ = true;
    inTransaction_ = false;
}

// Every statement passes here first: a closed connection raises ConnectionClosed, and a lost
// transaction raises Unspecified with 08006.
void DbConnection::checkUsable() {
    if (!isOpen()) raiseClosed();
    if (transactionLost_) {
        DbErrorEntry entry{dberr::Unspecified, 0,
                           QStringLiteral("La transacción se perdió con la conexión; no se guardó nada de ella"),
                           QStringLiteral("Conexión"), QStringLiteral("08006")};
        errors_ = {entry};
        throw DbException(DbError{entry.number, entry.description, entry.source});
    }
}

PGconn* DbConnection::pgConnection() const {
    if (!isPostgres()) return nullptr;
    const QVariant handle = database().driver()->handle();
    // PGconn is libpq's name for struct pg_conn.
    const char* type = handle.typeName();
    // The type name is checked before the cast; any other handle type gives nullptr, and so does
    // SQLite.
    if (!type || (qstrcmp(type, "PGconn*") != 0 && qstrcmp(type, "pg_conn*") != 0)) return nullptr;
    return *static_cast<PGconn* const*>(handle.constData());
}

// Order of steps: check the connection, open the statement savepoint, execute, then release the
// savepoint, or roll back to it on failure.
QSqlQuery DbConnection::run(const QString& sql, bool forwardOnly, const QVariantList& params) {
    checkUsable();
    QSqlDatabase db = database();
    const QString savepoint = statementSavepoint();
    QSqlQuery q(db);
    // A forward-only PostgreSQL query fetches row by row and loses its rows to the next statement
    // (the savepoint's release): fetch the whole result at once.
    q.setForwardOnly(forwardOnly && !isPostgres());
    // HighPrecision keeps numeric values at full precision instead of converting them to double.
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    bool ok = false;
    if (params.isEmpty()) {
        ok = q.exec(sql);
    } else if (q.prepare(sql)) {
        for (const QVariant& v : params) q.addBindValue(v);
        ok = q.exec();
    }
    if (!ok) {
        const QSqlError err = q.lastError();
        // The savepoint is rolled back only while the connection is open; a lost connection goes
        // straight to the lost path in mapError.
        if (isOpen()) endStatementSavepoint(savepoint, true);
        throw DbException(mapError(err));
    }
    endStatementSavepoint(savepoint, false);
    return q;
}

// Outside a transaction this returns an empty name, which endStatementSavepoint ignores. Names
// count up from beginTransaction, so the first statement uses kavro_sp_1, the next kavro_sp_2.
QString DbConnection::statementSavepoint() {
    if (!inTransaction_) return QString();
    const QString savepoint = QStringLiteral("kavro_sp_%1").arg(++savepoint_);
    QSqlQuery sp(database());
    if (!sp.exec(QStringLiteral("SAVEPOINT ") + savepoint)) throw DbException(mapError(sp.lastError()));
    return savepoint;
}

void DbConnection::endStatementSavepoint(const QString& savepoint, bool undo) {
    if (savepoint.isEmpty()) return;
    QSqlQuery q(database());
    // When undoing, the savepoint is rolled back and then released in both cases; neither result
    // is checked.
    if (undo) q.exec(QStringLiteral("ROLLBACK TO SAVEPOINT ") + savepoint);
    q.exec(QStringLiteral("RELEASE SAVEPOINT ") + savepoint);
}

DbConnection::Copy::Copy(DbConnection& connection, const QString& table, const QStringList& columns)
    : c_(connection) {
    if (!c_.isOpen()) c_.raiseClosed();
    conn_ = c_.pgConnection();
    if (!conn_)
        throw DbException(DbError{dberr::CommandError, QStringLiteral("COPY solo existe en la base central"),
                                  kPostgresSource});
    // The counter is shared with run(), so savepoint names never repeat within the transaction.
    if (c_.inTransaction_) savepoint_ = QStringLiteral("kavro_sp_%1").arg(++c_.savepoint_);
    // The savepoint and the COPY go as one request: the COPY's answer comes last.
    const QByteArray sql = ((savepoint_.isEmpty() ? QString() : QStringLiteral("SAVEPOINT ") + savepoint_ + u';') +
                            QStringLiteral("COPY %1 (%2) FROM STDIN").arg(table, columns.join(u',')))
                               .toUtf8();
    if (PQsendQuery(conn_, sql.constData()) != 1) fail(nullptr);
    PGresult* r = nullptr;
    while ((r = PQgetResult(conn_)) != nullptr && PQresultStatus(r) == PGRES_COMMAND_OK) PQclear(r);
    if (!r || PQresultStatus(r) != PGRES_COPY_IN) fail(r);
    PQclear(r);
    // Set only once COPY_IN is reached, so an earlier failure takes fail()'s draining path instead
    // of abandon().
    open_ = true;
}

DbConnection::Copy::~Copy() {
    if (open_) abandon();
}

void DbConnection::Copy::add(const QByteArray& rows) {
    // Bytes are sent exactly as given, in the format COPY ... FROM STDIN expects; empty data sends
    // nothing.
    if (!rows.isEmpty() && PQputCopyData(conn_, rows.constData(), int(rows.size())) != 1) fail(nullptr);
}

qint64 DbConnection::Copy::finish() {
    if (PQputCopyEnd(conn_, nullptr) != 1) fail(nullptr);
    // Cleared before the result is read, so a failure here drains rather than sending a second end
    // of data.
    open_ = false;
    PGresult* r = PQgetResult(conn_);
    if (!r || PQresultStatus(r) != PGRES_COMMAND_OK) fail(r);
    // PQcmdTuples gives the count as text, for example "120", which becomes 120.
    const qint64 added = QByteArray(PQcmdTuples(r)).toLongLong();
    PQclear(r);
    while ((r = PQgetResult(conn_)) != nullptr) PQclear(r);
    if (!savepoint_.isEmpty()) {
        QSqlQuery release(c_.database());
        release.exec(QStringLiteral("RELEASE SAVEPOINT ") + savepoint_);
    }
    return added;
}

void DbConnection::Copy::abandon() {
    open_ = false;
    // An error message in PQputCopyEnd makes the server fail the COPY; the destructor calls this
    // when finish() was never reached.
    if (PQputCopyEnd(conn_, "abandonada") == 1)
        while (PGresult* r = PQgetResult(conn_)) PQclear(r);
    if (!savepoint_.isEmpty() && PQstatus(conn_) == CONNECTION_OK) {
        QSqlQuery back(c_.database());
        back.exec(QStringLiteral("ROLLBACK TO SAVEPOINT ") + savepoint_);
        back.exec(QStringLiteral("RELEASE SAVEPOINT ") + savepoint_);
    }
}

// Always throws. A lost link has no state, so serverError supplies 08006 and mapError reports
// ConnectionClosed.
void DbConnection::Copy::fail(PGresult* result) {
    const QSqlError error = serverError(conn_, result, QStringLiteral("QPSQL: COPY"));
    if (result) PQclear(result);
    if (open_) {
        abandon();
    } else {
        while (PGresult* r = PQgetResult(conn_)) PQclear(r);
        if (!savepoint_.isEmpty() && PQstatus(conn_) == CONNECTION_OK) {
            QSqlQuery back(c_.database());
            back.exec(QStringLiteral("ROLLBACK TO SAVEPOINT ") + savepoint_);
            back.exec(QStringLiteral("RELEASE SAVEPOINT ") + savepoint_);
        }
    }
    throw DbException(c_.mapError(error));
}

int DbConnection::execute(const QString& sql, const QVariantList& params) {
    QSqlQuery q = run(sql, true, params);
    // Qt gives -1 when the count cannot be determined.
    return q.numRowsAffected();
}

// run() turns forward-only off for PostgreSQL, so the whole result is fetched at once there.
QSqlQuery DbConnection::select(const QString& sql, const QVariantList& params) { return run(sql, true, params); }

// Returns false, without running anything, when the connection is not PostgreSQL or has no libpq
// handle. fields is called once, with the first result; row is called for each row.
bool DbConnection::selectRows(const QString& sql, const std::function<void(const PGresult*)>& fields,
                              const std::function<void(const PGresult*, int row)>& row) {
    if (!isPostgres()) return false;
    checkUsable();
    PGconn* conn = pgConnection();
    if (!conn) return false;
    const QString savepoint = statementSavepoint();
    // The rest of the answer dropped and the statement's savepoint undone.
    auto undo = [&] {
        while (PGresult* more = PQgetResult(conn)) PQclear(more);
        if (PQstatus(conn) == CONNECTION_OK) endStatementSavepoint(savepoint, true);
    };
    auto failure = [&](PGresult* result) {
        const QSqlError error = serverError(conn, result, QStringLiteral("QPSQL: Unable to create query"));
        if (result) PQclear(result);
        undo();
        return DbException(mapError(error));
    };
    if (PQsendQuery(conn, sql.toUtf8().constData()) != 1) throw failure(nullptr);
    // Single-row mode must be set before the first PQgetResult, so each row then arrives as its
    // own result.
    PQsetSingleRowMode(conn);
    bool described = false;
    try {
        while (PGresult* next = PQgetResult(conn)) {
            // Each result is cleared even if a callback throws.
            std::unique_ptr<PGresult, void (*)(PGresult*)> r(next, PQclear);
            const int status = PQresultStatus(next);
            if (status != PGRES_SINGLE_TUPLE && status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
                throw failure(r.release());
            if (!described) {
                described = true;
                fields(next);
            }
            if (status == PGRES_SINGLE_TUPLE) {
                row(next, 0);
                continue;
            }
            // The first result's end (its rows, when they came whole): the driver keeps only that one.
            for (int i = 0; i < PQntuples(next); ++i) row(next, i);
            while (PGresult* more = PQgetResult(conn)) PQclear(more);
            break;
        }
    } catch (const DbException&) {
        // A DbException was built by failure(), which has already undone the savepoint, so it is
        // rethrown unchanged.
        throw;
    } catch (...) {
        undo();
        throw;
    }
    // No result at all is treated as a failure.
    if (!described) throw failure(nullptr);
    endStatementSavepoint(savepoint, false);
    return true;
}

void DbConnection::beginTransaction() {
    if (!isOpen()) raiseClosed();
    // A nested begin, or one while a lost transaction is pending, does nothing.
    if (inTransaction_ || transactionLost_) return;
    QSqlDatabase db = database();
    if (!db.transaction()) throw DbException(mapError(db.lastError()));
    inTransaction_ = true;
    savepoint_ = 0;
}

void DbConnection::commitTransaction() {
    // A lost transaction is reported once; the flag is cleared so a later begin works.
    if (transactionLost_) {
        transactionLost_ = false;
        throw DbException(DbError{dberr::Unspecified, QStringLiteral("La transacción se perdió con la conexión"),
                                  QStringLiteral("Conexión")});
    }
    if (!inTransaction_) return;
    // Cleared before the commit, so a failed commit leaves no transaction marked open.
    inTransaction_ = false;
    QSqlDatabase db = database();
    if (!db.commit()) throw DbException(mapError(db.lastError()));
}

void DbConnection::savepoint(const QString& name) {
    QSqlQuery q(database());
    // The name goes into the SQL unquoted.
    if (!q.exec(QStringLiteral("SAVEPOINT ") + name)) throw DbException(mapError(q.lastError()));
}

void DbConnection::rollbackToSavepoint(const QString& name) {
    QSqlQuery q(database());
    // If either step fails, the last error is thrown.
    if (!q.exec(QStringLiteral("ROLLBACK TO SAVEPOINT ") + name) ||
        !q.exec(QStringLiteral("RELEASE SAVEPOINT ") + name))
        throw DbException(mapError(q.lastError()));
}

void DbConnection::releaseSavepoint(const QString& name) {
    QSqlQuery q(database());
    if (!q.exec(QStringLiteral("RELEASE SAVEPOINT ") + name)) throw DbException(mapError(q.lastError()));
}

void DbConnection::rollbackTransaction() {
    // A rollback acknowledges a lost transaction silently.
    transactionLost_ = false;
    if (!inTransaction_) return;
    inTransaction_ = false;
    QSqlDatabase db = database();
    if (!db.rollback()) throw DbException(mapError(db.lastError()));
}

}  // namespace platform
