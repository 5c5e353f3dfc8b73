#include "centraldb/DbConnection.h"

#include "platform/Settings.h"

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlResult>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <libpq-fe.h>
#include <poll.h>

namespace centraldb {

namespace {

const QString kPostgresSource = QStringLiteral("PostgreSQL");

// The error fields the server sent with a failed statement's result (none without a result).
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
    return f;
}

// The fields of the result a failed QPSQL query still holds.
ServerFields fieldsOf(const QSqlQuery& query) {
    const QSqlResult* result = query.result();
    if (!result) return {};
    const QVariant handle = result->handle();
    const char* type = handle.typeName();
    if (!type || (qstrcmp(type, "PGresult*") != 0 && qstrcmp(type, "pg_result*") != 0)) return {};
    return fieldsOf(*static_cast<const PGresult* const*>(handle.constData()));
}

// The server's error of a statement run through libpq, as the driver would have reported it.
QSqlError serverError(PGconn* conn, const PGresult* result, const QString& driverText) {
    QString state = QString::fromUtf8(result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr);
    if (state.isEmpty() && PQstatus(conn) != CONNECTION_OK) state = QStringLiteral("08006");   // the connection lost
    return QSqlError(driverText, QString::fromUtf8(result ? PQresultErrorMessage(result) : PQerrorMessage(conn)),
                     QSqlError::StatementError, state);
}

// The message of an error without fields (the driver's own): without the severity
// prefix, the DETAIL/HINT/CONTEXT lines and the "(SQLSTATE)" the driver appends.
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

// Why a connection could not be made: the server's SQLSTATE (empty when the server was not
// reached or did not answer), its message, and whether the server asked for a password that
// was not given.
struct ConnectFailure {
    QString sqlState;
    QString message;
    bool passwordNeeded = false;
};

constexpr int kConnectTimeoutSeconds = 15;

// The bound on a statement's wait for locks, cut into slices of about kLockWaitSliceMs each: the
// session's lock_timeout is one slice, and a statement runs again after each slice, as often as
// the slices of the bound.
struct LockWaitSlice {
    int ms;
    int count;
};
LockWaitSlice lockWaitSlice(int boundMs) {
    const int count = std::max(1, (boundMs + DbConnection::kLockWaitSliceMs - 1) / DbConnection::kLockWaitSliceMs);
    return {std::max(1, (boundMs + count - 1) / count), count};
}

// The settings the program's statements rely on, fixed in the connection's own options: they win
// over what the database or the login carries of its own (ALTER DATABASE/ROLE ... SET, which the
// login may change for itself), and RESET ALL comes back to them. Among them the libraries a
// setting of the login's would load at every connection (none), so that such a setting cannot
// keep the program out; and no timeout that could cut the end of day short. The wait for a lock
// another session holds is bounded (sessionOptions adds one slice of the bound, the statements
// wait slice after slice up to the whole bound): a window never hangs without end behind a
// transaction left open elsewhere. Written as libpq takes the value (a backslash keeps a
// space in a value).
const char* const kSessionOptions =
    "-c search_path=public -c DateStyle=ISO,DMY -c IntervalStyle=postgres -c standard_conforming_strings=on "
    "-c client_encoding=UTF8 -c client_min_messages=warning -c default_transaction_isolation=read\\ committed "
    "-c default_transaction_read_only=off -c default_transaction_deferrable=off -c statement_timeout=0 "
    "-c idle_in_transaction_session_timeout=0 -c idle_session_timeout=0 "
    "-c transform_null_equals=off -c exit_on_error=off -c bytea_output=hex -c array_nulls=on "
    "-c backslash_quote=safe_encoding -c quote_all_identifiers=off -c row_security=on -c jit=off "
    "-c local_preload_libraries= -c temp_tablespaces= -c default_tablespace= "
    "-c plpgsql.extra_errors=none -c plpgsql.extra_warnings=none"
    // what else changes results or could stop the program's statements
    " -c extra_float_digits=1 -c timezone_abbreviations=Default -c gin_fuzzy_search_limit=0 -c xmlbinary=base64"
    " -c xmloption=content -c default_table_access_method=heap";

// The server's own values of the settings whose right value is the site's (its time zone, which
// LOCALTIMESTAMP, the tax periods in force and the end of day's times follow, and how its commits
// are made durable): the server's configuration (or built-in default), never what the database or
// the login carries of its own (ALTER DATABASE/ROLE ... SET, which the login may change for
// itself). When such a setting of theirs hides the server's value, the time zone of the server's
// log (which only its configuration sets, and which the server's set-up writes as its time zone)
// and commits that wait for their record on disk are taken.
struct ServerDefaults {
    QString timeZone;
    QString synchronousCommit;
};
const char* const kServerDefaultsQuery =
    "SELECT (SELECT CASE WHEN s.source IN ('default', 'configuration file', 'command line', 'environment variable', "
    "'override') THEN s.setting ELSE pg_catalog.current_setting('log_timezone') END FROM pg_catalog.pg_settings s "
    "WHERE s.name = 'TimeZone'), "
    "(SELECT CASE WHEN s.source IN ('default', 'configuration file', 'command line', 'environment variable', "
    "'override') THEN s.setting ELSE 'on' END FROM pg_catalog.pg_settings s WHERE s.name = 'synchronous_commit')";

// A value as a connection option ("-c name=value"), when it can be written there plainly.
QString optionValue(const QString& name, const QString& value) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_+\\-/:.,<>]+$"));
    if (!plain.match(value).hasMatch()) return {};
    return QStringLiteral(" -c %1=%2").arg(name, value);
}

