// The sales comparison by employee: the employee rows with and without categories, the drill-down
// to one employee (two people of one name kept apart), and the window's table of sold lines.
#include "LabourDays.h"

#include "forms/framework/Controls.h"
#include "grid/Grid.h"
#include "reports/staff/RepCompEmpleado.h"
#include "support/Pdf.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QToolButton>

namespace labourtest {
namespace {

class RepCompEmpleadoTest : public LabourTest {
protected:
    QStringList buscar(const QDate& desde, const QDate& hasta, bool porCategoria = false) {
        if (!w) w = open<reports::RepCompEmpleado>();
        if (w->chkCategoria->isChecked() != porCategoria) click(w->chkCategoria);
        return sheet(searchPeriod(w, desde, hasta)->grid(), 7);
    }
    // Double-clicks the row's name; the detail window it opened, if any.
    reports::repDetCompEmpleado* detalle(int row) {
        const int before = int(main->shown.size());
        main->activate(w);   // back to the report, as a click on it would
        wintest::settle();
        doubleClickCell(w->grid(), 1, row);
        if (int(main->shown.size()) == before) return nullptr;
        return qobject_cast<reports::repDetCompEmpleado*>(main->shown.last());
    }
    reports::RepCompEmpleado* w = nullptr;
};

TEST_F(RepCompEmpleadoTest, EmployeeRowsWithAndWithoutCategories) {
    EXPECT_EQ(buscar(kDia1, kDia2),
              (QStringList{
                  "ZAMORA DIAZ ALBERTO||1|$20.00|0|$20.00",   // no guests: the average is the amount
                  "LOPEZ RUIZ ANA||3|$90.00|2|$45.00",
                  "PEREZ SOLIS JUAN||1|$40.00|3|$13.33",      // the voided line does not count
                  "PEREZ SOLIS JUAN||1|$50.00|0|$50.00",
              }));
    EXPECT_EQ(sheet(w->grid(), 1).mid(0, 6),
              (QStringList{"|INFORME COMPARACION VENTAS",
                           "|" + QLocale().toString(kDia1, QLocale::ShortFormat) + " - " +
                               QLocale().toString(kDia2, QLocale::ShortFormat),
                           "", "", "Nombre Empleado||Artículos Vendidos|Monto|Huespedes|Cta. Promedio", ""}));

    EXPECT_EQ(buscar(kDia1, kDia2, true),
              (QStringList{
                  "ZAMORA DIAZ ALBERTO||1|$20.00|N/A|$20.00|BEBIDAS",
                  "LOPEZ RUIZ ANA||2|$40.00|N/A|$20.00|BEBIDAS",
                  "LOPEZ RUIZ ANA||1|$50.00|N/A|$50.00|PLATILLOS",
                  "PEREZ SOLIS JUAN||1|$40.00|N/A|$13.33|PLATILLOS",
                  "PEREZ SOLIS JUAN||1|$50.00|N/A|$50.00|PLATILLOS",
              }));
    EXPECT_EQ(w->grid()->text(7, 5), "Categoría");
    testsupport::snap(w, QStringLiteral("RepCompEmpleado"));

    // Without categories again: the column goes; the first of April alone: its orders only.
    EXPECT_EQ(buscar(kDia2, kDia2), (QStringList{"ZAMORA DIAZ ALBERTO||1|$20.00|0|$20.00",
                                                 "PEREZ SOLIS JUAN||1|$50.00|0|$50.00"}));
    EXPECT_EQ(w->grid()->maxCols(), 6);
    // No sales, or an end before the start: the designed rows alone.
    EXPECT_TRUE(buscar(QDate(2007, 5, 2), QDate(2007, 5, 2)).isEmpty());
    EXPECT_TRUE(buscar(kDia2, kDia1).isEmpty());
    EXPECT_TRUE(takeBoxes().isEmpty());
}

TEST_F(RepCompEmpleadoTest, TheDetailOfTheDoubleClickedEmployee) {
    buscar(kDia1, kDia2, true);
    EXPECT_EQ(detalle(3), nullptr);   // a designed row
    EXPECT_TRUE(takeBoxes().isEmpty());

    struct Case {
        int row;
        QString name;
        QStringList rows;
    };
    const Case cases[] = {
        {8, "LOPEZ RUIZ ANA", {"BEBIDAS|2|$40.00", "PLATILLOS|1|$50.00"}},
        {9, "LOPEZ RUIZ ANA", {"BEBIDAS|2|$40.00", "PLATILLOS|1|$50.00"}},   // any of the employee's rows
        {10, "PEREZ SOLIS JUAN", {"PLATILLOS|1|$40.00"}},                    // not the other JUAN's lines
        {11, "PEREZ SOLIS JUAN", {"PLATILLOS|1|$50.00"}},
    };
    QList<reports::repDetCompEmpleado*> opened;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        reports::repDetCompEmpleado* d = detalle(c.row);
        ASSERT_NE(d, nullptr);
        EXPECT_FALSE(opened.contains(d));   // every double click opens one more window
        opened << d;
        EXPECT_EQ(d->lblNombre->text(), c.name);
        EXPECT_EQ(sheet(d->grid()), c.rows);
        EXPECT_EQ(d->grid()->colHeaderText(1), "Categoria");
    }
    testsupport::snap(opened.last(), QStringLiteral("repDetCompEmpleado"));

