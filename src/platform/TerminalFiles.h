#pragma once
// The terminals' database files as files: where they are, how a file failure is classed, and the
// ways a file moves: fetched from a terminal's share, put over a terminal's live file, and the old
// live file kept beside it until its rows are central.
//
// The terminals' network shares are folders under one root folder (setting Paths/TerminalsRoot):
// each terminal machine's share is the folder named as the terminal (`Nombre_Terminal`), and the
// live file lies in the terminal folder (parameter DIRTERMBD) inside it. The program's data folder
// (setting Paths/DataFolder, else the program's own folder) holds the template, the working copy
// and one folder per terminal with its fetched copy.
//
// A terminal's share is written by a machine the program does not control: inside it nothing is
// followed when it is a symbolic link (the folders under the share, the file, its side files).
// Every step works on a folder opened without following links and on names inside that folder, so
// no file outside the shares and the data folder is read, written, renamed or removed. The share
// folder itself (and the data folder) may be a link or a mount point the site set up.
#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <system_error>

namespace platform {

// The four kinds of file failure the end of day tells apart, numbered as the program knows them.
enum class FileFailure {
    None = 0,
    BadName = 52,       // bad file name or number
    InUse = 70,         // permission denied: the file is in use
    AccessError = 75,   // path or file access error
    PathNotFound = 76,  // path not found (the machine or its share cannot be reached)
};

// The kind of an operating-system error.
FileFailure classifyFileError(const std::error_code& error);
// The failure's description as the program shows it ("Permiso denegado").
QString fileFailureText(FileFailure failure);
// A disk or quota that is full (ENOSPC, EDQUOT).
bool isDiskFull(const std::error_code& error);

struct FileOutcome {
    FileFailure failure = FileFailure::None;
    QString description;   // fileFailureText, with what failed where it helps
    bool symbolicLink = false;   // a symbolic link stood where a file or folder of a share was expected
    bool diskFull = false;       // no space left where the program writes
    bool ok() const { return failure == FileFailure::None; }
    static FileOutcome failed(FileFailure failure, const QString& detail = QString());
    static FileOutcome fromError(const std::error_code& error, const QString& detail = QString());
};

// A file inside a folder tree of which only the top may be a link: <top>/<inner>/<name>. The top is
// a terminal's share (or the data folder); `inner` are the folders under it, '/'-separated, none of
// which is followed when it is a symbolic link; `name` is the file.
struct FileLocation {
    QString top;
    QString inner;
    QString name;

