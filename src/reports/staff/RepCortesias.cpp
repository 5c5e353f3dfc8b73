#include "reports/staff/RepCortesias.h"

#include "forms/framework/GridRecordset.h"
#include "forms/framework/IdListBox.h"
#include "forms/framework/ReportData.h"
#include "grid/Grid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QToolButton>

namespace reports {

using forms::IdListBox;
using grid::GridRange;

namespace {

constexpr int kColumns = 10;
const QString kTodas = QStringLiteral("TODAS");

forms::ReportSettings ajustes() {
    auto s = forms::ReportSettings::list(QStringLiteral("RepCortesias"),
                                         QStringLiteral("Cortesias"),
                                         QStringLiteral("INFORME DE CORTESIAS"));
    s.gridName = QStringLiteral("fpsCortesias");
    return s;
}

}  // namespace

RepCortesias::RepCortesias(QWidget* parent) : ReportWindow(ajustes(), parent) {
    std::tie(dtpFechaIni, dtpFechaFin) = addPeriod(QStringLiteral("dtpFechaIni"));
    // Id boxes take digits and commas only; Backspace is refused too (Delete still clears).
    txtEmpleado = new IdListBox(IdListBox::PickList::Employees, QStringLiteral("txtEmpleado"),
                                QStringLiteral("cmdBuscarEmpleado"), filterFrame());
    txtEmpleado->refuseBackspace();
    addFilter(QStringLiteral("Empleado:"), txtEmpleado);
    txtGerente = new IdListBox(IdListBox::PickList::Employees, QStringLiteral("txtGerente"),
                               QStringLiteral("cmdBuscarGerente"), filterFrame());
    txtGerente->refuseBackspace();
    addFilter(QStringLiteral("Gerente:"), txtGerente);
    cmbCortesia = addCombo(QStringLiteral("cmbCortesia"), QStringLiteral("Cortesía:"));
    leerAlAbrir([this] {
        forms::llenaComboCatalogo(cmbCortesia, QStringLiteral("SELECT Nombre_Tipo_Cortesia,ID_Tipo_Cortesia FROM Tipo_Cortesia"),
                                  kTodas);
    });
    cmbBuscar = endFiltersWithSearch(QStringLiteral("cmbBuscar"), [this] { Buscar(); });
    disenoHoja();
}

// Ten columns with their headings; the second, ninth and tenth hold the keys the filters use.
void RepCortesias::disenoHoja() {
    grid::Grid* g = grid();
    g->setMaxCols(kColumns);
    g->setMaxRows(0);
    const char* const headings[kColumns] = {"Folio", "", "Cortesia", "Monto", "Comentario", "Vendedor",
                                            "Gerente", "Fecha Trabajo", "", ""};
    const double widths[kColumns] = {6.37, 0, 14.5, -1, 12.62, 14, 15.25, 11.75, 0, 0};   // -1: the grid's own
    for (int c = 1; c <= kColumns; ++c) {
        g->setColHeaderText(c, QString::fromUtf8(headings[c - 1]));
        if (widths[c - 1] >= 0) g->setColWidth(c, widths[c - 1]);
    }
    const GridRange monto = GridRange::wholeColumn(4);
    g->setCellType(monto, grid::GridCellType::Currency);
    g->setDecimals(monto, 2);
    g->setCurrencySymbol(monto, QStringLiteral("$"));
    g->setThousandsSeparator(monto, true);
    g->setNumberRange(monto, -9999999.99, 9999999.99);
}

void RepCortesias::Buscar() {
    grid()->setMaxRows(0);
    // Lists that are no lists of ids are refused with a message before anything is read.
    const auto empleados = txtEmpleado->idsParaBuscar(windowTitle());
    if (!empleados) return;
    const auto gerentes = txtGerente->idsParaBuscar(windowTitle());
    if (!gerentes) return;

    // The printed list names the period it holds.
    setTitlePeriod(forms::textoPeriodo(dtpFechaIni->date(), dtpFechaFin->date()));
    // The view's work date is "yyyy.mm.dd" text, whose text order is the date order.
    QString sql = QStringLiteral("SELECT * FROM Vw_ReporteCortesias WHERE FechaTrabajo BETWEEN %1 AND %2")
                      .arg(forms::sqlDiaConPuntos(dtpFechaIni->date()), forms::sqlDiaConPuntos(dtpFechaFin->date()));
    if (const auto tipo = forms::claveElegida(cmbCortesia, kTodas))
        sql += QStringLiteral(" AND ID_Tipo_Cortesia=%1").arg(*tipo);
    if (!empleados->isEmpty()) sql += QStringLiteral(" AND ID_Empleado in (%1)").arg(IdListBox::inList(*empleados));
    if (!gerentes->isEmpty()) sql += QStringLiteral(" AND ID_Gerente in (%1)").arg(IdListBox::inList(*gerentes));
    sql += QStringLiteral(" ORDER BY FechaTrabajo, Folio, Cortesia, Monto, Comentario, Vendedor, Gerente");
    runSearch([&] {
        const centraldb::RecordsetPtr rs = forms::abrirConsulta(sql);
        forms::fillGrid(grid(), rs.get());   // the rows stay: the grid holds the static result
    });
}

}  // namespace reports
