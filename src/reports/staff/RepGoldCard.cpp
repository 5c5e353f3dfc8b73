/*
 * Holds what the two gold-card windows share, plus the summary window. The constructor adds the
 * period and search button and designs four rows. Buscar runs llenar through runSearch and, when
 * it fails, cuts the grid back to the designed rows. llenar rewrites the titles, reads the
 * period's total from the view and calls the virtual seccion, which fills the window's own part.
 * It then appends the end line and binds the preview. Sections use filaConNombre and encabezados
 * to append their rows.
 */
#include "reports/staff/RepGoldCard.h"

#include "data/Money.h"
#include "forms/framework/ReportData.h"
#include "forms/framework/ReportRows.h"
#include "grid/Grid.h"

#include <QDateEdit>
#include <QToolButton>

namespace reports {

using data::Money;
using grid::GridAlign;
using grid::GridCellType;
using grid::GridRange;

namespace {

constexpr int kColumns = 7;
constexpr int kDesignedRows = 4;

forms::ReportSettings ajustes(const QString& name, bool bindEveryTime) {
    auto s = forms::ReportSettings::sheet(name, QStringLiteral("Gold Card"));
    s.marginLeft = 300;
    // The detail window passes true here, the summary false.
    s.bindEveryTime = bindEveryTime;
    return s;
}

}  // namespace

GoldCardReport::GoldCardReport(const QString& name, bool bindEveryTime, const std::array<double, 7>& widths,
                               QWidget* parent)
    : ReportWindow(ajustes(name, bindEveryTime), parent) {
    std::tie(dtpFecha, dtpFechaFin) = addPeriod(QStringLiteral("dtpFecha"));
    cmbBuscar = endFiltersWithSearch(QStringLiteral("cmbBuscar"), [this] { Buscar(); });

    // The designed sheet: 7 columns; rows 1 and 3 take the titles, row 4 is a grey band.
    grid::Grid* g = grid();
    // The seven widths are copied from the array into the list startSheet takes.
    forms::startSheet(g, kColumns, kDesignedRows, {widths.begin(), widths.end()});
    // Columns 2 to 6 of row 1 get the title font.
    g->setFontName(GridRange::block(2, 1, 6, 1), QStringLiteral("Arial"));
    g->setFontSize(GridRange::block(2, 1, 6, 1), 14.25);
    g->setBold(GridRange::block(2, 1, 6, 1), true);
    g->setBackColor(GridRange::block(1, 4, kColumns, 4), QColor(128, 128, 128));
}

void GoldCardReport::Buscar() {
    // A failed search leaves only the designed rows.
    if (!runSearch([this] { llenar(); })) grid()->setMaxRows(kDesignedRows);
}

void GoldCardReport::llenar() {
    const QDate desde = dtpFecha->date(), hasta = dtpFechaFin->date();
    grid::Grid* g = grid();
    g->setMaxRows(kDesignedRows);
    // Old spans are removed before being added again, so each search starts those cells from no
    // span.
    g->removeSpan(3, 1);
    g->removeSpan(3, 3);
    g->setText(3, 1, QStringLiteral("REPORTE DE GOLD CARD"));
    g->setBold(GridRange::cell(3, 1), true);
    g->addSpan(3, 1, 3, 1);
    g->setText(3, 3, QString(5, u' ') + forms::textoPeriodo(desde, hasta));
    g->setBold(GridRange::cell(3, 3), true);
    g->addSpan(3, 3, 3, 1);

    // The view's work date is "yyyy.mm.dd" text, whose text order is the date order.
    const QString periodo = QStringLiteral(" where idtipocliente = 2 and fechatrabajo between %1 AND %2")
                                .arg(forms::sqlDiaConPuntos(desde), forms::sqlDiaConPuntos(hasta));
    const centraldb::RecordsetPtr rs =
        forms::abrirConsulta(QStringLiteral("select sum(total) as Monto From Vw_ReporteCortesiasEspeciales") + periodo);
    // With no record, the total is zero.
    const Money total = rs->eof() ? Money() : Money::fromVariant(rs->value(0));
    forms::writeAmount(g, 2, forms::AgregaRenglonMonto(g, QStringLiteral("TOTAL GOLD CARD: ")), total);
    forms::appendRow(g);

    seccion(periodo, total);

    const int fin = forms::appendRow(g);
    g->setText(3, fin, QString(5, u' ') + QStringLiteral("*********** Fin del reporte ***********"));
    g->setBold(GridRange::cell(3, fin), true);
    g->addSpan(3, fin, 3, 1);
    // The preview is bound only once the end line is written, after the whole sheet is built.
    bindPreview();
}

// Returns the new row so the caller can fill the other columns.
int GoldCardReport::filaConNombre(const QString& nombre) {
    grid::Grid* g = grid();
    const int row = forms::appendRow(g);
    g->setCellType(GridRange::cell(1, row), GridCellType::StaticText);
    g->setAlignment(GridRange::cell(1, row), GridAlign::Left);
    g->setText(1, row, nombre);
    return row;
}

void GoldCardReport::encabezados(const QStringList& textos) {
    grid::Grid* g = grid();
    const int row = forms::appendRow(g);
    // Only as many columns as texts are written: two for the summary, six for the detail.
    for (int c = 1; c <= textos.size(); ++c) {
        const GridRange cell = GridRange::cell(c, row);
        g->setCellType(cell, GridCellType::StaticText);
        g->setAlignment(cell, GridAlign::Center);
        g->setBold(cell, true);
        g->setText(c, row, textos[c - 1]);
    }
}

// ------------------------------------------------------------------------- the summary

RepGoldCard::RepGoldCard(QWidget* parent)
    : GoldCardReport(QStringLiteral("RepGoldCard"), false, {29.75, 13, 12, 13.62, 16, 15.5, 16}, parent) {}

// One row per customer (key and name), customers in name order, then the period's total.
void RepGoldCard::seccion(const QString& periodo, const Money& total) {
    grid::Grid* g = grid();
    g->addSpan(1, forms::AgregaTituloSeccion(g, QStringLiteral("Resumen de gold card")), 3, 1);
    encabezados({QStringLiteral("Empleado"), QStringLiteral("Monto")});
    const centraldb::RecordsetPtr rs = forms::abrirConsulta(
        QStringLiteral("select cvecliente as Clave,nombrecliente as Nombre,sum(total) as Monto"
                       " From Vw_ReporteCortesiasEspeciales%1 group by cvecliente,nombrecliente"
                       " order by nombrecliente, cvecliente").arg(periodo));
    // Each customer gets one row: the name in column 1 and the customer's sum in column 2.
    for (; !rs->eof(); rs->moveNext())
        forms::writeAmount(g, 2, filaConNombre(centraldb::displayText(rs->value(1))), Money::fromVariant(rs->value(2)));
    forms::appendRow(g);
    // The closing total is the one llenar read over the same condition, not a sum of the rows
    // above; the dashed line sits over column 2 only.
    const int row = forms::AgregaRenglonMonto(g, QStringLiteral("TOTAL"));
    forms::dashedTop(g, row, 2, 2);
    forms::writeAmount(g, 2, row, total);
}

}  // namespace reports
