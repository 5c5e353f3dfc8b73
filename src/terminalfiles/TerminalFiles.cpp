#include "terminalfiles/TerminalFiles.h"

#include "terminalfiles/ContentDigest.h"
#include "terminalfiles/ShareFolder.h"
#include "terminalfiles/Sqlite.h"
#include "platform/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace terminalfiles {

namespace fs = std::filesystem;
using namespace files;

namespace {

// The live file's rows made those of the attached "nuevo" when both have the same schema: only the
// tables whose rows differ are written again, and the schema stays as it is (a terminal's prepared
// statements stay valid).
bool copyRows(Sqlite& db, const Content& now, const Content& fresh) {
    QStringList tables = now.tables.keys();
    for (const QString& t : fresh.tables.keys())
        if (!tables.contains(t)) tables << t;
    for (const QString& t : std::as_const(tables)) {
        if (now.tables.value(t) == fresh.tables.value(t)) continue;
        if (!db.exec(QStringLiteral("DELETE FROM main.%1").arg(quoted(t)))) return false;
        if (fresh.tables.contains(t) && !db.exec(QStringLiteral("INSERT INTO main.%1 SELECT * FROM nuevo.%1").arg(quoted(t))))
            return false;
    }
    return now.version == fresh.version || db.exec(QStringLiteral("PRAGMA main.user_version = %1").arg(fresh.version));
}

// The live file's content made that of the attached "nuevo", inside the open transaction.
bool copyContent(Sqlite& db) {
    const QString own = QStringLiteral("name NOT LIKE 'sqlite\\_%' ESCAPE '\\'");
    // Views and triggers first, then the tables (their indexes and triggers go with them).
    for (const char* type : {"view", "trigger", "table"}) {
        const std::optional<QStringList> names =
            db.texts(QStringLiteral("SELECT name FROM main.sqlite_master WHERE type='%1' AND %2").arg(QLatin1String(type), own));
        if (!names) return false;
        for (const QString& name : *names)
            if (!db.exec(QStringLiteral("DROP %1 IF EXISTS main.%2").arg(QString::fromLatin1(type).toUpper(), quoted(name))))
                return false;
    }
    auto has = [&db](const QString& schema) {
        return db.integer(QStringLiteral("SELECT COUNT(*) FROM %1.sqlite_master WHERE name='sqlite_sequence'").arg(schema))
                   .value_or(0) > 0;
    };
    if (has(QStringLiteral("main")) && !db.exec(QStringLiteral("DELETE FROM main.sqlite_sequence"))) return false;
    // The new tables, created as the new file made them (a statement without a schema creates in
    // the live file), with their rows.
    bool ok = true;
    QList<std::pair<QString, QString>> tables;
    if (!db.each(QStringLiteral("SELECT name,sql FROM nuevo.sqlite_master WHERE type='table' AND %1 ORDER BY rowid").arg(own),
                 {}, [&tables](const SqliteStatement& s) {
                     tables.append({s.text(0), s.text(1)});
                     return true;
                 }))
        return false;
    for (const auto& [name, sql] : tables)
        ok = ok && db.exec(sql) &&
             db.exec(QStringLiteral("INSERT INTO main.%1 SELECT * FROM nuevo.%1").arg(quoted(name)));
    if (!ok) return false;
    if (has(QStringLiteral("nuevo")) &&
        !(db.exec(QStringLiteral("DELETE FROM main.sqlite_sequence")) &&
          db.exec(QStringLiteral("INSERT INTO main.sqlite_sequence SELECT * FROM nuevo.sqlite_sequence"))))
        return false;
    const std::optional<QStringList> rest = db.texts(QStringLiteral(
        "SELECT sql FROM nuevo.sqlite_master WHERE type IN ('index','trigger','view') AND sql IS NOT NULL AND %1 "
        "ORDER BY rowid").arg(own));
    if (!rest) return false;
    for (const QString& sql : *rest)
        if (!db.exec(sql)) return false;
    const std::optional<qint64> version = db.integer(QStringLiteral("PRAGMA nuevo.user_version"));
    return version && db.exec(QStringLiteral("PRAGMA main.user_version = %1").arg(*version));
}

// A failure of SQLite as a file failure: a lock held by another connection is InUse, a file that
// cannot be opened is PathNotFound, a full disk and a link say so; anything else is an access error
// with what its result code means (sqliteFailureText).
FileOutcome outcomeOf(const SqliteError& e) {
    FileOutcome o;
    switch (e.kind) {
        case SqliteError::Kind::Busy: return FileOutcome::failed(FileFailure::InUse);
        case SqliteError::Kind::CantOpen: return FileOutcome::failed(FileFailure::PathNotFound, e.message);
        case SqliteError::Kind::NotChecked:
            o = FileOutcome::failed(FileFailure::AccessError);
            o.description = e.message;
            o.link = true;
            return o;
        default: o = FileOutcome::failed(FileFailure::AccessError, e.message); break;
    }
    o.link = e.kind == SqliteError::Kind::Link;
    o.diskFull = e.kind == SqliteError::Kind::Full;
    return o;
}

quint32 bigEndian(const unsigned char* p) { return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3]; }

