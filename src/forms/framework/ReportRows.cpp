/*
 * Builds report sheets on a grid one row at a time. startSheet sets the sheet's size, headers,
 * type and column widths. appendRow grows the sheet by one row, and the row helpers fill caption,
 * title and amount cells in it. AgregaSeccionListada combines them into a titled list with a
 * total. Rows and columns count from 1; rows appended after startSheet go below its `rows` rows.
 */
#include "forms/framework/ReportRows.h"

#include "grid/Grid.h"

namespace forms {

using grid::GridAlign;
using grid::GridCellType;
using grid::GridRange;

void startSheet(grid::Grid* grid, int cols, int rows, const std::vector<double>& widths, SheetFont font) {
    grid->setColHeadersVisible(false);
    grid->setRowHeadersVisible(false);
    grid->setMaxCols(cols);
    grid->setMaxRows(rows);
    // Only the Base variants set the font; Grid keeps the grid's own, and only BaseOnWhite also
    // paints the background white.
    if (font != SheetFont::Grid) {
        grid->setFontName(GridRange::all(), QStringLiteral("MS Sans Serif"));
        grid->setFontSize(GridRange::all(), 8.25);
    }
    if (font == SheetFont::BaseOnWhite) grid->setBackColor(GridRange::all(), Qt::white);
    // Columns are 1-based, so column c takes widths[c - 1].
    for (int c = 1; c <= int(widths.size()); ++c) grid->setColWidth(c, widths[size_t(c - 1)]);
}

int appendRow(grid::Grid* grid) {
    // One past the current count: a sheet of 12 rows gets row 13.
    const int row = grid->maxRows() + 1;
    grid->setMaxRows(row);
    return row;
}

int AgregaRenglonMonto(grid::Grid* grid, const QString& caption) {
    const int row = appendRow(grid);
    grid->setCellType(GridRange::cell(1, row), GridCellType::StaticText);
    grid->setText(1, row, caption);
    grid->setBold(GridRange::cell(1, row), true);
    // The amount cell is declared and locked here, before the caller writes its value.
    setAmountCell(grid, 2, row, AmountCell::Currency);
    grid->setLocked(GridRange::cell(2, row), true);
    return row;
}

int AgregaTituloSeccion(grid::Grid* grid, const QString& title) {
    const int row = appendRow(grid);
    const GridRange cell = GridRange::cell(1, row);
    grid->setText(1, row, title);
    grid->setBold(cell, true);
    grid->setUnderline(cell, true);
    grid->setFontSize(cell, 10);
    return row;
}

void setAmountCell(grid::Grid* grid, int col, int row, AmountCell kind) {
    const GridRange cell = GridRange::cell(col, row);
    switch (kind) {
    case AmountCell::Currency:
    case AmountCell::Decimal:
        // Currency and Decimal share two decimals and the thousands separator; only the cell type
        // differs.
        grid->setCellType(cell, kind == AmountCell::Currency ? GridCellType::Currency : GridCellType::Number);
        grid->setDecimals(cell, 2);
        grid->setThousandsSeparator(cell, true);
        break;
    case AmountCell::Number:
        grid->setCellType(cell, GridCellType::Number);
        grid->setDecimals(cell, 0);
        break;
    case AmountCell::Percent:
        grid->setCellType(cell, GridCellType::Percent);
        grid->setDecimals(cell, 2);
        break;
    }
    grid->setAlignment(cell, GridAlign::Right);
}

void writeAmount(grid::Grid* grid, int col, int row, const data::Money& amount, AmountCell kind) {
    setAmountCell(grid, col, row, kind);
    // Written as text: whole units for counts, four decimals otherwise, while the cell shows the
    // decimals setAmountCell set.
    grid->setValue(col, row, amount.toString(kind == AmountCell::Number ? 0 : 4));
}

void dashedTop(grid::Grid* grid, int row, int col1, int col2) {
    grid->setBorder(GridRange::block(col1, row, col2, row), grid::BorderTop, grid::GridBorderStyle::Dash,
                    Qt::black);
}

data::Money AgregaSeccionListada(grid::Grid* grid, const QString& title, const QList<ListedEntry>& entries,
                                 AmountCell kind, int titleColumns) {
    const int titleRow = AgregaTituloSeccion(grid, title);
    // The title spans columns 1 to titleColumns of its row; with 1 or less no span is added.
    if (titleColumns > 1) grid->addSpan(1, titleRow, titleColumns, 1);
    data::Money total;
    for (const ListedEntry& e : entries) {
        const int row = AgregaRenglonMonto(grid, e.caption);
        writeAmount(grid, 2, row, e.amount, kind);
        // The sum uses the exact amounts, not the two decimals the cells show.
        total += e.amount;
    }
    const int totalRow = AgregaRenglonMonto(grid, QStringLiteral("TOTAL"));
    // The dashed line lies only over the total's amount cell in column 2.
    dashedTop(grid, totalRow, 2, 2);
    writeAmount(grid, 2, totalRow, total, kind);
    // The blank row separates this section from whatever is appended next.
    appendRow(grid);
    return total;
}

}  // namespace forms
