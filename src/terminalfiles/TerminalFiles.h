#pragma once
// The terminals' database files: where they are, how a file failure is classed (FileOutcome.h),
// and how a terminal's database is read and replaced.
//
// The terminals' network shares are folders under one root folder (setting Paths/TerminalsRoot):
// each terminal machine's share is the folder named as the terminal (`Nombre_Terminal`), and the
// live file lies in the terminal folder (parameter DIRTERMBD) inside it. The program's data folder
// (setting Paths/DataFolder, else the program's own folder) holds the template, the working copy
// and one folder per terminal with its fetched copy.
//
// A terminal may hold its live file open at any moment, so the live file is only ever read and
// written through SQLite, inside SQLite's own transactions and locks: it is never copied byte by
// byte, renamed, linked or removed. Its content is fetched as one consistent snapshot (SQLite's
// online backup, inside a read transaction) and replaced inside one exclusive write transaction on
// the live file itself; whatever instant the program stops, SQLite's journal leaves the whole old
// content or the whole new one.
//
// A terminal's share is written by a machine the program does not control: inside it nothing that
// is a link is used. The folders under the share are opened without following a symbolic link; the
// live file must be a plain file with a single name (a second name, a hard link, could be a file
// outside the share), and none of its side files ("-journal", "-wal", "-shm") may be a symbolic
// link; the file SQLite opens must be the one checked. The share folder itself (and the data
// folder) may be a link or a mount point the site set up.
#include "terminalfiles/FileOutcome.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <system_error>

namespace terminalfiles {

class Sqlite;

namespace shares {
inline const QString kFileName = QStringLiteral("Kavro_Terminal.mdb");
inline const QString kTemplateName = QStringLiteral("Plantilla.mdb");
// The table of a terminal database made by the end of day: one row (Ejecucion) naming the run that
// made it, so that the run knows the file as its own after the terminal sold on it.
inline const QString kServedByTable = QStringLiteral("Fin_Dia_Servida");

// Setting Paths/TerminalsRoot ("" when it is not set).
QString root();
// Setting Paths/DataFolder, else the folder of the program.
QString dataFolder();
// <root>/<machine>/<folder>/Kavro_Terminal.mdb; empty when a part would leave its folder.
FileLocation liveFile(const QString& root, const QString& machine, const QString& folder);
// <data>/<machine>/Kavro_Terminal.mdb; empty when the machine's name would leave the data folder.
FileLocation fetchedFile(const QString& data, const QString& machine);
// <data>/Kavro_Terminal.mdb and <data>/Plantilla.mdb.
QString workingFile(const QString& data);
QString templateFile(const QString& data);
}  // namespace shares

// Fetches a terminal's database: removes the previous copy and its side files, then copies the
// live file's content, as one consistent snapshot, into `copy` (readable by the program's user
// alone). A live file that an interrupted write left with a hot journal is first rolled back by
// SQLite, as a terminal would. Fetched: `content` is the snapshot's contentDigest. NoFile: the share
// is reachable but holds no such file. Unreadable: the file is no readable SQLite database
// (`outcome.description` says why). A share (or its terminal folder) that cannot be reached fails
// with PathNotFound; a file that stays locked by a writer for `waitMs` fails with InUse; a link
// fails with AccessError and `link`; a full data folder with `diskFull`; a live file SQLite cannot
// read because its folder cannot be written (a file in WAL mode) with AccessError and `readOnly`. Refused: the file is in
// another text encoding than UTF-8 (`encoding` names it, read from its header before SQLite opens
// it): neither it nor its side files are opened by SQLite, read further or written.
struct FetchResult {
    enum class Status { Fetched, NoFile, Unreadable, Refused, Failed };
    Status status = Status::Failed;
    FileOutcome outcome;
    QByteArray content;
    QString encoding;   // Refused: "UTF-16le" or "UTF-16be"
};
// `digest` false leaves `content` empty, for a caller that works it out (contentDigest) meanwhile.
FetchResult fetchFile(const FileLocation& live, const FileLocation& copy, int waitMs = 0, bool digest = true);

// The points inside the replace of a live file (a caller may follow them; a test stops there).
enum class ReplaceStep {
    Locked,      // the exclusive write transaction is open and the live file is as it was fetched
    Written,     // the new content is written into the transaction, not yet committed
    Committed,   // the live file is the new database
};

struct ReplaceHooks {
    // Under the lock, the live file found as it was fetched, before anything is written: the
    // digest of the new content (a caller records it, so that a run resumed after the commit knows
    // the live file as its own).
    std::function<void(const QByteArray& fresh)> recording;
    std::function<void(ReplaceStep)> reached;
};

// What the caller knows of the live file's content.
struct LiveFileState {
    QByteArray fetched;          // as it was fetched
    QList<QByteArray> fresh;     // new content a run may already have put in place
    QString servedBy;            // the run serving it: a live file whose shares::kServedByTable names it is new
};

struct ReplaceResult {
    enum class Status {
        Replaced,     // the live file is the new database
        AlreadyNew,   // the live file already was one of the `fresh` contents, or made by `servedBy`
        Changed,      // the live file's content is not the fetched one: left as it is
        Failed,       // `outcome` says why; the live file is as it was
    };
    Status status = Status::Failed;
    FileOutcome outcome;
    bool sourceFailed = false;   // Failed because `source` could not be read: the program's own file
};

// Makes the live file's content that of `source` (a database of the program's own), inside one
// exclusive write transaction on the live file: the live file must still hold the fetched content
// (else Changed); its tables, indexes, triggers and views become those of `source`, with their rows,
// and its user version that of `source`. The live file keeps its name, inode, owner, mode and
// journal mode. A live file whose folder this station cannot write fails with `readOnly`, naming the
// folder. A live file in another text encoding than UTF-8 is refused (Failed, naming it; its
// encoding is read from its header before SQLite opens it, so nothing of it is written). A terminal's connection stays open and valid: a write it makes meanwhile waits for
// the lock (one still held after `waitMs` makes the replace InUse) and then lands in the new content.
ReplaceResult replaceLiveFile(const QString& source, const FileLocation& live, const LiveFileState& state,
                              const ReplaceHooks& hooks = {}, int waitMs = 0);

// Runs `update` on the live file inside one write transaction, committed when it returns true: for
// a value the end of day sets in a database it served. The live file is checked and opened as
// replaceLiveFile opens it (no link, a single name, UTF-8); one that is gone fails with
// PathNotFound, one locked by a writer for `waitMs` with InUse. A statement that writes nothing
// writes nothing to the file.
FileOutcome updateLiveFile(const FileLocation& live, const std::function<bool(Sqlite&)>& update, int waitMs = 0);

// Puts a copy of `source` in place of `target`, both in the program's own data folder, readable by
// the program's user alone: written beside the target into a temporary file ("<target>.temporal")
// and renamed over it; the target's side files are removed. `durable` false leaves the flushes to the disk out (scratch files rebuilt each run).
FileOutcome replaceFile(const QString& source, const QString& target, bool durable = true);

// Removes a file and its side files; true when none is left.
bool removeWithSideFiles(const QString& file);
bool removeWithSideFiles(const FileLocation& file);

}  // namespace terminalfiles
