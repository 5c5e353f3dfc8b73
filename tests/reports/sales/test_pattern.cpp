// What every sales report window does as a report window: the main window's items it shows and
// hides, Esc, the preview, the print settings, the printed PDF, and the menu items that open it.
#include "SalesDay.h"

#include "forms/framework/Controls.h"
#include "forms/framework/ReportData.h"
#include "forms/framework/WindowProtocol.h"
#include "grid/Grid.h"
#include "reports/sales/Register.h"
#include "reports/sales/RepCuentas.h"
#include "reports/sales/RepEspeciales.h"
#include "reports/sales/RepListadePrecios.h"
#include "reports/sales/RepPMIX.h"
#include "reports/sales/RepVentas.h"
#include "shell/MDIPrincipal.h"
#include "shell/WindowRegistry.h"
#include "support/MenuWalk.h"
#include "support/Pdf.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <algorithm>

namespace salestest {
namespace {

using forms::ReportWindow;

class PatternTest : public SalesTest {
protected:
    void SetUp() override {
        SalesTest::SetUp();
        reports::registerSalesWindows(shell::registerWindow);
    }
    static const QList<wintest::ReportCase>& cases();
};

const QList<wintest::ReportCase>& PatternTest::cases() {
    static const QList<wintest::ReportCase> list = {
        {.window = "RepVentas", .deactivationLeaves = "20", .escCloses = true,
         .previewHidesSheet = false, .sheetOnActivation = true,
         .printed = {"INFORME DE VENTAS", "VENTAS NETAS", "$264.50"}},
        {.window = "RepPMIX", .deactivationLeaves = "10 21 20", .escCloses = true,
         .previewHidesSheet = true, .sheetOnActivation = false, .printed = {"INFORME PMIX", "TACOS", "57.69%"}},
        {.window = "RepListadePrecios", .deactivationLeaves = "", .escCloses = false,
         .previewHidesSheet = false, .sheetOnActivation = false, .printed = {"LISTA DE PRECIOS", "TACOS", "$58.00"}},
        {.window = "RepEspeciales", .deactivationLeaves = "", .closeItem = true, .escCloses = false,
         .previewHidesSheet = false, .sheetOnActivation = false, .printed = {"REPORTE DE ESPECIALES", "TOTAL:"}},
        {.window = "RepCuentas", .deactivationLeaves = "", .escCloses = true,
         .previewHidesSheet = true, .sheetOnActivation = true},
        {.window = "RepPagos", .deactivationLeaves = "", .escCloses = true,
         .previewHidesSheet = true, .sheetOnActivation = true,
         .printed = {"INFORME DE DETALLES DE PAGO", "Total de Pagos", "$261.50"}},
        // Under its own title, with the period it lists.
        {.window = "RepListaPagos", .deactivationLeaves = "", .escCloses = false,
         .previewHidesSheet = false, .sheetOnActivation = false,
         .printed = {"LISTA DE PAGOS", forms::textoPeriodo(kDay, kDay), "TARJETA DE CREDITO", "$70.00"}},
    };
    return list;
}

TEST_F(PatternTest, ToolbarItemsFollowActivationDeactivationAndUnload) {
    for (const wintest::ReportCase& c : cases()) {
        SCOPED_TRACE(c.window);
        ReportWindow* w = openReport(c);
        ASSERT_NE(w, nullptr);
        expectOpened(c, w);

        QWidget* other = expectDeactivation(c);
        main->activate(w);
        EXPECT_EQ(reportButtons(), "10 21 20");

        // Closing it with toolbar button 10's command hides every item.
        forms::unloadWindow(w);
        wintest::settle();
        EXPECT_EQ(reportButtons(), "");
        EXPECT_FALSE(main->closeItemVisible());
        EXPECT_FALSE(main->printItemsVisible());
        forms::unloadWindow(other);
        wintest::settle();
    }
}

// From one report window to another the items stay shown; closing the one in the background
// leaves the active one's items alone.
TEST_F(PatternTest, SwitchingReportsKeepsTheItemsOfTheActiveOne) {
    auto* precios = open<reports::RepListadePrecios>();
    auto* especiales = open<reports::RepEspeciales>();
    EXPECT_EQ(reportButtons(), "10 21 20");
    EXPECT_TRUE(main->closeItemVisible());
    main->activate(precios);
    EXPECT_EQ(reportButtons(), "10 21 20");
    EXPECT_FALSE(main->closeItemVisible());   // the specials' "&Cerrar" went with them
    forms::unloadWindow(especiales);
    wintest::settle();
    EXPECT_EQ(reportButtons(), "10 21 20");
    forms::unloadWindow(precios);
    wintest::settle();
    EXPECT_EQ(reportButtons(), "");
}

TEST_F(PatternTest, EscClosesTheWindowsThatSaySoWhereverTheFocusIs) {
    for (const wintest::ReportCase& c : cases()) {
        SCOPED_TRACE(c.window);
        ReportWindow* w = openReport(c);
        ASSERT_NE(w, nullptr);
        expectEsc(c, w);
    }
}

TEST_F(PatternTest, PreviewLiesOverOrReplacesTheGridAndActivationMayReturnToTheGrid) {
    for (const wintest::ReportCase& c : cases()) {
        SCOPED_TRACE(c.window);
        ReportWindow* w = openReport(c);
        ASSERT_NE(w, nullptr);
        expectPreviewShown(c, w);

        QWidget* other = activateOtherChild();
        main->activate(w);
        EXPECT_EQ(w->previewShown(), !*c.sheetOnActivation);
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
    EXPECT_EQ(ventas->grid()->printOrientation(), grid::GridOrientation::Portrait);
    EXPECT_FALSE(ventas->grid()->showBorder());

    EXPECT_EQ(ReportWindow::footerFor(QDateTime(QDate(2007, 9, 12), QTime(14, 5, 33))),
              "/r12//" + QLocale().monthName(9) + "//2007 14:05:33 página /p de /pc");

    auto* precios = open<reports::RepListadePrecios>();
    forms::callMember(precios, "BotonPreview");   // as print: the whole header
    EXPECT_EQ(precios->grid()->printHeader(),
              "/c/fb1KAVRO VARAZOVA/fb0/n/n/c/fz\"18\"/fb1LISTA DE PRECIOS/fb0/n");
}

TEST_F(PatternTest, EachWindowPrintsAPdfWithItsTitleAndATotal) {
    for (const wintest::ReportCase& c : cases()) {
        if (c.printed.isEmpty()) continue;
        SCOPED_TRACE(c.window);
        ReportWindow* w = openReport(c);
        ASSERT_NE(w, nullptr);
        searchPeriod(w, kDay, kDay);
        // The PDF is named after the report (the payment list's grid has the courtesies' name).
        const QString text = expectPrintedPage(c, w);
        EXPECT_FALSE(text.contains("INFORME DE CORTESIAS")) << text.toStdString();   // none under the courtesies title
        forms::unloadWindow(w);
        wintest::settle();
    }
    if (!testsupport::canReadPdfText()) GTEST_SKIP() << "pdftotext is not installed";
}

// The date boxes take a date typed as a person types it, through real key events, on every kind
// of box: day, month and four-digit year ("dd/MM/yyyy") and the system's short date. What is
// typed goes into the box's parts in the order it shows them.
TEST_F(PatternTest, DateBoxesTakeTypedDates) {
    struct Typed {
        const char* name;
        QStringList parts;   // day, month, year as typed (placed in the box's order)
        QString between;     // typed between the parts
        int end;             // the key that ends the typing (0: none, the date is complete)
        QDate expected;      // null: refused with a message, the box keeps its date
    };
    const Typed typed[] = {
        {"eight digits", {"03", "12", "2026"}, "", 0, QDate(2026, 12, 3)},
        {"separators and a one-digit day", {"3", "12", "2026"}, "/", 0, QDate(2026, 12, 3)},
        {"other separators, one-digit day and month", {"3", "1", "2027"}, ".", 0, QDate(2027, 1, 3)},
        {"blanks between", {"03", "12", "2026"}, " ", 0, QDate(2026, 12, 3)},
        {"a two-digit year and Enter", {"03", "12", "26"}, "", Qt::Key_Enter, QDate(2026, 12, 3)},
        {"a two-digit year and Tab", {"03", "12", "26"}, "", Qt::Key_Tab, QDate(2026, 12, 3)},
        {"a leap day", {"29", "02", "2028"}, "", 0, QDate(2028, 2, 29)},
        {"a day that cannot be", {"31", "02", "2026"}, "", 0, QDate()},
        {"a month that cannot be", {"03", "13", "2026"}, "", 0, QDate()},
        {"no year", {"03", "12", ""}, "", Qt::Key_Return, QDate()},
        {"a three-digit year", {"03", "12", "202"}, "", Qt::Key_Tab, QDate()},
    };
    const auto digitsInOrder = [](QDateEdit* box, const QStringList& parts, const QString& between) {
        const QString f = box->displayFormat();
        QList<std::pair<qsizetype, QString>> placed = {
            {f.indexOf('d'), parts[0]}, {f.indexOf('M'), parts[1]}, {f.indexOf('y'), parts[2]}};
        std::sort(placed.begin(), placed.end());
        QStringList out;
        for (const auto& p : placed) out << p.second;
        return out.join(between);
    };
    auto* cuentas = open<reports::RepCuentas>();
    auto* pmix = open<reports::RepPMIX>();
    auto* especiales = open<reports::RepEspeciales>();
    for (QDateEdit* box : {cuentas->dtpFecha, pmix->dtpFecha, especiales->dtpFecha}) {
        SCOPED_TRACE(box->parentWidget()->parentWidget()->objectName().toStdString());
        // The year shows with its four digits, whatever the short form says.
        EXPECT_TRUE(box->displayFormat().contains("yyyy")) << box->displayFormat().toStdString();
        auto* text = box->findChild<QLineEdit*>();
        ASSERT_NE(text, nullptr);
        for (const Typed& t : typed) {
            SCOPED_TRACE(t.name);
            box->setDate(kDay);
            main->activate(box->parentWidget()->parentWidget());
            wintest::settle();
            // A click into the text (anywhere), then the digits.
            QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(text->width() - 4, text->height() / 2));
            QTest::keyClicks(box, digitsInOrder(box, t.parts, t.between));
            if (t.end) QTest::keyClick(box, Qt::Key(t.end));
            wintest::settle();
            const QStringList boxes = takeBoxes();
            if (t.expected.isValid()) {
                EXPECT_EQ(box->date(), t.expected);
                EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
                EXPECT_TRUE(text->text().contains(QString::number(t.expected.year()))) << text->text().toStdString();
            } else {
                EXPECT_EQ(box->date(), kDay);
                ASSERT_EQ(boxes.size(), 1);
                EXPECT_TRUE(boxes[0].startsWith("La fecha \"")) << boxes[0].toStdString();
                EXPECT_EQ(text->text(), QLocale().toString(kDay, box->displayFormat()));
            }
        }
    }

    // The keyboard reaches the boxes: the window opens with the focus in its first box, Tab goes
    // on to the next control, and from the sheet Tab leaves the sheet.
    auto* pagos = open<reports::RepCuentas>();
    EXPECT_EQ(QApplication::focusWidget(), pagos->dtpFecha);
    QTest::keyClick(pagos->dtpFecha, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), pagos->dtpFechaFin);
    pagos->grid()->setFocus();
    QWidget* inGrid = QApplication::focusWidget();
    QTest::keyClick(inGrid, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), inGrid);

