#include "centraldb/DbConnection.h"

#include "centraldb/Exchange.h"
#include "centraldb/ServerErrors.h"
#include "platform/Settings.h"

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <libpq-fe.h>
#include <poll.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace centraldb {

namespace {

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
// finds a deadlock among the program's sessions. Names are found in the schema public first and
// among the session's own temporary tables last (pg_temp named after public: unnamed, PostgreSQL
// searches them first), so that a temporary table made in the session by code that is not the
// program's (a site's event trigger, which the program's own temporary tables fire) never takes the
// place of one of the program's tables; the program names its own temporary tables pg_temp.x.
// Nothing only a superuser may set (the server would refuse it with a warning at every session's
// first PL/pgSQL call): PL/pgSQL's variable_conflict keeps the server's own value, which the
// program's functions, with no name of a variable that is also a column's, do not depend on.
// Written as libpq takes the value (a backslash keeps a space in a value).
const char* const kSessionOptions =
    "-c search_path=public,pg_temp -c DateStyle=ISO,DMY -c IntervalStyle=postgres -c standard_conforming_strings=on "
    "-c client_encoding=UTF8 -c client_min_messages=warning -c default_transaction_isolation=read\\ committed "
    "-c default_transaction_read_only=off -c default_transaction_deferrable=off -c statement_timeout=0 "
    "-c idle_in_transaction_session_timeout=0 -c idle_session_timeout=0 "
    "-c transform_null_equals=off -c exit_on_error=off -c bytea_output=hex -c array_nulls=on "
    "-c backslash_quote=safe_encoding -c quote_all_identifiers=off -c row_security=on -c jit=off "
    "-c local_preload_libraries= -c temp_tablespaces= -c default_tablespace= "
    "-c plpgsql.extra_errors=none -c plpgsql.extra_warnings=none "
    "-c plpgsql.check_asserts=on"
    // the session is the login itself: a role the database names (ALTER DATABASE ... SET role)
    // neither takes it over at the start nor after a RESET ROLE
    " -c role=none"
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

// Ends a connection of libpq's and waits, up to kTrialEndMs, until its server session is gone: the
// server closes its end of the connection only after the session left the server's list of
// sessions, which the login's connection limit counts. The program's own connection, opened next,
// is then never refused for a session of its own that is still ending.
constexpr int kTrialEndMs = 2000;
void finishAndAwaitEnd(PGconn* conn) {
    const int fd = PQstatus(conn) == CONNECTION_OK ? ::dup(PQsocket(conn)) : -1;
    PQfinish(conn);
    if (fd < 0) return;
    const QDeadlineTimer deadline(kTrialEndMs);
    char buffer[512];
    for (;;) {
        pollfd wait{fd, POLLIN, 0};
        const int ready = ::poll(&wait, 1, int(deadline.remainingTime()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);   // the end, or what came before it
        if (n == 0 || (n < 0 && errno != EINTR)) break;
    }
    ::close(fd);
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
    std::unique_ptr<PGconn, void (*)(PGconn*)> conn(PQconnectStartParams(keys, values, 0), finishAndAwaitEnd);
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

DbConnection::DbConnection(QString connectionName) : name_(std::move(connectionName)) {}

DbConnection::~DbConnection() {
    close();
    if (QSqlDatabase::contains(name_)) QSqlDatabase::removeDatabase(name_);
}

void DbConnection::open(const QString& server, const QString& database, const QString& user,
                        const QString& password) {
    words_ = Words{server, database, user, password};
    openWith(*words_);
    // A new opening: nothing of a transaction lost before goes on in it.
    transactionLost_ = false;
}

void DbConnection::reconnect() {
    if (!words_) raiseClosed();
    // A transaction lost before stays lost, whether this opening fails or succeeds: its caller
    // ends it.
    openWith(*words_);
}

void DbConnection::openWith(const Words& words) {
    const QString &server = words.server, &database = words.database, &user = words.user,
                  &password = words.password;
    if (exchanging_ || copying_) raiseBusy();   // the statement that waits still uses the connection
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
        raise(entry);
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
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name_);
        raise(entry);
    }
    lockWait_ = lockWait;
    ++openings_;
    // The session's settings are the session's, no statement of a transaction lost before: they
    // are made, and that transaction stays lost whatever becomes of them.
    const bool lost = std::exchange(transactionLost_, false);
    try {
        applySessionSettings();
    } catch (...) {
        transactionLost_ = lost;
        throw;
    }
    transactionLost_ = lost;
    resolveLostCommit();
}

void DbConnection::resolveLostCommit() {
    if (lostCommit_ != CommitOutcome::NotKnown || lostCommitId_.isEmpty()) return;
    // The old session may still be ending its transaction (it has not read its connection's end
    // yet): asked again for up to the cancel's bound.
    const QDeadlineTimer bound(kCancelAnswerMs);
    const QList<DbErrorEntry> kept = errors_;
    for (;;) {
        QString status;
        try {
            QSqlQuery q = run(QStringLiteral("SELECT pg_catalog.txid_status(?::bigint)"), {QString::fromLatin1(lostCommitId_)});
            if (q.next()) status = q.value(0).toString();
        } catch (const DbException&) {
            // Not asked: not known.
        }
        errors_ = kept;
        if (status == QLatin1String("in progress") && !bound.hasExpired()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(kWaitLookMs));
            continue;
        }
        lostCommit_ = status == QLatin1String("committed") ? CommitOutcome::Saved
                      : status == QLatin1String("aborted") ? CommitOutcome::NotSaved
                                                             : CommitOutcome::NotKnown;
        lostCommitId_.clear();
        return;
    }
}

