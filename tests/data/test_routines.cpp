// Shared routines: quoting, wildcards, combos, one-value queries and the permission list.
#include "DataTest.h"

#include <QComboBox>

using namespace centraldb;

namespace {

TEST(Quoting, EscapaComillasSqlTextAndWildcards) {
    struct Case { QString in, out; };
    // Each single quote is doubled and backslashes pass through unchanged. Empty text stays empty.
    const Case cases[] = {{"Pizza", "Pizza"}, {"O'Brien", "O''Brien"}, {"''", "''''"}, {"'", "''"},
                          {"a'b'c", "a''b''c"}, {"C:\\temp\\", "C:\\temp\\"}, {"", ""}};
    for (const Case& c : cases) {
        QString arg = c.in;
        EXPECT_EQ(data::Escapa_Comillas(arg), c.out);
        // Escapa_Comillas rewrites its argument in place as well as returning it. sqlText leaves
        // its input alone and wraps the escaped text in quotes.
        EXPECT_EQ(arg, c.out);                                  // the argument changes the same way
        EXPECT_EQ(data::sqlText(c.in), "'" + c.out + "'");
    }
    QString pattern = "*pan*dulce";
    // Comodines_SQL turns each asterisk into a percent sign, also in place.
    EXPECT_EQ(data::Comodines_SQL(pattern), "%pan%dulce");
    EXPECT_EQ(pattern, "%pan%dulce");
    // escapeLike puts a backslash before %, _ and backslash itself, so a LIKE pattern matches them
    // literally.
    EXPECT_EQ(data::escapeLike("100%_a\\b"), "100\\%\\_a\\\\b");
}

TEST(Permissions, TienePermisoComparesWholeNamesExactly) {
    // Clearing the login state first makes Tiene_Permiso refuse everything; the reset at the end
    // keeps the list from leaking into other tests.
    data::resetLoginState();
    EXPECT_FALSE(data::Tiene_Permiso("MENU"));                   // before the list is loaded
    struct Case { const char* list; const char* name; bool has; };
    // Names are matched between pipes, so "MENU" is not found inside "|SUBMENU|", letter case
    // matters, and an empty name is refused.
    const Case cases[] = {{"|CATEGORIAS|MENU|", "MENU", true}, {"|CATEGORIAS|MENU|", "CATEGORIAS", true},
                          {"|SUBMENU|", "MENU", false}, {"|menu|", "MENU", false}, {"|", "MENU", false},
                          {"|MENU|", "", false}};
    for (const Case& c : cases) {
        data::loginState().Permisos_Actuales = c.list;
        EXPECT_EQ(data::Tiene_Permiso(c.name), c.has) << c.list << " " << c.name;
    }
    data::resetLoginState();
}

class RoutinesTest : public datatest::DataTest {
protected:
    // Rows cover an active amount of 12.5, an inactive row with a NULL amount, and a description
    // containing a percent sign for the LIKE case.
    void SetUp() override {
        DataTest::SetUp();
        exec("CREATE TABLE Funciones (ID_Funcion int PRIMARY KEY, Descripcion citext, Activo smallint, "
             "Monto numeric(19,4))");
        exec("INSERT INTO Funciones VALUES (1, 'Propinas', 1, 12.5), (2, 'Cortesias', 0, NULL), (3, '100% pan', 1, 0)");
    }
};

TEST_F(RoutinesTest, BuscaValorReadsOneValue) {
    struct Case { QString table, expr, cond, value; };
    // NULL and a missing row both come back as empty text. An empty table name runs the expression
    // with no table, and an empty condition selects every row, so MAX over ids 1 to 3 plus 1 gives
    // "4".
    const Case cases[] = {
        {"Funciones", "COUNT(*) as Cuenta", "Activo = 1", "2"},
        {"Funciones", "Descripcion", "ID_Funcion = 2", "Cortesias"},
        {"Funciones", "Monto", "ID_Funcion = 1", "12.5"},
        {"Funciones", "Monto", "ID_Funcion = 2", ""},                       // NULL
        {"Funciones", "Descripcion", "ID_Funcion = 99", ""},                // no row
        {"Funciones", "Funciones.Descripcion", "ID_Funcion = 1", "Propinas"},
        {"Funciones", "MAX(ID_Funcion)+1 as siguiente", "", "4"},
        {"", "1+1 AS x", "", "2"},
        {"Funciones", "Descripcion",
         "Descripcion LIKE " + data::sqlText(data::escapeLike("100%") + "%"), "100% pan"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expr.toStdString());
        EXPECT_EQ(data::Busca_Valor(c.table, c.expr, c.cond), c.value);
    }
    // An expression without " AS" or "." names no readable column; a bad statement fails to the caller.
    EXPECT_THROW(data::Busca_Valor("Funciones", "COUNT(*)", ""), DbException);
    // An unknown table reaches the caller as a DbException rather than an empty result.
    EXPECT_THROW(data::Busca_Valor("NoExiste", "x", ""), DbException);
}

TEST_F(RoutinesTest, LlenaComboAppendsTextAndItemData) {
    QComboBox combo;
    combo.addItem("(ninguna)", 0);
    // Both routines append after the items already in the combo, with the first column as text and
    // the second as item data, so the count is 1 + 3 + 1 = 5.
    data::Llena_Combo(&combo, "SELECT Descripcion, ID_Funcion FROM Funciones ORDER BY ID_Funcion");
    data::Llena_Combo2(&combo, "SELECT Descripcion, ID_Funcion FROM Funciones WHERE ID_Funcion = 1");
    ASSERT_EQ(combo.count(), 5);
    EXPECT_EQ(combo.itemText(1), "Propinas");
    EXPECT_EQ(combo.itemData(3).toInt(), 3);
    EXPECT_EQ(combo.itemText(4), "Propinas");
    // A NULL in the data column makes Llena_Combo throw.
    EXPECT_THROW(data::Llena_Combo(&combo, "SELECT Descripcion, Monto FROM Funciones WHERE ID_Funcion = 2"),
                 DbException);
}

TEST_F(RoutinesTest, CargaPermisosListsTheActiveGroupsPermissions) {
    exec("CREATE TABLE Grupo_Trabajo (ID_Grupo_Trabajo int PRIMARY KEY, Activo smallint)");
    exec("CREATE TABLE EmpleadosXGrupo (ID_Empleado smallint, ID_Grupo_Trabajo int)");
    exec("CREATE TABLE Permisos (ID_Permiso int PRIMARY KEY, Nombre_Permiso citext)");
    exec("CREATE TABLE PermisosXGrupo_Trabajo (ID_Grupo_Trabajo int, ID_Permiso int)");
    exec("INSERT INTO Grupo_Trabajo VALUES (1, 1), (2, 0), (3, 1)");
    exec("INSERT INTO Permisos VALUES (1, 'CATEGORIAS'), (2, 'MENU'), (3, 'ADMIN')");
    exec("INSERT INTO PermisosXGrupo_Trabajo VALUES (1, 1), (1, 2), (2, 3), (3, 2)");
    // Employee 7 belongs to the active group 1 and the inactive group 2, while employee 8 belongs
    // only to group 2.
    exec("INSERT INTO EmpleadosXGrupo VALUES (7, 1), (7, 2), (8, 2)");

    data::loginState().ID_Empleado_Actual = 7;
    data::Carga_Permisos();
    const QString list = data::loginState().Permisos_Actuales;
    // Only group 1's permissions are listed, and their order is not fixed, so both orders pass.
    EXPECT_TRUE(list == "|CATEGORIAS|MENU|" || list == "|MENU|CATEGORIAS|") << list.toStdString();
    EXPECT_TRUE(data::Tiene_Permiso("MENU"));
    EXPECT_FALSE(data::Tiene_Permiso("ADMIN"));                        // its group is inactive

    data::loginState().ID_Empleado_Actual = 8;
    data::Carga_Permisos();
    // An employee whose only group is inactive gets the bare "|", which grants nothing.
    EXPECT_EQ(data::loginState().Permisos_Actuales, "|");

    exec("DROP TABLE Permisos CASCADE");
    // Restricting the search path to the prueba schema makes the next lookup of Permisos fail
    // instead of finding a table elsewhere.
    data::Acceso_Datos().Conexion().execute("SET search_path = prueba");   // no other Permisos table
    data::loginState().ID_Empleado_Actual = 7;
    EXPECT_THROW(data::Carga_Permisos(), DbException);
    EXPECT_EQ(data::loginState().Permisos_Actuales, "|");              // fails closed
}

}  // namespace
