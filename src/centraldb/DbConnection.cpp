#include "centraldb/DbConnection.h"

#include "centraldb/RowReader.h"
#include "centraldb/SqlText.h"
#include "platform/Settings.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QSqlField>
#include <QSqlRecord>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlResult>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <libpq-fe.h>
#include <poll.h>
#include <vector>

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

// The settings the program's statements rely on, fixed in the connection's own options: they win
// over what the database or the login carries of its own (ALTER DATABASE/ROLE ... SET, which the
// login may change for itself), and RESET ALL comes back to them. Among them the libraries a
// setting of the login's would load at every connection (none), so that such a setting cannot
// keep the program out; and no timeout that could cut the end of day short. The wait for a lock
// another session holds is bounded (sessionOptions adds the bound as the session's lock_timeout):
// a window never hangs without end behind a transaction left open elsewhere, and the server still
// finds a deadlock among the program's sessions. Written as libpq takes the value (a backslash keeps a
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

// The connection's options: the fixed settings and the bound on a wait for locks.
QByteArray sessionOptions(int lockWaitMs) {
    return QByteArray(kSessionOptions) + " -c lock_timeout=" + QByteArray::number(lockWaitMs);
}

using ResultPtr = std::unique_ptr<PGresult, void (*)(PGresult*)>;
ResultPtr owned(PGresult* r) { return ResultPtr(r, PQclear); }

bool failed(const PGresult* r) {
    const ExecStatusType status = PQresultStatus(r);
    return status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && status != PGRES_SINGLE_TUPLE &&
           status != PGRES_COPY_IN && status != PGRES_EMPTY_QUERY;
}

// Whether a bound value is NULL, as QtSql tells it (a null text, date or byte array too).
bool isNullValue(const QVariant& v) {
    if (v.isNull()) return true;
    switch (v.typeId()) {
        case QMetaType::QString: return static_cast<const QString*>(v.constData())->isNull();
        case QMetaType::QByteArray: return static_cast<const QByteArray*>(v.constData())->isNull();
        case QMetaType::QDate: return static_cast<const QDate*>(v.constData())->isNull();
        case QMetaType::QTime: return static_cast<const QTime*>(v.constData())->isNull();
        case QMetaType::QDateTime: return static_cast<const QDateTime*>(v.constData())->isNull();
        default: return false;
    }
}

// A bound value in the server's text form, as QtSql's PostgreSQL driver writes it into the
// statement it runs, and its type: left to the statement (0), as the driver's prepared statement
// leaves it, but for a date and time, which the driver sends as a time stamp with its zone.
std::pair<QByteArray, Oid> boundText(const QVariant& v) {
    switch (v.typeId()) {
        case QMetaType::Bool: return {v.toBool() ? "true" : "false", 0};
        case QMetaType::Float:
        case QMetaType::Double: {
            const double d = v.toDouble();
            if (qIsNaN(d)) return {"NaN", 0};
            if (qIsInf(d)) return {d > 0 ? "Infinity" : "-Infinity", 0};
            return {v.toString().toLatin1(), 0};
        }
        case QMetaType::QDate: return {v.toDate().toString(Qt::ISODate).toLatin1(), 0};
        case QMetaType::QTime: return {v.toTime().toString(QStringLiteral("hh:mm:ss.zzz")).toLatin1(), 0};
        case QMetaType::QDateTime:
            return {v.toDateTime().toUTC().toString(QStringLiteral("yyyy-MM-ddThh:mm:ss.zzz")).toLatin1() + 'Z', 1184};
        case QMetaType::QByteArray: return {"\\x" + v.toByteArray().toHex(), 0};
        default: return {v.toString().toUtf8(), 0};
    }
}

