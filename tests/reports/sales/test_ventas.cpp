// The sales report: the sheet of the fixture day row by row, other periods, a failed search.
#include "SalesDay.h"

#include "grid/Grid.h"
#include "support/Pdf.h"
#include "reports/sales/RepVentas.h"

#include <QDateEdit>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QToolButton>

namespace salestest {
namespace {

class VentasTest : public SalesTest {
protected:
    reports::RepVentas* buscar(const QDate& desde, const QDate& hasta) { return searchPeriod(w, desde, hasta); }
    reports::RepVentas* w = nullptr;
};

TEST_F(VentasTest, TheFixtureDaySheetRowByRow) {
    buscar(kDay, kDay);
    EXPECT_EQ(sheet(w->grid(), 1).mid(0, 3),
              (QStringList{"||INFORME DE VENTAS", "|||" + QLocale().toString(kDay, QLocale::ShortFormat) + " - " +
                                                      QLocale().toString(kDay, QLocale::ShortFormat),
                           ""}));
    const QStringList expected = {
        "VENTAS NETAS|$264.50",
        "VENTAS BRUTAS|$360.00",
        "",
        "Número de invitados por parte del Día",
        "COMIDA|5", "DESAYUNO|2", "DESAYUNO|1", "NOCHE'S|5", "TARDE|1",   // the 00:00:00 order is the night's
        "TOTAL|14",                                                       // 17:00:00 counts in COMIDA and TARDE
        "",
        "Cuentas por Parte del Día",
        "COMIDA|3", "DESAYUNO|1", "DESAYUNO|1", "NOCHE'S|2", "TARDE|1", "TOTAL|8",
        "",
        "Ventas por Categoría",
        "|Ventas Netas|Cortesías|Promociones|Anulaciones|Impuestos|Ventas Brutas",
        "BEBIDAS|$54.50|$0.00|$0.00|$28.00|$6.50|$61.00",   // the voided line counts its two taxes once
        "PLATILLOS|$150.00|$50.00|$10.00|$0.00|$18.00|$228.00",
        "POSTRE'S|$60.00|$15.00|$0.00|$0.00|$6.00|$81.00",
        "TOTAL|$264.50|$65.00|$10.00|$28.00|$30.50|$370.00",
        "",
        "Ventas Parte del Día por Categoria",
        "|COMIDA|DESAYUNO|TARDE|NOCHE'S",   // two parts named DESAYUNO share a column
        "BEBIDAS|$10.00|$44.50|$10.00",
        "PLATILLOS|$50.00|$50.00||$50.00",
        "POSTRE'S|$30.00|||$30.00",
        "TOTAL|$90.00|$94.50|$10.00|$80.00",
        "",
        "Pagos no hechos en efectivo",
        "TARJETA DE CREDITO|$100.00", "VALE|$10.00", "TOTAL|$110.00",
        "",
        "Cortesias",
        "CORTESIA GERENCIA|$50.00", "CUMPLEAÑOS|$15.00", "TOTAL|$65.00",   // not the voided line's
        "",
        "Promociones",
        "PROMO 2X1|$70.00", "TOTAL|$70.00",   // voided lines included
        "",
        "Anulaciones",
        "BEBIDAS|$28.00", "TOTAL|$28.00",
        "",
        "Impuestos",
        "IEPS|$2.00", "IVA|$28.00", "IMPUESTOS DE MODIFICADORES|$0.50", "TOTAL|$30.50",
        "",
        "TOTAL EFECTIVO|$135.00",
        "TOTAL PROPINAS|$16.50",
        "BALANCE DE EFECTIVO|$118.50",
        "",
        "   ******** Fin de Informe ********   ",
    };
    EXPECT_EQ(sheet(w->grid(), 5), expected);
    EXPECT_EQ(tempTables(), 0);

    // Amounts are written exactly, counts as whole numbers.
    EXPECT_EQ(w->grid()->value(2, 5), "264.50");
    EXPECT_EQ(w->grid()->cellType(2, 9), grid::GridCellType::Number);
    testsupport::snap(w, QStringLiteral("RepVentas"));

    // Printed to a file, the sheet, its header and its footer keep 6 mm off every edge of the
    // paper beyond the report's margins (1.8 mm at the top and bottom, 6.2 mm at the left).
    const QString pdf = printedFile(w);
    if (pdf.isEmpty() || !testsupport::canDrawPdfPages()) return;
    const QImage page = testsupport::pdfPageImage(pdf, 1, 150);
    const QMarginsF ink = testsupport::inkMarginsMm(page, 150);
    EXPECT_GE(ink.left(), 6 + 6.17);
    EXPECT_GE(ink.top(), 6 + 1.76);
    EXPECT_GE(ink.right(), 6);
    EXPECT_GE(ink.bottom(), 6 + 1.76);
}

TEST_F(VentasTest, ALineWhoseProductIsGoneCountsInNetAndGrossSales) {
    // Order 3 also sold product 999, since deleted: 15.5555 with 2.1456 of tax and a modifier of
    // 1.16 holding 0.16 of tax.
    exec("INSERT INTO ProductosXCuenta (ID_ProductosXCuenta, ID_Comanda, Num_Cuenta, ID_Producto, Precio_Venta,"
         " Precio_Original, Control) VALUES (302, 3, 1, 999, 15.5555, 15.5555, 1)");
    exec("INSERT INTO ImpuestosXCuenta (ID_ProductosXCuenta, ID_Tipo_Impuesto, Monto_ImpuestosXCuenta) VALUES (302, 1, 2.1456)");
    exec("INSERT INTO Modificador (ID_ProductosXCuenta, ID_Tipo_Modificador, Precio_Modificador, Impuesto_Modificador)"
         " VALUES (302, 1, 1.16, 0.16)");
    buscar(kDay, kDay);
    const QStringList rows = sheet(w->grid(), 5);
    // 264.50 + 15.5555 + 1.00; 360.00 + 15.5555 + 2.1456 + 1.16
    EXPECT_EQ(rows.mid(0, 2), (QStringList{"VENTAS NETAS|$281.06", "VENTAS BRUTAS|$378.86"}));
    // The category tables list the categories only.
    EXPECT_TRUE(rows.contains("TOTAL|$264.50|$65.00|$10.00|$28.00|$30.50|$370.00"));
    EXPECT_TRUE(rows.contains("TOTAL|$90.00|$94.50|$10.00|$80.00"));
}

TEST_F(VentasTest, TheTaxListShowsTheTypesOfTheLinesThatCount) {
    // A tax type is listed when a line not voided, of its order's control number, has a tax of
    // that type, even of 0; the taxes of a voided line count in the voids only.
    const struct {
        const char* impuesto;
        QStringList impuestos;
        const char* anulaciones;
    } cases[] = {
        {"(203, 3, 4)", {"IEPS|$2.00", "IVA|$28.00", "IMPUESTOS DE MODIFICADORES|$0.50", "TOTAL|$30.50"},
         "BEBIDAS|$32.00"},
        {"(102, 3, 0)", {"IEPS|$2.00", "ISH|$0.00", "IVA|$28.00", "IMPUESTOS DE MODIFICADORES|$0.50", "TOTAL|$30.50"},
         "BEBIDAS|$28.00"},
    };
    for (const auto& c : cases) {
        exec(QStringLiteral("INSERT INTO ImpuestosXCuenta (ID_ProductosXCuenta, ID_Tipo_Impuesto, Monto_ImpuestosXCuenta)"
                            " VALUES %1").arg(c.impuesto));
        buscar(kDay, kDay);
        const QStringList rows = sheet(w->grid(), 5);
        const int title = int(rows.indexOf("Impuestos"));
        EXPECT_EQ(rows.mid(title + 1, c.impuestos.size()), c.impuestos) << c.impuesto;
        EXPECT_EQ(rows.at(rows.indexOf("Anulaciones") + 1), c.anulaciones) << c.impuesto;
        exec("DELETE FROM ImpuestosXCuenta WHERE ID_Tipo_Impuesto = 3");
    }
}

TEST_F(VentasTest, OtherPeriodsStartFromTheDesignedRows) {
    buscar(kDay, kDay);
    // Two days: the 4th adds its order (9 guests at 12:00, TACOS 50, cash 50 with a tip of 9).
    buscar(kDay.addDays(-1), kDay);
    const QStringList two = sheet(w->grid(), 5);
    EXPECT_EQ(two.first(), "VENTAS NETAS|$314.50");
    EXPECT_TRUE(two.contains("COMIDA|14"));
    EXPECT_TRUE(two.contains("TOTAL EFECTIVO|$185.00"));
    EXPECT_TRUE(two.contains("TOTAL PROPINAS|$25.50"));

    // A day without sales and a period whose end is before its start: every figure 0, every
    // section its title and a TOTAL of 0; the period cell shows the dates as chosen.
    for (const auto& [desde, hasta] : {std::pair{QDate(2007, 3, 20), QDate(2007, 3, 20)}, std::pair{kDay, kDay.addDays(-1)}}) {
        buscar(desde, hasta);
        const QStringList rows = sheet(w->grid(), 5);
        EXPECT_EQ(w->grid()->text(4, 2), QLocale().toString(desde, QLocale::ShortFormat) + " - " +
                                             QLocale().toString(hasta, QLocale::ShortFormat));
        EXPECT_EQ(rows.mid(0, 2), (QStringList{"VENTAS NETAS|$0.00", "VENTAS BRUTAS|$0.00"}));
        EXPECT_TRUE(rows.contains("TOTAL|$0.00|$0.00|$0.00|$0.00|$0.00|$0.00"));
        const int table = int(rows.indexOf("Ventas Parte del Día por Categoria"));
        EXPECT_EQ(rows.mid(table + 1, 2), (QStringList{"", "TOTAL|$0.00"}));
        for (const char* title : {"Pagos no hechos en efectivo", "Cortesias", "Promociones", "Anulaciones", "Impuestos"})
            EXPECT_EQ(rows.at(rows.indexOf(title) + 1), "TOTAL|$0.00") << title;
        EXPECT_EQ(rows.mid(rows.size() - 5),
                  (QStringList{"TOTAL EFECTIVO|$0.00", "TOTAL PROPINAS|$0.00", "BALANCE DE EFECTIVO|$0.00", "",
                               "   ******** Fin de Informe ********   "}));
    }
    EXPECT_EQ(tempTables(), 0);
}

TEST_F(VentasTest, AFailedSearchShowsTheErrorAndLeavesNoTableAndNoHalfSheet) {
    // The guests per part of the day fail after the window's temporary tables were made and filled.
    exec("DROP FUNCTION Invitados_X_SeccionDia(TEXT, TEXT)");
    buscar(kDay, kDay);
    const QStringList boxes = takeBoxes();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes.first().contains("invitados_x_secciondia")) << boxes.first().toStdString();
    EXPECT_EQ(w->grid()->maxRows(), 4);
    EXPECT_EQ(tempTables(), 0);
    EXPECT_FALSE(programEnded());

