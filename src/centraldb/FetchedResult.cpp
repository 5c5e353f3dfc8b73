/*
 * Wraps one libpq result, which it owns and frees in the destructor, as a QSqlResult that can jump
 * to any row. Each cell at the current row is read through recordset::driverValue, using the
 * column types worked out once at construction.
 */
#include "centraldb/FetchedResult.h"

#include "centraldb/RowReader.h"

#include <QSqlField>
#include <QSqlRecord>

namespace centraldb {

FetchedResult::FetchedResult(const QSqlDriver* driver, PGresult* result, const QString& sql)
    : QSqlResult(driver), r_(result), rows_(PQntuples(result)) {
    setQuery(sql);
    setNumericalPrecisionPolicy(QSql::HighPrecision);
    setSelect(PQresultStatus(result) == PGRES_TUPLES_OK);
    setActive(true);
    setAt(QSql::BeforeFirstRow);
    // Each column's type is mapped once from its server type oid, so data() and record() report
    // the same types.
    for (int i = 0; i < PQnfields(result); ++i) types_ << recordset::typeOfOid(PQftype(result, i));
}

FetchedResult::~FetchedResult() { PQclear(r_); }

QVariant FetchedResult::data(int i) {
    // A position before or after the rows, or a column out of range, gives an invalid QVariant and
    // does not read the result.
    if (at() < 0 || at() >= rows_ || i < 0 || i >= types_.size()) return {};
    return recordset::driverValue(r_, at(), i, types_[i]);
}

QSqlRecord FetchedResult::record() const {
    QSqlRecord rec;
    for (int i = 0; i < types_.size(); ++i) rec.append(QSqlField(QString::fromUtf8(PQfname(r_, i)), types_[i]));
    return rec;
}

}  // namespace centraldb
