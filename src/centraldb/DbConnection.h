#pragma once
// One connection to the central PostgreSQL database: opened by QtSql's QPSQL driver, its statements
// sent through libpq's asynchronous calls, each once, and their answers waited for on the
// connection's socket (the wait shown and stoppable: setLockWaitHook). Every statement runs as
// text. Inside an open transaction each statement runs under a savepoint, so a failed statement
// is undone alone and the caller can go on and commit.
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
#include <utility>

// libpq's connection and result (PGconn, PGresult).
struct pg_conn;
struct pg_result;

namespace centraldb {

// The fields of a server error (libpq's PQresultErrorField): its SQLSTATE, primary message and
// the objects it names. Empty for errors that came without them.
struct ServerFields {
    QString sqlState, primary, schema, table, column, constraint;
    // Where in the server's code the error was raised (a function, a trigger): empty when it was
    // raised by the statement itself.
    QString context;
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
    // open(): it is the session's own lock_timeout (RESET ALL comes back to it), so the server's
    // deadlock detection works as for any session. A run that must wait without bound (the end
    // of day) sets lock_timeout itself for its own statements.
    static int lockWaitMs();
    static constexpr int kDefaultLockWaitSeconds = 10;
    // Every statement reaches the server once: the program waits for its answer on the
    // connection's socket, and looks up every kWaitLookMs while there is none.
    // What may happen while a statement waits, and why: platform/LockWait.h.
    static constexpr int kWaitLookMs = 200;
    // Told at each look while a statement waits (`waiting` true, `waitedMs` since it was begun),
    // and once with `waiting` false when that statement is over, before its outcome goes back to
    // the caller. Returns true when the person asked to stop the statement: it ends with the cancel
    // error (SQLSTATE 57014, native NativeCanceled). An exception thrown by the hook stops it too,
    // and goes on to the caller once the statement is over. What else may happen meanwhile, and
    // what is refused: platform/LockWait.h.
    using LockWaitHook = std::function<bool(bool waiting, int waitedMs)>;
    void setLockWaitHook(LockWaitHook hook) { lockWaitHook_ = std::move(hook); }
    // A statement stopped while the server works on it gets a cancel request, sent from a thread
    // of its own (the caller never held by it) and sent again while the network drops it. The
    // request ends with that statement, never with the next: the next statement is sent only once
    // the server has taken the request (its wait told to the hook as any wait). A request the
    // server has not taken kCancelAnswerMs after it was made, or a stopped statement it has not
    // answered by then, gives the connection up as lost (ConnectionClosed, 3709).
    static constexpr int kCancelAnswerMs = 5000;
    // What the user is told when a statement stopped waiting for a lock after `ms`, when a lock it
    // asked for was refused without a wait, when the server broke a deadlock it was part of, and
    // when the person stopped it while it waited.
    static QString lockWaitMessage(int ms);
    static QString lockRefusedMessage();
    static QString deadlockMessage();
    static QString canceledMessage();
    // Opens the central database: the server word is the PostgreSQL host (a name, an address or
    // a socket folder); the port is centralPort(). The session runs with DateStyle 'ISO, DMY',
    // standard_conforming_strings on, no JIT, and READ COMMITTED transactions (also after RESET
    // ALL). Throws DbException: LoginFailed with SQLState 28000 in the error list when the
    // server refuses the login (SQLSTATE class 28, or a password it asked for and was not
    // given), Unspecified when the server cannot be reached or refuses for another reason. The
    // error list's entry holds the server's message (or libpq's, when no server answered).
    // The login is tried on a short connection first, whose session the server has ended before
    // the connection the program keeps is opened: one station holds one session of its login.
    void open(const QString& server, const QString& database, const QString& user,
              const QString& password);
    // The session settings the program's statements rely on (DateStyle, standard_conforming_strings,
    // client_min_messages), set again; open() and reconnect() set them.
    void applySessionSettings();
    // Opens the central database again with the words of the last open() (after a lost connection).
    // Throws DbException as open() does. When the connection was lost inside a transaction, the
    // statements that still belong to it, and its commit, fail (generic failure, 0x80004005) until
    // the caller ends it, through any number of failed or successful reconnects: the part of it
    // that comes after the loss is never written on its own. After a COMMIT whose answer was lost,
    // the opening asks the server what became of that transaction (lostCommit()).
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
    // already fetched (values as the QPSQL driver gives them, numerics in high precision): call
    // next() to read. A text of several statements returns the last one's result (the first that
    // fails raises its error); with bound values the text must be one statement (the server
    // refuses several). The recordset (selectRows) follows the same rule. Bound values go as the
    // driver's prepared statement takes them, their types left to the statement: a date
    // "yyyy-MM-dd", a date and time as the program's local time with its offset from UTC (a
    // `timestamp` or `date` takes its local digits, a `timestamptz` the same instant), a null
    // text or date as NULL; an invalid date and time (a local time the program's zone skips, a
    // date that does not exist) is refused (SQLSTATE 22007), nothing sent. Read back, a
    // `timestamptz` is the same instant in local time (also in an hour the zone shows twice:
    // localAt) and a `timestamp` that local time; a `timestamp` the program's zone skips (the hour
    // its clocks jump over) keeps its digits, with the offset in force before the jump, so that it
    // reads, shows and is written back as it is held. A date, time or date and time the program
    // holds no value for as it is (microseconds, infinity, a year before Christ or past 9999,
    // 24:00) reads as the server's text, which goes back as that same value. An empty text is an
    // empty text, never NULL. A `COPY ... TO STDOUT`'s data is read and dropped, waited for as
    // any answer.
    // A COMMIT (or END) the server answers ROLLBACK, its transaction aborted by an earlier
    // failure, raises DbException (SQLSTATE 40000): nothing of that transaction was kept; also
    // when other statements follow it in the text. A `COPY ... FROM STDIN` in the text is refused
    // and said so (SQLSTATE 0A000): rows come in through Copy.
    QSqlQuery select(const QString& sql, const QVariantList& params = {});
    // Runs a statement (`params` bound as select() binds them) and reads its result as the server
    // sends it: `fields` gets the result's description first (libpq's result: PQnfields,
    // PQfname, PQftype; its status PGRES_COMMAND_OK or PGRES_EMPTY_QUERY for a statement that
    // returns no rows), then `row` each row (a result and the row's number in it), while the
    // server still works. A text of several statements, as in select(): each statement's result
    // is described and read in turn, so that what the last one told stands. Nothing else may run
    // on the connection meanwhile. Failures (also one in the middle of the rows) raise
    // DbException as select() does.
    void selectRows(const QString& sql, const QVariantList& params,
                    const std::function<void(const ::pg_result*)>& fields,
                    const std::function<void(const ::pg_result*, int row)>& row);

