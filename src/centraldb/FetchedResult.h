#pragma once
// The result class: a statement's whole result (libpq's) behind a QSqlQuery, its values
// converted as QtSql's PostgreSQL driver converts them with QSql::HighPrecision. What
// DbConnection::select() returns.
#include <QSqlResult>
#include <QVector>
#include <libpq-fe.h>

namespace centraldb {

// Its rows read in any order.
class FetchedResult final : public QSqlResult {
public:
    // Takes the result.
    FetchedResult(const QSqlDriver* driver, PGresult* result, const QString& sql);
    ~FetchedResult() override;

protected:
    QVariant data(int i) override;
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
    QSqlRecord record() const override;

private:
    PGresult* r_;
    int rows_;
    QVector<QMetaType> types_;
};

}  // namespace centraldb
