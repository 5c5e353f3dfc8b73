#pragma once
// The exchange: one statement sent to the server and its answer waited for on the connection's
// socket, the one place where the program's statements reach the server. Exchange.cpp also holds
// the connection's statements built on it (execute, select, selectRows and the connection's own).
// Internal to src/centraldb.
#include "centraldb/DbConnection.h"

#include <QElapsedTimer>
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
// no answer comes, the lock-wait hook is told at each look (kWaitLookMs); when the person asks to
// stop, a cancel request goes to the server and the answer (the cancel error) is waited for as
// before. Nothing is ever sent again. Only one at a time on a connection.
class DbConnection::Exchange {
public:
    explicit Exchange(DbConnection& c);
    ~Exchange() { end(); }
    Exchange(const Exchange&) = delete;
    Exchange& operator=(const Exchange&) = delete;

    PGconn* conn() const { return conn_; }
    int waitedMs() const { return int(since_.elapsed()); }
    bool canceled() const { return canceled_; }

    // Sends the statement, its "?" marks bound to `params`; false when it could not be sent.
    bool send(const QString& sql, const QVariantList& params);
    // The answer's next result (nullptr at its end), waited for.
    PGresult* next();
    // The answer is over: the wait's end told (once), the connection free for the next statement.
    void end();

private:
    void look();

    DbConnection& c_;
    PGconn* conn_;
    QElapsedTimer since_;
    qint64 nextLook_ = kWaitLookMs;
    bool told_ = false;
    bool canceled_ = false;
    bool ended_ = false;
};

}  // namespace centraldb
