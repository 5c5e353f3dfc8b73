#pragma once
// Window tests: a fresh central database reached through the program-wide
// data-access object, the stand-in main window, scripted message boxes, and small helpers that
// drive a window as a person would (keys, typing, choosing in a list, clicking).
#include "support/FakeMainWindow.h"
#include "support/ProgramDb.h"
#include "support/Rows.h"
#include "support/Scripted.h"
#include "support/Screenshot.h"
#include "support/Settle.h"

#include <QImage>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>
#include <ostream>

class QComboBox;
class QWidget;

namespace grid { class Grid; }

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) {
    *os << '[' << l.join(QStringLiteral(" | ")).toStdString() << ']';
}

namespace wintest {

class WindowTest : public testsupport::ProgramDbTest {
protected:
    void SetUp() override;
    void TearDown() override;

    testsupport::Rows rows() const { return testsupport::Rows(db()); }

    // Shows a window (built by the test) in the main window's MDI area and activates it.
    template <class W>
    W* open() {
        auto* w = new W;
        main->showChild(w);
        main->activate(w);
        settle();
        return w;
    }
    // A key pressed on the control (the window's keyboard commands see it first).
    static void key(QWidget* control, int key);
    // Clicks into the box and types the text.
    static void type(QWidget* box, const QString& text);
    // Replaces what the box holds (select all, then type).
    static void retype(QWidget* box, const QString& text);
    // Opens the list of a combo box and clicks the item with that text.
    static void choose(QComboBox* combo, const QString& text);

public:
    // Grid helpers: make a cell active (as a click would), type into it and commit with Enter.
    static void clickCell(grid::Grid* grid, int col, int row);
    static void doubleClickCell(grid::Grid* grid, int col, int row);
    static void typeCell(grid::Grid* grid, int col, int row, const QString& text);
    // The same, but the cell is not left: its editor is still open, as when a person goes
    // straight to F5 or the toolbar. Returns the editor that has the focus.
    static QWidget* typeCellOpen(grid::Grid* grid, int col, int row, const QString& text);
    static void gridKey(grid::Grid* grid, int key);
    // The cell as the grid draws it on the screen (scrolled into view first), and how many
    // pixels two such pictures of the same size differ in (-1: sizes differ).
    static QImage cellImage(grid::Grid* grid, int col, int row);
    static int differingPixels(const QImage& a, const QImage& b);

    // Every shown column of the grid is as wide as its heading and its texts.
    static void expectColumnsFitTexts(grid::Grid* grid);
    // That, and the shown columns stand side by side in the grid's view at the window's size:
    // every heading and text shows whole without scrolling.
    static void expectWholeOnScreen(grid::Grid* grid);

protected:
    // Column texts of the grid's visible rows.
    static QStringList column(grid::Grid* grid, int col);

    // Texts of the message boxes shown since the last call (then forgotten).
    QStringList takeBoxes();
    QString panel1() const { return main->statusPanel(1); }
    // One row of a query as "a|b|c" lines, in the query's order.
    QStringList table(const QString& sql) const;

    std::unique_ptr<testsupport::FakeMainWindow> main;
};

}  // namespace wintest
