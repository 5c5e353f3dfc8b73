#include "platform/TerminalFiles.h"

#include "platform/System.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>
#include <chrono>
#include <filesystem>

#include <dirent.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace fs = std::filesystem;

namespace {

fs::path pathOf(const QString& file) { return fs::path(file.toStdString()); }
QByteArray nameOf(const QString& name) { return QFile::encodeName(name); }
std::error_code lastError() { return {errno, std::generic_category()}; }

const char* const kSideFiles[] = {"-wal", "-shm", "-journal"};

QString joined(const QString& a, const QString& b) { return b.isEmpty() ? a : a + u'/' + b; }

FileOutcome linkFailure(const QString& path) {
    FileOutcome o = FileOutcome::failed(FileFailure::AccessError);
    o.description = QStringLiteral("%1 es un enlace simbólico; no se sigue").arg(path);
    o.symbolicLink = true;
    return o;
}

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
FileOutcome openFolder(const QString& top, const QString& inner, Folder& out, bool create) {
    out.path = top;
    if (create) QDir().mkpath(top);
    out.fd = Fd(::open(nameOf(top).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!out.fd.valid()) return FileOutcome::fromError(lastError());
    if (inner.isEmpty()) return {};
    for (const QString& part : inner.split(u'/')) {
        const QString path = out.path + u'/' + part;
        Fd next(::openat(out.fd.get(), nameOf(part).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next.valid() && errno == ENOENT && create) {
            if (::mkdirat(out.fd.get(), nameOf(part).constData(), 0700) != 0 && errno != EEXIST)
                return FileOutcome::fromError(lastError());
            next = Fd(::openat(out.fd.get(), nameOf(part).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        }
        if (!next.valid()) {
            const std::error_code e = lastError();
            if (out.isLink(part)) return linkFailure(path);
            return FileOutcome::fromError(e);
        }
        out.fd = std::move(next);
        out.path = path;
    }
    return {};
}

FileOutcome openFolder(const FileLocation& f, Folder& out, bool create = false) {
    if (f.isEmpty()) return FileOutcome::failed(FileFailure::BadName);
    return openFolder(f.top, f.inner, out, create);
}

// A file's check before it is used: a plain file (true), missing (false, ok), or a refusal.
FileOutcome plainFile(const Folder& folder, const QString& name, bool& exists) {
    struct stat st {};
    exists = false;
    if (!folder.statAt(name, st)) {
        if (errno == ENOENT) return {};
        return FileOutcome::fromError(lastError());
    }
    if (S_ISLNK(st.st_mode)) return linkFailure(folder.path + u'/' + name);
    if (!S_ISREG(st.st_mode)) return FileOutcome::failed(FileFailure::AccessError);
    exists = true;
    return {};
}

// The file and each of its side files are plain files or missing; never links.
FileOutcome noLinks(const Folder& folder, const QString& name) {
    bool exists = false;
    for (const QString& n : {name, name + QStringLiteral("-wal"), name + QStringLiteral("-shm"), name + QStringLiteral("-journal")}) {
        const FileOutcome o = plainFile(folder, n, exists);
        if (!o.ok()) return o;
    }
    return {};
}

qint64 nanoseconds(const struct timespec& t) { return qint64(t.tv_sec) * 1000000000LL + t.tv_nsec; }

FileStamp stampIn(const Folder& folder, const QString& name) {
    FileStamp s;
    struct stat st {};
    if (folder.statAt(name, st) && S_ISREG(st.st_mode)) {
        s.exists = true;
        s.size = st.st_size;
        s.modified = nanoseconds(st.st_mtim);
    }
    if (folder.statAt(name + QStringLiteral("-wal"), st) && S_ISREG(st.st_mode)) {
        s.walExists = true;
        s.walSize = st.st_size;
        s.walModified = nanoseconds(st.st_mtim);
    }
    return s;
}

bool sameFile(const Folder& folder, const QString& a, const QString& b) {
    struct stat sa {}, sb {};
    return folder.statAt(a, sa) && folder.statAt(b, sb) && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Another process holds a write lock on a byte range of the file.
bool writeLocked(const Folder& folder, const QString& name, qint64 start, qint64 length) {
    const Fd fd = folder.openAt(name, O_RDONLY);
    if (!fd.valid()) return false;
    struct flock lock {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = start;
    lock.l_len = length;
    return ::fcntl(fd.get(), F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
}

// A rollback journal that still holds an unfinished write (its header is not zeroed).
bool hotJournal(const Folder& folder, const QString& name) {
    const Fd fd = folder.openAt(name + QStringLiteral("-journal"), O_RDONLY);
    if (!fd.valid()) return false;
    static const QByteArray magic = QByteArray::fromHex("d9d505f920a163d7");
    char head[8];
    return ::read(fd.get(), head, 8) == 8 && QByteArray(head, 8) == magic;
}

bool inUse(const Folder& folder, const QString& name) {
    // SQLite's lock bytes of the database file (pending, reserved and shared range), and the
    // writer's and checkpointer's locks of the "-shm" file in WAL mode.
    constexpr qint64 kPendingByte = 0x40000000;
    return hotJournal(folder, name) || writeLocked(folder, name, kPendingByte, 512) ||
           writeLocked(folder, name + QStringLiteral("-shm"), 120, 2);
}

// Copies an open file into a new file `name` of `folder` (which must not exist) with `mode`.
FileOutcome copyInto(int from, const Folder& folder, const QString& name, mode_t mode, bool durable,
                     FileStamp* written = nullptr) {
    Fd to = folder.openAt(name, O_WRONLY | O_CREAT | O_EXCL, mode);
    if (!to.valid()) return FileOutcome::fromError(lastError(), folder.path + u'/' + name);
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(from, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            return FileOutcome::fromError(lastError());
        }
        if (n == 0) break;
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(to.get(), buffer + done, size_t(n - done));
            if (w < 0) {
                if (errno == EINTR) continue;
                return FileOutcome::fromError(lastError(), folder.path + u'/' + name);
            }
            done += w;
        }
    }
    ::fchmod(to.get(), mode);   // the mode asked for, whatever the process's mask
    if (durable && ::fsync(to.get()) != 0) return FileOutcome::fromError(lastError(), folder.path + u'/' + name);
    if (written) {
        struct stat st {};
        if (::fstat(to.get(), &st) == 0) {
            written->exists = true;
            written->size = st.st_size;
            written->modified = nanoseconds(st.st_mtim);
        }
    }
    return {};
}

void removeSides(const Folder& folder, const QString& name) {
    folder.remove(name);
    for (const char* side : kSideFiles) folder.remove(name + QLatin1String(side));
}

// SQLite's own lock of a database file, taken by the program as a connection of its own: while it
// is held no other connection reads or writes the file, and a connection that holds the file makes
// the lock fail at once (the file is in use).
class DatabaseLock {
public:
    ~DatabaseLock() { release(); }

    FileOutcome take(const QString& path) {
        const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_NOMUTEX;
        if (sqlite3_open_v2(nameOf(path).constData(), &db_, flags, nullptr) != SQLITE_OK) return failure();
        sqlite3_busy_timeout(db_, 0);
        for (const char* sql : {"PRAGMA locking_mode = EXCLUSIVE", "BEGIN EXCLUSIVE", "COMMIT"})
            if (!exec(sql)) return failure();
        return {};
    }
    // The "-wal" side file written into the database file and removed, the lock still held.
    FileOutcome foldWal() { return exec("PRAGMA journal_mode = DELETE") ? FileOutcome() : failure(); }
    void release() {
        if (db_) sqlite3_close_v2(db_);
        db_ = nullptr;
    }

private:
    bool exec(const char* sql) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr) != SQLITE_OK) return false;
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        }
        sqlite3_finalize(stmt);
        return rc == SQLITE_DONE;
    }
    FileOutcome failure() {
        const int code = db_ ? sqlite3_errcode(db_) : SQLITE_CANTOPEN;
        const QString text = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString();
        release();
        switch (code & 0xff) {
            case SQLITE_BUSY:
            case SQLITE_LOCKED: return FileOutcome::failed(FileFailure::InUse);
            case SQLITE_FULL: {
                FileOutcome o = FileOutcome::failed(FileFailure::AccessError, text);
                o.diskFull = true;
                return o;
            }
            case SQLITE_CANTOPEN: return FileOutcome::failed(FileFailure::PathNotFound, text);
            default: return FileOutcome::failed(FileFailure::AccessError, text);
        }
    }
    sqlite3* db_ = nullptr;
};

// The file of the folder has the bytes of `other`.
bool sameBytes(const Folder& folder, const QString& name, const QString& other) {
    const Fd a = folder.openAt(name, O_RDONLY);
    QFile b(other);
    if (!a.valid() || !b.open(QIODevice::ReadOnly)) return false;
    struct stat st {};
    if (::fstat(a.get(), &st) != 0 || st.st_size != b.size()) return false;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(a.get(), buffer, sizeof buffer);
        if (n < 0) return false;
        if (n == 0) return b.atEnd();
        if (b.read(qint64(n)) != QByteArray::fromRawData(buffer, int(n))) return false;
    }
}

// The path of a file of an open folder as a library that opens files by name must be given it.
QString realPathOf(const Folder& folder, const QString& name) { return folder.realPath() + u'/' + name; }

// A kept name that is free, or that is already a second name of the live file itself.
QString keptNameFor(const Folder& folder, const QString& name) {
    for (int n = 1;; ++n) {
        const QString kept = name + shares::kKeptSuffix + (n == 1 ? QString() : QString::number(n));
        if (!folder.exists(kept) || sameFile(folder, name, kept)) return kept;
    }
}

}  // namespace

