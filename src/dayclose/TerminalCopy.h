#pragma once
// Copia_A_Terminal: the rows of one central query into one table of a terminal database file.
#include <QString>

namespace terminalfiles { class Sqlite; }

namespace dayclose {

struct CopyResult {
    int copied = 0;       // rows inserted
    int duplicates = 0;   // rows the terminal table refused only because their key is already there
    QString error;        // why the copy failed ("" when it did not); the table then stays as it was
    bool ok() const { return error.isEmpty(); }
};

// Runs "SELECT <PsCampos> FROM <PsOrigen> [WHERE <PsCondicion>]" on the shared central connection
// and inserts each row into PsTablaTerminal of the open terminal file: the result columns name the
// terminal columns, and every value is bound as the type the central database gave it (NULL as
// NULL). The whole table is one transaction of the terminal file: a row refused for a repeated
// key is skipped and counted (the copy list's conditions give one row per key where the central
// rows could give more, see CopyList.h); any other failure, of the query or of a row, undoes the
// table's rows and is reported; a lost central connection raises centraldb::DbException. The
// statement text comes from the program's own copy list, never from outside input.
CopyResult Copia_A_Terminal(terminalfiles::Sqlite& terminal, const QString& PsOrigen,
                            const QString& PsTablaTerminal, const QString& PsCampos, const QString& PsCondicion);

}  // namespace dayclose
