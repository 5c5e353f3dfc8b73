// Articles per employee: products and modifiers per employee, the product list typed, picked or
// malformed, the frozen title rows and the File menu items the window shows.
#include "LabourDays.h"

#include "forms/framework/Controls.h"
#include "forms/framework/IdListBox.h"
#include "forms/framework/frmBusca_Prod.h"
#include "grid/Grid.h"
#include "reports/staff/RepArticulosXEmpleado.h"
#include "support/GridInput.h"
#include "support/Pdf.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace labourtest {
namespace {

class RepArticulosXEmpleadoTest : public LabourTest {
protected:
    void SetUp() override {
        LabourTest::SetUp();
        w = open<reports::RepArticulosXEmpleado>();
        typeDate(w->dtpFechaIni, kDia1);
        typeDate(w->dtpFechaFin, kDia2);
    }
    QStringList buscar() {
        click(w->cmbBuscar);
        return sheet(w->grid(), 5);
    }
    reports::RepArticulosXEmpleado* w = nullptr;
};

TEST_F(RepArticulosXEmpleadoTest, ProductsAndModifiersPerEmployee) {
    EXPECT_TRUE(w->chkModificadores->isChecked());
    EXPECT_EQ(buscar(), (QStringList{
                            "4|ALBERTO ZAMORA DIAZ|10|REFRESCO|1",
                            "1|ANA LOPEZ RUIZ|10|REFRESCO|2",
                            "1|ANA LOPEZ RUIZ|20|TACOS|1",
                            "1|ANA LOPEZ RUIZ|1|EXTRA QUESO|1",   // a modifier's id beside the products'
                            "1|ANA LOPEZ RUIZ|2|SIN CEBOLLA|1",
                            "2|JUAN PEREZ SOLIS|30|SOPA|1",       // the voided line and its modifier: not counted
                            "3|JUAN PEREZ SOLIS|20|TACOS|1",
                            "3|JUAN PEREZ SOLIS|1|EXTRA QUESO|1",
                        }));
    EXPECT_EQ(sheet(w->grid(), 1).mid(0, 4),
              (QStringList{"|INFORME ART. X EMPLEADO", "|31/03/2007-01/04/2007", "",
                           "ID|Empleado|Producto|Nombre Producto|Cantidad"}));
    EXPECT_EQ(w->grid()->frozenRows(), 4);
    EXPECT_EQ(w->grid()->spanAt(2, 1).col2, 4);
    testsupport::snap(w, QStringLiteral("RepArticulosXEmpleado"));

    // A typed list limits the products; the modifiers of every line stay.
    type(w->txtProductos, "20,30");
    EXPECT_EQ(buscar(), (QStringList{
                            "1|ANA LOPEZ RUIZ|20|TACOS|1",
                            "1|ANA LOPEZ RUIZ|1|EXTRA QUESO|1",
                            "1|ANA LOPEZ RUIZ|2|SIN CEBOLLA|1",
                            "2|JUAN PEREZ SOLIS|30|SOPA|1",
                            "3|JUAN PEREZ SOLIS|20|TACOS|1",
                            "3|JUAN PEREZ SOLIS|1|EXTRA QUESO|1",
                        }));
    click(w->chkModificadores);
    EXPECT_EQ(buscar(), (QStringList{"1|ANA LOPEZ RUIZ|20|TACOS|1", "2|JUAN PEREZ SOLIS|30|SOPA|1",
                                     "3|JUAN PEREZ SOLIS|20|TACOS|1"}));

    // The first of April alone; then a period without sales: the title rows alone.
    typeDate(w->dtpFechaIni, kDia2);
    EXPECT_EQ(buscar(), (QStringList{"3|JUAN PEREZ SOLIS|20|TACOS|1"}));
    typeDate(w->dtpFechaIni, QDate(2007, 5, 2));
    EXPECT_TRUE(buscar().isEmpty());
    EXPECT_EQ(w->grid()->maxRows(), 4);
    EXPECT_TRUE(takeBoxes().isEmpty());
}

TEST_F(RepArticulosXEmpleadoTest, TheProductListPickedOrMalformed) {
    buscar();
    const QStringList before = sheet(w->grid());

    // A list the box lets through but that is no list of ids: told, nothing searched.
    type(w->txtProductos, "20,,30");
    click(w->cmbBuscar);
    ASSERT_EQ(takeBoxes().size(), 1);
    EXPECT_EQ(sheet(w->grid()), before);

    // "..." replaces it with the picked products; cancelling empties the box.
    wintest::withDialog<forms::frmBusca_Prod>([&] { click(w->cmdBuscarProd); }, [](forms::frmBusca_Prod* d) {
        d->cmdBuscar->click();
        d->sprProductos->setRowSelected(wintest::rowOf(d->sprProductos, 1, "10"), true);
        d->cmdAceptar->click();
    });
    EXPECT_EQ(w->txtProductos->text(), "10");
    click(w->chkModificadores);
    EXPECT_EQ(buscar(), (QStringList{"4|ALBERTO ZAMORA DIAZ|10|REFRESCO|1", "1|ANA LOPEZ RUIZ|10|REFRESCO|2"}));
    wintest::withDialog<forms::frmBusca_Prod>([&] { click(w->cmdBuscarProd); },
                                              [](forms::frmBusca_Prod* d) { d->cmdCancelar->click(); });
    EXPECT_TRUE(w->txtProductos->text().isEmpty());
}

TEST_F(RepArticulosXEmpleadoTest, TheFileMenuItemsAndThePrintedSheet) {
    EXPECT_TRUE(main->printItemsVisible());
    EXPECT_TRUE(main->closeItemVisible());
    buscar();
    const QString printed = printedText(w);
    if (testsupport::canReadPdfText()) {
        EXPECT_TRUE(printed.contains("KAVRO VARAZOVA"));
        EXPECT_TRUE(printed.contains("INFORME ART. X EMPLEADO"));
        EXPECT_TRUE(printed.contains("SIN CEBOLLA"));
    }
    forms::unloadWindow(w);
    wintest::settle();
    EXPECT_FALSE(main->printItemsVisible());
    EXPECT_FALSE(main->closeItemVisible());
}

}  // namespace
}  // namespace labourtest
