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
// own `TERMINAL` and `FOLIOPRODUCTOSX`, made the content of its live file by
// terminalfiles::replaceLiveFile, in one SQLite transaction on the live file itself (a terminal that holds
// its connection keeps it). A live file whose content changed since it was fetched is left as it is;
// one that stays in use is retried for a bounded time and then left as it is.
//
// Sold-line numbers: a line's key is the terminal's id followed by its running number, and running
// numbers have seven digits: FOLIOPRODUCTOSX is the terminal's own next number but never below
// 1000000. So every key is the id followed by exactly seven digits, the key's terminal is the key
// divided by 10,000,000, and no two terminals can make the same key. A terminal whose next number
// would pass 9999999, or whose next key would pass 2,147,483,647 (the largest key a terminal's
// 32-bit number holds: terminal ids from 215 on, or 214 past number 7483647), is reported.
#include "centraldb/DbError.h"
#include "terminalfiles/TerminalFiles.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace terminalfiles { class Sqlite; }

namespace dayclose {

// A terminal the caller lets the distribution serve: its file was collected and imported in this
// run, and this was the live file's content when it was fetched (terminalfiles::contentDigest).
struct ServedTerminal {
    int id = 0;
    QByteArray fetched;
    // A run resumed: the new content an earlier attempt recorded just before its replace.
    QList<QByteArray> fresh;
    // The next running number of its sold lines (nextSoldLineFolio of its fetched copy), recorded
    // when its day was staged; 0 for a run recorded without it: the fetched copy tells it.
    qint64 folio = 0;
    // The run serving it, written into its new database (terminalfiles::shares::kServedByTable): a run
    // resumed knows the live file as served even after the terminal sold on it. "": no mark.
    QString run;
};

// The running numbers of sold lines: seven digits.
inline constexpr qint64 kFirstSoldLineFolio = 1000000;
inline constexpr qint64 kLastSoldLineFolio = 9999999;
// The largest sold-line key: the terminal's id followed by its running number.
inline constexpr qint64 kLastSoldLineKey = 2147483647;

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
        Changed,      // the live file changed since it was fetched (and kept changing, or could not be
                      // collected again: description)
    };
    int id = 0;
    QString name;
    int menu = 0;
    Result result = Result::NotServed;
    terminalfiles::FileFailure failure = terminalfiles::FileFailure::None;
    QString description;
    qint64 folio = 0;   // FOLIOPRODUCTOSX given to a served terminal
};

struct DistributionHooks {
    // Each terminal as soon as its live file is the new database.
    std::function<void(const TerminalDelivery&)> delivered;
    // Just before a terminal's live file is written (under its lock, found as it was fetched): the
    // new content's digest.
    std::function<void(const TerminalDelivery&, const QByteArray& fresh)> recording;
    // The steps inside each replace.
    std::function<void(const TerminalDelivery&, terminalfiles::ReplaceStep)> replacing;
    // A live file that changed since it was fetched: collected and imported again, what is now known
    // of it (its content as fetched, its next sold-line number); nothing, with why, when it could not
    // be. Without it, or once kCollections are spent, the terminal is left Changed.
    std::function<std::optional<ServedTerminal>(const TerminalDelivery&, QString& why)> collectAgain;
    // The next numbers the terminal's database gives out beside its own (parameter, value), read
    // just before each terminal's database is prepared: past every row central at that moment.
    std::function<QList<std::pair<QString, qint64>>()> numbers;
};

// The most times a terminal whose file keeps changing after its collection is collected again.
inline constexpr int kCollections = 3;

struct BuildReport {
    // Why the distribution stopped, at a failure of this station (not of a terminal): the build,
    // a terminal's database prepared in the data folder, the data folder full; "" when it did not.
    QString failure;
    centraldb::DbError dbError;    // the database error behind the failure, when there was one
    QList<TableCopyReport> copies;
    QList<TerminalDelivery> deliveries;   // every active terminal, in distribution order

    bool ok() const { return failure.isEmpty(); }
    // The terminals whose live file stayed in use ("La terminal <name> no se cerro").
    QStringList notClosed() const;
    // The terminals served with a running number past kLastSoldLineFolio, or whose next key passes
    // kLastSoldLineKey.
    QStringList foliosExhausted() const;
    // For each terminal left unserved by a file failure or a change since the fetch: CR LF, its
    // name, one blank and the description (the run lists them after
    // "Error de comunicación con terminales:"); but those whose description is `toldElsewhere` (a
    // terminal refused, which the run's notice lists under its own heading).
    QString communicationErrors(const QString& toldElsewhere = QString()) const;
};

// "No queda espacio en el disco de la carpeta <folder>; ..." for a full data folder.
QString diskFullMessage(const QString& folder);

// Builds and distributes the terminal database on the shared central connection and the files of
// dayclose::fileLocations(). Shows no message: the report says what happened. A lost connection to
// the central database raises centraldb::DbException.
BuildReport buildAndDistribute(const QList<ServedTerminal>& served, const RetryPolicy& retry = {},
                               const DistributionHooks& hooks = {});

// The next running number of the terminal's sold lines, from its open fetched copy: one more than
// the highest running number among the copy's lines that carry the terminal's digits, never below
// the copy's own FOLIOPRODUCTOSX nor below kFirstSoldLineFolio. No other terminal's lines count,
// whatever digits their numbers begin with. Raises centraldb::DbException when the copy cannot be read.
qint64 nextSoldLineFolio(terminalfiles::Sqlite& copy, int terminalId);

}  // namespace dayclose