// The connection's options: the fixed settings and one slice of the bounded wait for locks.
QByteArray sessionOptions(int lockWaitMs) {
    return QByteArray(kSessionOptions) + " -c lock_timeout=" + QByteArray::number(lockWaitSlice(lockWaitMs).ms);
}

// Connects straight through libpq to learn how a connection attempt ends. libpq keeps the
// server's error of a refused connection to itself (no result to read its fields from); in
// verbose mode it writes the error's SQLSTATE after the severity ("FATAL:  28P01: ..."), which
// is where it is read from here, never from the wording of the message.
std::optional<ConnectFailure> tryConnect(const QString& host, int port, const QString& database, const QString& user,
                                         const QString& password, int lockWaitMs, ServerDefaults& defaults) {
    const QByteArray h = host.toUtf8(), p = QByteArray::number(port), d = database.toUtf8(), u = user.toUtf8(),
                     w = password.toUtf8();
    // The options the program's own connection gives.
    const QByteArray o = sessionOptions(lockWaitMs);
    const char* keys[] = {"host", "port", "dbname", "user", "password", "client_encoding", "options", nullptr};
    const char* values[] = {h.constData(), p.constData(), d.constData(), u.constData(), w.constData(), "UTF8",
                            o.constData(), nullptr};
    std::unique_ptr<PGconn, void (*)(PGconn*)> conn(PQconnectStartParams(keys, values, 0), PQfinish);
    if (!conn) return ConnectFailure{QString(), QStringLiteral("Sin memoria para la conexión"), false};
    PQsetErrorVerbosity(conn.get(), PQERRORS_VERBOSE);
    // libpq leaves the time limit of a started connection to its caller.
    const QDeadlineTimer deadline{std::chrono::seconds{kConnectTimeoutSeconds}};
    PostgresPollingStatusType step = PGRES_POLLING_WRITING;
    bool timedOut = false;
    while (PQstatus(conn.get()) != CONNECTION_BAD && step != PGRES_POLLING_OK && step != PGRES_POLLING_FAILED) {
        pollfd wait{PQsocket(conn.get()), short(step == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
        if (wait.fd < 0) break;
        const qint64 left = deadline.remainingTime();
        const int ready = left <= 0 ? 0 : ::poll(&wait, 1, int(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) {
            timedOut = true;
            break;
        }
        step = PQconnectPoll(conn.get());
    }
    if (!timedOut && PQstatus(conn.get()) == CONNECTION_OK) {
        std::unique_ptr<PGresult, void (*)(PGresult*)> r(PQexec(conn.get(), kServerDefaultsQuery), PQclear);
        if (!r || PQresultStatus(r.get()) != PGRES_TUPLES_OK || PQntuples(r.get()) != 1)
            return ConnectFailure{QString::fromUtf8(r ? PQresultErrorField(r.get(), PG_DIAG_SQLSTATE) : nullptr),
                                  QString::fromUtf8(PQerrorMessage(conn.get())).trimmed(), false};
        defaults.timeZone = QString::fromUtf8(PQgetvalue(r.get(), 0, 0));
        defaults.synchronousCommit = QString::fromUtf8(PQgetvalue(r.get(), 0, 1));
        return std::nullopt;
    }
    ConnectFailure failure;
    failure.passwordNeeded = PQconnectionNeedsPassword(conn.get()) == 1;
    const QString text = QString::fromUtf8(PQerrorMessage(conn.get()));
    // "<severity>:  <SQLSTATE>: <message>" (the last attempt's, when several addresses were tried).
    static const QRegularExpression coded(QStringLiteral(":  ([0-9A-Z]{5}): ([^\\n]*)"));
    auto it = coded.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        failure.sqlState = m.captured(1);
        failure.message = m.captured(2).trimmed();
    }
    if (failure.message.isEmpty()) failure.message = text.simplified();
    if (timedOut)
        failure.message = QStringLiteral("El servidor no respondió en %1 segundos").arg(kConnectTimeoutSeconds);
    return failure;
}

}  // namespace

int DbConnection::centralPort() {
    bool ok = false;
    int port = qEnvironmentVariable("PGPORT").toInt(&ok);
    if (ok && port > 0) return port;
    port = platform::setting(QStringLiteral("Database/Port")).toInt(&ok);
    if (ok && port > 0) return port;
    return 5432;
}

int DbConnection::lockWaitMs() {
    bool ok = false;
    const double seconds = platform::setting(QStringLiteral("Database/LockTimeout")).toString().trimmed().toDouble(&ok);
    // Zero would be no bound at all, and a day is past any wait a window should show.
    if (!ok || !(seconds > 0) || seconds > 86400) return kDefaultLockWaitSeconds * 1000;
    return std::max(1, int(seconds * 1000 + 0.5));
}

QString DbConnection::lockWaitMessage(int ms) {
    const QString seconds = ms % 1000 == 0 ? QString::number(ms / 1000) : QString::number(ms / 1000.0, 'f', 1);
    return QStringLiteral("Otra sesión está usando la tabla y no la liberó en %1 %2; no se pudo continuar. "
                          "Intente de nuevo cuando esa sesión termine.")
        .arg(seconds, ms == 1000 ? QStringLiteral("segundo") : QStringLiteral("segundos"));
}

DbConnection::DbConnection(QString connectionName) : name_(std::move(connectionName)) {}

DbConnection::~DbConnection() {
    close();
    if (QSqlDatabase::contains(name_)) QSqlDatabase::removeDatabase(name_);
}

void DbConnection::open(const QString& server, const QString& database, const QString& user,
                        const QString& password) {
    words_ = Words{server, database, user, password};
    transactionLost_ = false;
    close();
    if (QSqlDatabase::contains(name_)) QSqlDatabase::removeDatabase(name_);
    errors_.clear();
    const int port = centralPort();
    const int lockWait = lockWaitMs();
    // The login is tried first on a connection of its own, whose failure says why by its code:
    // a refused login (class 28, or a password the server asked for and was not given) is told
    // from a server that could not be reached or did not let the login in for another reason.
    ServerDefaults defaults;
    if (const auto failure = tryConnect(server, port, database, user, password, lockWait, defaults)) {
        DbErrorEntry entry;
        entry.description = failure->message;
        entry.source = kPostgresSource;
        if (failure->sqlState.startsWith(QLatin1String("28")) || failure->passwordNeeded) {
            entry.number = dberr::LoginFailed;
            entry.nativeError = 18456;
            entry.sqlState = QStringLiteral("28000");
        } else {
            entry.number = dberr::Unspecified;
            entry.nativeError = 0;
            entry.sqlState = failure->sqlState.isEmpty() ? QStringLiteral("08001") : failure->sqlState;
        }
        errors_ = {entry};
        throw DbException(DbError::of(entry));
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name_);
    db.setHostName(server);
    db.setPort(port);
    db.setDatabaseName(database);
    db.setUserName(user);
    db.setPassword(password);
    // The session's settings (READ COMMITTED transactions among them) whatever the role's or the
    // database's defaults say. Given at connect time, they are the session's own defaults: RESET
    // ALL comes back to them.
    timeZone_ = defaults.timeZone;
    synchronousCommit_ = defaults.synchronousCommit;
    QString options = QString::fromLatin1(sessionOptions(lockWait)) + optionValue(QStringLiteral("TimeZone"), timeZone_) +
                      optionValue(QStringLiteral("synchronous_commit"), synchronousCommit_);
    db.setConnectOptions(QStringLiteral("connect_timeout=%1;options='%2'")
                             .arg(kConnectTimeoutSeconds)
                             .arg(options.replace(u'\\', QStringLiteral("\\\\"))));
    if (!db.open()) {
        const QSqlError e = db.lastError();
        DbErrorEntry entry{dberr::Unspecified, 0, primaryMessage(e), kPostgresSource, QStringLiteral("08001")};
        errors_ = {entry};
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name_);
        throw DbException(DbError::of(entry));
    }
    applySessionSettings();
    lockWait_ = lockWait;
    lockWaitSlices_ = lockWaitSlice(lockWait).count;
    ++openings_;
}

