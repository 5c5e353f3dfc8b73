#pragma once
// A file failure of the terminal files, and where a file of a share lies.
#include <QString>
#include <system_error>

namespace terminalfiles {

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
    bool link = false;       // a link stood where a file or folder of a share was expected
    bool diskFull = false;   // no space left where the program writes
    bool readOnly = false;   // the file's folder can be read but not written by this station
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

}  // namespace terminalfiles