    // A date typed and not yet ended is the one the search uses: the click on the search
    // button takes it first.
    pmix->dtpFecha->setDate(kDay);
    pmix->dtpFechaFin->setDate(kDay);
    main->activate(pmix);
    wintest::settle();
    pmix->dtpFecha->setFocus();
    QTest::keyClicks(pmix->dtpFecha, digitsInOrder(pmix->dtpFecha, {"04", "03", "07"}, ""));
    click(pmix->cmdBuscar);
    EXPECT_EQ(pmix->dtpFecha->date(), QDate(2007, 3, 4));
    EXPECT_EQ(pmix->grid()->text(5, 2), forms::textoPeriodo(QDate(2007, 3, 4), kDay));
}

class ReportMenuTest : public testsupport::ProgramDbTest {};

TEST_F(ReportMenuTest, TheReportItemsOpenTheirWindowsOnce) {
    loadSalesDay(db());
    reports::registerSalesWindows(shell::registerWindow);
    testsupport::expectMenuItemsOpenTheirWindowsOnce([this](shell::MDIPrincipal& mdi) {
        // The toolbar's print button prints the active report (the payments, opened last).
        setSetting(QStringLiteral("Printing/PdfFolder"), logFolder() + QStringLiteral("/../menu-pdf"));
        mdi.toolButton(20)->trigger();
        EXPECT_FALSE(static_cast<grid::Grid*>(shell::openInstance("RepPagos")->findChild<grid::Grid*>())
                         ->lastPrintFile()
                         .isEmpty());
    });
}

}  // namespace
}  // namespace salestest
