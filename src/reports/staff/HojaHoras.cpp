/*
 * Base window shared by the hours summary and the time sheet. The constructor lays out a designed
 * sheet of 7 columns, styles row 1 and greys row 4. A search trims the grid back to the designed
 * rows, writes the title and the period, and appends the totals rows. It then lets the subclass
 * append its sections with the period condition and the divisors, and binds the preview.
 */
#include "reports/staff/HojaHoras.h"

#include "forms/framework/ReportRows.h"
#include "grid/Grid.h"

#include <QDateEdit>
#include <QToolButton>

namespace reports {

using grid::GridRange;

namespace {
constexpr int kColumns = 7;
constexpr int kDesignedRows = 4;
}  // namespace

HojaHoras::HojaHoras(const forms::ReportSettings& settings, const QString& titulo, int filaPeriodo, QWidget* parent)
    : ReportWindow(settings, parent), titulo_(titulo), filaPeriodo_(filaPeriodo) {
    std::tie(dtpFecha, dtpFechaFin) = addPeriod(QStringLiteral("dtpFecha"));
    cmbBuscar = endFiltersWithSearch(QStringLiteral("cmbBuscar"), [this] { Buscar(); });
    grid::Grid* g = grid();
    forms::startSheet(g, kColumns, kDesignedRows + 1, {29.75, 13, 12, 13.62, 16, 15.5, 16},
                      forms::SheetFont::BaseOnWhite);
    g->setFontName(GridRange::block(2, 1, 6, 1), QStringLiteral("Arial"));
    g->setFontSize(GridRange::block(2, 1, 6, 1), 14.25);
    g->setBold(GridRange::block(2, 1, 6, 1), true);
    g->setBackColor(GridRange::block(1, 4, kColumns, 4), QColor(128, 128, 128));
}

void HojaHoras::Buscar() {
    const QDate desde = dtpFecha->date(), hasta = dtpFechaFin->date();
    // A failed search drops whatever rows the partial fill had appended.
    if (!runSearch([&] { llenar(desde, hasta); })) grid()->setMaxRows(kDesignedRows);
}

void HojaHoras::llenar(const QDate& desde, const QDate& hasta) {
    grid::Grid* g = grid();
    // Rows left by the previous search are dropped before filasTotales appends below the grid.
    g->setMaxRows(kDesignedRows);
    horas::titulo(g, 3, 1, titulo_, filaPeriodo_, desde, hasta);
    const horas::Totales totales = horas::filasTotales(g, desde, hasta);
    secciones(horas::periodo(desde, hasta, QStringLiteral("horas.Fecha_Trabajo")), totales);
    bindPreview();
}

}  // namespace reports