// Reads `size` bytes at `offset`; false when the file is shorter.
bool readAt(const Fd& fd, qint64 offset, unsigned char* out, size_t size) {
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd.get(), out + done, size - done, off_t(offset + qint64(done)));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

// The text encoding of a database named by its header (SQLite's number 2 or 3), from its own
// header or, before its first checkpoint, from the first copy of its first page in its -wal file;
// "" for UTF-8 or when it cannot be told (SQLite then reads it). Read with plain reads, before SQLite
// opens the file, so that a file refused for it is left byte for byte as it was, its side files too.
// Every descriptor is closed before SQLite opens the file.
QString encodingOf(const Folder& folder, const QString& name) {
    auto named = [](quint32 e) {
        return e == 2 ? QStringLiteral("UTF-16le") : e == 3 ? QStringLiteral("UTF-16be") : QString();
    };
    unsigned char header[100];
    {
        const Fd fd = folder.openAt(name, O_RDONLY);
        if (!fd.valid()) return QString();
        if (readAt(fd, 0, header, sizeof header) && std::memcmp(header, "SQLite format 3", 16) == 0) {
            const quint32 e = bigEndian(header + 56);
            if (e != 0) return named(e);
        }
    }
    const Fd wal = folder.openAt(name + QStringLiteral("-wal"), O_RDONLY);
    unsigned char walHeader[32];
    if (!wal.valid() || !readAt(wal, 0, walHeader, sizeof walHeader) || (bigEndian(walHeader) & ~1u) != 0x377f0682u)
        return QString();
    const quint32 pageSize = bigEndian(walHeader + 8);
    if (pageSize < 512 || pageSize > 65536) return QString();
    for (qint64 frame = 32;; frame += 24 + qint64(pageSize)) {
        unsigned char frameHeader[24];
        if (!readAt(wal, frame, frameHeader, sizeof frameHeader)) return QString();
        if (bigEndian(frameHeader) != 1) continue;
        unsigned char e[4];
        return readAt(wal, frame + 24 + 56, e, sizeof e) ? named(bigEndian(e)) : QString();
    }
}

}  // namespace

