#include "reports/staff/RepResumenHoras.h"

#include "forms/framework/ReportData.h"
#include "forms/framework/ReportRows.h"
#include "grid/Grid.h"
#include "reports/staff/Empleados.h"

namespace reports {

using data::Money;
using forms::AmountCell;
using grid::GridAlign;
using grid::GridRange;

namespace {

forms::ReportSettings ajustes() {
    auto s = forms::ReportSettings::sheet(QStringLiteral("RepResumenHoras"), QStringLiteral("Resumen de Horas"));
    s.orientation = grid::GridOrientation::Landscape;
    return s;
}

// The average cost per hour of a group of entries, an entry of 0 minutes counting as 1 minute.
const QString kPromedio = QStringLiteral(
    "SUM(horas.Costo) / NULLIF(SUM(CASE horas.Minutos WHEN 0 THEN 1 ELSE horas.Minutos END), 0) * 60");

// Columns 2 to 6 of a department or employee row, or of a TOTAL row: hours, average cost per hour,
// cost, share of all hours (over the top rows' hours) and of all cost. An empty field shows 0,
// except in a TOTAL row, where the share of an empty field stays empty.
void cifras(grid::Grid* g, int row, const centraldb::Recordset& rs, const horas::Totales& totales, bool total) {
    const QVariant minutos = rs.value(QStringLiteral("Horas")), costo = rs.value(QStringLiteral("Costo"));
    const Money m = Money::fromWhole(horas::minutos(minutos));
    forms::writeAmount(g, 2, row, horas::deMinutos(horas::minutos(minutos)), AmountCell::Decimal);
    forms::writeAmount(g, 3, row, Money::fromVariant(rs.value(QStringLiteral("CostoPromedio"))));
    forms::writeAmount(g, 4, row, Money::fromVariant(costo));
    if (!total || !minutos.isNull())
        forms::writeAmount(g, 5, row, Money::percent(m, totales.horas * 60), AmountCell::Percent);
    if (!total || !costo.isNull())
        forms::writeAmount(g, 6, row, horas::porcentajeSobre(Money::fromVariant(costo), totales.costo),
                           AmountCell::Percent);
}

int filaTotal(grid::Grid* g, int lastColumn) {
    const int row = forms::AgregaRenglonMonto(g, QStringLiteral("TOTAL"));
    forms::dashedTop(g, row, 2, 7);
    g->setAlignment(GridRange::block(2, row, lastColumn, row), GridAlign::Right);
    return row;
}

}  // namespace

RepResumenHoras::RepResumenHoras(QWidget* parent)
    : HojaHoras(ajustes(), QStringLiteral("RESUMEN DE HORAS"), 2, parent) {
    grid()->setRowHeight(1, 17.5);
}

void RepResumenHoras::secciones(const QString& periodo, const horas::Totales& totales) {
    grid::Grid* g = grid();
    // Departments with entries in the period.
    forms::appendRow(g);
    g->addSpan(1, forms::AgregaTituloSeccion(g, QStringLiteral("Resumen de Horas X Departamento")), 3, 1);
    horas::encabezados(g, {"DEPARTAMENTO", "HORAS", "COSTO PROM.", "COSTO TOTAL", "% HORAS NOMINA", "% COSTO NOMINA"}, 6);
    centraldb::RecordsetPtr rs = forms::abrirConsulta(
        QStringLiteral("SELECT dep.ID_Departamento, dep.Nombre, SUM(horas.Minutos) AS Horas, %1 AS CostoPromedio,"
                       " COALESCE(SUM(horas.Costo), 0) AS Costo"
                       " FROM HorasXEmpleado horas JOIN Departamentos dep ON dep.ID_Departamento = horas.ID_Departamento"
                       " WHERE %2 GROUP BY dep.ID_Departamento, dep.Nombre ORDER BY dep.Nombre, dep.ID_Departamento")
            .arg(kPromedio, periodo));
    for (; !rs->eof(); rs->moveNext())
        cifras(g, forms::AgregaRenglonMonto(g, centraldb::displayText(rs->value(1))), *rs, totales, false);
    rs = forms::abrirConsulta(QStringLiteral("SELECT SUM(horas.Minutos) AS Horas, %1 AS CostoPromedio, SUM(horas.Costo) AS Costo"
                                             " FROM HorasXEmpleado horas WHERE %2").arg(kPromedio, periodo));
    cifras(g, filaTotal(g, 6), *rs, totales, true);

    // Employees with entries in the period, surnames first.
    forms::appendRow(g);
    g->addSpan(1, forms::AgregaTituloSeccion(g, QStringLiteral("Resumen de Horas X Empleado")), 3, 1);
    horas::encabezados(g, {"EMPLEADO", "HORAS", "COSTO PROM.", "COSTO TOTAL", "% HORAS NOMINA", "% COSTO NOMINA",
                           "% PRODUCTIVIDAD"}, 7);
    rs = forms::abrirConsulta(
        QStringLiteral("SELECT emp.ID_Empleado, %3 AS Empleado, SUM(COALESCE(horas.Minutos, 0)) AS Horas,"
                       " %1 AS CostoPromedio, SUM(horas.Costo) AS Costo"
                       " FROM Empleado emp JOIN HorasXEmpleado horas ON emp.ID_Empleado = horas.Id_Empleado WHERE %2"
                       " GROUP BY emp.ID_Empleado, emp.Nombre_Empleado, emp.Apellido_Paterno, emp.Apellido_Materno"
                       " ORDER BY emp.Apellido_Paterno, emp.Apellido_Materno, emp.Nombre_Empleado, emp.ID_Empleado")
            .arg(kPromedio, periodo, nombreApellidos(QStringLiteral("emp"))));
    for (; !rs->eof(); rs->moveNext()) {
        const int row = forms::AgregaRenglonMonto(g, centraldb::displayText(rs->value(1)));
        cifras(g, row, *rs, totales, false);
        // Productivity: the minutes as a share of an 8-hour day.
        forms::writeAmount(g, 7, row, Money::percent(Money::fromWhole(horas::minutos(rs->value(2))), Money::fromWhole(480)),
                           AmountCell::Percent);
    }
    // The employees' average divides by the plain minutes (0 minutes: no average, 0).
    rs = forms::abrirConsulta(
        QStringLiteral("SELECT SUM(horas.Minutos) AS Horas,"
                       " COALESCE(SUM(horas.Costo) / NULLIF(SUM(horas.Minutos), 0) * 60, 0) AS CostoPromedio,"
                       " COALESCE(SUM(horas.Costo), 0) AS Costo FROM HorasXEmpleado horas WHERE %1").arg(periodo));
    const int total = filaTotal(g, 7);
    cifras(g, total, *rs, totales, true);
    if (!rs->value(0).isNull()) forms::writeAmount(g, 7, total, Money::fromWhole(100), AmountCell::Percent);
    forms::appendRow(g);
}

}  // namespace reports
