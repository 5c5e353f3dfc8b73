#pragma once
// The row routines of report sheets: how a designed sheet starts (startSheet), rows appended one at a time below what the sheet holds, a
// caption with its amount (AgregaRenglonMonto), a section title (AgregaTituloSeccion), and the
// listed section built from them (title, one row per entry, a TOTAL row under a dashed line, a
// blank row). Amounts are exact (data::Money) and written with four decimals; the cells show two.
#include "data/Money.h"

#include <QList>
#include <QString>
#include <vector>

namespace grid { class Grid; }

namespace forms {

// Currency cells show "$" and the thousands separator; number cells (counts) no decimals;
// decimal cells (hours) two decimals and the thousands separator; percent cells two decimals and
// "%" (the value is the percentage: 12.5 shows "12.50%").
enum class AmountCell { Currency, Number, Decimal, Percent };

// The type a designed sheet is written in: the grid's own, MS Sans Serif 8.25, or that on white.
enum class SheetFont { Grid, Base, BaseOnWhite };

// Starts a designed sheet: no column or row headers, `cols` columns and `rows` rows, every cell
// in `font`, and column c as wide as widths[c - 1] (the columns past the list keep their width).
void startSheet(grid::Grid* grid, int cols, int rows, const std::vector<double>& widths,
                SheetFont font = SheetFont::Grid);

// Raises the row count by one; returns the new last row.
int appendRow(grid::Grid* grid);

// Appends a caption row: column 1 a static-text cell with the caption in bold, column 2 a locked
// currency cell with the thousands separator, aligned right, where the caller writes the amount.
// Returns the new row.
int AgregaRenglonMonto(grid::Grid* grid, const QString& caption);
// Appends a section title row: the title in column 1 in bold, underlined, 10-point type. The
// caller joins it with the next columns. Returns the new row.
int AgregaTituloSeccion(grid::Grid* grid, const QString& title);

// Declares a cell an amount cell of the given kind, aligned right.
void setAmountCell(grid::Grid* grid, int col, int row, AmountCell kind);
// Declares the cell and writes the amount (a count for number cells: whole units; the other
// kinds with four decimals).
void writeAmount(grid::Grid* grid, int col, int row, const data::Money& amount,
                 AmountCell kind = AmountCell::Currency);
// The black dashed line on the top edge of columns col1 to col2 of a row.
void dashedTop(grid::Grid* grid, int row, int col1, int col2);

struct ListedEntry {
    QString caption;
    data::Money amount;
};

// A listed section: the title row (its column 1 joined over `titleColumns` columns), one row per
// entry with its caption and amount, the "TOTAL" row (the sum of the amounts, from 0) under a
// dashed line, and one blank row. Returns the total.
data::Money AgregaSeccionListada(grid::Grid* grid, const QString& title, const QList<ListedEntry>& entries,
                                 AmountCell kind = AmountCell::Currency, int titleColumns = 3);

}  // namespace forms
