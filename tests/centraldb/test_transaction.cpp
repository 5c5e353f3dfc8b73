// A central transaction held by a scope: kept only when committed, undone however the scope is left,
// a failed commit told by its SQLSTATE, one made inside another refused, and the connection fit for
// the next transaction after each.
#include "centraldb/DbConnection.h"
#include "centraldb/Transaction.h"
#include "support/DbFixture.h"

#include <QDeadlineTimer>
#include <QThread>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <functional>
#include <chrono>
#include <signal.h>
#include <stdexcept>
#include <thread>

using namespace centraldb;
using testsupport::failureOf;

namespace {

class TransactionTest : public testsupport::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        exec("CREATE SCHEMA prueba");
        exec("CREATE TABLE prueba.Mesa (ID_Mesa int PRIMARY KEY)");
        // Checked only when the transaction commits: the commit itself fails.
        exec("CREATE TABLE prueba.Silla (ID_Silla int PRIMARY KEY, ID_Mesa int REFERENCES prueba.Mesa "
             "DEFERRABLE INITIALLY DEFERRED)");
        con.open(testsupport::pgHost(), dbName(), testsupport::pgUser(), QString());
    }
    QString tables() const {
        // The tables' keys: "<mesas>|<sillas>".
        return scalar("SELECT COALESCE((SELECT string_agg(ID_Mesa::text, ',' ORDER BY ID_Mesa) FROM prueba.Mesa), '') "
                      "|| '|' || COALESCE((SELECT string_agg(ID_Silla::text, ',' ORDER BY ID_Silla) FROM prueba.Silla), '')")
            .toString();
    }
    // The connection begins and commits a transaction of its own again.
    void expectUsable(int table) {
        Transaction next(con);
        con.execute(QStringLiteral("INSERT INTO prueba.Mesa VALUES (%1)").arg(table));
        next.commit();
        EXPECT_FALSE(con.inTransaction());
    }
    int sessionId() {
        QSqlQuery pid = con.select("SELECT pg_backend_pid()");
        return pid.next() ? pid.value(0).toInt() : 0;
    }
    void cutSession() { exec(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(sessionId())); }
    // Whether the server still has session `pid`, waited for (the server ends a session whose
    // connection was closed as soon as it reads the end, which it does at once when idle).
    bool sessionGone(int pid) const {
        const QDeadlineTimer bound(10000);
        while (scalar(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = %1").arg(pid)).toInt() > 0) {
            if (bound.hasExpired()) return false;
            QThread::msleep(20);
        }
        return true;
    }
    DbConnection con{QStringLiteral("transaction_test")};
};

TEST_F(TransactionTest, KeptOnlyWhenCommittedAndUndoneHoweverTheScopeIsLeft) {
    {
        Transaction t(con);
        EXPECT_TRUE(con.inTransaction());
        con.execute("INSERT INTO prueba.Mesa VALUES (1)");
        t.commit();
    }
    struct Case {
        const char* how;
        std::function<void(Transaction&)> leave;
    };
    const Case cases[] = {
        {"returns", [](Transaction&) {}},
        {"throws", [](Transaction&) { throw std::runtime_error("fuera"); }},
        {"rolls back", [](Transaction& t) { t.rollback(); }},
    };
    int table = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        try {
            Transaction t(con);
            con.execute(QStringLiteral("INSERT INTO prueba.Mesa VALUES (%1)").arg(table));
            c.leave(t);
        } catch (const std::runtime_error&) {
        }
        EXPECT_FALSE(con.inTransaction());
        EXPECT_EQ(tables(), "1|");
        expectUsable(++table);
        exec(QStringLiteral("DELETE FROM prueba.Mesa WHERE ID_Mesa=%1").arg(table));
    }
}

TEST_F(TransactionTest, AFailedCommitIsToldByItsSqlStateAndKeepsNothing) {
    DbError error;
    try {
        Transaction t(con);
        con.execute("INSERT INTO prueba.Mesa VALUES (2)");
        con.execute("INSERT INTO prueba.Silla VALUES (1, 99)");   // no table 99: refused at the commit
        t.commit();
        ADD_FAILURE() << "the commit did not fail";
    } catch (const DbException& e) {
        error = e.error();
    }
    EXPECT_EQ(error.sqlState, "23503");
    EXPECT_FALSE(con.inTransaction());
    EXPECT_EQ(tables(), "|");
    expectUsable(3);
    EXPECT_EQ(tables(), "3|");
}

