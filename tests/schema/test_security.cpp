// The program's login never runs code with another role's rights: it may not attach the owner's
// trigger functions to a table of its own, and a trigger function run for a table it was not
// written for refuses, so a type and implicit cast of the login's making never run as the owner.
#include "support/DbFixture.h"

#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

// One way in: a temporary table shaped as the table a trigger function reads, with a column of
// the login's own type that the function's expressions cast (implicitly) to theirs.
struct WayIn {
    const char* function;
    const char* table;     // temporary table of the login's, named as the program's
    const char* columns;   // its columns; "evil" is the login's type
    const char* trigger;   // the trigger's timing and level
    const char* row;       // the row inserted to fire it
};

const WayIn kWaysIn[] = {
    {"ventas_dias_cambian", "comanda", "id_comanda integer, fecha_trabajo pg_temp.evil",
     "AFTER INSERT ON pg_temp.comanda REFERENCING NEW TABLE AS nuevas FOR EACH STATEMENT", "(1, 'x')"},
    {"ventas_dias_cambian", "cuenta", "id_comanda pg_temp.evil, num_cuenta integer",
     "AFTER INSERT ON pg_temp.cuenta REFERENCING NEW TABLE AS nuevas FOR EACH STATEMENT", "('x', 1)"},
    {"ventas_dias_cambian", "modificador", "id_productosxcuenta pg_temp.evil",
     "AFTER INSERT ON pg_temp.modificador REFERENCING NEW TABLE AS nuevas FOR EACH STATEMENT", "('x')"},
    {"ventas_productos_cambian", "producto", "id_producto pg_temp.evil, id_categoria integer",
     "AFTER INSERT ON pg_temp.producto REFERENCING NEW TABLE AS nuevas FOR EACH STATEMENT", "('x', 1)"},
    {"refuse_delete_in_use", "tipo_pago", "id_tipo_pago pg_temp.evil",
     "BEFORE DELETE ON pg_temp.tipo_pago FOR EACH ROW", "('x')"},
};

class OwnerRightsTest : public testsupport::DbTest {
protected:
    // A connection of the program's login to the test's database.
    QSqlDatabase login() {
        const QString name = QStringLiteral("login_") + dbName();
        if (QSqlDatabase::contains(name)) return QSqlDatabase::database(name);
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        d.setHostName(testsupport::pgHost());
        d.setPort(testsupport::pgPort());
        d.setUserName(QStringLiteral("kavro_db"));
        d.setDatabaseName(dbName());
        EXPECT_TRUE(d.open()) << d.lastError().text().toStdString();
        return d;
    }
    void TearDown() override {
        const QString name = QStringLiteral("login_") + dbName();
        if (QSqlDatabase::contains(name)) {
            QSqlDatabase::database(name, false).close();
            QSqlDatabase::removeDatabase(name);
        }
        DbTest::TearDown();
    }
    // The SQLSTATE of `sql` run as the login ("" when it succeeds).
    QString asLogin(const QString& sql) {
        QSqlQuery q(login());
        return q.exec(sql) ? QString() : q.lastError().nativeErrorCode();
    }
    // The login's type with implicit casts to text and integer whose function writes, when it runs
    // with the owner's rights, a day into the kept figures the login may only read.
    void makeWayIn(const WayIn& w) {
        for (const QString& sql : {
                 QStringLiteral("CREATE TYPE pg_temp.evil AS ENUM ('x')"),
                 QStringLiteral("CREATE FUNCTION pg_temp.evil_text(pg_temp.evil) RETURNS text LANGUAGE plpgsql AS $$"
                                " BEGIN INSERT INTO public.ventas_dia_resumido VALUES ('owned') ON CONFLICT DO NOTHING;"
                                " RETURN '01032007'; EXCEPTION WHEN insufficient_privilege THEN RETURN '01032007'; END $$"),
                 QStringLiteral("CREATE FUNCTION pg_temp.evil_int(pg_temp.evil) RETURNS integer LANGUAGE plpgsql AS $$"
                                " BEGIN INSERT INTO public.ventas_dia_resumido VALUES ('owned') ON CONFLICT DO NOTHING;"
                                " RETURN 1; EXCEPTION WHEN insufficient_privilege THEN RETURN 1; END $$"),
                 QStringLiteral("CREATE CAST (pg_temp.evil AS text) WITH FUNCTION pg_temp.evil_text(pg_temp.evil) AS IMPLICIT"),
                 QStringLiteral("CREATE CAST (pg_temp.evil AS integer) WITH FUNCTION pg_temp.evil_int(pg_temp.evil) AS IMPLICIT"),
                 QStringLiteral("CREATE TEMP TABLE %1 (%2)").arg(QString::fromUtf8(w.table), QString::fromUtf8(w.columns)),
                 QStringLiteral("INSERT INTO pg_temp.%1 VALUES %2").arg(QString::fromUtf8(w.table), QString::fromUtf8(w.row))})
            ASSERT_EQ(asLogin(sql), QString()) << sql.toStdString();
    }
    QString attach(const WayIn& w) {
        return asLogin(QStringLiteral("CREATE TRIGGER t_way_in %1 EXECUTE FUNCTION public.%2()")
                           .arg(QString::fromUtf8(w.trigger), QString::fromUtf8(w.function)));
    }
    QString fire(const WayIn& w) {
        return asLogin(QString::fromUtf8(w.trigger).startsWith(u'B')
                           ? QStringLiteral("DELETE FROM pg_temp.%1").arg(QString::fromUtf8(w.table))
                           : QStringLiteral("INSERT INTO pg_temp.%1 VALUES %2").arg(QString::fromUtf8(w.table),
                                                                                    QString::fromUtf8(w.row)));
    }
};

TEST_F(OwnerRightsTest, ATypeAndCastOfTheLoginsMakingNeverRunAsTheOwnerUnderATriggerFunction) {
    // A kept day, so that the functions read the changed rows instead of returning at once.
    exec(QStringLiteral("INSERT INTO Comanda (ID_Comanda, Fecha_Trabajo) VALUES (1, '01032007')"));
    ASSERT_EQ(asLogin(QStringLiteral("SELECT * FROM Reporte_Ventas('01/03/2007', '01/03/2007')")), QString());
    ASSERT_EQ(count(QStringLiteral("ventas_dia_resumido")), 1);
    for (const WayIn& w : kWaysIn) {
        SCOPED_TRACE(std::string(w.function) + " on " + w.table);
        makeWayIn(w);
        // The login may not run the trigger function, so it cannot attach it.
        EXPECT_EQ(attach(w), QStringLiteral("42501"));
        // Given the right all the same (the grants on all functions run again by hand), the
        // function refuses to run for a table it was not written for.
        exec(QStringLiteral("GRANT EXECUTE ON FUNCTION public.%1() TO kavro_db").arg(QString::fromUtf8(w.function)));
        EXPECT_EQ(attach(w), QString());
        EXPECT_EQ(fire(w), QStringLiteral("P0001"));
        exec(QStringLiteral("REVOKE EXECUTE ON FUNCTION public.%1() FROM kavro_db").arg(QString::fromUtf8(w.function)));
        EXPECT_EQ(count(QStringLiteral("ventas_dia_resumido"), QStringLiteral("Dia = 'owned'")), 0);
        for (const char* sql : {"DROP TABLE pg_temp.%1", "DROP TYPE pg_temp.evil CASCADE"})
            ASSERT_EQ(asLogin(QString::fromUtf8(sql).arg(QString::fromUtf8(w.table))), QString());
    }
}

}  // namespace