// A statement's fetched result behind a QSqlQuery: its values converted as QtSql's PostgreSQL
// driver converts them with QSql::HighPrecision, its rows read in any order.
class FetchedResult final : public QSqlResult {
public:
    FetchedResult(const QSqlDriver* driver, PGresult* result, const QString& sql)
        : QSqlResult(driver), r_(result), rows_(PQntuples(result)) {
        setQuery(sql);
        setNumericalPrecisionPolicy(QSql::HighPrecision);
        setSelect(PQresultStatus(result) == PGRES_TUPLES_OK);
        setActive(true);
        setAt(QSql::BeforeFirstRow);
        for (int i = 0; i < PQnfields(result); ++i) types_ << recordset::typeOfOid(PQftype(result, i));
    }
    ~FetchedResult() override { PQclear(r_); }

protected:
    QVariant data(int i) override {
        if (at() < 0 || at() >= rows_ || i < 0 || i >= types_.size()) return {};
        return recordset::driverValue(r_, at(), i, types_[i]);
    }
    bool isNull(int i) override { return at() < 0 || i < 0 || i >= types_.size() || PQgetisnull(r_, at(), i); }
    bool reset(const QString&) override { return false; }
    bool fetch(int i) override {
        if (!isSelect() || i < 0 || i >= rows_) return false;
        setAt(i);
        return true;
    }
    bool fetchFirst() override { return fetch(0); }
    bool fetchLast() override { return fetch(rows_ - 1); }
    int size() override { return isSelect() ? rows_ : -1; }
    int numRowsAffected() override { return QByteArray(PQcmdTuples(r_)).toInt(); }
    QSqlRecord record() const override {
        QSqlRecord rec;
        for (int i = 0; i < types_.size(); ++i) rec.append(QSqlField(QString::fromUtf8(PQfname(r_, i)), types_[i]));
        return rec;
    }

private:
    PGresult* r_;
    int rows_;
    QVector<QMetaType> types_;
};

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

QString DbConnection::lockRefusedMessage() {
    return QStringLiteral("Otra sesión está usando la tabla; no se pudo continuar. Intente de nuevo cuando esa sesión "
                          "termine.");
}

QString DbConnection::deadlockMessage() {
    return QStringLiteral("Otra estación estaba trabajando con los mismos registros y no se pudo continuar; no se "
                          "guardó nada de esta operación. Intente de nuevo.");
}

QString DbConnection::canceledMessage() { return QStringLiteral("Se canceló la operación: esperaba a otra estación."); }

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
    lockWait_ = lockWait;
    applySessionSettings();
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
    // No JIT compilation: the program's statements run once each, and compiling a report's plan
    // over a year of day rows costs more time than it saves.
    run(QStringLiteral("SET DateStyle = 'ISO, DMY'; SET standard_conforming_strings = on; "
                       "SET client_min_messages = warning; SET jit = off"));
    // The server's time zone and commit durability (also where the connection options could not
    // carry them, and over a zone the program machine's PGTZ asked for), and no kind of relation
    // kept from the session's statements (a setting of servers that have it).
    if (timeZone_.isEmpty() || synchronousCommit_.isEmpty()) return;   // not opened by open()
    run(QStringLiteral("SELECT pg_catalog.set_config('TimeZone', ?, false), pg_catalog.set_config('synchronous_commit', ?, false), "
                       "(SELECT pg_catalog.set_config(s.name, '', false) FROM pg_catalog.pg_settings s "
                       "WHERE s.name = 'restrict_nonsystem_relation_kind')"),
        {timeZone_, synchronousCommit_});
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
    if (isPostgres() && isOpen() && !exchanging_ && !serverName.isEmpty()) {
        const QList<DbErrorEntry> kept = errors_;
        try {
            QSqlQuery q = const_cast<DbConnection*>(this)->run(QStringLiteral(
                "SELECT pg_catalog.obj_description(c.oid, 'pg_class') FROM pg_catalog.pg_class c "
                "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                "WHERE pg_catalog.lower(c.relname) = pg_catalog.lower(?) "
                "AND (n.nspname = ? OR (? = '' AND pg_catalog.pg_table_is_visible(c.oid)))"),
                {serverName, schema, schema});
            if (q.next()) {
                const QString comment = q.value(0).toString().trimmed();
                if (comment.compare(serverName, Qt::CaseInsensitive) == 0) return comment;
            }
        } catch (const DbException&) {
            // The server's name stands.
        }
        const_cast<DbConnection*>(this)->errors_ = kept;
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
        // Another session holds a lock the statement waited for up to the session's bound, or
        // asked for without waiting (NOWAIT) (lock_not_available): said in the user's words
        // whatever language the server speaks, with the bound only when it waited for it.
        entry.number = dberr::CommandError;
        entry.nativeError = dberr::NativeLockTimeout;
        entry.description = failedWaitMs_ >= lockWait_ * 9 / 10 ? lockWaitMessage(lockWait_) : lockRefusedMessage();
    } else if (state == QLatin1String("40P01")) {
        // The server broke a deadlock with another session by ending this statement.
        entry.number = dberr::CommandError;
        entry.nativeError = dberr::NativeDeadlock;
        entry.description = deadlockMessage();
    } else if (state == QLatin1String("57014")) {
        // Cancelled (query_canceled): by the person while it waited, or by the server's own limits.
        entry.number = dberr::CommandError;
        entry.nativeError = dberr::NativeCanceled;
        entry.description = failedCanceled_ ? canceledMessage() : QStringLiteral("Se canceló la operación.");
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
    if (inTransaction_) {
        transactionLost_ = true;
        lostWhy_ = QStringLiteral("La transacción se perdió con la conexión; no se guardó nada de ella");
    }
    inTransaction_ = false;
}

