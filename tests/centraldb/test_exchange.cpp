// What a statement's answer means and how its exchange ends, on a session whose zone is not UTC:
// values read and bound through select() and the recordset (time stamps in an hour the zone
// skips, invalid date-times), COMMIT of an aborted transaction, a COPY FROM STDIN in a statement,
// a statement while a COPY is open, a text of several statements, the hook's exception, and a
// cancel the server never answers or takes late.
#include "centraldb/DbConnection.h"
#include "centraldb/FieldValues.h"
#include "centraldb/Recordset.h"
#include "centraldb/SqlText.h"
#include "centraldb/Transaction.h"
#include "support/DbFixture.h"
#include "support/Relay.h"
#include "support/ScopedEnv.h"

#include <QDate>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <cstring>
#include <ctime>
#include <gtest/gtest.h>
#include <optional>
#include <poll.h>
#include <signal.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace centraldb;
using testsupport::failureOf;

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QDateTime& d, std::ostream* os) {
    *os << d.toString(Qt::ISODateWithMs).toStdString() << " (time kind " << int(d.timeSpec()) << ')';
}
QT_END_NAMESPACE

namespace {

constexpr const char* kZone = "America/Mexico_City";   // UTC-6, no daylight saving since 2022

class ExchangeTest : public testsupport::DbTest {
protected:
    void SetUp() override {
        zone_.emplace("TZ", kZone);
        tzset();
        DbTest::SetUp();
        exec("CREATE SCHEMA prueba");
        exec("CREATE TABLE prueba.Valores (ID int PRIMARY KEY, Primero text, Medio text, Ultimo text, Nada text, "
             "Dia date, Hora timestamp, Instante timestamptz)");
        exec("INSERT INTO prueba.Valores VALUES "
             "(1, '', 'medio', '', NULL, '2024-03-15', '2024-03-15 13:45:30.25', '2024-03-15 19:45:30.25+00'), "
             "(2, 'a', '', 'c', NULL, '2024-03-15', '2000-01-01', '2000-01-01 00:00+00')");
        exec("CREATE FUNCTION prueba.DiaDe(f date) RETURNS int LANGUAGE sql AS 'SELECT extract(day FROM f)::int'");
        exec("CREATE FUNCTION prueba.HoraDe(f timestamp) RETURNS int LANGUAGE sql AS 'SELECT extract(hour FROM f)::int'");
        exec("CREATE FUNCTION prueba.Toma() RETURNS int LANGUAGE sql AS "
             "'SELECT ID FROM prueba.Valores WHERE ID = 1 FOR UPDATE'");
        con.open(testsupport::pgHost(), dbName(), testsupport::pgUser(), QString());
        con.execute(QStringLiteral("SET TimeZone = '%1'").arg(kZone));
    }
    void TearDown() override {
        con.setLockWaitHook({});
        DbTest::TearDown();
        zone_.reset();
        tzset();
    }
    // The stored time stamps of row `id` as the session writes them.
    QString stamps(int id) {
        QSqlQuery q = con.select(QStringLiteral("SELECT Hora::text || '|' || Instante::text FROM prueba.Valores WHERE ID = ?"),
                                 {id});
        return q.next() ? q.value(0).toString() : QString();
    }
    std::optional<testsupport::ScopedEnv> zone_;
    DbConnection con{QStringLiteral("exchange_test")};
};

using Rows = QVector<QVector<QVariant>>;

// The two ways the program reads a statement.
struct Way {
    const char* what;
    std::function<Rows(DbConnection&, const QString&, const QVariantList&)> read;
};
const Way kWays[] = {
    {"select()", [](DbConnection& c, const QString& sql, const QVariantList& params) {
         QSqlQuery q = c.select(sql, params);
         Rows rows;
         while (q.next()) {
             QVector<QVariant> row;
             for (int i = 0; i < q.record().count(); ++i) row << q.value(i);
             rows << row;
         }
         return rows;
     }},
    {"a recordset", [](DbConnection& c, const QString& sql, const QVariantList& params) {
         Recordset rs(&c);
         rs.open(sql, params);
         Rows rows;
         for (; rs.isOpen() && !rs.eof(); rs.moveNext()) {
             QVector<QVariant> row;
             for (int i = 0; i < rs.fieldCount(); ++i) row << rs.value(i);
             rows << row;
         }
         return rows;
     }},
};

TEST_F(ExchangeTest, ValuesReadAndBoundMeanWhatTheyMeant) {
    const QDateTime hora(QDate(2024, 3, 15), QTime(13, 45, 30, 250));   // local time
    const QDateTime instante(QDate(2024, 3, 15), QTime(19, 45, 30, 250), Qt::UTC);
    struct Statement {
        const char* sql;
        QVariantList params;
    };
    const Statement statements[] = {
        {"SELECT Primero, Medio, Ultimo, Nada, Dia, Hora, Instante FROM prueba.Valores WHERE ID >= 1 ORDER BY ID", {}},
        {"SELECT Primero, Medio, Ultimo, Nada, Dia, Hora, Instante FROM prueba.Valores WHERE ID >= ? ORDER BY ID", {1}},
    };
    for (const Way& way : kWays) {
        for (const Statement& s : statements) {
            SCOPED_TRACE(QStringLiteral("%1, %2 bound values").arg(way.what).arg(s.params.size()).toStdString());
            const Rows rows = way.read(con, QString::fromLatin1(s.sql), s.params);
            ASSERT_EQ(rows.size(), 2);
            const QStringList texts[] = {{"", "medio", ""}, {"a", "", "c"}};
            for (int r = 0; r < 2; ++r) {
                for (int i = 0; i < 3; ++i) {
                    EXPECT_EQ(rows[r][i].toString(), texts[r][i]);
                    EXPECT_FALSE(rows[r][i].isNull());
                    EXPECT_EQ(rows[r][i].typeId(), QMetaType::QString);
                }
                EXPECT_TRUE(rows[r][3].isNull());
                EXPECT_EQ(rows[r][4].toDate(), QDate(2024, 3, 15));
            }
            const QDateTime readHora = rows[0][5].toDateTime(), readInstante = rows[0][6].toDateTime();
            EXPECT_EQ(readHora, hora);
            EXPECT_EQ(readHora.timeSpec(), Qt::LocalTime);
            EXPECT_EQ(readInstante, instante);
            EXPECT_EQ(readInstante.timeSpec(), Qt::LocalTime);
            EXPECT_EQ(readInstante.time(), QTime(13, 45, 30, 250));
            // Bound back, they are stored as they were.
            con.execute("UPDATE prueba.Valores SET Hora = '2000-01-01', Instante = '2000-01-01' WHERE ID = 2");
            con.execute("UPDATE prueba.Valores SET Hora = ?, Instante = ? WHERE ID = 2", {readHora, readInstante});
            EXPECT_EQ(stamps(2), stamps(1));
            EXPECT_EQ(stamps(1), "2024-03-15 13:45:30.25|2024-03-15 13:45:30.25-06");
        }
    }
    // Written back by a recordset's edit.
    {
        con.execute("UPDATE prueba.Valores SET Hora = '2000-01-01', Instante = '2000-01-01' WHERE ID = 2");
        Recordset rs(&con);
        rs.open("SELECT ID, Hora, Instante FROM prueba.Valores WHERE ID = 2");
        rs.setValue("Hora", hora);
        rs.setValue("Instante", instante);
        rs.update();
        EXPECT_EQ(stamps(2), stamps(1));
    }
    // A bound date and time takes the type the statement gives it: a date column, functions of a
    // date and of a timestamp.
    con.execute("UPDATE prueba.Valores SET Hora = '2000-01-01', Instante = '2000-01-01' WHERE ID = 2");
    struct Bound {
        const char* sql;
        QVariant value;
        QVector<QVariant> row;
    };
    const Bound bound[] = {
        {"SELECT count(*) FROM prueba.Valores WHERE Dia = ?", hora, {2}},
        {"SELECT count(*) FROM prueba.Valores WHERE Dia = ?", QDate(2024, 3, 15), {2}},
        {"SELECT count(*) FROM prueba.Valores WHERE Hora = ?", hora, {1}},
        {"SELECT count(*) FROM prueba.Valores WHERE Instante = ?", instante, {1}},
        {"SELECT prueba.DiaDe(?)", hora, {15}},
        {"SELECT prueba.HoraDe(?)", instante, {13}},
    };
    for (const Way& way : kWays) {
        for (const Bound& b : bound) {
            SCOPED_TRACE(QStringLiteral("%1: %2").arg(way.what, b.sql).toStdString());
            Rows rows;
            EXPECT_EQ(failureOf([&] { rows = way.read(con, QString::fromLatin1(b.sql), {b.value}); }).sqlState, "");
            ASSERT_EQ(rows.size(), 1);
            EXPECT_EQ(rows[0][0].toInt(), b.row[0].toInt());
        }
    }
}

// A `timestamp` the program's zone skips (2022-04-03 02:30 did not happen in Mexico City: its
// clocks went from 02:00 to 03:00) reads through both ways as a valid date and time that shows its
// digits, and is written back unchanged, bound and by a recordset's edit; a `timestamptz` whose
// digits in the session's zone are skipped here is the same instant in local time.
TEST_F(ExchangeTest, ATimestampTheZoneSkipsReadsShowsAndIsWrittenBackAsHeld) {
    con.execute("UPDATE prueba.Valores SET Hora = '2022-04-03 02:30:15', Instante = '2022-04-03 02:30:15-06' "
                "WHERE ID = 1");
    const QString held = stamps(1);
    ASSERT_EQ(held, "2022-04-03 02:30:15|2022-04-03 03:30:15-05");
    for (const Way& way : kWays) {
        SCOPED_TRACE(way.what);
        const Rows rows = way.read(con, "SELECT Hora, Instante FROM prueba.Valores WHERE ID = 1", {});
        ASSERT_EQ(rows.size(), 1);
        const QDateTime hora = rows[0][0].toDateTime(), instante = rows[0][1].toDateTime();
        ASSERT_TRUE(hora.isValid());
        EXPECT_EQ(displayText(rows[0][0]), "03/04/2022 02:30:15");
        EXPECT_EQ(instante, QDateTime(QDate(2022, 4, 3), QTime(8, 30, 15), Qt::UTC));
        con.execute("UPDATE prueba.Valores SET Hora = '2000-01-01', Instante = '2000-01-01' WHERE ID = 2");
        con.execute("UPDATE prueba.Valores SET Hora = ?, Instante = ? WHERE ID = 2", {hora, instante});
        EXPECT_EQ(stamps(2), held);
        // As the same instant, the server's own reading of those digits in this zone.
        const Rows same = way.read(con, "SELECT count(*) FROM prueba.Valores WHERE ID = 1 AND Hora::timestamptz = ?", {hora});
        EXPECT_EQ(same.value(0).value(0).toInt(), 1);

        con.execute("UPDATE prueba.Valores SET Hora = '2000-01-01' WHERE ID = 2");
        Recordset rs(&con);
        rs.open("SELECT ID, Hora FROM prueba.Valores WHERE ID = 2");
        rs.setValue("Hora", hora);
        rs.update();
        EXPECT_EQ(stamps(2).section(u'|', 0, 0), "2022-04-03 02:30:15");
    }
    con.execute("SET TimeZone = 'UTC'");
    for (const Way& way : kWays) {
        SCOPED_TRACE(way.what);
        const Rows rows = way.read(con, "SELECT timestamptz '2022-04-03 02:30:00+00'", {});
        EXPECT_EQ(rows.value(0).value(0).toDateTime(), QDateTime(QDate(2022, 4, 2), QTime(20, 30)));
        EXPECT_EQ(rows.value(0).value(0).toDateTime().timeSpec(), Qt::LocalTime);
    }
}

// A value the program holds no date or time for as it is (microseconds, infinity, a year before
// Christ or past 9999, 24:00) reads through both ways as the server's text, never as NULL or another
// value, and goes back as it came: bound, and by a recordset's edit.
TEST_F(ExchangeTest, ValuesTheProgramCannotHoldGoBackAsTheyCame) {
    exec("CREATE TABLE prueba.Raros (ID int PRIMARY KEY, Dia date, Hora timestamp, Instante timestamptz, Reloj time)");
    exec("INSERT INTO prueba.Raros (ID) VALUES (1), (2)");
    struct Case {
        const char* column;
        const char* value;
    };
    const Case cases[] = {
        {"Hora", "2024-03-15 13:45:30.123456"}, {"Hora", "2024-03-15 13:45:30.9995"},
        {"Instante", "2024-03-15 13:45:30.000001-06"}, {"Reloj", "13:45:30.123456"},
        {"Hora", "infinity"}, {"Hora", "-infinity"}, {"Instante", "infinity"}, {"Dia", "-infinity"},
        {"Dia", "0044-03-15 BC"}, {"Hora", "0044-03-15 12:00:00 BC"}, {"Instante", "0044-03-15 12:00:00-06:36:36 BC"},
        {"Dia", "10000-01-01"}, {"Hora", "10000-01-01 00:00:00"}, {"Reloj", "24:00:00"},
    };
    const auto stored = [&](int id, const QString& column) {
        return scalar(QStringLiteral("SELECT %1::text FROM prueba.Raros WHERE ID = %2").arg(column).arg(id)).toString();
    };
    for (const Case& c : cases) {
        const QString column = QString::fromLatin1(c.column);
        exec(QStringLiteral("SET TimeZone = '%1'; UPDATE prueba.Raros SET %2 = '%3' WHERE ID = 1").arg(kZone, column, c.value));
        const QString held = stored(1, column);
        for (const Way& way : kWays) {
            SCOPED_TRACE(QStringLiteral("%1 %2, %3").arg(column, c.value, way.what).toStdString());
            const Rows rows =
                way.read(con, QStringLiteral("SELECT %1 FROM prueba.Raros WHERE ID = 1").arg(column), {});
            ASSERT_EQ(rows.size(), 1);
            const QVariant read = rows[0][0];
            EXPECT_EQ(read.typeId(), QMetaType::QString);
            EXPECT_EQ(displayText(read), QString::fromLatin1(c.value));
            con.execute(QStringLiteral("UPDATE prueba.Raros SET %1 = NULL WHERE ID = 2").arg(column));
            con.execute(QStringLiteral("UPDATE prueba.Raros SET %1 = ? WHERE ID = 2").arg(column), {read});
            EXPECT_EQ(stored(2, column), held);

            con.execute(QStringLiteral("UPDATE prueba.Raros SET %1 = NULL WHERE ID = 2").arg(column));
            Recordset rs(&con);
            rs.open(QStringLiteral("SELECT ID, %1 FROM prueba.Raros WHERE ID = 2").arg(column));
            rs.setValue(column, read);
            EXPECT_EQ(failureOf([&] { rs.update(); }).number, 0);
            EXPECT_EQ(stored(2, column), held);
        }
    }
    // What it holds to the millisecond is still a date and time to the program.
    con.execute("UPDATE prueba.Raros SET Hora = '2024-03-15 13:45:30.123456' WHERE ID = 1");
    EXPECT_EQ(kWays[0].read(con, "SELECT Hora FROM prueba.Raros WHERE ID = 1", {})[0][0].toDateTime(),
              QDateTime(QDate(2024, 3, 15), QTime(13, 45, 30, 123)));
}

// A `timestamptz` in an hour the program's zone shows twice with the same daylight flag (Cancun,
// 1998-08-02: 02:00 went back to 01:00, summer time on both sides) reads through both ways as its
// own instant, shows its local digits, and is written back unchanged, bound and by a recordset.
TEST_F(ExchangeTest, ATimestamptzInARepeatedHourIsItsOwnInstant) {
    const testsupport::ScopedEnv cancun("TZ", "America/Cancun");
    tzset();
    con.execute("SET TimeZone = 'America/Cancun'");
    exec("CREATE TABLE prueba.Pasadas (ID int PRIMARY KEY, Instante timestamptz)");
    exec("INSERT INTO prueba.Pasadas VALUES (1, '1998-08-02 05:30:00+00'), (2, '1998-08-02 06:30:00+00'), (3, NULL)");
    const QDateTime passes[] = {QDateTime(QDate(1998, 8, 2), QTime(5, 30), Qt::UTC),
                                QDateTime(QDate(1998, 8, 2), QTime(6, 30), Qt::UTC)};
    const auto stored = [&](int id) {
        return scalar(QStringLiteral("SELECT extract(epoch FROM Instante)::bigint FROM prueba.Pasadas WHERE ID = %1").arg(id))
            .toLongLong();
    };
    for (const Way& way : kWays) {
        for (int id : {1, 2}) {
            SCOPED_TRACE(QStringLiteral("%1, pass %2").arg(way.what).arg(id).toStdString());
            const Rows rows = way.read(con, QStringLiteral("SELECT Instante FROM prueba.Pasadas WHERE ID = %1").arg(id), {});
            ASSERT_EQ(rows.size(), 1);
            const QDateTime read = rows[0][0].toDateTime();
            EXPECT_EQ(read.toMSecsSinceEpoch(), passes[id - 1].toMSecsSinceEpoch());
            EXPECT_EQ(displayText(rows[0][0]), "02/08/1998 01:30:00");
            con.execute("UPDATE prueba.Pasadas SET Instante = ? WHERE ID = 3", {read});
            EXPECT_EQ(stored(3), stored(id));
            con.execute("UPDATE prueba.Pasadas SET Instante = NULL WHERE ID = 3");
            Recordset rs(&con);
            rs.open("SELECT ID, Instante FROM prueba.Pasadas WHERE ID = 3");
            rs.setValue("Instante", read);
            rs.update();
            EXPECT_EQ(stored(3), stored(id));
        }
    }
    con.execute(QStringLiteral("SET TimeZone = '%1'").arg(kZone));
}

// An invalid date and time (a local time the zone skips, a date that does not exist) is refused,
// bound or written by a recordset, nothing stored (never a text the column did not hold); a null
// one is NULL.
TEST_F(ExchangeTest, AnInvalidDateTimeIsRefusedAndANullOneIsNull) {
    const QString before = stamps(2);
    const QDateTime invalid[] = {QDateTime(QDate(2022, 4, 3), QTime(2, 30)), QDateTime(QDate(2022, 2, 30), QTime(1, 0))};
    for (const QDateTime& value : invalid) {
        ASSERT_FALSE(value.isValid());
        SCOPED_TRACE(value.toString().toStdString());
        for (const char* sql : {"UPDATE prueba.Valores SET Hora = ? WHERE ID = 2", "UPDATE prueba.Valores SET Nada = ? WHERE ID = 2",
                                "SELECT prueba.HoraDe(?)"}) {
            const DbError e = failureOf([&] { con.execute(QString::fromLatin1(sql), {value}); });
            EXPECT_EQ(e.sqlState, "22007") << sql;
            EXPECT_EQ(con.errors().value(0).sqlState, "22007");
        }
        Recordset rs(&con);
        rs.open("SELECT ID, Hora FROM prueba.Valores WHERE ID = 2");
        rs.setValue("Hora", value);
        EXPECT_EQ(failureOf([&] { rs.update(); }).sqlState, "22007");
        EXPECT_EQ(stamps(2), before);
        EXPECT_EQ(count("prueba.Valores", "Nada IS NOT NULL"), 0);
    }
    con.execute("UPDATE prueba.Valores SET Hora = ?, Nada = ? WHERE ID = 2", {QDateTime(), QDateTime()});
    EXPECT_EQ(count("prueba.Valores", "ID = 2 AND Hora IS NULL AND Nada IS NULL"), 1);
}

// A COMMIT the server answers ROLLBACK (its transaction aborted) is a failure, whether a script's
// own or the program's; the program's transaction is over once it was answered.
TEST_F(ExchangeTest, ACommitAnsweredRollbackIsAFailure) {
    con.execute("BEGIN");
    EXPECT_EQ(failureOf([&] { con.execute("INSERT INTO prueba.Valores (ID) VALUES (10)"); }).number, 0);
    EXPECT_NE(failureOf([&] { con.execute("SELECT 1/0"); }).number, 0);
    DbError e = failureOf([&] { con.execute("COMMIT"); });
    EXPECT_EQ(e.sqlState, "40000");
    EXPECT_EQ(e.number, dberr::CommandError);
    EXPECT_EQ(e.nativeError, dberr::NativeUnlisted);
    ASSERT_EQ(con.errors().size(), 1);
    EXPECT_EQ(con.errors()[0].sqlState, "40000");
    EXPECT_FALSE(con.inServerTransactionBlock());

    {
        Transaction t(con);
        con.execute("INSERT INTO prueba.Valores (ID) VALUES (11)");
        // A statement that ends the savepoint the program set for it (as a careless script could)
        // and then fails: the program cannot undo it alone, and the transaction is aborted.
        EXPECT_NE(failureOf([&] { con.execute("RELEASE SAVEPOINT kavro_sp_2; SELECT 1/0"); }).number, 0);
        e = failureOf([&] { t.commit(); });
        EXPECT_EQ(e.sqlState, "40000");
        EXPECT_FALSE(con.inTransaction());
    }
    EXPECT_EQ(count("prueba.Valores", "ID IN (10, 11)"), 0);
    {
        Transaction t(con);
        con.execute("INSERT INTO prueba.Valores (ID) VALUES (12)");
        t.commit();
    }
    EXPECT_EQ(count("prueba.Valores", "ID = 12"), 1);

    // Also where other statements follow it in the text, through both ways.
    for (const Way& way : kWays) {
        for (const char* text : {"COMMIT; SELECT 1", "END; SELECT 2; SELECT 3", "COMMIT; SELECT 1/0"}) {
            SCOPED_TRACE(QStringLiteral("%1: %2").arg(way.what, text).toStdString());
            con.execute("BEGIN");
            con.execute("INSERT INTO prueba.Valores (ID) VALUES (13)");
            EXPECT_NE(failureOf([&] { con.execute("SELECT 1/0"); }).number, 0);
            EXPECT_EQ(failureOf([&] { way.read(con, QString::fromLatin1(text), {}); }).sqlState, "40000");
            EXPECT_FALSE(con.inServerTransactionBlock());
            EXPECT_EQ(count("prueba.Valores", "ID = 13"), 0);
        }
        // A COMMIT that commits, and a ROLLBACK, are no failure.
        con.execute("BEGIN");
        EXPECT_EQ(way.read(con, "COMMIT; SELECT 1", {}).size(), 1);
        con.execute("BEGIN");
        EXPECT_EQ(way.read(con, "ROLLBACK; SELECT 1", {}).size(), 1);
    }
}

// The statements of a text, as the server takes them apart: the first word of each, comments and
// empty statements left out, a routine's BEGIN ... END body whole.
TEST(StatementWords, OneWordForEachStatementTheServerRuns) {
    const struct {
        const char* text;
        QStringList words;
    } cases[] = {
        {"commit; select 1", {"COMMIT", "SELECT"}},
        {"  ;; -- nada ;\n /* ; */ end ;", {"END"}},
        {"SELECT ';'; (SELECT 1); \"x\"", {"SELECT", "", ""}},
        {"SELECT $$;$$; com/* */mit", {"SELECT", "COM"}},
        {"CREATE OR REPLACE FUNCTION f(begin int) RETURNS int LANGUAGE sql BEGIN ATOMIC SELECT CASE WHEN true "
         "THEN 1 END; SELECT 2; END; COMMIT",
         {"CREATE", "COMMIT"}},
        {"BEGIN; SELECT 1; END", {"BEGIN", "SELECT", "END"}},
    };
    for (const auto& c : cases) EXPECT_EQ(statementWords(QString::fromLatin1(c.text)), c.words) << c.text;
}

// A statement's own COPY ... FROM STDIN is refused and said so (never as a cancel nobody made), in
// a transaction too, which goes on; through both ways.
TEST_F(ExchangeTest, ACopyFromStdinInAStatementIsRefusedInItsOwnWords) {
    for (const Way& way : kWays) {
        SCOPED_TRACE(way.what);
        Transaction t(con);
        con.execute("INSERT INTO prueba.Valores (ID) VALUES (50)");
        const DbError e = failureOf([&] { way.read(con, "SELECT 1; COPY prueba.Valores (ID) FROM STDIN; SELECT 2", {}); });
        EXPECT_EQ(e.sqlState, "0A000");
        EXPECT_EQ(e.number, dberr::CommandError);
        EXPECT_NE(e.nativeError, dberr::NativeCanceled);
        EXPECT_TRUE(e.description.startsWith("Una orden COPY ... FROM STDIN")) << e.description.toStdString();
        con.execute("INSERT INTO prueba.Valores (ID) VALUES (51)");
        t.commit();
        EXPECT_EQ(count("prueba.Valores", "ID IN (50, 51)"), 2);
        con.execute("DELETE FROM prueba.Valores WHERE ID IN (50, 51)");
    }
}

// While a COPY holds the connection, a statement (or another copy) is refused at once with its
// own error in the list, and the copy goes on.
TEST_F(ExchangeTest, AStatementDuringAnOpenCopyIsRefused) {
    DbConnection::Copy copy(con, "prueba.Valores", {"ID", "Primero"});
    copy.add("20\tveinte\n");
    const std::function<void()> attempts[] = {
        [&] { con.select("SELECT 1"); },
        [&] { con.execute("UPDATE prueba.Valores SET Medio = 'x' WHERE ID = ?", {1}); },
        [&] { Recordset(&con).open("SELECT * FROM prueba.Valores"); },
        [&] { DbConnection::Copy(con, "prueba.Valores", {"ID"}); },
    };
    for (const auto& attempt : attempts) {
        con.setErrors({DbErrorEntry(dberr::CommandError, dberr::NativeUnlisted, "división por cero", "PostgreSQL",
                                    "22012")});
        QElapsedTimer clock;
        clock.start();
        const DbError e = failureOf(attempt);
        EXPECT_LT(clock.elapsed(), 2000);
        EXPECT_EQ(e.sqlState, "55006");
        ASSERT_EQ(con.errors().size(), 1);
        EXPECT_EQ(con.errors()[0].sqlState, "55006");
        EXPECT_EQ(con.errors()[0].description, e.description);
    }
    copy.add("21\tveintiuno\n");
    EXPECT_EQ(copy.finish(), 2);
    EXPECT_EQ(count("prueba.Valores", "ID IN (20, 21)"), 2);
    EXPECT_EQ(con.select("SELECT 1").size(), 1);
}

// A text of several statements gives the last one's result through both ways; the first that
// fails raises its error; with bound values the server refuses several.
TEST_F(ExchangeTest, ATextOfSeveralStatementsGivesTheLastOnesResult) {
    for (const Way& way : kWays) {
        SCOPED_TRACE(way.what);
        Rows rows = way.read(con, "SELECT 1 AS a; SELECT 2 AS b, 'dos' AS c", {});
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows[0], (QVector<QVariant>{2, QStringLiteral("dos")}));
        rows = way.read(con, "SELECT 1 AS a; UPDATE prueba.Valores SET Medio = Medio WHERE ID = 1", {});
        EXPECT_TRUE(rows.isEmpty());
        EXPECT_EQ(failureOf([&] { way.read(con, "SELECT 1/0; SELECT 1", {}); }).sqlState, "22012");
        EXPECT_EQ(failureOf([&] { way.read(con, "SELECT ?; SELECT 2", {1}); }).sqlState, "42601");
    }
    QSqlQuery q = con.select("SELECT 1 AS a; SELECT 2 AS b, 'dos' AS c");
    EXPECT_EQ(q.record().fieldName(0), "b");
    Recordset rs(&con);
    rs.open("SELECT 1 AS a; SELECT 2 AS b, 'dos' AS c");
    EXPECT_EQ(rs.fieldName(0), "b");
    EXPECT_EQ(rs.fieldCount(), 2);
    rs.open("SELECT 1 AS a; UPDATE prueba.Valores SET Medio = Medio WHERE ID = 1");
    EXPECT_FALSE(rs.isOpen());
}

