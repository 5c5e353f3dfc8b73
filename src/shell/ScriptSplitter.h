#pragma once
// Splits a SQL script into its statements at the semicolons that end them, as the PostgreSQL
// command-line client does: semicolons inside quoted texts ('...', E'...'), quoted names
// ("..."), dollar-quoted texts ($$...$$, $tag$...$tag$) and comments (-- and nested /* */) do
// not split. Statements holding nothing but blanks and comments are left out.
#include <QStringList>

namespace shell {

QStringList splitStatements(const QString& script);

}  // namespace shell
