#include "centraldb/Exchange.h"

#include "centraldb/FetchedResult.h"
#include "centraldb/FieldValues.h"
#include "centraldb/ServerErrors.h"
#include "centraldb/SqlText.h"

#include <QDate>
#include <QDeadlineTimer>
#include <QDateTime>
#include <QSqlDriver>
#include <QSqlError>
#include <QTime>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <poll.h>
#include <system_error>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

namespace centraldb {

namespace {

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
// statement it runs. Its type is left to the statement, as the driver's prepared statement
// leaves it: a date "yyyy-MM-dd", a date and time as stampText writes it.
QByteArray boundText(const QVariant& v) {
    switch (v.typeId()) {
        case QMetaType::Bool: return v.toBool() ? "true" : "false";
        case QMetaType::Float:
        case QMetaType::Double: {
            const double d = v.toDouble();
            if (qIsNaN(d)) return "NaN";
            if (qIsInf(d)) return d > 0 ? "Infinity" : "-Infinity";
            return v.toString().toLatin1();
        }
        case QMetaType::QDate: return v.toDate().toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
        case QMetaType::QTime: return v.toTime().toString(QStringLiteral("hh:mm:ss.zzz")).toLatin1();
        case QMetaType::QDateTime: return stampText(v.toDateTime());
        case QMetaType::QByteArray: return "\\x" + v.toByteArray().toHex();
        default: return v.toString().toUtf8();
    }
}

// Whether a result is that of a COMMIT (COMMIT, END or PREPARE TRANSACTION; the `statement`th of
// `sql`) the server answered ROLLBACK: its transaction had been aborted, nothing of it kept.
bool rolledBackCommit(PGresult* result, const QString& sql, int statement) {
    if (qstrcmp(PQcmdStatus(result), "ROLLBACK") != 0) return false;
    const QString word = statementWords(sql).value(statement);
    return word == QLatin1String("COMMIT") || word == QLatin1String("END") || word == QLatin1String("PREPARE");
}

}  // namespace

// A cancel request on its way to the server, shared with the thread that sends it: taken once
// libpq's PQcancel succeeded, which waits until the server has passed the request on to the
// session (or when no request can be made). Past `bound` the connection is given up.
struct DbConnection::CancelRequest {
    QDeadlineTimer bound{DbConnection::kCancelAnswerMs};
    std::mutex mutex;
    std::condition_variable done;
    bool taken = false;

    // Waits up to `ms` for the request to be taken; whether it was.
    bool awaitTaken(qint64 ms) {
        std::unique_lock<std::mutex> lock(mutex);
        return done.wait_for(lock, std::chrono::milliseconds(std::max<qint64>(ms, 0)), [this] { return taken; });
    }
    void markTaken() {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            taken = true;
        }
        done.notify_all();
    }
};

std::pair<PGconn*, std::shared_ptr<DbConnection::CancelRequest>> DbConnection::takeLine(bool copyStep) {
    if (exchanging_ || (copying_ && !copyStep)) raiseBusy();   // platform/LockWait.h
    PGconn* const conn = pgConnection();
    if (!conn) raiseClosed();
    exchanging_ = true;
    return {conn, std::move(pendingCancel_)};
}

void DbConnection::giveBackLine(std::shared_ptr<CancelRequest> pendingCancel) {
    exchanging_ = false;
    pendingCancel_ = std::move(pendingCancel);
    // endTransaction() was asked meanwhile: the server rolls the transaction back as the session ends.
    if (dropWhenFree_) close();
}

void DbConnection::dropAsLost() {
    markLost();
    close();
}

DbConnection::Exchange::Exchange(DbConnection& c, Role role)
    : c_(c), role_(role), phase_(role == Role::CopyStep ? Phase::Awaiting : Phase::Ready) {
    // A step of the open COPY was sent by the copy itself; no cancel is pending while a COPY is
    // open (one stopped at its start ends it).
    std::tie(conn_, cancel_) = c_.takeLine(role == Role::CopyStep);
    since_.start();
}

