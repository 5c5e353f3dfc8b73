// PostgreSQL errors reach the program with the numbers its translator works on.
#include "centraldb/DbConnection.h"
#include "centraldb/Recordset.h"
#include "support/DbFixture.h"
#include "support/ScopedEnv.h"

#include <QDate>
#include <QElapsedTimer>
#include <QSettings>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <future>
#include <gtest/gtest.h>
#include <thread>

using namespace centraldb;
using testsupport::failureOf;

namespace {

// The translator's cut: from 8 characters after the first comma up to the next comma.
QString translatorTableCut(const QString& description) {
    QString part = description.mid(description.indexOf(u',') + 8);
    const int comma = part.indexOf(u',');
    return comma >= 0 ? part.left(comma) : part;
}

class DbConnectionTest : public testsupport::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        exec("CREATE SCHEMA prueba");
        exec("SET search_path = prueba, public");
            exec("CREATE TABLE Grupo_Trabajo (ID_Grupo int PRIMARY KEY, Nombre text UNIQUE)");
        exec("CREATE TABLE EmpleadosXGrupo (ID_Empleado int, ID_Grupo int REFERENCES Grupo_Trabajo, "
             "PRIMARY KEY (ID_Empleado, ID_Grupo))");
        exec("INSERT INTO Grupo_Trabajo VALUES (1, 'Meseros'); INSERT INTO EmpleadosXGrupo VALUES (7, 1)");
        exec("CREATE FUNCTION Falla(t text) RETURNS void LANGUAGE plpgsql AS "
             "$$BEGIN RAISE EXCEPTION 'La fecha %, no es valida', t; END$$");
        exec("COMMENT ON TABLE EmpleadosXGrupo IS 'EmpleadosXGrupo'");    // the schema's spelling
        con.open(testsupport::pgHost(), dbName(), testsupport::pgUser(), QString());
        con.execute("SET search_path = prueba, public");
    }
    DbConnection con{QStringLiteral("map_test")};
};

TEST_F(DbConnectionTest, StatementErrorsTakeTheTranslatorsNumbers) {
    struct Case { const char* sql; long number; int native; QString description; };
    const Case cases[] = {
        {"INSERT INTO Grupo_Trabajo VALUES (1, 'Otro')", dberr::IntegrityError, dberr::NativeDuplicateKey, {}},
        {"INSERT INTO Grupo_Trabajo VALUES (2, 'Meseros')", dberr::IntegrityError, dberr::NativeDuplicateIndex, {}},
        {"DELETE FROM Grupo_Trabajo", dberr::IntegrityError, dberr::NativeForeignKey, {}},
        // A row whose parent is missing (another station deleted it) is no parent in use.
        {"INSERT INTO EmpleadosXGrupo VALUES (8, 99)", dberr::IntegrityError, dberr::NativeUnlisted,
         "No se pudo guardar: el registro de la tabla Grupo_Trabajo al que se refiere ya no existe (otra estación "
         "pudo haberlo borrado). No se guardó este cambio."},
        {"UPDATE EmpleadosXGrupo SET ID_Grupo = 99", dberr::IntegrityError, dberr::NativeUnlisted, {}},
        {"SELECT * FROM Falla('31/02/2026')", dberr::CommandError, dberr::NativeRaised,
         "La fecha 31/02/2026, no es valida"},
        {"SELEC 1", dberr::CommandError, dberr::NativeUnlisted, {}},
    };
    con.setTableNames({QStringLiteral("Grupo_Trabajo")});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        const DbError e = failureOf([&] { con.execute(c.sql); });
        EXPECT_EQ(e.number, c.number);
        ASSERT_EQ(con.errors().size(), 1);
        EXPECT_EQ(con.errors()[0].nativeError, c.native);
        EXPECT_EQ(con.errors()[0].description, e.description);
        EXPECT_FALSE(e.description.contains("ERROR:"));
        if (!c.description.isEmpty()) {
            EXPECT_EQ(e.description, c.description);
        }
        EXPECT_EQ(e.nativeError, c.native);
        EXPECT_EQ(e.sqlState, con.errors()[0].sqlState);
        if (c.native == dberr::NativeForeignKey) {
            EXPECT_EQ(translatorTableCut(e.description), "EmpleadosXGrupo");
            EXPECT_EQ(con.errors()[0].table, "EmpleadosXGrupo");   // the schema's spelling, as a field
            EXPECT_EQ(e.table, "EmpleadosXGrupo");
            EXPECT_EQ(e.constraint, con.errors()[0].constraint);
            EXPECT_FALSE(e.constraint.isEmpty());
        }
        if (e.sqlState == "23503" && c.native != dberr::NativeForeignKey) {
            EXPECT_EQ(e.table, "Grupo_Trabajo");   // the parent's
            EXPECT_EQ(e.number, dberr::IntegrityError);
        }
        if (c.native == dberr::NativeDuplicateKey) {
            EXPECT_EQ(e.sqlState, "23505");
            EXPECT_EQ(e.constraint, "grupo_trabajo_pkey");
            EXPECT_EQ(e.table, "grupo_trabajo");
        }
    }
    EXPECT_EQ(count("Grupo_Trabajo"), 1);

    // A lock another session holds (refused at once here, NOWAIT; after the session's bound
    // otherwise): known by its SQLSTATE and said in Spanish, whatever language the server speaks,
    // never as a wait of the bound's seconds that did not happen.
    testsupport::OtherSession other(dbName());
    other.exec("SELECT 1 FROM prueba.Grupo_Trabajo FOR UPDATE");
    const DbError locked = failureOf([&] { con.execute("SELECT 1 FROM Grupo_Trabajo FOR UPDATE NOWAIT"); });
    EXPECT_EQ(locked.number, dberr::CommandError);
    EXPECT_EQ(locked.nativeError, dberr::NativeLockTimeout);
    EXPECT_EQ(locked.sqlState, "55P03");
    EXPECT_EQ(locked.description, DbConnection::lockRefusedMessage());
}