// A transaction made inside an open one is refused (SQLSTATE 25001) and leaves it open: the outer one
// alone decides what is kept, whether it commits or rolls back after the refusal.
TEST_F(TransactionTest, ATransactionInsideAnOpenOneIsRefusedAndTheOuterOneGoesOn) {
    int table = 20;
    for (const bool commit : {false, true}) {
        SCOPED_TRACE(commit ? "the outer one commits" : "the outer one rolls back");
        {
            Transaction outer(con);
            con.execute(QStringLiteral("INSERT INTO prueba.Mesa VALUES (%1)").arg(++table));
            DbError error;
            try {
                Transaction inner(con);
                ADD_FAILURE() << "the inner transaction was begun";
                inner.commit();
            } catch (const DbException& e) {
                error = e.error();
            }
            EXPECT_EQ(error.sqlState, "25001");
            EXPECT_TRUE(con.inTransaction());
            con.execute(QStringLiteral("INSERT INTO prueba.Mesa VALUES (%1)").arg(++table));
            // Nothing of the outer transaction is seen by another session before it ends.
            EXPECT_EQ(tables(), "|");
            if (commit) outer.commit();
        }
        EXPECT_FALSE(con.inTransaction());
        EXPECT_EQ(tables(), commit ? "23,24|" : "|");
    }
    expectUsable(30);
}

// A COMMIT or ROLLBACK begun while a statement of the transaction waits (from the hook) is refused,
// SQLSTATE 55006, and leaves the transaction the program's: the statement's caller goes on in it
// and its commit commits (the rows there for another session, no block left open on the server).
TEST_F(TransactionTest, ACommitOrRollbackDuringAWaitLeavesTheTransactionToItsCaller) {
    QSqlQuery pid = con.select("SELECT pg_backend_pid()");
    ASSERT_TRUE(pid.next());
    const QString session = pid.value(0).toString();
    Transaction t(con);
    con.execute("INSERT INTO prueba.Mesa VALUES (60)");
    QStringList refused;
    con.setLockWaitHook([&](bool waiting, int waitedMs) {
        if (!waiting || waitedMs < 200 || !refused.isEmpty()) return false;
        refused << failureOf([&] { con.commitTransaction(); }).sqlState;
        refused << failureOf([&] { con.rollbackTransaction(); }).sqlState;
        refused << QString::number(con.inTransaction());
        return false;
    });
    con.execute("SELECT pg_sleep(0.6)");
    con.setLockWaitHook({});
    EXPECT_EQ(refused, (QStringList{"55006", "55006", "1"}));
    EXPECT_TRUE(con.inTransaction());
    EXPECT_EQ(failureOf([&] { con.execute("INSERT INTO prueba.Mesa VALUES (60)"); }).sqlState, "23505");   // undone alone
    con.execute("INSERT INTO prueba.Mesa VALUES (61)");
    EXPECT_EQ(tables(), "|");
    t.commit();
    EXPECT_FALSE(con.inTransaction());
    EXPECT_EQ(tables(), "60,61|");
    EXPECT_EQ(scalar(QStringLiteral("SELECT state FROM pg_stat_activity WHERE pid = %1").arg(session)).toString(), "idle");
    expectUsable(62);
}

// The session ends under an open transaction: leaving the scope raises nothing, and once the connection
// is open again its next transaction is a real one (not still the lost one, refusing the commit).
TEST_F(TransactionTest, ATransactionLostWithTheSessionEndsWithItsScope) {
    {
        Transaction t(con);
        QSqlQuery pid = con.select("SELECT pg_backend_pid()");
        ASSERT_TRUE(pid.next());
        exec(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid.value(0).toInt()));
        EXPECT_THROW(con.execute("INSERT INTO prueba.Mesa VALUES (4)"), DbException);
    }
    con.reconnect();
    {
        Transaction t(con);
        con.execute("INSERT INTO prueba.Mesa VALUES (5)");
        // Still inside the transaction: another session does not see the row yet.
        EXPECT_EQ(tables(), "|");
        t.commit();
    }
    EXPECT_EQ(tables(), "5|");
}

// A COMMIT or ROLLBACK that meets a lost connection is the first to learn of the loss: it says so,
// and it still ends the program's transaction (the next one begins once the connection is back).
TEST_F(TransactionTest, ACommitOrRollbackThatMeetsALostConnectionEndsTheTransaction) {
    const std::function<void(Transaction&)> ends[] = {
        [](Transaction& t) { t.commit(); },
        [](Transaction& t) { t.rollback(); },
    };
    int table = 40;
    for (const auto& end : ends) {
        {
            Transaction t(con);
            con.execute(QStringLiteral("INSERT INTO prueba.Mesa VALUES (%1)").arg(table));
            QSqlQuery pid = con.select("SELECT pg_backend_pid()");
            ASSERT_TRUE(pid.next());
            exec(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid.value(0).toInt()));
            try {
                end(t);
                ADD_FAILURE() << "ended on a lost connection";
            } catch (const DbException& e) {
                EXPECT_EQ(e.error().number, dberr::ConnectionClosed);
            }
            EXPECT_FALSE(con.inTransaction());
        }
        con.reconnect();
        expectUsable(table + 1);
        table += 10;
    }
    EXPECT_EQ(tables(), "41,51|");
}

