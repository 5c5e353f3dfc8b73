// What every sales report window does as a report window: the main window's items it shows and
// hides, Esc, the preview, the print settings, the printed PDF, and the menu items that open it.
#include "SalesDay.h"

#include "forms/framework/Controls.h"
#include "forms/framework/WindowProtocol.h"
#include "platform/Grid.h"
#include "platform/GridPreview.h"
#include "reports/sales/Register.h"
#include "reports/sales/RepCuentas.h"
#include "reports/sales/RepEspeciales.h"
#include "reports/sales/RepListaPagos.h"
#include "reports/sales/RepListadePrecios.h"
#include "reports/sales/RepPMIX.h"
#include "reports/sales/RepPagos.h"
#include "reports/sales/RepVentas.h"
#include "shell/MDIPrincipal.h"
#include "shell/WindowRegistry.h"
#include "support/Pdf.h"

#include <QAction>
#include <QCoreApplication>
#include <QDateEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>
#include <functional>

namespace salestest {
namespace {

using forms::ReportWindow;

struct Case {
    const char* name;
    std::function<ReportWindow*(SalesTest*)> open;
    QString deactivationLeaves;   // the buttons (of "10 21 20") still visible after another child's activation
    bool closeItem;               // File > "&Cerrar" shown with the buttons
    bool escCloses;
    bool swap;                    // the preview hides the grid
    bool gridViewOnActivation;
};

class PatternTest : public SalesTest {
public:
    template <class W>
    W* openWindow() { return open<W>(); }

protected:
    QString visibleButtons() const {
        QStringList on;
        for (int b : {10, 21, 20})
            if (main->toolButtonVisible(b)) on << QString::number(b);
        return on.join(u' ');
    }
    // Another child becomes the active window.
    QWidget* otherChild() {
        auto* other = new QWidget;
        other->setAttribute(Qt::WA_DeleteOnClose);
        main->showChild(other);
        main->activate(other);
        wintest::settle();
        return other;
    }
};

const Case kCases[] = {
    {"RepVentas", [](SalesTest* t) -> ReportWindow* { return static_cast<PatternTest*>(t)->openWindow<reports::RepVentas>(); },
     "20", false, true, false, true},
    {"RepPMIX", [](SalesTest* t) -> ReportWindow* { return static_cast<PatternTest*>(t)->openWindow<reports::RepPMIX>(); },
     "10 21 20", false, true, true, false},
    {"RepListadePrecios",
     [](SalesTest* t) -> ReportWindow* { return static_cast<PatternTest*>(t)->openWindow<reports::RepListadePrecios>(); },
     "", false, false, false, false},
    {"RepEspeciales",
     [](SalesTest* t) -> ReportWindow* { return static_cast<PatternTest*>(t)->openWindow<reports::RepEspeciales>(); },
     "", true, false, false, false},
    {"RepCuentas", [](SalesTest* t) -> ReportWindow* { return static_cast<PatternTest*>(t)->openWindow<reports::RepCuentas>(); },
     "", false, true, true, true},
    {"RepPagos", [](SalesTest* t) -> ReportWindow* { return static_cast<PatternTest*>(t)->openWindow<reports::RepPagos>(); },
     "", false, true, true, true},
    {"RepListaPagos",
     [](SalesTest* t) -> ReportWindow* { return static_cast<PatternTest*>(t)->openWindow<reports::RepListaPagos>(); },
     "", false, false, false, false},
};

TEST_F(PatternTest, ToolbarItemsFollowActivationDeactivationAndUnload) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        ReportWindow* w = c.open(this);
        EXPECT_EQ(visibleButtons(), "10 21 20");
        EXPECT_EQ(main->closeItemVisible(), c.closeItem);
        EXPECT_FALSE(main->printItemsVisible());

        QWidget* other = otherChild();
        EXPECT_EQ(visibleButtons(), c.deactivationLeaves);
        EXPECT_FALSE(main->closeItemVisible());
        main->activate(w);
        EXPECT_EQ(visibleButtons(), "10 21 20");

        // Closing it with toolbar button 10's command hides every item.
        forms::unloadWindow(w);
        wintest::settle();
        EXPECT_EQ(visibleButtons(), "");
        EXPECT_FALSE(main->closeItemVisible());
        forms::unloadWindow(other);
        wintest::settle();
    }
}

