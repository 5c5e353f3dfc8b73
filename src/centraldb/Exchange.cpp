#include "centraldb/Exchange.h"

#include "centraldb/FetchedResult.h"
#include "centraldb/FieldValues.h"
#include "centraldb/ServerErrors.h"
#include "centraldb/SqlText.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDriver>
#include <QSqlError>
#include <QTime>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <poll.h>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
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
// leaves it: a date "yyyy-MM-dd", a date and time as localStamp writes it.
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
        case QMetaType::QDateTime: return localStamp(v.toDateTime());
        case QMetaType::QByteArray: return "\\x" + v.toByteArray().toHex();
        default: return v.toString().toUtf8();
    }
}

// Whether a text's first statement is a COMMIT (COMMIT, END, or PREPARE TRANSACTION), whose
// "ROLLBACK" answer says its transaction was undone.
bool isCommit(const QString& sql) {
    QString word;
    bool done = false;
    scanSql(sql, [&](qsizetype i, bool quoted) {
        if (done) return;
        const QChar c = sql[i];
        if (!quoted && c.isLetter()) {
            word += c.toUpper();
        } else if (!word.isEmpty() || quoted || !c.isSpace()) {
            done = true;
        }
    });
    return word == QLatin1String("COMMIT") || word == QLatin1String("END") || word == QLatin1String("PREPARE");
}

}  // namespace

// The look-up of whether the awaited statement waits for another session's lock, shared with the
// thread that does it.
// A cancel request's sending, shared with the thread that sends it.
struct DbConnection::Exchange::CancelSend {
    std::mutex mutex;
    std::condition_variable sent;
    bool done = false;
};

struct DbConnection::Exchange::LockLook {
    std::mutex mutex;
    std::condition_variable wake;
    bool stop = false;
    std::atomic<bool> waits{false};
};

DbConnection::Exchange::Exchange(DbConnection& c, Role role) : c_(c), conn_(c.pgConnection()), role_(role) {
    if (c_.exchanging_ || (c_.copying_ && role != Role::CopyStep)) {
        // A statement begun while another one waits for its answer (from an event handled during
        // the wait), or while a COPY holds the connection: refused, the other one goes on.
        DbErrorEntry entry{dberr::CommandError, dberr::NativeUnlisted,
                           QStringLiteral("La conexión espera la respuesta de otra orden; intente de nuevo."),
                           QStringLiteral("Conexión"), QStringLiteral("55006")};
        c_.errors_ = {entry};
        throw DbException(DbError::of(entry));
    }
    if (!conn_) c_.raiseClosed();
    c_.exchanging_ = true;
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

bool DbConnection::Exchange::send(const QString& sql, const QVariantList& params) {
    if (params.isEmpty()) return PQsendQuery(conn_, sql.toUtf8().constData()) == 1;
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
    return PQsendQueryParams(conn_, text.constData(), int(params.size()), nullptr, pointers.data(), nullptr, nullptr,
                             0) == 1;
}

bool DbConnection::Exchange::awaitResult(bool quiet) {
    while (conn_ && PQisBusy(conn_)) {
        if (canceled_ && since_.elapsed() - canceledAt_ >= kCancelAnswerMs) {
            giveUp();
            return false;
        }
        pollfd wait{PQsocket(conn_), POLLIN, 0};
        if (wait.fd < 0) break;
        qint64 until = quiet ? qint64(kWaitLookMs) : nextLook_ - since_.elapsed();
        if (canceled_) until = std::min(until, canceledAt_ + kCancelAnswerMs - since_.elapsed());
        const int ready = until <= 0 ? 0 : ::poll(&wait, 1, int(until));
        if (ready < 0 && errno != EINTR) break;
        if (ready > 0 && PQconsumeInput(conn_) == 0) break;   // lost: PQgetResult says so
        if (!quiet && since_.elapsed() >= nextLook_) {
            look();
            if (hookFailure_) return true;
        }
    }
    return conn_ != nullptr;
}

PGresult* DbConnection::Exchange::next() {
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
        PQclear(r);
        dropCopyOut();
        return next();
    }
    if (status == PGRES_COPY_IN && role_ == Role::Statement) {
        // Rows from the program come through DbConnection::Copy only: refused, the server says so.
        PQclear(r);
        if (PQputCopyEnd(conn_, "COPY FROM STDIN solo por DbConnection::Copy") != 1) giveUp();
        return next();
    }
    return r;
}

