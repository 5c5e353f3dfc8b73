// The grid control: cell types, rows, sort, selection blocks, protection, and what a person
// does with it (typing, check and combo cells, buttons, moving between cells).
#include "grid/Grid.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

using namespace grid;

namespace {

struct Shown {
    Grid grid;
    Shown(int cols, int rows) {
        grid.setMaxCols(cols);
        grid.setMaxRows(rows);
        grid.resize(700, 400);
        grid.show();
        QApplication::setActiveWindow(&grid);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&grid));
        grid.setFocus();
    }
    QTableView* view() { return grid.findChild<QTableView*>(QStringLiteral("gridView")); }
    QPoint center(int col, int row) {
        return view()->visualRect(view()->model()->index(row - 1, col - 1)).center();
    }
    void click(int col, int row) { QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, center(col, row)); }
    // Keys go where the focus is, as when a person types; the event loop runs after each.
    static void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), k, m);
        QCoreApplication::processEvents();
    }
    static void type(const QString& text) {
        for (QChar ch : text) {
            QTest::keyClick(QApplication::focusWidget(), ch.toLatin1());
            QCoreApplication::processEvents();
        }
    }
};

QStringList column(const Grid& g, int col) {
    QStringList out;
    for (int r = 1; r <= g.maxRows(); ++r) out << g.text(col, r);
    return out;
}

}  // namespace

TEST(Grid, CellTypesShowAndReadBackWhatWasWritten) {
    struct Case {
        const char* what;
        GridCellType type;
        int decimals;   // -1: the default
        bool thousands;
        QString written, text, value;
    };
    const Case cases[] = {
        {"currency with separator", GridCellType::Currency, -1, true, "1234.5", "$1,234.50", "1234.50"},
        {"currency read back from its own text", GridCellType::Currency, -1, true, "$1,234.50", "$1,234.50", "1234.50"},
        {"negative currency", GridCellType::Currency, -1, false, "-3", "-$3.00", "-3.00"},
        {"currency from a high-precision amount", GridCellType::Currency, -1, false, "12.5000", "$12.50", "12.50"},
        {"currency rounds half away from zero", GridCellType::Currency, -1, false, "2.675", "$2.68", "2.68"},
        {"number without decimals", GridCellType::Number, 0, false, "12.6", "13", "13"},
        {"number with separator", GridCellType::Number, 2, true, "1234567.125", "1,234,567.13", "1234567.13"},
        {"percent", GridCellType::Percent, -1, false, "12.345", "12.35%", "12.35"},
        {"time from hhmmss", GridCellType::Time, -1, false, "140533", "14:05:33", "140533"},
        {"time from a clock text", GridCellType::Time, -1, false, "2:05 PM", "14:05:00", "140500"},
        {"check ticked", GridCellType::Check, -1, false, "1", "1", "1"},
        {"check empty", GridCellType::Check, -1, false, "", "0", "0"},
        {"text kept as written", GridCellType::Text, -1, false, " M ", " M ", " M "},
        {"number cell keeps a text it cannot read", GridCellType::Number, -1, false, "abc", "abc", "abc"},
        {"empty currency", GridCellType::Currency, -1, false, "", "", ""},
    };
    Grid g;
    g.setMaxCols(1);
    g.setMaxRows(1);
    for (const Case& c : cases) {
        g.setCellType(GridRange::cell(1, 1), c.type);
        g.setDecimals(GridRange::cell(1, 1), c.decimals < 0 ? 2 : c.decimals);
        g.setThousandsSeparator(GridRange::cell(1, 1), c.thousands);
        g.setText(1, 1, c.written);
        EXPECT_EQ(g.text(1, 1), c.text) << c.what;
        EXPECT_EQ(g.value(1, 1), c.value) << c.what;
    }
}

