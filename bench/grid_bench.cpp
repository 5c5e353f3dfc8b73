// Time of filling a grid as the report windows do, in one fill (Grid::beginFill ... endFill):
// 100,000 rows x 10 columns of values written cell by cell, then a cell type, decimals,
// alignment and a bold font by range, until the grid is painted. Goal: under 0.3 s.
// No database. Usage: QT_QPA_PLATFORM=offscreen grid_bench
#include "bench_support.h"
#include "grid/Grid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <vector>

namespace {

using grid::GridRange;

constexpr int kRows = 100000, kCols = 10;

double fillOnce(const std::vector<QString>& labels, const std::vector<QString>& amounts) {
    grid::Grid grid;
    grid.resize(1000, 700);
    grid.show();
    QCoreApplication::processEvents();
    QElapsedTimer t;
    t.start();
    {
        grid::GridFill fill(&grid);
        grid.setMaxCols(kCols);
        for (int r = 1; r <= kRows; ++r) {
            grid.setMaxRows(r);   // one row at a time, as a report appends them
            grid.setText(1, r, labels[size_t(r - 1)]);
            for (int c = 2; c <= kCols; ++c) grid.setText(c, r, amounts[size_t((r * c) % amounts.size())]);
        }
        const GridRange amountCells = GridRange::block(2, 1, kCols, kRows);
        grid.setCellType(amountCells, grid::GridCellType::Currency);
        grid.setDecimals(amountCells, 2);
        grid.setThousandsSeparator(amountCells, true);
        grid.setAlignment(amountCells, grid::GridAlign::Right);
        grid.setBold(GridRange::block(1, 1, 1, kRows), true);
    }
    QCoreApplication::processEvents();
    grid.repaint();
    return double(t.nsecsElapsed()) / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    std::vector<QString> labels, amounts;
    labels.reserve(kRows);
    for (int r = 1; r <= kRows; ++r) labels.push_back(QStringLiteral("FILA %1").arg(r));
    for (int i = 0; i < 997; ++i) amounts.push_back(QString::number(i * 13.25, 'f', 4));
    std::vector<double> runs;
    for (int run = 0; run < 3; ++run) runs.push_back(fillOnce(labels, amounts));
    std::printf("grid fill %d x %d: %.3f s\n", kRows, kCols, bench::median(runs));
    return 0;
}
