// What each control report does as a report window: the main window's items it leaves after a
// deactivation, Esc, the kind of its preview, its printed page; and the menu items that open the
// staff reports.
#include "ControlDay.h"

#include "forms/framework/Controls.h"
#include "forms/framework/ReportWindow.h"
#include "forms/framework/WindowProtocol.h"
#include "reports/staff/Register.h"
#include "shell/MDIPrincipal.h"
#include "shell/WindowRegistry.h"
#include "support/MenuWalk.h"
#include "support/Pdf.h"

namespace controltest {
namespace {

using forms::ReportWindow;

class ControlPatternTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        reports::registerStaffWindows(shell::registerWindow);
    }
    // Opens the window and searches the fixture day.
    ReportWindow* searched(const wintest::ReportCase& c) {
        ReportWindow* w = openReport(c);
        if (w) searchPeriod(w, kDay, kDay);
        return w;
    }
};

const wintest::ReportCase kCases[] = {
    {.window = "RepCortesias", .deactivationLeaves = "", .escCloses = false, .previewHidesSheet = false,
     .sheetOnActivation = false, .printed = {"INFORME DE CORTESIAS", "CLIENTE FRECUENTE", "$50.00"}},
    {.window = "RepDetGoldCard", .deactivationLeaves = "20", .escCloses = true, .previewHidesSheet = false,
     .sheetOnActivation = true, .printed = {"REPORTE DE GOLD CARD", "TOTAL GOLD CARD:", "Total(BETO):", "$40.00"}},
    {.window = "RepGoldCard", .deactivationLeaves = "20", .escCloses = true, .previewHidesSheet = false,
     .sheetOnActivation = true, .printed = {"REPORTE DE GOLD CARD", "Resumen de gold card", "TOTAL", "$40.00"}},
    {.window = "RepInfoAnulacion", .deactivationLeaves = "", .escCloses = true, .previewHidesSheet = true,
     .sheetOnActivation = true, .printed = {"INFORME DE ANULACIONES", "Anulaciones Totales para", "$44.00"}},
    // The tips report prints no footer.
    {.window = "RepPropinas", .deactivationLeaves = "", .escCloses = true, .previewHidesSheet = true,
     .sheetOnActivation = true, .printed = {"INFORME DETALLADO DE PROPINAS", "Total:", "$154.50"}, .footer = false},
};

TEST_F(ControlPatternTest, ItemsEscAndPreviewOfEachWindow) {
    for (const wintest::ReportCase& c : kCases) {
        SCOPED_TRACE(c.window);
        ReportWindow* w = searched(c);
        ASSERT_NE(w, nullptr);
        expectOpened(c, w);
        expectPreviewShown(c, w);

        QWidget* other = expectDeactivation(c);
        main->activate(w);
        EXPECT_EQ(w->previewShown(), !*c.sheetOnActivation);
        forms::unloadWindow(other);
        wintest::settle();

        expectEsc(c, w);
        EXPECT_EQ(reportButtons(), "");
    }
}

TEST_F(ControlPatternTest, EachWindowPrintsItsTitleAndAFigure) {
    for (const wintest::ReportCase& c : kCases) {
        SCOPED_TRACE(c.window);
        ReportWindow* w = searched(c);
        ASSERT_NE(w, nullptr);
        expectPrintedPage(c, w);
        forms::unloadWindow(w);
        wintest::settle();
    }
    if (!testsupport::canReadPdfText()) GTEST_SKIP() << "pdftotext is not installed";
}

// The authorisations and card links go with their courtesies and bills when every sale is deleted,
// so that a new sale never inherits them.
TEST_F(ControlPatternTest, DeletingEverySaleTakesTheAuthorisationsAndCardBillsWithIt) {
    ASSERT_GT(count("Cortesia_Autorizacion"), 0);
    ASSERT_GT(count("ClienteXCuenta"), 0);
    exec("SELECT Borrar_Comanda('010106', 1)");
    EXPECT_EQ(count("Cortesia_Autorizacion"), 0);
    EXPECT_EQ(count("ClienteXCuenta"), 0);
    EXPECT_EQ(count("Cliente"), 3);
}

// Every control, labour and sales-comparison report opens from its menu item; the gold card
// summary, without an item, opens by its name.
class StaffMenuTest : public testsupport::ProgramDbTest {};

TEST_F(StaffMenuTest, TheReportItemsOpenTheirWindowsOnceAndTheSummaryOpensByName) {
    loadControlDay(db());
    reports::registerStaffWindows(shell::registerWindow);
    testsupport::expectMenuItemsOpenTheirWindowsOnce([](shell::MDIPrincipal&) {
        QWidget* resumen = shell::openWindow(QStringLiteral("RepGoldCard"));
        ASSERT_NE(resumen, nullptr);
        EXPECT_EQ(resumen->windowTitle(), "Gold Card");
    });
}

}  // namespace
}  // namespace controltest
