#include "terminalfiles/ShareFolder.h"

#include <QDir>

namespace terminalfiles::files {

std::filesystem::path pathOf(const QString& file) { return std::filesystem::path(file.toStdString()); }

QString joined(const QString& a, const QString& b) { return b.isEmpty() ? a : a + u'/' + b; }

FileOutcome linkFailure(const QString& path) {
    FileOutcome o = FileOutcome::failed(FileFailure::AccessError);
    o.description = QStringLiteral("%1 es un enlace simbólico; no se sigue").arg(path);
    o.link = true;
    return o;
}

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

FileOutcome openFolder(const FileLocation& f, Folder& out, bool create) {
    if (f.isEmpty()) return FileOutcome::failed(FileFailure::BadName);
    return openFolder(f.top, f.inner, out, create);
}

// A file's check before it is used: a plain file with a single name (true, `st` filled), missing
// (false, ok), or a refusal naming the file and why.
FileOutcome plainFile(const Folder& folder, const QString& name, bool& exists, struct stat* out) {
    struct stat st {};
    exists = false;
    if (!folder.statAt(name, st)) {
        if (errno == ENOENT) return {};
        return FileOutcome::fromError(lastError());
    }
    if (S_ISLNK(st.st_mode)) return linkFailure(folder.path + u'/' + name);
    if (!S_ISREG(st.st_mode)) return FileOutcome::failed(FileFailure::AccessError);
    if (st.st_nlink != 1) {
        // A second name of the file may lie outside the share: what is written here would be written there.
        FileOutcome o = FileOutcome::failed(FileFailure::AccessError);
        o.description = QStringLiteral("%1 es un enlace (el archivo tiene %2 nombres); no se usa")
                            .arg(folder.path + u'/' + name)
                            .arg(qulonglong(st.st_nlink));
        o.link = true;
        return o;
    }
    exists = true;
    if (out) *out = st;
    return {};
}

// A terminal database and its side files as SQLite will use them: the database a plain file with
// a single name (or missing), each side file the same or missing.
FileOutcome checkDatabase(const Folder& folder, const QString& name, bool& exists, struct stat* st) {
    if (const FileOutcome o = plainFile(folder, name, exists, st); !o.ok()) return o;
    for (const char* side : kSideFiles) {
        bool sideExists = false;
        if (const FileOutcome o = plainFile(folder, name + QLatin1String(side), sideExists); !o.ok()) return o;
    }
    return {};
}

FileOutcome unwritableFolder(const Folder& folder) {
    // Asked with the process's real ids: the kernel then refuses root too an immutable folder (EPERM)
    // or a read-only mount (EROFS).
    if (::faccessat(folder.fd.get(), ".", W_OK, 0) == 0) return {};
    if (errno != EACCES && errno != EPERM && errno != EROFS) return {};
    FileOutcome o = FileOutcome::failed(FileFailure::AccessError);
    o.description = QStringLiteral("la carpeta %1 está sin permiso de escritura para esta estación, que necesita "
                                   "escribir en ella para usar su base de datos")
                        .arg(folder.path);
    o.readOnly = true;
    return o;
}

FileOutcome inFolder(const Folder& folder, const FileOutcome& failed) {
    if (failed.ok() || failed.failure == FileFailure::InUse || failed.link || failed.diskFull) return failed;
    const FileOutcome readOnly = unwritableFolder(folder);
    return readOnly.ok() ? failed : readOnly;
}

void removeSides(const Folder& folder, const QString& name) {
    folder.remove(name);
    for (const char* side : kSideFiles) folder.remove(name + QLatin1String(side));
}

// Copies an open file into a new file `name` of `folder` (which must not exist) with `mode`.
FileOutcome copyInto(int from, const Folder& folder, const QString& name, mode_t mode, bool durable) {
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
    return {};
}

// The path of a file of an open folder as a library that opens files by name must be given it.
QString realPathOf(const Folder& folder, const QString& name) { return folder.realPath() + u'/' + name; }

}  // namespace terminalfiles::files