FileFailure classifyFileError(const std::error_code& e) {
    using std::errc;
    if (!e) return FileFailure::None;
    if (e == errc::filename_too_long || e == errc::invalid_argument || e == errc::illegal_byte_sequence)
        return FileFailure::BadName;
    if (e == errc::permission_denied || e == errc::operation_not_permitted || e == errc::device_or_resource_busy ||
        e == errc::text_file_busy || e == errc::resource_unavailable_try_again || e == errc::no_lock_available)
        return FileFailure::InUse;
    if (e == errc::no_such_file_or_directory || e == errc::not_a_directory || e == errc::no_such_device ||
        e == errc::no_such_device_or_address || e == errc::host_unreachable || e == errc::network_unreachable ||
        e == errc::network_down || e == errc::timed_out || e == errc::connection_refused ||
        e == errc::connection_reset || e == errc::connection_aborted)
        return FileFailure::PathNotFound;
    // A share whose server went away (stale handle, host down, medium gone).
    if (e.category() == std::generic_category() || e.category() == std::system_category()) {
        if (e.value() == ESTALE || e.value() == EHOSTDOWN || e.value() == ENOMEDIUM) return FileFailure::PathNotFound;
    }
    return FileFailure::AccessError;
}

bool isDiskFull(const std::error_code& e) {
    return (e.category() == std::generic_category() || e.category() == std::system_category()) &&
           (e.value() == ENOSPC || e.value() == EDQUOT);
}

