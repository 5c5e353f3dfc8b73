#pragma once
// The exchange: one statement sent to the server and its answer waited for on the connection's
// socket, the one place where the program's statements reach the server. Exchange.cpp also holds
// the connection's statements built on it (execute, select, selectRows and the connection's own).
// Internal to src/centraldb.
#include "centraldb/DbConnection.h"

#include <QElapsedTimer>
#include <exception>
#include <libpq-fe.h>
#include <memory>

namespace centraldb {

using ResultPtr = std::unique_ptr<PGresult, void (*)(PGresult*)>;
inline ResultPtr owned(PGresult* r) { return ResultPtr(r, PQclear); }

// Whether a result is a failure (a statement's error, or none of the answers a statement gives).
inline bool failed(const PGresult* r) {
    const ExecStatusType status = PQresultStatus(r);
    return status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && status != PGRES_SINGLE_TUPLE &&
           status != PGRES_COPY_IN && status != PGRES_EMPTY_QUERY;
}

// One statement sent to the server and its answer waited for on the connection's socket. While
// no answer comes, the lock-wait hook is told at each look (kWaitLookMs), and from kLockLookMs on
// whether the statement waits for another session's lock is looked up on a connection of its own,
// off this thread (DbConnection::waitsForLock). When the person asks to stop, or the hook throws,
// a cancel request goes to the server from a thread of its own, and the answer (the cancel error)
// is waited for up to kCancelAnswerMs: a server that does not answer by then is given up (the
// connection closed, as lost); the exchange ends once the request was taken (up to
// kCancelSendMs), so that it cannot stop the next statement. Nothing is ever sent again. Only one at a time on a connection,
// and none while a COPY holds it but the COPY's own.
class DbConnection::Exchange {
public:
    // A statement, or a COPY's start (refused, as a statement is, while a COPY holds the
    // connection), or a step of the open COPY (its rows, its end). A COPY begun by a statement's
    // own text is ended at once (refused by the server), never left holding the connection.
    enum class Role { Statement, CopyStart, CopyStep };
    explicit Exchange(DbConnection& c, Role role = Role::Statement);
    ~Exchange();
    Exchange(const Exchange&) = delete;
    Exchange& operator=(const Exchange&) = delete;

    // The connection; nullptr once it was given up.
    PGconn* conn() const { return conn_; }
    // Whether the connection is still fit for a statement (not lost, not given up).
    bool usable() const;
    int waitedMs() const { return int(since_.elapsed()); }
    bool canceled() const { return canceled_; }
    // Whether the statement was known to wait for another session's lock when it was cancelled.
    bool canceledOnLock() const { return canceledOnLock_; }
    bool gaveUp() const { return gaveUp_; }

    // Sends the statement, its "?" marks bound to `params`; false when it could not be sent.
    bool send(const QString& sql, const QVariantList& params);
    // The answer's next result (nullptr at its end), waited for. When the hook threw, the
    // statement is cancelled and its whole answer read first; then the hook's exception goes on
    // from here (the exchange over, the connection free).
    PGresult* next();
    // The answer is over: the wait's end told (once), the connection free for the next statement.
    void end();
    // Reads and drops the rest of the answer (a COPY still open is ended as abandoned).
    void drain();
    // The caller raised the statement's failure itself (raiseFailure): nothing more to undo.
    void markRaised() { raised_ = true; }
    bool raised() const { return raised_; }

private:
    struct CancelSend;
    struct LockLook;
    void look();
    void cancel();
    void giveUp();
    void startLockLook();
    void stopLockLook();
    void dropCopyOut();
    // Waits until the connection has a result to give, telling the hook while it waits (`quiet`:
    // not told, after the hook threw); false when the connection was given up.
    bool awaitResult(bool quiet);

    DbConnection& c_;
    PGconn* conn_;
    Role role_;
    QElapsedTimer since_;
    qint64 nextLook_ = kWaitLookMs;
    qint64 canceledAt_ = -1;
    bool told_ = false;
    bool canceled_ = false;
    bool canceledOnLock_ = false;
    bool gaveUp_ = false;
    bool ended_ = false;
    bool raised_ = false;
    bool hookThrew_ = false;
    std::exception_ptr hookFailure_;   // not yet sent on
    std::shared_ptr<CancelSend> cancelSend_;
    std::shared_ptr<LockLook> lockLook_;
};

}  // namespace centraldb