void DbConnection::checkUsable() {
    // A statement of a lost transaction fails as such (the loss was said once), also on a
    // connection that is still closed.
    if (transactionLost_) {
        DbErrorEntry entry{dberr::Unspecified, 0, lostWhy_, QStringLiteral("Conexión"), QStringLiteral("08006")};
        errors_ = {entry};
        throw DbException(DbError::of(entry));
    }
    if (!isOpen()) raiseClosed();
}

PGconn* DbConnection::pgConnection() const {
    if (!isPostgres()) return nullptr;
    const QVariant handle = database().driver()->handle();
    // PGconn is libpq's name for struct pg_conn.
    const char* type = handle.typeName();
    if (!type || (qstrcmp(type, "PGconn*") != 0 && qstrcmp(type, "pg_conn*") != 0)) return nullptr;
    return *static_cast<PGconn* const*>(handle.constData());
}

// One statement sent to the server and its answer waited for on the connection's socket. While
// no answer comes, the lock-wait hook is told at each look (kWaitLookMs); when the person asks to
// stop, a cancel request goes to the server and the answer (the cancel error) is waited for as
// before. Nothing is ever sent again. Only one at a time on a connection.
class DbConnection::Exchange {
public:
    explicit Exchange(DbConnection& c) : c_(c), conn_(c.pgConnection()) {
        if (c_.exchanging_) {
            // A statement begun while another one waits (from a window event that got through):
            // refused, the waiting one goes on.
            DbErrorEntry entry{dberr::CommandError, dberr::NativeUnlisted,
                               QStringLiteral("La conexión espera la respuesta de otra orden; intente de nuevo."),
                               QStringLiteral("Conexión"), QStringLiteral("55006")};
            throw DbException(DbError::of(entry));
        }
        if (!conn_) c_.raiseClosed();
        c_.exchanging_ = true;
        since_.start();
    }
    ~Exchange() { end(); }
    Exchange(const Exchange&) = delete;
    Exchange& operator=(const Exchange&) = delete;

    PGconn* conn() const { return conn_; }
    int waitedMs() const { return int(since_.elapsed()); }
    bool canceled() const { return canceled_; }

    // Sends the statement, its "?" marks bound to `params`; false when it could not be sent.
    bool send(const QString& sql, const QVariantList& params) {
        if (params.isEmpty()) return PQsendQuery(conn_, sql.toUtf8().constData()) == 1;
        const QByteArray text = numberedMarks(sql).toUtf8();
        std::vector<QByteArray> values;
        std::vector<const char*> pointers;
        std::vector<Oid> types;
        values.reserve(size_t(params.size()));
        for (const QVariant& v : params) {
            if (isNullValue(v)) {
                values.emplace_back();
                pointers.push_back(nullptr);
                types.push_back(0);
                continue;
            }
            auto [value, type] = boundText(v);
            values.push_back(std::move(value));
            pointers.push_back(values.back().constData());
            types.push_back(type);
        }
        return PQsendQueryParams(conn_, text.constData(), int(params.size()), types.data(), pointers.data(), nullptr,
                                 nullptr, 0) == 1;
    }