TEST(Grid, RowCountAppendsDropsAndEmpties) {
    Grid g;
    g.setMaxCols(2);
    g.setMaxRows(2);
    g.setText(1, 1, "a");
    g.setText(1, 2, "b");
    g.setText(1, 3, "beyond the last row");   // ignored
    EXPECT_EQ(g.maxRows(), 2);
    g.setMaxRows(3);                           // one more appends an empty row
    EXPECT_EQ(column(g, 1), QStringList({"a", "b", ""}));
    g.setMaxRows(1);
    g.setMaxRows(2);                           // a dropped row comes back empty
    EXPECT_EQ(column(g, 1), QStringList({"a", ""}));
    g.setMaxRows(0);
    EXPECT_EQ(g.dataRowCount(), 0);
    g.setMaxRows(1);
    EXPECT_EQ(g.text(1, 1), "");

    g.setText(2, 0, "Monto");                  // row 0 is the heading row
    EXPECT_EQ(g.colHeaderText(2), "Monto");
    EXPECT_EQ(g.text(2, 0), "Monto");
}

TEST(Grid, AFillIsShownOnceAtItsEnd) {
    // While a program fills the grid, reads see every write and the screen keeps what it showed;
    // the end of the (outermost) fill shows the rows, spans, sizes, hidden rows and the active
    // cell chosen meanwhile.
    Shown s(3, 2);
    const QAbstractItemModel* model = s.view()->model();
    const int defaultWidth = s.view()->columnWidth(1);
    {
        GridFill fill(&s.grid);
        for (int r = 3; r <= 500; ++r) {
            s.grid.setMaxRows(r);
            s.grid.setText(1, r, QString::number(r));
        }
        s.grid.addSpan(1, 3, 2, 1);
        s.grid.setRowHidden(4, true);
        s.grid.setColWidth(2, 30);
        s.grid.setActiveCell(2, 400);
        {
            GridFill inner(&s.grid);
            s.grid.setText(3, 500, "x");
        }
        EXPECT_TRUE(s.grid.filling());
        EXPECT_EQ(s.grid.maxRows(), 500);
        EXPECT_EQ(s.grid.text(1, 500), "500");
        EXPECT_EQ(s.grid.activeRow(), 400);
        EXPECT_EQ(model->rowCount(), 2);
    }
    EXPECT_FALSE(s.grid.filling());
    ASSERT_EQ(model->rowCount(), 500);
    EXPECT_EQ(model->index(499, 0).data().toString(), "500");
    EXPECT_EQ(model->index(499, 2).data().toString(), "x");
    EXPECT_EQ(s.view()->columnSpan(2, 0), 2);
    EXPECT_TRUE(s.view()->isRowHidden(3));
    EXPECT_GT(s.view()->columnWidth(1), defaultWidth);
    EXPECT_EQ(s.view()->currentIndex(), model->index(399, 1));

    // A fill that drops rows leaves the active cell on the last row left.
    {
        GridFill fill(&s.grid);
        s.grid.setMaxRows(5);
    }
    EXPECT_EQ(model->rowCount(), 5);
    EXPECT_EQ(s.grid.activeRow(), 5);
    EXPECT_EQ(s.grid.activeCol(), 2);
}

TEST(Grid, DeleteAndInsertRowsKeepTheRowCount) {
    Grid g;
    g.setMaxCols(2);
    g.setMaxRows(5);
    for (int r = 1; r <= 5; ++r) g.setText(1, r, QString::number(r));
    g.setRowHidden(4, true);
    g.setBold(GridRange::cell(1, 4), true);
    g.addSpan(1, 5, 2, 1);

    g.deleteRows(2, 2);                         // rows 2 and 3 go; 4 and 5 move up
    EXPECT_EQ(g.maxRows(), 5);
    EXPECT_EQ(column(g, 1), QStringList({"1", "4", "5", "", ""}));
    EXPECT_TRUE(g.isRowHidden(2));              // a row's settings move with it
    EXPECT_TRUE(g.isBold(1, 2));
    EXPECT_FALSE(g.isRowHidden(4));
    EXPECT_EQ(g.spanAt(2, 3).col, 1);           // the span moved from row 5 to row 3

    g.insertRows(1, 2);                         // two empty rows on top, the last two drop off
    EXPECT_EQ(column(g, 1), QStringList({"", "", "1", "4", "5"}));
    EXPECT_EQ(g.spanAt(2, 5).col, 1);

    g.deleteRows(9, 1);                         // out of reach: nothing
    EXPECT_EQ(g.dataRowCount(), 5);
}

