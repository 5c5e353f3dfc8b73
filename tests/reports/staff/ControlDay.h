#pragma once
// The fixture of the control reports: courtesies, gold-card bills, cancelled lines and tips of
// Monday 5 March 2007 (work date "05032007"), with one order of 28 February (across the month's
// end) and one of 6 March.
//
// Employees: 1 ARREDONDO VELASCO LUCIA and 3 GARCILASO MARISOL (no maternal surname) are managers;
// 2 QUIROGA IBARRA TOMAS, 4 MESA LUNA RITA and 5 MESA LUNA RITA (a namesake) are waiters.
// Products REFRESCO (10) and TACOS (20); payment types EFECTIVO (cash) and TARJETA.
// Orders (control 1):
//   1  05032007 waiter 2  TACOS 50 (courtesy CORTESIA GERENCIA 50, by 1: "CLIENTE FRECUENTE"),
//                         REFRESCO 20 (courtesy CUMPLEAÑOS 20, no authorisation),
//                         REFRESCO 20 and REFRESCO 20 cancelled alike (ERROR, by 1 at 09:15:00,
//                         tax 2 each; the first with a courtesy of 20 that does not count);
//                         cash 70, tip 7
//   2  05032007 waiter 4  TACOS 50 (courtesy CORTESIA GERENCIA 50, by 3: "QUEJA"),
//                         TACOS 50 cancelled (CLIENTE SE RETIRO, by 3 at 13:00:00); card 50, tip 10
//   3  28022007 waiter 2  REFRESCO 20 cancelled (CLIENTE SE RETIRO, by 3 at 20:00:00),
//                         TACOS 50; cash 50, tip 5
//   4  06032007 waiter 99 (unknown)  TACOS 50 cancelled (ERROR, by 98, unknown, at 21:30:00); cash 0
//   6  05032007 waiter 5  TACOS 30 with a modifier of 5 (tax 0.50); cash 34.50, tip 3
// Card customers: ANA (gold card) bills (1,1) 70 by 1 and (3,1) -100 by 3; BETO (gold card) bills
// (6,1) 0 without a manager and (2,1) 40 by 1; CLUB (another kind of card) bill (7,1) 500.
#include "support/ReportTest.h"

namespace forms { class IdListBox; }

namespace controltest {

// Loads the fixture into the test's database.
void loadControlDay(const QSqlDatabase& db);

const QDate kDay(2007, 3, 5);

class ControlTest : public wintest::ReportTest {
protected:
    void SetUp() override;
    // Replaces what an id box holds as a person must there: select all, Delete (Backspace is
    // refused), type.
    static void ids(forms::IdListBox* box, const QString& text);
};

}  // namespace controltest
