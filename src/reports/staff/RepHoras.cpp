#include "reports/staff/RepHoras.h"

#include "data/ClsAdo.h"
#include "forms/framework/ReportData.h"
#include "forms/framework/ReportRows.h"
#include "grid/Grid.h"
#include "platform/LockWait.h"
#include "platform/MessageBox.h"
#include "reports/staff/Horas.h"

#include <QComboBox>
#include <QDateEdit>
#include <QTime>
#include <QToolButton>

namespace reports {

using data::Money;
using forms::AmountCell;
using grid::GridCellType;
using grid::GridRange;

namespace {

constexpr int kColumns = 10;
constexpr int kTitleRows = 7;   // data rows start at row 8
constexpr int kStart = 4, kEnd = 5;   // the time columns

bool esHora(int col) { return col == kStart || col == kEnd; }

}  // namespace

RepHoras::RepHoras(QWidget* parent)
    : ReportWindow(forms::ReportSettings::tally(QStringLiteral("RepHoras"),
                                                QStringLiteral("Detalle de Horas")),
                   parent) {
    std::tie(dtpFecha, dtpFechaFin) = addPeriod(QStringLiteral("dtpFecha"), forms::DateDisplay::SystemShort,
                                                    QStringLiteral("Fecha Final:"));
    cmbCategoria = addCombo(QStringLiteral("cmbCategoria"), QStringLiteral("Departamento:"));
    leerAlAbrir([this] {
        forms::llenaComboCatalogo(cmbCategoria, QStringLiteral("SELECT Nombre,ID_Departamento FROM Departamentos WHERE Activo=1"),
                                  QStringLiteral("TODAS"));
    });
    cmdBuscar = endFiltersWithSearch(QStringLiteral("cmdBuscar"), [this] { Buscar(); });

    grid::Grid* g = grid();
    connect(g, &grid::Grid::doubleClicked, this, [this](int col, int row) { dobleClic(col, row); });
    // The correction rebuilds the grid: it runs once the cell's editor has closed (and never inside
    // another statement's wait).
    connect(g, &grid::Grid::changed, this,
            [this](int col, int row) { platform::postAfterWaits(this, [this, col, row] { corregirHora(col, row); }); });
    disenoHoja();
}

// The designed sheet: 10 columns, 7 title rows.
void RepHoras::disenoHoja() {
    grid::Grid* g = grid();
    g->setMaxCols(kColumns);
    g->setMaxRows(kTitleRows);
    g->setFontName(GridRange::all(), QStringLiteral("MS Sans Serif"));
    g->setFontSize(GridRange::all(), 8.25);
    g->setBackColor(GridRange::all(), Qt::white);
    const double widths[kColumns] = {7.87, 30.12, 12, 10.62, 9.75, 9.62, 0, 9.12, 13.12, 12.87};   // 0: the grid's
    for (int c = 1; c <= kColumns; ++c)
        if (widths[c - 1] > 0) g->setColWidth(c, widths[c - 1]);
    g->setRowHeight(1, 17.5);
    g->setFontSize(GridRange::block(3, 1, 4, 1), 14.25);
    g->setFontSize(GridRange::block(5, 1, 6, 1), 12);
    g->setBold(GridRange::block(3, 1, 6, 1), true);
    g->setText(4, 1, QStringLiteral("DETALLE DE HORAS X EMPLEADO"));
    g->setBackColor(GridRange::block(1, 4, kColumns, 4), QColor(128, 128, 128));
    const char* const headings[kColumns] = {"Entrada", "Empleado", "Departamento", "Hora Entrada", "Hora Salida",
                                            "Costo/Hora", "Num Horas", "Costo Total", "% Horas Trabajo",
                                            "% Costo Nomina"};
    for (int c = 1; c <= kColumns; ++c) g->setText(c, 6, QString::fromUtf8(headings[c - 1]));
    g->setBold(GridRange::block(1, 6, kColumns, 6), true);
    g->setBorder(GridRange::block(1, 7, kColumns, 7), grid::BorderOutline, grid::GridBorderStyle::Solid);
}

void RepHoras::Buscar() {
    if (!runSearch([this] { llenar(); })) grid()->setMaxRows(kTitleRows);
}

void RepHoras::llenar() {
    grid::Grid* g = grid();
    g->setMaxRows(kTitleRows);
    showGridView();
    const QDate desde = dtpFecha->date(), hasta = dtpFechaFin->date();
    QString condicion = horas::periodo(desde, hasta);
    if (const auto departamento = forms::claveElegida(cmbCategoria, QStringLiteral("TODAS")))
        condicion += QStringLiteral(" AND ID_Departamento = ") + QString::number(*departamento);

    const centraldb::RecordsetPtr tot = forms::abrirConsulta(
        QStringLiteral("SELECT SUM(Minutos) AS Minutos, SUM(Costo) AS Costo FROM Vw_DetalleHoras WHERE ") + condicion);
    const Money totalMinutos = Money::fromWhole(horas::minutos(tot->value(0)));
    const Money totalCosto = Money::fromVariant(tot->value(1));

    g->setText(4, 1, QStringLiteral("DETALLE DE HORAS"));
    g->setText(4, 2, forms::textoPeriodo(desde, hasta));
    for (const auto& [row, cols] : {std::pair{1, 4}, std::pair{2, 3}}) {
        g->setBold(GridRange::cell(4, row), true);
        g->removeSpan(4, row);
        g->addSpan(4, row, cols, 1);
    }

    const centraldb::RecordsetPtr rs = forms::abrirConsulta(
        QStringLiteral("SELECT Id_Entrada, Empleado, ID_Departamento, Departamento, Costo_Hora, Hora_Inicio, Hora_Final,"
                       " Minutos, Costo FROM Vw_DetalleHoras WHERE ") + condicion + QStringLiteral(" ORDER BY Id_Entrada"));
    for (; !rs->eof(); rs->moveNext()) {
        const int row = forms::appendRow(g);
        g->setText(1, row, centraldb::displayText(rs->value(0)));
        g->setText(2, row, centraldb::displayText(rs->value(1)));
        g->setText(3, row, centraldb::displayText(rs->value(3)));
        for (const auto& [col, field] : {std::pair{kStart, 5}, std::pair{kEnd, 6}}) {
            const QVariant hora = rs->value(field);
            g->setCellType(GridRange::cell(col, row), GridCellType::Time);
            g->setValue(col, row, hora.isNull() ? QString() : hora.toDateTime().time().toString(QStringLiteral("HHmmss")));
        }
        const qint64 minutos = horas::minutos(rs->value(7));
        const Money costo = Money::fromVariant(rs->value(8));
        forms::writeAmount(g, 6, row, Money::fromVariant(rs->value(4)));
        forms::writeAmount(g, 7, row, horas::deMinutos(minutos), AmountCell::Decimal);
        forms::writeAmount(g, 8, row, costo);
        forms::writeAmount(g, 9, row, horas::porcentajeSobre(Money::fromWhole(minutos), totalMinutos), AmountCell::Percent);
        forms::writeAmount(g, 10, row, horas::porcentajeSobre(costo, totalCosto), AmountCell::Percent);
    }
    if (g->maxRows() == kTitleRows)
        platform::MsgBox(QStringLiteral("No hay registros"), platform::MsgButtons::Ok, platform::MsgIcon::Information,
                         QStringLiteral("Servidor Kavro"));
    bindPreview();
}

// A double click on a time of an entry opens the grid for typing; any other closes it again.
void RepHoras::dobleClic(int col, int row) {
    grid::Grid* g = grid();
    if (esHora(col) && row > kTitleRows && row <= g->maxRows()) {
        g->setActiveCell(col, row);
        g->setProtect(false);
    } else {
        g->setProtect(true);
    }
}

// A time typed into an entry's row: that time alone is written back, to the second, on a date
// the entry already gives it: the stored time's own date; for a missing end the start's date, or
// the next day when the time is earlier than the start's (a night shift); for a missing start the
// end's date, or the day before when the time is later than the end's; today's date only for an
// entry with neither (corrections are made on later days). Then the grid is read again. The same
// statement works the entry's minutes and cost out again from its times: Minutos the whole
// minutes from the start to the end, Costo those minutes at the employee's cost per hour in the
// entry's department (CostosXEmpleado); an entry still without one of its times, or an employee
// without a cost in that department, gets NULL.
void RepHoras::corregirHora(int col, int row) {
    grid::Grid* g = grid();
    if (!esHora(col) || row <= kTitleRows || row > g->maxRows()) return;
    bool ok = false;
    const qint32 entrada = g->text(1, row).toInt(&ok);
    if (!ok) return;
    const QTime hora = QTime::fromString(g->value(col, row), QStringLiteral("HHmmss"));
    if (!hora.isValid()) {
        horaNoValida();   // an emptied time: nothing is written
    } else {
        const QString campo = col == kStart ? QStringLiteral("Hora_Inicio") : QStringLiteral("Hora_Final");
        const QString otro = col == kStart ? QStringLiteral("Hora_Final") : QStringLiteral("Hora_Inicio");
        const QString t = QStringLiteral("TIME '%1'").arg(hora.toString(QStringLiteral("HH:mm:ss")));
        // A start later than the end's time is of the day before; an end earlier than the start's
        // time, of the next day.
        const QString cruza = col == kStart ? QStringLiteral("%1 > CAST(%2 AS TIME) THEN INTERVAL '-1 day'")
                                            : QStringLiteral("%1 < CAST(%2 AS TIME) THEN INTERVAL '1 day'");
        const QString nueva =
            QStringLiteral("COALESCE(CAST(%1 AS DATE) + %3, CAST(%2 AS DATE) + %3 + CASE WHEN %4 ELSE INTERVAL '0' END,"
                           " CAST(LOCALTIMESTAMP AS DATE) + %3)")
                .arg(campo, otro, t, cruza.arg(t, otro));
        // SET reads the row as it was: the minutes take the new time from its expression.
        const QString minutos =
            QStringLiteral("CAST(TRUNC(EXTRACT(EPOCH FROM (%2) - (%1)) / 60) AS INTEGER)")
                .arg(col == kStart ? nueva : QStringLiteral("Hora_Inicio"), col == kEnd ? nueva : QStringLiteral("Hora_Final"));
        const QString costoHora = QStringLiteral(
            "(SELECT c.Costo_Hora FROM CostosXEmpleado c WHERE c.ID_Empleado = HorasxEmpleado.Id_Empleado"
            " AND c.ID_Departamento = HorasxEmpleado.ID_Departamento)");
        data::Acceso_Datos().Modificar(
            nullptr, QStringLiteral("HorasxEmpleado"),
            QStringLiteral("%1=%2, Minutos=%3, Costo=%3 * %4 / 60").arg(campo, nueva, minutos, costoHora),
            QStringLiteral("ID_Entrada=") + QString::number(entrada), false);
    }
    Buscar();
    if (row <= g->maxRows()) g->setActiveCell(col, row);
    g->setFocus();
}

void RepHoras::horaNoValida() {
    platform::MsgBox(QStringLiteral("Escriba una hora válida, de 00:00:00 a 23:59:59 (hh:mm o hh:mm:ss); "
                                    "no se guardó ningún cambio."),
                     platform::MsgButtons::Ok, platform::MsgIcon::Exclamation, windowTitle());
}

}  // namespace reports
