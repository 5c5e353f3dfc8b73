// The sales and orders reports driven as a person drives them: Esc while typing a date, the print
// and preview commands pressed right after a date was typed, the preview against the printout, and
// a search that loses its connection.
#include "SalesDay.h"

#include "forms/framework/Controls.h"
#include "forms/framework/ReportWindow.h"
#include "reports/sales/RepCuentas.h"
#include "reports/sales/RepVentas.h"

#include <QDateEdit>
#include <QToolButton>
#include <functional>

namespace salestest {
namespace {

class PaperTest : public BillsTest {
protected:
    Report ventas() {
        auto* w = open<reports::RepVentas>();
        return {w, w->dtpFecha, w->dtpFechaFin, w->cmbBuscar};
    }
    Report cuentas() {
        auto* w = open<reports::RepCuentas>();
        return {w, w->dtpFecha, w->dtpFechaFin, w->cmdBuscar};
    }

    struct Case {
        const char* name;
        std::function<Report(PaperTest*)> open;
        QString dayFigure;     // a text of the fixture day's sheet
        QString laterFigure;   // a text of the sheet of 5 to 7 March, not of the 5th alone
    };
    static const Case kCases[];
};

const PaperTest::Case PaperTest::kCases[] = {
    {"RepVentas", [](PaperTest* t) { return t->ventas(); }, "$400.16", "$430.17"},
    {"RepCuentas", [](PaperTest* t) { return t->cuentas(); }, "$152.50", "$30.01"},
};

TEST_F(PaperTest, EscInADateBeingTypedDropsTheTypingAndKeepsTheWindow) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        expectEscDropsTypedDate(c.open(this));
    }
}

TEST_F(PaperTest, PrintAndPreviewAfterATypedDateSearchThatPeriodFirst) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const Report r = c.open(this);
        expectPaperFollowsTypedDate(r, kDay, kDay.addDays(2), c.laterFigure);
        forms::unloadWindow(r.window);
        wintest::settle();
    }
}

TEST_F(PaperTest, ThePreviewShowsThePrintedPages) {
    // Enough orders for several pages of the orders report.
    exec("INSERT INTO Comanda (ID_Comanda, ID_Empleado, Num_Mesa, Fecha_Apertura, Fecha_Cierre, Fecha_Trabajo, Control,"
         " CantHuespedes) SELECT n, 1, n % 40, '2007-03-05 12:00:00'::timestamp + n * interval '1 minute',"
         " '2007-03-05 12:30:00'::timestamp + n * interval '1 minute', '05032007', 1, 2 FROM generate_series(100, 229) n");
    exec("INSERT INTO Cuenta (ID_Comanda, Num_Cuenta, Total, Control) SELECT n, 1, n + 0.5, 1 FROM generate_series(100, 229) n");
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const Report r = c.open(this);
        search(r, kDay, kDay);
        expectPreviewIsPrintout(r.window);
        forms::unloadWindow(r.window);
        wintest::settle();
    }
}

TEST_F(PaperTest, ASearchThatLosesItsConnectionSaysSoAndPrintsNoEmptyReport) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const Report r = c.open(this);
        expectLostSearchSaysSo(r, kDay, kDay, c.dayFigure);
        forms::unloadWindow(r.window);
        wintest::settle();
    }
}

}  // namespace
}  // namespace salestest