void DbConnection::Exchange::drain() {
    while (awaitResult(true)) {
        PGresult* r = PQgetResult(conn_);
        if (!r) return;
        const ExecStatusType status = PQresultStatus(r);
        PQclear(r);
        if (status == PGRES_COPY_IN && PQputCopyEnd(conn_, "abandonada") != 1) giveUp();
        if (status == PGRES_COPY_OUT) dropCopyOut();
    }
}

void DbConnection::Exchange::dropCopyOut() {
    char* buffer = nullptr;
    while (PQgetCopyData(conn_, &buffer, 0) > 0) PQfreemem(buffer);
}

void DbConnection::Exchange::end() {
    if (ended_) return;
    ended_ = true;
    stopLockLook();
    if (cancelSend_ && !gaveUp_) {
        // The server signals the cancel to the session more than once; its request answered, the
        // session has it before the next statement is sent, so that it cannot stop that one.
        std::unique_lock<std::mutex> lock(cancelSend_->mutex);
        cancelSend_->sent.wait_for(lock, std::chrono::milliseconds(kCancelSendMs), [&] { return cancelSend_->done; });
    }
    cancelSend_.reset();
    c_.waitsForLock_ = false;
    c_.exchanging_ = false;
    if (!told_ || !c_.lockWaitHook_) return;
    if (!hookThrew_) {
        c_.lockWaitHook_(false, waitedMs());
        return;
    }
    try {
        c_.lockWaitHook_(false, waitedMs());
    } catch (...) {
        // Its first exception is the one that goes on.
    }
}

void DbConnection::Exchange::look() {
    nextLook_ = since_.elapsed() + kWaitLookMs;
    if (!c_.lockWaitHook_ || hookThrew_) return;
    told_ = true;
    if (!lockLook_ && since_.elapsed() >= kLockLookMs) startLockLook();
    c_.waitsForLock_ = lockLook_ && lockLook_->waits.load();
    bool stop = false;
    try {
        stop = c_.lockWaitHook_(true, waitedMs());
    } catch (...) {
        hookThrew_ = true;
        hookFailure_ = std::current_exception();
        stop = true;
    }
    if (stop && !canceled_) cancel();
}

void DbConnection::Exchange::cancel() {
    canceled_ = true;
    canceledAt_ = since_.elapsed();
    canceledOnLock_ = c_.waitsForLock_;
    // Sent from a thread of its own: a server that does not take the request holds that thread,
    // never this one (the answer's wait is bounded by kCancelAnswerMs, the sending's by
    // kCancelSendMs).
    PGcancel* request = PQgetCancel(conn_);
    if (!request) return;
    auto send = std::make_shared<CancelSend>();
    try {
        std::thread([request, send] {
            char error[256];
            PQcancel(request, error, int(sizeof error));
            PQfreeCancel(request);
            const std::lock_guard<std::mutex> lock(send->mutex);
            send->done = true;
            send->sent.notify_all();
        }).detach();
        cancelSend_ = std::move(send);
    } catch (const std::system_error&) {
        PQfreeCancel(request);
    }
}

void DbConnection::Exchange::giveUp() {
    // The server answered neither the statement nor its cancel: the connection is given up, as a
    // lost one (the server undoes what the session left unfinished).
    gaveUp_ = true;
    stopLockLook();
    conn_ = nullptr;
    c_.markLost();
    c_.close();
}