    // The answer's next result (nullptr at its end), waited for.
    PGresult* next() {
        while (PQisBusy(conn_)) {
            pollfd wait{PQsocket(conn_), POLLIN, 0};
            if (wait.fd < 0) break;
            const qint64 untilLook = nextLook_ - since_.elapsed();
            const int ready = untilLook <= 0 ? 0 : ::poll(&wait, 1, int(untilLook));
            if (ready < 0 && errno != EINTR) break;
            if (ready > 0 && PQconsumeInput(conn_) == 0) break;   // lost: PQgetResult says so
            if (since_.elapsed() >= nextLook_) look();
        }
        return PQgetResult(conn_);
    }

    // The answer is over: the wait's end told (once), the connection free for the next statement.
    void end() {
        if (!c_.exchanging_ || ended_) return;
        ended_ = true;
        c_.exchanging_ = false;
        if (told_ && c_.lockWaitHook_) c_.lockWaitHook_(false, waitedMs());
    }

private:
    void look() {
        nextLook_ = since_.elapsed() + kWaitLookMs;
        if (!c_.lockWaitHook_) return;
        told_ = true;
        if (c_.lockWaitHook_(true, waitedMs()) && !canceled_) {
            canceled_ = true;
            if (PGcancel* cancel = PQgetCancel(conn_)) {
                char error[256];
                PQcancel(cancel, error, int(sizeof error));
                PQfreeCancel(cancel);
            }
        }
    }

    DbConnection& c_;
    PGconn* conn_;
    QElapsedTimer since_;
    qint64 nextLook_ = kWaitLookMs;
    bool told_ = false;
    bool canceled_ = false;
    bool ended_ = false;
};

QSqlQuery DbConnection::run(const QString& sql, const QVariantList& params) {
    checkUsable();
    if (!params.isEmpty()) {
        int marks = 0;
        numberedMarks(sql, &marks);
        if (marks != params.size()) {
            DbErrorEntry entry{dberr::CommandError, dberr::NativeUnlisted,
                               QStringLiteral("La orden tiene %1 valores por dar y se dieron %2").arg(marks).arg(params.size()),
                               kPostgresSource, QStringLiteral("07001")};
            errors_ = {entry};
            throw DbException(DbError::of(entry));
        }
    }
    const QString savepoint = statementSavepoint();
    Exchange exchange(*this);
    if (!exchange.send(sql, params)) raiseFailure(nullptr, exchange, savepoint);
    // The last result of the text's statements; the first that failed ends it.
    ResultPtr last = owned(nullptr);
    while (PGresult* next = exchange.next()) {
        if (last && failed(last.get())) {
            PQclear(next);
            continue;
        }
        last = owned(next);
    }
    if (!last || failed(last.get())) raiseFailure(last.release(), exchange, savepoint);
    exchange.end();
    endStatementSavepoint(savepoint, false);
    return QSqlQuery(new FetchedResult(database().driver(), last.release(), sql));
}

void DbConnection::runPlain(const QString& sql) {
    if (!isOpen()) raiseClosed();
    Exchange exchange(*this);
    if (!exchange.send(sql, {})) raiseFailure(nullptr, exchange, QString());
    ResultPtr last = owned(nullptr);
    while (PGresult* next = exchange.next()) {
        if (!last || !failed(last.get())) last = owned(next);
        else PQclear(next);
    }
    if (!last || failed(last.get())) raiseFailure(last.release(), exchange, QString());
}

