#pragma once
// Database errors as the program's error translator reads them: a number of the table below and,
// for a statement the server refused, the native number the translator tells the refusals by
// (DbConnection gives each PostgreSQL error its numbers from its SQLSTATE and error fields).
#include <QList>
#include <QString>
#include <stdexcept>
#include <utility>

namespace centraldb {

namespace dberr {
constexpr long NoCurrentRecord = 3021;           // BOF or EOF, or the current record was deleted
constexpr long ConnectionClosed = 3709;          // the connection is lost
constexpr long Unspecified = -2147467259;        // 0x80004005: generic failure, server unreachable
constexpr long LoginFailed = -2147217843;        // 0x80040E4D: authentication failure
constexpr long CommandError = -2147217900;       // 0x80040E14: the statement failed on the server
constexpr long IntegrityError = -2147217873;     // 0x80040E2F: integrity violation
constexpr long RowChanged = -2147217864;         // 0x80040E38: optimistic check failed
constexpr long InvalidArgument = 3001;           // a malformed argument (a find criterion)
constexpr long NotUpdatable = 3251;              // the recordset cannot write this change
constexpr long ItemNotFound = 3265;              // no field of that name or index
constexpr long ObjectClosed = 3704;              // the recordset is closed
constexpr int NativeDuplicateIndex = 2601;
constexpr int NativeDuplicateKey = 2627;
constexpr int NativeForeignKey = 547;
constexpr int NativeRaised = 50000;
constexpr int NativeLockTimeout = 1222;          // a lock another session holds: waited for up to the
                                                 // session's bound, or not waited for (NOWAIT)
constexpr int NativeDeadlock = 1205;             // the server broke a deadlock with another session there
constexpr int NativeCanceled = 3617;             // the statement was cancelled (by the person, while it waited)
constexpr int NativeUnlisted = 99999;            // a number the translator does not list
}  // namespace dberr

// One entry of the connection's error list. The facts the server sent with the error travel as
// fields: readers take the table or the constraint from here, never from the description.
struct DbErrorEntry {
    DbErrorEntry() = default;
    DbErrorEntry(long number, int nativeError, QString description, QString source, QString sqlState = QString())
        : number(number), nativeError(nativeError), description(std::move(description)), source(std::move(source)),
          sqlState(std::move(sqlState)) {}

    long number = 0;        // a number of dberr
    int nativeError = 0;    // the native number the translator tells the refusals by (dberr::Native...)
    QString description;
    QString source;
    QString sqlState;
    QString table;          // the table the error is about (of a foreign-key refusal: the
                            // referencing table, in the schema's spelling)
    QString constraint;     // the constraint that refused the row
    QString column;
};

// The error a failed operation raises: its number, description and source, and for a server
// error the facts of its entry (the native number, SQLSTATE, table, constraint, column).
struct DbError {
    DbError() = default;
    DbError(long number, QString description, QString source)
        : number(number), description(std::move(description)), source(std::move(source)) {}

    long number = 0;
    QString description;
    QString source;
    int nativeError = 0;
    QString sqlState;
    QString table;
    QString constraint;
    QString column;
    bool isError() const { return number != 0; }

    // The error of a failed statement whose entry is `entry`.
    static DbError of(const DbErrorEntry& entry) {
        DbError e(entry.number, entry.description, entry.source);
        e.nativeError = entry.nativeError;
        e.sqlState = entry.sqlState;
        e.table = entry.table;
        e.constraint = entry.constraint;
        e.column = entry.column;
        return e;
    }
};

// Thrown by Recordset and DbConnection operations that fail (the "On Error" path of callers).
class DbException : public std::runtime_error {
public:
    explicit DbException(DbError e)
        : std::runtime_error(e.description.toStdString()), error_(std::move(e)) {}
    const DbError& error() const { return error_; }

private:
    DbError error_;
};

}  // namespace centraldb