TEST(Grid, SortOrdersRowsByTheKeyColumn) {
    Grid g;
    g.setMaxCols(2);
    const QStringList keys = {"10", "b", "", "2", "B", "a", "N", " ", "M"};
    g.setMaxRows(int(keys.size()));
    for (int r = 1; r <= keys.size(); ++r) {
        g.setText(1, r, keys[r - 1]);
        g.setText(2, r, QString::number(r));    // row identity
    }
    g.sortRows(1);
    // Numbers by value, then text without regard to case (stable: "b" before "B"), empty last.
    EXPECT_EQ(column(g, 1), QStringList({"2", "10", " ", "a", "b", "B", "M", "N", ""}));
    EXPECT_EQ(column(g, 2), QStringList({"4", "1", "8", "6", "2", "5", "9", "7", "3"}));

    g.sortRows(1, false);
    EXPECT_EQ(column(g, 1).first(), "N");
    EXPECT_EQ(column(g, 1).last(), "");
}

TEST(Grid, SelectionBlocksAreReportedTopToBottom) {
    Grid g;
    g.setMaxCols(3);
    g.setMaxRows(8);
    g.setSelectionMode(GridSelectionMode::MultiRow);
    for (int r : {6, 2, 3}) g.setRowSelected(r, true);
    EXPECT_TRUE(g.isRowSelected(3));
    EXPECT_FALSE(g.isRowSelected(4));
    ASSERT_EQ(g.selectionBlockCount(), 2);     // rows 2-3 touch: one block
    const GridRange first = g.selectionBlock(0), second = g.selectionBlock(1);
    EXPECT_EQ(std::tuple(first.col, first.row, first.col2, first.row2), std::tuple(1, 2, 3, 3));
    EXPECT_EQ(std::tuple(second.row, second.row2), std::tuple(6, 6));

    g.setRowSelected(2, false);
    g.selectBlock(GridRange::block(2, 8, 3, 8));   // a block of cells, not a whole row
    ASSERT_EQ(g.selectionBlockCount(), 3);
    EXPECT_EQ(g.selectionBlock(0).row, 3);
    EXPECT_EQ(std::tuple(g.selectionBlock(2).col, g.selectionBlock(2).row), std::tuple(2, 8));
    EXPECT_FALSE(g.isRowSelected(8));
    EXPECT_EQ(g.selectionBlock(3).row, 0);         // out of reach

    g.clearSelection();
    EXPECT_EQ(g.selectionBlockCount(), 0);
}

TEST(Grid, PickingRowsWithClicksAndEnter) {
    Shown s(2, 5);
    s.grid.setSelectionMode(GridSelectionMode::MultiRow);
    s.click(1, 2);
    s.click(2, 4);
    Shown::key(Qt::Key_Down);
    Shown::key(Qt::Key_Return);       // Enter marks the row under the cursor too
    EXPECT_TRUE(s.grid.isRowSelected(2));
    EXPECT_TRUE(s.grid.isRowSelected(4));
    EXPECT_TRUE(s.grid.isRowSelected(5));
    s.click(1, 4);                    // a second click takes the row out
    EXPECT_FALSE(s.grid.isRowSelected(4));
    EXPECT_EQ(s.grid.selectionBlockCount(), 2);
}

TEST(Grid, SettingsApplyToBlocksColumnsAndFutureRows) {
    Grid g;
    g.setMaxCols(3);
    g.setMaxRows(2);
    g.setLocked(GridRange::wholeColumn(2), false);
    g.setCellType(GridRange::wholeColumn(3), GridCellType::Currency);
    g.setMaxRows(4);                  // rows added later take the column's settings
    EXPECT_FALSE(g.isLocked(2, 4));
    EXPECT_TRUE(g.isLocked(1, 4));
    g.setText(3, 4, "5");
    EXPECT_EQ(g.text(3, 4), "$5.00");

    g.setBold(GridRange::cell(1, 1), false);
    g.setBold(GridRange::all(), true);   // a broader setting replaces the narrower one
    EXPECT_TRUE(g.isBold(1, 1));
    g.setBold(GridRange::wholeRow(2), false);
    EXPECT_FALSE(g.isBold(3, 2));
    EXPECT_TRUE(g.isBold(3, 3));

    g.setBorder(GridRange::block(1, 3, 3, 3), BorderTop, GridBorderStyle::Dash);
    EXPECT_EQ(g.borderStyle(2, 3, BorderTop), GridBorderStyle::Dash);
    EXPECT_EQ(g.borderStyle(2, 3, BorderBottom), GridBorderStyle::None);
    g.setBorder(GridRange::block(1, 1, 2, 2), BorderOutline, GridBorderStyle::Solid);
    EXPECT_EQ(g.borderStyle(1, 1, BorderLeft), GridBorderStyle::Solid);
    EXPECT_EQ(g.borderStyle(2, 1, BorderLeft), GridBorderStyle::None);
    EXPECT_EQ(g.borderStyle(2, 2, BorderBottom), GridBorderStyle::Solid);

    g.addSpan(1, 1, 3, 1);
    const GridRange span = g.spanAt(3, 1);
    EXPECT_EQ(std::tuple(span.col, span.row, span.col2, span.row2), std::tuple(1, 1, 3, 1));
    g.removeSpan(2, 1);
    EXPECT_EQ(g.spanAt(3, 1).col, 3);
}