    // The next search works again on the same connection.
    exec(QStringLiteral("CREATE FUNCTION Invitados_X_SeccionDia(desde TEXT, hasta TEXT) RETURNS TABLE "
                        "(Nombre citext, Invitados INTEGER, Cuentas INTEGER) LANGUAGE sql AS $$ SELECT 'DIA'::citext, 7, 3 $$"));
    buscar(kDay, kDay);
    EXPECT_TRUE(takeBoxes().isEmpty());
    EXPECT_TRUE(sheet(w->grid(), 5).contains("DIA|7"));
}

// The server keeps the sheet's figures per work day once a search has needed them. After each
// kind of change of the day tables or of what they are summed by, the next search shows what a
// search on nothing kept shows, and the change does show.
TEST_F(VentasTest, KeptDaysFollowEveryChange) {
    const QDate desde = kDay.addDays(-1), hasta = kDay.addDays(2);
    const auto scalar = [this](const QString& sql) {
        QSqlQuery q(db());
        EXPECT_TRUE(q.exec(sql) && q.next()) << sql.toStdString();
        return q.value(0).toInt();
    };
    const auto search = [&] {
        buscar(desde, hasta);
        EXPECT_TRUE(takeBoxes().isEmpty());
        return sheet(w->grid(), 5);
    };
    const char* const changes[] = {
        "UPDATE ProductosXCuenta SET Precio_Venta = 21 WHERE ID_ProductosXCuenta = 101",
        "UPDATE ProductosXCuenta SET ID_Tipo_Anulacion = 1 WHERE ID_ProductosXCuenta = 202",
        "UPDATE ImpuestosXCuenta SET Monto_ImpuestosXCuenta = 7 WHERE ID_ProductosXCuenta = 102",
        "DELETE FROM Modificador WHERE ID_ProductosXCuenta = 101",
        "INSERT INTO Cortesia (ID_ProductosXCuenta, ID_Tipo_Cortesia, Monto) VALUES (301, 2, 10)",
        "TRUNCATE Cortesia, Cortesia_Autorizacion",
        "INSERT INTO Comanda (ID_Comanda, Fecha_Apertura, Fecha_Trabajo, Control, CantHuespedes)"
        " VALUES (10, '2007-03-07 09:00:00', '07032007', 1, 6)",
        "INSERT INTO ProductosXCuenta (ID_ProductosXCuenta, ID_Comanda, Num_Cuenta, ID_Producto, Precio_Venta,"
        " Precio_Original, Control) VALUES (1001, 10, 1, 30, 33, 33, 1)",
        "UPDATE Comanda SET Fecha_Apertura = Fecha_Apertura + interval '5 hours' WHERE ID_Comanda = 1",
        "UPDATE Comanda SET Fecha_Trabajo = '10032007' WHERE ID_Comanda = 3",
        "UPDATE Comanda SET Control = 2 WHERE ID_Comanda = 2",
        "INSERT INTO Cuenta (ID_Comanda, Num_Cuenta, Total, Control) VALUES (7, 2, 0, 1)",
        "UPDATE Pago SET Monto_Pago = Monto_Pago + 1, Propina = 2 WHERE ID_comanda = 7",
        "DELETE FROM Pago WHERE ID_Pago = (SELECT min(ID_Pago) FROM Pago)",
        "UPDATE Seccion_dia SET Hora_inicio = '1900-01-01 00:00:00', Hora_Fin = '1900-01-01 23:59:59' WHERE Nombre = 'TARDE'",
        "UPDATE Producto SET ID_Categoria = 3 WHERE ID_Producto = 20",
        "INSERT INTO Producto (ID_Producto, Nombre_Completo, Nombre_Cuenta, ID_Categoria, Estado, Especial)"
        " VALUES (999, 'VUELTO', 'VUELTO', 2, 'A', 0)",
    };
    // Order 1 also sold product 999, since deleted (and made again by the last change).
    exec("INSERT INTO ProductosXCuenta (ID_ProductosXCuenta, ID_Comanda, Num_Cuenta, ID_Producto, Precio_Venta,"
         " Precio_Original, Control) VALUES (103, 1, 1, 999, 15.5555, 15.5555, 1)");
    for (const char* change : changes) {
        SCOPED_TRACE(change);
        const QStringList before = search();
        // 4, 5 and 7 March have orders, and their figures are kept.
        EXPECT_EQ(scalar("SELECT count(*) FROM Ventas_Dia_Resumido"), 3);
        exec(change);
        const QStringList after = search();
        EXPECT_NE(after, before);
        exec("SELECT Ventas_Dias_Olvidar(NULL)");
        EXPECT_EQ(search(), after);
    }
    // A product that changes category forgets the days it sold on alone (AGUA: 7 March of the
    // period's days).
    exec("UPDATE Producto SET ID_Categoria = 3 WHERE ID_Producto = 40");
    EXPECT_EQ(scalar("SELECT count(*) FROM Ventas_Dia_Resumido"), 2);
    const QStringList recategorised = search();
    exec("SELECT Ventas_Dias_Olvidar(NULL)");
    EXPECT_EQ(search(), recategorised);
    // Renaming a product or a category forgets nothing, and shows.
    exec("UPDATE Producto SET Nombre_Completo = 'TACOS AL PASTOR' WHERE ID_Producto = 20");
    exec("UPDATE Categoria SET Nombre_Categoria = 'BEBIDAS FRIAS' WHERE ID_Categoria = 1");
    EXPECT_EQ(scalar("SELECT count(*) FROM Ventas_Dia_Resumido"), 3);
    EXPECT_FALSE(search().filter(QRegularExpression("^BEBIDAS FRIAS\\|")).isEmpty());
}

// A change not yet committed holds the kept days: a search meanwhile sums the day tables as they
// stand committed, keeps nothing and does not wait; once the change is committed the next search
// shows it.
TEST_F(VentasTest, ASearchDuringAChangeSumsTheDayTablesAndKeepsNothing) {
    buscar(kDay, kDay);
    const QStringList kept = sheet(w->grid(), 5);
    QSqlDatabase other = db();
    ASSERT_TRUE(other.transaction());
    exec("UPDATE ProductosXCuenta SET Precio_Venta = 25 WHERE ID_ProductosXCuenta = 301");
    buscar(kDay, kDay);
    EXPECT_TRUE(takeBoxes().isEmpty());
    EXPECT_EQ(sheet(w->grid(), 5), kept);
    ASSERT_TRUE(other.commit());
    QSqlQuery q(db());
    ASSERT_TRUE(q.exec("SELECT count(*) FROM Ventas_Dia_Resumido") && q.next());
    EXPECT_EQ(q.value(0).toInt(), 0);
    buscar(kDay, kDay);
    EXPECT_TRUE(sheet(w->grid(), 5).contains("VENTAS NETAS|$279.50"));
}

}  // namespace
}  // namespace salestest
