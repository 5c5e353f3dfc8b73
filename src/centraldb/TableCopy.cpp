// COPY: rows sent into a table of the central database in COPY's text or binary form, the
// connection held by the copy until it is finished or abandoned (DbConnection::Copy).
#include "centraldb/DbConnection.h"

#include "centraldb/Exchange.h"
#include "centraldb/ServerErrors.h"

namespace centraldb {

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

}  // namespace centraldb