QString fileFailureText(FileFailure failure) {
    switch (failure) {
        case FileFailure::None: return QString();
        case FileFailure::BadName: return QStringLiteral("Nombre o número de archivo incorrecto");
        case FileFailure::InUse: return QStringLiteral("Permiso denegado");
        case FileFailure::AccessError: return QStringLiteral("Error de acceso a la ruta o el archivo");
        case FileFailure::PathNotFound: return QStringLiteral("No se encontró la ruta de acceso");
    }
    return QString();
}

FileOutcome FileOutcome::failed(FileFailure failure, const QString& detail) {
    FileOutcome o;
    o.failure = failure;
    o.description = fileFailureText(failure);
    if (!detail.isEmpty()) o.description += QStringLiteral(" (") + detail + u')';
    return o;
}

FileOutcome FileOutcome::fromError(const std::error_code& error, const QString& detail) {
    FileOutcome o = failed(classifyFileError(error), detail);
    o.diskFull = isDiskFull(error);
    if (o.diskFull) o.description = QStringLiteral("No queda espacio en el disco");
    if (o.diskFull && !detail.isEmpty()) o.description += QStringLiteral(" (") + detail + u')';
    return o;
}

QString FileLocation::path() const { return QDir::cleanPath(joined(top, inner) + u'/' + name); }

FileStamp stampOf(const FileLocation& file) {
    Folder folder;
    if (!openFolder(file, folder).ok()) return {};
    return stampIn(folder, file.name);
}

