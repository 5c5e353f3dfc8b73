#pragma once
// The program's own way to SQLite's library, for what the QSQLITE driver does not offer: a
// connection opened with the flags asked (never through a symbolic link, optionally checked to be
// the very file a caller checked), its statements prepared, bound, stepped and finalized when they
// go, and a transaction rolled back unless committed. A failure reads as a file failure.
#include "terminalfiles/TerminalFiles.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

#include <sqlite3.h>
#include <sys/stat.h>

namespace platform {

// The process's open file descriptors, in order.
std::vector<int> openDescriptors();
// A name quoted as an SQL identifier.
QString quoted(const QString& name);

// One prepared statement, finalized when it goes.
class SqliteStatement {
public:
    SqliteStatement(sqlite3* db, const QString& sql) {
        const QByteArray text = sql.toUtf8();
        if (db && sqlite3_prepare_v2(db, text.constData(), int(text.size()), &stmt_, nullptr) != SQLITE_OK) stmt_ = nullptr;
    }
    ~SqliteStatement() { sqlite3_finalize(stmt_); }
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    bool ok() const { return stmt_ != nullptr; }
    sqlite3_stmt* get() const { return stmt_; }
    int columns() const { return stmt_ ? sqlite3_column_count(stmt_) : 0; }
    // A whole number as an integer, anything else as text.
    void bind(int index, const QVariant& value) {
        if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int)
            sqlite3_bind_int64(stmt_, index, value.toLongLong());
        else
            sqlite3_bind_text(stmt_, index, value.toString().toUtf8().constData(), -1, SQLITE_TRANSIENT);
    }
    // SQLITE_ROW, SQLITE_DONE or the failure.
    int step() { return stmt_ ? sqlite3_step(stmt_) : SQLITE_MISUSE; }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

// A connection of the program's own to one SQLite file, closed (and any transaction rolled back)
// when it goes.
class Sqlite {
public:
    Sqlite() = default;
    // Opens `path` read-only (the program's own file), not waiting for a lock.
    explicit Sqlite(const QString& path, int flags = SQLITE_OPEN_READONLY) { open(path, flags, 0); }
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
        SqliteStatement stmt(db_, sql);
        if (!stmt.ok()) return false;
        for (int i = 0; i < values.size(); ++i) stmt.bind(i + 1, values[i]);
        int rc;
        while ((rc = stmt.step()) == SQLITE_ROW)
            if (!row(stmt.get())) {
                rc = SQLITE_DONE;
                break;
            }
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

// A transaction of an open connection ("BEGIN", "BEGIN EXCLUSIVE"), rolled back when it goes
// uncommitted.
class SqliteTransaction {
public:
    SqliteTransaction(Sqlite& db, const QString& begin = QStringLiteral("BEGIN")) : db_(db), open_(db.exec(begin)) {}
    ~SqliteTransaction() {
        if (open_ && db_.handle() && !sqlite3_get_autocommit(db_.handle())) db_.exec(QStringLiteral("ROLLBACK"));
    }
    SqliteTransaction(const SqliteTransaction&) = delete;
    SqliteTransaction& operator=(const SqliteTransaction&) = delete;
    bool ok() const { return open_; }
    bool commit() {
        open_ = !db_.exec(QStringLiteral("COMMIT"));
        return !open_;
    }

private:
    Sqlite& db_;
    bool open_;
};

}  // namespace platform