void DbConnection::reconnect() {
    if (!words_) raiseClosed();
    const Words w = *words_;
    const bool lost = transactionLost_;
    open(w.server, w.database, w.user, w.password);
    transactionLost_ = lost;
}

void DbConnection::applySessionSettings() {
    QSqlQuery q(database());
    // No JIT compilation: the program's statements run once each, and compiling a report's plan
    // over a year of day rows costs more time than it saves.
    for (const char* setup : {"SET DateStyle = 'ISO, DMY'", "SET standard_conforming_strings = on",
                              "SET client_min_messages = warning", "SET jit = off"}) {
        if (!q.exec(QString::fromLatin1(setup))) throw DbException(mapError(q.lastError()));
    }
    // The server's time zone and commit durability (also where the connection options could not
    // carry them, and over a zone the program machine's PGTZ asked for), and no kind of relation
    // kept from the session's statements (a setting of servers that have it).
    q.prepare(QStringLiteral("SELECT pg_catalog.set_config('TimeZone', ?, false), pg_catalog.set_config('synchronous_commit', ?, false), "
                             "(SELECT pg_catalog.set_config(s.name, '', false) FROM pg_catalog.pg_settings s "
                             "WHERE s.name = 'restrict_nonsystem_relation_kind')"));
    if (timeZone_.isEmpty() || synchronousCommit_.isEmpty()) return;   // not opened by open()
    q.addBindValue(timeZone_);
    q.addBindValue(synchronousCommit_);
    if (!q.exec()) throw DbException(mapError(q.lastError()));
}

