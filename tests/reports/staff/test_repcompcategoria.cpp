// The sales comparison by category: the orders of the chosen category with their articles,
// modifiers and totals; the second entry chosen at every activation; the temporary tables.
#include "LabourDays.h"

#include "forms/framework/Controls.h"
#include "grid/Grid.h"
#include "reports/staff/RepCompCategoria.h"
#include "reports/staff/RepCompEmpleado.h"

#include <QComboBox>
#include <QDateEdit>
#include <QToolButton>

namespace labourtest {
namespace {

class RepCompCategoriaTest : public LabourTest {
protected:
    QStringList buscar(const QDate& desde, const QDate& hasta) { return sheet(searchPeriod(w, desde, hasta)->grid(), 9); }
    reports::RepCompCategoria* w = nullptr;
};

TEST_F(RepCompCategoriaTest, OrdersWithTheirArticlesModifiersAndTotals) {
    w = open<reports::RepCompCategoria>();
    EXPECT_EQ(w->cboCategoria->currentText(), "PLATILLOS");   // the second entry
    EXPECT_EQ(buscar(kDia1, kDia2),
              (QStringList{
                  "LOPEZ RUIZ ANA||1|TACOS|$60.00",   // two modifiers: the article's price counted once
                  "|||   EXTRA QUESO",
                  "|||   SIN CEBOLLA",
                  "",
                  "PEREZ SOLIS JUAN||2|SOPA|$40.00",
                  "",
                  "PEREZ SOLIS JUAN||3|TACOS|$60.00",
                  "|||   EXTRA QUESO",
                  "",
              }));
    EXPECT_EQ(w->grid()->text(2, 2), QLocale().toString(kDia1, QLocale::ShortFormat) + " - " +
                                         QLocale().toString(kDia2, QLocale::ShortFormat));

    choose(w->cboCategoria, "TODOS");
    EXPECT_EQ(buscar(kDia1, kDia2),
              (QStringList{
                  "LOPEZ RUIZ ANA||1|REFRESCO|$100.00",
                  "|||TACOS",
                  "|||   EXTRA QUESO",
                  "|||   SIN CEBOLLA",
                  "|||REFRESCO",
                  "",
                  "PEREZ SOLIS JUAN||2|SOPA|$40.00",   // the voided line and its modifier are not listed
                  "",
                  "PEREZ SOLIS JUAN||3|TACOS|$60.00",
                  "|||   EXTRA QUESO",
                  "",
                  "ZAMORA DIAZ ALBERTO||4|REFRESCO|$20.00",
                  "",
              }));
    testsupport::snap(w, QStringLiteral("RepCompCategoria"));
    EXPECT_EQ(tempTables(), 0);

    // No sales, or an end before the start: the designed rows alone.
    EXPECT_TRUE(buscar(QDate(2007, 5, 2), QDate(2007, 5, 2)).isEmpty());
    EXPECT_TRUE(buscar(kDia2, kDia1).isEmpty());
    EXPECT_TRUE(takeBoxes().isEmpty());
}

// An order without a waiter (the end of day makes one for rows that came in apart when nothing says who
// served them) is listed after the employees' orders, under a name of its own; an order whose waiter is no
// longer an employee stays out.
TEST_F(RepCompCategoriaTest, OrdersWithoutAWaiterAreListedUnderANameOfTheirOwn) {
    exec("INSERT INTO Comanda (ID_Comanda, ID_Empleado, Fecha_Trabajo, Control, CantHuespedes) VALUES"
         " (6, NULL, '01042007', 1, 2), (7, 99, '01042007', 1, 0);"
         "INSERT INTO ProductosXCuenta (ID_ProductosXCuenta, ID_Comanda, Num_Cuenta, ID_Producto, Precio_Venta,"
         " Precio_Original, ID_Tipo_Anulacion, Control) VALUES"
         " (601, 6, 1, 30, 40, 40, NULL, 1), (602, 6, 1, 10, 20, 20, NULL, 1), (701, 7, 1, 10, 20, 20, NULL, 1)");
    w = open<reports::RepCompCategoria>();
    choose(w->cboCategoria, "TODOS");
    EXPECT_EQ(buscar(kDia2, kDia2), (QStringList{
                                        "PEREZ SOLIS JUAN||3|TACOS|$60.00",
                                        "|||   EXTRA QUESO",
                                        "",
                                        "ZAMORA DIAZ ALBERTO||4|REFRESCO|$20.00",
                                        "",
                                        "(SIN MESERO)||6|SOPA|$60.00",
                                        "|||REFRESCO",
                                        "",
                                    }));
    EXPECT_TRUE(takeBoxes().isEmpty());
}

TEST_F(RepCompCategoriaTest, EveryActivationChoosesTheSecondEntry) {
    w = open<reports::RepCompCategoria>();
    choose(w->cboCategoria, "TODOS");
    // Another report holds its table of sold lines meanwhile: each window works on its own.
    auto* empleados = open<reports::RepCompEmpleado>();
    typeDate(empleados->dtpFechaIni, kDia1);
    click(empleados->cmbBuscar);
    main->activate(w);
    wintest::settle();
    EXPECT_EQ(w->cboCategoria->currentText(), "PLATILLOS");
    EXPECT_EQ(buscar(kDia1, kDia2).size(), 9);
    EXPECT_EQ(tempTables(), 1);
    EXPECT_TRUE(takeBoxes().isEmpty());
}

TEST_F(RepCompCategoriaTest, ACatalogueOfOneCategoryOrNone) {
    exec("DELETE FROM ProductosXCuenta WHERE ID_Producto = 10");
    exec("DELETE FROM Producto WHERE ID_Categoria = 1");
    exec("DELETE FROM Categoria WHERE ID_Categoria = 1");
    w = open<reports::RepCompCategoria>();
    EXPECT_EQ(w->cboCategoria->currentText(), "TODOS");
    EXPECT_EQ(buscar(kDia1, kDia2).size(), 9);
    forms::unloadWindow(w);

    exec("DELETE FROM ProductosXCuenta");
    exec("DELETE FROM Producto");
    exec("DELETE FROM Categoria");
    w = open<reports::RepCompCategoria>();
    EXPECT_EQ(w->cboCategoria->count(), 1);
    EXPECT_EQ(w->cboCategoria->currentText(), "TODOS");
    EXPECT_TRUE(buscar(kDia1, kDia2).isEmpty());
    EXPECT_TRUE(takeBoxes().isEmpty());
}

}  // namespace
}  // namespace labourtest