TEST(Grid, FormulaSumsItsRangeAndFollowsChanges) {
    Grid g;
    g.setMaxCols(3);
    g.setMaxRows(4);
    g.setCellType(GridRange::wholeColumn(3), GridCellType::Number);
    g.setDecimals(GridRange::wholeColumn(3), 0);
    g.setText(3, 1, "5");
    g.setText(3, 2, "7");
    g.setText(3, 3, "");
    g.setFormula(3, 4, "SUM(C1:C3)");
    EXPECT_EQ(g.text(3, 4), "12");
    g.setText(3, 3, "8");
    EXPECT_EQ(g.value(3, 4), "20");
}

TEST(Grid, CellsAreReadOnlyUntilUnprotectedOrUnlocked) {
    Shown s(3, 2);
    QSignalSpy changed(&s.grid, &Grid::changed);
    s.grid.setActiveCell(1, 1);
    Shown::type("7");
    Shown::key(Qt::Key_Return);
    EXPECT_EQ(s.grid.text(1, 1), "");           // locked and protected: nothing
    EXPECT_EQ(changed.count(), 0);

    s.grid.setLocked(GridRange::cell(2, 1), false);
    s.grid.setCellType(GridRange::cell(3, 1), GridCellType::StaticText);
    EXPECT_TRUE(s.grid.isCellEditable(2, 1));
    EXPECT_FALSE(s.grid.isCellEditable(1, 1));
    s.grid.setProtect(false);
    EXPECT_TRUE(s.grid.isCellEditable(1, 1));
    EXPECT_FALSE(s.grid.isCellEditable(3, 1));   // static text never takes input
}

TEST(Grid, TypingIntoACellRaisesChangedOnce) {
    Shown s(3, 3);
    s.grid.setProtect(false);
    s.grid.setCellType(GridRange::wholeColumn(2), GridCellType::Currency);
    s.grid.setNumberRange(GridRange::wholeColumn(2), 0, 999.99);
    s.grid.setCellType(GridRange::wholeColumn(3), GridCellType::Time);
    QSignalSpy changed(&s.grid, &Grid::changed);
    QSignalSpy refused(&s.grid, &Grid::refused);

    s.grid.setText(1, 1, "by the program");     // program writes raise nothing
    EXPECT_EQ(changed.count(), 0);

    s.grid.setActiveCell(1, 2);
    Shown::type("Hola");
    Shown::key(Qt::Key_Return);
    EXPECT_EQ(s.grid.text(1, 2), "Hola");
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0], QVariantList({1, 2}));

    s.grid.setActiveCell(2, 2);                 // typed amounts go through the cell type
    Shown::type("12.5");
    Shown::key(Qt::Key_Tab);
    EXPECT_EQ(s.grid.text(2, 2), "$12.50");
    EXPECT_EQ(s.grid.activeCol(), 3);           // Tab moves right
    EXPECT_EQ(changed.count(), 2);

    s.grid.setActiveCell(2, 3);
    Shown::type("5000");                        // over the range: refused
    Shown::key(Qt::Key_Return);
    EXPECT_EQ(s.grid.text(2, 3), "");
    s.grid.setText(3, 3, "081500");
    s.grid.setActiveCell(3, 3);
    Shown::type("25:61");                       // no time of day: refused, the time stays
    Shown::key(Qt::Key_Return);
    EXPECT_EQ(s.grid.text(3, 3), "08:15:00");
    ASSERT_EQ(refused.count(), 2);
    EXPECT_EQ(refused[0], QVariantList({2, 3, "5000"}));
    EXPECT_EQ(refused[1], QVariantList({3, 3, "25:61"}));

    s.grid.setActiveCell(1, 2);
    Shown::type("x");
    Shown::key(Qt::Key_Escape);                 // Esc leaves the cell as it was
    EXPECT_EQ(s.grid.text(1, 2), "Hola");
    EXPECT_EQ(changed.count(), 2);
}

