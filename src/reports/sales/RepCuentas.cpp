/*
 * Shows the orders of a work-date period that have bills, below a fixed sheet of 7 designed rows:
 * title, period and column headings. `Buscar` writes the period text and then runs `llenar`
 * through `runSearch`. `llenar` appends one row per order and, in step with the rows, one entry in
 * `ordenes_`, so grid row r belongs to `ordenes_[r - 8]`. A double click counts the clicked
 * order's bills. It opens `RepCuentaDetalle` for two or more bills and `RepDetCuentas` for exactly
 * one.
 */
#include "reports/sales/RepCuentas.h"

#include "data/ClsAdo.h"
#include "data/Money.h"
#include "forms/framework/DrillDown.h"
#include "forms/framework/ReportData.h"
#include "forms/framework/ReportRows.h"
#include "grid/Grid.h"
#include "reports/sales/RepCuentaDetalle.h"
#include "reports/sales/RepDetCuentas.h"

#include <QDateEdit>
#include <QSqlQuery>
#include <QToolButton>
#include <memory>

namespace reports {

using grid::GridRange;

namespace {

// There are seven visible columns plus an eighth, zero-width column that holds the order's control
// number.
constexpr int kColumns = 8;
// The designed rows come first, so the first order lands on row 8.
constexpr int kDesignedRows = 7;

// This is a listing report in portrait orientation with free sizing.
forms::ReportSettings ajustes() {
    auto s = forms::ReportSettings::listing(QStringLiteral("RepCuentas"),
                                            QStringLiteral("Reporte de Cuentas por Comanda"));
    s.orientation = grid::GridOrientation::Portrait;
    s.size = forms::ReportSettings::Size::Free;
    return s;
}

}  // namespace

RepCuentas::RepCuentas(QWidget* parent) : ReportWindow(ajustes(), parent) {
    // `addPeriod` returns the start and end date editors, which are assigned in that order.
    std::tie(dtpFecha, dtpFechaFin) = addPeriod(QStringLiteral("dtpFecha"));
    cmdBuscar = endFiltersWithSearch(QStringLiteral("cmdBuscar"), [this] { Buscar(); });
    cmdBuscar->setToolTip(QStringLiteral("Buscar datos"));
    // The grid row is passed as-is, and `abrirComanda` subtracts the designed rows.
    connect(grid(), &grid::Grid::doubleClicked, this, [this](int, int row) { abrirComanda(row); });
    disenoHoja();
}

// The designed sheet: 8 columns (the last, hidden, holds the control number) and 7 rows above
// the orders, without column and row headers.
void RepCuentas::disenoHoja() {
    grid::Grid* g = grid();
    // The final width of 0 is what hides the control-number column.
    forms::startSheet(g, kColumns, kDesignedRows, {9, 9, 22.62, 15, 15.75, 17.37, 9.75, 0});
    const char* const headings[] = {"No. Cuenta", "No. Mesa", "Empleado", "Fecha  Trabajo ", "Fecha - Hr Apertura",
                                    "Fecha - Hr Cierre", "Monto"};
    // The headings go into row 6, columns 1 to 7; column 8 gets none.
    for (int c = 1; c < kColumns; ++c) g->setText(c, 6, QString::fromUtf8(headings[c - 1]));
    g->setText(4, 1, QStringLiteral("INFORME DE CUENTAS "));
    g->setFontName(GridRange::cell(4, 1), QStringLiteral("MS Sans Serif"));
    g->setFontSize(GridRange::cell(4, 1), 14.25);
    g->setBold(GridRange::cell(4, 1), true);
    g->setRowHeight(1, 15.4);
    g->setRowHeight(2, 12.6);
    // Blocks are given as first column, first row, last column, last row. Row 4 is shaded grey,
    // row 6 holds the bold headings, and row 7 is boxed in on every side.
    g->setBackColor(GridRange::block(1, 4, 7, 4), QColor(128, 128, 128));
    g->setFontName(GridRange::block(1, 6, 7, 6), QStringLiteral("MS Sans Serif"));
    g->setFontSize(GridRange::block(1, 6, 7, 6), 8.25);
    g->setBold(GridRange::block(1, 6, 7, 6), true);
    g->setBorder(GridRange::block(1, 7, 7, 7), grid::BorderLeft | grid::BorderRight | grid::BorderTop |
                                                   grid::BorderBottom,
                 grid::GridBorderStyle::Solid);
}

void RepCuentas::Buscar() {
    const QDate desde = dtpFecha->date(), hasta = dtpFechaFin->date();
    // The period text goes into cell (4, 2) before the search runs, so it shows even when the
    // search fails.
    grid()->setText(4, 2, forms::textoPeriodo(desde, hasta));
    if (!runSearch([&] { llenar(desde, hasta); })) {
        // On failure, the grid drops back to its designed rows and `ordenes_` is emptied, so no
        // row can point at an order from an earlier search.
        grid()->setMaxRows(kDesignedRows);
        ordenes_.clear();
    }
}

void RepCuentas::llenar(const QDate& desde, const QDate& hasta) {
    grid::Grid* g = grid();
    // Every search starts again from the designed rows and an empty `ordenes_`.
    g->setMaxRows(kDesignedRows);
    ordenes_.clear();
    // An order with at least one bill; its amount is the sum of its bills' totals, each rounded. An
    // order whose waiter is no longer an employee is listed with an empty name.
    const centraldb::RecordsetPtr rs = forms::abrirConsulta(
        QStringLiteral("SELECT Comanda.ID_Comanda, Num_Mesa,"
                       " concat_ws(' ', Apellido_Paterno, Apellido_Materno, Nombre_Empleado) AS Nombre,"
                       " SUBSTRING(Fecha_Trabajo,1,2) || '/' || SUBSTRING(Fecha_Trabajo,3,2) || '/' ||"
                       " SUBSTRING(Fecha_Trabajo,5,4) AS FechaTrabajo,"
                       " Fecha_Apertura, Fecha_Cierre, SUM(Redondear(Total)) AS Total, Comanda.Control"
                       " FROM Comanda JOIN Cuenta ON Comanda.ID_Comanda = Cuenta.ID_Comanda"
                       " LEFT JOIN Empleado ON Comanda.ID_Empleado = Empleado.ID_Empleado"
                       " WHERE %1"
                       " GROUP BY Comanda.ID_Comanda, Num_Mesa, Fecha_Trabajo, Fecha_Apertura, Fecha_Cierre,"
                       " Apellido_Paterno, Apellido_Materno, Nombre_Empleado, Comanda.Control"
                       " ORDER BY Comanda.ID_Comanda")
            .arg(forms::workDateCondition(QStringLiteral("Comanda.Fecha_Trabajo"), desde, hasta)));
    // The inner join keeps only orders with at least one bill. The work date is rebuilt from its
    // stored text as the first two, next two and last four characters joined by slashes. `%1`
    // receives the period condition built for `Comanda.Fecha_Trabajo`.
    for (; !rs->eof(); rs->moveNext()) {
        const int row = forms::appendRow(g);
        // Fields 0 and 7 are the order id and the control number. The entry is appended in the
        // same order as the grid row.
        ordenes_.append({rs->value(0).toInt(), rs->value(7).toInt()});
        // Column c shows field c − 1, so column 1 holds the order id.
        for (int c = 1; c <= 6; ++c) g->setText(c, row, centraldb::displayText(rs->value(c - 1)));
        forms::writeAmount(g, 7, row, data::Money::fromVariant(rs->value(6)));
        // The amount cell is locked.
        g->setLocked(GridRange::cell(7, row), true);
        // The control number also goes into the hidden column 8.
        g->setText(8, row, centraldb::displayText(rs->value(7)));
    }
}

void RepCuentas::abrirComanda(int row) {
    // For example, row 8 gives index 0. Row 7, a designed row, gives −1 and is rejected.
    const int index = row - kDesignedRows - 1;
    if (index < 0 || index >= ordenes_.size()) return;   // a designed row, or below the orders
    const Orden orden = ordenes_.at(index);
    runQuery([&] {
        QSqlQuery q = data::Acceso_Datos().Conexion().select(
            QStringLiteral("SELECT COUNT(Num_Cuenta), MIN(Num_Cuenta) FROM Cuenta WHERE ID_Comanda = ? AND Control = ?"),
            {orden.comanda, orden.control});
        // When the count query returns no row, the order counts as having 0 bills and nothing
        // opens.
        const int cuentas = q.next() ? q.value(0).toInt() : 0;
        if (cuentas == 1) {
            auto window = std::make_unique<RepDetCuentas>();
            // With exactly one bill, `MIN(Num_Cuenta)` is that bill's number.
            window->cargarCuentaUnica(orden.comanda, orden.control, qint16(q.value(1).toInt()));
            forms::mostrarVentana(window.release());
        } else if (cuentas > 1) {
            auto window = std::make_unique<RepCuentaDetalle>();
            window->cargar(orden.comanda, orden.control);
            forms::mostrarVentana(window.release());
        }
    });
}

}  // namespace reports