DbConnection::Exchange::~Exchange() {
    try {
        end();
    } catch (...) {
        // The hook's own failure at the wait's end, while the scope is left by another.
    }
}

bool DbConnection::Exchange::usable() const {
    return conn_ && c_.isOpen() && PQstatus(conn_) == CONNECTION_OK;
}

void DbConnection::Exchange::expect(std::initializer_list<Phase> phases, const char* entry) const {
    if (std::find(phases.begin(), phases.end(), phase_) == phases.end())
        throw std::logic_error(std::string("DbConnection::Exchange::") + entry + " called in phase " +
                               std::to_string(int(phase_)));
}

bool DbConnection::Exchange::send(const QString& sql, const QVariantList& params) {
    expect({Phase::Ready}, "send");
    if (!awaitEarlierCancel()) {
        if (hookFailure_) {
            end();
            std::rethrow_exception(std::exchange(hookFailure_, nullptr));
        }
        return false;
    }
    bool sent = false;
    if (params.isEmpty()) {
        sent = PQsendQuery(conn_, sql.toUtf8().constData()) == 1;
    } else {
        const QByteArray text = numberedMarks(sql).toUtf8();
        std::vector<QByteArray> values;
        std::vector<const char*> pointers;
        values.reserve(size_t(params.size()));
        for (const QVariant& v : params) {
            if (isNullValue(v)) {
                values.emplace_back();
                pointers.push_back(nullptr);
                continue;
            }
            values.push_back(boundText(v));
            pointers.push_back(values.back().constData());
        }
        sent = PQsendQueryParams(conn_, text.constData(), int(params.size()), nullptr, pointers.data(), nullptr,
                                 nullptr, 0) == 1;
    }
    if (sent) {
        phase_ = Phase::Awaiting;
        sentAt_ = int(since_.elapsed());
    }
    return sent;
}

bool DbConnection::Exchange::awaitEarlierCancel() {
    // The session takes a cancel request whenever it comes: once the server took it, the session
    // has it before anything else is sent, and, idle, drops it (PostgreSQL ignores a cancel that
    // comes while the session reads its next statement). Sent earlier, it could stop this one.
    if (!cancel_) return true;
    while (!cancel_->awaitTaken(std::min(nextLook_ - since_.elapsed(), cancel_->bound.remainingTime()))) {
        if (cancel_->bound.hasExpired()) {
            earlierCancel_ = true;
            giveUp();
            return false;
        }
        // The connection's own statements are not stopped (runPlain): they wait on.
        if (since_.elapsed() >= nextLook_ && look() && role_ != Role::Own) {
            phase_ = Phase::Stopped;   // the request still pending, for the next statement
            return false;
        }
    }
    cancel_.reset();
    return true;
}

bool DbConnection::Exchange::step(bool quiet) {
    if (phase_ == Phase::Canceling && cancel_->bound.hasExpired()) {
        giveUp();
        return false;
    }
    pollfd wait{PQsocket(conn_), POLLIN, 0};
    if (wait.fd < 0) return false;
    // A COPY's data (its rows, its end) that libpq holds on a connection that does not block is
    // sent as the server takes it: the wait is for room to send too.
    if (PQisnonblocking(conn_)) {
        const int pending = PQflush(conn_);
        if (pending < 0) return false;   // lost: the next result says so
        if (pending > 0) wait.events |= POLLOUT;
    }
    qint64 until = quiet ? qint64(kWaitLookMs) : nextLook_ - since_.elapsed();
    if (phase_ == Phase::Canceling) until = std::min(until, cancel_->bound.remainingTime());
    const int ready = until <= 0 ? 0 : ::poll(&wait, 1, int(until));
    if (ready < 0 && errno != EINTR) return false;
    if (ready > 0 && PQconsumeInput(conn_) == 0) return false;   // lost: PQgetResult says so
    // A stop asked: the cancel requested (the connection's own statements are not stopped, but
    // bounded from then on).
    if (!quiet && since_.elapsed() >= nextLook_ && look() && phase_ == Phase::Awaiting) cancel();
    return true;
}

