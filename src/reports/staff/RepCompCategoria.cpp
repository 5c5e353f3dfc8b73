#include "reports/staff/RepCompCategoria.h"

#include "data/Money.h"
#include "forms/framework/ReportData.h"
#include "forms/framework/ReportRows.h"
#include "platform/Grid.h"
#include "reports/staff/ComparacionVenta.h"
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

    forms::TempTable lineas(QStringLiteral("tmp_comp_categoria"));
    forms::TempTable modificadores(QStringLiteral("tmp_comp_categoria_mod"));
    comparacion::llenarLineas(lineas, desde, hasta);
    comparacion::llenarModificadores(modificadores, lineas);

    // The names of the employees of the period, and the modifiers of each line in the order the
    // sheet lists them (by type name, then by type key): small lists, read once. The server
    // sorts the lines alone, by their numbers.
    QHash<int, QString> nombres;
    for (const platform::RecordsetPtr rs = forms::abrirConsulta(
             QStringLiteral("SELECT e.ID_Empleado, %2 FROM Empleado e"
                            " WHERE e.ID_Empleado IN (SELECT t.ID_Empleado FROM %1 t)")
                 .arg(lineas.name(), nombreApellidos(QStringLiteral("e"))));
         !rs->eof(); rs->moveNext())
        nombres.insert(rs->value(0).toInt(), platform::displayText(rs->value(1)));
    struct Modificador {
        QString nombre;
        Money precio;
    };
    QHash<qlonglong, QList<Modificador>> modificadoresDe;
    for (const platform::RecordsetPtr rs = forms::abrirConsulta(
             QStringLiteral("SELECT ID_ProductosXCuenta, Nombre_Tipo_Modificador, Precio_Modificador FROM %1"
                            " ORDER BY ID_ProductosXCuenta, Nombre_Tipo_Modificador NULLS FIRST,"
                            " ID_Tipo_Modificador NULLS FIRST")
                 .arg(modificadores.name()));
         !rs->eof(); rs->moveNext())
        modificadoresDe[rs->value(0).toLongLong()].append(
            {QStringLiteral("   ") + platform::displayText(rs->value(1)), Money::fromVariant(rs->value(2))});

    // One row per line and modifier, by employee and order (of the employees the catalogue holds).
    QString sql = QStringLiteral("SELECT t.ID_Empleado, t.ID_Comanda, t.ID_ProductosXCuenta, t.Nombre_Completo,"
                                 " t.Precio_Venta FROM %1 t"
                                 " WHERE t.ID_Empleado IN (SELECT e.ID_Empleado FROM Empleado e)")
                      .arg(lineas.name());
    if (const auto categoria = forms::claveElegida(cboCategoria, QStringLiteral("TODOS")))
        sql += QStringLiteral(" AND t.ID_Categoria = ") + QString::number(*categoria);
    sql += QStringLiteral(" ORDER BY t.ID_Empleado, t.ID_Comanda, t.ID_ProductosXCuenta");
    const platform::RecordsetPtr rs = forms::abrirConsulta(sql);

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
        for (; !rs->eof() && rs->value(0).toInt() == empleado && rs->value(1) == comanda; rs->moveNext()) {
            g->setText(4, row, platform::displayText(rs->value(3)));
            total += Money::fromVariant(rs->value(4));
            for (const Modificador& m : modificadoresDe.value(rs->value(2).toLongLong())) {
                total += m.precio;
                row = forms::appendRow(g);
                g->setText(4, row, m.nombre);
            }
            row = forms::appendRow(g);
        }
        forms::writeAmount(g, 5, primera, total);
    }
}

}  // namespace reports
