// Splitting a script into statements the way the PostgreSQL command-line client does.
#include "ShellFixture.h"

#include "shell/ScriptSplitter.h"

#include <gtest/gtest.h>

// The cases pin down which semicolons end a statement. Inside single quotes, doubled quotes,
// quoted identifiers, dollar-quoted bodies, comments, BEGIN ATOMIC bodies and parentheses, a
// semicolon does not end one. Statements come back trimmed, and pieces that hold only blanks or a
// trailing comment are dropped.
TEST(ScriptSplitter, SemicolonsEndStatementsOnlyOutsideQuotesAndComments) {
    // Holds one input script and the exact list of statements it must split into.
    struct Case {
        QString script;
        QStringList statements;
    };
    // Backslash escapes only in E'' strings. In 'a\\' the backslash is literal, so the quote after
    // it closes the string. $1 and a$b open no dollar quote.
    const QList<Case> cases = {
        {"SELECT 1", {"SELECT 1"}},
        {"SELECT 1;  SELECT 2 ;\n", {"SELECT 1", "SELECT 2"}},
        {"SELECT 'a;b', 'it''s;'; SELECT 2", {"SELECT 'a;b', 'it''s;'", "SELECT 2"}},
        {"SELECT E'\\';x'; SELECT 2", {"SELECT E'\\';x'", "SELECT 2"}},
        {"SELECT 'a\\'; SELECT 2", {"SELECT 'a\\'", "SELECT 2"}},
        {"SELECT \"a;\"\"b\" FROM t; SELECT 2", {"SELECT \"a;\"\"b\" FROM t", "SELECT 2"}},
        {"DO $$BEGIN PERFORM 1; END$$; SELECT $f$;$f$", {"DO $$BEGIN PERFORM 1; END$$", "SELECT $f$;$f$"}},
        {"SELECT $1; SELECT a$b; SELECT 3", {"SELECT $1", "SELECT a$b", "SELECT 3"}},
        {"-- nota; sin efecto\nSELECT 1; -- fin;", {"-- nota; sin efecto\nSELECT 1"}},
        {"/* uno; /* dos; */ tres; */ SELECT 1;", {"/* uno; /* dos; */ tres; */ SELECT 1"}},
        {"CREATE FUNCTION f() RETURNS int LANGUAGE sql BEGIN ATOMIC SELECT 1; SELECT 2; END; SELECT f()",
         {"CREATE FUNCTION f() RETURNS int LANGUAGE sql BEGIN ATOMIC SELECT 1; SELECT 2; END", "SELECT f()"}},
        {"CREATE RULE r AS ON INSERT TO t DO ALSO (DELETE FROM u; NOTIFY t); SELECT 1",
         {"CREATE RULE r AS ON INSERT TO t DO ALSO (DELETE FROM u; NOTIFY t)", "SELECT 1"}},
        {"SELECT 'z'/* ; */; SELECT 2", {"SELECT 'z'/* ; */", "SELECT 2"}},
        {" ; ;\n", {}},
        {"", {}},
    };
    // The failing case's script is streamed into the message, so the report names which input went
    // wrong.
    for (const Case& c : cases) EXPECT_EQ(shell::splitStatements(c.script), c.statements) << c.script.toStdString();
}
