#pragma once
// The checked open of a fetched terminal file: the program reads a terminal's database only after
// it has made sure the file is a whole SQLite database holding the tables it will read.
#include <QList>
#include <QString>
#include <QStringList>

namespace terminalfiles {

class Sqlite;

// A table the file must hold, with the columns that will be read (names in any letter case).
struct RequiredTable {
    QString name;
    QStringList columns;
};

// Opens `file`, a fetched copy (never a live file: its "-wal" side file, fetched with it, is first
// folded into the copy), read-only on `connection`, after checking that it is a readable SQLite
// database that passes SQLite's quick check and holds the required tables and columns. Returns ""
// with the connection open, or why the file is refused, with the connection closed.
QString openCheckedCopy(Sqlite& connection, const QString& file, const QList<RequiredTable>& required);

}  // namespace terminalfiles