// An exception thrown by the hook cancels the statement; its answer is read before the exception
// reaches the caller, and the next statement runs (inside the transaction too).
TEST_F(ExchangeTest, AnExceptionFromTheHookCancelsAndTheNextStatementRuns) {
    for (const Way& way : kWays) {
        for (const bool inTransaction : {false, true}) {
            SCOPED_TRACE(QStringLiteral("%1%2").arg(way.what, inTransaction ? " in a transaction" : "").toStdString());
            con.execute("DELETE FROM prueba.Valores WHERE ID >= 30");
            std::optional<Transaction> t;
            if (inTransaction) t.emplace(con);
            con.execute("INSERT INTO prueba.Valores (ID) VALUES (30)");
            con.setLockWaitHook([](bool waiting, int waitedMs) -> bool {
                if (waiting && waitedMs >= 300) throw std::runtime_error("fuera");
                return false;
            });
            QElapsedTimer clock;
            clock.start();
            EXPECT_THROW(way.read(con, "SELECT pg_sleep(30)", {}), std::runtime_error);
            EXPECT_LT(clock.elapsed(), 10000);
            con.setLockWaitHook({});
            const DbError next = failureOf([&] { con.execute("INSERT INTO prueba.Valores (ID) VALUES (31)"); });
            EXPECT_EQ(next.number, 0) << next.sqlState.toStdString() << " " << next.description.toStdString();
            if (t) t->commit();
            EXPECT_EQ(count("prueba.Valores", "ID IN (30, 31)"), 2);
        }
    }
}

