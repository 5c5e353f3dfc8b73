/*
 * Builds the sales comparison by employee. The constructor adds the period, the category check and
 * the search button, then designs a six-row sheet. Buscar runs llenar inside runSearch. llenar
 * refills the window's table of sold lines for the range, adds it up per employee (or per employee
 * and category) and appends one row per group, recording each row's employee id in
 * empleadoDeFila_. A double click calls Detalle, which groups the same table by category for that
 * row's employee. The table lives until Form_Unload resets it, so Detalle has data only after a
 * search.
 */
#include "reports/staff/RepCompEmpleado.h"

#include "data/Money.h"
#include "forms/framework/DrillDown.h"
#include "forms/framework/ReportData.h"
#include "forms/framework/ReportRows.h"
#include "grid/Grid.h"
#include "platform/MessageBox.h"
#include "reports/staff/ComparacionVenta.h"
#include "reports/staff/Empleados.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QToolButton>

namespace reports {

using data::Money;
using forms::AmountCell;
using grid::GridAlign;
using grid::GridCellType;
using grid::GridRange;

namespace {

constexpr int kColumns = 6;
constexpr int kDesignedRows = 6;   // employee rows start at row 7

forms::ReportSettings ajustes() {
    auto s = forms::ReportSettings::comparison(QStringLiteral("RepCompEmpleado"),
                                               QStringLiteral("Comparación de Ventas por Empleado"));
    s.previewOrientation = grid::GridOrientation::Landscape;
    return s;
}

// The full name as the sheet shows it: paternal surname, maternal surname and given name.
QString nombreCompleto(const centraldb::Recordset& rs) {
    return centraldb::displayText(rs.value(QStringLiteral("Apellido_Paterno"))) + QLatin1Char(' ') +
           centraldb::displayText(rs.value(QStringLiteral("Apellido_Materno"))) + QLatin1Char(' ') +
           centraldb::displayText(rs.value(QStringLiteral("Nombre_Empleado")));
}

}  // namespace

RepCompEmpleado::RepCompEmpleado(QWidget* parent) : ReportWindow(ajustes(), parent) {
    // addPeriod returns the first and last date boxes as a pair, unpacked into the two members.
    std::tie(dtpFechaIni, dtpFechaFin) = addPeriod(QStringLiteral("dtpFechaIni"));
    chkCategoria = new QCheckBox(QStringLiteral("Por categoría"), filterFrame());
    chkCategoria->setObjectName(QStringLiteral("chkCategoria"));
    addFilter(QString(), chkCategoria);
    cmbBuscar = endFiltersWithSearch(QStringLiteral("cmbBuscar"), [this] { Buscar(); });
    // The signal gives column and row; only the row matters, since any cell of an employee's row
    // opens its detail.
    connect(grid(), &grid::Grid::doubleClicked, this, [this](int, int row) { Detalle(row); });
    disenoHoja();
}

RepCompEmpleado::~RepCompEmpleado() = default;

// The designed sheet: 6 columns and 6 rows, without column and row headers.
void RepCompEmpleado::disenoHoja() {
    grid::Grid* g = grid();
    forms::startSheet(g, kColumns, kDesignedRows, {21.5, 14.12, 13.75, 15.87, 8.87, 11.63},
                      forms::SheetFont::BaseOnWhite);
    g->setRowHeight(1, 17.81);
    g->setText(2, 1, QStringLiteral("INFORME COMPARACION VENTAS"));
    g->setFontSize(GridRange::cell(2, 1), 14.25);
    g->setBold(GridRange::cell(2, 1), true);
    // Row 3 is a grey band across all six columns.
    g->setBackColor(GridRange::block(1, 3, kColumns, 3), QColor(192, 192, 192));
    const char* const headings[kColumns] = {"Nombre Empleado", "", "Artículos Vendidos", "Monto", "Huespedes",
                                            "Cta. Promedio"};
    // Headings go in row 5 (setText takes column first); column 2 has no heading and holds the
    // rest of the long names from column 1.
    for (int c = 1; c <= kColumns; ++c) g->setText(c, 5, QString::fromUtf8(headings[c - 1]));
    g->setBold(GridRange::block(1, 5, kColumns, 5), true);
    g->setBorder(GridRange::block(1, 5, kColumns, 5), grid::BorderBottom, grid::GridBorderStyle::Solid);
}

void RepCompEmpleado::Buscar() {
    const QDate desde = dtpFechaIni->date(), hasta = dtpFechaFin->date();
    // The dates are read once, before the search runs, so the sheet's period text and the query
    // use the same range.
    runSearch([&] { llenar(desde, hasta); });
}

void RepCompEmpleado::llenar(const QDate& desde, const QDate& hasta) {
    grid::Grid* g = grid();
    // Cutting back to the designed rows drops the previous search's rows; the row-to-employee map
    // is cleared with them so no old row keeps an id.
    g->setMaxRows(kDesignedRows);
    empleadoDeFila_.clear();
    g->setText(2, 2, forms::textoPeriodo(desde, hasta));
    g->setBold(GridRange::cell(2, 2), true);
    g->setAlignment(GridRange::cell(2, 2), GridAlign::Center);

    // The table is created on the first search only and reused by later ones; each search fills it
    // again for the new range.
    if (!lineas_) lineas_ = std::make_unique<forms::TempTable>(QStringLiteral("tmp_comp_empleado"));
    comparacion::llenarLineas(*lineas_, desde, hasta);

    // Per employee (by id), or per employee and category; in given-name order as the sheet has
    // always listed them. Sums over lines without a value count as 0. The lines are added up by
    // key first and named afterwards (a name is the key's). The lines of orders without a waiter
    // (what the data cannot say of some orders the end of day makes) come last, under a row of their
    // own.
    const bool porCategoria = chkCategoria->isChecked();
    // The arguments fill %1 with the table's name and %2 to %5 with the category select column,
    // join, grouping column and ordering column, or with nothing when the check is off. The WHERE
    // keeps the group with no employee id and drops ids with no Empleado row. Ordering on
    // "ID_Empleado IS NULL" puts false first, so the waiterless row comes last. With categories
    // on, an employee who sold in three categories gets three rows.
    const centraldb::RecordsetPtr rs = forms::abrirConsulta(
        QStringLiteral("SELECT t.ID_Empleado, e.Nombre_Empleado, e.Apellido_Paterno, e.Apellido_Materno,"
                       " t.Articulo, t.Neto, t.Huespedes%2"
                       " FROM (SELECT ID_Empleado%4, COUNT(ID_ProductosXCuenta) AS Articulo,"
                       " COALESCE(SUM(Precio_Venta), 0) AS Neto, COALESCE(SUM(NumHuespedes), 0) AS Huespedes"
                       " FROM %1 GROUP BY ID_Empleado%4) t"
                       " LEFT JOIN Empleado e ON e.ID_Empleado = t.ID_Empleado%3"
                       " WHERE t.ID_Empleado IS NULL OR e.ID_Empleado IS NOT NULL"
                       " ORDER BY t.ID_Empleado IS NULL, e.Nombre_Empleado%5, e.Apellido_Paterno, e.Apellido_Materno,"
                       " t.ID_Empleado")
            .arg(lineas_->name(),
                 porCategoria ? QStringLiteral(", c.Nombre_Categoria") : QString(),
                 porCategoria ? QStringLiteral(" JOIN Categoria c ON c.ID_Categoria = t.ID_Categoria") : QString(),
                 porCategoria ? QStringLiteral(", ID_Categoria") : QString(),
                 porCategoria ? QStringLiteral(", c.Nombre_Categoria") : QString()));

    if (porCategoria) {
        // A seventh column holds the category name; without categories it is cut off again, in
        // case a previous search added it.
        g->setMaxCols(kColumns + 1);
        g->setText(7, 5, QStringLiteral("Categoría"));
        g->setBold(GridRange::cell(7, 5), true);
        g->setColWidth(7, 15);
    } else {
        g->setMaxCols(kColumns);
    }
    for (; !rs->eof(); rs->moveNext()) {
        const int row = forms::appendRow(g);
        const bool sinMesero = rs->value(0).isNull();
        // A null id is stored as nullopt so Detalle can tell the waiterless row from an
        // employee's.
        empleadoDeFila_.insert(row, sinMesero ? std::nullopt : std::optional<qint32>(rs->value(0).toInt()));
        const Money neto = Money::fromVariant(rs->value(QStringLiteral("Neto")));
        const qint64 huespedes = rs->value(QStringLiteral("Huespedes")).toLongLong();
        g->setText(1, row, sinMesero ? kSinMesero : nombreCompleto(*rs));
        g->setText(3, row, centraldb::displayText(rs->value(QStringLiteral("Articulo"))));
        forms::writeAmount(g, 4, row, neto);
        if (porCategoria) {
            // Per category the guests column shows the static text N/A, but the average in column
            // 6 still divides by the summed guests.
            g->setCellType(GridRange::cell(5, row), GridCellType::StaticText);
            g->setText(5, row, QStringLiteral("N/A"));
            g->setText(7, row, centraldb::displayText(rs->value(QStringLiteral("Nombre_Categoria"))));
        } else {
            forms::writeAmount(g, 5, row, Money::fromWhole(huespedes), AmountCell::Number);
        }
        // The average per guest; without guests, the amount itself.
        forms::writeAmount(g, 6, row, neto.scaled(1, huespedes == 0 ? 1 : huespedes));
    }
}

void RepCompEmpleado::Detalle(int row) {
    // Rows 1 to 6 are the designed heading, not employees.
    if (row <= kDesignedRows) return;
    grid::Grid* g = grid();
    const QString nombre = g->text(1, row);
    // An empty name, a row the last search did not write, or no search yet (or a closed window)
    // leaves nothing to detail.
    if (nombre.isEmpty() || !empleadoDeFila_.contains(row) || !lineas_) {
        platform::MsgBox(QStringLiteral("Seleccione un Empleado para su detalle"));
        return;
    }
    // The employee of the row, by id: two people of one name keep their own figures.
    const std::optional<qint32> empleado = empleadoDeFila_.value(row);
    centraldb::RecordsetPtr rs;
    const bool ok = runQuery([&] {
        // %2 becomes "= id" or "IS NULL", because comparing with NULL by "=" would match no line
        // and the waiterless row would show nothing.
        rs = forms::abrirConsulta(QStringLiteral("SELECT c.Nombre_Categoria, COUNT(t.ID_ProductosXCuenta) AS Articulo,"
                                                 " COALESCE(SUM(t.Precio_Venta), 0) AS Monto"
                                                 " FROM %1 t JOIN Categoria c ON c.ID_Categoria = t.ID_Categoria"
                                                 " WHERE t.ID_Empleado %2 GROUP BY t.ID_Categoria, c.Nombre_Categoria"
                                                 " ORDER BY c.Nombre_Categoria, t.ID_Categoria")
                                      .arg(lineas_->name(), empleado ? QStringLiteral("= %1").arg(*empleado)
                                                                     : QStringLiteral("IS NULL")));
    });
    // When the query fails, no detail window is opened.
    if (!ok) return;

    auto* detalle = new repDetCompEmpleado;
    detalle->lblNombre->setText(nombre);
    grid::Grid* d = detalle->grid();
    // The new window starts with no rows, and one row is appended per category.
    d->setMaxRows(0);
    detalle->setBaseHeader(nombre + QStringLiteral(" Periodo ") +
                           forms::textoPeriodo(dtpFechaIni->date(), dtpFechaFin->date()));
    {
        grid::GridFill fill(d);
        for (; !rs->eof(); rs->moveNext()) {
            const int r = forms::appendRow(d);
            d->setText(1, r, centraldb::displayText(rs->value(0)));
            d->setText(2, r, centraldb::displayText(rs->value(1)));
            forms::writeAmount(d, 3, r, Money::fromVariant(rs->value(2)));
        }
        // The detail's cells are protected so its figures cannot be typed over.
        d->setProtect(true);
    }
    forms::mostrarVentana(detalle);
}

// Dropping the table here makes any later Detalle show the selection message.
void RepCompEmpleado::Form_Unload() { lineas_.reset(); }

repDetCompEmpleado::repDetCompEmpleado(QWidget* parent)
    : ReportWindow(forms::ReportSettings::detail(QStringLiteral("repDetCompEmpleado"),
                                                 QStringLiteral("Detalle de Ventas por Empleado")),
                   parent) {
    lblNombre = forms::etiquetaSuperior(this, "lblNombre", 9.75);

    grid::Grid* g = grid();
    // Three columns: category, articles and amount.
    g->setMaxCols(3);
    g->setColHeaderText(1, QStringLiteral("Categoria"));
    g->setColHeaderText(2, QStringLiteral("Articulos"));
    g->setColHeaderText(3, QStringLiteral("Monto"));
    g->setColWidth(1, 18.87);
    g->setColWidth(3, 12.37);
}

}  // namespace reports