// A site's event trigger (a log of the changes to the structure) fires for the program's temporary
// tables in the program's session: a permission it is refused there is said as the site's
// statement, with the server's words and what the administrator can do. A permission refused
// inside one of the program's own statements that runs code (a function) keeps the server's words.
TEST_F(DbConnectionTest, APermissionRefusedToASitesEventTriggerIsSaidAsTheSites) {
    exec("CREATE FUNCTION prueba.Rehusa() RETURNS void LANGUAGE plpgsql AS "
         "$$BEGIN RAISE EXCEPTION 'permiso denegado a la tabla x' USING ERRCODE = '42501'; END$$");
    exec("CREATE FUNCTION prueba.auditoria() RETURNS event_trigger LANGUAGE plpgsql AS "
         "$$BEGIN RAISE EXCEPTION 'permiso denegado al esquema auditoria' USING ERRCODE = '42501'; END$$");
    exec("CREATE EVENT TRIGGER auditoria ON ddl_command_start EXECUTE FUNCTION prueba.auditoria()");
    struct Case { const char* sql; bool sites; };
    const Case cases[] = {
        {"CREATE TEMP TABLE pg_temp.Tmp_Reporte_1 (n integer)", true},
        {"DROP TABLE IF EXISTS pg_temp.Tmp_Reporte_1", true},
        {"SELECT prueba.Rehusa()", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        const DbError e = failureOf([&] { con.execute(c.sql); });
        EXPECT_EQ(e.number, dberr::CommandError);
        EXPECT_EQ(e.nativeError, dberr::NativeUnlisted);
        EXPECT_EQ(e.sqlState, "42501");
        EXPECT_EQ(e.description.startsWith("Una orden del sitio, que no es del programa"), c.sites)
            << e.description.toStdString();
        EXPECT_TRUE(e.description.contains(c.sites ? "permiso denegado al esquema auditoria"
                                                   : "permiso denegado a la tabla x"));
    }
    exec("DROP EVENT TRIGGER auditoria");
}

// A statement that waits for another session's lock is sent once and waited for on the socket,
// the hook told at each look and once more when the statement is over: up to the whole bound
// (then the lock's error, said with the whole bound), or until the lock is let go (then its rows,
// and no error left behind). The same for a plain statement and a recordset's (read as the server
// sends it).
TEST_F(DbConnectionTest, AWaitForALockIsToldWhileTheStatementIsSentOnce) {
    QTemporaryDir dir;
    QSettings(dir.filePath("kavro.ini"), QSettings::IniFormat).setValue("Database/LockTimeout", "1");
    const testsupport::ScopedEnv settings("KAVRO_SETTINGS", dir.filePath("kavro.ini").toLocal8Bit());
    DbConnection program(QStringLiteral("waits"));
    ASSERT_EQ(failureOf([&] { program.open(testsupport::pgHost(), dbName(), testsupport::pgUser(), QString()); }).number, 0);
    const QString sql = QStringLiteral("SELECT Nombre FROM prueba.Grupo_Trabajo");
    struct Way {
        const char* what;
        std::function<int()> rows;
    };
    const Way ways[] = {
        {"a statement", [&] {
             QSqlQuery q = program.select(sql);
             int n = 0;
             while (q.next()) ++n;
             return n;
         }},
        {"a recordset", [&] {
             Recordset rs(&program);
             rs.open(sql);
             return rs.recordCount();
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        testsupport::OtherSession other(dbName());
        QList<bool> told;
        QList<int> waited;
        bool letGo = false;
        program.setLockWaitHook([&](bool waiting, int waitedMs) {
            told << waiting;
            waited << waitedMs;
            if (waiting && letGo) other.end();
            return false;
        });
        other.exec("LOCK TABLE prueba.Grupo_Trabajo IN ACCESS EXCLUSIVE MODE");
        const DbError e = failureOf([&] { way.rows(); });
        EXPECT_EQ(e.nativeError, dberr::NativeLockTimeout);
        EXPECT_EQ(e.description, DbConnection::lockWaitMessage(1000));
        ASSERT_GE(told.size(), 2);
        EXPECT_EQ(told.count(true), told.size() - 1);
        EXPECT_FALSE(told.last());
        EXPECT_GE(waited.last(), 1000);
        EXPECT_TRUE(std::is_sorted(waited.begin(), waited.end()));

        told.clear();
        letGo = true;
        other.exec("LOCK TABLE prueba.Grupo_Trabajo IN ACCESS EXCLUSIVE MODE");
        program.clearErrors();
        EXPECT_EQ(way.rows(), 1);
        EXPECT_EQ(told, (QList<bool>{true, false}));
        EXPECT_TRUE(program.errors().isEmpty());
    }
    QSqlQuery bound = program.select("SELECT current_setting('lock_timeout')");
    ASSERT_TRUE(bound.next());
    EXPECT_EQ(bound.value(0).toString(), "1s");
}

// A statement that did work before it waited is not sent again by its wait: what it wrote (a
// trigger's row, a sequence's number) is written once; also a procedure that commits in its body
// before it waits. Outside a transaction and inside one; the lock let go after a wait of more
// than a second, past the server's deadlock_timeout.
TEST_F(DbConnectionTest, AStatementThatWorkedAndThenWaitedRunsOnce) {
    exec("CREATE TABLE prueba.Mov (n bigint); CREATE TABLE prueba.Huella (n bigint); "
         "CREATE TABLE prueba.Meta (id int PRIMARY KEY); INSERT INTO prueba.Meta VALUES (1); "
         "CREATE SEQUENCE prueba.folio");
    exec("CREATE FUNCTION prueba.huella() RETURNS trigger LANGUAGE plpgsql AS "
         "$$BEGIN INSERT INTO prueba.Huella VALUES (NEW.n); RETURN NEW; END$$");
    exec("CREATE TRIGGER huella AFTER INSERT ON prueba.Mov FOR EACH ROW EXECUTE FUNCTION prueba.huella()");
    exec("CREATE FUNCTION prueba.trabaja() RETURNS void LANGUAGE plpgsql AS "
         "$$BEGIN INSERT INTO prueba.Mov VALUES (nextval('prueba.folio')); "
         "PERFORM 1 FROM prueba.Meta WHERE id = 1 FOR UPDATE; END$$");
    exec("CREATE PROCEDURE prueba.paso() LANGUAGE plpgsql AS "
         "$$BEGIN INSERT INTO prueba.Mov VALUES (nextval('prueba.folio')); COMMIT; "
         "PERFORM 1 FROM prueba.Meta WHERE id = 1 FOR UPDATE; END$$");
    struct Case {
        const char* what;
        const char* sql;
        bool inTransaction;
    };
    const Case cases[] = {
        {"a function", "SELECT prueba.trabaja()", false},
        {"a function inside a transaction", "SELECT prueba.trabaja()", true},
        {"a procedure that commits", "CALL prueba.paso()", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        exec("TRUNCATE prueba.Mov, prueba.Huella; ALTER SEQUENCE prueba.folio RESTART");
        testsupport::OtherSession other(dbName());
        other.exec("SELECT 1 FROM prueba.Meta WHERE id = 1 FOR UPDATE");
        int looks = 0;
        con.setLockWaitHook([&](bool waiting, int waitedMs) {
            if (waiting) ++looks;
            if (waiting && waitedMs >= 1500) other.end();
            return false;
        });
        if (c.inTransaction) con.beginTransaction();
        EXPECT_EQ(failureOf([&] { con.execute(c.sql); }).number, 0);
        if (c.inTransaction) con.commitTransaction();
        con.setLockWaitHook({});
        EXPECT_GE(looks, 2);
        EXPECT_EQ(count("prueba.Mov"), 1);
        EXPECT_EQ(count("prueba.Huella"), 1);
        EXPECT_EQ(scalar("SELECT last_value FROM prueba.folio").toInt(), 1);
    }
}

// Two stations, each in its transaction, take two rows in opposite order: the server finds the
// deadlock (the session's bound is far longer than its deadlock_timeout), one is told of it in
// Spanish within 3 s and keeps nothing, and the other commits.
TEST_F(DbConnectionTest, ADeadlockIsToldAndTheOtherStationCommits) {
    exec("CREATE TABLE prueba.Par (id int PRIMARY KEY, n int); INSERT INTO prueba.Par VALUES (1, 0), (2, 0)");
    struct Outcome {
        DbError error;
        qint64 ms = 0;
        bool committed = false;
    };
    // Row `first` taken (then `took` told), then row `second`, then the commit.
    const auto station = [](DbConnection& c, int first, int second, std::promise<void>* took,
                            std::future<void>* taken) {
        Outcome o;
        c.beginTransaction();
        c.execute(QStringLiteral("UPDATE prueba.Par SET n = n + %1 WHERE id = %2").arg(first * 10).arg(first));
        if (took) took->set_value();
        if (taken) taken->wait();
        QElapsedTimer clock;
        clock.start();
        o.error = failureOf([&] {
            c.execute(QStringLiteral("UPDATE prueba.Par SET n = n + %1 WHERE id = %2").arg(first * 10).arg(second));
            c.commitTransaction();
            o.committed = true;
        });
        o.ms = clock.elapsed();
        if (!o.committed) c.rollbackTransaction();
        return o;
    };
    // Each station takes its first row and, once the other took its own, asks for the other's.
    std::promise<void> firstTook, secondTook;
    std::future<void> firstTaken = firstTook.get_future(), secondTaken = secondTook.get_future();
    Outcome second;
    std::thread other([&] {
        DbConnection c(QStringLiteral("second_station"));
        c.open(testsupport::pgHost(), dbName(), testsupport::pgUser(), QString());
        second = station(c, 2, 1, &secondTook, &firstTaken);
    });
    const Outcome first = station(con, 1, 2, &firstTook, &secondTaken);
    other.join();
    ASSERT_NE(first.committed, second.committed);
    const Outcome& lost = first.committed ? second : first;
    EXPECT_EQ(lost.error.nativeError, dberr::NativeDeadlock);
    EXPECT_EQ(lost.error.sqlState, "40P01");
    EXPECT_EQ(lost.error.description, DbConnection::deadlockMessage());
    EXPECT_LT(lost.ms, 3000);
    // Only the winner's two changes are kept.
    const int winner = first.committed ? 1 : 2;
    EXPECT_EQ(scalar("SELECT string_agg(n::text, ' ' ORDER BY id) FROM prueba.Par").toString(),
              QStringLiteral("%1 %1").arg(winner * 10));
}

// A statement waiting for another session's lock takes no other session of the login: with a
// connection limit of two, a second station logs in and works while the first has waited for a
// second and a half; stopped, the first station's statement says so in the one cancel message,
// and the station goes on.
TEST_F(DbConnectionTest, AStationLogsInWhileAnotherWaitsForALock) {
    const QString role = dbName() + QStringLiteral("_estacion");
    exec(QStringLiteral("DROP ROLE IF EXISTS %1").arg(role));
    exec(QStringLiteral("CREATE ROLE %1 LOGIN CONNECTION LIMIT 2").arg(role));
    exec(QStringLiteral("GRANT CONNECT ON DATABASE %1 TO %2").arg(dbName(), role));
    exec(QStringLiteral("GRANT USAGE ON SCHEMA prueba TO %1; GRANT SELECT, UPDATE ON prueba.Grupo_Trabajo TO %1").arg(role));
    {
        testsupport::OtherSession other(dbName());
        other.exec("SELECT 1 FROM prueba.Grupo_Trabajo WHERE ID_Grupo = 1 FOR UPDATE");
        DbConnection first(QStringLiteral("first_station"));
        ASSERT_EQ(failureOf([&] { first.open(testsupport::pgHost(), dbName(), role, QString()); }).number, 0);
        DbError login{-1, QStringLiteral("not tried"), QString()};
        int read = 0;
        first.setLockWaitHook([&](bool waiting, int waitedMs) {
            if (!waiting || waitedMs < 1500) return false;
            if (login.number == -1) {
                DbConnection second(QStringLiteral("second_station"));
                login = failureOf([&] {
                    second.open(testsupport::pgHost(), dbName(), role, QString());
                    read = second.select("SELECT Nombre FROM prueba.Grupo_Trabajo").size();
                });
            }
            return true;
        });
        const DbError waited =
            failureOf([&] { first.execute("UPDATE prueba.Grupo_Trabajo SET Nombre = 'Caja' WHERE ID_Grupo = 1"); });
        EXPECT_EQ(login.number, 0) << login.sqlState.toStdString() << " " << login.description.toStdString();
        EXPECT_EQ(read, 1);
        EXPECT_EQ(waited.nativeError, dberr::NativeCanceled);
        EXPECT_EQ(waited.description, DbConnection::canceledMessage());
        first.setLockWaitHook({});
        other.end();
        EXPECT_EQ(failureOf([&] { first.execute("UPDATE prueba.Grupo_Trabajo SET Nombre = 'Caja' WHERE ID_Grupo = 1"); })
                      .number,
                  0);
    }
    EXPECT_EQ(scalar("SELECT Nombre FROM prueba.Grupo_Trabajo WHERE ID_Grupo = 1").toString(), "Caja");
    exec(QStringLiteral("REVOKE ALL ON prueba.Grupo_Trabajo FROM %1; REVOKE ALL ON SCHEMA prueba FROM %1").arg(role));
    exec(QStringLiteral("REVOKE ALL ON DATABASE %1 FROM %2").arg(dbName(), role));
    exec(QStringLiteral("DROP ROLE %1").arg(role));
}

// Transactions begin in one place and do not nest: a begin inside an open transaction, or inside
// one lost and not yet ended, is refused and leaves the open one as it was. So is a begin inside a
// script's own BEGIN: the program's commit would commit the script's rows.
TEST_F(DbConnectionTest, ABeginInsideATransactionIsRefused) {
    con.beginTransaction();
    con.execute("INSERT INTO Grupo_Trabajo VALUES (2, 'Cocina')");
    const DbError nested = failureOf([&] { con.beginTransaction(); });
    EXPECT_EQ(nested.sqlState, "25001");
    EXPECT_TRUE(con.inTransaction());
    con.rollbackTransaction();
    EXPECT_EQ(count("prueba.Grupo_Trabajo"), 1);

    con.execute("BEGIN; INSERT INTO Grupo_Trabajo VALUES (3, 'Barra')");
    EXPECT_EQ(failureOf([&] { con.beginTransaction(); }).sqlState, "25001");
    EXPECT_FALSE(con.inTransaction());
    con.commitTransaction();   // not the program's: nothing sent
    EXPECT_EQ(count("prueba.Grupo_Trabajo"), 1);
    con.execute("ROLLBACK");
    EXPECT_EQ(count("prueba.Grupo_Trabajo"), 1);
    con.beginTransaction();
    con.rollbackTransaction();
}

TEST_F(DbConnectionTest, LoginRefusedUnreachableAndLostConnection) {
    // The cluster asks this one role for its password (the server's messages are in Spanish).
    exec("DO $$BEGIN CREATE ROLE kavro_prueba_clave LOGIN PASSWORD 'correcta'; "
         "EXCEPTION WHEN duplicate_object THEN NULL; END$$");
    exec("ALTER ROLE kavro_prueba_clave PASSWORD 'correcta'");
    exec(QStringLiteral("GRANT CONNECT ON DATABASE %1 TO kavro_prueba_clave").arg(dbName()));
    struct Case {
        const char* what;
        QString host, user, password;
        long number;     // 0: opens
        QString sqlState;
    };
    const QString host = testsupport::pgHost();
    const Case cases[] = {
        {"a role that does not exist", host, "nadie", "x", dberr::LoginFailed, "28000"},
        {"a wrong password", host, "kavro_prueba_clave", "equivocada", dberr::LoginFailed, "28000"},
        {"no password where one is asked for", host, "kavro_prueba_clave", "", dberr::LoginFailed, "28000"},
        {"a server that cannot be reached", "/no/such/folder", testsupport::pgUser(), "", dberr::Unspecified, "08001"},
        {"the right password", host, "kavro_prueba_clave", "correcta", 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DbConnection other(QStringLiteral("map_login"));
        EXPECT_EQ(failureOf([&] { other.open(c.host, dbName(), c.user, c.password); }).number, c.number);
        EXPECT_EQ(other.isOpen(), c.number == 0);
        if (c.number == 0) continue;
        ASSERT_EQ(other.errors().size(), 1);
        EXPECT_EQ(other.errors()[0].sqlState, c.sqlState);
        EXPECT_FALSE(other.errors()[0].description.isEmpty());
        if (c.password.size() > 3) {
            EXPECT_FALSE(other.errors()[0].description.contains(c.password));
        }
    }

    // Session settings of the program's connection.
    QSqlQuery q = con.select("SELECT current_setting('DateStyle'), current_setting('standard_conforming_strings'), "
                             "'10/12/2026'::date, 0.1::numeric(19,4) + 0.2::numeric(19,4), current_setting('jit')");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "ISO, DMY");
    EXPECT_EQ(q.value(1).toString(), "on");
    EXPECT_EQ(q.value(2).toDate(), QDate(2026, 12, 10));
    EXPECT_EQ(q.value(3).toString(), "0.3000");
    EXPECT_EQ(q.value(4).toString(), "off");

    // The server ends the session: the statement fails as a lost connection, and so does the next.
    con.beginTransaction();
    QSqlQuery first = con.select("SELECT pg_backend_pid()");
    ASSERT_TRUE(first.next());
    exec(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(first.value(0).toInt()));
    EXPECT_EQ(failureOf([&] { con.execute("INSERT INTO Grupo_Trabajo VALUES (3, 'Cocina')"); }).number,
              dberr::ConnectionClosed);
    EXPECT_FALSE(con.inTransaction());
    // What the caller still does in the lost transaction fails as such (the loss was said), until
    // the caller ends it; then the closed connection is said again.
    EXPECT_EQ(failureOf([&] { con.execute("SELECT 1"); }).number, dberr::Unspecified);
    con.rollbackTransaction();
    EXPECT_EQ(failureOf([&] { con.execute("SELECT 1"); }).number, dberr::ConnectionClosed);

    // A BEGIN that meets a lost connection begins nothing: once the connection is back, the next
    // begin is a begin, not a transaction refused as nested.
    con.reconnect();
    QSqlQuery second = con.select("SELECT pg_backend_pid()");
    ASSERT_TRUE(second.next());
    exec(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(second.value(0).toInt()));
    EXPECT_EQ(failureOf([&] { con.beginTransaction(); }).number, dberr::ConnectionClosed);
    EXPECT_FALSE(con.inTransaction());
    con.reconnect();
    EXPECT_NO_THROW(con.beginTransaction());
    EXPECT_TRUE(con.inTransaction());
    con.rollbackTransaction();
}

// Whatever isolation the role or the database asks for by default, the program's transactions are
// READ COMMITTED (the only level the day's sales may be changed in), also after RESET ALL.
TEST_F(DbConnectionTest, TheSessionIsReadCommittedWhateverTheDefaults) {
    exec(QStringLiteral("ALTER ROLE %1 IN DATABASE %2 SET default_transaction_isolation = 'serializable'")
             .arg(testsupport::pgUser(), dbName()));
    exec(QStringLiteral("ALTER DATABASE %1 SET default_transaction_isolation = 'repeatable read'").arg(dbName()));
    DbConnection program(QStringLiteral("isolation_test"));
    program.open(testsupport::pgHost(), dbName(), testsupport::pgUser(), QString());
    const auto isolation = [&] {
        QSqlQuery q = program.select("SELECT current_setting('transaction_isolation')");
        return q.next() ? q.value(0).toString() : QString();
    };
    EXPECT_EQ(isolation(), "read committed");
    program.beginTransaction();
    EXPECT_EQ(isolation(), "read committed");
    program.rollbackTransaction();
    program.execute("RESET ALL");
    EXPECT_EQ(isolation(), "read committed");
    program.execute("SET default_transaction_isolation = 'serializable'");
    program.execute("RESET default_transaction_isolation");
    EXPECT_EQ(isolation(), "read committed");
}

// The login's own settings (ALTER ROLE ... SET, which it may change for itself) and the database's
// neither keep the program out (a library to load at every connection) nor change what its
// statements rely on: read-only transactions, another search path, timeouts, another date style,
// an error that ends the session, another time zone (LOCALTIMESTAMP on another day), commits not
// waited for, other float digits; also after RESET ALL. The time zone and commit durability are
// the server's own (its configuration's).
TEST_F(DbConnectionTest, TheLoginsOwnSettingsNeitherStopNorChangeTheSession) {
    const QString role = dbName() + QStringLiteral("_login");
    exec(QStringLiteral("DROP ROLE IF EXISTS %1").arg(role));
    exec(QStringLiteral("CREATE ROLE %1 LOGIN").arg(role));
    exec(QStringLiteral("GRANT CONNECT, TEMPORARY ON DATABASE %1 TO %2").arg(dbName(), role));
    for (const char* setting :
         {"local_preload_libraries = 'kavro_ninguna'", "default_transaction_read_only = on", "search_path = pg_catalog",
          "statement_timeout = '1ms'", "lock_timeout = '1ms'", "idle_session_timeout = '1s'", "DateStyle = 'SQL, MDY'",
          "exit_on_error = on", "transform_null_equals = on", "temp_tablespaces = 'pg_global'",
          "TimeZone = 'Pacific/Kiritimati'", "synchronous_commit = 'local'", "extra_float_digits = 3"})
        exec(QStringLiteral("ALTER ROLE %1 SET %2").arg(role, QString::fromLatin1(setting)));
    exec(QStringLiteral("ALTER DATABASE %1 SET idle_in_transaction_session_timeout = '1ms'").arg(dbName()));
    exec(QStringLiteral("ALTER DATABASE %1 SET TimeZone = 'Pacific/Pago_Pago'").arg(dbName()));
    // The server's own zone: its configuration file's (or the built-in one). The login's commit
    // setting hides the server's, so commits wait for their record on disk.
    const QString serverZone =
        scalar("SELECT COALESCE((SELECT setting FROM pg_file_settings WHERE lower(name) = 'timezone' AND applied "
               "ORDER BY seqno DESC LIMIT 1), (SELECT boot_val FROM pg_settings WHERE name = 'TimeZone'))")
            .toString();
    ASSERT_FALSE(serverZone.isEmpty());
    {
        DbConnection program(QStringLiteral("login_settings"));
        ASSERT_EQ(failureOf([&] { program.open(testsupport::pgHost(), dbName(), role, QString()); }).number, 0);
        const auto settings = [&] {
            QSqlQuery q = program.select(
                "SELECT concat_ws(' | ', current_setting('default_transaction_read_only'), current_setting('search_path'), "
                "current_setting('statement_timeout'), current_setting('lock_timeout'), current_setting('DateStyle'), "
                "current_setting('exit_on_error'), current_setting('transform_null_equals'), "
                "current_setting('idle_in_transaction_session_timeout'), current_setting('local_preload_libraries'), "
                "current_setting('TimeZone'), current_setting('synchronous_commit'), current_setting('extra_float_digits'), "
                "abs(extract(epoch FROM LOCALTIMESTAMP - (now() AT TIME ZONE current_setting('TimeZone')))) < 1)");
            return q.next() ? q.value(0).toString() : QString();
        };
        // LOCALTIMESTAMP is the server zone's clock.
        const auto serverClock = [&] {
            QSqlQuery q = program.select("SELECT abs(extract(epoch FROM LOCALTIMESTAMP - (now() AT TIME ZONE ?))) < 1",
                                         {serverZone});
            return q.next() && q.value(0).toBool();
        };
        // The wait for a lock: the whole bound (10 s).
        const QString expected = "off | public,pg_temp | 0 | 10s | ISO, DMY | off | off | 0 |  | " + serverZone + " | on | 1 | t";
        EXPECT_EQ(settings().toStdString(), expected.toStdString());
        program.beginTransaction();
        program.execute("CREATE TEMPORARY TABLE t (x integer)");
        program.execute("SELECT pg_sleep(0.05)");
        program.execute("INSERT INTO t VALUES (1)");
        program.commitTransaction();
        EXPECT_TRUE(serverClock());
        program.execute("RESET ALL");
        EXPECT_EQ(settings().toStdString(), expected.toStdString());
        EXPECT_TRUE(serverClock());
        EXPECT_EQ(failureOf([&] { program.execute("SELECT 1/0"); }).number, dberr::CommandError);
        EXPECT_TRUE(program.isOpen());
    }
    exec(QStringLiteral("ALTER DATABASE %1 RESET TimeZone").arg(dbName()));
    exec(QStringLiteral("REVOKE ALL ON DATABASE %1 FROM %2").arg(dbName(), role));
    exec(QStringLiteral("DROP OWNED BY %1").arg(role));
    exec(QStringLiteral("DROP ROLE %1").arg(role));
}

}  // namespace

// Rows copied in COPY's text form: added whole or not at all; inside a transaction a failed copy
// is undone alone and the transaction goes on; a copy given up adds nothing; named savepoints undo
// what follows them as a whole.
TEST_F(DbConnectionTest, CopiesAndSavepoints) {
    const QStringList columns = {"ID_Grupo", "Nombre"};
    {
        DbConnection::Copy copy(con, "Grupo_Trabajo", columns);
        copy.add("2\tCocina\n3\t\\N\n");
        copy.add("4\tBarra\\tpatio\n");
        EXPECT_EQ(copy.finish(), 3);
    }
    EXPECT_EQ(scalar("SELECT string_agg(ID_Grupo || ':' || COALESCE(Nombre, 'NULL'), ' ' ORDER BY ID_Grupo) "
                     "FROM prueba.Grupo_Trabajo").toString(),
              "1:Meseros 2:Cocina 3:NULL 4:Barra\tpatio");

    con.beginTransaction();
    con.execute("INSERT INTO Grupo_Trabajo VALUES (5, 'Caja')");
    const DbError duplicate = failureOf([&] {
        DbConnection::Copy copy(con, "Grupo_Trabajo", columns);
        copy.add("6\tBodega\n1\tRepetido\n");
        copy.finish();
    });
    EXPECT_EQ(duplicate.number, dberr::IntegrityError);
    EXPECT_EQ(con.errors()[0].nativeError, dberr::NativeDuplicateKey);
    {
        DbConnection::Copy abandoned(con, "Grupo_Trabajo", columns);
        abandoned.add("7\tTerraza\n");
    }
    con.savepoint("antes");
    con.execute("INSERT INTO Grupo_Trabajo VALUES (8, 'Valet')");
    con.rollbackToSavepoint("antes");
    con.savepoint("despues");
    con.execute("INSERT INTO Grupo_Trabajo VALUES (9, 'Hostess')");
    con.releaseSavepoint("despues");
    con.commitTransaction();
    EXPECT_EQ(scalar("SELECT string_agg(ID_Grupo::text, ' ' ORDER BY ID_Grupo) FROM prueba.Grupo_Trabajo").toString(),
              "1 2 3 4 5 9");
}
