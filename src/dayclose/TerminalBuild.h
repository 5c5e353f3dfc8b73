#pragma once
// Building the terminal database and giving it to the terminals: the last working phase of the end
// of day, called with the terminals it may serve.
//
// Build: the template "Plantilla.mdb" of the data folder becomes the working copy
// "Kavro_Terminal.mdb" beside it, filled by the build copy list (staff, catalogs, rules in force,
// parameters), then one copy per menu of the terminals to serve with that menu's sub-menus and
// prices (a product without a price on the menu has price 0). Everything is built before any
// terminal is served: a missing template or a failed copy stops the build, and nothing is
// distributed.
//
// Distribution, active terminals in menu order: each served terminal gets its menu's copy with its
// own `TERMINAL` and `FOLIOPRODUCTOSX`, put over its live file by platform::replaceLiveFile: the
// old file is kept beside the new one ("Kavro_Terminal.mdb.anterior") until a later run finds its
// rows central. A live file that changed since it was fetched is left as it is; one that stays in
// use is retried for a bounded time and then left as it is.
//
// Sold-line numbers: a line's key is the terminal's id followed by its running number, and running
// numbers have seven digits: FOLIOPRODUCTOSX is the terminal's own next number but never below
// 1000000. So every key is the id followed by exactly seven digits, the key's terminal is the key
// divided by 10,000,000, and no two terminals can make the same key (with ids below 214 every key
// still fits a signed 32-bit integer). A terminal whose next number would pass 9999999 is reported.
#include "platform/DbError.h"
#include "platform/TerminalFiles.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace dayclose {

// A terminal the caller lets the distribution serve: its file was collected and imported in this
// run, and this was the live file's stamp when it was fetched.
struct ServedTerminal {
    int id = 0;
    platform::FileStamp fetched;
    // A run resumed: the new file it had put in place, and the live file's stamp after its "-wal"
    // was folded into it, as recorded just before the replace.
    std::optional<platform::FileStamp> fresh;
    std::optional<platform::FileStamp> folded;
};

// The running numbers of sold lines: seven digits.
inline constexpr qint64 kFirstSoldLineFolio = 1000000;
inline constexpr qint64 kLastSoldLineFolio = 9999999;

// Tries of a live file in use, with a wait before each further try.
struct RetryPolicy {
    int attempts = 20;
    int waitMs = 200;
};

struct TableCopyReport {
    QString table;
    int copied = 0;
    int duplicates = 0;
    int menu = 0;   // the menu of a menu's copies; 0 for the build copy list
};

struct TerminalDelivery {
    enum class Result {
        Served,       // the live file is the new database
        NotServed,    // not among the terminals the caller named
        InUse,        // the live file stayed in use
        FileFailure,  // the live file could not be reached or written (failure, description)
        Changed,      // the live file changed since it was fetched
        Unreadable,   // the fetched copy could not be read for the terminal's folio
    };
    int id = 0;
    QString name;
    int menu = 0;
    Result result = Result::NotServed;
    platform::FileFailure failure = platform::FileFailure::None;
    QString description;
    qint64 folio = 0;   // FOLIOPRODUCTOSX given to a served terminal
    QString kept;       // the name the old live file is kept under
    bool lateWrite = false;   // the terminal wrote into its old file after it was replaced
};

struct DistributionHooks {
    // Each terminal as soon as its live file is the new database.
    std::function<void(const TerminalDelivery&)> delivered;
    // Just before a terminal's live file is replaced: the new file's stamp, the old file's stamp
    // and the name it will be kept under.
    std::function<void(const TerminalDelivery&, const platform::FileStamp& fresh, const platform::FileStamp& old,
                       const QString& kept)> recording;
    // The steps inside each replace.
    std::function<void(const TerminalDelivery&, platform::ReplaceStep)> replacing;
};

struct BuildReport {
    QString failure;              // why nothing was distributed; "" when the build was whole
    platform::DbError dbError;    // the database error behind the failure, when there was one
    QList<TableCopyReport> copies;
    QList<TerminalDelivery> deliveries;   // every active terminal, in distribution order

    bool ok() const { return failure.isEmpty(); }
    // The terminals whose live file stayed in use ("La terminal <name> no se cerro").
    QStringList notClosed() const;
    // The terminals that wrote into their old file after it was replaced.
    QStringList lateWriters() const;
    // The terminals served with a running number past kLastSoldLineFolio.
    QStringList foliosExhausted() const;
    // For each terminal left unserved by a file failure, a change since the fetch or an unreadable
    // copy: CR LF, its name, one blank and the description (the run lists them after
    // "Error de comunicación con terminales:").
    QString communicationErrors() const;
};

// Builds and distributes the terminal database on the shared central connection and the files of
// dayclose::fileLocations(). Shows no message: the report says what happened.
// "No queda espacio en el disco de la carpeta <folder>; ..." for a full data folder.
QString diskFullMessage(const QString& folder);

BuildReport buildAndDistribute(const QList<ServedTerminal>& served, const RetryPolicy& retry = {},
                               const DistributionHooks& hooks = {});

}  // namespace dayclose