// A cancel the server never answers (it went silent: neither the statement's answer nor the
// cancel request gets through) holds neither the caller nor the hook: the statement ends with the
// connection given up, within the cancel's bound.
TEST_F(ExchangeTest, ACancelTheServerNeverAnswersEndsWithinItsBound) {
    testsupport::Relay relay;
    DbConnection far(QStringLiteral("far"));
    far.open(relay.host(), dbName(), testsupport::pgUser(), QString());
    EXPECT_EQ(far.select("SELECT 1").size(), 1);
    int looksAfter = 0;
    far.setLockWaitHook([&](bool waiting, int waitedMs) {
        if (!waiting || waitedMs < 300) return false;
        relay.silence();
        ++looksAfter;
        return true;
    });
    QElapsedTimer clock;
    clock.start();
    const DbError e = failureOf([&] { far.execute("SELECT pg_sleep(30)"); });
    const qint64 took = clock.elapsed();
    EXPECT_EQ(e.number, dberr::ConnectionClosed);
    EXPECT_GE(took, DbConnection::kCancelAnswerMs);
    EXPECT_LT(took, DbConnection::kCancelAnswerMs + 4000);
    EXPECT_GE(looksAfter, DbConnection::kCancelAnswerMs / DbConnection::kWaitLookMs / 2);   // the wait went on being shown
    EXPECT_FALSE(far.isOpen());
}

