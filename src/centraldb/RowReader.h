#pragma once
// A statement's rows read into the row store: on the central database, when no values are bound,
// straight through libpq (the values converted as the driver converts them, while the server still
// sends the next rows); otherwise through the driver.
#include "centraldb/RowStore.h"

#include <QStringList>
#include <QVariantList>

namespace centraldb {

class DbConnection;

namespace recordset {

// A statement's field names, types and rows. On the central database, when no values are bound,
// read straight through libpq and kept as each row arrives, so that the values are converted
// while the server still sends the next rows.
struct Fetched {
    bool hasRows = false;   // false: a statement that returns no rows
    QStringList names;
    QVector<QMetaType> types;
    Rows rows;
};

Fetched fetch(DbConnection& con, const QString& sql, const QVariantList& params);

}  // namespace recordset
}  // namespace centraldb