void DbConnection::Exchange::startLockLook() {
    lockLook_ = std::make_shared<LockLook>();
    // The connection's own words (its password among them) for a short connection of the look's;
    // the program's session options are not needed there.
    std::vector<std::string> keys, values;
    PQconninfoOption* info = PQconninfo(conn_);
    if (!info) return;
    for (const PQconninfoOption* o = info; o->keyword; ++o) {
        const std::string_view key(o->keyword);
        if (!o->val || !*o->val || key == "options" || key == "connect_timeout") continue;
        keys.emplace_back(key);
        values.emplace_back(o->val);
    }
    PQconninfoFree(info);
    keys.emplace_back("connect_timeout");
    values.emplace_back("2");
    keys.emplace_back("options");
    values.emplace_back("-c statement_timeout=2000 -c lock_timeout=2000");
    const std::string pid = std::to_string(PQbackendPID(conn_));
    try {
        std::thread([look = lockLook_, keys = std::move(keys), values = std::move(values), pid] {
            std::vector<const char*> k, v;
            for (size_t i = 0; i < keys.size(); ++i) {
                k.push_back(keys[i].c_str());
                v.push_back(values[i].c_str());
            }
            k.push_back(nullptr);
            v.push_back(nullptr);
            PGconn* other = PQconnectdbParams(k.data(), v.data(), 0);
            const char* param[] = {pid.c_str()};
            while (PQstatus(other) == CONNECTION_OK) {
                PGresult* r = PQexecParams(other, "SELECT pg_catalog.cardinality(pg_catalog.pg_blocking_pids($1::integer)) > 0",
                                           1, nullptr, param, nullptr, nullptr, 0);
                const bool ok = r && PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1;
                look->waits = ok && PQgetvalue(r, 0, 0)[0] == 't';
                PQclear(r);
                if (!ok) break;
                std::unique_lock<std::mutex> lock(look->mutex);
                if (look->wake.wait_for(lock, std::chrono::milliseconds(kLockLookEveryMs), [&] { return look->stop; }))
                    break;
            }
            PQfinish(other);
        }).detach();
    } catch (const std::system_error&) {
        // Not looked up: the statement is not said to wait for a lock.
    }
}

void DbConnection::Exchange::stopLockLook() {
    if (!lockLook_) return;
    {
        const std::lock_guard<std::mutex> lock(lockLook_->mutex);
        lockLook_->stop = true;
    }
    lockLook_->wake.notify_all();
    lockLook_.reset();
}

// ---- the connection's statements -------------------------------------------------------------

void DbConnection::checkMarks(const QString& sql, const QVariantList& params) {
    if (params.isEmpty()) return;
    int marks = 0;
    numberedMarks(sql, &marks);
    if (marks == params.size()) return;
    DbErrorEntry entry{dberr::CommandError, dberr::NativeUnlisted,
                       QStringLiteral("La orden tiene %1 valores por dar y se dieron %2").arg(marks).arg(params.size()),
                       kPostgresSource, QStringLiteral("07001")};
    errors_ = {entry};
    throw DbException(DbError::of(entry));
}

QSqlQuery DbConnection::run(const QString& sql, const QVariantList& params) {
    checkUsable();
    checkMarks(sql, params);
    const QString savepoint = statementSavepoint();
    Exchange exchange(*this);
    try {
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
        if (qstrcmp(PQcmdStatus(last.get()), "ROLLBACK") == 0 && isCommit(sql)) raiseRolledBack(exchange, savepoint);
        exchange.end();
        endStatementSavepoint(savepoint, false);
        return QSqlQuery(new FetchedResult(database().driver(), last.release(), sql));
    } catch (...) {
        abandonStatement(exchange, savepoint);
        throw;
    }
}

QByteArray DbConnection::runPlain(const QString& sql) {
    if (!isOpen()) raiseClosed();
    Exchange exchange(*this);
    if (!exchange.send(sql, {})) raiseFailure(nullptr, exchange, QString());
    ResultPtr last = owned(nullptr);
    while (PGresult* next = exchange.next()) {
        if (!last || !failed(last.get())) last = owned(next);
        else PQclear(next);
    }
    if (!last || failed(last.get())) raiseFailure(last.release(), exchange, QString());
    return QByteArray(PQcmdStatus(last.get()));
}

