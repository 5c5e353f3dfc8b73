#pragma once
// Private state of grid::Grid, shared by its translation units (Grid.cpp, GridBinding.cpp,
// GridPrint.cpp). Not for callers.
#include "grid/Grid.h"
#include "grid/GridView.h"

namespace grid {

struct Grid::Impl final : gridview::Host {
    explicit Impl(Grid* owner) : q(owner) {}

    Grid* q;
    gridsheet::Sheet sheet_;
    gridview::GridModel* model = nullptr;
    gridview::GridDelegate* delegate = nullptr;
    gridview::GridTableView* view = nullptr;
    // Frozen bands: views laid over the main view's top rows, left columns and their corner.
    gridview::GridTableView* bandTop = nullptr;
    gridview::GridTableView* bandLeft = nullptr;
    gridview::GridTableView* bandCorner = nullptr;
    QObject* bandFilter = nullptr;

    bool protect = true;
    int codeMove = 0;            // > 0 while the program (not the user) moves the active cell
    int fill = 0;                // > 0 during a fill (beginFill): the screen is told at its end
    int fillCol = 0, fillRow = 0;   // the active cell the program chose during the fill (0: none)
    bool hasFormulas = false;
    bool keepWhole = false;      // setKeepTextsWhole
    bool wholePending = false;   // a fit of the columns is on its way
    int refusals = 0;            // typed values refused so far
    GridSelectionMode selMode = GridSelectionMode::Cells;
    int frozenRows = 0, frozenCols = 0;

    // Print settings
    QString abortMessage, lastPrintFile, printName;
    GridPageSetup page;

    // Host
    gridsheet::Sheet& sheet() override { return sheet_; }
    bool protectOn() const override { return protect; }
    QFont cellFont(const gridsheet::Style& style) const override;
    void userChanged(int col, int row) override;
    void userChoseCombo(int col, int row) override;
    void userButton(int col, int row, int state) override;
    void userClicked(QTableView* view, int col, int row) override;
    void userDoubleClicked(int col, int row) override;
    void userRefused(int col, int row, const QString& text) override;
    void currentMoved(QTableView* view, const QModelIndex& current, const QModelIndex& previous) override;
    bool keyDown(QTableView* view, int key, Qt::KeyboardModifiers modifiers) override;

    // Geometry in screen pixels (the printer scales from these).
    double charWidth() const;
    int defaultColPx() const;
    int defaultRowPx() const;
    int colPx(int col) const;    // 0 when hidden
    int rowPx(int row) const;    // 0 when hidden
    int headerRowPx() const;

    QList<gridview::GridTableView*> views() const;
    void applyColumn(int col);
    void applyRow(int row);
    void applySpans();
    void syncAll();
    void refresh(const GridRange& range);
    void refreshAll();
    void setStyle(const GridRange& range, const gridsheet::Style& style);
    void configureView(gridview::GridTableView* v);
    void updateBands();
    void layoutBands();
    // setKeepTextsWhole's fit, run once the current change is over.
    void scheduleFit();
    void fitWhole();
    // Runs a change that rebuilds the rows, keeping the active cell where it was (during a fill,
    // the fill's end shows it).
    template <typename F>
    void rebuildRows(F&& change) {
        if (fill > 0) {
            change();
            return;
        }
        const QModelIndex cur = view->currentIndex();
        ++codeMove;
        model->beginReset();
        change();
        model->endReset();
        syncAll();
        if (cur.isValid() && sheet_.rows() > 0 && sheet_.cols() > 0)
            view->selectionModel()->setCurrentIndex(
                model->index(std::min(cur.row(), sheet_.rows() - 1), std::min(cur.column(), sheet_.cols() - 1)),
                QItemSelectionModel::NoUpdate);
        --codeMove;
    }
};

}  // namespace grid
