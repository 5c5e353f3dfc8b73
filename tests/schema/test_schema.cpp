// The central schema, its seed rows, the demo restaurant and the terminal file template.
#include "dayclose/CopyList.h"
#include "support/DbFixture.h"
#include "support/Rows.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using testsupport::Rows;

// Readable failures for texts and lists of texts.
static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

QSqlError run(const QSqlDatabase& db, const QString& sql) {
    QSqlQuery q(db);
    q.exec(sql);
    return q.lastError();
}

QString sqlState(const QSqlError& e) { return e.nativeErrorCode(); }

QStringList column(const QSqlDatabase& db, const QString& sql) {
    QStringList out;
    QSqlQuery q(db);
    if (!q.exec(sql)) ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
    while (q.next()) out << q.value(0).toString();
    return out;
}

const QString centralDir = QStringLiteral(KAVRO_CENTRAL_DIR);

// The copies the end of day makes into the terminal file: the build copy list, then a menu's
// copies (menu 1).
struct Copy {
    QString table, source, columns, condition;
};
QList<Copy> terminalCopies() {
    QList<Copy> out;
    auto add = [&out](const dayclose::TerminalCopy& c, const QString& condition) {
        out.append({QString::fromUtf8(c.table), QString::fromUtf8(c.source), QString::fromUtf8(c.columns), condition});
    };
    for (const dayclose::TerminalCopy& c : dayclose::kBuildCopies) add(c, QString::fromUtf8(c.condition));
    add(dayclose::kSubmenuCopy, QString::fromUtf8(dayclose::kSubmenuCopy.condition) + QStringLiteral("1"));
    add(dayclose::kProductosXSubmenuCopy, QString());
    return out;
}

const char* const kDayTables[] = {"Comanda", "Cuenta", "ProductosXCuenta", "Cortesia",
                                  "ImpuestosXCuenta", "Modificador", "Pago"};

// Columns the terminal file holds that the central table of the same name does not: they are
// filled from other central tables or per terminal.
const QSet<QString> kTerminalOnly = {QStringLiteral("producto.precio_producto"),
                                     QStringLiteral("tipos_impuesto.porcentaje"),
                                     QStringLiteral("submenu.orden")};

class SchemaTest : public testsupport::DbTest {
protected:
    // Loads the demo restaurant into the test's database, as the run command does.
    void loadDemo() {
        QProcess psql;
        psql.start(QStringLiteral("psql"), {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"),
                                            QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-d"), dbName(),
                                            QStringLiteral("-f"), centralDir + QStringLiteral("/demo.sql")});
        ASSERT_TRUE(psql.waitForFinished(60000));
        ASSERT_EQ(psql.exitCode(), 0) << psql.readAllStandardError().toStdString();
    }

    QStringList permissionsOf(const QString& usuario) {
        // The permission loader's query: the names granted through the employee's active groups.
        return column(db(), QStringLiteral(
            "SELECT DISTINCT Nombre_Permiso FROM Empleado e, EmpleadosXGrupo eg, Grupo_Trabajo g,"
            " PermisosXGrupo_Trabajo pg, Permisos p WHERE e.ID_Empleado = eg.ID_Empleado"
            " AND eg.ID_Grupo_Trabajo = g.ID_Grupo_Trabajo AND g.Activo = 1"
            " AND pg.ID_Grupo_Trabajo = g.ID_Grupo_Trabajo AND pg.ID_Permiso = p.ID_Permiso"
            " AND e.Usuario = '%1' ORDER BY 1").arg(usuario));
    }
};

