#pragma once
// The program's one way to SQLite, for the terminals' database files: a connection opened with the
// flags asked (never through a symbolic link unless asked, optionally checked to be the very file a
// caller checked), its statements prepared, bound and stepped, their rows read through typed
// getters, SQLite's online backup, and a transaction rolled back unless committed. Everything is
// released when it goes. A failure is classed by SQLite's result code, never by its text, and said
// in Spanish by that code (SQLite's own English message is never shown).
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
struct stat;

namespace terminalfiles {

// The process's open file descriptors, in order.
std::vector<int> openDescriptors();
// A name quoted as an SQL identifier.
QString quoted(const QString& name);

// A failure of SQLite: its kind, told by SQLite's (extended) result code, the code, and what it
// means in Spanish, for the user (sqliteFailureText).
struct SqliteError {
    enum class Kind {
        None,
        Busy,          // SQLITE_BUSY, SQLITE_LOCKED: another connection holds the lock
        CantOpen,      // SQLITE_CANTOPEN: the file (or its folder) cannot be opened
        Link,          // SQLITE_CANTOPEN_SYMLINK: a symbolic link in a path that must have none
        NotChecked,    // the file opened is not the one the caller checked (it was swapped meanwhile)
        NotDatabase,   // SQLITE_NOTADB, SQLITE_CORRUPT: no readable SQLite database
        Full,          // SQLITE_FULL: no space left on the disk
        IoError,       // SQLITE_IOERR and its extended codes
        Duplicate,     // SQLITE_CONSTRAINT_PRIMARYKEY, _UNIQUE, _ROWID: a key already there
        Other,
    };
    Kind kind = Kind::None;
    int code = 0;
    QString message;

    bool ok() const { return kind == Kind::None; }
    // The failure of a result code (SQLITE_OK, SQLITE_ROW and SQLITE_DONE are none), said by
    // sqliteFailureText.
    static SqliteError of(int code);
};

// What a result code of SQLite means, in Spanish and in lower case, to follow a colon or stand
// in parentheses ("el archivo es de solo lectura"): told by its primary code (the extended code
// reduced to it), but for a few extended codes that say more (a symbolic link in the path, a
// repeated key, a missing value). "" for SQLITE_OK, SQLITE_ROW and SQLITE_DONE.
QString sqliteFailureText(int code);

// One value of the current row as SQLite holds it. `bytes` (a text's UTF-8, a blob's bytes) stays
// valid until the statement moves on. The types are numbered as SQLite numbers them.
struct SqliteValue {
    enum class Type { Integer = 1, Float = 2, Text = 3, Blob = 4, Null = 5 };
    Type type = Type::Null;
    qint64 integer = 0;
    double real = 0;
    QByteArrayView bytes;
};

class Sqlite;

// One prepared statement of a connection, finalized when it goes. A failure is recorded as the
// connection's error().
class SqliteStatement {
public:
    SqliteStatement(Sqlite& db, const QString& sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    // Prepared, and no step has failed.
    bool ok() const { return stmt_ != nullptr && !failed_; }
    int columns() const;
    // Binds the "?" numbered `index` (from 1) as the QtSql driver binds a value: NULL (also a null
    // text, date or time), a whole number or a truth value as an integer, a real as a real, bytes
    // as a blob, a date-time as ISO text with milliseconds, anything else as its text.
    void bind(int index, const QVariant& value);
    // Steps to the next row: false at the end, or on a failure (then ok() is false).
    bool next();
    // Steps through a statement to its end and resets it for new values; false on a failure (the
    // statement stays usable).
    bool run();

    // The current row's columns.
    SqliteValue at(int column) const;
    // All of the current row's values at once, into `values` (room for columns() of them).
    void row(SqliteValue* values) const;
    // The value as the QtSql driver gives it: NULL as a null text, an integer as a 64-bit integer,
    // a real as a double, a text as a string, a blob as bytes.
    QVariant value(int column) const;
    // The same of a value of the current row already read (at() or row() of `column`).
    QVariant value(int column, const SqliteValue& read) const;
    bool isNull(int column) const { return at(column).type == SqliteValue::Type::Null; }
    qint64 integer(int column) const { return value(column).toLongLong(); }
    QString text(int column) const { return value(column).toString(); }

private:
    Sqlite* db_;
    sqlite3_stmt* stmt_ = nullptr;
    bool failed_ = false;
};

// A connection of the program's own to one SQLite file, closed (and any transaction rolled back)
// when it goes.
class Sqlite {
public:
    // How a file is opened: ReadOnly or ReadWrite (never created); a path with a symbolic link in it
    // is refused unless FollowLinks.
    enum Flag { ReadOnly = 0x1, ReadWrite = 0x2, FollowLinks = 0x4 };

    Sqlite() = default;
    ~Sqlite() { close(); }
    Sqlite(const Sqlite&) = delete;
    Sqlite& operator=(const Sqlite&) = delete;

    // Opens `path`, waiting up to `waitMs` for another connection's lock. With `checked`, the file
    // SQLite opened must be that one (the same device and inode): a file swapped in meanwhile is
    // refused (NotChecked). False, with error() set, when it cannot be opened.
    bool open(const QString& path, int flags, int waitMs, const struct stat* checked = nullptr);
    void close();
    bool isOpen() const { return db_ != nullptr; }
    // The file of the main database, as SQLite resolved it.
    QString fileName() const;
    // The last failure (kept until the next open).
    const SqliteError& error() const { return error_; }

    // Runs a statement to its end, `values` bound to its "?" in order.
    bool exec(const QString& sql, const QVariantList& values = {});
    // Steps the statement, handing each row to `row` (which returns false to stop).
    bool each(const QString& sql, const QVariantList& values, const std::function<bool(const SqliteStatement&)>& row);
    // The texts of the first column of a query's rows.
    std::optional<QStringList> texts(const QString& sql);
    // The first column of the first row as an integer (nullopt without a row).
    std::optional<qint64> integer(const QString& sql, const QVariantList& values = {});
    bool inTransaction() const;
    // For a connection that reads each page of the file about once (a whole-file read, a check, a
    // copy): a small page cache whose pages are used over and over, instead of one allocation per
    // page read. A setting of this connection alone, never written to the file; best called once
    // a statement has read the schema.
    void scanning();

    // SQLite's online backup: the main database of `source` copied, as one consistent snapshot,
    // over this connection's main database.
    bool copyFrom(Sqlite& source);

private:
    friend class SqliteStatement;
    // The connection's last failure recorded (`code` when the connection has none).
    void fail(int code);
    bool opened(const QString& path, const std::vector<int>& before, const struct stat& checked) const;

    sqlite3* db_ = nullptr;
    SqliteError error_;
};

// A transaction of an open connection ("BEGIN", "BEGIN EXCLUSIVE"), rolled back when it goes
// uncommitted.
class SqliteTransaction {
public:
    SqliteTransaction(Sqlite& db, const QString& begin = QStringLiteral("BEGIN")) : db_(db), open_(db.exec(begin)) {}
    ~SqliteTransaction();
    SqliteTransaction(const SqliteTransaction&) = delete;
    SqliteTransaction& operator=(const SqliteTransaction&) = delete;
    bool ok() const { return open_; }
    bool commit();

private:
    Sqlite& db_;
    bool open_;
};

}  // namespace terminalfiles
