#pragma once
// Reading a statement's text as the server reads it: quoted texts ('...', E'...'), quoted names
// ("..."), dollar-quoted texts ($$...$$, $tag$...$tag$) and comments (-- and nested /* */) are no
// part of the statement's code.
#include <QString>
#include <QStringList>
#include <functional>

namespace centraldb {

// Tells `at` of every character of `sql` outside comments: `quoted` for the first character of a
// quoted text, quoted name or dollar-quoted text (whose other characters are skipped), false for a
// character of the statement's code.
void scanSql(const QString& sql, const std::function<void(qsizetype i, bool quoted)>& at);

// The first word of each statement of the text, in capitals ("" when it begins otherwise), in the
// order the server runs them: the statements end at the semicolons of their code, those holding
// nothing but blanks and comments left out, as the server leaves them out. A semicolon inside the
// body of a CREATE FUNCTION or PROCEDURE (BEGIN ... END) does not end the statement, as in the
// server's own command-line client.
QStringList statementWords(const QString& sql);

// The text with what is not the statement's code masked, each character in its place: comments
// as blanks, quoted texts, quoted names and dollar-quoted texts as 'x's. A word found in it is a
// word of the code.
QString codeMask(const QString& sql);

// Whether the text's first statement writes rows of `table` (INSERT INTO, UPDATE, COPY ... FROM;
// the name compared without its schema and its letter case): a key refusal there is of a row
// whose parent is missing, not of a parent still in use.
bool writesReferencingRow(const QString& sql, const QString& table);

// The statement with its "?" marks (those of its code) numbered $1, $2, ... as the server takes
// bound values; `marks` gets how many there were.
QString numberedMarks(const QString& sql, int* marks = nullptr);

}  // namespace centraldb
