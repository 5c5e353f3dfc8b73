// The courtesies report: the view's rows of the period, the type, seller and manager filters, the
// id boxes and their pick list.
#include "ControlDay.h"

#include "forms/framework/IdListBox.h"
#include "forms/framework/frmBusca_Emp.h"
#include "grid/Grid.h"
#include "reports/staff/RepCortesias.h"
#include "support/GridInput.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace controltest {
namespace {

// Each expected row is one grid row as sheet() returns it, its cells joined by "|". kLucia and
// kQueja share the type and the $50.00 amount but differ in seller and manager, so the seller and
// manager filters below can tell them apart.
const QString kLucia = "1|1|CORTESIA GERENCIA|$50.00|CLIENTE FRECUENTE|QUIROGA IBARRA TOMAS|ARREDONDO VELASCO LUCIA|2007.03.05|2|1";
const QString kCumple = "1|2|CUMPLEAÑOS|$20.00||QUIROGA IBARRA TOMAS||2007.03.05|2";   // no authorisation
const QString kQueja = "2|1|CORTESIA GERENCIA|$50.00|QUEJA|MESA LUNA RITA|GARCILASO MARISOL|2007.03.05|4|3";

class CortesiasTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        w = open<reports::RepCortesias>();
    }
    // Unlike the other report tests, sheet is called here with no second argument.
    QStringList buscar(const QDate& desde, const QDate& hasta) { return sheet(searchPeriod(w, desde, hasta)->grid()); }
    reports::RepCortesias* w = nullptr;
};

TEST_F(CortesiasTest, RowsOfThePeriodNarrowedByTypeSellerAndManager) {
    // The type combo starts on TODAS, so the first search has no filter on it.
    EXPECT_EQ(w->cmbCortesia->currentText(), "TODAS");
    // The courtesy of a cancelled line is no courtesy given.
    EXPECT_EQ(buscar(kDay, kDay), (QStringList{kLucia, kCumple, kQueja}));
    EXPECT_EQ(w->grid()->colHeaderText(4), "Monto");
    EXPECT_TRUE(w->grid()->isColHidden(2));
    testsupport::snap(w, QStringLiteral("RepCortesias"));

    struct Case {
        QString tipo, empleados, gerentes;
        QStringList rows;
    };
    // Every case sets all three filters, so no case keeps a filter left over from the one before
    // it. A row must pass every filter at once: employee 2 together with manager 3 gives nothing.
    const Case cases[] = {
        {"CUMPLEAÑOS", "", "", {kCumple}},
        {"TODAS", "4", "", {kQueja}},
        {"TODAS", "", "1,3", {kLucia, kQueja}},
        {"CORTESIA GERENCIA", "2,4", "3", {kQueja}},
        {"TODAS", "2", "3", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.tipo + " / " + c.empleados + " / " + c.gerentes).toStdString());
        choose(w->cmbCortesia, c.tipo);
        ids(w->txtEmpleado, c.empleados);
        ids(w->txtGerente, c.gerentes);
        EXPECT_EQ(buscar(kDay, kDay), c.rows);
    }

    // Other periods: across the month's end, and backwards.
    choose(w->cmbCortesia, "TODAS");
    ids(w->txtEmpleado, "");
    ids(w->txtGerente, "");
    EXPECT_EQ(buscar(QDate(2007, 2, 28), kDay).size(), 3);
    EXPECT_TRUE(buscar(kDay, kDay.addDays(-1)).isEmpty());
    // None of the searches above, including the backwards one, shows a message box.
    EXPECT_TRUE(takeBoxes().isEmpty());
}

TEST_F(CortesiasTest, IdBoxesTakeDigitsAndCommasAndAMalformedListIsRefusedWithAMessage) {
    QLineEdit* box = w->txtEmpleado->box();
    // The box drops letters, spaces and the minus sign as they are typed, so "2a, -4" is kept as
    // "2,4".
    type(box, "2a, -4");
    EXPECT_EQ(box->text(), "2,4");
    key(box, Qt::Key_Backspace);
    EXPECT_EQ(box->text(), "2,4");

    // "1,,3" is made only of digits and commas, so the box lets it through. The search then
    // refuses it: the grid stays empty, one message quotes the text, and no temporary table is
    // left.
    ids(w->txtGerente, "1,,3");
    EXPECT_EQ(buscar(kDay, kDay), QStringList());
    const QStringList shown = takeBoxes();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first().contains("1,,3")) << shown.first().toStdString();
    EXPECT_EQ(tempTables(), 0);
}

TEST_F(CortesiasTest, ThePickListFillsTheBoxAndCancellingEmptiesIt) {
    // The first lambda opens the pick list through the box's button; the second searches "MESA",
    // selects and accepts.
    wintest::withDialog<forms::frmBusca_Emp>([&] { click(w->txtEmpleado->button()); }, [](forms::frmBusca_Emp* d) {
        d->txtCriterio->setText("MESA");
        d->cmdBuscar->click();
        d->CmdSeleccionar->click();
        d->cmdAceptar->click();
    });
    // Both employees found by "MESA" go into the box, joined by a comma, and only kQueja belongs
    // to them.
    EXPECT_EQ(w->txtEmpleado->text(), "4,5");
    EXPECT_EQ(buscar(kDay, kDay), QStringList{kQueja});

    // Cancelling the pick list empties the box; it does not keep the ids it held before.
    wintest::withDialog<forms::frmBusca_Emp>([&] { click(w->txtEmpleado->button()); },
                                             [](forms::frmBusca_Emp* d) { d->cmdCancelar->click(); });
    EXPECT_EQ(w->txtEmpleado->text(), "");
}

}  // namespace
}  // namespace controltest
