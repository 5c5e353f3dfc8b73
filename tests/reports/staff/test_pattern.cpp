// What each control report does as a report window: the main window's items it leaves after a
// deactivation, Esc, the kind of its preview, its printed page; and the menu items that open the
// staff reports.
#include "ControlDay.h"

#include "forms/framework/Controls.h"
#include "forms/framework/WindowProtocol.h"
#include "grid/Grid.h"
#include "grid/GridPreview.h"
#include "reports/staff/Register.h"
#include "reports/staff/RepCortesias.h"
#include "reports/staff/RepDetGoldCard.h"
#include "reports/staff/RepGoldCard.h"
#include "reports/staff/RepInfoAnulacion.h"
#include "reports/staff/RepPropinas.h"
#include "shell/MDIPrincipal.h"
#include "shell/WindowRegistry.h"
#include "support/MenuWalk.h"
#include "support/Pdf.h"

#include <QDateEdit>
#include <QPointer>
#include <functional>

namespace controltest {
namespace {

using forms::ReportWindow;

class ControlPatternTest : public ControlTest {
protected:
    QString visibleButtons() const {
        QStringList on;
        for (int b : {10, 21, 20})
            if (main->toolButtonVisible(b)) on << QString::number(b);
        return on.join(u' ');
    }
    // Opens the window and searches the fixture day.
    template <class W>
    ReportWindow* searched() {
        W* w = nullptr;
        return searchPeriod(w, kDay, kDay);
    }

    struct Case {
        const char* name;
        std::function<ReportWindow*(ControlPatternTest*)> open;
        QString deactivationLeaves;   // of "10 21 20", still visible after another child's activation
        bool escCloses;
        bool swap;                    // the preview hides the grid
        bool gridViewOnActivation;
        QStringList printed;          // texts of the printed page
    };
    static const QList<Case>& cases();
};

const QList<ControlPatternTest::Case>& ControlPatternTest::cases() {
    static const QList<Case> list = {
        {"RepCortesias", [](ControlPatternTest* t) { return t->searched<reports::RepCortesias>(); }, "", false, false,
         false, {"KAVRO VARAZOVA", "INFORME DE CORTESIAS", "CLIENTE FRECUENTE", "$50.00"}},
        {"RepDetGoldCard", [](ControlPatternTest* t) { return t->searched<reports::RepDetGoldCard>(); }, "20", true,
         false, true, {"KAVRO VARAZOVA", "REPORTE DE GOLD CARD", "TOTAL GOLD CARD:", "Total(BETO):", "$40.00"}},
        {"RepGoldCard", [](ControlPatternTest* t) { return t->searched<reports::RepGoldCard>(); }, "20", true, false,
         true, {"KAVRO VARAZOVA", "REPORTE DE GOLD CARD", "Resumen de gold card", "TOTAL", "$40.00"}},
        {"RepInfoAnulacion", [](ControlPatternTest* t) { return t->searched<reports::RepInfoAnulacion>(); }, "", true,
         true, true, {"KAVRO VARAZOVA", "INFORME DE ANULACIONES", "Anulaciones Totales para", "$44.00"}},
        {"RepPropinas", [](ControlPatternTest* t) { return t->searched<reports::RepPropinas>(); }, "", true, true, true,
         {"KAVRO VARAZOVA", "INFORME DETALLADO DE PROPINAS", "Total:", "$154.50"}},
    };
    return list;
}

TEST_F(ControlPatternTest, ItemsEscAndPreviewOfEachWindow) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        QPointer<ReportWindow> w = c.open(this);
        EXPECT_EQ(visibleButtons(), "10 21 20");
        forms::callMember(w, "BotonPreview");
        EXPECT_TRUE(w->previewShown());
        EXPECT_EQ(w->preview()->grid(), w->grid());
        EXPECT_EQ(w->grid()->isHidden(), c.swap);

        auto* other = new QWidget;
        other->setAttribute(Qt::WA_DeleteOnClose);
        main->showChild(other);
        main->activate(other);
        wintest::settle();
        EXPECT_EQ(visibleButtons(), c.deactivationLeaves);
        main->activate(w);
        EXPECT_EQ(w->previewShown(), !c.gridViewOnActivation);
        forms::unloadWindow(other);
        wintest::settle();

        key(w->findChild<QDateEdit*>(), Qt::Key_Escape);
        EXPECT_EQ(w.isNull(), c.escCloses);
        if (w) forms::unloadWindow(w);
        wintest::settle();
        EXPECT_EQ(visibleButtons(), "");
    }
}

TEST_F(ControlPatternTest, EachWindowPrintsItsTitleAndAFigure) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        ReportWindow* w = c.open(this);
        const QString text = printedText(w);
        expectWholeTexts(w->grid());
        if (!testsupport::canReadPdfText()) GTEST_SKIP() << "pdftotext is not installed";
        for (const QString& t : c.printed) EXPECT_TRUE(text.contains(t)) << t.toStdString() << "\n" << text.toStdString();
        // The tips report prints no footer.
        EXPECT_EQ(text.contains("página 1 de"), QString(c.name) != "RepPropinas") << text.toStdString();
        forms::unloadWindow(w);
        wintest::settle();
    }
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