    // A COPY of rows into a table of the central database, PostgreSQL's fastest way in. The rows
    // go in COPY's text form: one line per row, values separated by tabs, \N for NULL, and a
    // backslash, tab, line feed or carriage return inside a value written \\, \t, \n, \r. They
    // are sent as the caller has them (add), so that the server takes them in while the caller
    // prepares the next ones; finish() waits for the server and returns the rows added. No other
    // statement runs on the connection in between. A copy not finished is abandoned and adds
    // nothing; inside an open transaction a failed copy is undone alone, as a failed statement
    // is. While a copy is open the connection is its own (platform/LockWait.h says what is
    // refused meanwhile). The table and column names are the program's own. Failures raise
    // DbException. Its rows and its end go without blocking the program: when the server does not
    // take them (a lock met, a server stalled), the wait is told to the hook and stoppable as any
    // statement's (the copy then fails with the cancel error and adds nothing); at most
    // kCopyUnsentBytes wait in the program to be sent.
    // `binary`: the rows go in COPY's binary form instead (the caller writes its header, its
    // rows and its trailer).
private:
    // One statement sent and its answer waited for (Exchange.h): the one place where the
    // program's statements reach the server.
    class Exchange;

public:
    class Copy {
    public:
        Copy(DbConnection& connection, const QString& table, const QStringList& columns, bool binary = false);
        ~Copy();
        Copy(const Copy&) = delete;
        Copy& operator=(const Copy&) = delete;
        void add(const QByteArray& rows);
        qint64 finish();
        static constexpr qint64 kCopyUnsentBytes = 256 * 1024;

    private:
        [[noreturn]] void fail(::pg_result* result, Exchange& exchange);
        void abandon();
        void closed();   // the copy no longer holds the connection
        // Whether the connection the copy began on is still there (not given up or opened anew).
        bool live() const;
        // Sends what libpq holds of the copy's data, waiting as for any answer (Exchange::flush).
        void flush();
        DbConnection& c_;
        ::pg_conn* conn_ = nullptr;
        int opening_ = 0;
        QString sql_;         // the COPY statement, for its error's words
        QString savepoint_;
        bool open_ = false;
        qint64 unsent_ = 0;   // bytes given to libpq since the last flush
    };