namespace shares {

QString root() { return platform::setting(QStringLiteral("Paths/TerminalsRoot")).toString().trimmed(); }

QString dataFolder() {
    const QString folder = platform::setting(QStringLiteral("Paths/DataFolder")).toString().trimmed();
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


FetchResult fetchFile(const FileLocation& live, const FileLocation& copy, int waitMs, bool digest) {
    FetchResult r;
    Folder to;
    auto fail = [&r, &to, &copy](const FileOutcome& outcome, FetchResult::Status status = FetchResult::Status::Failed) {
        if (to.fd.valid()) removeSides(to, copy.name);
        r.status = status;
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
    bool exists = false;
    struct stat checked {};
    if (const FileOutcome o = checkDatabase(from, live.name, exists, &checked); !o.ok()) return fail(o);
    if (!exists) {
        r.status = FetchResult::Status::NoFile;
        return r;
    }
    // The program reads and writes databases in UTF-8 alone: another one is left as it is.
    if (const QString encoding = encodingOf(from, live.name); !encoding.isEmpty()) {
        r.encoding = encoding;
        return fail(FileOutcome::failed(FileFailure::AccessError, QStringLiteral("%1 está en %2").arg(live.path(), encoding)),
                    FetchResult::Status::Refused);
    }

    // Opened for writing as a terminal opens it, so that SQLite rolls back what an interrupted
    // write left; read inside one read transaction. A live file's folder this station cannot write
    // is told as such (SQLite may need to write beside the file to read it).
    Sqlite source;
    if (!source.open(realPathOf(from, live.name), Sqlite::ReadWrite, waitMs, &checked))
        return fail(inFolder(from, outcomeOf(source.error())));
    // A failure reading the live file (of the live file's folder, `live`); one that is no SQLite
    // database is Unreadable.
    auto failRead = [&fail](const SqliteError& e, const Folder* live = nullptr) {
        return e.kind == SqliteError::Kind::NotDatabase
                   ? fail(FileOutcome::failed(FileFailure::AccessError, e.message), FetchResult::Status::Unreadable)
                   : fail(live ? inFolder(*live, outcomeOf(e)) : outcomeOf(e));
    };
    const SqliteTransaction read(source);
    if (!read.ok() || !source.exec(QStringLiteral("SELECT 1 FROM sqlite_master LIMIT 1")))
        return failRead(source.error(), &from);
    source.scanning();
    {
        const Fd created = to.openAt(copy.name, O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (!created.valid()) return fail(FileOutcome::fromError(lastError(), to.path + u'/' + copy.name));
        ::fchmod(created.get(), 0600);   // whatever the process's mask
    }
    // The copy is the program's scratch, fetched again by every run: written without a journal and
    // without waiting for the disk.
    Sqlite target;
    if (!target.open(realPathOf(to, copy.name), Sqlite::ReadWrite, 0)) return fail(outcomeOf(target.error()));
    if (!target.exec(QStringLiteral("PRAGMA journal_mode = OFF")) || !target.exec(QStringLiteral("PRAGMA synchronous = OFF")))
        return fail(outcomeOf(target.error()));
    target.scanning();
    if (!target.copyFrom(source)) return failRead(target.error());
    source.close();
    // The copy is a rollback-journal file of its own, whatever mode the live file is in.
    if (!target.exec(QStringLiteral("PRAGMA journal_mode = DELETE"))) return fail(outcomeOf(target.error()));
    if (digest) {
        if (!target.exec(QStringLiteral("BEGIN"))) return fail(outcomeOf(target.error()));
        r.content = digestOf(target, QStringLiteral("main"));
    }
    target.close();
    if (digest && r.content.isEmpty())
        return fail(FileOutcome::failed(FileFailure::AccessError, QStringLiteral("no se pudo leer su contenido")),
                    FetchResult::Status::Unreadable);
    r.status = FetchResult::Status::Fetched;
    return r;
}

ReplaceResult replaceLiveFile(const QString& source, const FileLocation& live, const LiveFileState& state,
                              const ReplaceHooks& hooks, int waitMs) {
    ReplaceResult r;
    auto reached = [&hooks](ReplaceStep s) {
        if (hooks.reached) hooks.reached(s);
    };
    auto fail = [&r](const FileOutcome& o) {
        r.status = ReplaceResult::Status::Failed;
        r.outcome = o;
        return r;
    };
    auto result = [&r](ReplaceResult::Status status) {
        r.status = status;
        return r;
    };
    Folder folder;
    if (const FileOutcome o = openFolder(live, folder); !o.ok()) return fail(o);
    bool exists = false;
    struct stat checked {};
    if (const FileOutcome o = checkDatabase(folder, live.name, exists, &checked); !o.ok()) return fail(o);
    if (!exists) return result(ReplaceResult::Status::Changed);   // gone since it was fetched: nothing is made in its place
    if (const QString encoding = encodingOf(folder, live.name); !encoding.isEmpty())
        return fail(FileOutcome::failed(FileFailure::AccessError,
                                        QStringLiteral("%1 está en %2; solo se reemplaza una base de datos en UTF-8")
                                            .arg(live.path(), encoding)));

    // A failure of SQLite on the live file; told as its folder's when this station cannot write there
    // (the replace writes its journal beside the file).
    Sqlite db;
    auto failed = [&] { return fail(inFolder(folder, outcomeOf(db.error()))); };
    if (!db.open(realPathOf(folder, live.name), Sqlite::ReadWrite, waitMs, &checked)) return failed();
    // The new content is in UTF-8, and SQLite writes a file in the encoding it was made with.
    const std::optional<QStringList> encoding = db.texts(QStringLiteral("PRAGMA main.encoding"));
    if (!encoding || encoding->isEmpty()) return failed();
    if (encoding->constFirst().compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) != 0)
        return fail(FileOutcome::failed(FileFailure::AccessError,
                                        QStringLiteral("%1 está en %2; solo se reemplaza una base de datos en UTF-8")
                                            .arg(live.path(), encoding->constFirst())));
    // The old rows' pages go to the free list as they are (secure_delete on, as some builds have
    // it, would journal and overwrite every one of them); the new rows take them over.
    if (!db.exec(QStringLiteral("PRAGMA foreign_keys = OFF")) || !db.exec(QStringLiteral("PRAGMA secure_delete = FAST")))
        return failed();
    if (!db.exec(QStringLiteral("ATTACH ? AS nuevo"), {source})) {
        const FileOutcome o = outcomeOf(db.error());
        if (o.failure == FileFailure::InUse) return fail(o);
        r.sourceFailed = true;
        return fail(FileOutcome::failed(FileFailure::AccessError, source));
    }
    SqliteTransaction write(db, QStringLiteral("BEGIN EXCLUSIVE"));
    if (!write.ok()) return failed();
    // Under the lock: still the file checked, still no link beside it (the -journal of this
    // transaction is SQLite's own).
    {
        struct stat now {};
        if (const FileOutcome o = checkDatabase(folder, live.name, exists, &now); !o.ok()) return fail(o);
        if (!exists || now.st_ino != checked.st_ino || now.st_dev != checked.st_dev)
            return result(ReplaceResult::Status::Changed);
    }
    const Content content = contentOf(db, QStringLiteral("main"));
    if (content.digest.isEmpty()) return failed();
    if (state.fresh.contains(content.digest)) return result(ReplaceResult::Status::AlreadyNew);
    if (content.digest != state.fetched) {
        // Made by the run serving it, and written since (a terminal sells on its new database).
        const std::optional<QStringList> mark =
            state.servedBy.isEmpty() ? std::nullopt
                                     : db.texts(QStringLiteral("SELECT Ejecucion FROM main.%1").arg(quoted(shares::kServedByTable)));
        if (mark && mark->contains(state.servedBy)) return result(ReplaceResult::Status::AlreadyNew);
        return result(ReplaceResult::Status::Changed);
    }
    reached(ReplaceStep::Locked);

    const Content fresh = contentOf(db, QStringLiteral("nuevo"));
    if (fresh.digest.isEmpty()) {
        r.sourceFailed = true;
        return fail(FileOutcome::failed(FileFailure::AccessError, source));
    }
    if (hooks.recording) hooks.recording(fresh.digest);
    if (!(content.schema == fresh.schema ? copyRows(db, content, fresh) : copyContent(db))) return failed();
    reached(ReplaceStep::Written);
    if (!write.commit()) return failed();
    reached(ReplaceStep::Committed);
    db.exec(QStringLiteral("DETACH nuevo"));
    return result(ReplaceResult::Status::Replaced);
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

FileOutcome replaceFile(const QString& source, const QString& target, bool durable) {
    Folder folder;
    const QFileInfo info(target);
    if (const FileOutcome o = openFolder(info.path(), QString(), folder, false); !o.ok()) return o;
    const QString name = info.fileName();
    const QString temp = name + QStringLiteral(".temporal");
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

FileOutcome updateLiveFile(const FileLocation& live, const std::function<bool(Sqlite&)>& update, int waitMs) {
    Folder folder;
    if (const FileOutcome o = openFolder(live, folder); !o.ok()) return o;
    bool exists = false;
    struct stat checked {};
    if (const FileOutcome o = checkDatabase(folder, live.name, exists, &checked); !o.ok()) return o;
    if (!exists) return FileOutcome::failed(FileFailure::PathNotFound, live.path());
    if (const QString encoding = encodingOf(folder, live.name); !encoding.isEmpty())
        return FileOutcome::failed(FileFailure::AccessError, QStringLiteral("%1 está en %2").arg(live.path(), encoding));
    Sqlite db;
    if (!db.open(realPathOf(folder, live.name), Sqlite::ReadWrite, waitMs, &checked)) return outcomeOf(db.error());
    SqliteTransaction write(db, QStringLiteral("BEGIN IMMEDIATE"));
    if (!write.ok() || !update(db) || !write.commit()) return outcomeOf(db.error());
    return {};
}

}  // namespace terminalfiles
