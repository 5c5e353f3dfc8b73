/*
 * Window of articles sold per employee. The constructor adds the period, the product id list with
 * its picker, the modifiers checkbox and the search button, then starts an empty five-column
 * sheet. A search checks the id list and builds one statement. That statement counts non-voided
 * lines per employee and product and, when asked, per employee and modifier type. The search loads
 * the sorted result straight into the grid, then inserts the title, period and heading rows above
 * it and freezes them.
 */
#include "reports/staff/RepArticulosXEmpleado.h"

#include "forms/framework/GridRecordset.h"
#include "forms/framework/IdListBox.h"
#include "forms/framework/ReportData.h"
#include "forms/framework/ReportRows.h"
#include "grid/Grid.h"
#include "reports/staff/Empleados.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QToolButton>

namespace reports {

using grid::GridAlign;
using grid::GridRange;

namespace {

constexpr int kColumns = 5;
// Rows put above the data: the title, the period, an empty row and the headings.
constexpr int kTitleRows = 4;

forms::ReportSettings ajustes() {
    auto s = forms::ReportSettings::list(QStringLiteral("RepArticulosXEmpleado"),
                                         QStringLiteral("Comparación de artículos X empleado"));
    // Printed upright with no border around the page or the grid cells, with the close and print
    // menu items shown.
    s.orientation = grid::GridOrientation::Portrait;
    s.printBorder = false;
    s.gridBorderNone = true;
    s.showsCloseItem = true;
    s.showsPrintItems = true;
    return s;
}

}  // namespace

RepArticulosXEmpleado::RepArticulosXEmpleado(QWidget* parent) : ReportWindow(ajustes(), parent) {
    std::tie(dtpFechaIni, dtpFechaFin) = addPeriod(QStringLiteral("dtpFechaIni"));
    dtpFechaIni->setToolTip(QStringLiteral("Inicio del periodo a buscar"));
    dtpFechaFin->setToolTip(QStringLiteral("Fin del periodo a buscar"));
    productos = new forms::IdListBox(forms::IdListBox::PickList::Products, QStringLiteral("txtProductos"),
                                     QStringLiteral("cmdBuscarProd"), filterFrame());
    txtProductos = productos->box();
    txtProductos->setToolTip(QStringLiteral("Id de productos a mostrar separados por comas, si esta vacío muestra todos"));
    cmdBuscarProd = productos->button();
    cmdBuscarProd->setToolTip(QStringLiteral("Buscar productos"));
    addFilter(QStringLiteral("Productos:"), productos);
    chkModificadores = new QCheckBox(QStringLiteral("Incluir Modificadores"), filterFrame());
    chkModificadores->setObjectName(QStringLiteral("chkModificadores"));
    // Checked from the start, so modifiers are counted unless the user clears the box.
    chkModificadores->setChecked(true);
    addFilter(QString(), chkModificadores);
    cmbBuscar = endFiltersWithSearch(QStringLiteral("cmbBuscar"), [this] { Buscar(); });
    disenoHoja();
}

// The designed grid: 5 columns without column and row headers.
void RepArticulosXEmpleado::disenoHoja() {
    grid::Grid* g = grid();
    forms::startSheet(g, kColumns, 0, {4.75, 23.37, 7.75, 21.12, 6.87});
}

void RepArticulosXEmpleado::Buscar() {
    // An empty optional (text that is no id list) ends the search; an empty list means no product
    // filter.
    const auto ids = productos->idsParaBuscar(windowTitle());
    if (!ids) return;
    const QDate desde = dtpFechaIni->date(), hasta = dtpFechaFin->date();
    runSearch([&] { llenar(desde, hasta, *ids); });
}

void RepArticulosXEmpleado::llenar(const QDate& desde, const QDate& hasta, const QList<qint32>& ids) {
    grid::Grid* g = grid();
    // The previous result is dropped before the fill.
    g->setMaxRows(0);

    // Lines not voided, each credited to the employee who owns its order: per product (only the
    // listed ones when there is a list) and, on request, per modifier of those lines. The lines
    // are counted by key first and named afterwards (a name is the key's).
    const QString periodo = forms::workDateCondition(QStringLiteral("Comanda.Fecha_Trabajo"), desde, hasta);
    const QString empleado = nombreDePila(QStringLiteral("Empleado"));
    QString lineas = QStringLiteral(
        "SELECT Comanda.ID_Empleado, ProductosXCuenta.ID_Producto, COUNT(*) AS Cantidad"
        " FROM Comanda JOIN ProductosXCuenta ON Comanda.ID_Comanda = ProductosXCuenta.ID_Comanda"
        " WHERE %1 AND ID_Tipo_Anulacion IS NULL").arg(periodo);
    // Without ids the product condition is left out and every product counts.
    if (!ids.isEmpty())
        lineas += QStringLiteral(" AND ProductosXCuenta.ID_Producto IN (") + forms::IdListBox::inList(ids) + QLatin1Char(')');
    lineas += QStringLiteral(" GROUP BY Comanda.ID_Empleado, ProductosXCuenta.ID_Producto");
    // The names are joined after grouping, once per count. The inner joins drop the counts of
    // orders with no employee, and of orders whose employee or product is not in its catalogue.
    QString sql = QStringLiteral(
        "SELECT c.ID_Empleado, %1 AS Empleado, c.ID_Producto AS ID, Nombre_Completo AS Nombre, c.Cantidad, 0 AS Orden"
        " FROM (%2) c JOIN Empleado ON c.ID_Empleado = Empleado.ID_Empleado"
        " JOIN Producto ON c.ID_Producto = Producto.ID_Producto").arg(empleado, lineas);
    // A product and a modifier alike in every column are two rows.
    if (chkModificadores->isChecked())
        sql += QStringLiteral(
            " UNION ALL SELECT c.ID_Empleado, %1, c.ID_Tipo_Modificador, Nombre_Tipo_Modificador, c.Cantidad, 1"
            " FROM (SELECT Comanda.ID_Empleado, Modificador.ID_Tipo_Modificador, COUNT(*) AS Cantidad"
            " FROM Comanda JOIN ProductosXCuenta ON Comanda.ID_Comanda = ProductosXCuenta.ID_Comanda"
            " JOIN Modificador ON ProductosXCuenta.ID_ProductosXCuenta = Modificador.ID_ProductosXCuenta"
            " WHERE %2 AND ID_Tipo_Anulacion IS NULL"
            " GROUP BY Comanda.ID_Empleado, Modificador.ID_Tipo_Modificador) c"
            " JOIN Empleado ON c.ID_Empleado = Empleado.ID_Empleado"
            " JOIN Tipo_Modificador ON c.ID_Tipo_Modificador = Tipo_Modificador.ID_Tipo_Modificador").arg(empleado, periodo);
    // Sorting by name then by key keeps two employees of the same name apart. Orden puts each
    // employee's products before the modifiers, each sorted by key. The outer list leaves Orden
    // out, so the recordset has the five sheet columns in heading order.
    const centraldb::RecordsetPtr rs = forms::abrirConsulta(
        QStringLiteral("SELECT ID_Empleado, Empleado, ID, Nombre, Cantidad FROM (%1) x"
                       " ORDER BY Empleado, ID_Empleado, Orden, ID").arg(sql));

    forms::fillGrid(g, rs.get());   // the rows stay
    g->setMaxCols(kColumns);
    // Four rows go in at the top, so the data starts in row 5.
    g->setMaxRows(g->maxRows() + kTitleRows);
    g->insertRows(1, kTitleRows);

    g->setText(2, 1, QStringLiteral("INFORME ART. X EMPLEADO"));
    g->setFontSize(GridRange::cell(2, 1), 16);
    g->setText(2, 2, desde.toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char('-') + hasta.toString(QStringLiteral("dd/MM/yyyy")));
    // Title and period, bold and centred over columns 2 to 4.
    for (int row : {1, 2}) {
        g->setBold(GridRange::cell(2, row), true);
        g->setAlignment(GridRange::cell(2, row), GridAlign::Center);
        g->removeSpan(2, row);
        g->addSpan(2, row, 3, 1);
    }
    const char* const headings[kColumns] = {"ID", "Empleado", "Producto", "Nombre Producto", "Cantidad"};
    for (int c = 1; c <= kColumns; ++c) g->setText(c, 4, QString::fromUtf8(headings[c - 1]));
    g->setBold(GridRange::block(1, 4, kColumns, 4), true);
    g->setBorder(GridRange::block(1, 4, kColumns, 4), grid::BorderBottom, grid::GridBorderStyle::Solid);
    // Title and headings stay in view while the data scrolls.
    g->setFrozenRows(kTitleRows);
}

}  // namespace reports
