// The tips report: one row per employee name over the period, the tip shared out by the site's
// percentage, the totals and the end marker.
#include "ControlDay.h"

#include "grid/Grid.h"
#include "reports/staff/RepPropinas.h"

#include <QDateEdit>
#include <QToolButton>

namespace controltest {
namespace {

class PropinasTest : public ControlTest {
protected:
    QStringList buscar(const QDate& desde, const QDate& hasta) { return sheet(searchPeriod(w, desde, hasta)->grid(), 10); }
    reports::RepPropinas* w = nullptr;
};

TEST_F(PropinasTest, EmployeeRowsTotalsAndEndMarkerWithAndWithoutSharing) {
    // Without a share (PORPROPINA 0) every tip stays with its employee. The two waiters named
    // MESA LUNA RITA make one row; the balance is the cash taken less the tips kept.
    EXPECT_EQ(buscar(kDay, kDay), (QStringList{
                                      "MESA LUNA RITA|$84.50|$0.00|$13.00|$13.00|$21.50",
                                      "QUIROGA IBARRA TOMAS|$70.00|$0.00|$7.00|$7.00|$63.00",
                                      "",
                                      "Total:|$154.50|$0.00|$20.00|$20.00|$84.50",
                                      "",
                                      "||** FIN DEL REPORTE **",
                                      "",
                                  }));
    EXPECT_EQ(w->grid()->text(3, 2), "      05/03/2007 - 05/03/2007");
    EXPECT_TRUE(w->grid()->isBold(3, 15));
    testsupport::snap(w, QStringLiteral("RepPropinas"));

    // Ten per cent of each employee's tips of each day is shared out.
    exec("UPDATE Parametros SET Valor_Num = 10 WHERE ID_Parametro = 'PORPROPINA'");
    EXPECT_EQ(buscar(kDay.addDays(-5), kDay).mid(0, 4),
              (QStringList{
                  "MESA LUNA RITA|$84.50|$1.30|$13.00|$11.70|$22.80",
                  "QUIROGA IBARRA TOMAS|$120.00|$1.20|$12.00|$10.80|$109.20",   // with 28 February
                  "",
                  "Total:|$204.50|$2.50|$25.00|$22.50|$132.00",
              }));
    EXPECT_EQ(tempTables(), 0);
}

TEST_F(PropinasTest, APaymentOfAnotherControlNumberCountsNeitherItsTipNorItsCash) {
    // A cash payment with a tip on order 1 (control 1) carrying control 2: it belongs to another
    // sale of that order number, so QUIROGA's tips and balance stay as they were.
    exec("INSERT INTO Pago (ID_Pago, ID_comanda, Num_Cuenta, ID_Tipo_Pago, Monto_Pago, Propina, Control)"
         " VALUES (9, 1, 1, 1, 100, 40, 2)");
    EXPECT_EQ(buscar(kDay, kDay).mid(0, 4), (QStringList{
                                                 "MESA LUNA RITA|$84.50|$0.00|$13.00|$13.00|$21.50",
                                                 "QUIROGA IBARRA TOMAS|$70.00|$0.00|$7.00|$7.00|$63.00",
                                                 "",
                                                 "Total:|$154.50|$0.00|$20.00|$20.00|$84.50",
                                             }));
}

TEST_F(PropinasTest, APeriodWithoutTipsOrBackwardsKeepsTheDesignedRows) {
    for (const auto& [desde, hasta] : {std::pair{QDate(2007, 3, 20), QDate(2007, 3, 20)}, std::pair{kDay, kDay.addDays(-1)}}) {
        EXPECT_EQ(buscar(desde, hasta), (QStringList{"", "Total:", "", "||** FIN DEL REPORTE **", ""}));
        EXPECT_EQ(w->grid()->maxRows(), 14);
        EXPECT_EQ(w->grid()->text(1, 8), "EMPLEADO");
    }
    EXPECT_TRUE(takeBoxes().isEmpty());
}

}  // namespace
}  // namespace controltest