// From one report window to another the items stay shown; closing the one in the background
// leaves the active one's items alone.
TEST_F(PatternTest, SwitchingReportsKeepsTheItemsOfTheActiveOne) {
    auto* precios = open<reports::RepListadePrecios>();
    auto* especiales = open<reports::RepEspeciales>();
    EXPECT_EQ(visibleButtons(), "10 21 20");
    EXPECT_TRUE(main->closeItemVisible());
    main->activate(precios);
    EXPECT_EQ(visibleButtons(), "10 21 20");
    EXPECT_FALSE(main->closeItemVisible());   // the specials' "&Cerrar" went with them
    forms::unloadWindow(especiales);
    wintest::settle();
    EXPECT_EQ(visibleButtons(), "10 21 20");
    forms::unloadWindow(precios);
    wintest::settle();
    EXPECT_EQ(visibleButtons(), "");
}

TEST_F(PatternTest, EscClosesTheWindowsThatSaySoWhereverTheFocusIs) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        QPointer<ReportWindow> w = c.open(this);
        QWidget* focus = w->findChild<QDateEdit*>();
        if (!focus) focus = w->grid();
        key(focus, Qt::Key_Escape);
        EXPECT_EQ(w.isNull(), c.escCloses);
        if (w) forms::unloadWindow(w);
        wintest::settle();
    }
}

TEST_F(PatternTest, PreviewLiesOverOrReplacesTheGridAndActivationMayReturnToTheGrid) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        ReportWindow* w = c.open(this);
        EXPECT_FALSE(w->previewShown());
        forms::callMember(w, "BotonPreview");
        EXPECT_TRUE(w->previewShown());
        EXPECT_EQ(w->preview()->grid(), w->grid());
        EXPECT_EQ(w->grid()->isHidden(), c.swap);

        QWidget* other = otherChild();
        main->activate(w);
        EXPECT_EQ(w->previewShown(), !c.gridViewOnActivation);
        if (w->previewShown()) forms::callMember(w, "BotonPreview");
        EXPECT_FALSE(w->previewShown());
        EXPECT_FALSE(w->grid()->isHidden());
        forms::unloadWindow(w);
        forms::unloadWindow(other);
        wintest::settle();
    }
}

TEST_F(PatternTest, PrintSettingsCarryTheProductLineOnceAndTheFooterOfTheLastCommand) {
    auto* ventas = open<reports::RepVentas>();
    // A preview before any print shows pages without header and footer.
    forms::callMember(ventas, "BotonPreview");
    EXPECT_TRUE(ventas->grid()->printHeader().isEmpty());
    EXPECT_TRUE(ventas->grid()->printFooter().isEmpty());
    EXPECT_EQ(ventas->grid()->printMarginLeft(), 350);
    printedText(ventas);
    printedText(ventas);
    EXPECT_EQ(ventas->grid()->printHeader(), "/c/fb1KAVRO VARAZOVA/fb0");
    EXPECT_TRUE(ventas->grid()->printFooter().startsWith("/r"));
    EXPECT_TRUE(ventas->grid()->printFooter().endsWith(" página /p de /pc"));
    EXPECT_EQ(ventas->grid()->printMarginTop(), 100);
    EXPECT_EQ(ventas->grid()->printOrientation(), platform::GridOrientation::Portrait);
    EXPECT_FALSE(ventas->grid()->showBorder());

    EXPECT_EQ(ReportWindow::footerFor(QDateTime(QDate(2007, 9, 12), QTime(14, 5, 33))),
              "/r12//" + QLocale().monthName(9) + "//2007 14:05:33 página /p de /pc");

    auto* precios = open<reports::RepListadePrecios>();
    forms::callMember(precios, "BotonPreview");   // as print: the whole header
    EXPECT_EQ(precios->grid()->printHeader(),
              "/c/fb1KAVRO VARAZOVA/fb0/n/n/c/fz\"18\"/fb1LISTA DE PRECIOS/fb0/n");
}

