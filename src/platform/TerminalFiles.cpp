#include "platform/TerminalFiles.h"

#include "platform/System.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QtEndian>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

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
    o.link = true;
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

// A file's check before it is used: a plain file with a single name (true, `st` filled), missing
// (false, ok), or a refusal naming the file and why.
FileOutcome plainFile(const Folder& folder, const QString& name, bool& exists, struct stat* out = nullptr) {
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

// The process's open file descriptors.
std::vector<int> openDescriptors() {
    std::vector<int> out;
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir) return out;
    const int own = ::dirfd(dir);
    while (const dirent* e = ::readdir(dir)) {
        char* end = nullptr;
        const long fd = std::strtol(e->d_name, &end, 10);
        if (end != e->d_name && *end == '\0' && fd != own) out.push_back(int(fd));
    }
    ::closedir(dir);
    std::sort(out.begin(), out.end());
    return out;
}

QString quoted(const QString& name) { return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"'; }

// A connection of the program's own to one SQLite file, closed (and any transaction rolled back)
// when it goes.
class Sqlite {
public:
    Sqlite() = default;
    Sqlite(const Sqlite&) = delete;
    Sqlite& operator=(const Sqlite&) = delete;
    ~Sqlite() { close(); }

    // Opens `path`, never through a symbolic link. With `checked`, the file SQLite opened must be
    // that one (the same device and inode): a file swapped in meanwhile is refused.
    FileOutcome open(const QString& path, int flags, int waitMs, const struct stat* checked = nullptr) {
        close();
        const std::vector<int> before = checked ? openDescriptors() : std::vector<int>();
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db_, flags | SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK)
            return failure();
        sqlite3_busy_timeout(db_, qMax(0, waitMs));
        sqlite3_extended_result_codes(db_, 1);
        if (checked && !opened(path, before, *checked)) {
            close();
            FileOutcome o = FileOutcome::failed(FileFailure::AccessError);
            o.description = QStringLiteral("%1 cambió mientras se abría; no se usa").arg(path);
            o.link = true;
            return o;
        }
        return {};
    }
    void close() {
        if (!db_) return;
        if (!sqlite3_get_autocommit(db_)) exec("ROLLBACK");
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
    sqlite3* handle() const { return db_; }

    bool exec(const QString& sql, const QVariantList& values = {}) {
        return each(sql, values, [](sqlite3_stmt*) { return true; });
    }
    // Steps the statement, handing each row to `row` (which returns false to stop).
    bool each(const QString& sql, const QVariantList& values, const std::function<bool(sqlite3_stmt*)>& row) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db_, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK) return false;
        for (int i = 0; i < values.size(); ++i) {
            if (values[i].typeId() == QMetaType::LongLong || values[i].typeId() == QMetaType::Int)
                sqlite3_bind_int64(stmt, i + 1, values[i].toLongLong());
            else
                sqlite3_bind_text(stmt, i + 1, values[i].toString().toUtf8().constData(), -1, SQLITE_TRANSIENT);
        }
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
            if (!row(stmt)) {
                rc = SQLITE_DONE;
                break;
            }
        sqlite3_finalize(stmt);
        return rc == SQLITE_DONE;
    }
    // The texts of the first column of a query's rows.
    std::optional<QStringList> texts(const QString& sql) {
        QStringList out;
        if (!each(sql, {}, [&out](sqlite3_stmt* s) {
                out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
                return true;
            }))
            return std::nullopt;
        return out;
    }
    std::optional<qint64> integer(const QString& sql) {
        qint64 value = 0;
        bool found = false;
        if (!each(sql, {}, [&](sqlite3_stmt* s) {
                value = sqlite3_column_int64(s, 0);
                found = true;
                return false;
            }) ||
            !found)
            return std::nullopt;
        return value;
    }

    // The last failure as a file failure: a lock held by another connection is InUse, a full disk
    // says so, a file that cannot be opened is PathNotFound; anything else is an access error with
    // SQLite's text.
    FileOutcome failure() const {
        const int code = db_ ? sqlite3_extended_errcode(db_) : SQLITE_CANTOPEN;
        const QString text = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString();
        switch (code & 0xff) {
            case SQLITE_BUSY:
            case SQLITE_LOCKED: return FileOutcome::failed(FileFailure::InUse);
            case SQLITE_FULL: {
                FileOutcome o = FileOutcome::failed(FileFailure::AccessError, text);
                o.diskFull = true;
                return o;
            }
            case SQLITE_CANTOPEN:
                if (code == SQLITE_CANTOPEN_SYMLINK) {
                    FileOutcome o = FileOutcome::failed(FileFailure::AccessError, text);
                    o.link = true;
                    return o;
                }
                return FileOutcome::failed(FileFailure::PathNotFound, text);
            default: return FileOutcome::failed(FileFailure::AccessError, text);
        }
    }
    // The file is no readable SQLite database.
    bool unreadable() const {
        const int code = db_ ? sqlite3_errcode(db_) : SQLITE_OK;
        return code == SQLITE_NOTADB || code == SQLITE_CORRUPT;
    }

