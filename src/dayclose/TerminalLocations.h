#pragma once
// Where an end of day finds the terminal files, and the checked open of a terminal's fetched copy.
#include "terminalfiles/TerminalDatabase.h"
#include "terminalfiles/TerminalFiles.h"

#include <QList>
#include <QString>
#include <optional>

namespace terminalfiles { class Sqlite; }

namespace dayclose {

// The share root and the data folder of the settings, and the terminal folder parameter
// DIRTERMBD, checked and with '/' separators.
struct FileLocations {
    QString root;
    QString data;
    QString folder;

    // The terminal's live file and fetched copy; empty when the terminal's name cannot be a
    // folder of the shares (data::isValidTerminalName).
    terminalfiles::FileLocation liveFile(const QString& terminal) const;
    terminalfiles::FileLocation fetchedFile(const QString& terminal) const;
};

// Reads the settings and DIRTERMBD. nullopt, with the message for the user in `problem`, when the
// share root is not configured or names no folder, or the parameter is not a valid folder.
// DIRTERMBD is read on the shared connection (a failed statement raises centraldb::DbException).
std::optional<FileLocations> fileLocations(QString* problem);

// The seven day tables with every column the terminals record.
const QList<terminalfiles::RequiredTable>& dayTables();

// Opens a terminal's fetched copy read-only, checked to be a terminal database with the day
// tables. Returns "" with the connection open, or the message naming the terminal; a copy that is
// no readable terminal database is removed.
QString openFetchedCopy(terminalfiles::Sqlite& connection, const terminalfiles::FileLocation& copy,
                        const QString& terminal);

}  // namespace dayclose
