#pragma once
// The shape of a recordset's statement, read from its text: the one table it reads, whether it
// orders its rows and where a default ORDER BY goes. Keywords count at the top level only
// (literals, quoted names, comments and parenthesised parts are skipped).
#include <QString>

namespace centraldb::recordset {

struct StatementShape {
    QString table;          // the one table read, or empty
    bool hasOrderBy = false;
    bool plainColumns = false;  // the select list holds names only (no DISTINCT, no function)
    int orderInsertAt = -1; // where a default ORDER BY goes
};

StatementShape shapeOf(const QString& sql);

}  // namespace centraldb::recordset
