#include "reports/sales/RepListaPagos.h"

#include "forms/framework/GridRecordset.h"
#include "forms/framework/ReportData.h"
#include "grid/Grid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QToolButton>

namespace reports {

using grid::GridRange;

namespace {

constexpr int kColumns = 6;

forms::ReportSettings ajustes() {
    auto s = forms::ReportSettings::list(QStringLiteral("RepListaPagos"),
                                         QStringLiteral("Lista de pagos"),
                                         QStringLiteral("LISTA DE PAGOS"));
    s.gridName = QStringLiteral("fpsCortesias");
    return s;
}

}  // namespace

RepListaPagos::RepListaPagos(QWidget* parent) : ReportWindow(ajustes(), parent) {
    std::tie(dtpFechaIni, dtpFechaFin) = addPeriod(QStringLiteral("dtpFechaIni"));
    cmbTipo = addCombo(QStringLiteral("cmbTipo"), QStringLiteral("Tipo de pago:"));
    leerAlAbrir([this] {
        forms::llenaComboCatalogo(cmbTipo, QStringLiteral("SELECT Nombre_Tipo_Pago,ID_Tipo_Pago FROM Tipo_Pago"),
                                  QStringLiteral("TODOS"));
    });
    cmbBuscar = endFiltersWithSearch(QStringLiteral("cmbBuscar"), [this] { Buscar(); });
    disenoHoja();
}

void RepListaPagos::disenoHoja() {
    grid::Grid* g = grid();
    g->setMaxCols(kColumns);
    g->setMaxRows(0);
    const char* const headings[] = {"Comanda", "Cuenta", "Tipo pago", "Monto", "Propina", "Referencia"};
    const double widths[] = {10, 8, 24, 13, 13, 24};
    // headings and widths are indexed from 0, while grid columns start at 1.
    for (int c = 1; c <= kColumns; ++c) {
        g->setColHeaderText(c, QString::fromUtf8(headings[c - 1]));
        g->setColWidth(c, widths[c - 1]);
    }
    // Columns 4 and 5, amount and tip, show currency with two decimals and thousands separators.
    const GridRange amounts = GridRange::wholeColumns(4, 5);
    g->setCellType(amounts, grid::GridCellType::Currency);
    g->setDecimals(amounts, 2);
    g->setCurrencySymbol(amounts, QStringLiteral("$"));
    g->setThousandsSeparator(amounts, true);
    g->setNumberRange(amounts, -9999999.99, 9999999.99);
}

void RepListaPagos::Buscar() {
    // The previous rows are cleared before the new search runs, so a failed search leaves an empty
    // grid.
    grid()->setMaxRows(0);
    const QDate desde = dtpFechaIni->date(), hasta = dtpFechaFin->date();
    // The printed list names the period it holds.
    setTitlePeriod(forms::textoPeriodo(desde, hasta));
    runSearch([&] { llenar(desde, hasta); });
}

// Every payment whose bill (order, bill number and control number) is recorded, of the orders of
// the period.
void RepListaPagos::llenar(const QDate& desde, const QDate& hasta) {
    QString tipo;
    if (const auto id = forms::claveElegida(cmbTipo, QStringLiteral("TODOS")))
        tipo = QStringLiteral(" AND Pago.ID_Tipo_Pago=%1").arg(*id);
    // The bill join matches order, bill number and control number, so a payment that differs from
    // its bill row in any of the three is left out. Rows sort by order, then bill, then payment
    // id.
    const centraldb::RecordsetPtr rs = forms::abrirConsulta(QStringLiteral(
        "SELECT Cuenta.ID_Comanda, Cuenta.Num_Cuenta, Nombre_Tipo_Pago, Monto_Pago, Propina, Referencia"
        " FROM Cuenta JOIN Pago ON Cuenta.ID_Comanda = Pago.ID_Comanda AND Cuenta.Num_Cuenta = Pago.Num_Cuenta"
        " AND Cuenta.Control = Pago.Control JOIN Tipo_Pago ON Pago.ID_Tipo_Pago = Tipo_Pago.ID_Tipo_Pago"
        " WHERE Cuenta.ID_Comanda IN (SELECT ID_Comanda FROM Comanda WHERE %1)%2"
        " ORDER BY Cuenta.ID_Comanda, Cuenta.Num_Cuenta, Pago.ID_Pago")
            .arg(forms::workDateCondition(QStringLiteral("Comanda.Fecha_Trabajo"), desde, hasta), tipo));
    forms::fillGrid(grid(), rs.get());   // the rows stay: the grid holds the result
}

}  // namespace reports