// A cancel request the server takes late (held by the relay, as a slow fork of the server or a
// lost packet would hold it) ends with the statement it was sent for, here one that ended on its
// own first: the next statement waits for the server to take the request (its wait told to the
// hook, and stoppable, nothing sent), and then runs whole, never stopped by it. Held past the
// cancel's bound, the connection is given up as lost and said so, nothing of the next statement
// sent; opened again, it runs.
TEST_F(ExchangeTest, ACancelTheServerTakesLateNeverStopsTheNextStatement) {
    testsupport::Relay relay;
    DbConnection far(QStringLiteral("far"));
    far.open(relay.host(), dbName(), testsupport::pgUser(), QString());
    struct Case {
        const char* what;
        int heldMs;   // from the cancel request on
        bool runs;
    };
    // Past the 2 s the statement's end once waited for the request, and past the bound.
    const Case cases[] = {{"taken after 3 s", 3000, true},
                          {"taken after the bound", DbConnection::kCancelAnswerMs + 1000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        relay.holdNew();
        QElapsedTimer sinceCancel;
        far.setLockWaitHook([&](bool waiting, int waitedMs) {
            if (!waiting || waitedMs < 200 || sinceCancel.isValid()) return false;
            sinceCancel.start();
            return true;
        });
        EXPECT_EQ(failureOf([&] { far.execute("SELECT pg_sleep(0.6)"); }).number, 0);   // done before the cancel came
        ASSERT_TRUE(sinceCancel.isValid());
        std::thread release([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(c.heldMs - sinceCancel.elapsed()));
            relay.release();
        });
        // Stopped while it waits for the request: nothing sent, the request still awaited.
        far.setLockWaitHook([&](bool waiting, int waitedMs) { return waiting && waitedMs >= 200; });
        const DbError stopped = failureOf([&] { far.execute("INSERT INTO prueba.Valores (ID) VALUES (39)"); });
        EXPECT_EQ(stopped.nativeError, dberr::NativeCanceled);
        EXPECT_EQ(stopped.description, DbConnection::canceledMessage());
        int looks = 0;
        far.setLockWaitHook([&](bool waiting, int) {
            looks += waiting;
            return false;
        });
        const DbError next = failureOf([&] {
            far.execute(QStringLiteral("INSERT INTO prueba.Valores (ID) VALUES (%1); SELECT pg_sleep(1.5)").arg(c.heldMs));
        });
        release.join();
        far.setLockWaitHook({});
        EXPECT_EQ(relay.held(), c.runs ? 1 : 2);
        EXPECT_GE(looks, 5);
        EXPECT_EQ(count("prueba.Valores", "ID = 39"), 0);
        if (c.runs) {
            EXPECT_EQ(next.number, 0) << next.sqlState.toStdString() << " " << next.description.toStdString();
            EXPECT_EQ(count("prueba.Valores", QStringLiteral("ID = %1").arg(c.heldMs)), 1);
            continue;
        }
        EXPECT_EQ(next.number, dberr::ConnectionClosed);
        EXPECT_EQ(next.sqlState, "08006");
        // Told as what happened: nobody cancelled this statement, which was never sent.
        EXPECT_TRUE(next.description.contains("la cancelación de la orden anterior")) << next.description.toStdString();
        EXPECT_FALSE(far.isOpen());
        EXPECT_EQ(count("prueba.Valores", QStringLiteral("ID = %1").arg(c.heldMs)), 0);
        far.reconnect();
        EXPECT_EQ(failureOf([&] { far.execute("SELECT 1"); }).number, 0);
    }
}

