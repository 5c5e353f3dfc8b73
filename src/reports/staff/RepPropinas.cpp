/*
 * Builds the tips sheet: the constructor adds the period and the search button and draws the fixed
 * rows, then Buscar runs llenar through runSearch. llenar resets the grid to the designed rows,
 * writes the period, reads the view's sums per employee name and writes one row each. It then
 * writes a bordered empty row, the totals row and the end marker.
 */
#include "reports/staff/RepPropinas.h"

#include "data/Money.h"
#include "forms/framework/ReportData.h"
#include "forms/framework/ReportRows.h"
#include "grid/Grid.h"

#include <QDateEdit>
#include <QToolButton>
#include <array>

namespace reports {

using data::Money;
using grid::GridRange;

namespace {

constexpr int kColumns = 6;
// The sheet is designed with one row more than this, the empty row 10 that the first employee
// fills.
constexpr int kDesignedRows = 9;   // the first employee row is row 10

forms::ReportSettings ajustes() {
    auto s = forms::ReportSettings::listing(QStringLiteral("RepPropinas"),
                                            QStringLiteral("Informe DetallADO de Propinas"));
    s.marginLeft = 1450;
    s.marginRight = 10;
    s.orientation = grid::GridOrientation::Landscape;
    s.footer = false;
    s.previewAsPrint = false;
    s.bindEveryTime = true;
    s.previewBorder = false;
    return s;
}

}  // namespace

RepPropinas::RepPropinas(QWidget* parent) : ReportWindow(ajustes(), parent) {
    std::tie(dtpFecha, dtpFechaFin) = addPeriod(QStringLiteral("dtpFecha"));
    cmbBuscar = endFiltersWithSearch(QStringLiteral("cmbBuscar"), [this] { Buscar(); });
    disenoHoja();
}

// The designed sheet: 6 columns, 9 rows above the employee rows, without column and row headers.
void RepPropinas::disenoHoja() {
    grid::Grid* g = grid();
    forms::startSheet(g, kColumns, kDesignedRows + 1, {23.25, 15, 17.75, 11.37, 21.5, 11.5}, forms::SheetFont::Base);
    const char* const headings[kColumns] = {"EMPLEADO", "VENTA NETA", "PROPINA REPARTIDA", "PROPINA",
                                            "PROPINA SIN COMISION", "BALANCE"};
    for (int c = 1; c <= kColumns; ++c) g->setText(c, 8, QString::fromUtf8(headings[c - 1]));
    g->setBold(GridRange::block(1, 8, kColumns, 8), true);

    // The title spans columns 1 to 5 of row 1 and is pushed right by 27 blanks.
    g->addSpan(1, 1, 5, 1);
    g->setText(1, 1, QString(27, u' ') + QStringLiteral("INFORME DETALLADO DE PROPINAS"));
    g->setFontSize(GridRange::cell(1, 1), 9.75);
    g->setBold(GridRange::cell(1, 1), true);
    g->setRowHeight(1, 14.88);
    // The period cell spans columns 3 and 4 of row 2.
    g->addSpan(3, 2, 2, 1);
    g->setBackColor(GridRange::block(1, 3, kColumns, 3), Qt::white);
    g->setBackColor(GridRange::block(1, 4, kColumns, 4), QColor(128, 128, 128));
    g->setFontSize(GridRange::block(1, 4, kColumns, 4), 14.25);
    g->setRowHeight(5, 10.5);
}

void RepPropinas::Buscar() {
    const QDate desde = dtpFecha->date(), hasta = dtpFechaFin->date();
    // A failed search leaves the designed rows and an empty first row.
    if (!runSearch([&] { llenar(desde, hasta); })) grid()->setMaxRows(kDesignedRows + 1);
}

void RepPropinas::llenar(const QDate& desde, const QDate& hasta) {
    grid::Grid* g = grid();
    // Shrinking to the designed rows and then growing by one drops every row of an earlier search
    // and leaves a new row 10 for the first employee.
    g->setMaxRows(kDesignedRows);
    g->setMaxRows(kDesignedRows + 1);
    const QString formato = QStringLiteral("dd/MM/yyyy");
    g->setText(3, 2, QString(6, u' ') + desde.toString(formato) + QStringLiteral(" - ") + hasta.toString(formato));
    g->setBold(GridRange::cell(3, 2), true);

    // Employees of one name make one row.
    const centraldb::RecordsetPtr rs = forms::abrirConsulta(
        QStringLiteral("SELECT nombre_empleado, SUM(venta_neta) AS Venta_Neta, SUM(prop_rep) AS Prop_Rep,"
                       " SUM(propina) AS propina, SUM(prop_com) AS Prop_Com, SUM(Balance) AS Balance"
                       " FROM Vw_ControlPropina WHERE %1 GROUP BY nombre_empleado ORDER BY nombre_empleado")
            .arg(forms::workDateCondition(QStringLiteral("Fecha_Trabajo"), desde, hasta)));

    // Employee rows, each followed by a new empty row; the totals add up what the rows show.
    std::array<Money, kColumns + 1> totals{};
    // Totals are indexed by grid column, 2 to 6; column c shows field c - 1 of the query, so
    // column 2 takes Venta_Neta.
    int row = kDesignedRows + 1;
    for (; !rs->eof(); rs->moveNext()) {
        g->setCellType(GridRange::cell(1, row), grid::GridCellType::StaticText);
        g->setText(1, row, centraldb::displayText(rs->value(0)));
        for (int c = 2; c <= kColumns; ++c) {
            const Money monto = Money::fromVariant(rs->value(c - 1));
            forms::writeAmount(g, c, row, monto);
            totals[c] += monto;
        }
        // After each employee a row is appended, so row is always the empty row below the last
        // employee, or row 10 when nothing was read.
        row = forms::appendRow(g);
    }
    g->setBorder(GridRange::block(1, row, kColumns, row), grid::BorderBottom, grid::GridBorderStyle::Solid,
                 Qt::black);

    const int total = forms::appendRow(g);
    g->setText(1, total, QStringLiteral("Total:"));
    // With no records the totals row shows only "Total:".
    if (rs->recordCount() > 0) {
        for (int c = 2; c <= kColumns; ++c) {
            forms::writeAmount(g, c, total, totals[c]);
            g->setLocked(GridRange::cell(c, total), true);
        }
    }

    // The end marker, between two empty rows.
    const int fin = total + 2;
    // Two rows follow the totals row: one empty and one for the marker. For example, with 2
    // employees rows 10 and 11 hold them, row 12 is the bordered empty row, row 13 the totals, row
    // 14 empty and row 15 the marker, and the grid ends at row 16.
    g->setMaxRows(total + 3);
    g->setText(3, fin, QStringLiteral("** FIN DEL REPORTE **"));
    g->setBold(GridRange::cell(3, fin), true);
}

}  // namespace reports
