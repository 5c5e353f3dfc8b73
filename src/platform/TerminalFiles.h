#pragma once
// The terminals' database files as files: where they are, how a file failure is classed, and the
// two ways a file moves: fetched from a terminal's share, and put over a terminal's live file.
//
// The terminals' network shares are folders under one root folder (setting Paths/TerminalsRoot):
// each terminal machine's share is the folder named as the terminal (`Nombre_Terminal`), and the
// live file lies in the terminal folder (parameter DIRTERMBD) inside it. The program's data folder
// (setting Paths/DataFolder, else the program's own folder) holds the template, the working copy
// and one folder per terminal with its fetched copy.
//
// Names reach these functions already checked (data/TerminalNames.h); a path that would still
// leave its root is refused as a bad name.
#include <QString>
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

struct FileOutcome {
    FileFailure failure = FileFailure::None;
    QString description;   // fileFailureText, with what failed where it helps
    bool ok() const { return failure == FileFailure::None; }
    static FileOutcome failed(FileFailure failure, const QString& detail = QString());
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
FileStamp stampOf(const QString& file);

namespace shares {
inline const QString kFileName = QStringLiteral("Kavro_Terminal.mdb");
inline const QString kTemplateName = QStringLiteral("Plantilla.mdb");

// Setting Paths/TerminalsRoot ("" when it is not set).
QString root();
// Setting Paths/DataFolder, else the folder of the program.
QString dataFolder();
// <root>/<machine>/<folder>/Kavro_Terminal.mdb; "" when the path would leave the root.
QString liveFile(const QString& root, const QString& machine, const QString& folder);
// <data>/<machine>/Kavro_Terminal.mdb; "" when the path would leave the data folder.
QString fetchedFile(const QString& data, const QString& machine);
// <data>/Kavro_Terminal.mdb and <data>/Plantilla.mdb.
QString workingFile(const QString& data);
QString templateFile(const QString& data);
}  // namespace shares

// The live file is in use when another program writes it: it holds a write lock on it, or an
// unfinished write left its "-journal" beside it.
bool fileInUse(const QString& file);

// Fetches a live terminal file: removes the previous copy and its side files, then copies the
// file and its "-wal" side file (when there is one) to `copy`. Fetched: `stamp` is the live
// file's stamp, unchanged while it was copied. NoFile: the share is reachable but holds no live
// file. A share (or its terminal folder) that cannot be reached fails with PathNotFound; a file
// that is in use or changed while it was copied fails with InUse.
struct FetchResult {
    enum class Status { Fetched, NoFile, Failed };
    Status status = Status::Failed;
    FileOutcome outcome;
    FileStamp stamp;
};
FetchResult fetchFile(const QString& live, const QString& copy);

// Puts a copy of `source` in place of `target` so that a reader never meets a half-written or
// mixed file: the copy is written beside the target and renamed over it, and the target's old
// side files ("-wal", "-shm", "-journal") go with the old file. On failure the target and its
// side files stay as they were.
// `durable` false leaves the flushes to the disk out: for the program's own scratch files, which
// no terminal reads and which are rebuilt by every run.
FileOutcome replaceFile(const QString& source, const QString& target, bool durable = true);

// Removes a file and its side files; true when none is left.
bool removeWithSideFiles(const QString& file);

}  // namespace platform
