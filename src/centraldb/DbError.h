#pragma once
// Database errors as the program's error translator sees them: the numbers ADO and the
// SQL Server provider would have given (see DbConnection for the mapping from PostgreSQL).
#include <QList>
#include <QString>
#include <stdexcept>

namespace platform {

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
constexpr int NativeUnlisted = 99999;            // a number the translator does not list
}  // namespace dberr

// One entry of the connection's error list.
struct DbErrorEntry {
    long number = 0;        // ADO / HRESULT number
    int nativeError = 0;    // SQL Server's native error number
    QString description;
    QString source;
    QString sqlState;
};

// The error a failed operation raises: its number, description and source.
struct DbError {
    long number = 0;
    QString description;
    QString source;
    bool isError() const { return number != 0; }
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

}  // namespace platform
