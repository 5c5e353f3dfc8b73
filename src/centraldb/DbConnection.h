#pragma once
// One connection to the central PostgreSQL database, over QtSql's QPSQL driver and libpq. Every
// statement runs as text. Inside an open transaction each statement runs
// under a savepoint, so a failed statement is undone alone and the caller can go on and commit.
// Errors are raised as DbException with the numbers the program's translator expects, and the
// connection's error list holds the server's entries until it is cleared.
#include "centraldb/DbError.h"

#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

// libpq's connection and result (PGconn, PGresult).
struct pg_conn;
struct pg_result;

namespace centraldb {

// The fields of a server error (libpq's PQresultErrorField): its SQLSTATE, primary message and
// the objects it names. Empty for errors that came without them.
struct ServerFields {
    QString sqlState, primary, schema, table, column, constraint;
};

class DbConnection {
public:
    explicit DbConnection(QString connectionName = QStringLiteral("kavro"));
    ~DbConnection();
    DbConnection(const DbConnection&) = delete;
    DbConnection& operator=(const DbConnection&) = delete;

    // The central database's port: PGPORT, else the setting Database/Port, else 5432.
    static int centralPort();
    // How long, in milliseconds, a statement waits for a lock another session holds before it
    // stops with the lock-wait error (SQLSTATE 55P03, native NativeLockTimeout): the setting
    // Database/LockTimeout in seconds (decimals allowed), else kDefaultLockWaitSeconds. Read at
    // open(). The wait is cut into slices of about kLockWaitSliceMs: the session's lock_timeout
    // is one slice (RESET ALL comes back to it), and a statement whose slice ran out runs again,
    // up to the whole bound, the lock-wait hook told in between. A run that must wait without
    // bound (the end of day) sets lock_timeout itself for its own statements.
    static int lockWaitMs();
    static constexpr int kDefaultLockWaitSeconds = 10;
    static constexpr int kLockWaitSliceMs = 250;
    // Told while a statement waits for another session's lock: `true` after each slice of the
    // wait (the statement then runs again), `false` once when the statement that waited is over,
    // before its outcome goes back to the caller. The hook must run no statement and let no user
    // input be handled: the connection is in the middle of the caller's work.
    using LockWaitHook = std::function<void(bool waiting)>;
    void setLockWaitHook(LockWaitHook hook) { lockWaitHook_ = std::move(hook); }
    // What the user is told when a statement stopped waiting for a lock after `ms`.
    static QString lockWaitMessage(int ms);
    // Opens the central database: the server word is the PostgreSQL host (a name, an address or
    // a socket folder); the port is centralPort(). The session runs with DateStyle 'ISO, DMY',
    // standard_conforming_strings on, no JIT, and READ COMMITTED transactions (also after RESET
    // ALL). Throws DbException: LoginFailed with SQLState 28000 in the error list when the
    // server refuses the login (SQLSTATE class 28, or a password it asked for and was not
    // given), Unspecified when the server cannot be reached or refuses for another reason. The
    // error list's entry holds the server's message (or libpq's, when no server answered).
    void open(const QString& server, const QString& database, const QString& user,
              const QString& password);
    // The session settings the program's statements rely on (DateStyle, standard_conforming_strings,
    // client_min_messages), set again; open() and reconnect() set them.
    void applySessionSettings();
    // Opens the central database again with the words of the last open() (after a lost connection).
    // Throws DbException as open() does. When the connection was lost inside a transaction, the
    // statements that still belong to it fail (generic failure, 0x80004005) until the caller ends
    // it, so the part of it that comes after the loss is not written on its own.
    void reconnect();
    // How many times open() succeeded: a window that read its lists on an earlier opening reads
    // them again.
    int openings() const { return openings_; }
    bool isOpen() const;
    void close();
    QString connectionName() const { return name_; }
    QSqlDatabase database() const;
    bool isPostgres() const;

    // Runs a statement that returns no rows; returns the number of rows it touched. `params`
    // are bound to the statement's "?" marks in order (values never become statement text).
    int execute(const QString& sql, const QVariantList& params = {});
    // Runs a statement and returns the executed query, positioned before its first row, its rows
    // already fetched (numerics in high precision): call next() to read.
    QSqlQuery select(const QString& sql, const QVariantList& params = {});
    // Runs a statement straight through libpq (on a connection never opened it runs nothing and
    // returns false) and reads its first result as the server sends it: `fields`
    // gets the result's description first (libpq's result: PQnfields, PQfname, PQftype; its status
    // PGRES_COMMAND_OK for a statement that returns no rows), then `row` each row (a result and
    // the row's number in it), while the server still works. Nothing else may run on the
    // connection meanwhile. Failures (also one in the middle of the rows) raise DbException as
    // select() does. A statement that runs again after a slice of its wait for a lock starts
    // afresh: `fields` is called again, then its rows from the first.
    bool selectRows(const QString& sql, const std::function<void(const ::pg_result*)>& fields,
                    const std::function<void(const ::pg_result*, int row)>& row);