// Inside a transaction, the savepoint a statement ends with waits for that statement's late cancel
// (the statement ended on its own first). Cancelar, pressed at every look, does not stop it: it
// waits for the server to take the request, goes, and the transaction goes on whole (stopped, the
// savepoint would stay and the next statement's one be stopped too). Its scope commits it all.
TEST_F(ExchangeTest, TheConnectionsOwnStatementsAreNotStoppedWhileALateCancelIsAwaited) {
    testsupport::Relay relay;
    DbConnection far(QStringLiteral("far"));
    far.open(relay.host(), dbName(), testsupport::pgUser(), QString());
    Transaction t(far);
    far.execute("INSERT INTO prueba.Valores (ID) VALUES (80)");
    relay.holdNew();
    QElapsedTimer sinceCancel;
    int looksAfter = 0;
    far.setLockWaitHook([&](bool waiting, int waitedMs) {
        if (!waiting) return false;
        if (!sinceCancel.isValid()) {
            if (waitedMs < 200) return false;
            sinceCancel.start();
            return true;
        }
        ++looksAfter;
        if (sinceCancel.elapsed() >= 1000) relay.release();
        return true;   // Cancelar, at every look
    });
    EXPECT_EQ(failureOf([&] { far.execute("SELECT pg_sleep(0.6)"); }).number, 0);   // done before the cancel came
    EXPECT_GE(looksAfter, 3);
    EXPECT_EQ(failureOf([&] { far.execute("INSERT INTO prueba.Valores (ID) VALUES (81)"); }).number, 0);
    far.setLockWaitHook({});
    EXPECT_TRUE(far.inTransaction());
    t.commit();
    EXPECT_EQ(count("prueba.Valores", "ID IN (80, 81)"), 2);
}

