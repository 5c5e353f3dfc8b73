#pragma once
// Printing a grid: the header/footer mark-up and what a printed page holds.
//
// Mark-up codes: "/l" left, "/c" centre, "/r" right-aligned text from here on the line; "/n" a
// new line (alignment back to left); "/fb1" and "/fb0" bold on and off; "/fz\"N\"" N-point type
// from here on; "/p" the page number; "/pc" the number of pages; "//" one slash. Bold and size
// carry over to the next lines. Any other "/" prints as it stands.
//
// Pages: the sheet prints from row 1 and column 1 to the last row and column holding data,
// hidden rows and columns left out, column headings on every page when they are shown on
// screen. Rows run on over as many pages as they need. A sheet wider than the page is scaled
// down to fit its width, but not below 60 %; only a sheet still too wide at that scale is cut
// into bands of whole columns, the frozen columns (or else the first one) repeated at the left
// of every band, and the bands of the same rows printed one after the other ("across, then
// down"). The header and footer keep their size.
#include <QString>
#include <QStringList>
#include <QVector>

namespace grid {

class Grid;

struct PrintMarkupRun {
    QString text;
    bool bold = false;
    double pointSize = 0;
};

struct PrintMarkupPiece {
    QVector<PrintMarkupRun> runs;
    QString text() const;
    bool isEmpty() const { return runs.isEmpty(); }
};

// One printed line: the pieces that print at its left, centre and right.
struct PrintMarkupLine {
    PrintMarkupPiece left, center, right;
    double pointSize = 0;   // the largest type on the line (the size in force when it is empty)
};

// Lays the mark-up out in lines. basePointSize is the type size before any "/fz".
QVector<PrintMarkupLine> layoutPrintMarkup(const QString& markup, int page, int pageCount, double basePointSize);

// The grid's header and footer as laid out on a page (1-based) of its current print job.
QVector<PrintMarkupLine> printHeaderLayout(const Grid& grid, int page);
QVector<PrintMarkupLine> printFooterLayout(const Grid& grid, int page);

// A text as printed on a page: the width it takes and the room it has there (the page's
// width for the header and footer, the column's or its overflow's inside width for a cell,
// the column's width for a heading), in the units of its frame. A text wider than its room
// is clipped. Check and button cells give no width.
struct PrintedText {
    QString text;
    double width = 0;
    double room = 0;
};

// The texts a printed page shows, top to bottom and left to right: header pieces, column
// headings, cell texts, footer pieces. Empty when the page does not exist.
QVector<PrintedText> printPageCells(const Grid& grid, int page);
QStringList printPageTexts(const Grid& grid, int page);
// The scale the sheet prints at (1: its own size).
double printScale(const Grid& grid);

}  // namespace grid
