#pragma once
// A statement's rows read into the row store straight through libpq (the values converted as the
// driver converts them, while the server still sends the next rows).
#include "centraldb/RowStore.h"

#include <QStringList>
#include <QVariantList>

struct pg_result;

namespace centraldb {

class DbConnection;

namespace recordset {

// A statement's field names, types and rows, kept as each row arrives, so that the values are
// converted while the server still sends the next rows.
struct Fetched {
    bool hasRows = false;   // false: a statement that returns no rows
    QStringList names;
    QVector<QMetaType> types;
    // Per field: a table's column of unconstrained `numeric`, whose value is kept as the server
    // wrote it (its scale is the value's own: "1.10" stays "1.10"); other numerics lose their
    // trailing zeros.
    QVector<bool> asWritten;
    Rows rows;
};

Fetched fetch(DbConnection& con, const QString& sql, const QVariantList& params);

// A field's type as QtSql's PostgreSQL driver types the server's type (its OID).
QMetaType typeOfOid(unsigned oid);
// A value of the server's text form as that driver converts it with QSql::HighPrecision (NUMERIC
// as its text).
QVariant driverValue(const ::pg_result* r, int row, int field, QMetaType type);

}  // namespace recordset
}  // namespace centraldb
