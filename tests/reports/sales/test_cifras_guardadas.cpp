// The sales sheet's kept figures cannot be made wrong from outside their functions: not by a
// writer that is not READ COMMITTED, not by another session's temporary tables named like the
// tables they are summed from or kept in, not by the program's login writing them; and every
// table they are summed from forgets them when it changes.
#include "SalesDay.h"

#include "data/ClsAdo.h"
#include "centraldb/DbConnection.h"
#include "reports/sales/RepVentas.h"

#include <QSqlError>
#include <QToolButton>
#include <QSqlQuery>

namespace salestest {
namespace {

// The period searched: the fixture day with the days around it (4, 5 and 7 March have orders).
const QDate kDesde = kDay.addDays(-1), kHasta = kDay.addDays(2);
const QString kPeriodo = QStringLiteral("'04/03/2007', '07/03/2007'");

class CifrasGuardadasTest : public SalesTest {
protected:
    void SetUp() override {
        SalesTest::SetUp();
        // The program and its windows work as the program's login.
        data::Acceso_Datos().Conexion().execute(QStringLiteral("SET ROLE kavro_db"));
    }
    void TearDown() override {
        for (const QString& name : sesiones) {
            QSqlDatabase::database(name, false).close();
            QSqlDatabase::removeDatabase(name);
        }
        SalesTest::TearDown();
    }
    // Another session of the program's login on the test's database.
    QSqlDatabase sesion() {
        const QString name = QStringLiteral("%1_otra_%2").arg(db().connectionName()).arg(sesiones.size());
        sesiones.append(name);
        QSqlDatabase d = QSqlDatabase::cloneDatabase(db(), name);
        EXPECT_TRUE(d.open()) << d.lastError().text().toStdString();
        QSqlQuery(d).exec(QStringLiteral("SET DateStyle = 'ISO, DMY'"));
        QSqlQuery(d).exec(QStringLiteral("SET ROLE kavro_db"));
        return d;
    }
    // The sales sheet of the period, searched in the window.
    QStringList hoja() {
        if (!w) w = open<reports::RepVentas>();
        typeDate(w->dtpFecha, kDesde);
        typeDate(w->dtpFechaFin, kHasta);
        click(w->cmbBuscar);
        EXPECT_TRUE(takeBoxes().isEmpty());
        return sheet(w->grid(), 5);
    }
    // The same sheet summed from the day tables with nothing kept.
    QStringList hojaSumada() {
        exec("SELECT Ventas_Dias_Olvidar(NULL)");
        return hoja();
    }
    int diasGuardados() const { return scalar("SELECT count(*) FROM Ventas_Dia_Resumido").toInt(); }