// A savepoint of the connection's own that the server never answers (it went silent) is given up
// within the cancel's bound once Cancelar was pressed, as a stopped statement is: nothing holds the
// caller, and the transaction is lost with the connection, told at its next statement and its commit.
TEST_F(ExchangeTest, TheConnectionsOwnStatementsAreGivenUpWhenTheServerGoesSilent) {
    testsupport::Relay relay;
    DbConnection far(QStringLiteral("far"));
    far.open(relay.host(), dbName(), testsupport::pgUser(), QString());
    Transaction t(far);
    far.execute("INSERT INTO prueba.Valores (ID) VALUES (90)");
    bool silenced = false;
    far.setLockWaitHook([&](bool waiting, int waitedMs) {
        if (!waiting && !silenced) {
            relay.silence();   // after the statement, before its savepoint's release
            silenced = true;
        }
        return waiting && silenced && waitedMs >= 200;
    });
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(failureOf([&] { far.execute("SELECT pg_sleep(0.3)"); }).number, 0);   // its own answer came
    const qint64 took = clock.elapsed();
    far.setLockWaitHook({});
    EXPECT_TRUE(silenced);
    EXPECT_LT(took, DbConnection::kCancelAnswerMs + 4000);
    EXPECT_FALSE(far.isOpen());
    EXPECT_EQ(failureOf([&] { far.execute("INSERT INTO prueba.Valores (ID) VALUES (91)"); }).sqlState, "08006");
    EXPECT_EQ(failureOf([&] { t.commit(); }).sqlState, "08006");
    EXPECT_EQ(count("prueba.Valores", "ID IN (90, 91)"), 0);
}