namespace shares {

QString root() { return setting(QStringLiteral("Paths/TerminalsRoot")).toString().trimmed(); }

QString dataFolder() {
    const QString folder = setting(QStringLiteral("Paths/DataFolder")).toString().trimmed();
    if (!folder.isEmpty()) return QDir::cleanPath(folder);
    return QCoreApplication::applicationDirPath();
}

namespace {
bool onePart(const QString& part) {
    return !part.isEmpty() && !part.contains(u'/') && !part.contains(u'\\') && part != QLatin1String(".") &&
           part != QLatin1String("..");
}
}  // namespace

FileLocation liveFile(const QString& root, const QString& machine, const QString& folder) {
    if (root.isEmpty() || !onePart(machine)) return {};
    const QStringList parts = folder.split(u'/');
    for (const QString& part : parts)
        if (!onePart(part)) return {};
    return {QDir::cleanPath(root) + u'/' + machine, parts.join(u'/'), kFileName};
}

FileLocation fetchedFile(const QString& data, const QString& machine) {
    if (data.isEmpty() || !onePart(machine)) return {};
    return {QDir::cleanPath(data), machine, kFileName};
}

QString workingFile(const QString& data) { return QDir::cleanPath(data + u'/' + kFileName); }

QString templateFile(const QString& data) { return QDir::cleanPath(data + u'/' + kTemplateName); }

}  // namespace shares

bool fileInUse(const FileLocation& file) {
    Folder folder;
    return openFolder(file, folder).ok() && inUse(folder, file.name);
}

bool removeWithSideFiles(const QString& file) {
    bool ok = true;
    std::error_code ec;
    fs::remove(pathOf(file), ec);
    ok = ok && !ec;
    for (const char* side : kSideFiles) {
        fs::remove(pathOf(file + QLatin1String(side)), ec);
        ok = ok && !ec;
    }
    return ok;
}

bool removeWithSideFiles(const FileLocation& file) {
    Folder folder;
    const FileOutcome o = openFolder(file, folder);
    if (!o.ok()) return o.failure == FileFailure::PathNotFound;
    removeSides(folder, file.name);
    for (const QString& n : {file.name, file.name + QStringLiteral("-wal")})
        if (folder.exists(n)) return false;
    return true;
}

FetchResult fetchFile(const FileLocation& live, const FileLocation& copy) {
    FetchResult r;
    Folder to;
    auto fail = [&r, &to, &copy](const FileOutcome& outcome) {
        if (to.fd.valid()) removeSides(to, copy.name);
        r.status = FetchResult::Status::Failed;
        r.outcome = outcome;
        return r;
    };
    if (live.isEmpty() || copy.isEmpty()) return fail(FileOutcome::failed(FileFailure::BadName));

    // The previous copy goes first: a copy of an earlier day is never left to be read.
    if (const FileOutcome o = openFolder(copy, to, true); !o.ok()) return fail(o);
    removeSides(to, copy.name);
    if (to.exists(copy.name) || to.exists(copy.name + QStringLiteral("-wal")))
        return fail(FileOutcome::failed(FileFailure::AccessError, to.path + u'/' + copy.name));

    // The share and its terminal folder must be reachable; a reachable folder without the file
    // is a terminal without a database.
    Folder from;
    if (const FileOutcome o = openFolder(live, from); !o.ok()) return fail(o);

    if (const FileOutcome o = noLinks(from, live.name); !o.ok()) return fail(o);
    const FileStamp before = stampIn(from, live.name);
    if (!before.exists) {
        if (from.exists(live.name)) return fail(FileOutcome::failed(FileFailure::AccessError));   // not a plain file
        r.status = FetchResult::Status::NoFile;
        return r;
    }
    if (inUse(from, live.name)) return fail(FileOutcome::failed(FileFailure::InUse));
    {
        const Fd file = from.openAt(live.name, O_RDONLY);
        if (!file.valid()) return fail(FileOutcome::fromError(lastError()));
        if (const FileOutcome o = copyInto(file.get(), to, copy.name, 0600, false); !o.ok()) return fail(o);
    }
    if (before.walExists) {
        const Fd wal = from.openAt(live.name + QStringLiteral("-wal"), O_RDONLY);
        // A side file gone meanwhile: the terminal wrote (or checkpointed) while it was copied.
        if (!wal.valid()) return fail(errno == ENOENT ? FileOutcome::failed(FileFailure::InUse) : FileOutcome::fromError(lastError()));
        if (const FileOutcome o = copyInto(wal.get(), to, copy.name + QStringLiteral("-wal"), 0600, false); !o.ok())
            return fail(o);
    }
    // Written while it was copied: the copy may mix two states of the file.
    if (stampIn(from, live.name) != before || inUse(from, live.name)) return fail(FileOutcome::failed(FileFailure::InUse));
    r.status = FetchResult::Status::Fetched;
    r.stamp = before;
    return r;
}