    // A COPY of rows into a table of the central database, PostgreSQL's fastest way in. The rows
    // go in COPY's text form: one line per row, values separated by tabs, \N for NULL, and a
    // backslash, tab, line feed or carriage return inside a value written \\, \t, \n, \r. They
    // are sent as the caller has them (add), so that the server takes them in while the caller
    // prepares the next ones; finish() waits for the server and returns the rows added. No other
    // statement runs on the connection in between. A copy not finished is abandoned and adds
    // nothing; inside an open transaction a failed copy is undone alone, as a failed statement
    // is. The table and column names are the program's own. Failures raise DbException.
    // `binary`: the rows go in COPY's binary form instead (the caller writes its header, its
    // rows and its trailer).
    class Copy {
    public:
        Copy(DbConnection& connection, const QString& table, const QStringList& columns, bool binary = false);
        ~Copy();
        Copy(const Copy&) = delete;
        Copy& operator=(const Copy&) = delete;
        void add(const QByteArray& rows);
        qint64 finish();

    private:
        [[noreturn]] void fail(::pg_result* result);
        void abandon();
        DbConnection& c_;
        ::pg_conn* conn_ = nullptr;
        QString savepoint_;
        bool open_ = false;
    };

    // A begin inside an open transaction does nothing.
    void beginTransaction();
    void commitTransaction();
    void rollbackTransaction();
    bool inTransaction() const { return inTransaction_; }
    // A named savepoint of the open transaction: what is done after it can be undone as a whole
    // (rollbackToSavepoint) while the transaction goes on. The name is the program's own
    // identifier, never outside input.
    void savepoint(const QString& name);
    void rollbackToSavepoint(const QString& name);
    void releaseSavepoint(const QString& name);

    // The error list of the connection (newest statement's errors).
    const QList<DbErrorEntry>& errors() const { return errors_; }
    void clearErrors() { errors_.clear(); }
    // Replaces the error list (tests; callers that report an error of their own).
    void setErrors(QList<DbErrorEntry> errors) { errors_ = std::move(errors); }

    // The table named in a foreign-key refusal is written as the schema spells it (unquoted names
    // reach the server folded to lower case): the table's comment when it is the table's name in
    // other letters, else the matching name of this list, else the server's name.
    // `schema` is the error's schema ("": the table visible on the search path).
    void setTableNames(const QStringList& names) { tableNames_ = names; }
    QString spelledTableName(const QString& serverName, const QString& schema = QString()) const;

    // Expires when the connection object is destroyed (recordsets that outlive it stop using it).
    std::weak_ptr<int> lifetimeToken() const { return alive_; }

    // Turns a failed QSqlQuery / QSqlDatabase error into the translator's error and fills the
    // error list; the connection lost becomes ConnectionClosed (3709). Every decision is taken
    // from the SQLSTATE and the error's fields (the server's messages may be in any language).
    DbError mapError(const class QSqlError& error, const ServerFields& fields = {});

private:
    // A statement run as often as the slices of the wait for locks allow (lockWaitMs).
    template <typename Statement>
    auto waitingForLocks(Statement statement) -> decltype(statement());
    QSqlQuery run(const QString& sql, const QVariantList& params = {});
    QSqlQuery runOnce(const QString& sql, const QVariantList& params);
    bool selectRowsOnce(const QString& sql, const std::function<void(const ::pg_result*)>& fields,
                        const std::function<void(const ::pg_result*, int row)>& row);
    [[noreturn]] void raiseClosed();
    void checkUsable();              // raises the closed or lost-transaction error
    // Inside a transaction each statement runs under a savepoint of its own (its name; empty
    // outside a transaction), released after it, or rolled back first when it failed (undo).
    QString statementSavepoint();
    void endStatementSavepoint(const QString& savepoint, bool undo);
    ::pg_conn* pgConnection() const;   // the driver's libpq connection, or nullptr
    void markLost();

    QString name_;
    struct Words {
        QString server, database, user, password;
    };
    std::optional<Words> words_;   // of the last open() of the central database
    // The server's own time zone and commit durability, read at open() (DbConnection.cpp).
    QString timeZone_, synchronousCommit_;
    bool inTransaction_ = false;
    bool transactionLost_ = false;   // lost with the connection, not yet ended by the caller
    int savepoint_ = 0;
    int openings_ = 0;
    int lockWait_ = kDefaultLockWaitSeconds * 1000;   // the open session's bound, for its message
    int lockWaitSlices_ = 1;                          // and the slices it is cut into
    LockWaitHook lockWaitHook_;
    QList<DbErrorEntry> errors_;
    QStringList tableNames_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace centraldb
