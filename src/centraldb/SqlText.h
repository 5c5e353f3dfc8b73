#pragma once
// Reading a statement's text as the server reads it: quoted texts ('...', E'...'), quoted names
// ("..."), dollar-quoted texts ($$...$$, $tag$...$tag$) and comments (-- and nested /* */) are no
// part of the statement's code.
#include <QString>
#include <functional>

namespace centraldb {

// Tells `at` of every character of `sql` outside comments: `quoted` for the first character of a
// quoted text, quoted name or dollar-quoted text (whose other characters are skipped), false for a
// character of the statement's code.
void scanSql(const QString& sql, const std::function<void(qsizetype i, bool quoted)>& at);

// The statement with its "?" marks (those of its code) numbered $1, $2, ... as the server takes
// bound values; `marks` gets how many there were.
QString numberedMarks(const QString& sql, int* marks = nullptr);

}  // namespace centraldb
