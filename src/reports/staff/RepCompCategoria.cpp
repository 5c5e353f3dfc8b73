#include "reports/staff/RepCompCategoria.h"

#include "data/Money.h"
#include "forms/framework/ReportData.h"
#include "forms/framework/ReportRows.h"
#include "platform/Grid.h"
#include "reports/staff/ComparacionVenta.h"
#include "reports/staff/Empleados.h"

#include <QComboBox>
#include <QDateEdit>
#include <QToolButton>

namespace reports {

using data::Money;
using platform::GridAlign;
using platform::GridRange;

namespace {

constexpr int kColumns = 5;
constexpr int kDesignedRows = 8;   // order rows start at row 9

forms::ReportSettings ajustes() {
    forms::ReportSettings s;
    s.caption = QStringLiteral("Comparción de Ventas por Categoria");
    s.marginTop = s.marginBottom = s.marginLeft = s.marginRight = 100;
    s.orientation = platform::GridOrientation::Portrait;
    s.printBorder = false;
    s.gridBorderNone = true;
    s.previewKind = forms::PreviewKind::Swap;
    s.previewMarginRight = 0;
    s.previewMarginLeft = 0;
    s.previewBorder = false;
    s.deactivationHides = {10, 21};
    s.gridViewOnActivation = true;
    s.escCloses = true;
    s.size = forms::ReportSettings::Size::Maximised;
    return s;
}

}  // namespace

RepCompCategoria::RepCompCategoria(QWidget* parent) : ReportWindow(ajustes(), parent) {
    setObjectName(QStringLiteral("RepCompCategoria"));
    cboCategoria = addCombo(QStringLiteral("cboCategoria"), QStringLiteral("Categoria:"));
    forms::llenaComboCatalogo(cboCategoria,
                              QStringLiteral("SELECT Nombre_Categoria,ID_Categoria FROM Categoria ORDER BY Nombre_Categoria"),
                              QStringLiteral("TODOS"), false);
    cboCategoria->setCurrentIndex(-1);
    dtpFechaIni = addDatePicker(QStringLiteral("dtpFechaIni"), QStringLiteral("Fecha Inicio:"), forms::DateDisplay::DayMonthYear);
    dtpFechaFin = addDatePicker(QStringLiteral("dtpFechaFin"), QStringLiteral("Fecha Fin:"), forms::DateDisplay::DayMonthYear);
    cmbBuscar = addSearchButton(QStringLiteral("cmbBuscar"));
    endFilters();
    connect(cmbBuscar, &QToolButton::clicked, this, [this] { Buscar(); });
    disenoHoja();
}

// Every activation chooses the second entry of the list: the second category by name, or
// "TODOS" when the catalogue holds one category or none.
void RepCompCategoria::Form_Activate() { cboCategoria->setCurrentIndex(qMin(1, cboCategoria->count() - 1)); }

// The designed sheet: 5 columns and 8 rows, without column and row headers.
void RepCompCategoria::disenoHoja() {
    platform::Grid* g = grid();
    g->setColHeadersVisible(false);
    g->setRowHeadersVisible(false);
    g->setMaxCols(kColumns);
    g->setMaxRows(kDesignedRows);
    g->setFontName(GridRange::all(), QStringLiteral("MS Sans Serif"));
    g->setFontSize(GridRange::all(), 8.25);
    g->setBackColor(GridRange::all(), Qt::white);
    const double widths[kColumns] = {26.5, 17.75, 12, 21.87, 11.62};
    for (int c = 1; c <= kColumns; ++c) g->setColWidth(c, widths[c - 1]);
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
    g->setBorder(GridRange::block(1, 8, kColumns, 8), platform::BorderOutline, platform::GridBorderStyle::Solid);
}

void RepCompCategoria::Buscar() {
    const QDate desde = dtpFechaIni->date(), hasta = dtpFechaFin->date();
    runSearch([&] { llenar(desde, hasta); });
}

void RepCompCategoria::llenar(const QDate& desde, const QDate& hasta) {
    platform::Grid* g = grid();
    g->setMaxRows(kDesignedRows);
    g->setText(2, 2, forms::textoPeriodo(desde, hasta));
    g->setAlignment(GridRange::cell(2, 2), GridAlign::Center);

    forms::TempTable lineas(QStringLiteral("tmp_comp_categoria"));
    forms::TempTable modificadores(QStringLiteral("tmp_comp_categoria_mod"));
    comparacion::llenarLineas(lineas, desde, hasta);
    comparacion::llenarModificadores(modificadores, lineas);

    // One row per line and modifier (a line without modifiers once), by employee and order.
    QString sql = QStringLiteral(
        "SELECT t.ID_Empleado, %3 AS Empleado, t.ID_Comanda, t.ID_ProductosXCuenta, t.Nombre_Completo, t.Precio_Venta,"
        " m.ID_Tipo_Modificador, m.Precio_Modificador, m.Nombre_Tipo_Modificador"
        " FROM %1 t LEFT JOIN %2 m ON m.ID_ProductosXCuenta = t.ID_ProductosXCuenta"
        " JOIN Empleado e ON e.ID_Empleado = t.ID_Empleado")
                      .arg(lineas.name(), modificadores.name(), nombreApellidos(QStringLiteral("e")));
    if (const auto categoria = forms::claveElegida(cboCategoria, QStringLiteral("TODOS")))
        sql += QStringLiteral(" WHERE t.ID_Categoria = ") + QString::number(*categoria);
    sql += QStringLiteral(" ORDER BY t.ID_Empleado, t.ID_Comanda, t.ID_ProductosXCuenta,"
                          " m.Nombre_Tipo_Modificador NULLS FIRST, m.ID_Tipo_Modificador NULLS FIRST");
    const platform::RecordsetPtr rs = forms::abrirConsulta(sql);

    // An order: its first row with the name, the order number and the total; a row per article
    // (its price counted once) and one per modifier under it; an empty row after it.
    while (!rs->eof()) {
        const QVariant empleado = rs->value(0), comanda = rs->value(2);
        const int primera = forms::appendRow(g);
        g->setText(1, primera, platform::displayText(rs->value(1)));
        g->setText(3, primera, platform::displayText(comanda));
        Money total;
        int row = primera;
        while (!rs->eof() && rs->value(0) == empleado && rs->value(2) == comanda) {
            const QVariant linea = rs->value(3);
            g->setText(4, row, platform::displayText(rs->value(4)));
            total += Money::fromVariant(rs->value(5));
            for (; !rs->eof() && rs->value(0) == empleado && rs->value(2) == comanda && rs->value(3) == linea;
                 rs->moveNext()) {
                if (rs->value(6).isNull()) continue;
                total += Money::fromVariant(rs->value(7));
                row = forms::appendRow(g);
                g->setText(4, row, QStringLiteral("   ") + platform::displayText(rs->value(8)));
            }
            row = forms::appendRow(g);
        }
        forms::writeAmount(g, 5, primera, total);
    }
}

}  // namespace reports
