// The product mix: units, average and original prices, amounts and shares per product.
#include "SalesDay.h"

#include "grid/Grid.h"
#include "reports/sales/RepPMIX.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QToolButton>

namespace salestest {
namespace {

class PmixTest : public SalesTest {
protected:
    QStringList buscar(const QDate& desde, const QDate& hasta) { return sheet(searchPeriod(w, desde, hasta)->grid(), 8); }
    reports::RepPMIX* w = nullptr;
};

TEST_F(PmixTest, ProductsThatSoldInNameOrderWithTheirShares) {
    // Columns: id, name, original price (hidden), units, average price, amount, cost (hidden),
    // margin, cost share, sales share. The voided REFRESCO is neither counted nor priced.
    EXPECT_EQ(buscar(kDay, kDay), (QStringList{
                                      "40|AGUA|10|1|10.00|10.00|0.00|10.00|0|3.85%",
                                      "30|PAY|30|2|30.00|60.00|0.00|30.00|0|23.08%",
                                      "10|REFRESCO|20|2|20.00|40.00|0.00|20.00|0|15.38%",
                                      "20|TACOS|60|3|50.00|150.00|0.00|50.00|0|57.69%",
                                  }));
    EXPECT_EQ(w->grid()->text(5, 2), QLocale().toString(kDay, QLocale::ShortFormat) + " - " +
                                         QLocale().toString(kDay, QLocale::ShortFormat));
    EXPECT_TRUE(w->grid()->isColHidden(3) || w->grid()->colWidth(3) == 0);
    EXPECT_EQ(tempTables(), 0);
    testsupport::snap(w, QStringLiteral("RepPMIX"));

    // 10.00, 10.00 and 10.01: the average kept with two decimals, and the amount from it.
    EXPECT_EQ(buscar(kDay.addDays(2), kDay.addDays(2)), (QStringList{"40|AGUA|10.01|3|10.00|30.00|0.00|10.00|0|100.00%"}));
}

TEST_F(PmixTest, OneCategoryWithTheProductsThatDidNotSell) {
    w = open<reports::RepPMIX>();
    EXPECT_EQ(w->cmbCategoria->currentText(), "TODAS");
    choose(w->cmbCategoria, QStringLiteral("BEBIDAS"));
    click(w->chkVenta);
    EXPECT_FALSE(w->chkVenta->isChecked());
    // The shares are shares of the category's sales; CAFE did not sell.
    EXPECT_EQ(buscar(kDay, kDay), (QStringList{
                                      "40|AGUA|10|1|10.00|10.00|0.00|10.00|0|20.00%",
                                      "50|CAFE|0|0|0.00|0.00|0.00|0.00|0|0.00%",
                                      "10|REFRESCO|20|2|20.00|40.00|0.00|20.00|0|80.00%",
                                  }));
    EXPECT_TRUE(takeBoxes().isEmpty());
}

TEST_F(PmixTest, NoSalesLeavesTheDesignedRowsAndSaysSo) {
    for (const auto& [desde, hasta] : {std::pair{QDate(2007, 3, 20), QDate(2007, 3, 20)}, std::pair{kDay, kDay.addDays(-1)}}) {
        EXPECT_TRUE(buscar(desde, hasta).isEmpty());
        EXPECT_EQ(w->grid()->maxRows(), 7);
        EXPECT_EQ(w->grid()->text(4, 1), "         INFORME PMIX");
        ASSERT_EQ(testsupport::boxes().shown().size(), 1);
        EXPECT_EQ(testsupport::boxes().shown().first().text, "No hay registros");
        EXPECT_EQ(testsupport::boxes().shown().first().title, "Servidor Kavro");
        testsupport::boxes().clear();
    }
    EXPECT_EQ(tempTables(), 0);
}

}  // namespace
}  // namespace salestest
