/*
 * Lists the lines of one bill with their amounts and reprints that bill's ticket.
 * `cargarCuentaUnica` and `cargarCuenta` store the order, control and bill number through the
 * setters, then hand their own query to `llenar`, which fills the grid. `BotonImprimir` reuses the
 * stored numbers to send the ticket through the window's own `CtlColaImpresion`. It adds one to
 * the bill's print count only after the ticket went out.
 */
#include "reports/sales/RepDetCuentas.h"

#include "data/ClsAdo.h"
#include "data/Money.h"
#include "forms/framework/DrillDown.h"
#include "reports/sales/CtlColaImpresion.h"
#include "grid/Grid.h"
#include "centraldb/Recordset.h"
#include "reports/sales/Tickets.h"

#include <QLabel>

namespace reports {

using grid::GridRange;

namespace {

forms::ReportSettings ajustes() {
    auto s = forms::ReportSettings::detail(QStringLiteral("RepDetCuentas"), QStringLiteral("Detalle de las Cuentas"));
    // Its print command prints the bill's ticket: the grid keeps its own page settings.
    s.marginTop = s.marginBottom = s.marginLeft = s.marginRight = std::nullopt;
    s.orientation = std::nullopt;
    s.printBorder = std::nullopt;
    s.gridBorderNone = false;
    return s;
}

// A sold line's modifiers, taxes and courtesies, each summed once for the line.
const char* const kModificadores =
    "COALESCE((SELECT SUM(m.Precio_Modificador) FROM Modificador m WHERE m.ID_ProductosXCuenta = pxc.ID_ProductosXCuenta), 0)";
// This sum has no COALESCE, so a line without taxes yields NULL. In `cargarCuentaUnica` that NULL
// makes `Redondear` give NULL, and the COALESCE there falls back to the unrounded price.
const char* const kImpuestos =
    "(SELECT SUM(i.Monto_ImpuestosXCuenta) FROM ImpuestosXCuenta i WHERE i.ID_ProductosXCuenta = pxc.ID_ProductosXCuenta)";
const char* const kCortesias =
    "COALESCE((SELECT SUM(c.Monto) FROM Cortesia c WHERE c.ID_ProductosXCuenta = pxc.ID_ProductosXCuenta), 0)";

}  // namespace

RepDetCuentas::RepDetCuentas(QWidget* parent) : ReportWindow(ajustes(), parent) {
    lblComanda = forms::etiquetaSuperior(this, "lblComanda");
    // The print queue is a child of the window and shares its lifetime.
    CtlColaImpresion1 = new reports::CtlColaImpresion(this);
    CtlColaImpresion1->setObjectName(QStringLiteral("CtlColaImpresion1"));

    grid::Grid* g = grid();
    g->setMaxCols(2);
    g->setMaxRows(0);
    g->setColHeaderText(1, QStringLiteral("Nombre del Producto"));
    g->setColHeaderText(2, QStringLiteral("Monto"));
    g->setColWidth(1, 24.87);
    g->setColWidth(2, 14.25);
    // The whole of column 2 shows currency with two decimals, a "$" sign and thousands separators,
    // within ±9999999.99.
    const GridRange monto = GridRange::wholeColumn(2);
    g->setCellType(monto, grid::GridCellType::Currency);
    g->setDecimals(monto, 2);
    g->setCurrencySymbol(monto, QStringLiteral("$"));
    g->setThousandsSeparator(monto, true);
    g->setNumberRange(monto, -9999999.99, 9999999.99);
}

// The query filters by order and control only, not by bill number; `cuenta` is only stored for the
// reprint. For example, a price of 100 with taxes of 16 and modifiers of 5 shows `Redondear(116) +
// 5`. Without taxes, it shows 100 + 5.
void RepDetCuentas::cargarCuentaUnica(qint32 comanda, qint32 control, qint16 cuenta) {
    lblComanda->setText(QString::number(comanda));
    setComanda(comanda);
    setControl(control);
    setCuenta(cuenta);
    // A line with taxes: its price and taxes rounded together; then its modifiers, not rounded.
    llenar(QStringLiteral("SELECT p.Nombre_Completo,"
                          " COALESCE(Redondear(pxc.Precio_Venta + %1), pxc.Precio_Venta) + %2 AS Precio_Venta,"
                          " pxc.ID_Tipo_Anulacion IS NOT NULL AS Anulada"
                          " FROM ProductosXCuenta pxc JOIN Producto p ON p.ID_Producto = pxc.ID_Producto"
                          " WHERE pxc.ID_Comanda = ? AND pxc.Control = ? ORDER BY pxc.ID_ProductosXCuenta")
               .arg(QLatin1String(kImpuestos), QLatin1String(kModificadores)),
           {comanda, control});
}

// The parameters match the placeholders in order: order, bill, control. Each amount is the price
// plus modifiers minus courtesies, without rounding.
void RepDetCuentas::cargarCuenta(qint32 comanda, qint32 control, qint16 cuenta) {
    lblComanda->setText(QString::number(cuenta));
    setComanda(comanda);
    setControl(control);
    setCuenta(cuenta);
    llenar(QStringLiteral("SELECT p.Nombre_Completo, pxc.Precio_Venta + %1 - %2 AS Monto,"
                          " pxc.ID_Tipo_Anulacion IS NOT NULL AS Anulada"
                          " FROM ProductosXCuenta pxc JOIN Producto p ON p.ID_Producto = pxc.ID_Producto"
                          " WHERE pxc.ID_Comanda = ? AND pxc.Num_Cuenta = ? AND pxc.Control = ?"
                          " ORDER BY pxc.ID_ProductosXCuenta")
               .arg(QLatin1String(kModificadores), QLatin1String(kCortesias)),
           {comanda, cuenta, control});
}

void RepDetCuentas::llenar(const QString& sql, const QVariantList& params) {
    centraldb::Recordset rs(&data::Acceso_Datos().Conexion());
    rs.open(sql, params);
    grid::Grid* g = grid();
    grid::GridFill fill(g);
    // Old rows are dropped before loading, so reloading never mixes in a previous bill's lines.
    g->setMaxRows(0);
    for (; !rs.eof(); rs.moveNext()) {
        // Rows are added one at a time, so the first line goes on row 1.
        const int row = g->maxRows() + 1;
        g->setMaxRows(row);
        // A voided line is listed as voided, without an amount: the bill did not charge it.
        if (rs.value(2).toBool()) {
            g->setText(1, row, centraldb::displayText(rs.value(0)) + QStringLiteral(" (ANULADO)"));
            continue;
        }
        g->setText(1, row, centraldb::displayText(rs.value(0)));
        // The amount is written as Money text into the currency-formatted column.
        g->setValue(2, row, data::Money::fromVariant(rs.value(1)).toString());
    }
    g->setProtect(true);
}

void RepDetCuentas::BotonImprimir() {
    // When no bill number was set, `cuenta_` is still 0 and the ticket of bill 1 is printed.
    const qint16 cuenta = cuenta_ == 0 ? qint16(1) : cuenta_;
    // When the ticket does not go out, the function returns before the count is touched.
    if (!Imprime_Ticket(*CtlColaImpresion1, comanda_, cuenta, control_)) return;
    // The count goes up on the same bill the ticket was printed for, which is bill 1 when
    // `cuenta_` was 0.
    data::Acceso_Datos().Modificar(nullptr, QStringLiteral("Cuenta"), QStringLiteral("Num_Impresiones=Num_Impresiones+1"),
                                   QStringLiteral("id_comanda=%1 AND Control=%2 AND Num_Cuenta=%3")
                                       .arg(comanda_)
                                       .arg(control_)
                                       .arg(cuenta),
                                   false);
}

}  // namespace reports
