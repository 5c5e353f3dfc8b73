#include "platform/TerminalFiles.h"

#include "platform/System.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <chrono>
#include <filesystem>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace platform {

namespace fs = std::filesystem;

namespace {

fs::path pathOf(const QString& file) { return fs::path(file.toStdString()); }

const char* const kSideFiles[] = {"-wal", "-shm", "-journal"};

// Flushes a file or a folder to the disk (a rename is durable once its folder is flushed).
void flushToDisk(const QString& path) {
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
#else
    Q_UNUSED(path);
#endif
}

// Another process holds a write lock on a byte range of the file.
bool writeLocked(const QString& file, qint64 start, qint64 length) {
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY);
    if (fd < 0) return false;
    struct flock lock {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = start;
    lock.l_len = length;
    const bool locked = ::fcntl(fd, F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
    ::close(fd);
    return locked;
#else
    Q_UNUSED(file);
    Q_UNUSED(start);
    Q_UNUSED(length);
    return false;
#endif
}

// A rollback journal that still holds an unfinished write (its header is not zeroed).
bool hotJournal(const QString& file) {
    QFile journal(file + QStringLiteral("-journal"));
    if (!journal.open(QIODevice::ReadOnly)) return false;
    static const QByteArray magic = QByteArray::fromHex("d9d505f920a163d7");
    return journal.read(8) == magic;
}

// The path, cleaned, when it lies inside `base` under the one folder `first`; else "".
QString inside(const QString& base, const QString& first, const QString& rest) {
    if (base.isEmpty() || first.isEmpty() || first.contains(u'/') || first.contains(u'\\') ||
        first == QLatin1String(".") || first == QLatin1String(".."))
        return QString();
    const QString root = QDir::cleanPath(base);
    const QString path = QDir::cleanPath(root + u'/' + first + u'/' + rest);
    return path.startsWith(root + u'/' + first + u'/') ? path : QString();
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
#ifdef Q_OS_UNIX
    // A share whose server went away (stale handle, host down, medium gone).
    if (e.category() == std::generic_category() || e.category() == std::system_category()) {
        if (e.value() == ESTALE || e.value() == EHOSTDOWN || e.value() == ENOMEDIUM) return FileFailure::PathNotFound;
    }
#endif
    return FileFailure::AccessError;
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

FileStamp stampOf(const QString& file) {
    FileStamp s;
    auto read = [](const QString& f, bool& exists, qint64& size, qint64& modified) {
        std::error_code ec;
        const fs::path p = pathOf(f);
        if (!fs::is_regular_file(p, ec)) return;
        const auto bytes = fs::file_size(p, ec);
        if (ec) return;
        const auto time = fs::last_write_time(p, ec);
        if (ec) return;
        exists = true;
        size = static_cast<qint64>(bytes);
        modified = std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
    };
    read(file, s.exists, s.size, s.modified);
    read(file + QStringLiteral("-wal"), s.walExists, s.walSize, s.walModified);
    return s;
}

namespace shares {

QString root() { return setting(QStringLiteral("Paths/TerminalsRoot")).toString().trimmed(); }

QString dataFolder() {
    const QString folder = setting(QStringLiteral("Paths/DataFolder")).toString().trimmed();
    if (!folder.isEmpty()) return QDir::cleanPath(folder);
    return QCoreApplication::applicationDirPath();
}

QString liveFile(const QString& root, const QString& machine, const QString& folder) {
    return inside(root, machine, folder + u'/' + kFileName);
}

QString fetchedFile(const QString& data, const QString& machine) { return inside(data, machine, kFileName); }

QString workingFile(const QString& data) { return QDir::cleanPath(data + u'/' + kFileName); }

QString templateFile(const QString& data) { return QDir::cleanPath(data + u'/' + kTemplateName); }

}  // namespace shares

bool fileInUse(const QString& file) {
    // SQLite's lock bytes of the database file (pending, reserved and shared range), and the
    // writer's and checkpointer's locks of the "-shm" file in WAL mode.
    constexpr qint64 kPendingByte = 0x40000000;
    return hotJournal(file) || writeLocked(file, kPendingByte, 512) ||
           writeLocked(file + QStringLiteral("-shm"), 120, 2);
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

FetchResult fetchFile(const QString& live, const QString& copy) {
    FetchResult r;
    auto fail = [&r, &copy](FileFailure kind) {
        removeWithSideFiles(copy);
        r.status = FetchResult::Status::Failed;
        r.outcome = FileOutcome::failed(kind);
        return r;
    };
    if (live.isEmpty() || copy.isEmpty()) return fail(FileFailure::BadName);

    // The share and its terminal folder must be reachable; a reachable folder without the file
    // is a terminal without a database.
    std::error_code ec;
    const fs::path folder = pathOf(live).parent_path();
    if (!fs::is_directory(folder, ec)) return fail(ec ? classifyFileError(ec) : FileFailure::PathNotFound);

    // The previous copy goes first: a copy of an earlier day is never left to be read.
    fs::create_directories(pathOf(copy).parent_path(), ec);
    if (ec) return fail(classifyFileError(ec));
    if (!removeWithSideFiles(copy)) return fail(FileFailure::AccessError);

    const FileStamp before = stampOf(live);
    if (!before.exists) {
        if (fs::exists(pathOf(live), ec)) return fail(FileFailure::AccessError);   // not a plain file
        r.status = FetchResult::Status::NoFile;
        return r;
    }
    if (fileInUse(live)) return fail(FileFailure::InUse);
    fs::copy_file(pathOf(live), pathOf(copy), fs::copy_options::overwrite_existing, ec);
    if (ec) return fail(classifyFileError(ec));
    if (before.walExists) {
        fs::copy_file(pathOf(live + QStringLiteral("-wal")), pathOf(copy + QStringLiteral("-wal")),
                      fs::copy_options::overwrite_existing, ec);
        if (ec) return fail(ec == std::errc::no_such_file_or_directory ? FileFailure::InUse : classifyFileError(ec));
    }
    // Written while it was copied: the copy may mix two states of the file.
    if (stampOf(live) != before || fileInUse(live)) return fail(FileFailure::InUse);
    r.status = FetchResult::Status::Fetched;
    r.stamp = before;
    return r;
}

FileOutcome replaceFile(const QString& source, const QString& target, bool durable) {
    std::error_code ec;
    const QString temp = target + QStringLiteral(".kavro-nuevo");
    fs::remove(pathOf(temp), ec);
    fs::copy_file(pathOf(source), pathOf(temp), fs::copy_options::overwrite_existing, ec);
    if (ec) {
        const FileFailure kind = classifyFileError(ec);
        fs::remove(pathOf(temp), ec);
        return FileOutcome::failed(kind);
    }
    if (durable) flushToDisk(temp);

    // The old file's side files are moved aside, so the new file never meets them; they come
    // back if the file cannot be replaced.
    QList<QString> moved;
    auto putBack = [&] {
        std::error_code ignored;
        for (const QString& side : moved)
            fs::rename(pathOf(temp + side), pathOf(target + side), ignored);
        fs::remove(pathOf(temp), ignored);
    };
    for (const char* side : kSideFiles) {
        const QString name = QLatin1String(side);
        if (!fs::exists(pathOf(target + name), ec)) continue;
        fs::rename(pathOf(target + name), pathOf(temp + name), ec);
        if (ec) {
            const FileFailure kind = classifyFileError(ec);
            putBack();
            return FileOutcome::failed(kind);
        }
        moved << name;
    }
    fs::rename(pathOf(temp), pathOf(target), ec);
    if (ec) {
        const FileFailure kind = classifyFileError(ec);
        putBack();
        return FileOutcome::failed(kind);
    }
    if (durable) flushToDisk(QFileInfo(target).path());
    for (const QString& side : moved) fs::remove(pathOf(temp + side), ec);
    return {};
}

}  // namespace platform
