/*
 * Builds the cancellations sheet and fills it from the server. The constructor lays out the
 * period, the waiter and manager id boxes, the reason list and the search button, then draws the
 * fixed rows above the lines. Buscar cuts the grid back to those rows, writes the period, checks
 * both id lists and turns the choices into SQL conditions. llenar then loads the period's lines
 * into a temporary table, reads them back with names, applies those conditions and writes one row
 * per line, with cierraGrupo closing each waiter-and-manager group. Grid calls take the column
 * first, then the row.
 */
#include "reports/staff/RepInfoAnulacion.h"

#include "data/Money.h"
#include "forms/framework/IdListBox.h"
#include "forms/framework/ReportData.h"
#include "forms/framework/ReportRows.h"
#include "grid/Grid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QToolButton>

namespace reports {

using data::Money;
using forms::IdListBox;
using grid::GridRange;

namespace {

constexpr int kColumns = 7;
// Buscar cuts the grid back to this many rows before each search, which drops every line of the
// previous search.
constexpr int kDesignedRows = 10;   // the first line is row 11
const QString kTodas = QStringLiteral("TODAS");

forms::ReportSettings ajustes() {
    auto s = forms::ReportSettings::listing(QStringLiteral("RepInfoAnulacion"),
                                            QStringLiteral("Informe de Anulaciones Diarias"));
    s.marginLeft = 150;
    s.orientation = grid::GridOrientation::Landscape;
    return s;
}

// A work date as the "ddmmyyyy" text the server function takes.
QString diaDeTrabajo(const QDate& date) {
    // The single quotes make the text an SQL string literal, so it can be placed straight into the
    // query; day and month take two digits and the year four.
    return QLatin1Char('\'') + date.toString(QStringLiteral("ddMMyyyy")) + QLatin1Char('\'');
}

}  // namespace

RepInfoAnulacion::RepInfoAnulacion(QWidget* parent) : ReportWindow(ajustes(), parent) {
    std::tie(dtpFecha, dtpFechaFin) = addPeriod(QStringLiteral("dtpFecha"));
    // Id boxes take digits and commas only; Backspace is refused too (Delete still clears).
    txtEmpleado = new IdListBox(IdListBox::PickList::Employees, QStringLiteral("txtEmpleado"),
                                QStringLiteral("cmdBuscarEmpleado"), filterFrame());
    txtEmpleado->refuseBackspace();
    addFilter(QStringLiteral("Empleado:"), txtEmpleado);
    txtGerente = new IdListBox(IdListBox::PickList::Employees, QStringLiteral("txtGerente"),
                               QStringLiteral("cmdBuscarGerente"), filterFrame());
    txtGerente->refuseBackspace();
    addFilter(QStringLiteral("Gerente:"), txtGerente);
    cmbRazon = addCombo(QStringLiteral("cmbRazon"), QStringLiteral("Razón:"));
    // The same kTodas is passed to claveElegida in Buscar, and choosing it there adds no reason
    // condition.
    leerAlAbrir([this] {
        forms::llenaComboCatalogo(cmbRazon, QStringLiteral("SELECT Nombre_Tipos_Anulacion,ID_Tipo_Anulacion FROM Tipos_Anulacion"),
                                  kTodas);
    });
    cmdBuscar = endFiltersWithSearch(QStringLiteral("cmdBuscar"), [this] { Buscar(); });
    cmdBuscar->setToolTip(QStringLiteral("Buscar datos"));
    disenoHoja();
}

// The designed sheet: 7 columns, 10 rows above the lines, without column and row headers.
void RepInfoAnulacion::disenoHoja() {
    grid::Grid* g = grid();
    forms::startSheet(g, kColumns, kDesignedRows, {8.37, 18.37, 17.12, 19.25, 7.75, 18.5}, forms::SheetFont::Base);
    // The title spans columns 3 to 5 of row 2.
    g->addSpan(3, 2, 3, 1);
    // Centred in its cells rather than pushed right by blanks, which would cut it off.
    g->setText(3, 2, QStringLiteral("INFORME DE ANULACIONES"));
    g->setAlignment(GridRange::cell(3, 2), grid::GridAlign::Center);
    g->setFontName(GridRange::cell(3, 2), QStringLiteral("Arial"));
    g->setFontSize(GridRange::cell(3, 2), 12);
    g->setBold(GridRange::cell(3, 2), true);
    g->setBackColor(GridRange::block(1, 4, kColumns, 4), Qt::white);
    // Row 4 stays white above a grey band in row 5.
    g->setBackColor(GridRange::block(1, 5, kColumns, 5), QColor(128, 128, 128));
    const char* const headings[kColumns - 1] = {"Artículo de Menu", "Razon", "Gerente", "Tiempo", "Camarero", "Cantidad"};
    // Headings fill columns 2 to 7 of row 9; Form_Activate writes the heading of column 1.
    for (int c = 2; c <= kColumns; ++c) g->setText(c, 9, QString::fromUtf8(headings[c - 2]));
    g->setBold(GridRange::block(1, 9, kColumns, 9), true);
}

// This is written again each time the window is activated, not only when the sheet is designed.
void RepInfoAnulacion::Form_Activate() { grid()->setText(1, 9, QStringLiteral("No. Cuenta")); }

void RepInfoAnulacion::Buscar() {
    showGridView();
    grid::Grid* g = grid();
    g->setMaxRows(kDesignedRows);
    const QDate desde = dtpFecha->date(), hasta = dtpFechaFin->date();
    // The period is shown before the id lists are checked, so a refused search still shows the
    // newly chosen dates.
    g->setText(4, 3, forms::textoPeriodo(desde, hasta));
    g->setBold(GridRange::cell(4, 3), true);

    // Lists that are no lists of ids are refused with a message before anything is read.
    const auto empleados = txtEmpleado->idsParaBuscar(windowTitle());
    // An empty optional means the list was refused; an empty list means no ids were typed, and no
    // condition is added for it.
    if (!empleados) return;
    const auto gerentes = txtGerente->idsParaBuscar(windowTitle());
    if (!gerentes) return;
    QString filtros;
    // Each condition starts with " AND ", and llenar places them after "WHERE TRUE", so any mix of
    // conditions, including none, still forms valid SQL.
    if (const auto razon = forms::claveElegida(cmbRazon, kTodas))
        filtros += QStringLiteral(" AND t.ID_Tipo_Anulacion=%1").arg(*razon);
    if (!empleados->isEmpty()) filtros += QStringLiteral(" AND t.ID_Empleado IN (%1)").arg(IdListBox::inList(*empleados));
    if (!gerentes->isEmpty())
        filtros += QStringLiteral(" AND t.Empleado_Anulacion IN (%1)").arg(IdListBox::inList(*gerentes));

    // A failed search leaves only the designed rows.
    if (!runSearch([&] { llenar(desde, hasta, filtros); })) g->setMaxRows(kDesignedRows);
}

void RepInfoAnulacion::llenar(const QDate& desde, const QDate& hasta, const QString& filtros) {
    forms::TempTable anulaciones(QStringLiteral("tmp_anulaciones"));
    anulaciones.create(QStringLiteral(
        "(ID_ProductosXCuenta BIGINT, ID_Comanda INTEGER, ID_Producto INTEGER, ID_Tipo_Anulacion INTEGER,"
        " Empleado_Anulacion INTEGER, Hora_Anulacion TIMESTAMP, ID_Empleado INTEGER, Monto NUMERIC(19,4))"));
    // SELECT * puts the function's output into the table's columns in order, so the columns
    // created above must match that order; the filters are applied only when the lines are read
    // back below.
    forms::ejecutar(QStringLiteral("INSERT INTO %1 SELECT * FROM proReporteAnulacion(%2, %3)")
                        .arg(anulaciones.name(), diaDeTrabajo(desde), diaDeTrabajo(hasta)));

    // Every line stays: a reason, article or employee not found has the empty name.
    const centraldb::RecordsetPtr rs = forms::abrirConsulta(QStringLiteral(
        "SELECT t.ID_ProductosXCuenta, t.ID_Comanda, COALESCE(p.Nombre_Completo, '') AS Nombre_Completo,"
        " COALESCE(ta.Nombre_Tipos_Anulacion, '') AS Nombre_Tipos_Anulacion,"
        " Nombre_Completo_Empleado(g.Apellido_Paterno, g.Apellido_Materno, g.Nombre_Empleado) AS Nom_Gerente,"
        " Nombre_Completo_Empleado(e.Apellido_Paterno, e.Apellido_Materno, e.Nombre_Empleado) AS Nom_Empleado,"
        " to_char(t.Hora_Anulacion, 'HH24:MI:SS') AS Hora_Anulacion, t.Monto"
        " FROM %1 t"
        " LEFT JOIN Tipos_Anulacion ta ON t.ID_Tipo_Anulacion = ta.ID_Tipo_Anulacion"
        " LEFT JOIN Producto p ON t.ID_Producto = p.ID_Producto"
        " LEFT JOIN Empleado g ON t.Empleado_Anulacion = g.ID_Empleado"
        " LEFT JOIN Empleado e ON t.ID_Empleado = e.ID_Empleado"
        " WHERE TRUE%2"
        " ORDER BY Nom_Empleado, Nom_Gerente, t.ID_Comanda, Hora_Anulacion NULLS FIRST, t.ID_ProductosXCuenta")
                                                               .arg(anulaciones.name(), filtros));

    // A group is one waiter with one manager, in the order of the sort; a subtotal row closes it.
    grid::Grid* g = grid();
    QString empleado, gerente;
    Money monto;
    bool primero = true;
    for (; !rs->eof(); rs->moveNext()) {
        const QString nomGerente = centraldb::displayText(rs->value(4));
        const QString nomEmpleado = centraldb::displayText(rs->value(5));
        // The row is appended before the check. When the group changes, this row becomes the
        // subtotal row; for example, with lines A/X, A/X, B/X the third line's row takes the
        // subtotal of the first two, an empty row follows, and the B/X line goes into a new row.
        int row = forms::appendRow(g);
        if (!primero && (nomGerente != gerente || nomEmpleado != empleado)) {
            cierraGrupo(row, empleado, gerente, monto);
            // The total is reset before this line's amount is added, so the line counts toward its
            // own group.
            monto = Money();
            forms::appendRow(g);   // one empty row before the next group
            row = forms::appendRow(g);
        }
        primero = false;
        empleado = nomEmpleado;
        gerente = nomGerente;
        // Column 1 shows the order (ID_Comanda); the line id in field 0 is read only for the sort.
        g->setText(1, row, centraldb::displayText(rs->value(1)));
        g->setText(2, row, centraldb::displayText(rs->value(2)));
        g->setText(3, row, centraldb::displayText(rs->value(3)));
        g->setText(4, row, nomGerente);
        g->setText(5, row, centraldb::displayText(rs->value(6)));
        g->setText(6, row, nomEmpleado);
        const Money linea = Money::fromVariant(rs->value(7));
        forms::writeAmount(g, 7, row, linea);
        g->setLocked(GridRange::cell(7, row), true);
        monto += linea;
    }
    // The last group is closed only if a line was read; an empty result leaves only the designed
    // rows.
    if (!primero) cierraGrupo(forms::appendRow(g), empleado, gerente, monto);
}

// The subtotal row of a group: its caption over columns 2 to 6 and its amount in column 7, bold.
void RepInfoAnulacion::cierraGrupo(int row, const QString& empleado, const QString& gerente, const Money& monto) {
    grid::Grid* g = grid();
    // The caption spans columns 2 to 6 of the row.
    g->addSpan(2, row, 5, 1);
    g->setText(2, row, QStringLiteral("Anulaciones Totales para ") + empleado + QStringLiteral(" por ") + gerente);
    g->setBold(GridRange::cell(2, row), true);
    forms::writeAmount(g, 7, row, monto);
    g->setLocked(GridRange::cell(7, row), true);
    g->setBold(GridRange::cell(7, row), true);
}

}  // namespace reports