// A COPY ... TO STDOUT's data is waited for as any answer: told to the hook while it comes, and
// stopped by Cancelar long before its end (the whole copy takes 10 s).
TEST_F(ExchangeTest, CancelarStopsASlowCopysData) {
    int looks = 0;
    con.setLockWaitHook([&](bool waiting, int waitedMs) {
        looks += waiting;
        return waiting && waitedMs >= 1000;
    });
    QElapsedTimer clock;
    clock.start();
    // Rows of 10 KB, so that the server sends each as it makes it.
    const DbError e = failureOf([&] {
        con.execute("COPY (SELECT repeat('x', 10000), pg_sleep(0.2) FROM generate_series(1, 50)) TO STDOUT");
    });
    const qint64 took = clock.elapsed();
    con.setLockWaitHook({});
    EXPECT_EQ(e.nativeError, dberr::NativeCanceled);
    EXPECT_EQ(e.description, DbConnection::canceledMessage());
    EXPECT_GE(looks, 4);
    EXPECT_LT(took, 6000);
    EXPECT_EQ(failureOf([&] { con.execute("SELECT 1"); }).number, 0);
}

}  // namespace

namespace {

// Rows for prueba.Valores from `first` on, 100 bytes each, `count` of them.
QByteArray copyRows(int first, int count) {
    QByteArray rows;
    const QByteArray text(90, 'r');
    for (int id = first; id < first + count; ++id) rows += QByteArray::number(id) + '\t' + text + '\n';
    return rows;
}

// Adds rows to the copy until it fails; the error it raised (none when it never failed).
DbError addUntilItFails(DbConnection::Copy& copy) {
    return failureOf([&] {
        // Far more than the server and the sockets between hold while the server takes nothing.
        for (int chunk = 0; chunk < 2000; ++chunk) copy.add(copyRows(1000 + chunk * 640, 640));
    });
}

// A COPY's rows the server does not take (it waits for a row lock another session holds, or it is
// stopped) are waited for as any answer: told to the hook, and Cancelar stops the copy within the
// cancel's bound. Nothing of it is stored; in a transaction the rows before it stay and commit.
TEST_F(ExchangeTest, CancelarStopsACopyFromWhoseRowsTheServerDoesNotTake) {
    for (const bool stopped : {false, true}) {
        SCOPED_TRACE(stopped ? "the server stopped" : "a row lock");
        DbConnection station(QStringLiteral("copia"));
        station.open(testsupport::pgHost(), dbName(), testsupport::pgUser(), QString());
        QSqlQuery pid = station.select("SELECT pg_backend_pid()");
        ASSERT_TRUE(pid.next());
        const pid_t backend = pid_t(pid.value(0).toInt());
        std::optional<testsupport::OtherSession> other;
        if (!stopped) {
            other.emplace(dbName());
            other->exec("INSERT INTO prueba.Valores (ID) VALUES (1100)");   // met by the copy's 101st row
        }
        std::optional<Transaction> t;
        if (!stopped) {
            t.emplace(station);
            station.execute("INSERT INTO prueba.Valores (ID) VALUES (60)");
        }
        DbConnection::Copy copy(station, "prueba.Valores", {"ID", "Primero"});
        if (stopped) {
            ASSERT_EQ(::kill(backend, SIGSTOP), 0);
        }
        QElapsedTimer sinceStop;
        int looks = 0;
        station.setLockWaitHook([&](bool waiting, int waitedMs) {
            if (!waiting) return false;
            ++looks;
            if (waitedMs < 400) return false;
            if (!sinceStop.isValid()) sinceStop.start();
            return true;   // Cancelar
        });
        const DbError e = addUntilItFails(copy);
        const qint64 took = sinceStop.isValid() ? sinceStop.elapsed() : -1;
        station.setLockWaitHook({});
        if (stopped) ::kill(backend, SIGCONT);
        ASSERT_TRUE(sinceStop.isValid()) << "the copy never waited";
        EXPECT_GE(looks, 2);
        EXPECT_LT(took, DbConnection::kCancelAnswerMs + 4000);
        if (stopped) {
            EXPECT_EQ(e.number, dberr::ConnectionClosed);
            EXPECT_FALSE(station.isOpen());
        } else {
            EXPECT_EQ(e.nativeError, dberr::NativeCanceled) << e.description.toStdString();
            other->end();
            EXPECT_EQ(failureOf([&] { station.execute("INSERT INTO prueba.Valores (ID) VALUES (61)"); }).number, 0);
            t->commit();
            EXPECT_EQ(count("prueba.Valores", "ID IN (60, 61)"), 2);
        }
        if (stopped) {
            // The stopped session ends once it runs again: nothing of the copy was kept.
            const QDeadlineTimer bound(10000);
            while (scalar(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = %1").arg(backend)).toInt() > 0 &&
                   !bound.hasExpired())
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_EQ(count("prueba.Valores", "ID >= 1000 AND ID <> 1100"), 0);
        exec("DELETE FROM prueba.Valores WHERE ID >= 60");
    }
}

}  // namespace
