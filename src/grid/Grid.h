#pragma once
// The grid control every window grid uses: a sheet of typed cells on Qt's item views, printed
// through QPrinter with header/footer mark-up (GridPrint.h) and previewed by GridPreview.
//
// Rows and columns count from 1. Row 0 is the column-header row: text(col, 0) / setText(col, 0)
// read and write a column's heading. A setting given a GridRange acts on one cell, a block,
// whole columns (present and future rows), whole rows, or the whole sheet (GridTypes.h).
//
// Program writes never raise events; what the user does raises them:
//   buttonClicked(col, row, state)  a button cell clicked (state 1) or a check cell toggled
//                                   (state: the new check value, 1 or 0)
//   changed(col, row)               the user changed a cell's content: typed text committed with
//                                   Enter, Tab or a move, a check toggled, a combo item chosen
//   clicked / doubleClicked         a cell clicked once / twice
//   leaveCell(col, row, newCol, newRow, cancel)
//                                   the user moves the active cell; setting cancel keeps it
//   rightClicked()                  the context-menu click on the grid
//   comboSelected(col, row)         the user chose an item in a combo cell (before changed)
//   refused(col, row, text)         the text typed into a number, currency, percent or time cell
//                                   is none of its values (out of its range, more decimals than
//                                   it keeps); the cell kept what it held, no changed follows, and
//                                   the grid tells the user which cell and what it takes (a
//                                   message box, once the cell's editor has closed)
//   keyDown(key, modifiers)         a key pressed on the grid (not inside a cell editor); Qt key
//                                   codes (Qt::Key_Insert, Qt::Key_Delete, ...)
//
// A number, currency or percent cell takes "." or "," as the decimal sign.
//
// A date cell shows a date as "dd/mm/yyyy" (also one written with its time or as "d/m/yyyy");
// what the user types there stays as typed when it is no date, so dateValue tells a date of the
// cell's range from any other text.
//
// Editing: a cell accepts input unless it is a static-text or button cell, or it is locked while
// the grid is protected. Cells start locked and the grid protected: read-only until a window
// unprotects the grid or unlocks cells. Typing on a cell starts editing it; Enter commits, Tab
// commits and moves right, Esc cancels; F2 or a double click edits the current text. Space or a
// click toggles a check cell; a click opens the list of a combo cell.
#include "grid/GridTypes.h"

#include <QColor>
#include <QDate>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>

class QPrinter;

namespace grid {

class DataSource;
struct PrintedText;

class Grid : public QWidget {
    Q_OBJECT
public:
    explicit Grid(QWidget* parent = nullptr);
    ~Grid() override;

    // --- Size -------------------------------------------------------------------------------
    int maxRows() const;
    void setMaxRows(int rows);        // 0 empties the grid; more appends empty rows; fewer drops the last
    int maxCols() const;
    void setMaxCols(int cols);
    int dataRowCount() const;         // the last row holding data (0: none)

    // --- Filling ----------------------------------------------------------------------------
    // A program that fills a sheet (rows, values, then settings by range) does it between
    // beginFill and endFill, or inside a GridFill scope: the screen is told once, at the outermost
    // endFill, which shows the sheet as it is then (rows, columns, spans, sizes, the active cell
    // the program chose). Until then the grid on screen keeps showing what it showed before, and
    // the fill pays for no repaint and no model news per cell or row. Reads (text, value,
    // maxRows, ...) see every write at once. Fills nest.
    void beginFill();
    void endFill();
    bool filling() const;

    // --- Editing ----------------------------------------------------------------------------
    // Ends the cell editor the user is typing in: commitEdit writes its text to the cell as Enter
    // would (raising changed), cancelEdit drops it as Esc would. True when an editor was open.
    bool commitEdit();
    bool cancelEdit();
    // Ends the open cell editors of every grid inside `window`; commitEdits is false when a typed
    // value was refused (the command that asked should not go on as if it had been typed);
    // cancelEdits is true when it dropped a typing.
    static bool commitEdits(QWidget* window);
    static bool cancelEdits(QWidget* window);

    // --- Content ----------------------------------------------------------------------------
    // Text as shown (a currency cell "$1,234.50", a percent cell "12.50%", a time cell
    // "14:05:33", a check cell "1"/"0"). Writing parses the text into the cell's type.
    QString text(int col, int row) const;
    void setText(int col, int row, const QString& text);
    // Unformatted value: numbers with "." and the cell's decimals, no symbol or separators;
    // a time "hhmmss"; a check "1"/"0"; other cells their text.
    QString value(int col, int row) const;
    void setValue(int col, int row, const QString& value);
    // "SUM(C1:C12)" (ranges and references joined by ","): the cell shows the sum.
    void setFormula(int col, int row, const QString& formula);