bool DbConnection::Exchange::flush() {
    expect({Phase::Awaiting, Phase::Canceling, Phase::GivenUp}, "flush");
    while (conn_ && phase_ == Phase::Awaiting && !hookFailure_) {
        const int pending = PQflush(conn_);
        if (pending == 0) return true;
        if (pending < 0 || !step(false)) return false;
    }
    return false;
}

bool DbConnection::Exchange::awaitResult(bool quiet) {
    while (conn_ && PQisBusy(conn_)) {
        if (!step(quiet) || (!quiet && hookFailure_)) break;
    }
    return conn_ != nullptr;
}

PGresult* DbConnection::Exchange::next() {
    expect({Phase::Awaiting, Phase::Canceling, Phase::GivenUp}, "next");
    if (!awaitResult(false)) return nullptr;
    if (hookFailure_) {
        // The hook threw: the statement (cancelled) is over before its exception goes on.
        const std::exception_ptr failure = std::exchange(hookFailure_, nullptr);
        drain();
        end();
        std::rethrow_exception(failure);
    }
    PGresult* r = PQgetResult(conn_);
    if (!r) return nullptr;
    const ExecStatusType status = PQresultStatus(r);
    if (status == PGRES_COPY_OUT) {
        // A COPY ... TO STDOUT's data, read (and dropped) as any answer is waited for.
        PQclear(r);
        readCopyOut(false);
        return next();
    }
    const bool copyRole = role_ == Role::CopyStart || role_ == Role::CopyStep;
    if (status == PGRES_COPY_IN && (!copyRole || phase_ == Phase::Canceling)) {
        // Rows from the program come through DbConnection::Copy only: a statement's own COPY
        // FROM STDIN is refused (the server ends it with an error), and a COPY the person stopped
        // while it waited to begin is ended as stopped.
        PQclear(r);
        refusedCopy_ = !copyRole;
        if (PQputCopyEnd(conn_, refusedCopy_ ? "COPY FROM STDIN solo por DbConnection::Copy" : "cancelada") != 1)
            giveUp();
        return next();
    }
    return r;
}

void DbConnection::Exchange::drain() {
    if (phase_ != Phase::Awaiting && phase_ != Phase::Canceling) return;   // nothing sent, or all read
    while (awaitResult(true)) {
        PGresult* r = PQgetResult(conn_);
        if (!r) return;
        const ExecStatusType status = PQresultStatus(r);
        PQclear(r);
        if (status == PGRES_COPY_IN && PQputCopyEnd(conn_, "abandonada") != 1) giveUp();
        if (status == PGRES_COPY_OUT) readCopyOut(true);
    }
}

void DbConnection::Exchange::readCopyOut(bool quiet) {
    while (conn_) {
        char* buffer = nullptr;
        const int n = PQgetCopyData(conn_, &buffer, 1);
        if (n > 0) {
            PQfreemem(buffer);
            continue;
        }
        // Its end (-1) or a failure (-2): the result that follows says which.
        if (n < 0) return;
        // Nothing yet: waited for, told and stoppable as any answer.
        if (!step(quiet) || (!quiet && hookFailure_)) return;
    }
}

void DbConnection::Exchange::end() {
    if (phase_ == Phase::Over || phase_ == Phase::Raised) return;
    // A cancel request the server has not taken yet stays with the connection: the next
    // statement is sent once it was taken.
    const bool pending = cancel_ && phase_ != Phase::GivenUp && !cancel_->awaitTaken(0);
    phase_ = Phase::Over;
    // A COPY's data went without blocking (DbConnection::Copy); once the copy is over, the
    // connection blocks again, as the driver's own calls expect. What is left of its data (rows
    // given before the server ended the copy, which it reads and drops) is sent first, within the
    // cancel's bound; else the connection is given up.
    bool drop = false;
    if (conn_ && !c_.copying_ && PQisnonblocking(conn_)) {
        const QDeadlineTimer bound(kCancelAnswerMs);
        int left = 0;
        while ((left = PQflush(conn_)) == 1 && !bound.hasExpired()) {
            pollfd wait{PQsocket(conn_), POLLOUT, 0};
            ::poll(&wait, 1, int(std::min<qint64>(bound.remainingTime(), kWaitLookMs)));
        }
        drop = left != 0 || PQsetnonblocking(conn_, 0) != 0;
    }
    c_.giveBackLine(pending ? std::move(cancel_) : nullptr);
    if (drop) c_.dropAsLost();
    cancel_.reset();
    if (told_ == Told::Nothing || !c_.hasLockWaitHook()) return;
    if (told_ == Told::Waiting) {
        c_.tellLockWait(false, int(since_.elapsed()));
        return;
    }
    try {
        c_.tellLockWait(false, int(since_.elapsed()));
    } catch (...) {
        // Its first exception is the one that goes on.
    }
}