    // Begins the program's transaction. Transactions do not nest: a begin inside an open one,
    // inside one lost and not yet ended by its caller, or while the server's session is inside a
    // block the program did not open (a script's own BEGIN), raises DbException (SQLSTATE 25001)
    // and leaves the open one as it was (the program's commit would commit the script's rows).
    // The transaction is the program's for as long as its block is open on the server: until its
    // COMMIT or ROLLBACK was answered, or met a lost connection (which ends it too). One refused
    // before it was sent (begun while a statement waits, platform/LockWait.h, or stopped while it
    // waited for an earlier statement's cancel) raises its error and leaves the transaction open
    // and the program's: a later commit sends its COMMIT. A COMMIT the server answers ROLLBACK
    // raises DbException (SQLSTATE 40000).
    // Inside the program's transaction, a statement whose text would end the server's block (COMMIT,
    // END, ROLLBACK, ABORT, PREPARE TRANSACTION) is refused, nothing sent (SQLSTATE 2D000): the
    // transaction ends through commitTransaction or rollbackTransaction only.
    void beginTransaction();
    // Before its COMMIT, a transaction that wrote notes its id (txid_current_if_assigned). A COMMIT
    // whose answer is lost with the connection raises the lost connection's error as any statement
    // does; the next opening of the connection (reconnect) asks the server whether that
    // transaction committed, and lostCommit() tells what it answered.
    void commitTransaction();
    void rollbackTransaction();
    // What became of the last COMMIT whose answer was lost (nothing when the last commit's answer
    // came): Saved or NotSaved as the server told on the connection opened after the loss;
    // NotKnown while the connection is not open again, or when the server could not tell. Forgotten
    // when the next transaction begins.
    enum class CommitOutcome { Saved, NotSaved, NotKnown };
    std::optional<CommitOutcome> lostCommit() const;
    // Ends the program's transaction for a caller that cannot try again (a scope left, the data
    // layer's cancel): rolled back; or, when its ROLLBACK did not go through (refused, or the
    // connection lost), the connection is given up, so that the server rolls the transaction back,
    // and DbException (ConnectionClosed, 3709) says so. Begun while a statement of the transaction
    // waits, the connection is given up once that statement is over, and what its caller still
    // does in the transaction fails as in a lost one (a commit or rollback asked meanwhile does not
    // end that loss). Begun while the transaction's own COMMIT waits, nothing is undone: the COMMIT
    // is on its way and tells its own outcome to its caller, and DbException (SQLSTATE 25000) says
    // so; while its own ROLLBACK waits, the transaction is being ended already. Either way the
    // transaction is over for the caller: nothing leaves the server's block open without an owner.
    void endTransaction();
    bool inTransaction() const { return inTransaction_; }
    // Whether the server's session is inside a transaction block, the program's or one a script
    // began itself with BEGIN (libpq's PQtransactionStatus: open, or aborted by a failed statement).
    bool inServerTransactionBlock() const;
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
    // Stores `entry` as the error list and raises it: the one way the connection raises an error.
    [[noreturn]] void raise(const DbErrorEntry& entry);

    // The table named in a foreign-key refusal is written as the schema spells it (unquoted names
    // reach the server folded to lower case): the table's comment when it is the table's name in
    // other letters, else the matching name of this list, else the server's name.
    // `schema` is the error's schema ("": the table visible on the search path).
    void setTableNames(const QStringList& names) { tableNames_ = names; }
    QString spelledTableName(const QString& serverName, const QString& schema = QString()) const;

    // Expires when the connection object is destroyed (recordsets that outlive it stop using it).
    std::weak_ptr<int> lifetimeToken() const { return alive_; }

private:
    // A cancel request on its way to the server, shared with the thread that sends it (Exchange.cpp).
    struct CancelRequest;
    struct Words {
        QString server, database, user, password;
    };

    // Turns a statement's failure (the driver's error, the server's fields, and how long the
    // statement waited for its answer) into the translator's error entry; the connection lost
    // becomes ConnectionClosed (3709). Every decision is taken from the SQLSTATE and the error's
    // fields (the server's messages may be in any language); a key refusal from `sql`'s kind too
    // (a row written whose parent is missing, or a parent row still in use).
    DbErrorEntry mapError(const class QSqlError& error, const ServerFields& fields, int waitedMs, const QString& sql);
    // The table a foreign-key refusal's constraint refers to (the parent's), as the schema spells
    // it; empty when it cannot be read.
    QString referencedTable(const ServerFields& fields) const;
    // A read of the catalog for an error's words, the error list kept as it is; nothing when it
    // cannot be read now (another statement in flight, the connection closed, a failure).
    std::optional<QSqlQuery> readCatalog(const QString& sql, const QVariantList& params) const;

