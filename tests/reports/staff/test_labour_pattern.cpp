// What the labour and sales-comparison windows do as report windows: how they open, the items
// another child's activation leaves, Esc, and the printed sheet (their menu items: test_pattern.cpp).
#include "LabourDays.h"

#include "forms/framework/Controls.h"
#include "forms/framework/ReportWindow.h"
#include "reports/staff/Register.h"
#include "shell/WindowRegistry.h"
#include "support/Pdf.h"

#include <QDateEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <algorithm>

namespace labourtest {
namespace {

struct Case {
    const char* window;
    bool maximised;
    bool escCloses;
    QString deactivationLeaves;   // the buttons (of "10 21 20") still shown after another child's activation
    QStringList printed;          // texts of the printed sheet of the fixture period
    QList<QStringList> lines = {};   // texts that stand together on one line of the first page
};

const Case kCases[] = {
    {"RepHoras", true, true, "10 21 20",
     {"DETALLE DE HORAS", "LOPEZ RUIZ ANA", "08:00:00"},
     // Ten columns on a portrait page: every one of them beside the first entry.
     {{"Entrada", "Empleado", "Departamento", "Hora Entrada", "Hora Salida", "Costo/Hora", "Num Horas", "Costo Total",
       "% Horas Trabajo", "% Costo Nomina"},
      {"101", "LOPEZ RUIZ ANA", "COCINA", "08:00:00", "12:00:00", "$60.00", "4.00", "$240.00", "22.22%", "25.00%"}}},
    {"RepResumenHoras", true, true, "20",
     {"RESUMEN DE HORAS", "COSTO TOTAL", "$960.00"}},
    {"RepOficialHoras", true, true, "20",
     {"REPORTE DE HORAS", "FIRMA DE CONFORMIDAD:", "18.00"}},
    {"RepCompEmpleado", true, true, "20",
     {"INFORME COMPARACION VENTAS", "LOPEZ RUIZ ANA", "$90.00"}},
    {"RepCompCategoria", true, true, "20",
     {"INFORME COMPARACION VENTAS", "TACOS", "$60.00"}},
    {"RepArticulosXEmpleado", false, false, "",
     {"INFORME ART. X EMPLEADO", "ALBERTO ZAMORA DIAZ"}},
};

class LabourPatternTest : public LabourTest {
protected:
    void SetUp() override {
        LabourTest::SetUp();
        reports::registerStaffWindows(shell::registerWindow);
    }
    void TearDown() override {
        LabourTest::TearDown();
        shell::clearRegistry();
    }
    forms::ReportWindow* abrir(const Case& c) {
        auto* w = static_cast<forms::ReportWindow*>(shell::openWindow(c.window));
        main->activate(w);
        wintest::settle();
        return w;
    }
    QString visibleButtons() const {
        QStringList on;
        for (int b : {10, 21, 20})
            if (main->toolButtonVisible(b)) on << QString::number(b);
        return on.join(u' ');
    }
};

TEST_F(LabourPatternTest, OpeningDeactivationAndEsc) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.window);
        QPointer<forms::ReportWindow> w = abrir(c);
        ASSERT_NE(w, nullptr);
        auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
        ASSERT_NE(sub, nullptr);
        EXPECT_EQ(sub->isMaximized(), c.maximised);
        EXPECT_EQ(visibleButtons(), "10 21 20");

        auto* other = new QWidget;
        other->setAttribute(Qt::WA_DeleteOnClose);
        main->showChild(other);
        main->activate(other);
        wintest::settle();
        EXPECT_EQ(visibleButtons(), c.deactivationLeaves);
        forms::unloadWindow(other);
        wintest::settle();

        main->activate(w);
        key(w->findChild<QDateEdit*>(), Qt::Key_Escape);   // the focus in a date picker
        EXPECT_EQ(w.isNull(), c.escCloses);
        if (w) forms::unloadWindow(w);
        wintest::settle();
    }
}

TEST_F(LabourPatternTest, EachWindowPrintsItsSheet) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.window);
        forms::ReportWindow* w = abrir(c);
        ASSERT_NE(w, nullptr);
        ASSERT_EQ(w->findChildren<QDateEdit*>().size(), 2);
        searchPeriod(w, kDia1, kDia2);
        const QString text = printedText(w);
        expectWholeTexts(w->grid());
        if (!testsupport::canReadPdfText()) GTEST_SKIP() << "pdftotext is not installed";
        EXPECT_TRUE(text.contains("KAVRO VARAZOVA"));
        for (const QString& t : c.printed) EXPECT_TRUE(text.contains(t)) << t.toStdString() << "\n" << text.toStdString();
        const QStringList pageLines = text.split(u'\n');
        for (const QStringList& together : c.lines) {
            const auto line = std::find_if(pageLines.begin(), pageLines.end(), [&](const QString& l) {
                return std::all_of(together.begin(), together.end(), [&](const QString& t) { return l.contains(t); });
            });
            EXPECT_NE(line, pageLines.end()) << together.join(" ").toStdString() << "\n" << text.toStdString();
        }
        forms::unloadWindow(w);
        wintest::settle();
    }
}

}  // namespace
}  // namespace labourtest