bool DbConnection::Exchange::look() {
    nextLook_ = since_.elapsed() + kWaitLookMs;
    if (!c_.hasLockWaitHook() || told_ == Told::Threw) return false;
    told_ = Told::Waiting;
    try {
        return c_.tellLockWait(true, int(since_.elapsed()));
    } catch (...) {
        told_ = Told::Threw;
        hookFailure_ = std::current_exception();
        return true;
    }
}

void DbConnection::Exchange::cancel() {
    phase_ = Phase::Canceling;
    cancel_ = std::make_shared<CancelRequest>();
    if (role_ == Role::Own) {
        // Not stopped: no request is sent, but its answer is waited for up to the bound, past
        // which the connection is given up (a server gone silent holds nobody).
        cancel_->markTaken();
        return;
    }
    // Sent from a thread of its own: a server that does not take the request holds that thread,
    // never this one (the wait for the statement's answer, and the next statement's for the
    // request, are bounded by kCancelAnswerMs).
    PGcancel* request = PQgetCancel(conn_);
    if (!request) {
        cancel_->markTaken();   // none made: nothing can reach the session
        return;
    }
    try {
        std::thread([request, sent = cancel_] {
            // A request the network drops (the server not reached) is not taken: it is made again
            // until it is, or until the bound gives the connection up.
            char error[256];
            bool taken = false;
            while (!(taken = PQcancel(request, error, int(sizeof error)) == 1) &&
                   sent->bound.remainingTime() > kWaitLookMs)
                std::this_thread::sleep_for(std::chrono::milliseconds(kWaitLookMs));
            PQfreeCancel(request);
            if (taken) sent->markTaken();
        }).detach();
    } catch (const std::system_error&) {
        PQfreeCancel(request);
        cancel_->markTaken();
    }
}

void DbConnection::Exchange::giveUp() {
    // The server answered neither the statement nor its cancel (or did not take the cancel of the
    // statement before): the connection is given up, as a lost one (the server undoes what the
    // session left unfinished).
    phase_ = Phase::GivenUp;
    conn_ = nullptr;
    c_.dropAsLost();
}

DbConnection::Exchange::Failure DbConnection::Exchange::failure(const PGresult* result) const {
    expect({Phase::Ready, Phase::Awaiting, Phase::Canceling, Phase::Stopped, Phase::GivenUp}, "failure");
    const QString driverText = QStringLiteral("QPSQL: Unable to create query");
    if (phase_ == Phase::GivenUp) {
        const QString why =
            earlierCancel_
                ? QStringLiteral("El servidor no tomó en %1 segundos la cancelación de la orden anterior; se cerró la "
                                 "conexión sin enviar esta orden")
            : role_ == Role::Own
                ? QStringLiteral("El servidor no respondió en %1 segundos; se cerró la conexión")
                : QStringLiteral("El servidor no respondió a la cancelación en %1 segundos; se cerró la conexión");
        return {QSqlError(driverText, why.arg(kCancelAnswerMs / 1000), QSqlError::StatementError,
                          QStringLiteral("08006")),
                {}};
    }
    if (phase_ == Phase::Stopped) {
        ServerFields fields;
        fields.sqlState = QStringLiteral("57014");
        fields.primary = canceledMessage();
        return {QSqlError(driverText, fields.primary, QSqlError::StatementError, fields.sqlState), fields};
    }
    if (refusedCopy_) {
        ServerFields fields;
        fields.sqlState = QStringLiteral("0A000");
        fields.primary = copyFromStdinRefusedMessage();
        return {QSqlError(driverText, fields.primary, QSqlError::StatementError, fields.sqlState), fields};
    }
    return {serverError(conn_, result, driverText), fieldsOf(result)};
}