ReplaceResult replaceLiveFile(const QString& source, const FileLocation& live, const LiveFileState& state,
                              const ReplaceHooks& hooks) {
    ReplaceResult r;
    auto reached = [&hooks](ReplaceStep s) {
        if (hooks.reached) hooks.reached(s);
    };
    auto fail = [&r](const FileOutcome& o) {
        r.status = ReplaceResult::Status::Failed;
        r.outcome = o;
        return r;
    };
    Folder folder;
    if (const FileOutcome o = openFolder(live, folder); !o.ok()) return fail(o);
    if (const FileOutcome o = noLinks(folder, live.name); !o.ok()) return fail(o);
    const QString name = live.name;
    const QString fresher = name + shares::kNewSuffix;
    removeSides(folder, fresher);   // what a stopped replace left

    FileStamp now = stampIn(folder, name);
    if (state.fresh && now == *state.fresh) {
        r.status = ReplaceResult::Status::AlreadyNew;
        return r;
    }
    // A file that was only folded (by a stopped run, or by a terminal that opened and closed it)
    // has the bytes of the fetched copy.
    const bool asFetched = now.exists && (state.accepted.contains(now) ||
                                          (!now.walExists && !state.copy.isEmpty() && sameBytes(folder, name, state.copy)));
    if (!asFetched) {
        r.status = ReplaceResult::Status::Changed;
        return r;
    }

    // 1. The new file beside the live one, flushed, with the live file's mode.
    struct stat liveStat {};
    if (!folder.statAt(name, liveStat)) return fail(FileOutcome::fromError(lastError()));
    FileStamp written;
    {
        QFile in(source);
        if (!in.open(QIODevice::ReadOnly)) return fail(FileOutcome::failed(FileFailure::AccessError, source));
        removeSides(folder, fresher);
        const FileOutcome o = copyInto(in.handle(), folder, fresher, liveStat.st_mode & 07777, true, &written);
        if (!o.ok()) {
            removeSides(folder, fresher);
            return fail(o);
        }
    }
    reached(ReplaceStep::Written);
    auto dropNew = [&] { removeSides(folder, fresher); };

    // 2. Rows the terminal left in its "-wal" go into the file itself, under the lock, so that the
    // live file is one file whatever instant the program stops.
    const QString kept = keptNameFor(folder, name);
    FileStamp old = now;
    {
        DatabaseLock lock;
        if (now.walExists) {
            if (const FileOutcome o = lock.take(realPathOf(folder, name)); !o.ok()) {
                dropNew();
                return fail(o);
            }
            if (stampIn(folder, name) != now) {
                dropNew();
                r.status = ReplaceResult::Status::Changed;
                return r;
            }
            if (const FileOutcome o = lock.foldWal(); !o.ok()) {
                dropNew();
                return fail(o);
            }
            old = stampIn(folder, name);
            reached(ReplaceStep::Folded);
        }
        if (hooks.recording) hooks.recording(written, old, kept);
        reached(ReplaceStep::Recorded);
    }

    // 3. The old file's second name, then the lock taken through it: the lock is on the old file
    // itself, which the kept name holds on to once the new file has the live name.
    bool linked = sameFile(folder, name, kept);
    if (!linked && ::linkat(folder.fd.get(), nameOf(name).constData(), folder.fd.get(), nameOf(kept).constData(), 0) == 0)
        linked = true;
    const std::error_code linkError = linked ? std::error_code() : lastError();
    auto dropKept = [&] {
        if (sameFile(folder, name, kept)) folder.remove(kept);
    };
    DatabaseLock lock;
    if (const FileOutcome o = lock.take(realPathOf(folder, linked ? kept : name)); !o.ok()) {
        dropKept();
        dropNew();
        return fail(o);
    }
    if (stampIn(folder, name) != old || (linked && !sameFile(folder, name, kept))) {
        lock.release();
        dropKept();
        dropNew();
        r.status = ReplaceResult::Status::Changed;
        return r;
    }
    if (hotJournal(folder, name)) {
        lock.release();
        dropKept();
        dropNew();
        return fail(FileOutcome::failed(FileFailure::InUse));
    }
    if (!linked) {
        // A share without second names: the old file is copied to the kept name instead (a terminal
        // that still held the old file open afterwards would write where nobody reads).
        if (linkError.value() != EPERM && linkError.value() != EOPNOTSUPP && linkError.value() != EXDEV &&
            linkError.value() != EMLINK && linkError.value() != ENOSYS) {
            lock.release();
            dropNew();
            return fail(FileOutcome::fromError(linkError, folder.path + u'/' + kept));
        }
        const Fd oldFile = folder.openAt(name, O_RDONLY);
        const FileOutcome copied = oldFile.valid() ? copyInto(oldFile.get(), folder, kept, liveStat.st_mode & 07777, true)
                                                   : FileOutcome::fromError(lastError());
        if (!copied.ok()) {
            lock.release();
            folder.remove(kept);
            dropNew();
            return fail(copied);
        }
    }
    reached(ReplaceStep::Kept);
    // The old file's side files are no longer of use to anybody (nobody can hold the file now).
    folder.remove(name + QStringLiteral("-shm"));
    folder.remove(name + QStringLiteral("-journal"));
    if (::renameat(folder.fd.get(), nameOf(fresher).constData(), folder.fd.get(), nameOf(name).constData()) != 0) {
        const FileOutcome o = FileOutcome::fromError(lastError());
        lock.release();
        dropKept();
        dropNew();
        return fail(o);
    }
    folder.flush();
    reached(ReplaceStep::Renamed);
    r.keptName = kept;
    r.keptStamp = stampIn(folder, kept);
    lock.release();
    reached(ReplaceStep::Released);

    // 4. A terminal that still held the old file has written into it once it was let go.
    r.lateWrite = stampIn(folder, kept) != r.keptStamp;
    r.status = ReplaceResult::Status::Replaced;
    return r;
}

