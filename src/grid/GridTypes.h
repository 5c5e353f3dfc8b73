#pragma once
// Small value types of the grid's interface (grid::Grid), kept apart so that the sheet,
// the printer and callers can use them without the widget headers.
#include <QString>

namespace grid {

// Cell types: Text is an editable text cell; StaticText is shown only. A Date cell shows and
// takes "dd/mm/yyyy".
enum class GridCellType { Text, StaticText, Number, Currency, Percent, Time, Combo, Check, Button, Date };
// Horizontal alignment; Default puts numbers, currency, percent and time right, the rest left.
enum class GridAlign { Default, Left, Center, Right };

// Border edges (combine): the four edges of every cell of a block, or Outline, its outer edges.
enum GridBorderEdge : int { BorderLeft = 1, BorderRight = 2, BorderTop = 4, BorderBottom = 8, BorderOutline = 16 };
enum class GridBorderStyle : int { None = 0, Solid = 1, Dash = 2, Dot = 3, DashDot = 4, DashDotDot = 5 };

// Cells: click picks a cell, drag picks a block. SingleRow: one whole row. MultiRow: a click or
// Enter on a row toggles it (several rows). ExtendedRow: whole rows with Ctrl and Shift.
enum class GridSelectionMode { Cells, SingleRow, MultiRow, ExtendedRow };

// Page orientation of printing; the values are those the windows pass.
enum class GridOrientation : int { Default = 0, Portrait = 1, Landscape = 2 };

// What a printed page carries around the sheet: the header and footer mark-up (GridPrint.h), the
// margins in twips (1/1440 inch), the orientation, a frame around the printed cells and thin lines
// between them.
struct GridPageSetup {
    QString header, footer;
    int marginTop = 720, marginBottom = 720, marginLeft = 720, marginRight = 720;
    GridOrientation orientation = GridOrientation::Default;
    bool border = false;
    bool gridLines = false;
};

// A block of cells, 1-based. col = -1: every column (whole rows); row = -1: every row (whole
// columns); both -1: the whole sheet. col2/row2 = 0 mean the same as col/row; -1 the last one.
struct GridRange {
    int col = -1, row = -1, col2 = 0, row2 = 0;
    static GridRange cell(int c, int r) { return {c, r, c, r}; }
    static GridRange block(int c, int r, int c2, int r2) { return {c, r, c2, r2}; }
    static GridRange wholeColumn(int c) { return {c, -1, c, -1}; }
    static GridRange wholeColumns(int c, int c2) { return {c, -1, c2, -1}; }
    static GridRange wholeRow(int r) { return {-1, r, -1, r}; }
    static GridRange wholeRows(int r, int r2) { return {-1, r, -1, r2}; }
    static GridRange all() { return {-1, -1, -1, -1}; }
};

}  // namespace grid