bool DbConnection::isOpen() const {
    return QSqlDatabase::contains(name_) && QSqlDatabase::database(name_, false).isOpen();
}

void DbConnection::close() {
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

QString DbConnection::spelledTableName(const QString& serverName, const QString& schema) const {
    // The schema's spelling first: a table comment that is the table's name in other letters.
    if (isPostgres() && isOpen() && !serverName.isEmpty()) {
        QSqlQuery q(database());
        q.prepare(QStringLiteral(
            "SELECT pg_catalog.obj_description(c.oid, 'pg_class') FROM pg_catalog.pg_class c "
            "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
            "WHERE pg_catalog.lower(c.relname) = pg_catalog.lower(?) "
            "AND (n.nspname = ? OR (? = '' AND pg_catalog.pg_table_is_visible(c.oid)))"));
        q.addBindValue(serverName);
        q.addBindValue(schema);
        q.addBindValue(schema);
        if (q.exec() && q.next()) {
            const QString comment = q.value(0).toString().trimmed();
            if (comment.compare(serverName, Qt::CaseInsensitive) == 0) return comment;
        }
    }
    for (const QString& n : tableNames_)
        if (n.compare(serverName, Qt::CaseInsensitive) == 0) return n;
    return serverName;
}

DbError DbConnection::mapError(const QSqlError& error, const ServerFields& fields) {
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
    } else if (state == QLatin1String("23503")) {
        // The error's table is the referencing one (the one that keeps the row in use).
        entry.number = dberr::IntegrityError;
        entry.nativeError = dberr::NativeForeignKey;
        entry.table = spelledTableName(fields.table, fields.schema);
        // The logged text names the table between its first two commas.
        entry.description = QStringLiteral("Conflicto con una restriccion REFERENCE, table %1, restriccion %2: %3")
                                .arg(entry.table, fields.constraint, entry.description);
    } else if (state == QLatin1String("55P03")) {
        // Another session holds a lock the statement waited for longer than the session's bound
        // (lock_not_available): said in the user's words whatever language the server speaks.
        entry.number = dberr::CommandError;
        entry.nativeError = dberr::NativeLockTimeout;
        entry.description = lockWaitMessage(lockWait_);
    } else if (state == QLatin1String("P0001")) {
        entry.number = dberr::CommandError;
        entry.nativeError = dberr::NativeRaised;
    } else {
        entry.number = dberr::CommandError;
        entry.nativeError = dberr::NativeUnlisted;
    }
    errors_ = {entry};
    return DbError::of(entry);
}