std::optional<DbConnection::CommitOutcome> DbConnection::lostCommit() const { return lostCommit_; }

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
    markLost();   // a transaction open in the session ends with it: its caller learns so
    savepoint_ = 0;
    dropWhenFree_ = false;
    copying_ = false;   // an open copy learns it is gone (Copy::live)
    pendingCancel_.reset();   // its session ends with the connection
    if (!QSqlDatabase::contains(name_)) return;
    QSqlDatabase db = QSqlDatabase::database(name_, false);
    if (db.isOpen()) db.close();
}

QSqlDatabase DbConnection::database() const { return QSqlDatabase::database(name_, false); }

bool DbConnection::isPostgres() const {
    return QSqlDatabase::contains(name_) && database().driverName() == QLatin1String("QPSQL");
}

void DbConnection::raise(const DbErrorEntry& entry) {
    errors_ = {entry};
    throw DbException(DbError::of(entry));
}

void DbConnection::raiseClosed() {
    markLost();
    raise({dberr::ConnectionClosed, 0,
           QStringLiteral("La conexión no se puede usar para esta operación: está cerrada o no es válida"),
           QStringLiteral("Conexión"), QString()});
}

void DbConnection::raiseBusy() {
    raise({dberr::CommandError, dberr::NativeUnlisted,
           QStringLiteral("La conexión espera la respuesta de otra orden; intente de nuevo."), QStringLiteral("Conexión"),
           QStringLiteral("55006")});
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
    if (transactionLost_) raise(lostEntry());
    if (!isOpen()) raiseClosed();
}

DbErrorEntry DbConnection::lostEntry() const {
    return {dberr::Unspecified, 0, lostWhy_, QStringLiteral("Conexión"), QStringLiteral("08006")};
}

PGconn* DbConnection::pgConnection() const {
    if (!isPostgres()) return nullptr;
    const QVariant handle = database().driver()->handle();
    // PGconn is libpq's name for struct pg_conn.
    const char* type = handle.typeName();
    if (!type || (qstrcmp(type, "PGconn*") != 0 && qstrcmp(type, "pg_conn*") != 0)) return nullptr;
    return *static_cast<PGconn* const*>(handle.constData());
}

bool DbConnection::inServerTransactionBlock() const {
    PGconn* conn = pgConnection();
    if (!conn || !isOpen()) return false;
    const PGTransactionStatusType status = PQtransactionStatus(conn);
    return status == PQTRANS_INTRANS || status == PQTRANS_INERROR;
}

void DbConnection::beginTransaction() {
    if (!isOpen()) raiseClosed();
    // A begin inside an open transaction would begin nothing, and the caller's commit or rollback
    // would end the open one under its owner; inside a script's own block, the program's commit
    // would commit the script's rows.
    if (inTransaction_ || transactionLost_ || inServerTransactionBlock()) {
        raise({dberr::CommandError, dberr::NativeUnlisted,
               QStringLiteral("Ya hay una transacción abierta en la conexión: no se abre otra dentro de ella"),
               QStringLiteral("Conexión"), QStringLiteral("25001")});
    }
    // A BEGIN that fails (the connection lost on the way) begins nothing: its error goes to the
    // caller, which does nothing of the transaction, and the next begin is a begin again.
    inTransaction_ = true;
    savepoint_ = 0;
    lostCommit_.reset();
    lostCommitId_.clear();
    try {
        runPlain(QStringLiteral("BEGIN"), true);
    } catch (const DbException&) {
        inTransaction_ = false;
        transactionLost_ = false;
        throw;
    }
}