    // --- Cell types -------------------------------------------------------------------------
    void setCellType(const GridRange& range, GridCellType type);
    GridCellType cellType(int col, int row) const;
    void setDecimals(const GridRange& range, int decimals);             // number, currency, percent (2)
    void setThousandsSeparator(const GridRange& range, bool on);       // "," every three digits
    void setCurrencySymbol(const GridRange& range, const QString& symbol);   // "$"
    void setNumberRange(const GridRange& range, double min, double max);     // what typing accepts
    void setDateRange(const GridRange& range, const QDate& first, const QDate& last);   // date cells
    // A date cell's date: null when the cell is empty, holds no date or one outside its range.
    QDate dateValue(int col, int row) const;
    void setMaxLength(const GridRange& range, int length);             // text cells; 0 no limit
    void setComboItems(const GridRange& range, const QString& itemsJoinedByTab);
    QStringList comboItems(int col, int row) const;
    int comboIndex(int col, int row) const;                            // from 0; -1 none
    void setComboIndex(int col, int row, int index);
    void setCaption(const GridRange& range, const QString& caption);   // check-box text, button caption

    // --- Look -------------------------------------------------------------------------------
    void setAlignment(const GridRange& range, GridAlign align);
    void setFontName(const GridRange& range, const QString& family);
    void setFontSize(const GridRange& range, double points);
    void setBold(const GridRange& range, bool on);
    void setUnderline(const GridRange& range, bool on);
    bool isBold(int col, int row) const;
    void setBackColor(const GridRange& range, const QColor& color);
    void setForeColor(const GridRange& range, const QColor& color);
    QColor backColor(int col, int row) const;   // invalid when none set
    // Edges: GridBorderEdge flags; a style None removes those edges.
    void setBorder(const GridRange& range, int edges, GridBorderStyle style, const QColor& color = Qt::black);
    GridBorderStyle borderStyle(int col, int row, GridBorderEdge edge) const;
    // Joins cells into one, shown with the top-left cell's content.
    void addSpan(int col, int row, int numCols, int numRows);
    void removeSpan(int col, int row);
    GridRange spanAt(int col, int row) const;   // the span covering the cell, or the cell itself

    void setColWidth(int col, double characters);   // 0 hides the column
    double colWidth(int col) const;
    // The width, in characters, that shows the column's heading and every text in it whole (a
    // text in joined cells, or one running on whole into empty neighbours, needs no room of
    // the column's own). Measured once over the column, quickly: the few hundred texts longest
    // as stored and those in a font of their own stand for the rest. Call it after filling,
    // not per cell.
    double maxTextColWidth(int col) const;
    // Widens every shown column narrower than maxTextColWidth to it, and the last column of
    // joined cells whose text is wider than they are together; never narrows one.
    void fitColWidthsToText();
    // The width, in characters, of the widest value the column's cells accept as a whole column
    // setting: the ends of a number, currency or percent range as the cells show them, or the
    // longest item of a combo list (0: none, or a range left at its default).
    double acceptedColWidth(int col) const;
    // Keeps every heading and text whole on screen: after each change of the sheet, the shown
    // columns widen (never narrow) to their headings, their texts and the widest values they
    // accept, and the grid asks its window for the width that shows them side by side.
    void setKeepTextsWhole(bool on);
    bool keepsTextsWhole() const;
    // The width the grid needs on screen to show its shown columns side by side, with the row
    // headings, its frame and a vertical scroll bar.
    int wholeWidth() const;
    void setRowHeight(int row, double points);
    double rowHeight(int row) const;
    void setColHidden(int col, bool hidden);
    bool isColHidden(int col) const;
    void setRowHidden(int row, bool hidden);
    bool isRowHidden(int row) const;
    void setColHeaderText(int col, const QString& text);
    QString colHeaderText(int col) const;
    void setColHeadersVisible(bool visible);
    bool colHeadersVisible() const;
    void setRowHeadersVisible(bool visible);
    bool rowHeadersVisible() const;
    void setFrozenRows(int rows);     // the top rows stay in view while the rest scrolls
    int frozenRows() const;
    void setFrozenCols(int cols);
    int frozenCols() const;
    void setShowBorder(bool on);      // the grid's own frame on screen
    bool showBorder() const;

    // --- Lock and protection ------------------------------------------------------------------
    void setLocked(const GridRange& range, bool locked);
    bool isLocked(int col, int row) const;
    void setProtect(bool on);         // on: locked cells are read-only
    bool protect() const;
    bool isCellEditable(int col, int row) const;

    // --- Active cell and selection ------------------------------------------------------------
    int activeCol() const;            // 0 when the grid has no rows
    int activeRow() const;
    void setActiveCell(int col, int row);
    void setSelectionMode(GridSelectionMode mode);
    GridSelectionMode selectionMode() const;
    bool isRowSelected(int row) const;
    void setRowSelected(int row, bool selected);
    void selectBlock(const GridRange& range);     // adds a block to the selection
    void clearSelection();
    // Selected blocks, top to bottom; touching blocks of the same columns count as one.
    int selectionBlockCount() const;
    GridRange selectionBlock(int index) const;    // resolved bounds (no -1); empty range when out of reach

