// A grid filled from a data source.
#include "grid/Grid.h"
#include "grid/GridSource.h"

#include <gtest/gtest.h>

using namespace grid;

namespace {

// A result held in memory: field names and rows of display texts.
class TableSource : public DataSource {
public:
    TableSource(QStringList fields, QVector<QStringList> rows, bool open = true)
        : fields_(std::move(fields)), rows_(std::move(rows)), open_(open) {}
    bool isOpen() const override { return open_; }
    int fieldCount() const override { return int(fields_.size()); }
    QString fieldName(int field) const override { return fields_.value(field); }
    QVector<QStringList> rows() override { return rows_; }

private:
    QStringList fields_;
    QVector<QStringList> rows_;
    bool open_;
};

}  // namespace

TEST(GridBinding, RowsFillTheGridThroughItsColumnTypes) {
    Grid grid;
    grid.setMaxCols(3);                       // the window's design: a heading and a currency column
    grid.setMaxRows(500);
    grid.setColHeaderText(1, "Clave");
    grid.setCellType(GridRange::wholeColumn(3), GridCellType::Currency);
    grid.setThousandsSeparator(GridRange::wholeColumn(3), true);

    TableSource source({"ID_Muestra", "Nombre", "Precio", "Activo", "Alta"},
                       {{"1", "Bebidas", "12.5", "0", ""},
                        {"2", "Comidas", "", "1", "02/01/2026"},
                        {"3", "Postres", "1234.5", "1", "10/12/2026"}});
    grid.setDataSource(&source);

    ASSERT_EQ(grid.maxRows(), 3);
    ASSERT_EQ(grid.maxCols(), 5);
    EXPECT_EQ(grid.colHeaderText(1), "Clave");
    EXPECT_EQ(grid.colHeaderText(2), "Nombre");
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

    // Detached, the rows stay as a working copy.
    grid.setDataSource(nullptr);
    grid.setText(2, 1, "Refrescos");
    EXPECT_EQ(grid.maxRows(), 3);
    EXPECT_EQ(grid.text(2, 1), "Refrescos");

    // Another result replaces the rows and the headings taken from field names, not the design's.
    TableSource other({"Producto"}, {{"Comidas"}, {"Postres"}});
    grid.setDataSource(&other);
    EXPECT_EQ(grid.maxCols(), 1);
    EXPECT_EQ(grid.maxRows(), 2);
    EXPECT_EQ(grid.colHeaderText(1), "Clave");
    EXPECT_EQ(grid.text(1, 2), "Postres");
    grid.setMaxCols(2);
    EXPECT_EQ(grid.colHeaderText(2), "");

    TableSource closed({"Producto"}, {{"Comidas"}}, false);
    grid.setDataSource(&closed);              // a source with no result leaves no rows
    EXPECT_EQ(grid.maxRows(), 0);
}