    // The one frame of a statement of the caller's (run, selectRows): the connection checked, the
    // values checked, the statement's savepoint (inside a transaction), the statement sent and its
    // answer given to `read`, which raises the statement's failure (raiseFailure,
    // raiseRolledBack); the savepoint released after it, or undone when it failed or an exception
    // left `read`.
    void statement(const QString& sql, const QVariantList& params,
                   const std::function<void(Exchange& exchange, const QString& savepoint)>& read);
    // A statement run under its savepoint (inside a transaction); its last result, kept.
    QSqlQuery run(const QString& sql, const QVariantList& params = {});
    // A statement of the connection's own (BEGIN, COMMIT, a savepoint, ROLLBACK): its error raised;
    // its last result's command status returned. Not `stoppable`: the person cannot stop it
    // (a SAVEPOINT, RELEASE or ROLLBACK stopped would leave the server's block open, or aborted,
    // with nobody to end it).
    // `value` (when given) gets the first value of its last result.
    QByteArray runPlain(const QString& sql, bool stoppable = false, QByteArray* value = nullptr);
    // After an opening: what became of the transaction whose COMMIT's answer was lost.
    void resolveLostCommit();
    // Raises the error of a statement whose "?" marks are not as many as its values, or whose
    // values hold an invalid date and time.
    void checkValues(const QString& sql, const QVariantList& params);
    // A COMMIT answered ROLLBACK: raised as a failure.
    [[noreturn]] void raiseRolledBack(Exchange& exchange, const QString& savepoint);
    // A statement left by an exception that is not its own failure (the hook's, the reader's):
    // the rest of its answer read, its savepoint undone.
    void abandonStatement(Exchange& exchange, const QString& savepoint);
    // After a COMMIT or ROLLBACK of the program's transaction, answered, refused or lost: the
    // transaction is over once the server's session is out of its block, or gone.
    void transactionEnded();
    // The error of a failed statement (its result, taken), raised after the statement's savepoint
    // was undone; a deadlock inside the program's transaction ends that transaction.
    [[noreturn]] void raiseFailure(::pg_result* result, Exchange& exchange, const QString& savepoint,
                                   const QString& sql = QString());
    [[noreturn]] void raiseClosed();
    // A statement begun while the connection is busy with another (platform/LockWait.h).
    [[noreturn]] void raiseBusy();
    void checkUsable();              // raises the closed or lost-transaction error
    DbErrorEntry lostEntry() const;  // a statement of a lost transaction: why it was lost
    // Inside a transaction each statement runs under a savepoint of its own (its name; empty
    // outside a transaction), released after it, or rolled back first when it failed (undo).
    QString statementSavepoint();
    // The name of the next statement savepoint (empty outside a transaction), for a statement
    // that sends its SAVEPOINT itself (a COPY's start).
    QString nextSavepointName();
    void endStatementSavepoint(const QString& savepoint, bool undo);
    ::pg_conn* pgConnection() const;   // the driver's libpq connection, or nullptr
    // The connection made with `words`: the transaction's state is left as it is.
    void openWith(const Words& words);
    void markLost();
    // The line to the server taken by an exchange (Exchange.cpp): refused (platform/LockWait.h)
    // while another statement's answer is awaited, or while a COPY holds it but for the COPY's own
    // steps; raises the closed error when there is no connection. Taken with the cancel request
    // the server has not taken yet (of the statement before), given back with that of its own;
    // given back, the connection is given up when endTransaction() asked for it meanwhile.
    std::pair<::pg_conn*, std::shared_ptr<CancelRequest>> takeLine(bool copyStep);
    void giveBackLine(std::shared_ptr<CancelRequest> pendingCancel);
    // Whether a COPY holds the connection (Copy, while it is open).
    void holdForCopy(bool held) { copying_ = held; }
    // Closes the connection as lost (the server answered neither a statement nor its cancel).
    void dropAsLost();
    // The lock-wait hook, as an exchange tells it (DbConnection::setLockWaitHook).
    bool hasLockWaitHook() const { return bool(lockWaitHook_); }
    bool tellLockWait(bool waiting, int waitedMs) { return lockWaitHook_(waiting, waitedMs); }

    QString name_;
    std::optional<Words> words_;   // of the last open() of the central database
    // The server's own time zone and commit durability, read at open() (DbConnection.cpp).
    QString timeZone_, synchronousCommit_;
    bool inTransaction_ = false;
    bool transactionLost_ = false;   // lost with the connection, not yet ended by the caller
    // The program's COMMIT or ROLLBACK whose answer is awaited.
    enum class Ending { None, Committing, RollingBack } ending_ = Ending::None;
    // A COMMIT whose answer was lost: its transaction's id (empty when it wrote nothing), and what
    // the server told of it once asked.
    std::optional<CommitOutcome> lostCommit_;
    QByteArray lostCommitId_;
    int savepoint_ = 0;
    int openings_ = 0;
    int lockWait_ = kDefaultLockWaitSeconds * 1000;   // the open session's bound, for its message
    bool exchanging_ = false;                         // a statement's answer is awaited
    bool copying_ = false;                            // a COPY holds the connection
    std::shared_ptr<CancelRequest> pendingCancel_;    // not yet taken by the server
    QString lostWhy_;                                 // why the transaction was lost
    bool dropWhenFree_ = false;                       // give the connection up once the line is back
    LockWaitHook lockWaitHook_;
    QList<DbErrorEntry> errors_;
    QStringList tableNames_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace centraldb