    // --- Rows ---------------------------------------------------------------------------------
    // Deletes `count` rows from `row`: the rows below move up, empty rows fill the end and the
    // row count stays (lower it with setMaxRows to drop them).
    void deleteRows(int row, int count);
    // Inserts `count` empty rows before `row`: the rows move down and the last ones drop off;
    // the row count stays (raise it first to keep them).
    void insertRows(int row, int count);
    // Sorts every row by the key column's value (numbers by number, text without regard to
    // case, empty keys last); rows with equal keys keep their order.
    void sortRows(int keyCol, bool ascending = true);

    // --- Data source --------------------------------------------------------------------------
    // Fills the grid with the source's rows (GridSource.h): one column per field (headings from
    // the field names where a column has none), one row per source row, values through each
    // column's cell type; a source with no result leaves no rows. The rows are a working copy:
    // the grid keeps no hold on the source and edits stay in the grid. nullptr detaches (the rows
    // stay).
    void setDataSource(DataSource* source);

    // --- Printing (GridPrint.cpp) ----------------------------------------------------------------
    // Header and footer use the mark-up of GridPrint.h. Margins are in twips (1/1440 inch).
    void setPrintAbortMessage(const QString& text);
    QString printAbortMessage() const;
    void setPrintHeader(const QString& markup);
    QString printHeader() const;
    void setPrintFooter(const QString& markup);
    QString printFooter() const;
    void setPrintMarginTop(int twips);
    void setPrintMarginBottom(int twips);
    void setPrintMarginLeft(int twips);
    void setPrintMarginRight(int twips);
    int printMarginTop() const;
    int printMarginBottom() const;
    int printMarginLeft() const;
    int printMarginRight() const;
    void setPrintOrientation(GridOrientation orientation);
    GridOrientation printOrientation() const;
    void setPrintBorder(bool on);     // a frame around the printed cells of each page
    bool printBorder() const;
    void setPrintGridLines(bool on);  // thin lines between printed cells (off by default)
    bool printGridLines() const;
    // All of the settings above but the abort message, at once.
    GridPageSetup pageSetup() const;
    void setPageSetup(const GridPageSetup& setup);
    // The name of a print job and of its PDF file (the grid's object name until one is given).
    void setPrintName(const QString& name);
    QString printName() const;

    // Prints the sheet on the default printer, or to a new PDF file in the folder named by the
    // setting Printing/PdfFolder. Shows the printing dialog with the abort message; its Cancel
    // stops the job. Returns false when cancelled or when the job cannot be done: no printer,
    // a folder that cannot be made, a file that cannot be written, a printer that refuses the
    // job; each of these shows "No se pudo imprimir: " and the reason.
    bool print();
    QString lastPrintFile() const;    // the PDF the last completed job wrote ("" for a printer)
    int printPageCount() const;       // pages of the sheet with the current settings
    // The page layout of print(), for the preview: sets a printer up as print() sets up the one
    // whose pages are the job (a PDF file when the folder is set, else the default printer; the
    // margins and orientation of `setup`), and paints the pages of `setup` on it, as print() does.
    void preparePrinter(QPrinter* printer, const GridPageSetup& setup) const;
    int renderPages(QPrinter* printer, const GridPageSetup& setup) const;

Q_SIGNALS:
    // With setKeepTextsWhole, after each fit of a grid on screen: the width its columns need;
    // its window makes room for it.
    void needsWidth(int width);
    void buttonClicked(int col, int row, int state);
    void changed(int col, int row);
    void clicked(int col, int row);
    void doubleClicked(int col, int row);
    void refused(int col, int row, const QString& text);
    void leaveCell(int col, int row, int newCol, int newRow, bool& cancel);
    void rightClicked();
    void comboSelected(int col, int row);
    void keyDown(int key, Qt::KeyboardModifiers modifiers);
    void printPageDone(int page, int pageCount);   // after each printed page (progress)

public:
    struct Impl;   // private state (GridImpl.h)

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    friend QVector<PrintedText> printPageCells(const Grid& grid, int page);
    friend double printScale(const Grid& grid);
    std::unique_ptr<Impl> d;
};

// A fill of a grid for the length of a scope (Grid::beginFill ... endFill, also while a failure
// unwinds). A null grid is no fill; a grid deleted in the meantime is left alone.
class GridFill {
public:
    explicit GridFill(Grid* grid) : grid_(grid) {
        if (grid_) grid_->beginFill();
    }
    ~GridFill() {
        if (grid_) grid_->endFill();
    }
    GridFill(const GridFill&) = delete;
    GridFill& operator=(const GridFill&) = delete;

private:
    QPointer<Grid> grid_;
};

// The date a date cell reads in a text ("dd/mm/yyyy" or "d/m/yyyy", a time may follow); null
// for any other text.
QDate gridDate(const QString& text);

}  // namespace grid