    // The dates now in the pickers head the printed detail; its rows are the last search's.
    typeDate(w->dtpFechaFin, QDate(2007, 4, 30));
    reports::repDetCompEmpleado* d = detalle(8);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(sheet(d->grid()), (QStringList{"BEBIDAS|2|$40.00", "PLATILLOS|1|$50.00"}));
    const QString printed = printedText(d);
    if (testsupport::canReadPdfText()) {
        EXPECT_TRUE(printed.contains("LOPEZ RUIZ ANA Periodo " + QLocale().toString(kDia1, QLocale::ShortFormat) + " - " +
                                     QLocale().toString(QDate(2007, 4, 30), QLocale::ShortFormat)))
            << printed.toStdString();
        EXPECT_TRUE(printed.contains("KAVRO VARAZOVA"));
    }
}

// An order without a waiter (the end of day makes one for rows that came in apart when nothing says who
// served them) is listed under a row of its own, after the employees, with and without categories, and
// its double click opens its detail; an order whose waiter is no longer an employee stays out.
TEST_F(RepCompEmpleadoTest, OrdersWithoutAWaiterUnderARowOfTheirOwn) {
    exec("INSERT INTO Comanda (ID_Comanda, ID_Empleado, Fecha_Trabajo, Control, CantHuespedes) VALUES"
         " (6, NULL, '01042007', 1, 2), (7, 99, '01042007', 1, 0);"
         "INSERT INTO ProductosXCuenta (ID_ProductosXCuenta, ID_Comanda, Num_Cuenta, ID_Producto, Precio_Venta,"
         " Precio_Original, ID_Tipo_Anulacion, Control) VALUES"
         " (601, 6, 1, 30, 40, 40, NULL, 1), (602, 6, 1, 10, 20, 20, NULL, 1), (701, 7, 1, 10, 20, 20, NULL, 1)");
    EXPECT_EQ(buscar(kDia2, kDia2), (QStringList{"ZAMORA DIAZ ALBERTO||1|$20.00|0|$20.00",
                                                 "PEREZ SOLIS JUAN||1|$50.00|0|$50.00",
                                                 "(SIN MESERO)||2|$60.00|2|$30.00"}));
    EXPECT_EQ(buscar(kDia2, kDia2, true), (QStringList{"ZAMORA DIAZ ALBERTO||1|$20.00|N/A|$20.00|BEBIDAS",
                                                       "PEREZ SOLIS JUAN||1|$50.00|N/A|$50.00|PLATILLOS",
                                                       "(SIN MESERO)||1|$20.00|N/A|$20.00|BEBIDAS",
                                                       "(SIN MESERO)||1|$40.00|N/A|$20.00|PLATILLOS"}));   // its guests on its first line
    reports::repDetCompEmpleado* d = detalle(10);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->lblNombre->text(), "(SIN MESERO)");
    EXPECT_EQ(sheet(d->grid()), (QStringList{"BEBIDAS|1|$20.00", "PLATILLOS|1|$40.00"}));
    EXPECT_TRUE(takeBoxes().isEmpty());
}

TEST_F(RepCompEmpleadoTest, TheSoldLinesStayUntilTheWindowCloses) {
    auto* other = open<reports::RepCompEmpleado>();
    forms::unloadWindow(other);   // closed without a search: nothing to drop
    wintest::settle();
    EXPECT_EQ(tempTables(), 0);

    buscar(kDia1, kDia2);
    buscar(kDia1, kDia1);
    EXPECT_EQ(tempTables(), 1);   // one table, made again by each search
    forms::unloadWindow(w);
    wintest::settle();
    EXPECT_EQ(tempTables(), 0);
}

// As a person drives it: Esc while typing a date, print and preview right after a date typed, the
// preview against the printout, a search that loses its connection.
TEST_F(RepCompEmpleadoTest, DrivenAsAPerson) {
    const auto report = [this] {
        w = open<reports::RepCompEmpleado>();
        return Report{w, w->dtpFechaIni, w->dtpFechaFin, w->cmbBuscar};
    };
    {
        SCOPED_TRACE("Esc");
        expectEscDropsTypedDate(report());
    }
    {
        SCOPED_TRACE("a typed date");
        expectPaperFollowsTypedDate(report(), kDia1, kDia2, "ZAMORA DIAZ ALBERTO");
    }
    {
        SCOPED_TRACE("preview");
        search(Report{w, w->dtpFechaIni, w->dtpFechaFin, w->cmbBuscar}, kDia1, kDia2);
        expectPreviewIsPrintout(w);
    }
    {
        SCOPED_TRACE("lost connection");
        expectLostSearchSaysSo(report(), kDia1, kDia2, "ZAMORA DIAZ ALBERTO");
    }
}

}  // namespace
}  // namespace labourtest