private:
    // The file SQLite has just opened is the checked one: a descriptor that came with the open has
    // its device and inode, or (when no new descriptor shows) the path still names it and SQLite
    // sees no move.
    bool opened(const QString& path, const std::vector<int>& before, const struct stat& checked) const {
        for (int fd : openDescriptors()) {
            if (std::binary_search(before.begin(), before.end(), fd)) continue;
            struct stat st {};
            if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == checked.st_dev && st.st_ino == checked.st_ino)
                return true;
        }
        int moved = 1;
        struct stat st {};
        return sqlite3_file_control(db_, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && !moved &&
               ::lstat(QFile::encodeName(path).constData(), &st) == 0 && st.st_dev == checked.st_dev &&
               st.st_ino == checked.st_ino;
    }

    sqlite3* db_ = nullptr;
};

// One value of a row, as the digest reads it: its type and its bytes, appended to `out`.
void encodeValue(QByteArray& out, sqlite3_stmt* stmt, int column) {
    auto number = [&out](char tag, quint64 bits) {
        bits = qToLittleEndian(bits);
        out.append(tag);
        out.append(reinterpret_cast<const char*>(&bits), 8);
    };
    const int type = sqlite3_column_type(stmt, column);
    switch (type) {
        case SQLITE_INTEGER: return number('I', quint64(sqlite3_column_int64(stmt, column)));
        case SQLITE_FLOAT: {
            const double d = sqlite3_column_double(stmt, column);
            quint64 bits;
            std::memcpy(&bits, &d, 8);
            return number('R', bits);
        }
        case SQLITE_TEXT:
        case SQLITE_BLOB: {
            const void* data = type == SQLITE_TEXT ? static_cast<const void*>(sqlite3_column_text(stmt, column))
                                                   : sqlite3_column_blob(stmt, column);
            const int size = sqlite3_column_bytes(stmt, column);
            const quint32 le = qToLittleEndian(quint32(size));
            out.append(type == SQLITE_TEXT ? 'T' : 'B');
            out.append(reinterpret_cast<const char*>(&le), 4);
            out.append(static_cast<const char*>(data), size);
            return;
        }
        default: out.append('N');
    }
}

// A row's own 128-bit hash, fed value by value: two 64-bit lanes, each word of the row's values
// (their types, lengths and bytes) mixed in as MurmurHash3's finaliser mixes. Fast, and more than
// enough to tell rows apart (it guards against accidents, not against someone who crafts rows).
quint64 mix(quint64 x) {
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ULL;
    x ^= x >> 33;
    return x;
}
class RowHash {
public:
    void word(quint64 w) {
        low_ = mix(low_ ^ w) + 0x2545f4914f6cdd1dULL;
        high_ = mix(high_ + w * 0x9fb21c651e98df25ULL) ^ low_;
    }
    void bytes(const char* p, qsizetype n) {
        word(quint64(n));
        for (; n >= 8; p += 8, n -= 8) {
            quint64 w;
            std::memcpy(&w, p, 8);
            word(qFromLittleEndian(w));
        }
        if (n > 0) {
            quint64 w = 0;
            std::memcpy(&w, p, size_t(n));
            word(qFromLittleEndian(w));
        }
    }
    // One value of the statement's row: its type, then its number or its bytes.
    void value(sqlite3_stmt* stmt, int column) {
        const int type = sqlite3_column_type(stmt, column);
        word(quint64(type));
        switch (type) {
            case SQLITE_INTEGER: return word(quint64(sqlite3_column_int64(stmt, column)));
            case SQLITE_FLOAT: {
                const double d = sqlite3_column_double(stmt, column);
                quint64 w;
                std::memcpy(&w, &d, 8);
                return word(w);
            }
            case SQLITE_TEXT: {
                const char* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
                return bytes(text, sqlite3_column_bytes(stmt, column));
            }
            case SQLITE_BLOB: {
                const char* blob = static_cast<const char*>(sqlite3_column_blob(stmt, column));
                return bytes(blob, sqlite3_column_bytes(stmt, column));
            }
            default: return;
        }
    }
    quint64 low() const { return mix(low_); }
    quint64 high() const { return mix(high_ ^ low_); }

private:
    quint64 low_ = 0x9e3779b97f4a7c15ULL;
    quint64 high_ = 0x632be59bd9b4e019ULL;
};