TEST_F(SchemaTest, ComesWithItsPermissionsParametersAndSwitchesAndEveryTableHasAKey) {
    const QStringList permisos = {
        "OPERACION", "TIPOSDEPAGO", "TIPOSDEANULACION", "CATEGORIAS", "GRUPOSMODIFICADORES", "MENU", "SUBMENU",
        "GPOOBSEQUIOS", "CORTESIAS", "MODIFICADORES", "PAQUETES", "REPORTES", "REPPAGOS", "REPANULACION",
        "REPPMIX", "REPVENTAS", "REPESPECIALES", "REPARTICULOSXEMPL", "REPLISTADEPRECIOS", "ADMIN",
        "PERMISOSXGRUPO", "GRUPOSTRABAJO", "EMPLEADOS", "CONFIGURACION", "GRUPOSIMPRESORAS", "IMPRESORAS",
        "MENSAJES", "PARAMETROS"};
    EXPECT_EQ(column(db(), "SELECT Nombre_Permiso FROM Permisos ORDER BY ID_Permiso"), permisos);

    const QStringList claves = {
        "CVEEMPRESA", "DIRECCIONCALLE", "DIRECCIONCALLE2", "DIRECCIONCOL", "DIRECCIONCP", "DIRECCIONDEL",
        "DIRECCIONEYC", "DIRTERMBD", "FECHA_TRABAJO", "FOLIOCOMANDA", "FOLIOPAGO", "FOLIOPRODUCTOSX",
        "FONTSIZE_COM", "NUM_IMPRESIONES", "NUM_TIEMPOS", "PORPROPINA", "RFC", "SERIE", "SUCURSAL", "TC_US",
        "TERMINAL"};
    EXPECT_EQ(column(db(), "SELECT ID_Parametro::text FROM Parametros ORDER BY ID_Parametro::text COLLATE \"C\""), claves);
    // The work date is the day the database was made, as "ddmmyyyy", found with the key in any
    // letter case.
    const QDate fecha = QDate::fromString(
        scalar("SELECT Valor_Cad FROM Parametros WHERE Id_Parametro = 'fecha_trabajo'").toString(),
        QStringLiteral("ddMMyyyy"));
    EXPECT_TRUE(fecha.isValid());
    EXPECT_LE(fecha, scalar("SELECT CURRENT_DATE").toDate());
    // A numeric parameter reads back as written.
    EXPECT_EQ(scalar("SELECT Valor_Num FROM Parametros WHERE ID_Parametro = 'FOLIOCOMANDA'").toString(), "1");

    EXPECT_EQ(column(db(), "SELECT Id_Funcion || ':' || Estado FROM Funciones ORDER BY Id_Funcion"),
              QStringList({"10:0", "13:0", "16:0"}));

    EXPECT_EQ(column(db(), "SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace"
                           " WHERE n.nspname = current_schema() AND c.relkind = 'r' AND NOT EXISTS"
                           " (SELECT 1 FROM pg_constraint k WHERE k.conrelid = c.oid AND k.contype = 'p')"),
              QStringList());
}

TEST_F(SchemaTest, AnEmployeeLoginReachesNoDatabaseAndNoFunction) {
    const QString employee = QStringLiteral("t_pub_%1").arg(QCoreApplication::applicationPid());
    exec(QStringLiteral("CREATE ROLE %1 LOGIN IN ROLE kavro_employees").arg(employee));
    // The set-up's database (every test database is a copy of it) and the cluster's own: only the
    // program's login connects, and only to the set-up's database.
    const QString central = qEnvironmentVariable("KAVRO_TEMPLATE", QStringLiteral("kavro_template"));
    EXPECT_EQ(column(db(), QStringLiteral("SELECT d || ' ' || has_database_privilege('%1', d, 'CONNECT') || ' ' || "
                                          "has_database_privilege('kavro_db', d, 'CONNECT') "
                                          "FROM unnest(ARRAY['%2', 'postgres', 'template1']) d")
                               .arg(employee, central)),
              (QStringList{central + " false true", "postgres false false", "template1 false false"}));
    // Functions: the employee runs none; the program's login every one but the trigger functions
    // (a trigger fires without the right; with it, the login could attach one to a table of its own).
    EXPECT_EQ(column(db(), QStringLiteral("SELECT p.oid::regprocedure || ' ' || has_function_privilege('%1', p.oid, 'EXECUTE')"
                                          " || ' ' || has_function_privilege('kavro_db', p.oid, 'EXECUTE')"
                                          " FROM pg_proc p WHERE p.pronamespace = 'public'::regnamespace"
                                          " AND NOT EXISTS (SELECT FROM pg_depend d WHERE d.classid = 'pg_proc'::regclass"
                                          " AND d.objid = p.oid AND d.deptype = 'e')"
                                          " AND (has_function_privilege('%1', p.oid, 'EXECUTE')"
                                          " OR has_function_privilege('kavro_db', p.oid, 'EXECUTE') = (p.prorettype = 'trigger'::regtype))"
                                          " ORDER BY 1")
                               .arg(employee)),
              QStringList());
    exec(QStringLiteral("DROP ROLE %1").arg(employee));
}

