/*
 * Fills the time sheet's sections: secciones is the hook HojaHoras calls with the period as an SQL
 * condition, and here it ignores the totals and appends a department section, then an employee
 * section. Both read minutes from HorasXEmpleado with the same condition, and horas::minutos and
 * horas::deMinutos turn them into the hours shown, so the two sections add up the same entries.
 */
#include "reports/staff/RepOficialHoras.h"

#include "forms/framework/ReportData.h"
#include "forms/framework/ReportRows.h"
#include "grid/Grid.h"
#include "reports/staff/Empleados.h"

#include <QLocale>
#include <optional>

namespace reports {

using data::Money;
using forms::AmountCell;
using grid::GridAlign;
using grid::GridRange;

namespace {

forms::ReportSettings ajustes() {
    auto s = forms::ReportSettings::sheet(QStringLiteral("RepOficialHoras"), QStringLiteral("Horas X Empleado"));
    s.marginLeft = 300;
    return s;
}

}  // namespace

RepOficialHoras::RepOficialHoras(QWidget* parent)
    : HojaHoras(ajustes(), QStringLiteral("REPORTE DE HORAS"), 3, parent) {}

void RepOficialHoras::secciones(const QString& periodo, const horas::Totales&) {
    departamentos(periodo);
    empleados(periodo);
}

// Every department, also one without entries in the period (0 hours), and their TOTAL.
void RepOficialHoras::departamentos(const QString& periodo) {
    grid::Grid* g = grid();
    forms::appendRow(g);
    // The section title spans columns 1 to 3 of its row.
    g->addSpan(1, forms::AgregaTituloSeccion(g, QStringLiteral("Resumen de Horas X Departamento")), 3, 1);
    horas::encabezados(g, {QStringLiteral("DEPARTAMENTO"), QStringLiteral("HORAS")}, 6);
    // The period sits in the ON clause rather than in WHERE, so the LEFT JOIN keeps departments
    // that have no entries in the period; sorting by id after name keeps departments of one name
    // in a fixed order.
    const centraldb::RecordsetPtr rs = forms::abrirConsulta(
        QStringLiteral("SELECT dep.ID_Departamento, dep.Nombre, SUM(horas.Minutos) AS Horas"
                       " FROM Departamentos dep LEFT JOIN HorasXEmpleado horas"
                       " ON dep.ID_Departamento = horas.ID_Departamento AND %1"
                       " GROUP BY dep.ID_Departamento, dep.Nombre ORDER BY dep.Nombre, dep.ID_Departamento").arg(periodo));
    for (; !rs->eof(); rs->moveNext())
        forms::writeAmount(g, 2, forms::AgregaRenglonMonto(g, centraldb::displayText(rs->value(1))),
                           horas::deMinutos(horas::minutos(rs->value(2))), AmountCell::Decimal);
    // Entries booked to no department count in the TOTAL too, under a row of their own, so that the
    // TOTAL is the sum of the rows above it.
    const centraldb::RecordsetPtr tot = forms::abrirConsulta(
        QStringLiteral("SELECT SUM(horas.Minutos) AS Horas,"
                       " SUM(horas.Minutos) FILTER (WHERE horas.ID_Departamento IS NULL) AS SinDepartamento,"
                       " COUNT(*) FILTER (WHERE horas.ID_Departamento IS NULL) AS Entradas"
                       " FROM HorasXEmpleado horas WHERE %1").arg(periodo));
    // The test uses the count of entries rather than their minutes, so entries without a
    // department still get their row when their minutes add up to 0.
    if (tot->value(2).toLongLong() > 0)
        forms::writeAmount(g, 2, forms::AgregaRenglonMonto(g, QStringLiteral("SIN DEPARTAMENTO")),
                           horas::deMinutos(horas::minutos(tot->value(1))), AmountCell::Decimal);
    const int row = forms::AgregaRenglonMonto(g, QStringLiteral("TOTAL"));
    forms::dashedTop(g, row, 2, 3);
    forms::writeAmount(g, 2, row, horas::deMinutos(horas::minutos(tot->value(0))), AmountCell::Decimal);
}

// Per employee (by id: two people of one name get a block each), the hours of each work day in
// date order, the employee's TOTAL over the period, and the line to sign.
void RepOficialHoras::empleados(const QString& periodo) {
    grid::Grid* g = grid();
    forms::appendRow(g);
    g->addSpan(1, forms::AgregaTituloSeccion(g, QStringLiteral("Resumen de Horas X Empleado")), 3, 1);
    horas::encabezados(g, {QString(), QStringLiteral("HORAS")}, 7);
    // The inner JOIN lists only employees with entries in the period. Fecha_Trabajo is stored as
    // DDMMYYYY text, so ordering by column 3, the converted date, gives date order where the text
    // would sort by day first.
    const centraldb::RecordsetPtr rs = forms::abrirConsulta(
        QStringLiteral("SELECT emp.ID_Empleado, %2 AS Empleado,"
                       " to_date(horas.Fecha_Trabajo, 'DDMMYYYY') AS Fecha_Trabajo, SUM(COALESCE(horas.Minutos, 0)) AS Horas"
                       " FROM Empleado emp JOIN HorasXEmpleado horas ON emp.ID_Empleado = horas.Id_Empleado WHERE %1"
                       " GROUP BY horas.Fecha_Trabajo, emp.ID_Empleado, emp.Nombre_Empleado, emp.Apellido_Paterno,"
                       " emp.Apellido_Materno"
                       " ORDER BY emp.Apellido_Paterno, emp.Apellido_Materno, emp.Nombre_Empleado, emp.ID_Empleado,"
                       " 3").arg(periodo, nombreApellidos(QStringLiteral("emp"))));

    // Empty until the first record, so that record opens a block without closing one.
    std::optional<qint32> empleado;
    qint64 total = 0;
    // Closes a block: the TOTAL row under a dashed line, the signature line in a section-title
    // row, and one empty row.
    const auto cerrar = [&] {
        const int row = forms::appendRow(g);
        g->setText(1, row, QStringLiteral("TOTAL"));
        g->setAlignment(GridRange::cell(1, row), GridAlign::Right);
        forms::dashedTop(g, row, 1, 2);
        forms::writeAmount(g, 2, row, horas::deMinutos(total), AmountCell::Decimal);
        g->setAlignment(GridRange::cell(2, row), GridAlign::Center);
        g->setText(2, forms::AgregaTituloSeccion(g, QStringLiteral("FIRMA DE CONFORMIDAD:")),
                   QStringLiteral("_____________________"));
        forms::appendRow(g);
    };
    for (; !rs->eof(); rs->moveNext()) {
        const qint32 id = rs->value(0).toInt();
        if (empleado != id) {
            if (empleado) cerrar();
            forms::AgregaTituloSeccion(g, centraldb::displayText(rs->value(1)));
            forms::appendRow(g);
            empleado = id;
            total = 0;
        }
        const qint64 minutos = horas::minutos(rs->value(3));
        total += minutos;
        const int row = forms::appendRow(g);
        // The month abbreviation follows the default locale.
        g->setText(1, row, QLocale().toString(rs->value(2).toDate(), QStringLiteral("dd/MMM/yyyy")));
        g->setAlignment(GridRange::cell(1, row), GridAlign::Right);
        forms::writeAmount(g, 2, row, horas::deMinutos(minutos), AmountCell::Decimal);
    }
    // Closes the last employee's block; with no records no block was opened and nothing is
    // written.
    if (empleado) cerrar();
}

}  // namespace reports