    bool isEmpty() const { return name.isEmpty(); }
    QString path() const;
    FileLocation sibling(const QString& otherName) const { return {top, inner, otherName}; }
    bool operator==(const FileLocation&) const = default;
};

// What a file looked like at one moment: the database file and its "-wal" side file (size,
// modification time to the nanosecond). Two equal stamps mean nothing was written in between.
struct FileStamp {
    bool exists = false;
    qint64 size = -1;
    qint64 modified = 0;
    bool walExists = false;
    qint64 walSize = -1;
    qint64 walModified = 0;
    bool operator==(const FileStamp&) const = default;
};
// The file's stamp; a file that is missing or is not a plain file (a link, a folder) has none.
FileStamp stampOf(const FileLocation& file);

namespace shares {
inline const QString kFileName = QStringLiteral("Kavro_Terminal.mdb");
inline const QString kTemplateName = QStringLiteral("Plantilla.mdb");
// The old live file of a terminal, kept beside the new one until its rows are central:
// "Kavro_Terminal.mdb.anterior", then ".anterior2", ".anterior3"... when an earlier one is still kept.
inline const QString kKeptSuffix = QStringLiteral(".anterior");
// The new live file while it is written beside the old one.
inline const QString kNewSuffix = QStringLiteral(".kavro-nuevo");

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

// The live file is in use when another program writes it: it holds a write lock on it, or an
// unfinished write left its "-journal" beside it.
bool fileInUse(const FileLocation& file);

// Fetches a terminal file: removes the previous copy and its side files, then copies the file and
// its "-wal" side file (when there is one) to `copy`, readable by the program's user alone.
// Fetched: `stamp` is the file's stamp, unchanged while it was copied. NoFile: the share is
// reachable but holds no such file. A share (or its terminal folder) that cannot be reached fails
// with PathNotFound; a file that is in use or changed while it was copied fails with InUse; a link
// fails with AccessError and `symbolicLink`; a full data folder with `diskFull`.
struct FetchResult {
    enum class Status { Fetched, NoFile, Failed };
    Status status = Status::Failed;
    FileOutcome outcome;
    FileStamp stamp;
};
FetchResult fetchFile(const FileLocation& live, const FileLocation& copy);

// The points inside the replace of a live file (a caller may follow them; a test stops there).
enum class ReplaceStep {
    Written,   // the new file is written and flushed beside the live one
    Folded,    // the live file's "-wal" is folded into it (only when it had one)
    Recorded,  // the caller has recorded the stamps (before anything is moved)
    Kept,      // the old file has its second name (the kept file)
    Renamed,   // the new file is the live file; the old one is still locked
    Released,  // the old file is let go
};

struct ReplaceHooks {
    // Before anything is moved: the stamp of the new file and the stamp the live file has now
    // (the one of the fetch, or after its "-wal" was folded into it), and the kept file's name.
    std::function<void(const FileStamp& fresh, const FileStamp& old, const QString& keptName)> recording;
    std::function<void(ReplaceStep)> reached;
};

struct ReplaceResult {
    enum class Status {
        Replaced,     // the live file is the new database; the old one is kept under `keptName`
        AlreadyNew,   // the live file already was the new database (`fresh`)
        Changed,      // the live file is none of the stamps accepted: left as it is
        Failed,       // `outcome` says why; the live file is as it was
    };
    Status status = Status::Failed;
    FileOutcome outcome;
    QString keptName;
    FileStamp keptStamp;   // the old file when it was let go
    bool lateWrite = false;   // the old file changed after it was let go (a terminal that still held it)
};

// Puts a copy of `source` in place of the live file so that, whatever instant the program stops,
// the live file is either the whole old database or the whole new one, and nothing a terminal
// writes is lost:
//   1. the new file is written beside the live one ("<name>.kavro-nuevo", with the live file's mode);
//   2. the live file is locked as SQLite locks it (a terminal's write waits; one that holds it makes
//      it InUse) and must still have one of the `accepted` stamps (else Changed); a "-wal" is folded
//      into it first, under the lock;
//   3. the old file gets a second name, the kept file (it stays until its rows are central), and
//      the new file is renamed over the live one while the old one is still locked;
//   4. the old file is let go; when it changed after that (a terminal that still held it), the
//      result says so.
// What the caller knows of the live file.
struct LiveFileState {
    QList<FileStamp> accepted;          // the stamps it may have (as fetched, or with its -wal folded in)
    std::optional<FileStamp> fresh;     // the new file a run already put in place (then AlreadyNew)
    QString copy;                       // its fetched copy, "-wal" folded in: a live file that has none of
                                        // the stamps but the same bytes is as it was fetched
};
ReplaceResult replaceLiveFile(const QString& source, const FileLocation& live, const LiveFileState& state,
                              const ReplaceHooks& hooks = {});

// The kept files beside a live file ("<name>.anterior", "<name>.anterior2", ...), by name.
QStringList keptFiles(const FileLocation& live);
// Removes a kept file that still has the stamp `expected` (locked while it is looked at); a file
// that changed is left (`changed`).
FileOutcome removeKeptFile(const FileLocation& kept, const FileStamp& expected, bool* changed = nullptr);
// Removes what a stopped replace left beside a live file: "<name>.kavro-nuevo" and side files of
// it, and a kept name that is only a second name of the live file itself.
void removeLeftovers(const FileLocation& live);

// Puts a copy of `source` in place of `target`, both in the program's own data folder, readable by
// the program's user alone: written beside the target and renamed over it; the target's side files
// are removed. `durable` false leaves the flushes to the disk out (scratch files rebuilt each run).
FileOutcome replaceFile(const QString& source, const QString& target, bool durable = true);

// Removes a file and its side files; true when none is left.
bool removeWithSideFiles(const QString& file);
bool removeWithSideFiles(const FileLocation& file);

}  // namespace platform
