/*
 * Shows a price list for one menu, optionally limited to one category. The constructor adds the
 * two combos, each filled by a lambda handed to leerAlAbrir, and lays out a five-column currency
 * grid. A search first checks that a menu is selected. It then loads a temporary table in two
 * passes, first the products with taxes in force and then the rest at rate 0. Finally it fills the
 * grid with the tax and the rounded sale price computed in the query.
 */
#include "reports/sales/RepListadePrecios.h"

#include "data/Routines.h"
#include "forms/framework/GridRecordset.h"
#include "forms/framework/ReportData.h"
#include "grid/Grid.h"
#include "platform/MessageBox.h"

#include <QComboBox>
#include <QToolButton>

namespace reports {

using grid::GridCellType;
using grid::GridRange;

namespace {

// The layout starts with this many empty rows, and every search clears them before filling.
constexpr int kDesignedRows = 500;

forms::ReportSettings ajustes() {
    auto s = forms::ReportSettings::list(QStringLiteral("RepListadePrecios"),
                                         QStringLiteral("Lista de precios"),
                                         QStringLiteral("LISTA DE PRECIOS"));
    s.orientation = std::nullopt;
    return s;
}

}  // namespace

RepListadePrecios::RepListadePrecios(QWidget* parent) : ReportWindow(ajustes(), parent) {
    cmbMenu = addCombo(QStringLiteral("cmbMenu"), QStringLiteral("Menu:"));
    leerAlAbrir([this] {
        // The menu combo is cleared before refilling and set to its first entry, so a search has a
        // menu whenever the Menu table holds any.
        cmbMenu->clear();
        data::Llena_Combo2(cmbMenu, QStringLiteral("SELECT Nombre_Menu,ID_Menu FROM Menu"));
        if (cmbMenu->count() > 0) cmbMenu->setCurrentIndex(0);
    });
    cmbCategoria = addCombo(QStringLiteral("cmbCategoria"), QStringLiteral("Categoria:"));
    leerAlAbrir([this] {
        // Categories come sorted by name, with a TODAS entry that means no category filter.
        forms::llenaComboCatalogo(cmbCategoria,
                                  QStringLiteral("SELECT Nombre_Categoria,ID_Categoria FROM Categoria ORDER BY Nombre_Categoria"),
                                  QStringLiteral("TODAS"));
    });
    cmbBuscar = endFiltersWithSearch(QStringLiteral("cmbBuscar"), [this] { Buscar(); });
    disenoHoja();
}

void RepListadePrecios::disenoHoja() {
    grid::Grid* g = grid();
    g->setMaxCols(5);
    g->setMaxRows(kDesignedRows);
    const char* const headings[] = {"Artículo", "Nombre Artículo", "Precio", "Impuesto", "Precio venta"};
    const double widths[] = {8, 36, 12, 12, 12};
    for (int c = 1; c <= 5; ++c) {
        g->setColHeaderText(c, QString::fromUtf8(headings[c - 1]));
        g->setColWidth(c, widths[c - 1]);
    }
    const GridRange amounts = GridRange::wholeColumns(3, 5);
    g->setCellType(amounts, GridCellType::Currency);
    g->setDecimals(amounts, 2);
    g->setCurrencySymbol(amounts, QStringLiteral("$"));
    g->setThousandsSeparator(amounts, true);
    g->setNumberRange(amounts, -9999999.99, 9999999.99);
}

void RepListadePrecios::Buscar() {
    grid()->setMaxRows(0);
    const QVariant menu = cmbMenu->currentData();
    // With no menu selected, or an entry without a key, the user is told and the grid stays empty.
    if (cmbMenu->currentIndex() < 0 || !menu.isValid()) {
        platform::MsgBox(QStringLiteral("No hay ningún menú para mostrar su lista de precios"),
                         platform::MsgButtons::Ok, platform::MsgIcon::Information, windowTitle());
        return;
    }
    runSearch([&] { llenar(menu.toInt()); });
}

// One row per active product with a price on the menu and each tax of it in force now (a rate
// without an end date runs on); a product without such a tax once, with tax 0.
void RepListadePrecios::llenar(int menu) {
    // The same filter ends both inserts, so the taxed and untaxed passes cover the same menu and
    // category.
    QString filtro = QStringLiteral(" AND ID_Menu=%1").arg(menu);
    if (const auto categoria = forms::claveElegida(cmbCategoria, QStringLiteral("TODAS")))
        filtro += QStringLiteral(" AND ID_Categoria=%1").arg(*categoria);

    forms::TempTable precios(QStringLiteral("tmp_precios"));
    precios.create(QStringLiteral("(ID_Producto INTEGER, Nombre_Completo citext, Precio NUMERIC(19,4), Porcentaje NUMERIC)"));
    // A product with two taxes in force gets two rows, one per rate, each with the same menu
    // price.
    forms::ejecutar(QStringLiteral(
        "INSERT INTO %1 SELECT Producto.ID_Producto,Nombre_Completo,Precio,Porcentaje"
        " FROM Producto,PreciosXMenu,ImpuestosXProducto,Tipos_Impuesto,PorcentajeXTipo_Impuesto"
        " WHERE Producto.ID_Producto=PreciosXMenu.ID_Producto"
        " AND ImpuestosXProducto.ID_Tipo_Impuesto=Tipos_Impuesto.ID_Tipo_Impuesto"
        " AND Producto.ID_Producto=ImpuestosXProducto.ID_Producto"
        " AND Tipos_Impuesto.ID_Tipo_Impuesto=PorcentajeXTipo_Impuesto.ID_Tipo_Impuesto"
        " AND Estado='A' AND Tipo_Imp_Activo=1"
        " AND LOCALTIMESTAMP BETWEEN Fecha_Inicio_Impuesto AND COALESCE(Fecha_Fin_Impuesto, 'infinity')%2")
                        .arg(precios.name(), filtro));
    // NOT IN over the temporary table keeps products that already have a tax row out of this pass.
    // Each product therefore appears either with its rates or once at rate 0.
    forms::ejecutar(QStringLiteral(
        "INSERT INTO %1 SELECT Producto.ID_Producto,Nombre_Completo,Precio,0 FROM Producto,PreciosXMenu"
        " WHERE Producto.ID_Producto=PreciosXMenu.ID_Producto AND Estado='A'"
        " AND Producto.ID_Producto NOT IN (SELECT ID_Producto FROM %1)%2")
                        .arg(precios.name(), filtro));
    // Porcentaje is used as a fraction. A price of 100 at 0.16 shows a tax of 16 and a sale price
    // of Redondear(116), and at rate 0 the sale price is the rounded price. The ORDER BY keeps a
    // product's rows together, sorted by rate.
    const centraldb::RecordsetPtr rs = forms::abrirConsulta(QStringLiteral(
        "SELECT ID_Producto AS \"Artículo\", Nombre_Completo AS \"Nombre Artículo\", Precio,"
        " Precio*Porcentaje AS Impuesto, Redondear(Precio*(1+Porcentaje)) AS \"Precio Venta\""
        " FROM %1 ORDER BY Nombre_Completo, ID_Producto, Porcentaje").arg(precios.name()));
    forms::fillGrid(grid(), rs.get());   // the rows stay: the grid holds the static result
}

}  // namespace reports