void addBytes(QCryptographicHash& hash, const QByteArray& bytes) {
    const quint32 size = qToLittleEndian(quint32(bytes.size()));
    hash.addData(QByteArrayView(reinterpret_cast<const char*>(&size), 4));
    hash.addData(bytes);
}

// What the digest read of a database: the digest itself ("" when it could not be read), and its
// parts: the user version, the schema's entries, and each table's count and sum of row hashes.
struct Content {
    QByteArray digest;
    qint64 version = 0;
    QByteArray schema;
    QMap<QString, QByteArray> tables;
};

// The content of one schema of an open connection ("main", or an attached file): the user version,
// the schema's entries (SQLite's own tables aside) and, per table, its row count and the sum of its
// rows' own hashes, so that neither the rows' order nor their row ids count. sqlite_sequence counts
// by its rows alone (a file without it is one where it is empty).
Content contentOf(Sqlite& db, const QString& schema) {
    Content out;
    const std::optional<qint64> version = db.integer(QStringLiteral("PRAGMA %1.user_version").arg(schema));
    if (!version) return out;
    out.version = *version;
    const QString own = QStringLiteral("name NOT LIKE 'sqlite\\_%' ESCAPE '\\'");
    QCryptographicHash entries(QCryptographicHash::Sha256);
    QByteArray bytes;
    bool ok = db.each(QStringLiteral("SELECT type,name,tbl_name,sql FROM %1.sqlite_master WHERE %2 ORDER BY type,name")
                          .arg(schema, own),
                      {}, [&](sqlite3_stmt* s) {
                          bytes.resize(0);
                          for (int c = 0; c < 4; ++c) encodeValue(bytes, s, c);
                          addBytes(entries, bytes);
                          return true;
                      });
    const std::optional<QStringList> tables = db.texts(
        QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type='table' AND (%2 OR name='sqlite_sequence') "
                       "ORDER BY name")
            .arg(schema, own));
    if (!ok || !tables) return out;
    out.schema = entries.result();
    for (const QString& table : *tables) {
        quint64 count = 0, low = 0, high = 0;
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db.handle(), QStringLiteral("SELECT * FROM %1.%2").arg(schema, quoted(table)).toUtf8().constData(),
                               -1, &stmt, nullptr) != SQLITE_OK)
            return out;
        const int columns = sqlite3_column_count(stmt);
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            RowHash h;
            for (int c = 0; c < columns; ++c) h.value(stmt, c);
            const quint64 l = h.low();
            low += l;
            high += h.high() + (low < l ? 1 : 0);
            ++count;
        }
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE) return out;
        if (table == QLatin1String("sqlite_sequence") && count == 0) continue;
        QByteArray sums;
        for (quint64 v : {count, low, high}) {
            const quint64 le = qToLittleEndian(v);
            sums.append(reinterpret_cast<const char*>(&le), 8);
        }
        out.tables.insert(table, sums);
    }
    QCryptographicHash total(QCryptographicHash::Sha256);
    addBytes(total, QByteArray::number(out.version));
    total.addData(out.schema);
    for (auto t = out.tables.cbegin(); t != out.tables.cend(); ++t) {
        addBytes(total, t.key().toUtf8());
        total.addData(t.value());
    }
    out.digest = total.result().toHex();
    return out;
}

QByteArray digestOf(Sqlite& db, const QString& schema) { return contentOf(db, schema).digest; }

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
                 {}, [&tables](sqlite3_stmt* s) {
                     tables.append({QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))),
                                    QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 1)))});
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


