// The orders report and its drill-downs: the orders of a period with their bills' totals, the bill
// list of an order, the items of a bill, and the reprint of a bill's ticket with its print count.
#include "SalesDay.h"

#include "forms/framework/Controls.h"
#include "forms/framework/WindowProtocol.h"
#include "grid/Grid.h"
#include "reports/sales/RepCuentaDetalle.h"
#include "reports/sales/RepCuentas.h"
#include "reports/sales/RepDetCuentas.h"
#include "support/Pdf.h"

#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace salestest {
namespace {

class CuentasTest : public BillsTest {
protected:
    reports::RepCuentas* buscar(const QDate& desde, const QDate& hasta) { return searchPeriod(w, desde, hasta); }
    // The row of an order in the report.
    int rowOf(int comanda) const {
        for (int r = 8; r <= w->grid()->maxRows(); ++r)
            if (w->grid()->text(1, r) == QString::number(comanda)) return r;
        ADD_FAILURE() << "no order " << comanda;
        return 0;
    }
    // Double-clicks a cell; the window it opened (nullptr: none).
    template <class W>
    W* drill(grid::Grid* grid, int col, int row) {
        const qsizetype before = main->shown.size();
        doubleClickCell(grid, col, row);
        if (main->shown.size() == before) return nullptr;
        EXPECT_EQ(main->shown.size(), before + 1);
        auto* opened = qobject_cast<W*>(main->shown.last());
        EXPECT_NE(opened, nullptr);
        return opened;
    }
    QString label(QWidget* window) { return window->findChild<QLabel*>("lblComanda")->text(); }