void DbConnection::raiseFailure(PGresult* result, Exchange& exchange, const QString& savepoint) {
    PGconn* const conn = exchange.conn();
    const QSqlError error = serverError(conn, result, QStringLiteral("QPSQL: Unable to create query"));
    const ServerFields fields = fieldsOf(result);
    if (result) PQclear(result);
    while (PGresult* more = exchange.next()) PQclear(more);
    failedWaitMs_ = exchange.waitedMs();
    failedCanceled_ = exchange.canceled();
    exchange.end();
    const bool usable = isOpen() && PQstatus(conn) == CONNECTION_OK;
    if (usable && fields.sqlState == QLatin1String("40P01") && inTransaction_) {
        // The deadlock's loser gives up its whole transaction, as the server's other session
        // waits for the rows it took before: nothing of it is kept, and what the caller still
        // does in it fails until the caller ends it.
        inTransaction_ = false;
        transactionLost_ = true;
        lostWhy_ = deadlockMessage();
        try {
            runPlain(QStringLiteral("ROLLBACK"));
        } catch (const DbException&) {
            // A session lost meanwhile: its transaction is gone with it.
        }
    } else if (usable) {
        endStatementSavepoint(savepoint, true);
    }
    const DbError mapped = mapError(error, fields);
    failedWaitMs_ = 0;
    failedCanceled_ = false;
    throw DbException(mapped);
}

QString DbConnection::statementSavepoint() {
    if (!inTransaction_) return QString();
    const QString savepoint = QStringLiteral("kavro_sp_%1").arg(++savepoint_);
    runPlain(QStringLiteral("SAVEPOINT ") + savepoint);
    return savepoint;
}

void DbConnection::endStatementSavepoint(const QString& savepoint, bool undo) {
    if (savepoint.isEmpty()) return;
    try {
        runPlain((undo ? QStringLiteral("ROLLBACK TO SAVEPOINT ") + savepoint + u';' : QString()) +
                 QStringLiteral("RELEASE SAVEPOINT ") + savepoint);
    } catch (const DbException&) {
        // The statement's own outcome is what the caller learns.
    }
}

bool DbConnection::inServerTransactionBlock() const {
    PGconn* conn = pgConnection();
    if (!conn || !isOpen()) return false;
    const PGTransactionStatusType status = PQtransactionStatus(conn);
    return status == PQTRANS_INTRANS || status == PQTRANS_INERROR;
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
    const QString sql = (savepoint_.isEmpty() ? QString() : QStringLiteral("SAVEPOINT ") + savepoint_ + u';') +
                        QStringLiteral("COPY %1 (%2) FROM STDIN").arg(table, columns.join(u',')) +
                        (binary ? QStringLiteral(" WITH (FORMAT binary)") : QString());
    Exchange exchange(c_);
    if (!exchange.send(sql, {})) fail(nullptr, exchange);
    PGresult* r = nullptr;
    while ((r = exchange.next()) != nullptr && PQresultStatus(r) == PGRES_COMMAND_OK) PQclear(r);
    if (!r || PQresultStatus(r) != PGRES_COPY_IN) fail(r, exchange);
    PQclear(r);
    open_ = true;
}

DbConnection::Copy::~Copy() {
    if (!open_) return;
    try {
        abandon();
    } catch (const DbException&) {
        // Not abandoned on a connection busy with another statement: it fails with it.
    }
}

void DbConnection::Copy::add(const QByteArray& rows) {
    if (!rows.isEmpty() && PQputCopyData(conn_, rows.constData(), int(rows.size())) != 1) {
        Exchange exchange(c_);
        fail(nullptr, exchange);
    }
}

qint64 DbConnection::Copy::finish() {
    Exchange exchange(c_);
    if (PQputCopyEnd(conn_, nullptr) != 1) fail(nullptr, exchange);
    open_ = false;
    PGresult* r = exchange.next();
    if (!r || PQresultStatus(r) != PGRES_COMMAND_OK) fail(r, exchange);
    const qint64 added = QByteArray(PQcmdTuples(r)).toLongLong();
    PQclear(r);
    while ((r = exchange.next()) != nullptr) PQclear(r);
    exchange.end();
    if (!savepoint_.isEmpty()) c_.endStatementSavepoint(savepoint_, false);
    return added;
}

void DbConnection::Copy::abandon() {
    open_ = false;
    {
        Exchange exchange(c_);
        if (PQputCopyEnd(conn_, "abandonada") == 1)
            while (PGresult* r = exchange.next()) PQclear(r);
    }
    if (!savepoint_.isEmpty() && PQstatus(conn_) == CONNECTION_OK) c_.endStatementSavepoint(savepoint_, true);
}

