#pragma once
// The fixture of the sales reports: one small restaurant day, Monday 5 March 2007 (work date
// "05032007"), with known totals, and the window-test base that loads it.
//
// Parts of the day: DESAYUNO 07:00:00-11:59:59, COMIDA 12:00:00-17:00:00, TARDE 17:00:00-19:59:59
// (it shares the second 17:00:00 with COMIDA), NOCHE'S 20:00:00-02:00:00 (past midnight) and a
// second DESAYUNO 06:00:00-06:59:59.
// Categories BEBIDAS (REFRESCO 10 with IVA and IEPS, AGUA 40 without tax), PLATILLOS (TACOS 20,
// special), POSTRE'S (PAY 30, special); CAFE 50 is suspended.
// Orders of the day (control 1):
//   1  08:30  2 guests  REFRESCO 20 (modifier 5, tax 0.50; IVA 2, IEPS 1), TACOS 50 (IVA 6, courtesy 50)
//   2  13:00  4 guests  bill 1: TACOS 50 under promotion PROMO 2X1 (original 60; IVA 6)
//                       bill 2: PAY 30 (IVA 3); REFRESCO 20 voided, under the promotion, with the
//                       modifier 5 (tax 0.50), IVA 2 and IEPS 1 and a courtesy 20
//   3  17:00  1 guest   AGUA 10
//   4  00:00 (6 March, still the 5th's work day)  3 guests  PAY 30 (IVA 3, courtesy 15)
//   5  01:30 (6 March)  2 guests  TACOS 50 (IVA 6)
//   7  06:30  1 guest   REFRESCO 20 (IVA 2, IEPS 1)
// Payments: cash 70 (tip 7), 30 (tip 3), 15 (tip 1.50), 20 (no tip); credit card 50 (no tip) and 50
// (tip 5); meal voucher 10 (tip 0).
// Order 6 is of 4 March (TACOS 50, cash 50, tip 9); order 8 of 7 March sells AGUA at 10.00, 10.00
// and 10.01.
//
// The bills day (loadBillsDay, on top of it) adds what the orders report and the bill ticket read:
// waiters PEREZ LOPEZ JUAN (1, every order but 2) and RUIZ DIAZ ANA (2, order 2, still open);
// table = order + 10; orders closed 45 minutes after they opened; a second modifier (3, tax 0.30)
// on order 1's REFRESCO; and order 9 (table 12, 3 guests, control number 3, opened 20:00, closed
// 21:45) with one bill of 152.50, its lines as the terminals record them (a price without its
// taxes, the taxes on top): TACOS 43.10 twice (original 60, IVA 6.90 each: 50 charged each),
// HAMBURGUESA DOBLE CON QUESO Y TOCINO 30 (original 40, IVA 5, modifiers 5 and 2.50 holding their
// taxes 0.50 and 0.25: 42.50 charged), AGUA 10.005 and a voided REFRESCO 20. The ticket printer:
// terminal 1 (the server) with its check printer 2; company 1 "RESTAURANTES Y CAFETERIAS DEL BAJIO
// SA DE CV"; branch "SUCURSAL MORAL"; series "A"; TC_US 11.
#include "support/ReportTest.h"

#include <QDate>

namespace salestest {

// Loads the fixture into the test's database.
void loadSalesDay(const QSqlDatabase& db);
// Loads the bills day (after the sales day).
void loadBillsDay(const QSqlDatabase& db);

const QDate kDay(2007, 3, 5);

class SalesTest : public wintest::ReportTest {
protected:
    void SetUp() override;
};

// Window tests with tickets spooled into a folder of the test.
class SpoolTest : public wintest::ReportTest {
protected:
    void SetUp() override;

    QString spoolFolder() const;
    // The ticket jobs spooled so far, oldest first: each file's text.
    QStringList tickets() const;
    int printCount(int comanda, int cuenta) const;
};

// Window tests on the bills day (the sales day, then the bills day), tickets spooled.
class BillsTest : public SpoolTest {
protected:
    void SetUp() override;
};

}  // namespace salestest
