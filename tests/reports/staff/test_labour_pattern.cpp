// What the labour and sales-comparison windows do as report windows: how they open, the items
// another child's activation leaves, Esc, and the printed sheet (their menu items: test_pattern.cpp).
#include "LabourDays.h"

#include "forms/framework/Controls.h"
#include "forms/framework/ReportWindow.h"
#include "reports/staff/Register.h"
#include "shell/WindowRegistry.h"
#include "support/Pdf.h"

#include <QDateEdit>

namespace labourtest {
namespace {

// There is one case per labour and sales-comparison window. RepArticulosXEmpleado stands apart: it
// is not maximised, a deactivation leaves no items, it shows the close and print items, and Esc
// does not close it.
const wintest::ReportCase kCases[] = {
    {.window = "RepHoras", .maximised = true, .deactivationLeaves = "10 21 20", .escCloses = true,
     .printed = {"DETALLE DE HORAS", "LOPEZ RUIZ ANA", "08:00:00"},
     // Ten columns on a portrait page: every one of them beside the first entry.
     .lines = {{"Entrada", "Empleado", "Departamento", "Hora Entrada", "Hora Salida", "Costo/Hora", "Num Horas",
                "Costo Total", "% Horas Trabajo", "% Costo Nomina"},
               {"101", "LOPEZ RUIZ ANA", "COCINA", "08:00:00", "12:00:00", "$60.00", "4.00", "$240.00", "22.22%",
                "25.00%"}}},
    {.window = "RepResumenHoras", .maximised = true, .deactivationLeaves = "20", .escCloses = true,
     .printed = {"RESUMEN DE HORAS", "COSTO TOTAL", "$960.00"}},
    {.window = "RepOficialHoras", .maximised = true, .deactivationLeaves = "20", .escCloses = true,
     .printed = {"REPORTE DE HORAS", "FIRMA DE CONFORMIDAD:", "18.00"}},
    {.window = "RepCompEmpleado", .maximised = true, .deactivationLeaves = "20", .escCloses = true,
     .printed = {"INFORME COMPARACION VENTAS", "LOPEZ RUIZ ANA", "$90.00"}},
    {.window = "RepCompCategoria", .maximised = true, .deactivationLeaves = "20", .escCloses = true,
     .printed = {"INFORME COMPARACION VENTAS", "TACOS", "$60.00"}},
    {.window = "RepArticulosXEmpleado", .maximised = false, .deactivationLeaves = "", .closeItem = true,
     .printItems = true, .escCloses = false,
     .printed = {"INFORME ART. X EMPLEADO", "ALBERTO ZAMORA DIAZ"}},
};

class LabourPatternTest : public LabourTest {
protected:
    void SetUp() override {
        LabourTest::SetUp();
        reports::registerStaffWindows(shell::registerWindow);
    }
};

TEST_F(LabourPatternTest, OpeningDeactivationAndEsc) {
    for (const wintest::ReportCase& c : kCases) {
        SCOPED_TRACE(c.window);
        forms::ReportWindow* w = openReport(c);
        ASSERT_NE(w, nullptr);
        expectOpened(c, w);

        QWidget* other = expectDeactivation(c);
        // The other child is unloaded and the events settle before the report is activated again,
        // so Esc is checked on the report alone.
        forms::unloadWindow(other);
        wintest::settle();

        main->activate(w);
        expectEsc(c, w);   // the focus in a date picker
    }
}

TEST_F(LabourPatternTest, EachWindowPrintsItsSheet) {
    for (const wintest::ReportCase& c : kCases) {
        SCOPED_TRACE(c.window);
        forms::ReportWindow* w = openReport(c);
        ASSERT_NE(w, nullptr);
        // The search covers the two fixture days, 31 March and 1 April. It leaves out 2 April's
        // clock-in entry and order.
        ASSERT_EQ(w->findChildren<QDateEdit*>().size(), 2);
        searchPeriod(w, kDia1, kDia2);
        expectPrintedPage(c, w);
        // Each window is unloaded before the next one opens, so only one report is open while its
        // page prints.
        forms::unloadWindow(w);
        wintest::settle();
    }
    // The skip comes after the loop, so where pdftotext is missing every window has still been
    // opened, searched and printed.
    if (!testsupport::canReadPdfText()) GTEST_SKIP() << "pdftotext is not installed";
}

}  // namespace
}  // namespace labourtest
