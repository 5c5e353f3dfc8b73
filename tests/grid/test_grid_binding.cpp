// A grid filled from a recordset (its data source).
#include "centraldb/DbConnection.h"
#include "grid/Grid.h"
#include "centraldb/Recordset.h"
#include "support/DbFixture.h"

#include <gtest/gtest.h>

using namespace centraldb;
using namespace grid;

namespace {

class GridBindingTest : public testsupport::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        exec("CREATE TABLE Muestra_Grid (ID_Muestra int PRIMARY KEY, Nombre citext NOT NULL, "
             "Precio numeric(19,4), Activo smallint, Alta date)");
        exec("INSERT INTO Muestra_Grid VALUES (3,'Postres',1234.5,1,'2026-12-10'), (1,'Bebidas',12.5,0,NULL), "
             "(2,'Comidas',NULL,1,'2026-01-02')");
        con = std::make_unique<DbConnection>(QStringLiteral("grid_binding"));
        con->open(testsupport::pgHost(), dbName(), testsupport::pgUser(), QString());
    }
    void TearDown() override {
        con.reset();
        DbTest::TearDown();
    }
    std::unique_ptr<DbConnection> con;
};

}  // namespace

TEST_F(GridBindingTest, RecordsFillTheGridThroughItsColumnTypes) {
    Grid grid;
    grid.setMaxCols(3);                       // the window's design: a heading and a currency column
    grid.setMaxRows(500);
    grid.setColHeaderText(1, "Clave");
    grid.setCellType(GridRange::wholeColumn(3), GridCellType::Currency);
    grid.setThousandsSeparator(GridRange::wholeColumn(3), true);

    Recordset rs(con.get());
    rs.open("SELECT ID_Muestra, Nombre, Precio, Activo, Alta FROM Muestra_Grid");
    rs.moveNext();                            // the recordset keeps its row
    grid.setDataSource(&rs);
    EXPECT_EQ(rs.absolutePosition(), 2);
    EXPECT_EQ(grid.dataSource(), &rs);

    ASSERT_EQ(grid.maxRows(), 3);
    ASSERT_EQ(grid.maxCols(), 5);
    EXPECT_EQ(grid.colHeaderText(1), "Clave");
    EXPECT_EQ(grid.colHeaderText(2).toLower(), "nombre");
    const QStringList expected[] = {
        {"1", "Bebidas", "$12.50", "0", ""},
        {"2", "Comidas", "", "1", "02/01/2026"},
        {"3", "Postres", "$1,234.50", "1", "10/12/2026"},
    };
    for (int r = 1; r <= 3; ++r) {
        QStringList row;
        for (int c = 1; c <= 5; ++c) row << grid.text(c, r);
        EXPECT_EQ(row, expected[r - 1]) << r;
    }
    EXPECT_EQ(grid.value(3, 3), "1234.50");

    // Detached, the rows stay as a working copy; edits do not reach the recordset.
    grid.setDataSource(nullptr);
    EXPECT_EQ(grid.dataSource(), nullptr);
    grid.setText(2, 1, "Refrescos");
    EXPECT_EQ(grid.maxRows(), 3);
    EXPECT_EQ(rs.value("Nombre").toString(), "Comidas");

    // Another result replaces the rows and the headings taken from field names.
    Recordset other(con.get());
    other.open("SELECT Nombre AS Producto FROM Muestra_Grid WHERE ID_Muestra > 1");
    grid.setDataSource(&other);
    EXPECT_EQ(grid.maxCols(), 1);
    EXPECT_EQ(grid.maxRows(), 2);
    EXPECT_EQ(grid.colHeaderText(1), "Clave");
    grid.setMaxCols(2);
    EXPECT_EQ(grid.colHeaderText(2), "");

    Recordset closed(con.get());
    grid.setDataSource(&closed);              // a recordset that is not open leaves no rows
    EXPECT_EQ(grid.maxRows(), 0);
}
