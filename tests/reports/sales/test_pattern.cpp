// What every sales report window does as a report window: the main window's items it shows and
// hides, Esc, the preview, the print settings, the printed PDF, and the menu items that open it.
#include "SalesDay.h"

#include "forms/framework/Controls.h"
#include "forms/framework/ReportData.h"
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
#include <QApplication>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>
#include <algorithm>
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
        {"RepListaPagos",   // under its own title, with the period it lists
         [this] {
             auto* w = open<reports::RepListaPagos>();
             typeDate(w->dtpFechaIni, kDay);
             typeDate(w->dtpFechaFin, kDay);
             click(w->cmbBuscar);
             return static_cast<ReportWindow*>(w);
         },
         {"KAVRO VARAZOVA", "LISTA DE PAGOS", forms::textoPeriodo(kDay, kDay), "TARJETA DE CREDITO", "$70.00"}},
    };
    for (const Print& p : prints) {
        SCOPED_TRACE(p.name);
        ReportWindow* w = p.search();
        const QString text = printedText(w);
        expectWholeTexts(w->grid());
        // The PDF is named after the report (the payment list's grid has the courtesies' name).
        EXPECT_TRUE(QFileInfo(w->grid()->lastPrintFile()).fileName().startsWith(QString::fromLatin1(p.name) + "_"))
            << w->grid()->lastPrintFile().toStdString();
        if (!testsupport::canReadPdfText()) GTEST_SKIP() << "pdftotext is not installed";
        for (const QString& t : p.texts) EXPECT_TRUE(text.contains(t)) << t.toStdString() << "\n" << text.toStdString();
        EXPECT_FALSE(text.contains("INFORME DE CORTESIAS")) << text.toStdString();   // none under the courtesies title
        EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("página 1 de \\d")))) << text.toStdString();
        forms::unloadWindow(w);
        wintest::settle();
    }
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