void DbConnection::Copy::fail(PGresult* result, Exchange& exchange) {
    if (open_) {
        // The rows sent so far are dropped with the copy's end.
        open_ = false;
        if (PQputCopyEnd(conn_, "abandonada") == 1)
            while (PGresult* r = exchange.next()) PQclear(r);
    }
    c_.raiseFailure(result, exchange, savepoint_);
}

int DbConnection::execute(const QString& sql, const QVariantList& params) {
    QSqlQuery q = run(sql, params);
    return q.numRowsAffected();
}

QSqlQuery DbConnection::select(const QString& sql, const QVariantList& params) { return run(sql, params); }

void DbConnection::selectRows(const QString& sql, const QVariantList& params,
                              const std::function<void(const PGresult*)>& fields,
                              const std::function<void(const PGresult*, int row)>& row) {
    checkUsable();
    if (!params.isEmpty()) {
        // The count of marks checked as run() checks it.
        int marks = 0;
        numberedMarks(sql, &marks);
        if (marks != params.size()) {
            run(sql, params);
            return;
        }
    }
    const QString savepoint = statementSavepoint();
    Exchange exchange(*this);
    if (!exchange.send(sql, params)) raiseFailure(nullptr, exchange, savepoint);
    PQsetSingleRowMode(exchange.conn());
    bool described = false;
    try {
        while (PGresult* next = exchange.next()) {
            ResultPtr r = owned(next);
            const int status = PQresultStatus(next);
            if (status != PGRES_SINGLE_TUPLE && status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
                raiseFailure(r.release(), exchange, savepoint);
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
            while (PGresult* more = exchange.next()) {
                if (failed(more)) raiseFailure(more, exchange, savepoint);
                PQclear(more);
            }
            break;
        }
    } catch (const DbException&) {
        throw;
    } catch (...) {
        // The caller's own failure while reading: the rest of the answer dropped, the statement undone.
        while (PGresult* more = exchange.next()) PQclear(more);
        exchange.end();
        if (PQstatus(exchange.conn()) == CONNECTION_OK) endStatementSavepoint(savepoint, true);
        throw;
    }
    if (!described) raiseFailure(nullptr, exchange, savepoint);
    exchange.end();
    endStatementSavepoint(savepoint, false);
}

void DbConnection::beginTransaction() {
    if (!isOpen()) raiseClosed();
    // A begin inside an open transaction would begin nothing, and the caller's commit or rollback
    // would end the open one under its owner.
    if (inTransaction_ || transactionLost_) {
        DbErrorEntry entry{dberr::CommandError, dberr::NativeUnlisted,
                           QStringLiteral("Ya hay una transacción abierta en la conexión: no se abre otra dentro de ella"),
                           QStringLiteral("Conexión"), QStringLiteral("25001")};
        errors_ = {entry};
        throw DbException(DbError::of(entry));
    }
    // A BEGIN that fails (the connection lost on the way) begins nothing: its error goes to the
    // caller, which does nothing of the transaction, and the next begin is a begin again.
    inTransaction_ = true;
    savepoint_ = 0;
    try {
        runPlain(QStringLiteral("BEGIN"));
    } catch (const DbException&) {
        inTransaction_ = false;
        transactionLost_ = false;
        throw;
    }
}

void DbConnection::commitTransaction() {
    if (transactionLost_) {
        transactionLost_ = false;
        throw DbException(DbError{dberr::Unspecified, lostWhy_, QStringLiteral("Conexión")});
    }
    if (!inTransaction_) return;
    inTransaction_ = false;
    runPlain(QStringLiteral("COMMIT"));
}

void DbConnection::savepoint(const QString& name) { runPlain(QStringLiteral("SAVEPOINT ") + name); }

void DbConnection::rollbackToSavepoint(const QString& name) {
    runPlain(QStringLiteral("ROLLBACK TO SAVEPOINT ") + name + QStringLiteral("; RELEASE SAVEPOINT ") + name);
}

void DbConnection::releaseSavepoint(const QString& name) { runPlain(QStringLiteral("RELEASE SAVEPOINT ") + name); }

void DbConnection::rollbackTransaction() {
    transactionLost_ = false;
    if (!inTransaction_) return;
    inTransaction_ = false;
    runPlain(QStringLiteral("ROLLBACK"));
}

}  // namespace centraldb