TEST(Grid, CheckCellsToggleWithSpaceAndClick) {
    Shown s(2, 2);
    s.grid.setCellType(GridRange::wholeColumn(2), GridCellType::Check);
    s.grid.setCaption(GridRange::wholeColumn(2), "Incluir en Precio");
    s.grid.setLocked(GridRange::cell(2, 1), false);
    s.grid.setText(2, 1, "0");
    QSignalSpy buttons(&s.grid, &Grid::buttonClicked);
    QSignalSpy changed(&s.grid, &Grid::changed);

    s.grid.setActiveCell(2, 1);
    Shown::key(Qt::Key_Space);
    EXPECT_EQ(s.grid.value(2, 1), "1");
    s.click(2, 1);
    EXPECT_EQ(s.grid.value(2, 1), "0");
    ASSERT_EQ(buttons.count(), 2);
    EXPECT_EQ(buttons[0], QVariantList({2, 1, 1}));
    EXPECT_EQ(buttons[1], QVariantList({2, 1, 0}));
    EXPECT_EQ(changed.count(), 2);

    s.click(2, 2);                              // locked in a protected grid
    EXPECT_EQ(s.grid.value(2, 2), "0");
    EXPECT_EQ(buttons.count(), 2);
}

// A check cell shows whether it holds a tick in every state it is drawn in: selected (the
// selection's colours), in a row of its own colours, or in a light text colour on a dark back.
// A click on one that is not the current cell changes it once, and the cell shows the change.
TEST(Grid, CheckCellsShowTheirStateSelectedOrNot) {
    Shown s(3, 3);
    s.grid.setCellType(GridRange::wholeColumn(2), GridCellType::Check);
    s.grid.setCaption(GridRange::wholeColumn(2), "Activar Función");
    s.grid.setColWidth(2, 17);
    s.grid.setBackColor(GridRange::cell(2, 3), QColor(40, 40, 90));
    s.grid.setForeColor(GridRange::cell(2, 3), Qt::white);
    s.grid.setLocked(GridRange::wholeColumn(2), false);
    QTableView* v = s.view();
    // The cell as it is drawn on the screen.
    const auto drawn = [&](int row) {
        QCoreApplication::processEvents();
        return v->viewport()->grab(v->visualRect(v->model()->index(row - 1, 1))).toImage();
    };
    const auto differing = [](const QImage& a, const QImage& b) {
        if (a.size() != b.size()) return -1;
        int n = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
        return n;
    };
    const struct {
        const char* what;
        int row;
        bool selected;
    } cases[] = {{"not selected", 1, false}, {"selected", 1, true}, {"light text on dark, not selected", 3, false},
                 {"light text on dark, selected", 3, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        s.grid.setActiveCell(c.selected ? 2 : 1, c.row == 1 ? 2 : 1);   // the cell, or a cell of another row
        s.grid.setValue(2, c.row, "1");
        const QImage ticked = drawn(c.row);
        s.grid.setValue(2, c.row, "0");
        const QImage empty = drawn(c.row);
        EXPECT_GE(differing(ticked, empty), 8) << "the tick does not show";
    }

    // One click on a ticked cell that is not the current one takes the tick away, once, and the
    // cell shows it.
    s.grid.setValue(2, 1, "1");
    s.grid.setActiveCell(1, 2);
    QSignalSpy buttons(&s.grid, &Grid::buttonClicked);
    const QImage before = drawn(1);
    s.click(2, 1);
    EXPECT_EQ(s.grid.value(2, 1), "0");
    EXPECT_EQ(buttons.count(), 1);
    EXPECT_GE(differing(drawn(1), before), 8);
}

TEST(Grid, ComboCellsPickAnItemByIndex) {
    Shown s(3, 2);
    s.grid.setProtect(false);
    s.grid.setCellType(GridRange::wholeColumn(3), GridCellType::Combo);
    s.grid.setComboItems(GridRange::wholeColumn(3), "IEPS\tISR\tIVA");
    s.grid.setText(3, 1, "ISR");
    EXPECT_EQ(s.grid.comboIndex(3, 1), 1);
    EXPECT_EQ(s.grid.comboIndex(3, 2), -1);
    s.grid.setComboIndex(3, 2, 0);
    EXPECT_EQ(s.grid.text(3, 2), "IEPS");

    QSignalSpy picked(&s.grid, &Grid::comboSelected);
    QSignalSpy changed(&s.grid, &Grid::changed);
    s.grid.setActiveCell(3, 1);
    Shown::key(Qt::Key_F2);
    Shown::key(Qt::Key_Down);                   // the next item is chosen
    EXPECT_EQ(s.grid.comboIndex(3, 1), 2);
    EXPECT_EQ(s.grid.text(3, 1), "IVA");
    ASSERT_EQ(picked.count(), 1);
    EXPECT_EQ(picked[0], QVariantList({3, 1}));
    EXPECT_EQ(changed.count(), 1);

    s.click(3, 2);                              // a click opens the list
    EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }));
    auto* list = QApplication::activePopupWidget();
    ASSERT_NE(list, nullptr);
    auto* items = list->findChild<QAbstractItemView*>();
    ASSERT_NE(items, nullptr);
    QTest::keyClick(items, Qt::Key_Down);
    QTest::keyClick(items, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(s.grid.text(3, 2), "ISR");
    EXPECT_EQ(picked.last(), QVariantList({3, 2}));
}

