#include "centraldb/Exchange.h"

#include "centraldb/FetchedResult.h"
#include "centraldb/ServerErrors.h"
#include "centraldb/SqlText.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDriver>
#include <QSqlError>
#include <QTime>
#include <cerrno>
#include <poll.h>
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

}  // namespace

DbConnection::Exchange::Exchange(DbConnection& c) : c_(c), conn_(c.pgConnection()) {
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

bool DbConnection::Exchange::send(const QString& sql, const QVariantList& params) {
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

PGresult* DbConnection::Exchange::next() {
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

void DbConnection::Exchange::end() {
    if (!c_.exchanging_ || ended_) return;
    ended_ = true;
    c_.exchanging_ = false;
    if (told_ && c_.lockWaitHook_) c_.lockWaitHook_(false, waitedMs());
}

void DbConnection::Exchange::look() {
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

}  // namespace centraldb