// A temporary table of a session never stands in for a table of the database inside a function:
// every function of the database (not those of extensions) runs with a search_path that puts the
// session's temporary tables last, or binds its names when it is made (an SQL body written
// BEGIN ATOMIC or RETURN). Those that run with their owner's rights belong to the owner role.
TEST_F(SchemaTest, EveryFunctionFindsItsTablesByAFixedPath) {
    const QString functions = QStringLiteral(
        "SELECT p.oid::regprocedure::text FROM pg_proc p WHERE p.pronamespace = 'public'::regnamespace"
        " AND NOT EXISTS (SELECT FROM pg_depend d WHERE d.classid = 'pg_proc'::regclass AND d.objid = p.oid"
        "                  AND d.deptype = 'e') AND %1 ORDER BY 1");
    EXPECT_EQ(column(db(), functions.arg("p.prosqlbody IS NULL AND NOT EXISTS (SELECT FROM unnest(p.proconfig) c"
                                         " WHERE c LIKE 'search\\_path=%' AND c LIKE '%pg\\_temp')")),
              QStringList());
    EXPECT_EQ(column(db(), functions.arg("p.prosecdef AND pg_get_userbyid(p.proowner) NOT IN ('kavro_owner',"
                                         " 'kavro_dropper')")),
              QStringList());
}