TEST(Grid, ButtonCellsAnswerClicksAlsoWhenProtected) {
    Shown s(3, 3);
    s.grid.setCellType(GridRange::wholeColumn(3), GridCellType::Button);
    QSignalSpy buttons(&s.grid, &Grid::buttonClicked);
    QSignalSpy clicked(&s.grid, &Grid::clicked);
    s.click(3, 2);
    ASSERT_EQ(buttons.count(), 1);
    EXPECT_EQ(buttons[0], QVariantList({3, 2, 1}));
    s.click(1, 3);
    EXPECT_EQ(clicked.last(), QVariantList({1, 3}));
    QSignalSpy twice(&s.grid, &Grid::doubleClicked);
    QTest::mouseDClick(s.view()->viewport(), Qt::LeftButton, {}, s.center(2, 2));
    ASSERT_EQ(twice.count(), 1);
    EXPECT_EQ(twice[0], QVariantList({2, 2}));
}

TEST(Grid, LeavingACellCanBeCancelled) {
    Shown s(3, 3);
    s.grid.setActiveCell(1, 1);
    QList<std::tuple<int, int, int, int>> left;
    bool refuse = false;
    QObject::connect(&s.grid, &Grid::leaveCell, &s.grid, [&](int c, int r, int nc, int nr, bool& cancel) {
        left << std::tuple(c, r, nc, nr);
        cancel = refuse;
    });
    Shown::key(Qt::Key_Right);
    Shown::key(Qt::Key_Down);
    ASSERT_EQ(left.size(), 2);
    EXPECT_EQ(left[0], std::tuple(1, 1, 2, 1));
    EXPECT_EQ(left[1], std::tuple(2, 1, 2, 2));

    refuse = true;
    Shown::key(Qt::Key_Down);
    EXPECT_EQ(std::tuple(s.grid.activeCol(), s.grid.activeRow()), std::tuple(2, 2));

    s.grid.setActiveCell(3, 3);                 // the program's moves raise nothing
    EXPECT_EQ(left.size(), 3);
}

