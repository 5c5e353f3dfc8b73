// The time sheet: the sheet of the fixture period row by row (every department, one block per
// employee even for two people of one name), and an empty period.
#include "LabourDays.h"

#include "grid/Grid.h"
#include "reports/staff/RepOficialHoras.h"

#include <QDateEdit>
#include <QToolButton>

namespace labourtest {
namespace {

class RepOficialHorasTest : public LabourTest {
protected:
    QStringList buscar(const QDate& desde, const QDate& hasta) { return sheet(searchPeriod(w, desde, hasta)->grid(), 5); }
    static QString dia(const QDate& d) { return QLocale().toString(d, QStringLiteral("dd/MMM/yyyy")); }
    reports::RepOficialHoras* w = nullptr;
};

const QString kFirma = "FIRMA DE CONFORMIDAD:|_____________________";

TEST_F(RepOficialHorasTest, TheSheetOfAPeriodRowByRow) {
    const QStringList rows = buscar(kDia1, kDia2);
    EXPECT_EQ(w->grid()->text(3, 1), "REPORTE DE HORAS");
    EXPECT_EQ(w->grid()->text(3, 3), "     " + QLocale().toString(kDia1, QLocale::ShortFormat) + " - " +
                                         QLocale().toString(kDia2, QLocale::ShortFormat));
    const QStringList expected = {
        "COSTO TOTAL|$960.00",
        "TOTAL HORAS|18.00",
        "EMPLEADOS QUE CHECARON|6",
        "",
        "Resumen de Horas X Departamento",
        "DEPARTAMENTO|HORAS",
        "CAJA|0.00",   // no entries, still listed; the inactive one too
        "COCINA|6.00",
        "LIMPIEZA|0.00",
        "SERVICIO|12.00",
        "TOTAL|18.00",
        "",
        "Resumen de Horas X Empleado",
        "|HORAS",
        "LOPEZ RUIZ ANA", "",
        dia(kDia1) + "|6.00",   // two entries of one day, one row
        "TOTAL|6.00", kFirma, "",
        // Two people of one name: a block each, each with its own total.
        "PEREZ SOLIS JUAN", "",
        dia(kDia1) + "|8.00",
        dia(kDia2) + "|4.00",
        "TOTAL|12.00", kFirma, "",
        "PEREZ SOLIS JUAN", "",
        dia(kDia2) + "|0.00",   // still clocked in, and an entry of 0 minutes
        "TOTAL|0.00", kFirma, "",
    };
    EXPECT_EQ(rows, expected);
    testsupport::snap(w, QStringLiteral("RepOficialHoras"));
}

TEST_F(RepOficialHorasTest, APeriodWithoutEntries) {
    buscar(kDia1, kDia2);
    for (const auto& [desde, hasta] : {std::pair{QDate(2007, 5, 2), QDate(2007, 5, 2)}, std::pair{kDia2, kDia1}}) {
        EXPECT_EQ(buscar(desde, hasta),
                  (QStringList{"COSTO TOTAL|$0.00", "TOTAL HORAS|0.00", "EMPLEADOS QUE CHECARON|0", "",
                               "Resumen de Horas X Departamento", "DEPARTAMENTO|HORAS", "CAJA|0.00", "COCINA|0.00",
                               "LIMPIEZA|0.00", "SERVICIO|0.00", "TOTAL|0.00", "", "Resumen de Horas X Empleado",
                               "|HORAS"}));
    }
    EXPECT_TRUE(takeBoxes().isEmpty());
}

// Every total row is the sum of the rows it totals: the top rows' hours and cost, the departments'
// TOTAL and the employees' TOTAL rows agree, also on a day whose one entry is still open.
TEST_F(RepOficialHorasTest, EveryTotalIsTheSumOfItsRows) {
    const auto valor = [](const QStringList& rows, const QString& caption) {
        for (const QString& r : rows)
            if (r.startsWith(caption + "|")) return r.section('|', 1, 1);
        return QString("(no row)");
    };
    const auto horas = [](const QString& shown) { return QString(shown).remove(',').toDouble(); };
    struct Caso {
        const char* name;
        QDate desde, hasta;
        const char* setUp;
        QString costo, totalHoras;
    };
    const Caso casos[] = {
        {"two days", kDia1, kDia2, "", "$960.00", "18.00"},
        {"entries of no department", kDia1, kDia2, "UPDATE HorasXEmpleado SET ID_Departamento = NULL WHERE ID_Entrada = 101",
         "$960.00", "18.00"},
        {"one entry still open", kDia2, kDia2, "DELETE FROM HorasXEmpleado WHERE ID_Entrada IN (105, 106)", "$0.00",
         "0.00"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.name);
        if (*c.setUp) exec(c.setUp);
        const QStringList rows = buscar(c.desde, c.hasta);
        EXPECT_EQ(valor(rows, "COSTO TOTAL"), c.costo) << rows.join('\n').toStdString();
        EXPECT_EQ(valor(rows, "TOTAL HORAS"), c.totalHoras);
        // The departments' rows, their TOTAL, and the employees' TOTAL rows.
        const int dep = int(rows.indexOf("DEPARTAMENTO|HORAS")), emp = int(rows.indexOf("Resumen de Horas X Empleado"));
        ASSERT_GT(dep, 0);
        ASSERT_GT(emp, dep);
        double departamentos = 0, totalDepartamentos = -1, empleados = 0;
        for (int i = dep + 1; i < emp; ++i) {
            if (rows[i].isEmpty()) continue;
            if (rows[i].startsWith("TOTAL|")) totalDepartamentos = horas(rows[i].section('|', 1, 1));
            else departamentos += horas(rows[i].section('|', 1, 1));
        }
        for (int i = emp; i < rows.size(); ++i)
            if (rows[i].startsWith("TOTAL|")) empleados += horas(rows[i].section('|', 1, 1));
        EXPECT_DOUBLE_EQ(totalDepartamentos, departamentos);
        EXPECT_DOUBLE_EQ(horas(c.totalHoras), departamentos);
        EXPECT_DOUBLE_EQ(horas(c.totalHoras), empleados);
    }
}

}  // namespace
}  // namespace labourtest