// ---- the connection's statements -------------------------------------------------------------

void DbConnection::checkValues(const QString& sql, const QVariantList& params) {
    if (params.isEmpty()) return;
    int marks = 0;
    numberedMarks(sql, &marks);
    if (marks != params.size()) {
        raise({dberr::CommandError, dberr::NativeUnlisted,
               QStringLiteral("La orden tiene %1 valores por dar y se dieron %2").arg(marks).arg(params.size()),
               kPostgresSource, QStringLiteral("07001")});
    }
    if (std::any_of(params.begin(), params.end(), [](const QVariant& v) {
            return v.typeId() == QMetaType::QDateTime && !isNullValue(v) && !v.toDateTime().isValid();
        }))
        raise(invalidDateTimeEntry());
}

void DbConnection::statement(const QString& sql, const QVariantList& params,
                             const std::function<void(Exchange&, const QString&)>& read) {
    checkUsable();
    checkValues(sql, params);
    // The program's transaction ends through its commit or rollback only: a text that ended the
    // server's block would leave the program's statements outside it, unnoticed.
    if (inTransaction_ && endsTransactionBlock(sql)) {
        raise({dberr::CommandError, dberr::NativeUnlisted,
               QStringLiteral("La orden terminaría la transacción abierta del programa; no se envió."),
               QStringLiteral("Conexión"), QStringLiteral("2D000")});
    }
    const QString savepoint = statementSavepoint();
    Exchange exchange(*this);
    try {
        if (!exchange.send(sql, params)) raiseFailure(nullptr, exchange, savepoint, sql);
        read(exchange, savepoint);
        exchange.end();
        endStatementSavepoint(savepoint, false);
    } catch (...) {
        abandonStatement(exchange, savepoint);
        throw;
    }
}

QSqlQuery DbConnection::run(const QString& sql, const QVariantList& params) {
    ResultPtr last = owned(nullptr);
    statement(sql, params, [&](Exchange& exchange, const QString& savepoint) {
        // The last result of the text's statements; the first that failed ends it. A COMMIT
        // answered ROLLBACK is raised wherever it stands in the text.
        int statement = 0;
        bool rolledBack = false;
        while (PGresult* next = exchange.next()) {
            if (last && failed(last.get())) {
                PQclear(next);
                continue;
            }
            last = owned(next);
            if (!failed(next) && rolledBackCommit(next, sql, statement)) rolledBack = true;
            ++statement;
        }
        if (rolledBack) raiseRolledBack(exchange, savepoint);
        if (!last || failed(last.get())) raiseFailure(last.release(), exchange, savepoint, sql);
    });
    return QSqlQuery(new FetchedResult(database().driver(), last.release(), sql));
}

QByteArray DbConnection::runPlain(const QString& sql, bool stoppable, QByteArray* value) {
    if (!isOpen()) raiseClosed();
    Exchange exchange(*this, stoppable ? Exchange::Role::Statement : Exchange::Role::Own);
    if (!exchange.send(sql, {})) raiseFailure(nullptr, exchange, QString(), sql);
    ResultPtr last = owned(nullptr);
    while (PGresult* next = exchange.next()) {
        if (!last || !failed(last.get())) last = owned(next);
        else PQclear(next);
    }
    if (!last || failed(last.get())) raiseFailure(last.release(), exchange, QString(), sql);
    if (value && PQntuples(last.get()) > 0 && PQnfields(last.get()) > 0 && !PQgetisnull(last.get(), 0, 0))
        *value = QByteArray(PQgetvalue(last.get(), 0, 0));
    return QByteArray(PQcmdStatus(last.get()));
}

