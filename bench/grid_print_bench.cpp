// Time to fit the columns of a filled sheet to their texts and to lay it out in pages, beside the
// time to fill it: 10,000 and 100,000 rows of the labour sheet's shape (an entry, a name, two
// times, money, hours, two percentages). Usage: grid_print_bench (offscreen by default).
#include "grid/Grid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>

using grid::Grid;
using grid::GridCellType;
using grid::GridRange;

namespace {

double msSince(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

void run(int rows) {
    Grid g;
    g.setMaxCols(8);
    const GridCellType types[8] = {GridCellType::Number, GridCellType::Text,     GridCellType::Time,
                                   GridCellType::Time,   GridCellType::Currency, GridCellType::Number,
                                   GridCellType::Percent, GridCellType::Percent};
    for (int c = 1; c <= 8; ++c) g.setCellType(GridRange::wholeColumn(c), types[c - 1]);
    const QStringList names = {"LOPEZ RUIZ ANA", "PEREZ SOLIS JUAN", "ARREDONDO VELASCO LUCIA", "ZAMORA DIAZ ALBERTO"};
    QElapsedTimer t;
    t.start();
    g.setMaxRows(rows);
    for (int r = 1; r <= rows; ++r) {
        g.setValue(1, r, QString::number(100000 + r));
        g.setValue(2, r, names[r % names.size()]);
        g.setValue(3, r, QStringLiteral("%1%200").arg(8 + r % 10, 2, 10, QLatin1Char('0')).arg(r % 60, 2, 10, QLatin1Char('0')));
        g.setValue(4, r, QStringLiteral("%1%200").arg(12 + r % 10, 2, 10, QLatin1Char('0')).arg(r % 60, 2, 10, QLatin1Char('0')));
        g.setValue(5, r, QString::number((r % 997) * 13.25, 'f', 4));
        g.setValue(6, r, QString::number((r % 97) / 4.0, 'f', 2));
        g.setValue(7, r, QString::number((r % 1000) / 10.0, 'f', 2));
        g.setValue(8, r, QString::number((r % 777) / 10.0, 'f', 2));
    }
    const double fill = msSince(t);
    t.restart();
    g.fitColWidthsToText();
    const double fit = msSince(t);
    t.restart();
    const int pages = g.printPageCount();
    const double layout = msSince(t);
    std::printf("%7d rows: fill %8.1f ms, fit columns %7.1f ms, page layout %7.1f ms (%d pages)\n", rows, fill, fit,
                layout, pages);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    for (int rows : {10000, 100000}) run(rows);
    return 0;
}
