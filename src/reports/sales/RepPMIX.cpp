/*
 * Builds the product mix sheet for a range of work dates. The constructor adds the period, a
 * category combo, a check box that limits the list to products that sold, and the search button,
 * then designs a seven-row heading area. Each search trims the grid back to that area and writes
 * the period. It stores each product's count of valid lines, average price and highest original
 * price in a temporary table. It then appends one formatted row per product from a query that adds
 * the amount and the shares. Buscar reports an empty result and binds the preview.
 */
#include "reports/sales/RepPMIX.h"

#include "data/Money.h"
#include "forms/framework/ReportData.h"
#include "forms/framework/ReportRows.h"
#include "grid/Grid.h"
#include "platform/MessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QToolButton>

namespace reports {

using data::Money;
using grid::GridCellType;
using grid::GridRange;

namespace {

// Rows 1 to 7 hold the title, the period and the headings; product rows start at row 8.
constexpr int kDesignedRows = 7;

// A figure of the listing, "0" when it is empty.
QString orZero(const QVariant& v) { return v.isNull() ? QStringLiteral("0") : centraldb::displayText(v); }

}  // namespace

RepPMIX::RepPMIX(QWidget* parent)
    : ReportWindow(forms::ReportSettings::tally(QStringLiteral("RepPMIX"),
                                                QStringLiteral("Informe PMIX - Todos Terminales")),
                   parent) {
    std::tie(dtpFecha, dtpFechaFin) = addPeriod(QStringLiteral("dtpFecha"), forms::DateDisplay::SystemShort);
    cmbCategoria = addCombo(QStringLiteral("cmbCategoria"), QStringLiteral("Categoría:"));
    leerAlAbrir([this] {
        forms::llenaComboCatalogo(cmbCategoria, QStringLiteral("SELECT Nombre_Categoria,ID_Categoria FROM Categoria"),
                                  QStringLiteral("TODAS"));
    });
    // The check box is created on the filter frame and added with an empty label. It starts
    // checked, so by default only products with sales are listed.
    chkVenta = new QCheckBox(QStringLiteral("Ver solo los que tengan venta"), filterFrame());
    chkVenta->setObjectName(QStringLiteral("chkVenta"));
    chkVenta->setLayoutDirection(Qt::RightToLeft);   // the text to the left of the box
    chkVenta->setChecked(true);
    addFilter(QString(), chkVenta);
    cmdBuscar = endFiltersWithSearch(QStringLiteral("cmdBuscar"), [this] { Buscar(); });
    disenoHoja();
}

void RepPMIX::disenoHoja() {
    grid::Grid* g = grid();
    forms::startSheet(g, 10, kDesignedRows, {7.87, 21.87, 0, 7.25, 10.37, 8.62, 0, 9.12, 9, 7.37});
    const char* const headers[] = {"Artículo", "Nombre Artículo", "", "Vendidos", "Precio Venta", "Cantidad",
                                   "Costo", "Rentabilidad", "Costo Comida", "%_Ventas"};
    // headers go to the grid's column headers and headings to row 6 of the sheet itself, so the
    // two can differ, as they do for column 3.
    const char* const headings[] = {"Articulo", "Nombre Artículo", "Precio Real", "Vendidos", "Precio Venta",
                                    "Cantidad $", "Costo", "Rentabilidad", "Costo Comida", "% Ventas"};
    for (int c = 1; c <= 10; ++c) {
        g->setColHeaderText(c, QString::fromUtf8(headers[c - 1]));
        g->setText(c, 6, QString::fromUtf8(headings[c - 1]));
    }
    g->setRowHeight(1, 17.5);
    g->setText(4, 1, QStringLiteral("         INFORME PMIX"));
    g->setFontName(GridRange::cell(4, 1), QStringLiteral("MS Sans Serif"));
    g->setFontSize(GridRange::cell(4, 1), 14.25);
    g->setBold(GridRange::cell(4, 1), true);
    g->setBold(GridRange::cell(5, 2), true);
    g->setBackColor(GridRange::block(1, 4, 10, 4), QColor(128, 128, 128));
    g->setFontName(GridRange::block(1, 6, 10, 6), QStringLiteral("MS Sans Serif"));
    g->setFontSize(GridRange::block(1, 6, 10, 6), 8.25);
    g->setBold(GridRange::block(1, 6, 10, 6), true);
    g->setBorder(GridRange::block(1, 7, 10, 7), grid::BorderOutline, grid::GridBorderStyle::Solid);
}

void RepPMIX::Buscar() {
    const QDate desde = dtpFecha->date(), hasta = dtpFechaFin->date();
    int listed = 0;
    // On failure the grid is trimmed back to the designed rows, which drops any product rows
    // written before the error. No message or preview follows.
    if (!runSearch([&] { listed = llenar(desde, hasta); })) {
        grid()->setMaxRows(kDesignedRows);
        return;
    }
    // An empty result still reaches bindPreview after the message.
    if (listed == 0)
        platform::MsgBox(QStringLiteral("No hay registros"), platform::MsgButtons::Ok, platform::MsgIcon::Information,
                         QStringLiteral("Servidor Kavro"));
    bindPreview();
}

// Lists the products; returns how many.
int RepPMIX::llenar(const QDate& desde, const QDate& hasta) {
    grid::Grid* g = grid();
    // Trimming to the designed rows drops the previous search's product rows and keeps the heading
    // area.
    g->setMaxRows(kDesignedRows);
    showGridView();
    g->setText(5, 2, forms::textoPeriodo(desde, hasta));

    // Every product (of the chosen category) with its valid lines of the period: products that
    // did not sell keep their row with 0 units and no prices.
    forms::TempTable temp(QStringLiteral("tmp_pmix"));
    temp.create(QStringLiteral("(Articulos INTEGER, id_Producto INTEGER, Nombre_Completo citext,"
                               " PrecioVendido NUMERIC(18,2), PrecioOriginal NUMERIC(18,2), Costo NUMERIC(18,2))"));
    QString categoria;
    if (const auto id = forms::claveElegida(cmbCategoria, QStringLiteral("TODAS")))
        categoria = QStringLiteral(" WHERE Producto.ID_Categoria = %1").arg(*id);
    // The validity and period conditions sit in the LEFT JOIN rather than in a WHERE, so a product
    // with no valid lines keeps a row with Articulos 0. NULLIF then makes its average price null
    // instead of dividing by zero. For lines sold at 10 and 12, the average is 22 / 2 = 11. Costo
    // is stored as 0 for every product.
    forms::ejecutar(QStringLiteral(
        "INSERT INTO %1 SELECT COUNT(pxc.ID_ProductosXCuenta) AS Articulos, Producto.ID_Producto, Nombre_Completo,"
        " SUM(pxc.Precio_Venta) / NULLIF(COUNT(pxc.ID_ProductosXCuenta), 0), MAX(pxc.Precio_Original), 0"
        " FROM Producto LEFT JOIN ProductosXCuenta pxc ON Producto.ID_Producto = pxc.ID_Producto"
        " AND pxc.ID_Tipo_Anulacion IS NULL"
        " AND pxc.ID_Comanda IN (SELECT com.ID_Comanda FROM Comanda com WHERE %2)"
        "%3 GROUP BY Producto.ID_Producto, Nombre_Completo ORDER BY Producto.ID_Producto")
                        .arg(temp.name(), forms::workDateCondition(QStringLiteral("com.Fecha_Trabajo"), desde, hasta),
                             categoria));

    // When checked, products with Articulos 0 are left out. The share totals are still computed
    // over every product in the table, because the total subqueries ignore this filter.
    const QString filtro = chkVenta->isChecked() ? QStringLiteral("WHERE Articulos>0 ") : QString();
    // PrcVenta is the product's share of total sales: 2 units at 50 against a total of 400 give
    // 100 * 100 / 400 = 25. The CASE guards return 0 when a total is 0.
    const centraldb::RecordsetPtr rs = forms::abrirConsulta(QStringLiteral(
        "SELECT ID_Producto, Nombre_Completo, PrecioOriginal, Articulos, PrecioVendido,"
        " (Articulos*PrecioVendido) AS MontoVenta, Costo,"
        " CASE WHEN TotalCosto=0 THEN 0 ELSE ((Costo*100)/TotalCosto) END AS PrcCosto,"
        " CASE WHEN TotalVenta=0 THEN 0 ELSE (((Articulos*PrecioVendido)*100)/TotalVenta) END AS PrcVenta"
        " FROM (SELECT id_Producto AS ID_Producto, Nombre_Completo, PrecioOriginal, Articulos, PrecioVendido, Costo"
        " FROM %1) AS Detalle,"
        " (SELECT SUM(Costo) AS TotalCosto FROM %1) AS prcCosto,"
        " (SELECT SUM(COALESCE(PrecioVendido*Articulos,0)) AS TotalVenta FROM %1) AS prcVenta "
        "%2 ORDER BY Nombre_Completo, ID_Producto").arg(temp.name(), filtro));

    int listed = 0;
    for (; !rs->eof(); rs->moveNext(), ++listed) {
        // Each product is appended as the new last row, so the rows follow the query order by
        // name.
        const int row = g->maxRows() + 1;
        g->setMaxRows(row);
        const QVariant vendido = rs->value(QStringLiteral("PrecioVendido"));
        const Money costo = Money::fromVariant(rs->value(QStringLiteral("Costo")));
        g->setText(1, row, centraldb::displayText(rs->value(0)));
        g->setText(2, row, centraldb::displayText(rs->value(1)));
        g->setText(3, row, orZero(rs->value(2)));
        g->setText(4, row, orZero(rs->value(3)));
        for (int c : {5, 6, 7, 8}) {
            g->setCellType(GridRange::cell(c, row), GridCellType::Number);
            g->setThousandsSeparator(GridRange::cell(c, row), true);
        }
        g->setValue(5, row, orZero(vendido));
        g->setValue(6, row, orZero(rs->value(QStringLiteral("MontoVenta"))));
        g->setValue(7, row, costo.toString());
        // Rentabilidad is the average price less the cost; a product with no sales shows the cost
        // alone.
        g->setValue(8, row, (vendido.isNull() ? costo : Money::fromVariant(vendido) - costo).toString());
        g->setText(9, row, orZero(rs->value(QStringLiteral("PrcCosto"))));
        g->setCellType(GridRange::cell(10, row), GridCellType::Percent);
        g->setValue(10, row, Money::fromVariant(rs->value(QStringLiteral("PrcVenta"))).toString());
    }
    // The table is dropped only after the recordset has been walked.
    temp.drop();
    return listed;
}

}  // namespace reports