void DbConnection::raiseFailure(PGresult* result, Exchange& exchange, const QString& savepoint) {
    exchange.markRaised();
    const QSqlError error =
        exchange.gaveUp()
            ? QSqlError(QStringLiteral("QPSQL: Unable to create query"),
                        QStringLiteral("El servidor no respondió a la cancelación en %1 segundos; se cerró la conexión")
                            .arg(kCancelAnswerMs / 1000),
                        QSqlError::StatementError, QStringLiteral("08006"))
            : serverError(exchange.conn(), result, QStringLiteral("QPSQL: Unable to create query"));
    const ServerFields fields = fieldsOf(result);
    if (result) PQclear(result);
    exchange.drain();
    failedWaitMs_ = exchange.waitedMs();
    failedCanceled_ = exchange.canceled();
    failedOnLock_ = exchange.canceledOnLock();
    try {
        exchange.end();
    } catch (...) {
        // The statement's own failure is what the caller learns.
    }
    if (exchange.usable() && fields.sqlState == QLatin1String("40P01") && inTransaction_) {
        // The deadlock's loser gives up its whole transaction, as the server's other session
        // waits for the rows it took before: nothing of it is kept, and what the caller still
        // does in it fails until the caller ends it.
        try {
            runPlain(QStringLiteral("ROLLBACK"));
        } catch (...) {
            // A session lost meanwhile: its transaction is gone with it.
        }
        inTransaction_ = false;
        transactionLost_ = true;
        lostWhy_ = deadlockMessage();
    } else if (exchange.usable()) {
        endStatementSavepoint(savepoint, true);
    }
    const DbError mapped = mapError(error, fields);
    failedWaitMs_ = 0;
    failedCanceled_ = false;
    failedOnLock_ = false;
    throw DbException(mapped);
}

void DbConnection::raiseRolledBack(Exchange& exchange, const QString& savepoint) {
    exchange.markRaised();
    exchange.end();
    endStatementSavepoint(savepoint, true);
    const DbErrorEntry entry = rolledBackEntry();
    errors_ = {entry};
    throw DbException(DbError::of(entry));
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

int DbConnection::execute(const QString& sql, const QVariantList& params) {
    QSqlQuery q = run(sql, params);
    return q.numRowsAffected();
}

QSqlQuery DbConnection::select(const QString& sql, const QVariantList& params) { return run(sql, params); }

void DbConnection::selectRows(const QString& sql, const QVariantList& params,
                              const std::function<void(const PGresult*)>& fields,
                              const std::function<void(const PGresult*, int row)>& row) {
    checkUsable();
    checkMarks(sql, params);
    const QString savepoint = statementSavepoint();
    Exchange exchange(*this);
    try {
        if (!exchange.send(sql, params)) raiseFailure(nullptr, exchange, savepoint);
        PQsetSingleRowMode(exchange.conn());
        // Each statement's rows as they come, its description first: a text of several statements
        // is described again for each, so that the last one's stands.
        bool described = false, inResult = false;
        QByteArray command;
        while (PGresult* next = exchange.next()) {
            ResultPtr r = owned(next);
            const ExecStatusType status = PQresultStatus(next);
            if (status != PGRES_SINGLE_TUPLE && status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK &&
                status != PGRES_EMPTY_QUERY)
                raiseFailure(r.release(), exchange, savepoint);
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
            command = PQcmdStatus(next);
        }
        if (!described) raiseFailure(nullptr, exchange, savepoint);
        if (command == "ROLLBACK" && isCommit(sql)) raiseRolledBack(exchange, savepoint);
        exchange.end();
        endStatementSavepoint(savepoint, false);
    } catch (...) {
        abandonStatement(exchange, savepoint);
        throw;
    }
}

}  // namespace centraldb