TEST_F(PatternTest, EachWindowPrintsAPdfWithItsTitleAndATotal) {
    struct Print {
        const char* name;
        std::function<ReportWindow*()> search;
        QStringList texts;
    };
    const Print prints[] = {
        {"RepVentas",
         [this] {
             auto* w = open<reports::RepVentas>();
             typeDate(w->dtpFecha, kDay);
             typeDate(w->dtpFechaFin, kDay);
             click(w->cmbBuscar);
             return static_cast<ReportWindow*>(w);
         },
         {"KAVRO VARAZOVA", "INFORME DE VENTAS", "VENTAS NETAS", "$264.50"}},
        {"RepPMIX",
         [this] {
             auto* w = open<reports::RepPMIX>();
             typeDate(w->dtpFecha, kDay);
             typeDate(w->dtpFechaFin, kDay);
             click(w->cmdBuscar);
             return static_cast<ReportWindow*>(w);
         },
         {"KAVRO VARAZOVA", "INFORME PMIX", "TACOS", "57.69%"}},
        {"RepListadePrecios",
         [this] {
             auto* w = open<reports::RepListadePrecios>();
             click(w->cmbBuscar);
             return static_cast<ReportWindow*>(w);
         },
         {"KAVRO VARAZOVA", "LISTA DE PRECIOS", "TACOS", "$58.00"}},
        {"RepEspeciales",
         [this] {
             auto* w = open<reports::RepEspeciales>();
             typeDate(w->dtpFecha, kDay);
             click(w->cmdBuscar);
             return static_cast<ReportWindow*>(w);
         },
         {"KAVRO VARAZOVA", "REPORTE DE ESPECIALES", "TOTAL:"}},
        {"RepPagos",
         [this] {
             auto* w = open<reports::RepPagos>();
             typeDate(w->dtpFecha, kDay);
             typeDate(w->dtpFechaFin, kDay);
             click(w->cmbBuscar);
             return static_cast<ReportWindow*>(w);
         },
         {"KAVRO VARAZOVA", "INFORME DE DETALLES DE PAGO", "Total de Pagos", "$261.50"}},
        {"RepListaPagos",   // under the title of the courtesies report
         [this] {
             auto* w = open<reports::RepListaPagos>();
             typeDate(w->dtpFechaIni, kDay);
             typeDate(w->dtpFechaFin, kDay);
             click(w->cmbBuscar);
             return static_cast<ReportWindow*>(w);
         },
         {"KAVRO VARAZOVA", "INFORME DE CORTESIAS", "TARJETA DE CREDITO", "$70.00"}},
    };
    for (const Print& p : prints) {
        SCOPED_TRACE(p.name);
        ReportWindow* w = p.search();
        const QString text = printedText(w);
        expectWholeTexts(w->grid());
        if (!testsupport::canReadPdfText()) GTEST_SKIP() << "pdftotext is not installed";
        for (const QString& t : p.texts) EXPECT_TRUE(text.contains(t)) << t.toStdString() << "\n" << text.toStdString();
        EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("página 1 de \\d")))) << text.toStdString();
        forms::unloadWindow(w);
        wintest::settle();
    }
}

class ReportMenuTest : public testsupport::ProgramDbTest {};

TEST_F(ReportMenuTest, TheReportItemsOpenTheirWindowsOnce) {
    loadSalesDay(db());
    reports::registerSalesWindows(shell::registerWindow);
    {
        shell::MDIPrincipal mdi;
        mdi.show();
        mdi.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&mdi));
        const struct {
            const char* item;
            const char* window;
            const char* caption;
        } items[] = {{"mnuRepVentas", "RepVentas", "Reporte de ventas"},
                     {"mnuRepPMIX", "RepPMIX", "Informe PMIX - Todos Terminales"},
                     {"mnuProRepLista", "RepListadePrecios", "Lista de precios"},
                     {"mnuProRepEspeciales", "RepEspeciales", "Reporte de especiales"},
                     {"mnuProRepCuentas", "RepCuentas", "Reporte de Cuentas por Comanda"},
                     {"mnuRepDetPagos", "RepListaPagos", "Lista de pagos"},
                     {"mnuRepPagos", "RepPagos", "Informe de Detalles de Pago(Pago)"}};
        for (const auto& i : items) {
            mdi.item(i.item)->trigger();
            QWidget* w = shell::openInstance(i.window);
            ASSERT_NE(w, nullptr) << i.item;
            EXPECT_EQ(mdi.activeChild(), w);
            EXPECT_EQ(w->windowTitle(), i.caption);
            EXPECT_TRUE(mdi.toolButton(20)->isVisible()) << i.item;
            if (w->objectName() == "RepVentas" || w->objectName() == "RepPagos") {   // these open maximised
                auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
                ASSERT_NE(sub, nullptr);
                EXPECT_TRUE(sub->isMaximized());
            }
            mdi.item(i.item)->trigger();
            EXPECT_EQ(shell::openInstance(i.window), w);
        }
        // The toolbar's print button prints the active report (the payments, opened last).
        setSetting(QStringLiteral("Printing/PdfFolder"), logFolder() + QStringLiteral("/../menu-pdf"));
        mdi.toolButton(20)->trigger();
        EXPECT_FALSE(static_cast<platform::Grid*>(shell::openInstance("RepPagos")->findChild<platform::Grid*>())
                         ->lastPrintFile()
                         .isEmpty());
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    shell::clearRegistry();
}

}  // namespace
}  // namespace salestest
