#pragma once
// Splits a SQL script into its statements where the PostgreSQL command-line client ends them
// (centraldb::sqlStatements, the program's one reading of a statement's text): semicolons inside
// quoted texts ('...', E'...'), quoted names ("..."), dollar-quoted texts ($$...$$, $tag$...$tag$),
// comments (-- and nested /* */), parentheses (a rule's actions) and a routine's BEGIN ... END
// body do not split. Statements holding nothing but blanks and comments are left out.
#include <QStringList>

namespace shell {

QStringList splitStatements(const QString& script);

}  // namespace shell
