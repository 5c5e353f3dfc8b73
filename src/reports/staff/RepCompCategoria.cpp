#include "reports/staff/RepCompCategoria.h"

#include "data/Money.h"
#include "forms/framework/ReportData.h"
#include "forms/framework/ReportRows.h"
#include "grid/Grid.h"
#include "reports/staff/Empleados.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHash>
#include <QToolButton>
#include <algorithm>
#include <tuple>
#include <vector>

namespace reports {

using data::Money;
using grid::GridAlign;
using grid::GridRange;

namespace {

constexpr int kColumns = 5;
constexpr int kDesignedRows = 8;   // order rows start at row 9

}  // namespace

RepCompCategoria::RepCompCategoria(QWidget* parent)
    : ReportWindow(forms::ReportSettings::comparison(QStringLiteral("RepCompCategoria"),
                                                     QStringLiteral("Comparción de Ventas por Categoria")),
                   parent) {
    cboCategoria = addCombo(QStringLiteral("cboCategoria"), QStringLiteral("Categoria:"));
    leerAlAbrir([this] {
        forms::llenaComboCatalogo(cboCategoria,
                                  QStringLiteral("SELECT Nombre_Categoria,ID_Categoria FROM Categoria ORDER BY Nombre_Categoria"),
                                  QStringLiteral("TODOS"), false);
        cboCategoria->setCurrentIndex(-1);
    });
    std::tie(dtpFechaIni, dtpFechaFin) = addPeriod(QStringLiteral("dtpFechaIni"));
    cmbBuscar = endFiltersWithSearch(QStringLiteral("cmbBuscar"), [this] { Buscar(); });
    disenoHoja();
}

// Every activation chooses the second entry of the list: the second category by name, or
// "TODOS" when the catalogue holds one category or none.
void RepCompCategoria::Form_Activate() { cboCategoria->setCurrentIndex(qMin(1, cboCategoria->count() - 1)); }

// The designed sheet: 5 columns and 8 rows, without column and row headers.
void RepCompCategoria::disenoHoja() {
    grid::Grid* g = grid();
    forms::startSheet(g, kColumns, kDesignedRows, {26.5, 17.75, 12, 21.87, 11.62}, forms::SheetFont::BaseOnWhite);
    g->setRowHeight(1, 16.1);
    g->setText(2, 1, QStringLiteral("INFORME COMPARACION VENTAS"));
    g->setFontSize(GridRange::cell(2, 1), 14.25);
    g->setBold(GridRange::cell(2, 1), true);
    g->setRowHeight(2, 14.42);
    g->setFontSize(GridRange::block(2, 2, 3, 2), 14.25);
    g->setBold(GridRange::block(2, 2, 3, 2), true);
    g->setBackColor(GridRange::block(1, 4, kColumns, 4), QColor(192, 192, 192));
    g->setRowHeight(7, 15.4);
    const char* const headings[kColumns] = {"Nombre Empleado", "", "No. de Cuenta", "Nombre del Artículo", "Monto"};
    for (int c = 1; c <= kColumns; ++c) g->setText(c, 7, QString::fromUtf8(headings[c - 1]));
    g->setBold(GridRange::block(1, 7, kColumns, 7), true);
    g->setRowHeight(8, 12);
    g->setBorder(GridRange::block(1, 8, kColumns, 8), grid::BorderOutline, grid::GridBorderStyle::Solid);
}

void RepCompCategoria::Buscar() {
    const QDate desde = dtpFechaIni->date(), hasta = dtpFechaFin->date();
    runSearch([&] { llenar(desde, hasta); });
}

void RepCompCategoria::llenar(const QDate& desde, const QDate& hasta) {
    grid::Grid* g = grid();
    g->setMaxRows(kDesignedRows);
    g->setText(2, 2, forms::textoPeriodo(desde, hasta));
    g->setAlignment(GridRange::cell(2, 2), GridAlign::Center);

    // The names of the employees, products and modifier types, read once: small lists.
    const auto nombres = [](const QString& sql) {
        QHash<int, QString> lista;
        for (const centraldb::RecordsetPtr rs = forms::abrirConsulta(sql); !rs->eof(); rs->moveNext())
            lista.insert(rs->value(0).toInt(), centraldb::displayText(rs->value(1)));
        return lista;
    };
    const QHash<int, QString> empleados =
        nombres(QStringLiteral("SELECT e.ID_Empleado, %1 FROM Empleado e").arg(nombreApellidos(QStringLiteral("e"))));
    const QHash<int, QString> productos = nombres(QStringLiteral("SELECT ID_Producto, Nombre_Completo FROM Producto"));
    const QHash<int, QString> tipos =
        nombres(QStringLiteral("SELECT ID_Tipo_Modificador, Nombre_Tipo_Modificador FROM Tipo_Modificador"));

    // The period's lines (of the employees the catalogue holds and of orders without a waiter, of the
    // chosen category), worked out
    // once (proComparacionVenta), and their modifiers, read by blocks of line numbers
    // (Modificadores_En_Bloques), each numbered within its line by type name, then by type key
    // (Orden 1, 2, ...; the line itself is 0). Numbers only: the names come from the lists above.
    QString lineas = QStringLiteral("SELECT c.ID_Empleado, c.ID_Comanda, c.ID_ProductosXCuenta, c.ID_Producto,"
                                    " c.Precio_Venta FROM proComparacionVenta(%1, %2) c"
                                    " WHERE (c.ID_Empleado IS NULL OR c.ID_Empleado IN (SELECT e.ID_Empleado FROM Empleado e))")
                         .arg(forms::sqlDate(desde), forms::sqlDate(hasta));
    if (const auto categoria = forms::claveElegida(cboCategoria, QStringLiteral("TODOS")))
        lineas += QStringLiteral(" AND c.ID_Categoria = ") + QString::number(*categoria);
    struct Renglon {
        bool sinMesero;   // sorts after the employees
        int empleado, comanda;
        qlonglong linea;
        qlonglong orden;
        QVariant clave;   // the product of a line, the type of a modifier
        Money precio;
    };
    std::vector<Renglon> renglones;
    for (const centraldb::RecordsetPtr rs = forms::abrirConsulta(
             QStringLiteral("WITH l AS MATERIALIZED (%1)"
                            " SELECT l.ID_Empleado, l.ID_Comanda, l.ID_ProductosXCuenta, 0, l.ID_Producto, l.Precio_Venta FROM l"
                            " UNION ALL"
                            " SELECT l.ID_Empleado, l.ID_Comanda, l.ID_ProductosXCuenta,"
                            " row_number() OVER (PARTITION BY m.ID_ProductosXCuenta"
                            " ORDER BY t.Nombre_Tipo_Modificador NULLS FIRST, m.ID_Tipo_Modificador NULLS FIRST),"
                            " m.ID_Tipo_Modificador, m.Precio_Modificador"
                            " FROM Modificadores_En_Bloques(ARRAY(SELECT DISTINCT b.ID_ProductosXCuenta / 1024 FROM l b)) m"
                            " JOIN l ON l.ID_ProductosXCuenta = m.ID_ProductosXCuenta"
                            " LEFT JOIN Tipo_Modificador t ON t.ID_Tipo_Modificador = m.ID_Tipo_Modificador")
                 .arg(lineas));
         !rs->eof(); rs->moveNext())
        renglones.push_back({rs->value(0).isNull(), rs->value(0).toInt(), rs->value(1).toInt(), rs->value(2).toLongLong(),
                             rs->value(3).toLongLong(), rs->value(4), Money::fromVariant(rs->value(5))});
    // The sheet's order: by employee (orders without a waiter last), order and line number, each line
    // followed by its modifiers.
    std::sort(renglones.begin(), renglones.end(), [](const Renglon& a, const Renglon& b) {
        return std::tie(a.sinMesero, a.empleado, a.comanda, a.linea, a.orden) <
               std::tie(b.sinMesero, b.empleado, b.comanda, b.linea, b.orden);
    });
    const auto nombre = [](const QHash<int, QString>& lista, const QVariant& clave) {
        return clave.isNull() ? QString() : lista.value(clave.toInt());
    };

    // An order: its first row with the name, the order number and the total; a row per article
    // (its price counted once) and one per modifier under it; an empty row after it.
    for (size_t i = 0; i < renglones.size();) {
        const bool sinMesero = renglones[i].sinMesero;
        const int empleado = renglones[i].empleado, comanda = renglones[i].comanda;
        const int primera = forms::appendRow(g);
        g->setText(1, primera, sinMesero ? kSinMesero : empleados.value(empleado));
        g->setText(3, primera, QString::number(comanda));
        Money total;
        int row = primera;
        bool articulo = false;   // a line's row is written: its modifiers go under it
        for (; i < renglones.size() && renglones[i].sinMesero == sinMesero && renglones[i].empleado == empleado &&
               renglones[i].comanda == comanda;
             ++i) {
            const Renglon& r = renglones[i];
            total += r.precio;
            if (r.orden == 0) {
                if (articulo) row = forms::appendRow(g);
                g->setText(4, row, nombre(productos, r.clave));
                articulo = true;
            } else {
                row = forms::appendRow(g);
                g->setText(4, row, QStringLiteral("   ") + nombre(tipos, r.clave));
            }
        }
        forms::appendRow(g);
        forms::writeAmount(g, 5, primera, total);
    }
}

}  // namespace reports