TEST_F(SchemaTest, RepeatedNamesInOtherCapitalsAreDuplicateKeys) {
    Rows(db()).categoria(1, "BEBIDAS").menu(1, "GENERAL");
    struct Case {
        const char* table;
        QList<testsupport::Column> first, second;
    };
    const Case cases[] = {
        {"Producto", {{"ID_Producto", 1}, {"Nombre_Completo", "Agua de Jamaica"}, {"ID_Categoria", 1}},
                     {{"ID_Producto", 2}, {"Nombre_Completo", "AGUA DE JAMAICA"}, {"ID_Categoria", 1}}},
        {"Categoria", {{"ID_Categoria", 2}, {"Nombre_Categoria", "cafetería"}},
                      {{"ID_Categoria", 3}, {"Nombre_Categoria", "CAFETERÍA"}}},
        {"Empleado", {{"Id_Empleado", 0}, {"Usuario", "Admin"}}, {{"Id_Empleado", 1}, {"Usuario", "ADMIN"}}},
        {"Modo_Preparacion", {{"Nombre_Modo_Preparacion", "para llevar"}},
                             {{"Nombre_Modo_Preparacion", "PARA LLEVAR"}}},
        {"Tipo_Pago", {{"Nombre_Tipo_Pago", "Efectivo"}}, {{"Nombre_Tipo_Pago", "EFECTIVO"}}},
        {"Terminal", {{"Nombre_Terminal", "caja01"}, {"ID_Menu", 1}}, {{"Nombre_Terminal", "CAJA01"}, {"ID_Menu", 1}}},
        {"Parametros", {{"ID_Parametro", "SERIE_B"}}, {{"ID_Parametro", "serie_b"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        Rows rows(db());
        ASSERT_FALSE(rows.tryInsert(c.table, c.first).isValid());
        EXPECT_EQ(sqlState(rows.tryInsert(c.table, c.second)), "23505");
    }
}

TEST_F(SchemaTest, DeletingARowThatOthersNameIsAForeignKeyViolation) {
    Rows(db()).categoria(1, "BEBIDAS").categoria(2, "POSTRES").producto(10, "AGUA MINERAL", 1).menu(1, "GENERAL")
        .precio(1, 10, "28");
    const QSqlError e = run(db(), "DELETE FROM Categoria WHERE ID_Categoria = 1");
    EXPECT_EQ(sqlState(e), "23503");
    EXPECT_TRUE(e.text().contains("producto")) << e.text().toStdString();
    EXPECT_EQ(sqlState(run(db(), "DELETE FROM Menu WHERE ID_Menu = 1")), "23503");
    EXPECT_FALSE(run(db(), "DELETE FROM Categoria WHERE ID_Categoria = 2").isValid());
    EXPECT_EQ(count("Categoria"), 1);
}

TEST_F(SchemaTest, MoneyAddsUpExactly) {
    Rows(db()).categoria(1, "BEBIDAS").menu(1, "GENERAL").producto(1, "A", 1).producto(2, "B", 1)
        .precio(1, 1, "0.1").precio(1, 2, "0.2");
    EXPECT_EQ(scalar("SELECT SUM(Precio) FROM PreciosXMenu").toString(), "0.3000");
    EXPECT_TRUE(scalar("SELECT SUM(Precio) = 0.3 FROM PreciosXMenu").toBool());
}

// The day tables take any line the terminals recorded; the catalog rows they name can then not be
// deleted (nor re-keyed) while they do, and the refusal names the day table.
TEST_F(SchemaTest, CatalogRowsNamedByTheDayTablesAreRefusedByNameOfTheDayTable) {
    Rows(db()).categoria(1, "PLATOS").producto(10, "ARRACHERA", 1).producto(20, "PAQUETE", 1).empleado(1, "mesero")
        .comanda(1, "01022026", 1)
        .vendido(11, 1, 10)
        .vendido(12, 1, 999);  // a product the central database lacks: the line is kept all the same
    exec("UPDATE ProductosXCuenta SET ID_Paquete = 20 WHERE ID_ProductosXCuenta = 12");
    struct Case {
        const char* setup;
        const char* del;
        const char* dayTable;
        const char* release;
    };
    const Case cases[] = {
        {"", "DELETE FROM Producto WHERE ID_Producto = 10", "ProductosXCuenta",
         "UPDATE ProductosXCuenta SET ID_Producto = 999 WHERE ID_ProductosXCuenta = 11"},
        {"", "DELETE FROM Producto WHERE ID_Producto = 20", "ProductosXCuenta",
         "UPDATE ProductosXCuenta SET ID_Paquete = NULL"},
        {"INSERT INTO Modo_Preparacion VALUES (5, 'PARA LLEVAR', 'LLEVAR');"
         "UPDATE ProductosXCuenta SET ID_Modo_Preparacion = 5",
         "DELETE FROM Modo_Preparacion WHERE ID_Modo_Preparacion = 5", "ProductosXCuenta",
         "UPDATE ProductosXCuenta SET ID_Modo_Preparacion = NULL"},
        {"INSERT INTO Tipos_Anulacion VALUES (2, 'ERROR', 1);"
         "UPDATE ProductosXCuenta SET ID_Tipo_Anulacion = 2, Empleado_Anulacion = 1",
         "DELETE FROM Tipos_Anulacion", "ProductosXCuenta", "UPDATE ProductosXCuenta SET ID_Tipo_Anulacion = NULL"},
        {"INSERT INTO Promocion (ID_Promocion, Nombre_Promocion) VALUES (3, '2X1');"
         "UPDATE ProductosXCuenta SET ID_Promocion = 3",
         "UPDATE Promocion SET ID_Promocion = 4", "ProductosXCuenta", "UPDATE ProductosXCuenta SET ID_Promocion = NULL"},
        {"INSERT INTO Tipo_Modificador VALUES (7, 'EXTRA QUESO', 'A', 15);"
         "INSERT INTO Modificador (ID_ProductosXCuenta, ID_Tipo_Modificador, Precio_Modificador) VALUES (11, 7, 15)",
         "DELETE FROM Tipo_Modificador WHERE ID_Tipo_Modificador = 7", "Modificador", "DELETE FROM Modificador"},
        {"INSERT INTO Tipo_Cortesia (ID_Tipo_Cortesia, Nombre_Tipo_Cortesia) VALUES (1, 'GERENCIA');"
         "INSERT INTO Cortesia VALUES (11, 1, 250)",
         "DELETE FROM Tipo_Cortesia", "Cortesia", "DELETE FROM Cortesia"},
        {"INSERT INTO Tipos_Impuesto VALUES (1, 'IVA', 1); INSERT INTO ImpuestosXCuenta VALUES (11, 1, 34.48)",
         "DELETE FROM Tipos_Impuesto", "ImpuestosXCuenta", "DELETE FROM ImpuestosXCuenta"},
        {"INSERT INTO Tipo_Pago (ID_Tipo_Pago, Nombre_Tipo_Pago) VALUES (1, 'EFECTIVO');"
         "INSERT INTO Pago (ID_Pago, ID_comanda, Num_Cuenta, ID_Tipo_Pago, Monto_Pago) VALUES (1, 1, 1, 1, 250)",
         "DELETE FROM Tipo_Pago", "Pago", "DELETE FROM Pago"},
        {"", "DELETE FROM Empleado WHERE Id_Empleado = 1", "Comanda",
         "UPDATE Comanda SET ID_Empleado = 2; UPDATE ProductosXCuenta SET Empleado_Anulacion = NULL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.del);
        if (*c.setup) exec(c.setup);
        const QSqlError e = run(db(), c.del);
        EXPECT_EQ(sqlState(e), "23503");
        EXPECT_TRUE(e.text().contains(QStringLiteral("\"%1\"").arg(c.dayTable))) << e.text().toStdString();
        // The error's table field, which the error translator reads, is the day table.
        exec(QStringLiteral("DO $$ DECLARE t text; BEGIN %1; EXCEPTION WHEN foreign_key_violation THEN"
                            " GET STACKED DIAGNOSTICS t = TABLE_NAME; PERFORM set_config('test.fk', t, false);"
                            " END $$").arg(c.del));
        EXPECT_EQ(scalar("SELECT current_setting('test.fk', true)").toString(), c.dayTable);
        exec("SELECT set_config('test.fk', '', false)");
        // Once no day row names it, the row goes.
        exec(c.release);
        EXPECT_FALSE(run(db(), c.del).isValid());
    }
    EXPECT_EQ(count("ProductosXCuenta"), 2);
}

TEST_F(SchemaTest, DemoLoadsWithItsUsersSalesAndCoherentBills) {
    loadDemo();
    // Every product has a price on both menus and at least one tax.
    EXPECT_GE(count("Producto"), 40);
    EXPECT_EQ(count("Producto p", "(SELECT COUNT(*) FROM PreciosXMenu m WHERE m.ID_Producto = p.ID_Producto) <> 2"
                                  " OR NOT EXISTS (SELECT 1 FROM ImpuestosXProducto i WHERE i.ID_Producto = p.ID_Producto)"),
              0);
    EXPECT_GE(count("Secciones_Paquete"), 2);
    EXPECT_EQ(count("Terminal"), 2);

    // The administrator holds every permission; the waiter only a few, and no administration.
    EXPECT_EQ(permissionsOf("admin").size(), 28);
    const QStringList mesero = permissionsOf("MESERO");
    EXPECT_FALSE(mesero.isEmpty());
    EXPECT_LT(mesero.size(), 10);
    EXPECT_FALSE(mesero.contains("ADMIN"));
    EXPECT_EQ(scalar("SELECT Admin_Usuarios FROM Empleado WHERE Usuario = 'admin'").toInt(), 1);

    // The listed demo users exist and wait for their ciphered password.
    QFile passwords(centralDir + QStringLiteral("/demo-passwords.txt"));
    ASSERT_TRUE(passwords.open(QIODevice::ReadOnly | QIODevice::Text));
    QStringList users;
    for (const QByteArray& line : passwords.readAll().split('\n')) {
        if (line.isEmpty()) continue;
        const QList<QByteArray> parts = line.split('\t');
        ASSERT_EQ(parts.size(), 2) << line.toStdString();
        ASSERT_FALSE(parts[1].isEmpty());
        users << QString::fromUtf8(parts[0]);
        EXPECT_EQ(count("Empleado", QStringLiteral("Usuario = '%1' AND Contraseña IS NULL").arg(users.last())), 1);
    }
    EXPECT_TRUE(users.contains("admin") && users.contains("mesero"));

    // Sales of past days, every day table used, work date today, folios past the demo's.
    for (const char* t : kDayTables) EXPECT_GT(count(t), 0) << t;
    EXPECT_GT(count("ProductosXCuenta", "ID_Tipo_Anulacion IS NOT NULL"), 0);
    EXPECT_GT(count("ProductosXCuenta", "ID_Paquete IS NOT NULL"), 0);
    EXPECT_GT(count("HorasXEmpleado"), 0);
    EXPECT_EQ(count("Comanda", "to_date(Fecha_Trabajo, 'DDMMYYYY') >= CURRENT_DATE"), 0);
    EXPECT_EQ(scalar("SELECT Valor_Cad FROM Parametros WHERE ID_Parametro = 'FECHA_TRABAJO'").toString(),
              scalar("SELECT to_char(CURRENT_DATE, 'DDMMYYYY')").toString());
    EXPECT_EQ(scalar("SELECT Valor_Num FROM Parametros WHERE ID_Parametro = 'FOLIOCOMANDA'").toInt(),
              scalar("SELECT MAX(ID_Comanda) + 1 FROM Comanda").toInt());
    // A paid bill is paid in full; its lines, payments and order carry the same control number.
    EXPECT_EQ(count("Cuenta c", "Pagada = 1 AND Total <> (SELECT SUM(Monto_Pago) FROM Pago p"
                                " WHERE p.ID_Comanda = c.ID_Comanda AND p.Num_Cuenta = c.Num_Cuenta)"),
              0);
    EXPECT_EQ(count("ProductosXCuenta x JOIN Comanda c ON c.ID_Comanda = x.ID_Comanda", "x.Control <> c.Control"), 0);
    // A bill's total is what its lines not cancelled add up to as the reports read them: each
    // line's price without its taxes, its taxes on top and its modifiers, less its courtesies.
    EXPECT_EQ(count("Cuenta c",
                    "Total <> (SELECT COALESCE(SUM(x.Precio_Venta"
                    " + COALESCE((SELECT SUM(i.Monto_ImpuestosXCuenta) FROM ImpuestosXCuenta i"
                    " WHERE i.ID_ProductosXCuenta = x.ID_ProductosXCuenta), 0)"
                    " + COALESCE((SELECT SUM(m.Precio_Modificador) FROM Modificador m"
                    " WHERE m.ID_ProductosXCuenta = x.ID_ProductosXCuenta), 0)"
                    " - COALESCE((SELECT SUM(k.Monto) FROM Cortesia k WHERE k.ID_ProductosXCuenta = x.ID_ProductosXCuenta), 0)), 0)"
                    " FROM ProductosXCuenta x WHERE x.ID_Comanda = c.ID_Comanda AND x.Num_Cuenta = c.Num_Cuenta"
                    " AND x.Control = c.Control AND x.ID_Tipo_Anulacion IS NULL)"),
              0);
    // The beer promotion sells its second beer at nothing, its price kept as the original price:
    // the sales sheet's promotions take off what those lines' original prices add up to.
    EXPECT_GT(count("ProductosXCuenta", "ID_Promocion = 1 AND Precio_Venta = 0 AND Precio_Original > 0"), 0);
    const QString promociones = scalar(
        "SELECT SUM(Promociones)::text FROM Reporte_Ventas(to_char(CURRENT_DATE - 10, 'DD/MM/YYYY'),"
        " to_char(CURRENT_DATE - 1, 'DD/MM/YYYY')) WHERE ID_Categoria IS NOT NULL").toString();
    EXPECT_GT(promociones.toDouble(), 0);
    EXPECT_EQ(promociones, scalar("SELECT SUM(Precio_Original - Precio_Venta)::text FROM ProductosXCuenta"
                                  " WHERE ID_Promocion IS NOT NULL AND ID_Tipo_Anulacion IS NULL").toString());
    // Sold-line numbers start with the recording terminal's digits.
    EXPECT_EQ(count("ProductosXCuenta", "ID_ProductosXCuenta::text NOT LIKE '1%' AND ID_ProductosXCuenta::text NOT LIKE '2%'"), 0);

    // Keys the database gives go on after the demo's.
    exec("INSERT INTO Tipo_Pago (Nombre_Tipo_Pago, Clase) VALUES ('MONEDERO', 'O')");
    EXPECT_EQ(scalar("SELECT MAX(ID_Tipo_Pago) FROM Tipo_Pago").toInt(), 6);
}

TEST_F(SchemaTest, LinkTablesRefuseARepeatedPairAndGroupLinksGoWithTheirGroup) {
    loadDemo();
    for (const char* t : {"ImpresorasXGrupo", "TiposXGrupo_Modificadores", "SubMenuXMenu", "ProductosXSubmenu",
                          "ProductosXSeccion", "ImpuestosXProducto", "PreciosXMenu", "ProductoXTipo_Cortesia",
                          "Detalle_Gpo_Promocional", "Detalle_Gpo_Obsequios", "EmpleadosXGrupo",
                          "PermisosXGrupo_Trabajo", "CostosXEmpleado"}) {
        SCOPED_TRACE(t);
        ASSERT_GT(count(t), 0);
        EXPECT_EQ(sqlState(run(db(), QStringLiteral("INSERT INTO %1 SELECT * FROM %1 LIMIT 1").arg(t))), "23505");
    }
    // A printer group takes its printers with it; a section its products.
    Rows(db()).insert("Grupo_Impresoras", {{"ID_Grupo_Impresoras", 9}, {"Nombre_Grupo_Impresoras", "TODAS"}})
        .insert("ImpresorasXGrupo", {{"ID_Impresora", 1}, {"ID_Grupo_Impresoras", 9}})
        .insert("ImpresorasXGrupo", {{"ID_Impresora", 3}, {"ID_Grupo_Impresoras", 9}});
    exec("DELETE FROM Grupo_Impresoras WHERE ID_Grupo_Impresoras = 9");
    EXPECT_EQ(count("ImpresorasXGrupo", "ID_Grupo_Impresoras = 9"), 0);
    ASSERT_GT(count("ProductosXSeccion", "ID_Seccion_Paquete = 4"), 0);
    exec("DELETE FROM Secciones_Paquete WHERE ID_Seccion_Paquete = 4");
    EXPECT_EQ(count("ProductosXSeccion", "ID_Seccion_Paquete = 4"), 0);
    // A printer still in a group is not deleted.
    EXPECT_EQ(sqlState(run(db(), "DELETE FROM Impresora WHERE ID_Impresora = 2")), "23503");
}

// The terminal template built from db/terminal holds the central names, and the end of day's copies
// of the demo restaurant go into it whole.
TEST_F(SchemaTest, TerminalTemplateHoldsTheCentralTablesAndColumns) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("Kavro_Terminal.mdb"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(KAVRO_TERMINAL_TEMPLATE), file)) << KAVRO_TERMINAL_TEMPLATE;
    {
        QSqlDatabase term = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("terminal"));
        term.setDatabaseName(file);
        ASSERT_TRUE(term.open());

        // Terminal columns per table (lower case) and central columns per table.
        QHash<QString, QSet<QString>> terminal, central;
        for (const QString& t : column(term, "SELECT name FROM sqlite_master WHERE type = 'table'")) {
            QSqlQuery q(term);
            ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(t)));
            while (q.next()) terminal[t.toLower()].insert(q.value(1).toString().toLower());
            EXPECT_EQ(column(term, QStringLiteral("SELECT COUNT(*) FROM %1").arg(t)), QStringList("0")) << t.toStdString();
        }
        QSqlQuery c(db());
        ASSERT_TRUE(c.exec("SELECT table_name, column_name FROM information_schema.columns"
                           " WHERE table_schema = current_schema()"));
        while (c.next()) central[c.value(0).toString()].insert(c.value(1).toString());

        QSet<QString> expected;
        const QList<Copy> copies = terminalCopies();
        for (const Copy& copy : copies) expected.insert(copy.table.toLower());
        for (const char* t : kDayTables) expected.insert(QString::fromLatin1(t).toLower());
        EXPECT_EQ(QSet<QString>(terminal.keyBegin(), terminal.keyEnd()), expected);

        for (auto it = terminal.cbegin(); it != terminal.cend(); ++it) {
            ASSERT_TRUE(central.contains(it.key())) << it.key().toStdString();
            for (const QString& col : it.value())
                EXPECT_TRUE(central[it.key()].contains(col) || kTerminalOnly.contains(it.key() + '.' + col))
                    << it.key().toStdString() << "." << col.toStdString();
        }
        for (const char* t : kDayTables) {
            const QString name = QString::fromLatin1(t).toLower();
            EXPECT_EQ(terminal[name], central[name]) << t;
        }

        // Copy the demo restaurant as the end of day does: every row of every copy arrives.
        loadDemo();
        for (const Copy& copy : copies) {
            SCOPED_TRACE(copy.table.toStdString());
            QSqlQuery src(db());
            ASSERT_TRUE(src.exec(QStringLiteral("SELECT %1 FROM %2%3").arg(
                copy.columns, copy.source,
                copy.condition.isEmpty() ? QString() : QStringLiteral(" WHERE ") + copy.condition)))
                << src.lastError().text().toStdString();
            const QSqlRecord rec = src.record();
            QStringList names, marks;
            for (int i = 0; i < rec.count(); ++i) {
                names << rec.fieldName(i);
                marks << QStringLiteral("?");
            }
            int rows = 0;
            while (src.next()) {
                QSqlQuery ins(term);
                ASSERT_TRUE(ins.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                            .arg(copy.table, names.join(','), marks.join(','))))
                    << ins.lastError().text().toStdString();
                for (int i = 0; i < rec.count(); ++i) ins.addBindValue(src.value(i));
                ASSERT_TRUE(ins.exec()) << ins.lastError().text().toStdString();
                ++rows;
            }
            EXPECT_GT(rows, 0);
            EXPECT_EQ(column(term, QStringLiteral("SELECT COUNT(*) FROM %1").arg(copy.table)),
                      QStringList(QString::number(rows)));
        }
        term.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("terminal"));
}

}  // namespace