void DbConnection::raiseClosed() {
    DbErrorEntry entry{dberr::ConnectionClosed, 0,
                       QStringLiteral("La conexión no se puede usar para esta operación: está cerrada o no es válida"),
                       QStringLiteral("Conexión"), QString()};
    errors_ = {entry};
    markLost();
    throw DbException(DbError::of(entry));
}

void DbConnection::markLost() {
    if (inTransaction_) transactionLost_ = true;
    inTransaction_ = false;
}

void DbConnection::checkUsable() {
    if (!isOpen()) raiseClosed();
    if (transactionLost_) {
        DbErrorEntry entry{dberr::Unspecified, 0,
                           QStringLiteral("La transacción se perdió con la conexión; no se guardó nada de ella"),
                           QStringLiteral("Conexión"), QStringLiteral("08006")};
        errors_ = {entry};
        throw DbException(DbError::of(entry));
    }
}

PGconn* DbConnection::pgConnection() const {
    if (!isPostgres()) return nullptr;
    const QVariant handle = database().driver()->handle();
    // PGconn is libpq's name for struct pg_conn.
    const char* type = handle.typeName();
    if (!type || (qstrcmp(type, "PGconn*") != 0 && qstrcmp(type, "pg_conn*") != 0)) return nullptr;
    return *static_cast<PGconn* const*>(handle.constData());
}

template <typename Statement>
auto DbConnection::waitingForLocks(Statement statement) -> decltype(statement()) {
    const QList<DbErrorEntry> before = errors_;
    // Told once the statement is over (done or failed), when it waited.
    struct Waited {
        const LockWaitHook& hook;
        bool waited = false;
        ~Waited() {
            if (waited && hook) hook(false);
        }
    } waiting{lockWaitHook_};
    for (int slice = 1;; ++slice) {
        try {
            auto result = statement();
            if (waiting.waited) errors_ = before;   // the slices' errors are no error of the statement
            return result;
        } catch (const DbException& e) {
            if (e.error().nativeError != dberr::NativeLockTimeout || slice >= lockWaitSlices_) throw;
            waiting.waited = true;
            if (lockWaitHook_) lockWaitHook_(true);
        }
    }
}

QSqlQuery DbConnection::run(const QString& sql, const QVariantList& params) {
    return waitingForLocks([&] { return runOnce(sql, params); });
}

QSqlQuery DbConnection::runOnce(const QString& sql, const QVariantList& params) {
    checkUsable();
    QSqlDatabase db = database();
    const QString savepoint = statementSavepoint();
    QSqlQuery q(db);
    // Not forward-only: a forward-only query fetches row by row and loses its rows to the next
    // statement (the savepoint's release); the whole result is fetched at once.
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
        const ServerFields fields = fieldsOf(q);
        if (isOpen()) endStatementSavepoint(savepoint, true);
        throw DbException(mapError(err, fields));
    }
    endStatementSavepoint(savepoint, false);
    return q;
}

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
    if (undo) q.exec(QStringLiteral("ROLLBACK TO SAVEPOINT ") + savepoint);
    q.exec(QStringLiteral("RELEASE SAVEPOINT ") + savepoint);
}

DbConnection::Copy::Copy(DbConnection& connection, const QString& table, const QStringList& columns, bool binary)
    : c_(connection) {
    if (!c_.isOpen()) c_.raiseClosed();
    conn_ = c_.pgConnection();
    if (!conn_)
        throw DbException(DbError{dberr::CommandError, QStringLiteral("COPY solo existe en la base central"),
                                  kPostgresSource});
    if (c_.inTransaction_) savepoint_ = QStringLiteral("kavro_sp_%1").arg(++c_.savepoint_);
    // The savepoint and the COPY go as one request: the COPY's answer comes last.
    const QByteArray sql = ((savepoint_.isEmpty() ? QString() : QStringLiteral("SAVEPOINT ") + savepoint_ + u';') +
                            QStringLiteral("COPY %1 (%2) FROM STDIN").arg(table, columns.join(u',')) +
                            (binary ? QStringLiteral(" WITH (FORMAT binary)") : QString()))
                               .toUtf8();
    if (PQsendQuery(conn_, sql.constData()) != 1) fail(nullptr);
    PGresult* r = nullptr;
    while ((r = PQgetResult(conn_)) != nullptr && PQresultStatus(r) == PGRES_COMMAND_OK) PQclear(r);
    if (!r || PQresultStatus(r) != PGRES_COPY_IN) fail(r);
    PQclear(r);
    open_ = true;
}

