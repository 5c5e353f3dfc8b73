// The gold-card reports: the period's total, the detail per customer with its subtotals, and the
// summary per customer.
#include "ControlDay.h"

#include "grid/Grid.h"
#include "reports/staff/RepDetGoldCard.h"
#include "reports/staff/RepGoldCard.h"

#include <QDateEdit>
#include <QLocale>
#include <QToolButton>

namespace controltest {
namespace {

class GoldCardTest : public ControlTest {
protected:
    template <class W>
    QStringList buscar(W*& w, const QDate& desde, const QDate& hasta) {
        return sheet(searchPeriod(w, desde, hasta)->grid(), 1);
    }
    static QString periodo(const QDate& desde, const QDate& hasta) {
        return "     " + QLocale().toString(desde, QLocale::ShortFormat) + " - " +
               QLocale().toString(hasta, QLocale::ShortFormat);
    }
    const QString fin = "||     *********** Fin del reporte ***********";
};

TEST_F(GoldCardTest, DetailClosesEveryCustomersSubtotalWhateverItsSign) {
    reports::RepDetGoldCard* w = nullptr;
    const QDate desde = kDay.addDays(-5);
    // ANA's bills add up to -30 and BETO's to 40, one of them 0; CLUB holds another card.
    EXPECT_EQ(buscar(w, desde, kDay),
              (QStringList{
                  "||REPORTE DE GOLD CARD",
                  "",
                  "||" + periodo(desde, kDay),
                  "",
                  "TOTAL GOLD CARD: |$10.00",
                  "",
                  "Detalle de consumos de gold card",
                  "Usuario|Folio|Fecha|Autorizo|Vendedor|Monto",
                  "",
                  "",
                  "ANA|3|2007/02/28|GARCILASO MARISOL|QUIROGA IBARRA TOMAS|-$100.00",
                  "|1|2007/03/05|ARREDONDO VELASCO LUCIA|QUIROGA IBARRA TOMAS|$70.00",
                  "",
                  "Total (ANA):|||||-$30.00",
                  "",
                  "BETO|2|2007/03/05|ARREDONDO VELASCO LUCIA|MESA LUNA RITA|$40.00",
                  "|6|2007/03/05||MESA LUNA RITA|$0.00",
                  "",
                  "Total(BETO):|||||$40.00",
                  fin,
              }));
    EXPECT_TRUE(w->grid()->isBold(1, 5));
    EXPECT_TRUE(w->grid()->isBold(3, 1));
    testsupport::snap(w, QStringLiteral("RepDetGoldCard"));

    // A period without gold-card bills, and one whose end is before its start.
    for (const auto& [d1, d2] : {std::pair{QDate(2007, 3, 20), QDate(2007, 3, 20)}, std::pair{kDay, kDay.addDays(-1)}}) {
        EXPECT_EQ(buscar(w, d1, d2).mid(4), (QStringList{"TOTAL GOLD CARD: |$0.00", "",
                                                          "Detalle de consumos de gold card",
                                                          "Usuario|Folio|Fecha|Autorizo|Vendedor|Monto", "", fin}));
    }
    EXPECT_TRUE(takeBoxes().isEmpty());
}

TEST_F(GoldCardTest, SummaryOneRowPerCustomerAndThePeriodsTotal) {
    reports::RepGoldCard* w = nullptr;
    EXPECT_EQ(buscar(w, kDay.addDays(-5), kDay).mid(4),
              (QStringList{"TOTAL GOLD CARD: |$10.00", "", "Resumen de gold card", "Empleado|Monto", "ANA|-$30.00",
                           "BETO|$40.00", "", "TOTAL|$10.00", fin}));
    testsupport::snap(w, QStringLiteral("RepGoldCard"));
    // The same name on two customers: two rows in the summary, one group in the detail.
    exec("UPDATE Cliente SET NombreCliente = 'ANA' WHERE CveCliente = 2");
    EXPECT_EQ(buscar(w, kDay.addDays(-5), kDay).mid(8, 2), (QStringList{"ANA|-$30.00", "ANA|$40.00"}));
    reports::RepDetGoldCard* d = nullptr;
    const QStringList detalle = buscar(d, kDay.addDays(-5), kDay);
    EXPECT_EQ(detalle.filter("Total"), QStringList{"Total(ANA):|||||$10.00"});
}

}  // namespace
}  // namespace controltest