// A transaction lost with its session stays lost for its caller through a reconnect that fails and
// one that succeeds: what it still does fails with the loss's words, nothing of it stored on its
// own, and its commit fails without sending anything. Once the caller ended it, the next one works.
TEST_F(TransactionTest, ALostTransactionStaysLostThroughReconnectsUntilItsCallerEndsIt) {
    for (const bool commit : {true, false}) {
        SCOPED_TRACE(commit ? "the caller commits" : "the caller rolls back");
        {
            Transaction t(con);
            con.execute("INSERT INTO prueba.Mesa VALUES (1)");
            cutSession();
            EXPECT_EQ(failureOf([&] { con.execute("INSERT INTO prueba.Mesa VALUES (2)"); }).number,
                      dberr::ConnectionClosed);
            testsupport::adminExec(QStringLiteral("ALTER DATABASE %1 ALLOW_CONNECTIONS false").arg(dbName()));
            const DbError refused = failureOf([&] { con.reconnect(); });
            testsupport::adminExec(QStringLiteral("ALTER DATABASE %1 ALLOW_CONNECTIONS true").arg(dbName()));
            EXPECT_NE(refused.number, 0);
            con.reconnect();
            const DbError after = failureOf([&] { con.execute("INSERT INTO prueba.Mesa VALUES (3)"); });
            EXPECT_EQ(after.sqlState, "08006");
            EXPECT_TRUE(after.description.contains("se perdió con la conexión")) << after.description.toStdString();
            EXPECT_EQ(failureOf([&] { con.beginTransaction(); }).sqlState, "25001");
            if (commit) {
                EXPECT_EQ(failureOf([&] { t.commit(); }).description, after.description);
            }
        }
        EXPECT_EQ(tables(), "|");
        expectUsable(commit ? 10 : 11);
        exec("DELETE FROM prueba.Mesa");
    }
}

// A scope rolled back from code run during a wait of one of its own statements (its ROLLBACK cannot
// go then) gives the connection up once that statement is over, and says so: the server rolls the
// transaction back, its session ends, and what the statement's caller still does in it fails, never
// written on its own. Nothing is left open on the server without an owner.
TEST_F(TransactionTest, AScopeRolledBackDuringAWaitGivesTheConnectionUp) {
    const int session = sessionId();
    {
        Transaction t(con);
        con.execute("INSERT INTO prueba.Mesa VALUES (70)");
        DbError said;
        con.setLockWaitHook([&](bool waiting, int waitedMs) {
            if (waiting && waitedMs >= 200 && said.number == 0) said = failureOf([&] { t.rollback(); });
            return false;
        });
        EXPECT_EQ(failureOf([&] { con.execute("SELECT pg_sleep(0.6)"); }).number, 0);
        con.setLockWaitHook({});
        EXPECT_EQ(said.sqlState, "25000");
        EXPECT_TRUE(said.description.contains("se cerrará la conexión")) << said.description.toStdString();
        EXPECT_FALSE(con.isOpen());
        EXPECT_EQ(failureOf([&] { con.execute("INSERT INTO prueba.Mesa VALUES (71)"); }).sqlState, "08006");
    }
    EXPECT_TRUE(sessionGone(session));
    EXPECT_EQ(tables(), "|");
    EXPECT_FALSE(con.inTransaction());
    con.reconnect();
    expectUsable(72);
    EXPECT_EQ(tables(), "72|");
}

