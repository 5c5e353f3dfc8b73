#pragma once
// The folders of a terminal's share walked without following a link below their top: a folder
// opened by its descriptor, each folder under the top opened with O_NOFOLLOW, and the checks a
// file of a share passes before it is used (a plain file with a single name; its side files the
// same). For the terminal files' own code (TerminalFiles, Sqlite).
#include "terminalfiles/FileOutcome.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <filesystem>
#include <system_error>
#include <utility>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace terminalfiles::files {

// SQLite's side files of a database.
inline const char* const kSideFiles[] = {"-wal", "-shm", "-journal"};

std::filesystem::path pathOf(const QString& file);
inline QByteArray nameOf(const QString& name) { return QFile::encodeName(name); }
inline std::error_code lastError() { return {errno, std::generic_category()}; }
// "a/b", or "a" when b is empty.
QString joined(const QString& a, const QString& b);
// The refusal of a symbolic link found at `path`.
FileOutcome linkFailure(const QString& path);

// An open file descriptor, closed when it goes.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(Fd&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
    Fd& operator=(Fd&& o) noexcept {
        std::swap(fd_, o.fd_);
        return *this;
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// A folder of a FileLocation, opened without following a link below its top.
struct Folder {
    Fd fd;
    QString path;   // the folder's path as the location names it

    // The folder's own path with no link in it, for a library that opens files by name.
    QString realPath() const {
        const QString proc = QStringLiteral("/proc/self/fd/%1").arg(fd.get());
        const QString target = QFileInfo(proc).symLinkTarget();
        return target.isEmpty() ? QFileInfo(path).canonicalFilePath() : target;
    }
    bool statAt(const QString& name, struct stat& st) const {
        return ::fstatat(fd.get(), nameOf(name).constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    }
    bool isLink(const QString& name) const {
        struct stat st {};
        return statAt(name, st) && S_ISLNK(st.st_mode);
    }
    bool exists(const QString& name) const {
        struct stat st {};
        return statAt(name, st);
    }
    Fd openAt(const QString& name, int flags, mode_t mode = 0) const {
        return Fd(::openat(fd.get(), nameOf(name).constData(), flags | O_NOFOLLOW | O_CLOEXEC, mode));
    }
    bool remove(const QString& name) const {
        return ::unlinkat(fd.get(), nameOf(name).constData(), 0) == 0 || errno == ENOENT;
    }
    void flush() const { ::fsync(fd.get()); }
};

// Opens <top>/<inner>: the top is followed, each folder under it opened without following a link.
// `create` makes the folders under the top that are missing.
FileOutcome openFolder(const QString& top, const QString& inner, Folder& out, bool create);
FileOutcome openFolder(const FileLocation& f, Folder& out, bool create = false);
// A file's check before it is used: a plain file with a single name (true, `st` filled), missing
// (false, ok), or a refusal naming the file and why.
FileOutcome plainFile(const Folder& folder, const QString& name, bool& exists, struct stat* out = nullptr);
// A terminal database and its side files as SQLite will use them: the database a plain file with
// a single name (or missing), each side file the same or missing.
FileOutcome checkDatabase(const Folder& folder, const QString& name, bool& exists, struct stat* st);
// A folder this station may read but not write (its rights, an immutable folder, a read-only
// mount: the kernel's own check for a write, which holds for root too), told naming the folder
// (`readOnly`); ok when the folder may be written.
FileOutcome unwritableFolder(const Folder& folder);
// `failed`, a failure to use a file of `folder` through SQLite, told as the folder's when the folder
// cannot be written (SQLite writes its journal or shared-memory file beside the file); a lock held,
// a link or a full disk stay as they are.
FileOutcome inFolder(const Folder& folder, const FileOutcome& failed);
// Removes a file of the folder and its side files.
void removeSides(const Folder& folder, const QString& name);
// Copies an open file into a new file `name` of `folder` (which must not exist) with `mode`.
FileOutcome copyInto(int from, const Folder& folder, const QString& name, mode_t mode, bool durable);
// The path of a file of an open folder as a library that opens files by name must be given it.
QString realPathOf(const Folder& folder, const QString& name);

}  // namespace terminalfiles::files
