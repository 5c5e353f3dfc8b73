// The hours summary: the sheet of the fixture period row by row, an empty period, and a period
// whose entries all have 0 minutes.
#include "LabourDays.h"

#include "grid/Grid.h"
#include "reports/staff/RepResumenHoras.h"

#include <QDateEdit>
#include <QToolButton>

namespace labourtest {
namespace {

class RepResumenHorasTest : public LabourTest {
protected:
    QStringList buscar(const QDate& desde, const QDate& hasta) { return sheet(searchPeriod(w, desde, hasta)->grid(), 5); }
    reports::RepResumenHoras* w = nullptr;
};

const QString kDepartamentos = "DEPARTAMENTO|HORAS|COSTO PROM.|COSTO TOTAL|% HORAS NOMINA|% COSTO NOMINA";
const QString kEmpleados =
    "EMPLEADO|HORAS|COSTO PROM.|COSTO TOTAL|% HORAS NOMINA|% COSTO NOMINA|% PRODUCTIVIDAD";

TEST_F(RepResumenHorasTest, TheSheetOfAPeriodRowByRow) {
    const QStringList rows = buscar(kDia1, kDia2);
    EXPECT_EQ(w->grid()->text(3, 1), "RESUMEN DE HORAS");
    EXPECT_EQ(w->grid()->text(3, 2), "     " + QLocale().toString(kDia1, QLocale::ShortFormat) + " - " +
                                         QLocale().toString(kDia2, QLocale::ShortFormat));
    const QStringList expected = {
        "COSTO TOTAL|$960.00",
        "TOTAL HORAS|18.00",
        "EMPLEADOS QUE CHECARON|6",   // entries, not people
        "",
        "Resumen de Horas X Departamento",
        kDepartamentos,
        "COCINA|6.00|$60.00|$360.00|33.33%|37.50%",
        "LIMPIEZA|0.00|$0.00|$0.00|0.00%|0.00%",   // its entry of 0 minutes counts as 1 minute in the average
        "SERVICIO|12.00|$50.00|$600.00|66.67%|62.50%",
        "TOTAL|18.00|$53.28|$960.00|100.00%|100.00%",   // 960 / 1081 minutes
        "",
        "Resumen de Horas X Empleado",
        kEmpleados,
        "LOPEZ RUIZ ANA|6.00|$60.00|$360.00|33.33%|37.50%|75.00%",
        "PEREZ SOLIS JUAN|12.00|$50.00|$600.00|66.67%|62.50%|150.00%",   // two people of one name, apart
        "PEREZ SOLIS JUAN|0.00|$0.00|$0.00|0.00%|0.00%|0.00%",
        "TOTAL|18.00|$53.33|$960.00|100.00%|100.00%|100.00%",   // 960 / 1080 minutes
        "",
    };
    EXPECT_EQ(rows, expected);
    testsupport::snap(w, QStringLiteral("RepResumenHoras"));

    // A second search rebuilds the sheet: the first of April alone, across the month's end.
    const QStringList second = buscar(kDia2, kDia2);
    EXPECT_EQ(second.mid(0, 3), (QStringList{"COSTO TOTAL|$200.00", "TOTAL HORAS|4.00", "EMPLEADOS QUE CHECARON|3"}));
    EXPECT_EQ(second.size(), 16);
    EXPECT_FALSE(second.contains("COCINA|6.00|$60.00|$360.00|33.33%|37.50%"));
}

TEST_F(RepResumenHorasTest, EmptyPeriodsAndPeriodsOfZeroMinutes) {
    // Without entries (also a period whose end comes before its start): the top rows' sums of
    // nothing, 0, no department or employee, the TOTAL rows with their empty shares.
    for (const auto& [desde, hasta] : {std::pair{QDate(2007, 5, 2), QDate(2007, 5, 2)}, std::pair{kDia2, kDia1}}) {
        EXPECT_EQ(buscar(desde, hasta),
                  (QStringList{"COSTO TOTAL|$0.00", "TOTAL HORAS|0.00", "EMPLEADOS QUE CHECARON|0", "",
                               "Resumen de Horas X Departamento", kDepartamentos, "TOTAL|0.00|$0.00|$0.00", "",
                               "Resumen de Horas X Empleado", kEmpleados, "TOTAL|0.00|$0.00|$0.00||0.00%", ""}));
    }
    EXPECT_TRUE(takeBoxes().isEmpty());

    // Every entry of the period with 0 minutes: shares of 0 hours are 0, nothing fails.
    exec("UPDATE HorasXEmpleado SET Minutos = 0 WHERE Minutos IS NOT NULL");
    const QStringList rows = buscar(kDia1, kDia2);
    EXPECT_TRUE(takeBoxes().isEmpty());
    EXPECT_EQ(rows.at(1), "TOTAL HORAS|0.00");
    EXPECT_TRUE(rows.contains("PEREZ SOLIS JUAN|0.00|$18,000.00|$600.00|0.00%|62.50%|0.00%")) << rows.join('\n').toStdString();
    EXPECT_EQ(rows.at(rows.size() - 2), "TOTAL|0.00|$0.00|$960.00|0.00%|100.00%|100.00%");
}

}  // namespace
}  // namespace labourtest
