// The payment reports: the summary per payment type and per courtesy type with shares and totals,
// and the list of payments of a period, of every type or of one.
#include "SalesDay.h"

#include "grid/Grid.h"
#include "reports/sales/RepListaPagos.h"
#include "reports/sales/RepPagos.h"

#include <QComboBox>
#include <QDateEdit>
#include <QToolButton>

namespace salestest {
namespace {

// Fixture for the payment summary: buscar runs searchPeriod on w with the two dates and hands back
// what it returns, so each search reuses the same window field.
class PagosTest : public SalesTest {
protected:
    reports::RepPagos* buscar(const QDate& desde, const QDate& hasta) { return searchPeriod(w, desde, hasta); }
    // The expected period row: two empty cells, then eight spaces and both dates in the locale's
    // short format joined by " - ", the same date twice for a one-day search.
    static QString periodo(const QDate& desde, const QDate& hasta) {
        return "||        " + QLocale().toString(desde, QLocale::ShortFormat) + " - " +
               QLocale().toString(hasta, QLocale::ShortFormat);
    }
    reports::RepPagos* w = nullptr;
};

TEST_F(PagosTest, PaymentAndCourtesySummaries) {
    buscar(kDay, kDay);
    // Shares are of the Total column: 146.50 / 261.50 is 56.02%, 105 / 261.50 is 40.15% and 10 /
    // 261.50 is 3.82%; these add to 99.99, yet the total row shows 100.00%. Courtesies: 50 / 65 is
    // 76.92%.
    const QStringList expected = {
        "                           INFORME DE DETALLES DE PAGO",
        periodo(kDay, kDay),
        "", "", "",
        "||********PAGOS********",
        "||*******RESUMEN*******",
        "Forma de Pago|Cantidad|Monto|Propina|Total|%Total",
        "",
        "EFECTIVO|4|$135.00|$11.50|$146.50|56.02%",            // a payment without a tip counts 0
        "TARJETA DE CREDITO|2|$100.00|$5.00|$105.00|40.15%",
        "VALE|1|$10.00|$0.00|$10.00|3.82%",
        "",
        "Total de Pagos|7|$245.00|$16.50|$261.50|100.00%",
        "", "", "",
        "||*****CORTESIAS******",
        "||*****RESUMEN*******",
        "Tipo de Cortesia|Cantidad|Monto|%Total",
        "",
        "CORTESIA GERENCIA|1|$50.00|76.92%",                   // not the voided line's courtesy
        "CUMPLEAÑOS|1|$15.00|23.08%",
        "",
        "Cortesias Totales|2|$65.00|100.00%",
    };
    EXPECT_EQ(sheet(w->grid()), expected);
    // Row 14 is the Total de Pagos row, row 13 the blank row above it, and column 6 of row 10 is
    // EFECTIVO's %Total.
    EXPECT_TRUE(w->grid()->isBold(5, 14));
    EXPECT_EQ(w->grid()->borderStyle(1, 13, grid::BorderBottom), grid::GridBorderStyle::Solid);
    EXPECT_EQ(w->grid()->cellType(6, 10), grid::GridCellType::Percent);
    testsupport::snap(w, QStringLiteral("RepPagos"));

    // Courtesy amounts are rounded before they are added: 10.005 twice is 20.02.
    exec("UPDATE Cortesia SET Monto = 10.005 WHERE ID_ProductosXCuenta IN (102, 401)");
    // With both courtesies of type 1 they share a single row from row 22, so 20.02 is two rounded
    // 10.01 added, not 20.01 from 20.01 rounded.
    exec("UPDATE Cortesia SET ID_Tipo_Cortesia = 1 WHERE ID_ProductosXCuenta = 401");
    buscar(kDay, kDay);
    EXPECT_EQ(sheet(w->grid(), 22), (QStringList{"CORTESIA GERENCIA|2|$20.02|100.00%", "", "Cortesias Totales|2|$20.02|100.00%"}));
}

TEST_F(PagosTest, APeriodWithoutPaymentsShowsZeroTotalsWithoutShares) {
    buscar(kDay, kDay);
    // A full search first, so that an empty period is checked for clearing the cells, bolds and
    // types the earlier rows left.
    buscar(QDate(2007, 3, 20), QDate(2007, 3, 20));
    // Without payment rows the blank row is row 10 and the payments total moves up to row 11.
    EXPECT_EQ(sheet(w->grid(), 10),
              (QStringList{"", "Total de Pagos||||$0.00|0.00%", "", "", "", "||*****CORTESIAS******", "||*****RESUMEN*******",
                           "Tipo de Cortesia|Cantidad|Monto|%Total", "", "", "Cortesias Totales|0|$0.00|0.00%"}));
    // The grid's third cell of row 2 holds the period text without the two empty cells before it.
    EXPECT_EQ(w->grid()->text(3, 2), periodo(QDate(2007, 3, 20), QDate(2007, 3, 20)).mid(2));
    EXPECT_EQ(w->grid()->borderStyle(1, 10, grid::BorderBottom), grid::GridBorderStyle::Solid);
    EXPECT_TRUE(w->grid()->isBold(1, 11));
    // Row 10 held EFECTIVO's percent cell in the earlier search; it is plain text now.
    EXPECT_EQ(w->grid()->cellType(6, 10), grid::GridCellType::Text);   // nothing of the earlier rows stays

    // Payments that add up to 0: shares of 0, not a failure.
    exec("UPDATE Pago SET Monto_Pago = 0, Propina = NULL");
    buscar(kDay, kDay);
    EXPECT_EQ(sheet(w->grid(), 10).mid(0, 4),
              (QStringList{"EFECTIVO|4|$0.00|$0.00|$0.00|0.00%", "TARJETA DE CREDITO|2|$0.00|$0.00|$0.00|0.00%",
                           "VALE|1|$0.00|$0.00|$0.00|0.00%", ""}));
    EXPECT_TRUE(takeBoxes().isEmpty());
}

class ListaPagosTest : public SalesTest {
protected:
    // Opens the window on the first call only, picks the payment type, then searches and returns
    // the grid's rows.
    QStringList buscar(const QDate& desde, const QDate& hasta, const QString& tipo) {
        if (!w) w = open<reports::RepListaPagos>();
        choose(w->cmbTipo, tipo);
        return sheet(searchPeriod(w, desde, hasta)->grid());
    }
    reports::RepListaPagos* w = nullptr;
};

TEST_F(ListaPagosTest, PaymentsOfThePeriodInOrderOfTheOrders) {
    w = open<reports::RepListaPagos>();
    EXPECT_EQ(w->cmbTipo->currentText(), "TODOS");
    EXPECT_EQ(w->cmbTipo->count(), 4);
    // The payment of order 7 names another control number than its bill: not listed.
    exec("UPDATE Pago SET Control = 2, Referencia = 'VOUCHER 77' WHERE ID_Pago = 8");
    exec("UPDATE Pago SET Referencia = 'AUT 4411' WHERE ID_Pago = 6");
    EXPECT_EQ(buscar(kDay, kDay, "TODOS"),
              (QStringList{"1|1|EFECTIVO|$70.00|$7.00", "2|1|TARJETA DE CREDITO|$50.00", "2|2|EFECTIVO|$30.00|$3.00",
                           "3|1|VALE|$10.00|$0.00", "4|1|EFECTIVO|$15.00|$1.50",
                           "5|1|TARJETA DE CREDITO|$50.00|$5.00|AUT 4411"}));
    EXPECT_EQ(w->grid()->colHeaderText(3), "Tipo pago");
    testsupport::snap(w, QStringLiteral("RepListaPagos"));

    EXPECT_EQ(buscar(kDay, kDay, "TARJETA DE CREDITO"),
              (QStringList{"2|1|TARJETA DE CREDITO|$50.00", "5|1|TARJETA DE CREDITO|$50.00|$5.00|AUT 4411"}));
    EXPECT_EQ(buscar(kDay.addDays(-1), kDay, "VALE"), QStringList{"3|1|VALE|$10.00|$0.00"});
    EXPECT_EQ(buscar(kDay.addDays(-1), kDay.addDays(-1), "TODOS"), QStringList{"6|1|EFECTIVO|$50.00|$9.00"});
    // A start after the end lists nothing.
    EXPECT_TRUE(buscar(kDay, kDay.addDays(-1), "TODOS").isEmpty());
}

}  // namespace
}  // namespace salestest
