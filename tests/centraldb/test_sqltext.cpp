// One reading of a statement's text for every use: where the script's statements end (the
// server runs each as the split gives it), the recordset's shape (its table, where a default
// ORDER BY goes, an update over a quoted table name) and the error mapping's words (a key refusal
// told by what the statement does, through COPY and WITH too).
#include "centraldb/DbConnection.h"
#include "centraldb/Recordset.h"
#include "centraldb/SqlText.h"
#include "support/DbFixture.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace centraldb;
using testsupport::failureOf;

namespace {

class SqlTextTest : public testsupport::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        exec("CREATE SCHEMA prueba");
        exec("CREATE TABLE prueba.Padre (ID int PRIMARY KEY, N int NOT NULL DEFAULT 0)");
        exec("CREATE TABLE prueba.\"Hijo Citado\" (ID int PRIMARY KEY, Padre int REFERENCES prueba.Padre, "
             "Nota text)");
        exec("INSERT INTO prueba.Padre VALUES (1, 0), (2, 0)");
        exec("INSERT INTO prueba.\"Hijo Citado\" VALUES (10, 1, 'z'), (11, 2, 'y')");
        con.open(testsupport::pgHost(), dbName(), testsupport::pgUser(), QString());
    }
    // Runs each statement of the text as the script window does, one at a time.
    void runSplit(const QString& text) {
        for (const SqlStatement& s : sqlStatements(text)) con.execute(text.mid(s.from, s.to - s.from));
    }
    DbConnection con{QStringLiteral("sqltext_test")};
};

TEST_F(SqlTextTest, OneReadingForTheScriptTheRecordsetAndTheRefusals) {
    const struct {
        const char* what;
        const char* text;
        QStringList firsts;
    } scripts[] = {
        {"a BEGIN ATOMIC body",
         "CREATE FUNCTION prueba.Uno(x int) RETURNS int LANGUAGE sql BEGIN ATOMIC SELECT CASE WHEN x > 0 THEN 1 ELSE 0 "
         "END; SELECT 1; END; SELECT prueba.Uno(1)",
         {"CREATE", "SELECT"}},
        {"a routine body in a replace",
         "create or replace procedure prueba.Dos() language sql begin atomic update prueba.Padre set N = N + 1; "
         "update prueba.Padre set N = N + 1; end; call prueba.Dos()",
         {"CREATE", "CALL"}},
        {"a rule's actions",
         "CREATE RULE Cuenta AS ON INSERT TO prueba.\"Hijo Citado\" DO ALSO (UPDATE prueba.Padre SET N = N + 1 WHERE "
         "ID = new.Padre; UPDATE prueba.Padre SET N = N + 10 WHERE ID = new.Padre); INSERT INTO prueba.\"Hijo Citado\" "
         "VALUES (12, 1, ';')",
         {"CREATE", "INSERT"}},
        {"a comment after a quote", "SELECT 'z'/* ; */FROM prueba.Padre; SELECT 1", {"SELECT", "SELECT"}},
        {"dollar quotes", "DO $x$BEGIN PERFORM 1; END$x$; SELECT $$;$$, 'a'';'", {"DO", "SELECT"}},
        {"a quoted table name", "SELECT * FROM prueba.\"Hijo Citado\"; END", {"SELECT", "END"}},
    };
    for (const auto& c : scripts) {
        SCOPED_TRACE(c.what);
        const QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(statementWords(text), c.firsts);
        if (QString::fromLatin1(c.what) != "a quoted table name") {
            EXPECT_EQ(failureOf([&] { runSplit(text); }).number, 0);
        }
    }
    EXPECT_EQ(scalar("SELECT string_agg(N::text, ',' ORDER BY ID) FROM prueba.Padre").toString(), "13,2");

    // The recordset: an ORDER BY after a quote and a comment is the statement's own (none added),
    // and a recordset over a quoted table name is updated.
    Recordset rs(&con);
    rs.open("SELECT ID, Nota FROM prueba.\"Hijo Citado\" WHERE Nota <> 'x'/* c */ORDER BY ID DESC");
    ASSERT_TRUE(rs.isOpen());
    EXPECT_EQ(rs.value("ID").toInt(), 12);
    rs.open("SELECT ID, Nota FROM prueba.\"Hijo Citado\" WHERE Nota = 'z'/* c */");
    ASSERT_TRUE(rs.isOpen());
    rs.setValue("Nota", QStringLiteral("nueva"));
    EXPECT_EQ(failureOf([&] { rs.update(); }).number, 0);
    EXPECT_EQ(scalar("SELECT Nota FROM prueba.\"Hijo Citado\" WHERE ID = 10").toString(), "nueva");

    exec("DROP RULE Cuenta ON prueba.\"Hijo Citado\"");   // a WITH cannot write through a rule
    // A key refusal is told by what the statement does: a row written whose parent is missing (an
    // INSERT, also inside a WITH, an UPDATE, a COPY), or a parent still in use (a DELETE).
    const struct {
        const char* text;
        bool parentMissing;
    } refusals[] = {
        {"INSERT INTO prueba.\"Hijo Citado\" VALUES (20, 99)", true},
        {"WITH v AS (SELECT 99 AS p) INSERT INTO prueba.\"Hijo Citado\" (ID, Padre) SELECT 21, p FROM v", true},
        {"/* ; */ UPDATE prueba.\"Hijo Citado\" SET Padre = 99 WHERE ID = 10", true},
        {"DELETE FROM prueba.Padre WHERE ID = 2", false},
        {"WITH d AS (DELETE FROM prueba.Padre WHERE ID = 2 RETURNING ID) SELECT * FROM d", false},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.text);
        const DbError e = failureOf([&] { con.execute(QString::fromLatin1(r.text)); });
        EXPECT_EQ(e.sqlState, "23503");
        EXPECT_EQ(e.nativeError, r.parentMissing ? dberr::NativeUnlisted : dberr::NativeForeignKey);
        EXPECT_EQ(e.description.contains("ya no existe"), r.parentMissing) << e.description.toStdString();
    }
    DbConnection::Copy copy(con, "prueba.\"Hijo Citado\"", {"ID", "Padre"});
    copy.add("30\t1\n31\t99\n");
    const DbError e = failureOf([&] { copy.finish(); });
    EXPECT_EQ(e.sqlState, "23503");
    EXPECT_EQ(e.nativeError, dberr::NativeUnlisted);
    EXPECT_TRUE(e.description.contains("ya no existe")) << e.description.toStdString();
    EXPECT_EQ(count("prueba.\"Hijo Citado\"", "ID >= 20"), 0);
}

}  // namespace
