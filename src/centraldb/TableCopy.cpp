// COPY: rows sent into a table of the central database in COPY's text or binary form
// (DbConnection::Copy). While the copy is open the connection is the copy's (platform/LockWait.h
// says what is refused meanwhile).
#include "centraldb/DbConnection.h"

#include "centraldb/Exchange.h"
#include "centraldb/ServerErrors.h"

#include <exception>

namespace centraldb {

DbConnection::Copy::Copy(DbConnection& connection, const QString& table, const QStringList& columns, bool binary)
    : c_(connection) {
    if (!c_.isOpen()) c_.raiseClosed();
    conn_ = c_.pgConnection();
    if (!conn_)
        throw DbException(DbError{dberr::CommandError, QStringLiteral("COPY solo existe en la base central"),
                                  kPostgresSource});
    opening_ = c_.openings();
    {
        // Refused, as a statement is, while another statement or copy holds the connection.
        Exchange exchange(c_, Exchange::Role::CopyStart);
        savepoint_ = c_.nextSavepointName();
        // The savepoint and the COPY go as one request: the COPY's answer comes last.
        sql_ = QStringLiteral("COPY %1 (%2) FROM STDIN").arg(table, columns.join(u',')) +
               (binary ? QStringLiteral(" WITH (FORMAT binary)") : QString());
        const QString sql = (savepoint_.isEmpty() ? QString() : QStringLiteral("SAVEPOINT ") + savepoint_ + u';') + sql_;
        try {
            if (!exchange.send(sql, {})) fail(nullptr, exchange);
            PGresult* r = nullptr;
            while ((r = exchange.next()) != nullptr && PQresultStatus(r) == PGRES_COMMAND_OK) PQclear(r);
            if (!r || PQresultStatus(r) != PGRES_COPY_IN) fail(r, exchange);
            PQclear(r);
        } catch (...) {
            c_.abandonStatement(exchange, savepoint_);
            throw;
        }
        open_ = true;
        c_.holdForCopy(true);
        // Its data goes without blocking: a server that does not take it is waited for through the
        // exchange's own step (told, stoppable), never inside libpq's send.
        PQsetnonblocking(conn_, 1);
    }
    // The connection given up as the start's exchange ended (DbConnection::endTransaction).
    if (!live()) {
        closed();
        c_.raiseClosed();
    }
}

bool DbConnection::Copy::live() const { return c_.openings() == opening_ && c_.isOpen(); }

DbConnection::Copy::~Copy() {
    if (!open_) return;
    try {
        abandon();
    } catch (...) {
        // Not abandoned on a connection busy with another statement: it fails with it. A wait
        // hook's own exception goes no further than the copy's end.
    }
}

void DbConnection::Copy::closed() {
    open_ = false;
    if (live()) c_.holdForCopy(false);
}

void DbConnection::Copy::add(const QByteArray& rows) {
    if (!open_ || !live()) c_.raiseClosed();
    if (rows.isEmpty()) return;
    if (PQputCopyData(conn_, rows.constData(), int(rows.size())) != 1) {
        Exchange exchange(c_, Exchange::Role::CopyStep);
        fail(nullptr, exchange);
    }
    // libpq sends what the socket takes and keeps the rest: sent before more is given.
    unsent_ += rows.size();
    if (unsent_ >= kCopyUnsentBytes) flush();
}

void DbConnection::Copy::flush() {
    unsent_ = 0;
    if (PQflush(conn_) == 0) return;   // all sent at once
    Exchange exchange(c_, Exchange::Role::CopyStep);
    if (!exchange.flush()) fail(nullptr, exchange);
}

qint64 DbConnection::Copy::finish() {
    if (!open_ || !live()) c_.raiseClosed();
    Exchange exchange(c_, Exchange::Role::CopyStep);
    if (PQputCopyEnd(conn_, nullptr) != 1) fail(nullptr, exchange);
    closed();
    try {
        // The end sent as the server takes it (the wait told, stoppable); then its answer.
        exchange.flush();
        PGresult* r = exchange.next();
        if (!r || PQresultStatus(r) != PGRES_COMMAND_OK) fail(r, exchange);
        const qint64 added = QByteArray(PQcmdTuples(r)).toLongLong();
        PQclear(r);
        while ((r = exchange.next()) != nullptr) PQclear(r);
        exchange.end();
        if (!savepoint_.isEmpty()) c_.endStatementSavepoint(savepoint_, false);
        return added;
    } catch (...) {
        c_.abandonStatement(exchange, savepoint_);
        throw;
    }
}

void DbConnection::Copy::abandon() {
    closed();
    if (!live()) return;   // gone with its connection
    std::exception_ptr hookFailure;
    {
        // Its end sent and answered as any wait: told, and stoppable (a stalled server is then
        // given up within the cancel's bound).
        Exchange exchange(c_, Exchange::Role::CopyStep);
        if (PQputCopyEnd(conn_, "abandonada") == 1) {
            try {
                while (PGresult* r = exchange.next()) PQclear(r);
            } catch (...) {
                hookFailure = std::current_exception();   // the copy is over all the same
            }
        }
    }
    if (!savepoint_.isEmpty() && c_.isOpen() && PQstatus(conn_) == CONNECTION_OK) c_.endStatementSavepoint(savepoint_, true);
    if (hookFailure) std::rethrow_exception(hookFailure);
}

void DbConnection::Copy::fail(PGresult* result, Exchange& exchange) {
    if (open_) {
        // The rows sent so far are dropped with the copy's end; the server's answer to it says
        // why the copy failed (an error of its rows, the person's stop, or the end itself).
        closed();
        if (!result && exchange.conn() && PQputCopyEnd(conn_, "abandonada") == 1) {
            try {
                while (PGresult* r = exchange.next()) {
                    if (!result && failed(r)) result = r;
                    else PQclear(r);
                }
            } catch (...) {
                PQclear(result);
                c_.abandonStatement(exchange, savepoint_);
                throw;
            }
        }
    }
    c_.raiseFailure(result, exchange, savepoint_, sql_);
}

}  // namespace centraldb
