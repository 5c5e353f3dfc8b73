// What each control report does as a report window: the main window's items it leaves after a
// deactivation, Esc, the kind of its preview, its printed page, and the menu items that open it.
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
#include "support/Pdf.h"

#include <QAction>
#include <QCoreApplication>
#include <QDateEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>
#include <QToolButton>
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
        W* w = open<W>();
        const QList<QDateEdit*> pickers = w->template findChildren<QDateEdit*>();
        for (QDateEdit* picker : pickers) typeDate(picker, kDay);
        auto* buscar = w->template findChild<QToolButton*>(QStringLiteral("cmbBuscar"));
        click(buscar ? buscar : w->template findChild<QToolButton*>(QStringLiteral("cmdBuscar")));
        return w;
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

class ControlMenuTest : public testsupport::ProgramDbTest {};

TEST_F(ControlMenuTest, TheReportItemsOpenTheirWindowsAndTheSummaryOpensByName) {
    loadControlDay(db());
    reports::registerStaffWindows(shell::registerWindow);
    {
        shell::MDIPrincipal mdi;
        mdi.resize(1366, 900);   // room for the reports that open at their own size
        mdi.show();
        mdi.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&mdi));
        const struct {
            const char* item;
            const char* window;
            const char* caption;
            bool maximised;
        } items[] = {{"mnuProRepCortesias", "RepCortesias", "Cortesias", false},
                     {"mnuGoldCard", "RepDetGoldCard", "Gold Card", true},
                     {"mnuRepAnulacion", "RepInfoAnulacion", "Informe de Anulaciones Diarias", true},
                     {"mnuRepProp", "RepPropinas", "Informe DetallADO de Propinas", true}};
        for (const auto& i : items) {
            SCOPED_TRACE(i.item);
            mdi.item(i.item)->trigger();
            QWidget* w = shell::openInstance(i.window);
            ASSERT_NE(w, nullptr);
            EXPECT_EQ(mdi.activeChild(), w);
            EXPECT_EQ(w->windowTitle(), i.caption);
            auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
            ASSERT_NE(sub, nullptr);
            EXPECT_EQ(sub->isMaximized(), i.maximised);
            mdi.item(i.item)->trigger();
            EXPECT_EQ(shell::openInstance(i.window), w);
        }
        QWidget* resumen = shell::openWindow(QStringLiteral("RepGoldCard"));
        ASSERT_NE(resumen, nullptr);
        EXPECT_EQ(resumen->windowTitle(), "Gold Card");
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    shell::clearRegistry();
}

}  // namespace
}  // namespace controltest
