#include "reports/staff/RepCompCategoria.h"

#include "data/Money.h"
#include "forms/framework/ReportData.h"
#include "forms/framework/ReportRows.h"
#include "platform/Grid.h"
#include "reports/staff/Empleados.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHash>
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

    // The names of the employees, read once: a small list.
    QHash<int, QString> nombres;
    for (const platform::RecordsetPtr rs = forms::abrirConsulta(
             QStringLiteral("SELECT e.ID_Empleado, %1 FROM Empleado e").arg(nombreApellidos(QStringLiteral("e"))));
         !rs->eof(); rs->moveNext())
        nombres.insert(rs->value(0).toInt(), platform::displayText(rs->value(1)));

    // One statement gives the sheet in its order: the period's lines (of the employees the
    // catalogue holds, of the chosen category) by employee, order and line number, each followed
    // by its modifiers by type name, then by type key (Orden 1, 2, ...; the line itself is 0). The
    // lines are worked out once (proComparacionVenta) and their modifiers read by blocks of line
    // numbers (Modificadores_En_Bloques); the server sorts by numbers only.
    QString lineas = QStringLiteral("SELECT c.ID_Empleado, c.ID_Comanda, c.ID_ProductosXCuenta, c.Nombre_Completo,"
                                    " c.Precio_Venta FROM proComparacionVenta(%1, %2) c"
                                    " WHERE c.ID_Empleado IN (SELECT e.ID_Empleado FROM Empleado e)")
                         .arg(forms::sqlDate(desde), forms::sqlDate(hasta));
    if (const auto categoria = forms::claveElegida(cboCategoria, QStringLiteral("TODOS")))
        lineas += QStringLiteral(" AND c.ID_Categoria = ") + QString::number(*categoria);
    const platform::RecordsetPtr rs = forms::abrirConsulta(
        QStringLiteral("WITH l AS MATERIALIZED (%1)"
                       " SELECT l.ID_Empleado, l.ID_Comanda, l.ID_ProductosXCuenta, 0 AS Orden, l.Nombre_Completo AS Nombre,"
                       " l.Precio_Venta AS Precio"
                       " FROM l"
                       " UNION ALL"
                       " SELECT l.ID_Empleado, l.ID_Comanda, l.ID_ProductosXCuenta, row_number() OVER (PARTITION BY m.ID_ProductosXCuenta"
                       " ORDER BY t.Nombre_Tipo_Modificador NULLS FIRST, m.ID_Tipo_Modificador NULLS FIRST),"
                       " t.Nombre_Tipo_Modificador, m.Precio_Modificador"
                       " FROM Modificadores_En_Bloques(ARRAY(SELECT DISTINCT b.ID_ProductosXCuenta / 1024 FROM l b)) m"
                       " JOIN l ON l.ID_ProductosXCuenta = m.ID_ProductosXCuenta"
                       " LEFT JOIN Tipo_Modificador t ON t.ID_Tipo_Modificador = m.ID_Tipo_Modificador"
                       " ORDER BY 1, 2, 3, 4")
            .arg(lineas));

    // An order: its first row with the name, the order number and the total; a row per article
    // (its price counted once) and one per modifier under it; an empty row after it.
    while (!rs->eof()) {
        const int empleado = rs->value(0).toInt();
        const QVariant comanda = rs->value(1);
        const int primera = forms::appendRow(g);
        g->setText(1, primera, nombres.value(empleado));
        g->setText(3, primera, platform::displayText(comanda));
        Money total;
        int row = primera;
        bool articulo = false;   // a line's row is written: its modifiers go under it
        for (; !rs->eof() && rs->value(0).toInt() == empleado && rs->value(1) == comanda; rs->moveNext()) {
            total += Money::fromVariant(rs->value(5));
            if (rs->value(3).toLongLong() == 0) {
                if (articulo) row = forms::appendRow(g);
                g->setText(4, row, platform::displayText(rs->value(4)));
                articulo = true;
            } else {
                row = forms::appendRow(g);
                g->setText(4, row, QStringLiteral("   ") + platform::displayText(rs->value(4)));
            }
        }
        forms::appendRow(g);
        forms::writeAmount(g, 5, primera, total);
    }
}

}  // namespace reports
