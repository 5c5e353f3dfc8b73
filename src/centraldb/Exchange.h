#pragma once
// The exchange: one statement sent to the server and its answer waited for on the connection's
// socket, the one place where the program's statements reach the server. Exchange.cpp also holds
// the connection's statements built on it (execute, select, selectRows and the connection's own).
// Internal to src/centraldb.
#include "centraldb/DbConnection.h"

#include <QElapsedTimer>
#include <QSqlError>
#include <exception>
#include <initializer_list>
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

// One statement sent to the server and its answer waited for on the connection's socket, the hook
// told at each look (kWaitLookMs) in every phase: while the cancel of the statement before is
// awaited, while the answer is, while a COPY ... TO STDOUT's data comes, and while a COPY ... FROM
// STDIN's data goes (the server not taking it: a lock met, a server stalled). Only one at a time on
// a connection, and none while a COPY holds it but the COPY's own steps. A statement is sent once,
// and only after the server took the cancel request of the statement before it, if that one was
// stopped (so that the request cannot stop this one). When the person asks to stop, or the hook
// throws, a cancel request goes to the server from a thread of its own; a server that has taken
// neither the request nor answered the statement kCancelAnswerMs later is given up (the connection
// closed, as lost). What may happen while a statement waits, what is refused, and why:
// platform/LockWait.h.
class DbConnection::Exchange {
public:
    // A statement; or one of the connection's own that the person cannot stop (its savepoints,
    // ROLLBACK: stopped, they would leave the server's block open, or aborted, with nobody to end
    // it), told to the hook as any wait, the hook's exception going on once it is over, and, once
    // a stop was asked, given up as a stopped statement is when the server does not answer within
    // kCancelAnswerMs (the server then ends the session and its transaction); or a
    // COPY's start (refused, as a statement is, while a COPY holds the connection), or a step of
    // the open COPY (its rows, its end). A COPY begun by a statement's own text is ended at once
    // (refused), never left holding the connection.
    enum class Role { Statement, Own, CopyStart, CopyStep };
    explicit Exchange(DbConnection& c, Role role = Role::Statement);
    ~Exchange();
    Exchange(const Exchange&) = delete;
    Exchange& operator=(const Exchange&) = delete;

    // The connection; nullptr once it was given up.
    PGconn* conn() const { return conn_; }
    // Whether the connection is still fit for a statement (not lost, not given up).
    bool usable() const;
    // How long the statement has waited for its answer since it was sent.
    int answerWaitedMs() const { return int(since_.elapsed()) - sentAt_; }

    // Each entry below checks the phase it may be called in (std::logic_error otherwise).
    // Sends the statement, its "?" marks bound to `params`, once the cancel request of the
    // statement before was taken (Ready only); false when it was not sent (stopped meanwhile, the connection
    // given up, or libpq refused it). When the hook threw meanwhile, its exception goes on from
    // here, nothing sent.
    bool send(const QString& sql, const QVariantList& params);
    // The answer's next result (nullptr at its end; at once once given up), waited for; a COPY ...
    // TO STDOUT's data read and dropped on the way. When the hook threw, the
    // statement is cancelled and its whole answer read first; then the hook's exception goes on
    // from here (the exchange over, the connection free).
    PGresult* next();
    // Sends what libpq holds of the open COPY's data (DbConnection::Copy: its rows, its end) on a
    // connection that does not block, waiting for the server to take it as for any answer: told
    // to the hook, stoppable, bounded once a stop was asked. False when it was not all sent: the
    // person asked to stop (or the hook threw), or the connection failed or was given up.
    bool flush();
    // Reads and drops the rest of the answer (a COPY still open is ended as abandoned); nothing
    // when nothing was sent or all was read.
    void drain();
    // The answer is over: the connection free for the next statement, the wait's end told (once).
    void end();
    // The error of the statement's failure, while the exchange is not over: the server's (of its
    // failed result, or of the connection when there is none), or the exchange's own when it
    // ended without one (given up, stopped before it was sent, a COPY FROM STDIN refused).
    struct Failure {
        QSqlError error;
        ServerFields fields;
    };
    Failure failure(const PGresult* result) const;
    // The caller raised the statement's failure itself (its savepoint undone): nothing more to
    // undo. Once the exchange is over (end()).
    void markRaised() {
        expect({Phase::Over}, "markRaised");
        phase_ = Phase::Raised;
    }
    bool raised() const { return phase_ == Phase::Raised; }

private:
    // Where the exchange stands.
    enum class Phase {
        Ready,       // made; nothing sent (the cancel of the statement before may be awaited first)
        Awaiting,    // sent; its answer awaited
        Canceling,   // stopped while the server works on it: a cancel requested, its answer awaited
        Stopped,     // stopped before it was sent: nothing sent
        GivenUp,     // the server took neither its answer nor the cancel in time: the connection closed
        Over,        // the answer read (or none to read): the connection free, the wait's end told
        Raised,      // over, its failure raised by the connection
    };
    // What the hook was told of this exchange's wait.
    enum class Told { Nothing, Waiting, Threw };

    // Tells the hook of the wait when a look is due; true when the person asked to stop (or the
    // hook threw: hookFailure_).
    bool look();
    void expect(std::initializer_list<Phase> phases, const char* entry) const;
    // Waits until the server took the cancel request of the statement before; false when the
    // person asked to stop meanwhile or the connection was given up.
    bool awaitEarlierCancel();
    void cancel();
    void giveUp();
    // One wait for the server's input, up to the next look (or the cancel's bound): the input
    // taken in, the hook told when a look is due, and a stop asked for requested as a cancel
    // (`quiet`: not told, after the hook threw). False when there is nothing more to wait for:
    // the connection given up, or its socket failed (the next result says so).
    bool step(bool quiet);
    // Waits until the connection has a result to give, telling the hook while it waits; false
    // when the connection was given up.
    bool awaitResult(bool quiet);
    // Reads and drops a COPY ... TO STDOUT's data up to its end, waiting as for any answer.
    void readCopyOut(bool quiet);

    DbConnection& c_;
    PGconn* conn_ = nullptr;
    const Role role_;
    Phase phase_;
    Told told_ = Told::Nothing;
    bool refusedCopy_ = false;        // the statement's text began a COPY FROM STDIN, ended at once
    bool earlierCancel_ = false;      // given up waiting for the statement before's cancel
    QElapsedTimer since_;             // since the exchange was made
    int sentAt_ = 0;                  // ... when the statement was sent
    qint64 nextLook_ = kWaitLookMs;
    std::exception_ptr hookFailure_;  // not yet sent on
    // The cancel request of this statement, or of the statement before until the server took it.
    std::shared_ptr<CancelRequest> cancel_;
};

}  // namespace centraldb
