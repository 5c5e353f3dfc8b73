#pragma once
// Reading a statement's text as the server and its command-line client read it, the one reading
// every part of the program uses (the script window's statements, the recordset's shape, the
// error mapping's words, the bound values' marks): quoted texts ('...', E'...'), quoted names
// ("..."), dollar-quoted texts ($$...$$, $tag$...$tag$) and comments (-- and nested /* */) are no
// part of the statement's code; a statement ends at a semicolon of its code outside parentheses
// and outside the BEGIN ... END body of a CREATE FUNCTION or PROCEDURE (BEGIN ATOMIC).
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace centraldb {

// What a part of a statement's text is.
enum class SqlPart {
    Code,      // one character of the statement's code
    Quoted,    // a quoted text, quoted name or dollar-quoted text, its quotes included
    Comment,   // a comment
};

// Tells `at` of every part of `sql` in order: each character of code alone (`to` == `from` + 1),
// each quoted part and comment whole (`to` is the position after it, the text's end when it is
// not closed).
void scanSql(const QString& sql, const std::function<void(SqlPart part, qsizetype from, qsizetype to)>& at);

// One statement of a text: where it stands (`from` up to `to`, its semicolon left out) and its
// words in order: a word of its code in capitals, a quoted name with its quotes as written
// ("Mesa"), a quoted text as a lone ', and each other character of code but blanks alone (".",
// "(", ",").
struct SqlStatement {
    qsizetype from = 0, to = 0;
    QStringList words;
};

// The statements of the text in the order the server runs them; those holding nothing but blanks
// and comments are left out, as the server leaves them out. `wordsKept` (when not -1): each
// statement's words are kept up to that many (at least four), the rest read and dropped.
QList<SqlStatement> sqlStatements(const QString& sql, int wordsKept = -1);

// The first word of each statement of the text, in capitals ("" when it begins otherwise).
QStringList statementWords(const QString& sql);

// Whether a statement of the text ends the session's transaction block (COMMIT, END, ROLLBACK but
// to a savepoint, ABORT, PREPARE TRANSACTION).
bool endsTransactionBlock(const QString& sql);

// The text with what is not the statement's code masked, each character in its place: comments
// as blanks, quoted texts, quoted names and dollar-quoted texts as their first and last
// characters with 'x's between ("Mesa" as "xxxx"). A word found in it is a word of the code, and
// a quoted name is still a name.
QString codeMask(const QString& sql);

// Whether the text's first statement writes rows of `table` (the server's name of it: INSERT INTO,
// UPDATE, MERGE INTO or COPY ... FROM, also inside a WITH; the name compared without its schema,
// an unquoted one in any letter case): a key refusal there is of a row whose parent is missing,
// not of a parent still in use.
bool writesReferencingRow(const QString& sql, const QString& table);

// The statement with its "?" marks (those of its code) numbered $1, $2, ... as the server takes
// bound values; `marks` gets how many there were.
QString numberedMarks(const QString& sql, int* marks = nullptr);

}  // namespace centraldb