QByteArray contentDigest(const QString& file) {
    Sqlite db;
    if (!db.open(file, SQLITE_OPEN_READONLY, 0).ok()) return {};
    if (!db.exec(QStringLiteral("BEGIN")) || !db.exec(QStringLiteral("SELECT 1 FROM sqlite_master LIMIT 1"))) return {};
    return digestOf(db, QStringLiteral("main"));
}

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

    // Opened for writing as a terminal opens it, so that SQLite rolls back what an interrupted
    // write left; read inside one read transaction.
    Sqlite source;
    if (const FileOutcome o = source.open(realPathOf(from, live.name), SQLITE_OPEN_READWRITE, waitMs, &checked); !o.ok())
        return fail(o);
    if (!source.exec(QStringLiteral("BEGIN")) || !source.exec(QStringLiteral("SELECT 1 FROM sqlite_master LIMIT 1"))) {
        if (source.unreadable())
            return fail(FileOutcome::failed(FileFailure::AccessError, QString::fromUtf8(sqlite3_errmsg(source.handle()))),
                        FetchResult::Status::Unreadable);
        return fail(source.failure());
    }
    {
        const Fd created = to.openAt(copy.name, O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (!created.valid()) return fail(FileOutcome::fromError(lastError(), to.path + u'/' + copy.name));
        ::fchmod(created.get(), 0600);   // whatever the process's mask
    }
    // The copy is the program's scratch, fetched again by every run: written without a journal and
    // without waiting for the disk.
    Sqlite target;
    if (const FileOutcome o = target.open(realPathOf(to, copy.name), SQLITE_OPEN_READWRITE, 0); !o.ok()) return fail(o);
    if (!target.exec(QStringLiteral("PRAGMA journal_mode = OFF")) || !target.exec(QStringLiteral("PRAGMA synchronous = OFF")))
        return fail(target.failure());
    sqlite3_backup* backup = sqlite3_backup_init(target.handle(), "main", source.handle(), "main");
    if (!backup) return fail(target.failure());
    const int stepped = sqlite3_backup_step(backup, -1);
    sqlite3_backup_finish(backup);
    if (stepped != SQLITE_DONE) {
        const int code = stepped & 0xff;
        if (code == SQLITE_NOTADB || code == SQLITE_CORRUPT)
            return fail(FileOutcome::failed(FileFailure::AccessError, QString::fromUtf8(sqlite3_errstr(stepped))),
                        FetchResult::Status::Unreadable);
        if (code == SQLITE_BUSY || code == SQLITE_LOCKED) return fail(FileOutcome::failed(FileFailure::InUse));
        FileOutcome o = target.failure();
        if (code == SQLITE_FULL) o.diskFull = true;
        return fail(o.ok() ? FileOutcome::failed(FileFailure::AccessError, QString::fromUtf8(sqlite3_errstr(stepped))) : o);
    }
    source.close();
    // The copy is a rollback-journal file of its own, whatever mode the live file is in.
    if (!target.exec(QStringLiteral("PRAGMA journal_mode = DELETE"))) return fail(target.failure());
    if (digest) {
        if (!target.exec(QStringLiteral("BEGIN"))) return fail(target.failure());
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

    Sqlite db;
    if (const FileOutcome o = db.open(realPathOf(folder, live.name), SQLITE_OPEN_READWRITE, waitMs, &checked); !o.ok())
        return fail(o);
    // The new content is in UTF-8, and SQLite writes a file in the encoding it was made with.
    const std::optional<QStringList> encoding = db.texts(QStringLiteral("PRAGMA main.encoding"));
    if (!encoding || encoding->isEmpty()) return fail(db.failure());
    if (encoding->constFirst().compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) != 0)
        return fail(FileOutcome::failed(FileFailure::AccessError,
                                        QStringLiteral("%1 está en %2; solo se reemplaza una base de datos en UTF-8")
                                            .arg(live.path(), encoding->constFirst())));
    // The old rows' pages go to the free list as they are (secure_delete on, as some builds have
    // it, would journal and overwrite every one of them); the new rows take them over.
    if (!db.exec(QStringLiteral("PRAGMA foreign_keys = OFF")) || !db.exec(QStringLiteral("PRAGMA secure_delete = FAST")))
        return fail(db.failure());
    if (!db.exec(QStringLiteral("ATTACH ? AS nuevo"), {source})) {
        const FileOutcome o = db.failure();
        if (o.failure == FileFailure::InUse) return fail(o);
        r.sourceFailed = true;
        return fail(FileOutcome::failed(FileFailure::AccessError, source));
    }
    if (!db.exec(QStringLiteral("BEGIN EXCLUSIVE"))) return fail(db.failure());
    // Under the lock: still the file checked, still no link beside it (the -journal of this
    // transaction is SQLite's own).
    {
        struct stat now {};
        if (const FileOutcome o = checkDatabase(folder, live.name, exists, &now); !o.ok()) return fail(o);
        if (!exists || now.st_ino != checked.st_ino || now.st_dev != checked.st_dev)
            return result(ReplaceResult::Status::Changed);
    }
    const Content content = contentOf(db, QStringLiteral("main"));
    if (content.digest.isEmpty()) return fail(db.failure());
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
    if (!(content.schema == fresh.schema ? copyRows(db, content, fresh) : copyContent(db))) return fail(db.failure());
    reached(ReplaceStep::Written);
    if (!db.exec(QStringLiteral("COMMIT"))) return fail(db.failure());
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

}  // namespace platform
