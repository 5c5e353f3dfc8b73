// A recordset of the central database as a grid's data source (fillGrid).
#include "centraldb/DbConnection.h"
#include "centraldb/Recordset.h"
#include "forms/framework/GridRecordset.h"
#include "grid/Grid.h"
#include "support/DbFixture.h"

#include <gtest/gtest.h>
#include <functional>

using centraldb::DbConnection;
using centraldb::Recordset;
using grid::Grid;

namespace {

// Rows are inserted out of key order (3, 1, 2), with one null Precio and one null Alta, over a
// connection owned by each test.
class GridRecordsetTest : public testsupport::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        exec("CREATE TABLE Muestra_Grid (ID_Muestra int PRIMARY KEY, Nombre citext NOT NULL, "
             "Precio numeric(19,4), Activo smallint, Alta date)");
        exec("INSERT INTO Muestra_Grid VALUES (3,'Postres',1234.5,1,'2026-12-10'), (1,'Bebidas',12.5,0,NULL), "
             "(2,'Comidas',NULL,1,'2026-01-02')");
        con = std::make_unique<DbConnection>(QStringLiteral("grid_recordset"));
        con->open(testsupport::pgHost(), dbName(), testsupport::pgUser(), QString());
    }
    void TearDown() override {
        con.reset();
        DbTest::TearDown();
    }
    std::unique_ptr<DbConnection> con;
};

// Collects the texts of one row across all columns, counted from 1 up to maxCols.
QStringList gridRow(const Grid& grid, int row) {
    QStringList texts;
    for (int c = 1; c <= grid.maxCols(); ++c) texts << grid.text(c, row);
    return texts;
}

}  // namespace

TEST_F(GridRecordsetTest, RecordsFillTheGridAsTheyShow) {
    Grid grid;
    // The grid starts with 3 columns and 500 rows, a hand-set header on column 1 and currency on
    // column 3. fillGrid resizes it to the recordset's 3 rows and 5 fields, but keeps that header
    // and that column type.
    grid.setMaxCols(3);
    grid.setMaxRows(500);
    grid.setColHeaderText(1, "Clave");
    grid.setCellType(grid::GridRange::wholeColumn(3), grid::GridCellType::Currency);
    grid.setThousandsSeparator(grid::GridRange::wholeColumn(3), true);

    Recordset rs(con.get());
    rs.open("SELECT ID_Muestra, Nombre, Precio, Activo, Alta FROM Muestra_Grid");
    forms::fillGrid(&grid, &rs);

    ASSERT_EQ(grid.maxRows(), 3);
    ASSERT_EQ(grid.maxCols(), 5);
    EXPECT_EQ(grid.colHeaderText(1), "Clave");
    // Headers not set by hand come from the field names; the comparison is lower-cased so the
    // name's letter case does not matter.
    EXPECT_EQ(grid.colHeaderText(2).toLower(), "nombre");
    // In key order; money through the column's type, an empty value as an empty cell, dates as
    // the program shows them.
    EXPECT_EQ(gridRow(grid, 1), (QStringList{"1", "Bebidas", "$12.50", "0", ""}));
    // A null Precio shows as an empty cell, and the date '2026-01-02' shows day first as
    // 02/01/2026.
    EXPECT_EQ(gridRow(grid, 2), (QStringList{"2", "Comidas", "", "1", "02/01/2026"}));
    EXPECT_EQ(gridRow(grid, 3), (QStringList{"3", "Postres", "$1,234.50", "1", "10/12/2026"}));

    // The grid is a working copy: an edit does not reach the recordset.
    grid.setText(2, 1, "Refrescos");
    // The first record read back still holds the old name after the grid cell was edited.
    rs.moveFirst();
    EXPECT_EQ(rs.value("Nombre").toString(), "Bebidas");

    // nullptr changes nothing; a recordset that is not open leaves no rows.
    forms::fillGrid(&grid, nullptr);
    // Passing nullptr leaves the earlier three rows in place.
    EXPECT_EQ(grid.maxRows(), 3);
    Recordset closed(con.get());
    forms::fillGrid(&grid, &closed);
    // A recordset never opened empties the grid to zero rows.
    EXPECT_EQ(grid.maxRows(), 0);
}

// Wherever the cursor sits before fillGrid, including before the first or after the last row, all
// three rows are filled and position, bof and eof come back unchanged.
TEST_F(GridRecordsetTest, TheRecordsetKeepsItsRow) {
    struct Case {
        const char* where;
        std::function<void(Recordset&)> place;
        int position;   // absolutePosition: 0 before the first row and after the last
        bool bof, eof;
    };
    const Case cases[] = {
        {"first row", [](Recordset&) {}, 1, false, false},
        {"second row", [](Recordset& rs) { rs.moveNext(); }, 2, false, false},
        {"last row", [](Recordset& rs) { rs.moveLast(); }, 3, false, false},
        {"before the first", [](Recordset& rs) { rs.movePrevious(); }, 0, true, false},
        {"after the last", [](Recordset& rs) { rs.moveLast(); rs.moveNext(); }, 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        Recordset rs(con.get());
        rs.open("SELECT ID_Muestra, Nombre FROM Muestra_Grid");
        // The cursor is moved before the fill, so fillGrid has to restore it afterwards.
        c.place(rs);
        Grid grid;
        forms::fillGrid(&grid, &rs);
        EXPECT_EQ(grid.maxRows(), 3);
        EXPECT_EQ(rs.absolutePosition(), c.position);
        EXPECT_EQ(rs.bof(), c.bof);
        EXPECT_EQ(rs.eof(), c.eof);
        // This check relies on the recordset reading ids 1, 2, 3 in that order, so a row's
        // position equals its id.
        if (c.position > 0) {
            EXPECT_EQ(rs.value("ID_Muestra").toInt(), c.position);
        }
    }
}
