// The price list and the weekly specials.
#include "SalesDay.h"

#include "grid/Grid.h"
#include "reports/sales/RepEspeciales.h"
#include "reports/sales/RepListadePrecios.h"

#include <QComboBox>
#include <QDateEdit>
#include <QToolButton>

namespace salestest {
namespace {

class PreciosTest : public SalesTest {};

TEST_F(PreciosTest, ActiveProductsOfTheMenuWithEachTaxInForce) {
    auto* w = open<reports::RepListadePrecios>();
    EXPECT_EQ(w->cmbMenu->currentText(), "GENERAL");
    EXPECT_EQ(w->cmbCategoria->currentText(), "TODAS");
    click(w->cmbBuscar);
    // IVA's rate without an end date is in force; ISH is not active; CAFE is suspended. The sale
    // price is rounded half away from zero (10.005 -> 10.01). A product with two taxes has a row
    // for each.
    EXPECT_EQ(sheet(w->grid()), (QStringList{
                                    "40|AGUA|$10.01|$0.00|$10.01",
                                    "30|PAY|$30.00|$4.80|$34.80",
                                    "10|REFRESCO|$20.00|$1.60|$21.60",
                                    "10|REFRESCO|$20.00|$3.20|$23.20",
                                    "20|TACOS|$50.00|$8.00|$58.00",
                                }));
    EXPECT_EQ(w->grid()->colHeaderText(5), "Precio venta");
    testsupport::snap(w, QStringLiteral("RepListadePrecios"));

    choose(w->cmbMenu, QStringLiteral("TERRAZA"));
    click(w->cmbBuscar);
    EXPECT_EQ(sheet(w->grid()), (QStringList{"20|TACOS|$55.00|$8.80|$63.80"}));

    choose(w->cmbMenu, QStringLiteral("GENERAL"));
    choose(w->cmbCategoria, QStringLiteral("POSTRE'S"));
    click(w->cmbBuscar);
    EXPECT_EQ(sheet(w->grid()), (QStringList{"30|PAY|$30.00|$4.80|$34.80"}));
    EXPECT_EQ(tempTables(), 0);
    EXPECT_TRUE(takeBoxes().isEmpty());
}

TEST_F(PreciosTest, WithoutMenusTheSearchSaysSo) {
    exec("DELETE FROM PreciosXMenu");
    exec("DELETE FROM Menu");
    auto* w = open<reports::RepListadePrecios>();
    EXPECT_EQ(w->cmbMenu->count(), 0);
    click(w->cmbBuscar);
    EXPECT_EQ(takeBoxes(), QStringList{"No hay ningún menú para mostrar su lista de precios"});
    EXPECT_EQ(w->grid()->maxRows(), 0);
}

class EspecialesTest : public SalesTest {
protected:
    QStringList buscar(const QDate& fecha) { return sheet(searchPeriod(w, fecha)->grid()); }
    reports::RepEspeciales* w = nullptr;
};

TEST_F(EspecialesTest, SevenDaysFromTheChosenDateWithTheTotalsRow) {
    w = open<reports::RepEspeciales>();
    EXPECT_EQ(w->dtpFecha->date(), QDate(2005, 3, 15));
    EXPECT_EQ(buscar(kDay), (QStringList{"30|PAY|2|0|0|0|0|0|0|2", "20|TACOS|3|0|0|0|0|0|0|3", "|TOTAL:|5|0|0|0|0|0|0|5"}));
    EXPECT_EQ(buscar(kDay.addDays(-1)),
              (QStringList{"30|PAY|0|2|0|0|0|0|0|2", "20|TACOS|1|3|0|0|0|0|0|4", "|TOTAL:|1|5|0|0|0|0|0|6"}));
    EXPECT_TRUE(w->grid()->isBold(2, 3));
    EXPECT_EQ(tempTables(), 0);
    testsupport::snap(w, QStringLiteral("RepEspeciales"));

    // The headings run over the year's end by calendar days.
    buscar(QDate(2006, 12, 28));
    for (int d = 0; d < 7; ++d)
        EXPECT_EQ(w->grid()->colHeaderText(3 + d), QLocale().toString(QDate(2006, 12, 28).addDays(d), QLocale::ShortFormat));

    // No special product at all: the totals row alone, with 0 in every column.
    exec("UPDATE Producto SET Especial = 0");
    EXPECT_EQ(buscar(kDay), QStringList{"|TOTAL:|0|0|0|0|0|0|0|0"});
}

}  // namespace
}  // namespace salestest