TEST(Grid, KeysAndRightClicksReachTheWindow) {
    Shown s(2, 2);
    QSignalSpy keys(&s.grid, &Grid::keyDown);
    QSignalSpy right(&s.grid, &Grid::rightClicked);
    Shown::key(Qt::Key_Insert);
    Shown::key(Qt::Key_Delete, Qt::ShiftModifier);   // the Shift key itself comes first
    ASSERT_EQ(keys.count(), 3);
    EXPECT_EQ(keys[0][0].toInt(), int(Qt::Key_Insert));
    EXPECT_EQ(keys[2][0].toInt(), int(Qt::Key_Delete));
    EXPECT_EQ(keys[2][1].value<Qt::KeyboardModifiers>(), Qt::ShiftModifier);

    const QPoint at = s.center(1, 1);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, at, s.view()->viewport()->mapToGlobal(at));
    QApplication::sendEvent(s.view()->viewport(), &menu);
    EXPECT_EQ(right.count(), 1);
}

TEST(Grid, FrozenRowsStayInViewWhileTheRestScrolls) {
    Shown s(3, 200);
    s.grid.setColHeadersVisible(false);
    s.grid.setRowHeadersVisible(false);
    s.grid.setFrozenRows(4);
    for (int r = 1; r <= 200; ++r) s.grid.setText(1, r, QString::number(r));
    s.grid.setActiveCell(1, 150);
    QCoreApplication::processEvents();
    // The band over the top shows rows 1 to 4; the main view has scrolled to row 150.
    QTableView* band = nullptr;
    for (QTableView* v : s.view()->findChildren<QTableView*>())
        if (v != s.view() && v->isVisible()) band = v;
    ASSERT_NE(band, nullptr);
    EXPECT_EQ(band->rowAt(1), 0);
    EXPECT_EQ(band->height(), band->rowViewportPosition(3) + band->rowHeight(3));
    EXPECT_GT(s.view()->rowAt(band->height() + 1), 100);
    s.grid.setFrozenRows(0);
    EXPECT_FALSE(band && s.view()->findChildren<QTableView*>().contains(band));
}

TEST(Grid, GridLinesStayOutOfTextsThatRunOn) {
    // A title or a period line runs on into the empty cells beside it: no grid line crosses it.
    // Between cells that hold texts of their own, and below every row, the lines stay.
    Shown s(5, 4);
    s.grid.setColHeadersVisible(false);
    s.grid.setRowHeadersVisible(false);
    for (int c = 1; c <= 5; ++c) s.grid.setColWidth(c, 8);
    s.grid.setText(2, 1, QStringLiteral("INFORME DE CUENTAS DEL PERIODO"));   // over columns 3 and 4
    s.grid.setText(1, 2, QStringLiteral("A"));
    s.grid.setText(2, 2, QStringLiteral("B"));
    s.grid.setText(5, 3, QStringLiteral("05/03/07 - 05/03/07 al cierre"));   // right-aligned: runs on to the left
    s.grid.setAlignment(GridRange::cell(5, 3), GridAlign::Right);
    QCoreApplication::processEvents();
    QTableView* v = s.view();
    const QImage image = v->viewport()->grab().toImage();
    QStyleOptionViewItem option;
    const QColor line = QColor::fromRgba(QRgb(unsigned(v->style()->styleHint(QStyle::SH_Table_GridLineColor, &option, v))));
    // The share of a row's height that the line after column `col` takes.
    const auto lineAfter = [&](int col, int row) {
        const int x = v->columnViewportPosition(col - 1) + v->columnWidth(col - 1) - 1;
        const int top = v->rowViewportPosition(row - 1), height = v->rowHeight(row - 1) - 1;
        int on = 0;
        for (int y = top; y < top + height; ++y) on += image.pixelColor(x, y) == line;
        return double(on) / height;
    };
    const struct {
        int col, row;
        bool shown;
    } lines[] = {{1, 1, true}, {2, 1, false}, {3, 1, false}, {1, 2, true}, {2, 2, true},
                 {3, 3, false}, {4, 3, false}, {1, 4, true}, {3, 4, true}};
    for (const auto& l : lines) {
        if (l.shown) EXPECT_GT(lineAfter(l.col, l.row), 0.9) << "after column " << l.col << ", row " << l.row;
        else EXPECT_LT(lineAfter(l.col, l.row), 0.5) << "after column " << l.col << ", row " << l.row;
    }
    // The line below the title's row runs on under it.
    const int y = v->rowViewportPosition(0) + v->rowHeight(0) - 1;
    const int x = v->columnViewportPosition(2) + v->columnWidth(2) / 2;
    EXPECT_EQ(image.pixelColor(x, y), line);
}
