/*
 * Builds a week-long grid of special products from a chosen start date. The constructor adds the
 * date picker and the search button and lays out ten columns. Each search relabels the seven day
 * columns with dates and fills one row per product from a temporary table loaded by the database
 * function Rep_Especiales. It then appends a bold totals row computed from the same recordset.
 */
#include "reports/sales/RepEspeciales.h"

#include "forms/framework/GridRecordset.h"
#include "forms/framework/ReportData.h"
#include "grid/Grid.h"

#include <QDateEdit>
#include <QToolButton>
#include <array>

namespace reports {

using grid::GridCellType;
using grid::GridRange;

namespace {

// Settings for a list report whose filters sit in the frame named Frame1, with a close item shown.
forms::ReportSettings ajustes() {
    auto s = forms::ReportSettings::list(QStringLiteral("RepEspeciales"),
                                         QStringLiteral("Reporte de especiales"),
                                         QStringLiteral("REPORTE DE ESPECIALES"));
    s.frameName = QStringLiteral("Frame1");
    s.showsCloseItem = true;
    return s;
}

}  // namespace

RepEspeciales::RepEspeciales(QWidget* parent) : ReportWindow(ajustes(), parent) {
    // The picker starts at the date stored with the window, not today.
    dtpFecha = addDatePicker(QStringLiteral("dtpFecha"), QStringLiteral("Fecha:"), forms::DateDisplay::SystemShort,
                             QDate(2005, 3, 15));
    cmdBuscar = endFiltersWithSearch(QStringLiteral("cmdBuscar"), [this] { Buscar(); });
    disenoHoja();
}

void RepEspeciales::disenoHoja() {
    grid::Grid* g = grid();
    g->setMaxCols(10);
    g->setMaxRows(1);
    g->setColHeaderText(1, QStringLiteral("ID"));
    g->setColWidth(1, 8);
    g->setColHeaderText(2, QStringLiteral("Producto"));
    g->setColWidth(2, 30);
    // Columns 3 to 9 stay blank until llenar writes the seven dates into them.
    for (int c = 3; c <= 9; ++c) g->setColHeaderText(c, QStringLiteral(" "));
    g->setColHeaderText(10, QStringLiteral("Total"));
    const GridRange numbers = GridRange::wholeColumns(3, 10);
    g->setCellType(numbers, GridCellType::Number);
    g->setDecimals(numbers, 0);
    g->setNumberRange(numbers, -9999999, 9999999);
}

void RepEspeciales::Buscar() {
    const QDate fecha = dtpFecha->date();
    // A failed search leaves the grid with no rows rather than a partial result.
    if (!runSearch([&] { llenar(fecha); })) grid()->setMaxRows(0);
}

void RepEspeciales::llenar(const QDate& fecha) {
    grid::Grid* g = grid();
    g->setMaxRows(0);
    // Day d is the start date plus d, so column 3 is the chosen date itself and column 9 is the
    // sixth day after it.
    for (int d = 0; d < 7; ++d) g->setColHeaderText(3 + d, forms::fechaCorta(fecha.addDays(d)));

    forms::TempTable reporte(QStringLiteral("tmp_reporte"));
    reporte.create(QStringLiteral(
        "(IDProducto INTEGER, Nombre VARCHAR(75), Dia1 INTEGER, Dia2 INTEGER, Dia3 INTEGER, Dia4 INTEGER,"
        " Dia5 INTEGER, Dia6 INTEGER, Dia7 INTEGER,"
        " Total INTEGER GENERATED ALWAYS AS (Dia1+Dia2+Dia3+Dia4+Dia5+Dia6+Dia7) STORED)"));
    forms::ejecutar(QStringLiteral("INSERT INTO %1 (IDProducto, Nombre, Dia1, Dia2, Dia3, Dia4, Dia5, Dia6, Dia7)"
                                   " SELECT * FROM Rep_Especiales(%2)")
                        .arg(reporte.name(), forms::sqlDate(fecha)));
    // Rows are regrouped by product and name, so several rows for one product become one row with
    // summed days.
    const centraldb::RecordsetPtr rs = forms::abrirConsulta(QStringLiteral(
        "SELECT IDProducto,Nombre,SUM(Dia1),SUM(Dia2),SUM(Dia3),SUM(Dia4),SUM(Dia5),SUM(Dia6),SUM(Dia7),SUM(Total)"
        " FROM %1 GROUP BY IDProducto,Nombre ORDER BY Nombre, IDProducto").arg(reporte.name()));
    forms::fillGrid(g, rs.get());   // the rows stay
    // The recordset is still walked after this drop, so its rows must not depend on the table.
    reporte.drop();

    // The totals row, added up here: an empty quantity counts as 0, and with no product the row
    // shows 0 in every column.
    std::array<qint64, 8> totals{};
    // fillGrid has already read the recordset, so it is rewound before the totals are summed; the
    // guard skips the rewind when there is nothing to read.
    if (rs->recordCount() > 0) rs->moveFirst();
    for (; !rs->eof(); rs->moveNext())
        for (int c = 0; c < 8; ++c) totals[size_t(c)] += rs->value(2 + c).toLongLong();
    // The totals go on the row after the last product, which is row 1 when fillGrid added no rows.
    const int row = g->maxRows() + 1;
    g->setMaxRows(row);
    g->setText(2, row, QStringLiteral("TOTAL:"));
    for (int c = 0; c < 8; ++c) g->setValue(3 + c, row, QString::number(totals[size_t(c)]));
    g->setBold(GridRange::block(1, row, 10, row), true);
}

}  // namespace reports
