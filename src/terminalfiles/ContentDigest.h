#pragma once
// The content of a terminal database as the end of day compares it (contentDigest): its user
// version, its schema's entries and, per table, its row count and the sum of its rows' own
// hashes, so that neither the rows' order, their row ids, the journal mode nor the page layout
// count.
#include "terminalfiles/Sqlite.h"

#include <QByteArray>
#include <QMap>
#include <QString>

namespace terminalfiles {

// What the digest read of a database: the digest itself ("" when it could not be read), and its
// parts: the user version, the schema's entries, and each table's count and sum of row hashes.
struct Content {
    QByteArray digest;
    qint64 version = 0;
    QByteArray schema;
    QMap<QString, QByteArray> tables;
};

// The content of one schema of an open connection ("main", or an attached file); an empty digest
// when it cannot be read.
Content contentOf(Sqlite& db, const QString& schema);
QByteArray digestOf(Sqlite& db, const QString& schema);

// The content of a terminal database as the end of day compares it: a digest (hexadecimal) of its
// header's user version, its schema and every table's rows, the same whatever its journal mode, its
// page layout, its header bytes or the order of its rows. "" when the file cannot be read. For the
// program's own files (a fetched copy, the working copy).
QByteArray contentDigest(const QString& file);

}  // namespace terminalfiles