    reports::RepCuentas* w = nullptr;
};

TEST_F(CuentasTest, OrdersOfThePeriodWithTheirBillsRoundedThenAdded) {
    // Order 2's bills: 25.005 and 55.005 are 25.01 and 55.01 before they are added.
    exec("UPDATE Cuenta SET Total = Total - 24.995 WHERE ID_Comanda = 2 AND Num_Cuenta = 1");
    exec("UPDATE Cuenta SET Total = Total + 25.005 WHERE ID_Comanda = 2 AND Num_Cuenta = 2");
    exec("UPDATE Comanda SET ID_Empleado = 99 WHERE ID_Comanda = 3");   // no longer an employee
    buscar(kDay, kDay);
    const QString period = QLocale().toString(kDay, QLocale::ShortFormat);
    EXPECT_EQ(w->grid()->text(4, 2), period + " - " + period);
    EXPECT_EQ(sheet(w->grid(), 6).mid(0, 2),
              (QStringList{"No. Cuenta|No. Mesa|Empleado|Fecha  Trabajo |Fecha - Hr Apertura|Fecha - Hr Cierre|Monto", ""}));
    EXPECT_EQ(sheet(w->grid(), 8),
              (QStringList{
                  "1|11|PEREZ LOPEZ JUAN|05/03/2007|05/03/2007 08:30:00|05/03/2007 09:15:00|$70.00|1",
                  "2|12|RUIZ DIAZ ANA|05/03/2007|05/03/2007 13:00:00||$80.02|1",   // still open
                  "3|13||05/03/2007|05/03/2007 17:00:00|05/03/2007 17:45:00|$10.00|1",
                  "4|14|PEREZ LOPEZ JUAN|05/03/2007|06/03/2007|06/03/2007 00:45:00|$15.00|1",
                  "5|15|PEREZ LOPEZ JUAN|05/03/2007|06/03/2007 01:30:00|06/03/2007 02:15:00|$50.00|1",
                  "7|17|PEREZ LOPEZ JUAN|05/03/2007|05/03/2007 06:30:00|05/03/2007 07:15:00|$20.00|1",
                  "9|12|PEREZ LOPEZ JUAN|05/03/2007|05/03/2007 20:00:00|05/03/2007 21:45:00|$152.50|3",
              }));
    EXPECT_TRUE(w->grid()->isColHidden(8) || w->grid()->colWidth(8) == 0);
    testsupport::snap(w, QStringLiteral("RepCuentas"));

    // An order without bills is not listed; another period replaces the rows; an empty one leaves
    // the designed rows with its dates, and a double click there opens nothing.
    exec("DELETE FROM Cuenta WHERE ID_Comanda = 1");
    buscar(kDay.addDays(-1), kDay.addDays(-1));
    EXPECT_EQ(sheet(w->grid(), 8), QStringList{"6|16|PEREZ LOPEZ JUAN|04/03/2007|04/03/2007 12:00:00|04/03/2007 12:45:00|$50.00|1"});
    buscar(QDate(2007, 3, 20), QDate(2007, 3, 20));
    EXPECT_EQ(w->grid()->maxRows(), 7);
    EXPECT_EQ(w->grid()->text(4, 2), QLocale().toString(QDate(2007, 3, 20), QLocale::ShortFormat) + " - " +
                                         QLocale().toString(QDate(2007, 3, 20), QLocale::ShortFormat));
    EXPECT_EQ(drill<QWidget>(w->grid(), 4, 6), nullptr);
    buscar(kDay, kDay);
    EXPECT_EQ(column(w->grid(), 1).mid(7).first(), "2");
}

TEST_F(CuentasTest, DrillDownToTheBillsAndItemsCountingEachDetailOnce) {
    buscar(kDay, kDay);
    EXPECT_EQ(drill<QWidget>(w->grid(), 1, 3), nullptr);   // a designed row

    // One bill: its items straight away, each line's price with its taxes rounded together, then
    // its modifiers (two on the REFRESCO: 20 + 2 + 1, then 5 + 3); courtesies are not deducted.
    auto* unica = drill<reports::RepDetCuentas>(w->grid(), 3, rowOf(1));
    ASSERT_NE(unica, nullptr);
    EXPECT_EQ(label(unica), "1");
    EXPECT_EQ(unica->windowTitle(), "Detalle de las Cuentas");
    EXPECT_EQ(sheet(unica->grid()), (QStringList{"REFRESCO|$31.00", "TACOS|$56.00"}));
    EXPECT_EQ(tempTables(), 0);

    // Two bills: the bill list, per bill its lines and their prices plus modifiers less courtesies.
    auto* lista = drill<reports::RepCuentaDetalle>(w->grid(), 1, rowOf(2));
    ASSERT_NE(lista, nullptr);
    EXPECT_EQ(label(lista), "2");
    EXPECT_EQ(sheet(lista->grid()), (QStringList{"1|1|$50.00", "2|1|$30.00"}));   // the voided REFRESCO counts not
    testsupport::snap(lista, QStringLiteral("RepCuentaDetalle"));

    // A bill of the list: its items without taxes, price plus modifier less courtesy; the voided
    // line marked so, without an amount.
    {   // the heading row
        QHeaderView* headings = lista->grid()->findChild<QTableView*>()->horizontalHeader();
        QTest::mouseDClick(headings->viewport(), Qt::LeftButton, {}, QPoint(20, headings->height() / 2));
        wintest::settle();
        EXPECT_EQ(qobject_cast<reports::RepCuentaDetalle*>(main->shown.last()), lista);
    }
    auto* cuenta = drill<reports::RepDetCuentas>(lista->grid(), 2, 2);
    ASSERT_NE(cuenta, nullptr);
    EXPECT_EQ(label(cuenta), "2");
    EXPECT_EQ(sheet(cuenta->grid()), (QStringList{"PAY|$30.00", "REFRESCO (ANULADO)"}));
    testsupport::snap(cuenta, QStringLiteral("RepDetCuentas"));

    // The cells are read-only; the same order twice gives two windows.
    EXPECT_FALSE(cuenta->grid()->isCellEditable(2, 1));
    EXPECT_FALSE(w->grid()->isCellEditable(1, rowOf(2)));
    auto* otra = drill<reports::RepCuentaDetalle>(w->grid(), 1, rowOf(2));
    ASSERT_NE(otra, nullptr);
    EXPECT_NE(otra, lista);

    // Bills of another control number than their order's: nothing opens.
    exec("UPDATE Cuenta SET Control = 5 WHERE ID_Comanda = 3");
    EXPECT_EQ(drill<QWidget>(w->grid(), 1, rowOf(3)), nullptr);
    EXPECT_TRUE(takeBoxes().isEmpty());
}

TEST_F(CuentasTest, DrillDownWindowsAreFixedAndHideTheirItems) {
    buscar(kDay, kDay);
    QPointer<reports::RepCuentaDetalle> lista = drill<reports::RepCuentaDetalle>(w->grid(), 1, rowOf(2));
    ASSERT_NE(lista, nullptr);
    auto* sub = qobject_cast<QMdiSubWindow*>(lista->parentWidget());
    ASSERT_NE(sub, nullptr);
    EXPECT_FALSE(sub->windowFlags() & Qt::WindowMaximizeButtonHint);
    key(lista->grid(), Qt::Key_Escape);   // Esc does not close it
    EXPECT_FALSE(lista.isNull());
    main->activate(w);
    main->activate(lista);
    forms::unloadWindow(w);
    wintest::settle();
    EXPECT_TRUE(main->toolButtonVisible(20));   // the background window's close leaves them
    forms::unloadWindow(lista);
    wintest::settle();
    EXPECT_FALSE(main->toolButtonVisible(20));
}

TEST_F(CuentasTest, ReprintCountsOnTheBillPrintedOnlyWhenTheTicketWentOut) {
    buscar(kDay, kDay);
    // The only bill of order 9, control number 3.
    auto* unica = drill<reports::RepDetCuentas>(w->grid(), 1, rowOf(9));
    ASSERT_NE(unica, nullptr);
    forms::callMember(unica, "BotonImprimir");
    ASSERT_EQ(tickets().size(), 1);
    EXPECT_TRUE(tickets().first().contains("<B>Folio: 9 Cuenta: 1  Serie: A</B>"));
    EXPECT_EQ(printCount(9, 1), 1);
    forms::callMember(unica, "BotonImprimir");
    EXPECT_TRUE(tickets().last().contains("<N>Reimpresiones: 1"));
    EXPECT_EQ(printCount(9, 1), 2);

    // Bill 2 of order 2 from its bill list: the count goes on that bill alone.
    auto* lista = drill<reports::RepCuentaDetalle>(w->grid(), 1, rowOf(2));
    ASSERT_NE(lista, nullptr);
    auto* cuenta = drill<reports::RepDetCuentas>(lista->grid(), 1, 2);
    ASSERT_NE(cuenta, nullptr);
    forms::callMember(cuenta, "BotonImprimir");
    ASSERT_EQ(tickets().size(), 3);
    EXPECT_TRUE(tickets().last().contains("<B>Folio: 2 Cuenta: 2  Serie: A</B>"));
    EXPECT_TRUE(tickets().last().contains("PAY                        33.00"));   // 30 and its IVA 3
    EXPECT_EQ(table("SELECT Num_Cuenta, Num_Impresiones FROM Cuenta WHERE ID_Comanda = 2 ORDER BY 1"),
              (QStringList{"1|0", "2|1"}));

    // A ticket that fails leaves the count and the spool as they were.
    exec("UPDATE Funciones SET Estado = 1 WHERE Id_Funcion = 10");
    exec("UPDATE Parametros SET Valor_Num = 0 WHERE ID_Parametro = 'TC_US'");
    forms::callMember(cuenta, "BotonImprimir");
    EXPECT_EQ(takeBoxes(), QStringList{"Error al imprimir el ticket: El tipo de cambio TC_US es 0"});
    EXPECT_EQ(tickets().size(), 3);
    EXPECT_EQ(table("SELECT Num_Cuenta, Num_Impresiones FROM Cuenta WHERE ID_Comanda = 2 ORDER BY 1"),
              (QStringList{"1|0", "2|1"}));
}

// A bill of 6 March as the terminals record it: a beer charged 42.50 (36.6379 and its IVA 5.8621)
// with its second one given by the 2X1 promotion (no price, no tax, its list price kept as the
// original price), TACOS charged 40 by a 20 % staff discount (the courtesy takes 8.6206 off its
// price, the IVA is that of the 40), TACOS given away whole, and a voided REFRESCO: 82.50 charged
// and paid. Reprinted from the orders report's items, its ticket charges what the bill did, with
// the taxes in the lines (switch 16 off) or apart (on); the printed total is 82.50 in whole units.
TEST_F(CuentasTest, ReprintedTicketOfA2x1BillChargesWhatTheBillDid) {
    for (const char* sql : {
             "INSERT INTO Producto (ID_Producto, Nombre_Completo, Nombre_Cuenta, ID_Categoria, Estado, Especial)"
             " VALUES (70, 'CERVEZA', 'CERVEZA', 1, 'A', 0)",
             "INSERT INTO Comanda (ID_Comanda, ID_Empleado, Num_Mesa, Fecha_Apertura, Fecha_Cierre, Fecha_Trabajo, Control,"
             " CantHuespedes) VALUES (10, 1, 20, '2007-03-06 20:00:00', '2007-03-06 21:00:00', '06032007', 1, 2)",
             "INSERT INTO Cuenta (ID_Comanda, Num_Cuenta, Total, Control) VALUES (10, 1, 82.50, 1)",
             "INSERT INTO Pago (ID_Pago, ID_comanda, Num_Cuenta, ID_Tipo_Pago, Monto_Pago, Propina, Control)"
             " VALUES (10, 10, 1, 1, 82.50, 8, 1)",
             "INSERT INTO ProductosXCuenta (ID_ProductosXCuenta, ID_Comanda, Num_Cuenta, ID_Producto, Precio_Venta,"
             " Precio_Original, ID_Tipo_Anulacion, ID_Promocion, Control) VALUES"
             " (1001, 10, 1, 70, 36.6379, 36.6379, NULL, 1, 1), (1002, 10, 1, 70, 0, 36.6379, NULL, 1, 1),"
             " (1003, 10, 1, 20, 43.1034, 43.1034, NULL, NULL, 1), (1004, 10, 1, 20, 43.1034, 43.1034, NULL, NULL, 1),"
             " (1005, 10, 1, 10, 20, 20, 1, NULL, 1)",
             "INSERT INTO ImpuestosXCuenta (ID_ProductosXCuenta, ID_Tipo_Impuesto, Monto_ImpuestosXCuenta) VALUES"
             " (1001, 1, 5.8621), (1003, 1, 5.5172), (1005, 1, 3.20)",
             "INSERT INTO Cortesia (ID_ProductosXCuenta, ID_Tipo_Cortesia, Monto) VALUES (1003, 2, 8.6206), (1004, 1, 43.1034)",
         })
        exec(QString::fromUtf8(sql));
    buscar(kDay.addDays(1), kDay.addDays(1));
    EXPECT_EQ(column(w->grid(), 7).mid(7), QStringList{"$82.50"});
    auto* unica = drill<reports::RepDetCuentas>(w->grid(), 1, rowOf(10));
    ASSERT_NE(unica, nullptr);
    EXPECT_EQ(column(unica->grid(), 1).last(), "REFRESCO (ANULADO)");   // no amount: not charged
    EXPECT_EQ(unica->grid()->text(2, unica->grid()->maxRows()), "");

    const QString total = "<N><H><B>Total      82.00</H></B>";   // 82.50, halves to the even
    const QString paid = scalar("SELECT Monto_Pago::text FROM Pago WHERE ID_Comanda = 10").toString();
    EXPECT_EQ(paid, scalar("SELECT Total::text FROM Cuenta WHERE ID_Comanda = 10").toString());
    struct Case {
        bool originales;
        QStringList lines;   // the item lines, then the totals
    };
    const Case cases[] = {
        {false, {"CERVEZA                    42.50", "CERVEZA                     0.00", "TACOS                      40.00",
                 "TACOS                       0.00", "<N>             Subtotal:      82.00", "                  IVA:       0.00",
                 total}},
        {true, {"CERVEZA                    36.64", "CERVEZA                     0.00", "TACOS                      34.48",
                "TACOS                       0.00", "<N>             Subtotal:      70.62", "                  IVA:      11.38",
                total}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.originales ? "switch 16 on" : "switch 16 off");
        exec(QStringLiteral("UPDATE Funciones SET Estado = %1 WHERE Id_Funcion = 16").arg(c.originales ? 1 : 0));
        const qsizetype before = tickets().size();
        forms::callMember(unica, "BotonImprimir");
        ASSERT_EQ(tickets().size(), before + 1);
        const QStringList lines = tickets().last().split("\r\n");
        const qsizetype first = lines.indexOf(c.lines.first());
        ASSERT_GE(first, 0) << tickets().last().toStdString();
        EXPECT_EQ(lines.mid(first, c.lines.size()), c.lines);
        EXPECT_TRUE(lines.contains("Ochenta y dos pesos 00/100 M.N. "));
    }
    EXPECT_EQ(printCount(10, 1), 2);
    EXPECT_TRUE(takeBoxes().isEmpty());
}

TEST_F(CuentasTest, PrintedLists) {
    buscar(kDay, kDay);
    QString text = printedText(w);
    if (!testsupport::canReadPdfText()) GTEST_SKIP() << "pdftotext is not installed";
    for (const char* t : {"KAVRO VARAZOVA", "INFORME DE CUENTAS", "PEREZ LOPEZ JUAN", "$152.50"})
        EXPECT_TRUE(text.contains(t)) << t << "\n" << text.toStdString();
    auto* lista = drill<reports::RepCuentaDetalle>(w->grid(), 1, rowOf(2));
    ASSERT_NE(lista, nullptr);
    text = printedText(lista);
    for (const char* t : {"KAVRO VARAZOVA", "Total de Artículos", "$30.00"})   // bill 2 without its voided line
        EXPECT_TRUE(text.contains(t)) << t << "\n" << text.toStdString();
}

}  // namespace
}  // namespace salestest
