#pragma once
// The grid's sheet: cells, rows, columns, their settings and the text forms of the cell types.
// No widgets here: the screen model, the printer and the tests all read the same sheet.
// Internal to the grid (grid::Grid is the public face); rows and columns are 1-based.
#include "grid/GridTypes.h"

#include <QColor>
#include <QDate>
#include <QRect>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace grid {

namespace gridsheet {

// One set of cell settings; only the fields named in `set` count (the rest inherit).
struct Style {
    enum Field : unsigned {
        Type = 1u << 0, Align = 1u << 1, Locked = 1u << 2, FontName = 1u << 3, FontSize = 1u << 4,
        Bold = 1u << 5, Underline = 1u << 6, Fore = 1u << 7, Back = 1u << 8, Decimals = 1u << 9,
        Thousands = 1u << 10, Symbol = 1u << 11, Min = 1u << 12, Max = 1u << 13, Items = 1u << 14,
        Caption = 1u << 15, MaxLength = 1u << 16, Italic = 1u << 17
    };
    unsigned set = 0;
    GridCellType type = GridCellType::Text;
    GridAlign align = GridAlign::Default;
    bool locked = true;
    QString fontName;
    double fontSize = 0;
    bool bold = false, underline = false, italic = false;
    QColor fore, back;
    int decimals = 2;
    bool thousands = false;
    QString symbol = QStringLiteral("$");
    double min = -99999999999.0, max = 99999999999.0;   // a date cell: Julian day numbers
    QStringList items;
    QString caption;
    int maxLength = 0;   // 0: no limit

    bool has(Field f) const { return (set & f) != 0; }
    // Copies the fields set in `over` into this style.
    void overlay(const Style& over);
    // Forgets the fields in `mask`.
    void clear(unsigned mask) { set &= ~mask; }
};

struct Edge {
    int style = 0;   // GridBorderStyle value; 0 none
    QColor color;
};

struct Cell {
    QString raw;                  // what was written (or typed); interpreted by the cell type
    QString formula;              // "SUM(C1:C5)"; when set the cell shows its result
    int comboIndex = -1;          // item chosen in a combo cell
    std::unique_ptr<Style> style; // cell-level settings, when any
    // left, right, top, bottom; only on the few cells given a border (a grid of orders holds
    // tens of thousands of cells, and four edges in each would double their memory)
    std::unique_ptr<std::array<Edge, 4>> edges;
    bool empty() const { return raw.isEmpty() && formula.isEmpty(); }
};

struct Row {
    std::vector<Cell> cells;      // may be shorter than the column count (missing = blank)
    Style style;
    bool hidden = false;
    double height = -1;           // grid row-height units (points); <0 default
};

struct Column {
    Style style;
    QString header;
    bool headerFromSource = false;   // the heading came from a bound recordset's field name
    double width = -1;            // grid character units; <0 default, 0 hidden
    bool hidden = false;
};

struct Span {
    int col, row, cols, rows;
    bool covers(int c, int r) const { return c >= col && c < col + cols && r >= row && r < row + rows; }
};

// Text forms shared by the sheet and its editors.
std::optional<double> parseNumber(const QString& text);                 // "$1,234.50", "12.5%", "-3"
QString formatNumber(double v, int decimals, bool thousands);
// A number as a number, currency or percent cell of that style shows it.
QString shownNumber(const Style& style, double v);
std::optional<int> parseTimeSeconds(const QString& text);              // "hhmmss", "hh:mm:ss", "hh:mm"
QDate parseDate(const QString& text);   // "dd/mm/yyyy" or "d/m/yyyy", a time may follow; null otherwise
QString columnLetters(int col);                                         // 1 -> "A", 27 -> "AA"

class Sheet {
public:
    int rows() const { return int(rows_.size()); }
    int cols() const { return int(cols_.size()); }
    void setRows(int n);
    void setCols(int n);

    bool valid(int c, int r) const { return c >= 1 && r >= 1 && c <= cols() && r <= rows(); }
    const Cell* find(int c, int r) const;
    Cell& at(int c, int r);                // creates the cell; (c, r) must be valid
    Row& row(int r) { return rows_[size_t(r - 1)]; }
    const Row& row(int r) const { return rows_[size_t(r - 1)]; }
    Column& col(int c) { return cols_[size_t(c - 1)]; }
    const Column& col(int c) const { return cols_[size_t(c - 1)]; }
    Style& sheetStyle() { return sheet_; }

    // Settings in force at a cell: sheet, column, row, then the cell's own.
    Style effective(int c, int r) const;
    // Applies the fields of `s` to a block (GridRange rules). A broader setting (sheet, whole
    // columns, whole rows) replaces the same field in the narrower settings it covers.
    void apply(const GridRange& range, const Style& s);
    // The block's columns and rows clipped to the sheet; false when it is empty. wholeCols/Rows
    // tell whether the range named every row (whole columns) or every column (whole rows).
    bool resolve(const GridRange& range, int& c1, int& r1, int& c2, int& r2) const;

    // Cell text forms by type.
    QString rawText(int c, int r) const;        // raw, or the formula's result
    QString text(int c, int r) const;           // as shown
    QString value(int c, int r) const;          // unformatted value
    QString editText(int c, int r) const;       // what an editor starts with
    bool checked(int c, int r) const;
    int comboIndex(int c, int r) const;
    // Writes a cell as a program does (text or value alike). Combo cells pick the matching item.
    void write(int c, int r, const QString& text);
    void setComboIndex(int c, int r, int index);
    void setFormula(int c, int r, const QString& formula);

    void deleteRows(int row, int count);       // rows below move up; the row count stays
    void insertRows(int row, int count);       // rows move down; the row count stays
    void sortRows(int keyCol, bool ascending); // every row, stable
    int lastDataRow() const;
    int lastDataCol() const;

    std::vector<Span>& spans() { return spans_; }
    const std::vector<Span>& spans() const { return spans_; }
    const Span* spanAt(int c, int r) const;    // the span covering the cell, if any
    void addSpan(int c, int r, int cols, int rows);
    void removeSpan(int c, int r);

private:
    double formulaValue(const QString& formula) const;

    std::vector<Row> rows_;
    std::vector<Column> cols_;
    std::vector<Span> spans_;
    Style sheet_;
};

bool cellIsEditableType(GridCellType t);

}  // namespace gridsheet
}  // namespace grid