    reports::RepVentas* w = nullptr;
    QStringList sesiones;
};

// A writer in REPEATABLE READ or SERIALIZABLE reads the kept days as they were when it began, so
// it would not forget those a search kept since: its change is refused, nothing of it stays, and
// in READ COMMITTED it goes through and shows. A search in REPEATABLE READ keeps nothing.
TEST_F(CifrasGuardadasTest, AWriterNotInReadCommittedIsRefusedAndLeavesNoStaleDay) {
    struct Caso {
        const char* nivel;
        const char* cambio;
    };
    const Caso casos[] = {
        {"REPEATABLE READ", "UPDATE Pago SET Propina = Propina + 100 WHERE ID_Pago = (SELECT min(ID_Pago) FROM Pago)"},
        {"SERIALIZABLE", "UPDATE Producto SET ID_Categoria = 3 WHERE ID_Producto = 20"},
        {"REPEATABLE READ", "UPDATE Seccion_dia SET Hora_inicio = '1900-01-01 00:00:00', Hora_Fin = '1900-01-01 23:59:59'"
                            " WHERE Nombre = 'TARDE'"},
        {"SERIALIZABLE", "SELECT Borrar_Comanda('010106', 1)"},
    };
    QSqlDatabase escritor = sesion();
    for (const Caso& caso : casos) {
        SCOPED_TRACE(std::string(caso.nivel) + ": " + caso.cambio);
        QSqlQuery q(escritor);
        ASSERT_TRUE(q.exec(QStringLiteral("BEGIN ISOLATION LEVEL %1").arg(caso.nivel)));
        ASSERT_TRUE(q.exec("SELECT 1"));
        const QStringList antes = hojaSumada();
        EXPECT_EQ(diasGuardados(), 3);
        EXPECT_FALSE(q.exec(caso.cambio));
        EXPECT_TRUE(q.lastError().databaseText().contains("READ COMMITTED")) << q.lastError().text().toStdString();
        q.exec("COMMIT");
        EXPECT_EQ(hoja(), antes);
        EXPECT_EQ(hojaSumada(), antes);

        ASSERT_TRUE(q.exec(caso.cambio)) << q.lastError().text().toStdString();
        const QStringList despues = hoja();
        EXPECT_NE(despues, antes);
        EXPECT_EQ(hojaSumada(), despues);
    }

    // A search in REPEATABLE READ sums the day tables as its snapshot has them and keeps nothing.
    exec("INSERT INTO ProductosXCuenta (ID_ProductosXCuenta, ID_Comanda, Num_Cuenta, ID_Producto, Precio_Venta,"
         " Precio_Original, Control) VALUES (1001, 1, 1, 30, 33, 33, 1)");
    exec("INSERT INTO Comanda (ID_Comanda, Fecha_Apertura, Fecha_Trabajo, Control, CantHuespedes)"
         " VALUES (1, '2007-03-05 09:00:00', '05032007', 1, 6)");
    exec("SELECT Ventas_Dias_Olvidar(NULL)");
    QSqlQuery q(escritor);
    ASSERT_TRUE(q.exec("BEGIN ISOLATION LEVEL REPEATABLE READ"));
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT sum(Ventas_Netas) FROM Reporte_Ventas(%1)").arg(kPeriodo)) && q.next());
    EXPECT_EQ(q.value(0).toString(), "33");
    exec("UPDATE ProductosXCuenta SET Precio_Venta = 40 WHERE ID_ProductosXCuenta = 1001");
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT sum(Ventas_Netas) FROM Reporte_Ventas(%1)").arg(kPeriodo)) && q.next());
    EXPECT_EQ(q.value(0).toString(), "33");
    ASSERT_TRUE(q.exec("COMMIT"));
    EXPECT_EQ(diasGuardados(), 0);
    EXPECT_TRUE(hoja().contains("VENTAS NETAS|$40.00"));
}

// Temporary tables of one session named like the tables the figures are summed from, or like the
// kept tables, change neither what that session keeps nor what its changes forget: another
// session's sheet is the sheet summed afresh.
TEST_F(CifrasGuardadasTest, AnotherSessionsTemporaryTablesChangeNoSheet) {
    const QStringList rondas[] = {
        {"Comanda", "Cuenta", "Pago", "ProductosXCuenta", "ImpuestosXCuenta", "Modificador", "Cortesia", "Producto",
         "Seccion_dia"},
        {"Ventas_Dia_Resumido", "Ventas_Dia_Categoria", "Ventas_Dia_Seccion", "Ventas_Dia_Pago", "Ventas_Dia_Bloque"},
    };
    QSqlDatabase otra = sesion();
    QSqlQuery q(otra);
    int propina = 100;
    for (const QStringList& temporales : rondas) {
        SCOPED_TRACE(temporales.join(',').toStdString());
        const QStringList antes = hojaSumada();
        // The temporary tables hold the rows of their namesakes but one.
        for (const QString& t : temporales)
            ASSERT_TRUE(q.exec(QStringLiteral("CREATE TEMP TABLE %1 AS SELECT * FROM public.%1 OFFSET 1").arg(t)))
                << q.lastError().text().toStdString();
        ASSERT_TRUE(q.exec(QStringLiteral("UPDATE public.Pago SET Propina = Propina + %1"
                                          " WHERE ID_Pago = (SELECT min(ID_Pago) FROM public.Pago)")
                               .arg(propina++)));
        for (const char* f : {"Reporte_Ventas", "Invitados_X_SeccionDia", "Reporte_Ventas_Pagos"})
            ASSERT_TRUE(q.exec(QStringLiteral("SELECT * FROM %1(%2)").arg(f, kPeriodo))) << q.lastError().text().toStdString();
        const QStringList despues = hoja();
        EXPECT_NE(despues, antes);
        EXPECT_EQ(hojaSumada(), despues);
        ASSERT_TRUE(q.exec(QStringLiteral("DROP TABLE pg_temp.%1").arg(temporales.join(", pg_temp."))));
    }
}

// The program's login reads the kept tables and writes none of them, whatever the statement; what
// is kept stays.
TEST_F(CifrasGuardadasTest, TheProgramsLoginWritesNoKeptTable) {
    const QStringList antes = hoja();
    const QStringList tablas = table("SELECT relname FROM pg_class WHERE relnamespace = 'public'::regnamespace"
                                     " AND relkind = 'r' AND relname LIKE 'ventas\\_dia\\_%' ORDER BY relname");
    EXPECT_EQ(tablas, (QStringList{"ventas_dia_bloque", "ventas_dia_categoria", "ventas_dia_pago",
                                   "ventas_dia_resumido", "ventas_dia_seccion"}));
    const char* const escrituras[] = {
        "INSERT INTO %1 DEFAULT VALUES",
        "INSERT INTO %1 DEFAULT VALUES ON CONFLICT DO NOTHING",
        "UPDATE %1 SET Dia = Dia",
        "DELETE FROM %1",
        "TRUNCATE %1",
        "MERGE INTO %1 t USING (SELECT 1) s ON false WHEN NOT MATCHED THEN INSERT DEFAULT VALUES",
        "WITH d AS (DELETE FROM %1 RETURNING 1) SELECT count(*) FROM d",
        "SELECT 1 FROM %1 FOR UPDATE",
        "LOCK TABLE %1 IN SHARE ROW EXCLUSIVE MODE",
    };
    QSqlQuery q(sesion());
    for (const QString& tabla : tablas)
        for (const char* escritura : escrituras) {
            const QString sql = QString::fromLatin1(escritura).arg(tabla);
            ASSERT_TRUE(q.exec("BEGIN"));
            EXPECT_FALSE(q.exec(sql)) << sql.toStdString();
            EXPECT_EQ(q.lastError().nativeErrorCode(), "42501") << sql.toStdString();
            ASSERT_TRUE(q.exec("ROLLBACK"));
        }
    EXPECT_EQ(diasGuardados(), 3);
    EXPECT_EQ(hoja(), antes);
    EXPECT_EQ(hojaSumada(), antes);
}

// Every table the figures are summed from (those a search reads while it keeps a period) forgets
// them on every kind of change: statement triggers after INSERT, UPDATE, DELETE and TRUNCATE that
// call a forgetting function.
TEST_F(CifrasGuardadasTest, EveryTableTheFiguresAreSummedFromForgetsThem) {
    exec("SELECT Ventas_Dias_Olvidar(NULL)");
    QSqlQuery q(sesion());
    ASSERT_TRUE(q.exec("BEGIN"));
    ASSERT_TRUE(q.exec("SELECT Ventas_Resumen_Al_Dia('20070301', '20070331')") && q.next());
    ASSERT_TRUE(q.value(0).toBool());
    ASSERT_TRUE(q.exec("SELECT string_agg(relname, ',' ORDER BY relname) FROM pg_stat_xact_user_tables"
                       " WHERE schemaname = 'public' AND (seq_scan > 0 OR idx_scan > 0)"
                       " AND relname NOT LIKE 'ventas\\_dia\\_%'") &&
                q.next());
    const QStringList leidas = q.value(0).toString().split(',');
    ASSERT_TRUE(q.exec("ROLLBACK"));
    EXPECT_TRUE(leidas.contains("comanda") && leidas.contains("productosxcuenta")) << leidas.join(',').toStdString();
    // 4 INSERT, 8 DELETE, 16 UPDATE, 32 TRUNCATE (statement triggers after the change: bits 1 and 2 clear)
    const QString sinOlvido = QStringLiteral(
        "SELECT c.relname || ' ' || COALESCE((SELECT bit_or(t.tgtype & 60) FROM pg_trigger t"
        "  WHERE t.tgrelid = c.oid AND t.tgenabled <> 'D' AND t.tgtype & 3 = 0"
        "    AND t.tgfoid IN ('ventas_dias_cambian()'::regprocedure, 'ventas_productos_cambian()'::regprocedure)), 0)"
        " FROM pg_class c WHERE c.relnamespace = 'public'::regnamespace AND c.relname = ANY('{%1}'::text[])"
        " ORDER BY c.relname");
    QStringList esperado;
    for (const QString& t : leidas) esperado.append(t + " 60");
    EXPECT_EQ(table(sinOlvido.arg(leidas.join(','))), esperado);
}

}  // namespace
}  // namespace salestest
