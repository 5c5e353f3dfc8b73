#pragma once
// The fixture of the labour and sales-comparison reports: two work days across a month's end,
// Saturday 31 March and Sunday 1 April 2007, and 2 April outside the period the tests search.
//
// Departments: 1 COCINA, 2 SERVICIO, 3 LIMPIEZA (inactive), 4 CAJA (no entries).
// Employees: 1 ANA LOPEZ RUIZ, 2 and 3 JUAN PEREZ SOLIS (two people of one name), 4 ALBERTO
// ZAMORA DIAZ. Costs per hour: ANA 60 in COCINA, JUAN 2 50 in SERVICIO, JUAN 3 40 in SERVICIO
// and 30 in LIMPIEZA.
// Clock-in entries (work date, times, minutes, cost):
//   101 ANA    COCINA    31/03  08:00-12:00  240  240.00
//   102 ANA    COCINA    31/03  13:00-15:00  120  120.00   (a second entry of the day)
//   103 JUAN 2 SERVICIO  31/03  09:00-17:00  480  400.00
//   104 JUAN 3 SERVICIO  01/04  10:00-      NULL  NULL    (still clocked in)
//   105 JUAN 3 LIMPIEZA  01/04  18:00-18:00    0    0.00
//   106 JUAN 2 SERVICIO  01/04  09:00-13:00  240  200.00
//   107 ANA    COCINA    02/04  08:00-10:00  120  120.00
// Categories BEBIDAS (REFRESCO 10) and PLATILLOS (TACOS 20, SOPA 30); modifiers 1 EXTRA QUESO
// and 2 SIN CEBOLLA. Orders (employee, work date, guests: lines):
//   1  ANA    31/03  2     101 REFRESCO 20, 102 TACOS 50 (EXTRA QUESO 10, SIN CEBOLLA 0), 103 REFRESCO 20
//   2  JUAN 2 31/03  3     201 SOPA 40, 202 REFRESCO 20 voided (with SIN CEBOLLA 5)
//   3  JUAN 3 01/04  0     301 TACOS 50 (EXTRA QUESO 10)
//   4  ALBERTO 01/04 NULL  401 REFRESCO 20
//   5  ANA    02/04  1     501 TACOS 50
#include "support/ReportTest.h"

#include <QDate>

namespace labourtest {

// Loads the fixture into the test's database.
void loadLabourDays(const QSqlDatabase& db);

const QDate kDia1(2007, 3, 31);
const QDate kDia2(2007, 4, 1);

class LabourTest : public wintest::ReportTest {
protected:
    void SetUp() override;
};

}  // namespace labourtest