QStringList keptFiles(const FileLocation& live) {
    QStringList out;
    Folder folder;
    if (!openFolder(live, folder).ok()) return out;
    const QRegularExpression pattern(u'^' + QRegularExpression::escape(live.name + shares::kKeptSuffix) +
                                     QStringLiteral("([2-9]|[1-9][0-9]+)?$"));
    DIR* dir = ::fdopendir(::dup(folder.fd.get()));
    if (!dir) return out;
    while (const dirent* e = ::readdir(dir)) {
        const QString n = QFile::decodeName(e->d_name);
        struct stat st {};
        if (pattern.match(n).hasMatch() && folder.statAt(n, st) && S_ISREG(st.st_mode)) out << n;
    }
    ::closedir(dir);
    std::sort(out.begin(), out.end(), [](const QString& a, const QString& b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    return out;
}

FileOutcome removeKeptFile(const FileLocation& kept, const FileStamp& expected, bool* changed) {
    if (changed) *changed = false;
    Folder folder;
    if (const FileOutcome o = openFolder(kept, folder); !o.ok()) return o;
    if (const FileOutcome o = noLinks(folder, kept.name); !o.ok()) return o;
    DatabaseLock lock;
    if (const FileOutcome o = lock.take(realPathOf(folder, kept.name)); !o.ok()) return o;
    if (stampIn(folder, kept.name) != expected) {
        if (changed) *changed = true;
        return {};
    }
    removeSides(folder, kept.name);
    folder.flush();
    return {};
}

void removeLeftovers(const FileLocation& live) {
    Folder folder;
    if (!openFolder(live, folder).ok()) return;
    removeSides(folder, live.name + shares::kNewSuffix);
    for (const QString& kept : keptFiles(live))
        if (sameFile(folder, live.name, kept)) folder.remove(kept);
}

FileOutcome replaceFile(const QString& source, const QString& target, bool durable) {
    Folder folder;
    const QFileInfo info(target);
    if (const FileOutcome o = openFolder(info.path(), QString(), folder, false); !o.ok()) return o;
    const QString name = info.fileName();
    const QString temp = name + shares::kNewSuffix;
    removeSides(folder, temp);
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) return FileOutcome::failed(FileFailure::AccessError, source);
    if (const FileOutcome o = copyInto(in.handle(), folder, temp, 0600, durable); !o.ok()) {
        removeSides(folder, temp);
        return o;
    }
    for (const char* side : kSideFiles) folder.remove(name + QLatin1String(side));
    if (::renameat(folder.fd.get(), nameOf(temp).constData(), folder.fd.get(), nameOf(name).constData()) != 0) {
        const FileOutcome o = FileOutcome::fromError(lastError());
        removeSides(folder, temp);
        return o;
    }
    if (durable) folder.flush();
    return {};
}

}  // namespace platform