void DbConnection::raiseFailure(PGresult* result, Exchange& exchange, const QString& savepoint, const QString& sql) {
    const ResultPtr failedResult = owned(result);
    const Exchange::Failure failure = exchange.failure(result);
    exchange.drain();
    const int waitedMs = exchange.answerWaitedMs();
    try {
        exchange.end();
    } catch (...) {
        // The statement's own failure is what the caller learns.
    }
    exchange.markRaised();
    if (exchange.usable() && failure.fields.sqlState == QLatin1String("40P01") && inTransaction_) {
        // The deadlock's loser gives up its whole transaction, as the server's other session
        // waits for the rows it took before: nothing of it is kept, and what the caller still
        // does in it fails until the caller ends it.
        try {
            runPlain(QStringLiteral("ROLLBACK"));
        } catch (...) {
            // Lost meanwhile (its transaction gone with it), or its block still open: given up.
            if (inServerTransactionBlock()) close();
        }
        inTransaction_ = false;
        transactionLost_ = true;
        lostWhy_ = deadlockMessage();
    } else if (exchange.usable()) {
        endStatementSavepoint(savepoint, true);
    }
    // Mapped once the statement is undone: the mapping may read the catalog (a table's spelling).
    raise(mapError(failure.error, failure.fields, waitedMs, sql));
}

void DbConnection::raiseRolledBack(Exchange& exchange, const QString& savepoint) {
    exchange.drain();
    exchange.end();
    exchange.markRaised();
    endStatementSavepoint(savepoint, true);
    raise(rolledBackEntry());
}

void DbConnection::abandonStatement(Exchange& exchange, const QString& savepoint) {
    if (exchange.raised()) return;
    // The caller's own failure while the rows came, or the hook's: the rest of the answer
    // dropped, the statement undone; the failure goes on as it was.
    try {
        exchange.drain();
        exchange.end();
        if (exchange.usable()) endStatementSavepoint(savepoint, true);
    } catch (...) {
        // The first failure is the one that goes on.
    }
}

QString DbConnection::nextSavepointName() {
    if (!inTransaction_) return QString();
    return QStringLiteral("kavro_sp_%1").arg(++savepoint_);
}

QString DbConnection::statementSavepoint() {
    const QString savepoint = nextSavepointName();
    if (!savepoint.isEmpty()) runPlain(QStringLiteral("SAVEPOINT ") + savepoint);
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

int DbConnection::execute(const QString& sql, const QVariantList& params) {
    QSqlQuery q = run(sql, params);
    return q.numRowsAffected();
}

QSqlQuery DbConnection::select(const QString& sql, const QVariantList& params) { return run(sql, params); }

void DbConnection::selectRows(const QString& sql, const QVariantList& params,
                              const std::function<void(const PGresult*)>& fields,
                              const std::function<void(const PGresult*, int row)>& row) {
    statement(sql, params, [&](Exchange& exchange, const QString& savepoint) {
        PQsetSingleRowMode(exchange.conn());
        // Each statement's rows as they come, its description first: a text of several statements
        // is described again for each, so that the last one's stands.
        bool described = false, inResult = false, rolledBack = false;
        int statement = 0;
        while (PGresult* next = exchange.next()) {
            ResultPtr r = owned(next);
            const ExecStatusType status = PQresultStatus(next);
            if (status != PGRES_SINGLE_TUPLE && status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK &&
                status != PGRES_EMPTY_QUERY) {
                if (rolledBack) raiseRolledBack(exchange, savepoint);   // it came first
                raiseFailure(r.release(), exchange, savepoint, sql);
            }
            if (!inResult) {
                inResult = described = true;
                fields(next);
            }
            if (status == PGRES_SINGLE_TUPLE) {
                row(next, 0);
                continue;
            }
            for (int i = 0; i < PQntuples(next); ++i) row(next, i);
            inResult = false;
            if (rolledBackCommit(next, sql, statement++)) rolledBack = true;
        }
        if (rolledBack) raiseRolledBack(exchange, savepoint);
        if (!described) raiseFailure(nullptr, exchange, savepoint, sql);
    });
}

}  // namespace centraldb