DbConnection::Copy::~Copy() {
    if (open_) abandon();
}

void DbConnection::Copy::add(const QByteArray& rows) {
    if (!rows.isEmpty() && PQputCopyData(conn_, rows.constData(), int(rows.size())) != 1) fail(nullptr);
}

qint64 DbConnection::Copy::finish() {
    if (PQputCopyEnd(conn_, nullptr) != 1) fail(nullptr);
    open_ = false;
    PGresult* r = PQgetResult(conn_);
    if (!r || PQresultStatus(r) != PGRES_COMMAND_OK) fail(r);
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
    if (PQputCopyEnd(conn_, "abandonada") == 1)
        while (PGresult* r = PQgetResult(conn_)) PQclear(r);
    if (!savepoint_.isEmpty() && PQstatus(conn_) == CONNECTION_OK) {
        QSqlQuery back(c_.database());
        back.exec(QStringLiteral("ROLLBACK TO SAVEPOINT ") + savepoint_);
        back.exec(QStringLiteral("RELEASE SAVEPOINT ") + savepoint_);
    }
}

void DbConnection::Copy::fail(PGresult* result) {
    const QSqlError error = serverError(conn_, result, QStringLiteral("QPSQL: COPY"));
    const ServerFields fields = fieldsOf(result);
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
    throw DbException(c_.mapError(error, fields));
}

int DbConnection::execute(const QString& sql, const QVariantList& params) {
    QSqlQuery q = run(sql, params);
    return q.numRowsAffected();
}

QSqlQuery DbConnection::select(const QString& sql, const QVariantList& params) { return run(sql, params); }

bool DbConnection::selectRows(const QString& sql, const std::function<void(const PGresult*)>& fields,
                              const std::function<void(const PGresult*, int row)>& row) {
    return waitingForLocks([&] { return selectRowsOnce(sql, fields, row); });
}

bool DbConnection::selectRowsOnce(const QString& sql, const std::function<void(const PGresult*)>& fields,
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
        const ServerFields fields = fieldsOf(result);
        if (result) PQclear(result);
        undo();
        return DbException(mapError(error, fields));
    };
    if (PQsendQuery(conn, sql.toUtf8().constData()) != 1) throw failure(nullptr);
    PQsetSingleRowMode(conn);
    bool described = false;
    try {
        while (PGresult* next = PQgetResult(conn)) {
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
        throw;
    } catch (...) {
        undo();
        throw;
    }
    if (!described) throw failure(nullptr);
    endStatementSavepoint(savepoint, false);
    return true;
}

void DbConnection::beginTransaction() {
    if (!isOpen()) raiseClosed();
    if (inTransaction_ || transactionLost_) return;
    QSqlDatabase db = database();
    if (!db.transaction()) throw DbException(mapError(db.lastError()));
    inTransaction_ = true;
    savepoint_ = 0;
}

void DbConnection::commitTransaction() {
    if (transactionLost_) {
        transactionLost_ = false;
        throw DbException(DbError{dberr::Unspecified, QStringLiteral("La transacción se perdió con la conexión"),
                                  QStringLiteral("Conexión")});
    }
    if (!inTransaction_) return;
    inTransaction_ = false;
    QSqlDatabase db = database();
    if (!db.commit()) throw DbException(mapError(db.lastError()));
}

void DbConnection::savepoint(const QString& name) {
    QSqlQuery q(database());
    if (!q.exec(QStringLiteral("SAVEPOINT ") + name)) throw DbException(mapError(q.lastError()));
}

void DbConnection::rollbackToSavepoint(const QString& name) {
    QSqlQuery q(database());
    if (!q.exec(QStringLiteral("ROLLBACK TO SAVEPOINT ") + name) ||
        !q.exec(QStringLiteral("RELEASE SAVEPOINT ") + name))
        throw DbException(mapError(q.lastError()));
}

void DbConnection::releaseSavepoint(const QString& name) {
    QSqlQuery q(database());
    if (!q.exec(QStringLiteral("RELEASE SAVEPOINT ") + name)) throw DbException(mapError(q.lastError()));
}

void DbConnection::rollbackTransaction() {
    transactionLost_ = false;
    if (!inTransaction_) return;
    inTransaction_ = false;
    QSqlDatabase db = database();
    if (!db.rollback()) throw DbException(mapError(db.lastError()));
}

}  // namespace centraldb
