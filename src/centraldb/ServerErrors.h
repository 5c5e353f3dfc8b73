#pragma once
// The error mapping: a PostgreSQL error (its SQLSTATE and error fields, never its wording) turned
// into the numbers the program's translator works on (DbError.h), and the user's words for the
// errors of waiting (a lock, a deadlock, a cancel). DbConnection::mapError is defined here.
#include "centraldb/DbConnection.h"

#include <QSqlError>
#include <libpq-fe.h>

namespace centraldb {

extern const QString kPostgresSource;

// The error of a COMMIT the server answered ROLLBACK (its transaction had been aborted).
DbErrorEntry rolledBackEntry();
// What a statement's own COPY ... FROM STDIN, refused, says (rows come in through DbConnection::Copy).
QString copyFromStdinRefusedMessage();
// What a permission refused to a site's code that ran in the program's session (an event trigger)
// says: that it is the site's, the server's own message, and what the administrator can do.
QString siteStatementRefusedMessage(const QString& serverMessage);
// Whether the text's first statement is one that runs none of the program's own code (CREATE,
// DROP or ALTER: the program's are those of its temporary tables), so that code run inside it is
// the site's.
bool runsNoCodeOfTheProgram(const QString& sql);

// The error fields the server sent with a failed statement's result (none without a result).
ServerFields fieldsOf(const PGresult* result);
// The server's error of a statement run through libpq, as the driver would have reported it.
QSqlError serverError(PGconn* conn, const PGresult* result, const QString& driverText);
// The message of an error without fields (the driver's own): without the severity
// prefix, the DETAIL/HINT/CONTEXT lines and the "(SQLSTATE)" the driver appends.
QString primaryMessage(const QSqlError& error);

}  // namespace centraldb