// A transaction's outcome is told as the server holds it in every order of ends, waits and hooks:
// - a scope rolled back during the wait of its own COMMIT undoes nothing and says so: the COMMIT
//   stores and tells its success;
// - a commit or rollback asked during the wait of a statement whose transaction was ended
//   meanwhile does not end the loss: that statement's caller cannot commit with success;
// - a hook that throws during a scope's ROLLBACK goes no further than the scope's end;
// - a text that would end the program's transaction is refused, nothing sent, and the
//   transaction goes on.
TEST_F(TransactionTest, AnEndIsToldAsTheServerHoldsItInEveryOrder) {
    // A COMMIT that waits: a deferred trigger sleeps as the transaction commits.
    exec("CREATE FUNCTION prueba.Lenta() RETURNS trigger LANGUAGE plpgsql AS "
         "'BEGIN PERFORM pg_sleep(0.6); RETURN NULL; END'");
    exec("CREATE CONSTRAINT TRIGGER Lenta AFTER INSERT ON prueba.Silla DEFERRABLE INITIALLY DEFERRED "
         "FOR EACH ROW EXECUTE FUNCTION prueba.Lenta()");
    {
        SCOPED_TRACE("rolled back during its own COMMIT");
        Transaction t(con);
        con.execute("INSERT INTO prueba.Mesa VALUES (1)");
        con.execute("INSERT INTO prueba.Silla VALUES (1, 1)");
        DbError said;
        con.setLockWaitHook([&](bool waiting, int waitedMs) {
            if (waiting && waitedMs >= 200 && said.sqlState.isEmpty()) said = failureOf([&] { t.rollback(); });
            return false;
        });
        EXPECT_EQ(failureOf([&] { con.commitTransaction(); }).number, 0);
        con.setLockWaitHook({});
        EXPECT_EQ(said.sqlState, "25000");
        EXPECT_FALSE(said.description.contains("No se guardó nada")) << said.description.toStdString();
        EXPECT_FALSE(con.inTransaction());
        EXPECT_EQ(tables(), "1|1");
        exec("DELETE FROM prueba.Silla; DELETE FROM prueba.Mesa");
    }
    con.reconnect();
    const std::function<void()> secondEnds[] = {[&] { con.commitTransaction(); }, [&] { con.rollbackTransaction(); }};
    for (const auto& second : secondEnds) {
        SCOPED_TRACE("a second end during the wait");
        Transaction t(con);
        con.execute("INSERT INTO prueba.Mesa VALUES (2)");
        bool ended = false;
        con.setLockWaitHook([&](bool waiting, int waitedMs) {
            if (!waiting || waitedMs < 200 || ended) return false;
            ended = true;
            failureOf([&] { con.endTransaction(); });
            failureOf(second);
            return false;
        });
        con.execute("SELECT pg_sleep(0.6)");
        con.setLockWaitHook({});
        EXPECT_TRUE(ended);
        // The waiting statement's caller goes on and commits: told that nothing was kept.
        EXPECT_NE(failureOf([&] { con.execute("INSERT INTO prueba.Mesa VALUES (3)"); }).number, 0);
        EXPECT_EQ(failureOf([&] { t.commit(); }).sqlState, "08006");
        EXPECT_EQ(tables(), "|");
        con.reconnect();
    }
    {
        SCOPED_TRACE("a hook that throws during the scope's ROLLBACK");
        std::thread resume;
        {
            Transaction t(con);
            con.execute("INSERT INTO prueba.Mesa VALUES (4)");
            const pid_t backend = pid_t(sessionId());
            con.setLockWaitHook([](bool waiting, int) -> bool {
                if (waiting) throw std::runtime_error("fuera");
                return false;
            });
            // The scope's ROLLBACK waits for a server stopped for a while.
            ASSERT_EQ(::kill(backend, SIGSTOP), 0);
            resume = std::thread([backend] {
                std::this_thread::sleep_for(std::chrono::milliseconds(800));
                ::kill(backend, SIGCONT);
            });
        }
        resume.join();
        con.setLockWaitHook({});
        EXPECT_FALSE(con.inTransaction());
        EXPECT_EQ(tables(), "|");
    }
    {
        SCOPED_TRACE("a text that would end the transaction");
        if (!con.isOpen()) con.reconnect();
        Transaction t(con);
        con.execute("INSERT INTO prueba.Mesa VALUES (5)");
        const char* texts[] = {"ROLLBACK", "commit", "END", "ABORT", "PREPARE TRANSACTION 'x'", "SELECT 1; COMMIT",
                               "/* fin */ rollback work", "COMMIT AND CHAIN"};
        for (const char* text : texts) {
            const DbError e = failureOf([&] { con.execute(QString::fromLatin1(text)); });
            EXPECT_EQ(e.sqlState, "2D000") << text;
        }
        con.execute("SAVEPOINT propio; ROLLBACK TO SAVEPOINT propio");   // stays inside
        EXPECT_TRUE(con.inServerTransactionBlock());
        con.execute("INSERT INTO prueba.Mesa VALUES (6)");
        EXPECT_EQ(tables(), "|");
        t.commit();
        EXPECT_EQ(tables(), "5,6|");
    }
}

}  // namespace
