/*
 * Lists the bills of one order in a three-column grid and opens a bill's items on a double click.
 * `cargar` fills the grid from one query and fills `cuentas_` with one entry per grid row in the
 * same order. `abrirCuenta` turns a clicked row back into a bill through `cuentas_`. It also
 * relies on `comanda_` and `control_`, so it only finds bills after `cargar` has run.
 */
#include "reports/sales/RepCuentaDetalle.h"

#include "data/ClsAdo.h"
#include "data/Money.h"
#include "forms/framework/DrillDown.h"
#include "forms/framework/ReportRows.h"
#include "grid/Grid.h"
#include "centraldb/Recordset.h"
#include "reports/sales/RepDetCuentas.h"

#include <QLabel>
#include <memory>

namespace reports {

RepCuentaDetalle::RepCuentaDetalle(QWidget* parent)
    : ReportWindow(forms::ReportSettings::detail(QStringLiteral("RepCuentaDetalle"),
                                                 QStringLiteral("Cuentas por Comanda")),
                   parent) {
    // The label goes above the grid and `cargar` later writes the order number into it.
    lblComanda = forms::etiquetaSuperior(this, "lblComanda");
    grid::Grid* g = grid();
    g->setMaxCols(3);
    // The grid starts with no rows, and each bill adds one.
    g->setMaxRows(0);
    const char* const headings[] = {"No. Cuenta", "Total de Artículos", "Monto"};
    const double widths[] = {8.37, 14.87, 14.37};
    for (int c = 1; c <= 3; ++c) {
        g->setColHeaderText(c, QString::fromUtf8(headings[c - 1]));
        g->setColWidth(c, widths[c - 1]);
    }
    // The column is ignored, so a double click anywhere on a bill's row opens that bill.
    connect(g, &grid::Grid::doubleClicked, this, [this](int, int row) { abrirCuenta(row); });
}

// Each time the window is activated, the grid is set read-only again.
void RepCuentaDetalle::Form_Activate() { grid()->setProtect(true); }

void RepCuentaDetalle::cargar(qint32 comanda, qint32 control) {
    comanda_ = comanda;
    control_ = control;
    lblComanda->setText(QString::number(comanda));
    // Every bill of the order with its control number, also one without lines; each line once,
    // whatever the number of its modifiers and courtesies. A voided line is no article of the bill
    // and adds nothing to its amount.
    centraldb::Recordset rs(&data::Acceso_Datos().Conexion());
    // The parameters follow the placeholders in order: the order id once for the inner line list
    // and once for the outer bill filter, then the control number. A bill with no non-voided lines
    // still shows, through the left join, with 0 articles and amount 0. For example, a line priced
    // 50 with modifiers worth 5 and a courtesy of 10 counts as one article worth 45.
    rs.open(QStringLiteral(
                "SELECT cta.Num_Cuenta, COUNT(lin.id) AS Articulos, COALESCE(SUM(lin.monto), 0) AS Monto FROM Cuenta cta"
                " LEFT JOIN (SELECT pxc.ID_ProductosXCuenta AS id, pxc.Num_Cuenta, pxc.Control, pxc.Precio_Venta"
                " + COALESCE((SELECT SUM(m.Precio_Modificador) FROM Modificador m"
                " WHERE m.ID_ProductosXCuenta = pxc.ID_ProductosXCuenta), 0)"
                " - COALESCE((SELECT SUM(c.Monto) FROM Cortesia c WHERE c.ID_ProductosXCuenta = pxc.ID_ProductosXCuenta), 0)"
                " AS monto FROM ProductosXCuenta pxc WHERE pxc.ID_Comanda = ? AND pxc.ID_Tipo_Anulacion IS NULL) lin"
                " ON lin.Num_Cuenta = cta.Num_Cuenta AND lin.Control = cta.Control"
                " WHERE cta.ID_Comanda = ? AND cta.Control = ? GROUP BY cta.Num_Cuenta ORDER BY cta.Num_Cuenta"),
            {comanda, comanda, control});
    grid::Grid* g = grid();
    // Rows and `cuentas_` are cleared together, so grid row r keeps pointing at `cuentas_[r - 1]`
    // after a reload.
    g->setMaxRows(0);
    cuentas_.clear();
    for (; !rs.eof(); rs.moveNext()) {
        const int row = forms::appendRow(g);
        // The bill number is stored as qint16, which is the type `RepDetCuentas::cargarCuenta`
        // takes.
        cuentas_.append(qint16(rs.value(0).toInt()));
        g->setText(1, row, centraldb::displayText(rs.value(0)));
        g->setText(2, row, centraldb::displayText(rs.value(1)));
        forms::writeAmount(g, 3, row, data::Money::fromVariant(rs.value(2)));
    }
    g->setProtect(true);
}

void RepCuentaDetalle::abrirCuenta(int row) {
    if (row < 1 || row > cuentas_.size()) return;   // the heading row, or below the bills
    // Until the query succeeds, the window is owned by the unique_ptr. If `runQuery` reports
    // failure, the window is destroyed unshown. Only on success is it released to
    // `mostrarVentana`.
    auto window = std::make_unique<RepDetCuentas>();
    if (!runQuery([&] { window->cargarCuenta(comanda_, control_, cuentas_.at(row - 1)); })) return;
    forms::mostrarVentana(window.release());
}

}  // namespace reports