void DbConnection::commitTransaction() {
    if (transactionLost_) {
        // Ended by this commit, which says that nothing of it was kept; nothing is sent. (Asked
        // during the wait of a statement of the transaction ended meanwhile: the loss stays for
        // that statement's caller.)
        if (!dropWhenFree_) transactionLost_ = false;
        raise(lostEntry());
    }
    if (!inTransaction_) return;
    // Asked while a statement waits (platform/LockWait.h): refused, the transaction left as it is.
    if (exchanging_) raiseBusy();
    lostCommit_.reset();
    lostCommitId_.clear();
    QByteArray answer;
    try {
        // The transaction's id, when it wrote, so that a COMMIT whose answer is lost can be asked
        // after (not asked of a transaction already aborted).
        PGconn* const conn = pgConnection();
        QByteArray id;
        if (conn && PQtransactionStatus(conn) == PQTRANS_INTRANS) {
            runPlain(QStringLiteral("SELECT pg_catalog.txid_current_if_assigned()"), true, &id);
            // Ended meanwhile from code run during that wait (endTransaction): nothing is sent.
            if (transactionLost_) {
                if (!dropWhenFree_) transactionLost_ = false;
                raise(lostEntry());
            }
        }
        ending_ = Ending::Committing;
        try {
            answer = runPlain(QStringLiteral("COMMIT"), true);
        } catch (const DbException& e) {
            // Its answer lost with the connection: what became of it is asked at the next opening.
            if (e.error().number == dberr::ConnectionClosed) {
                lostCommit_ = id.isEmpty() ? CommitOutcome::NotSaved : CommitOutcome::NotKnown;
                lostCommitId_ = id;
            }
            throw;
        }
    } catch (...) {
        ending_ = Ending::None;
        transactionEnded();
        throw;
    }
    ending_ = Ending::None;
    transactionEnded();
    // Aborted by a failure whose savepoint could not be undone: the server kept nothing.
    if (answer == "ROLLBACK") raise(rolledBackEntry());
}

void DbConnection::transactionEnded() {
    // The transaction stays the program's while the server's session holds its block: a COMMIT
    // or ROLLBACK refused before it was sent (another statement in flight: PQTRANS_ACTIVE), or
    // one after which the block is still open, leaves it to the caller's next commit or rollback.
    PGconn* const conn = pgConnection();
    if (conn && isOpen() && PQstatus(conn) == CONNECTION_OK && PQtransactionStatus(conn) != PQTRANS_IDLE) return;
    // Answered, or lost with the connection (which the caller learns from this statement).
    inTransaction_ = false;
    transactionLost_ = false;
}

void DbConnection::savepoint(const QString& name) { runPlain(QStringLiteral("SAVEPOINT ") + name); }

void DbConnection::rollbackToSavepoint(const QString& name) {
    runPlain(QStringLiteral("ROLLBACK TO SAVEPOINT ") + name + QStringLiteral("; RELEASE SAVEPOINT ") + name);
}

void DbConnection::releaseSavepoint(const QString& name) { runPlain(QStringLiteral("RELEASE SAVEPOINT ") + name); }

void DbConnection::rollbackTransaction() {
    // A loss still to be told to a waiting statement's caller stays (endTransaction).
    if (!dropWhenFree_) transactionLost_ = false;
    if (!inTransaction_) return;
    if (exchanging_) raiseBusy();   // as commitTransaction
    ending_ = Ending::RollingBack;
    try {
        runPlain(QStringLiteral("ROLLBACK"));
    } catch (...) {
        ending_ = Ending::None;
        transactionEnded();
        throw;
    }
    ending_ = Ending::None;
    transactionEnded();
}

void DbConnection::endTransaction() {
    if (!inTransaction_) {
        // Lost before: ended now by its caller (but for a give-up still to come, whose waiting
        // statement's caller must still find it lost).
        if (!dropWhenFree_) transactionLost_ = false;
        return;
    }
    if (exchanging_ && ending_ == Ending::RollingBack) return;   // its own ROLLBACK is on its way
    if (exchanging_ && ending_ == Ending::Committing) {
        // Its own COMMIT was sent and waits: it cannot be undone now, and its outcome is the
        // COMMIT's, told to its caller.
        raise({dberr::CommandError, dberr::NativeUnlisted,
               QStringLiteral("La transacción no se pudo deshacer: ya se envió su confirmación al servidor, que dirá "
                              "si se guardó."),
               QStringLiteral("Conexión"), QStringLiteral("25000")});
    }
    if (exchanging_) {
        // A statement of the transaction waits (this is code run during its wait): its ROLLBACK
        // cannot go now, and its caller must not go on in it. The connection is given up once
        // that statement is over; until its caller ends the transaction, what it does there fails.
        inTransaction_ = false;
        transactionLost_ = true;
        lostWhy_ = QStringLiteral("La transacción se deshizo mientras esperaba la respuesta del servidor; no se "
                                  "guardó nada de ella");
        dropWhenFree_ = true;
        raise({dberr::CommandError, dberr::NativeUnlisted,
               QStringLiteral("La transacción no se pudo deshacer mientras otra orden espera la respuesta del servidor: "
                              "se cerrará la conexión cuando esa orden termine y el servidor la deshará. No se guardó "
                              "nada de ella."),
               QStringLiteral("Conexión"), QStringLiteral("25000")});
    }
    try {
        rollbackTransaction();
    } catch (const DbException&) {
        if (!inTransaction_) {
            transactionLost_ = false;   // gone with the session: the server rolled it back
            throw;
        }
        // The ROLLBACK did not go through and the server's block is still open: the connection is
        // given up, and the server rolls the transaction back as it ends the session.
        close();
        transactionLost_ = false;
        raise({dberr::ConnectionClosed, 0,
               QStringLiteral("No se pudo deshacer la transacción; se cerró la conexión y el servidor la deshizo. No "
                              "se guardó nada de ella."),
               QStringLiteral("Conexión"), QStringLiteral("08006")});
    }
}

}  // namespace centraldb
