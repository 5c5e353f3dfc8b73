// Rows naming an order that is not their terminal's come in apart, under an order of their own on
// their file's day, and are told.
#include "dayclose/EndOfDayTest.h"

namespace {

using namespace dayclosetest;

// A bill, a line or a payment naming an order its terminal never brought (the order is CAJA01's, or
// nobody's) never joins that order: it comes in apart, under an order number of its own on the day
// closed (the terminal's file names no work day), and the run's notice says so, with that day.
TEST_F(EndOfDayTest, RowsNamingAnOrderThatIsNotTheirTerminalsComeInApartAndAreTold) {
    arrange();
    TerminalFile::read(live("TERRAZA19")).vendido(193, 501, 1, 20, "12").pago(703, 88000, 1, 1, "9");
    const QSet<QString> all = sales();
    run();
    EXPECT_EQ(boxes().texts(), QStringList({renumbered({apart("TERRAZA19", 501, -1, "01/02/2026"),
                                                        apart("TERRAZA19", 88000, -2, "01/02/2026")}),
                                            kDone}));
    EXPECT_EQ(row("SELECT string_agg(ID_Comanda::text, ',' ORDER BY ID_ProductosXCuenta) FROM ProductosXCuenta WHERE "
                  "ID_ProductosXCuenta IN (1001, 193)"),
              "-1,501");
    EXPECT_EQ(row("SELECT ID_comanda FROM Pago WHERE ID_Pago = 703"), "-2");
    EXPECT_EQ(row("SELECT string_agg(ID_Comanda || ' ' || Fecha_Trabajo || ' ' || Control, ',' ORDER BY ID_Comanda) FROM "
                  "Comanda WHERE ID_Comanda < 0"),
              "-2 01022026 0,-1 01022026 0");
    EXPECT_EQ(sorted(centralSales()).join(u'/').replace("número -2", "número 88000"), sorted(all).join(u'/'));
    expectDayTotals();
    expectNextDayClean();
}

// CAJA01's sale 99500 (its highest) is deleted by hand, whole, while TERRAZA19 is left stopped; served
// alone, TERRAZA19 gets next numbers past it, but sells under 99500 all the same (a terminal counting on
// its own). CAJA01, the sale still on its screen, adds a line and a payment of 44.44 under 99500 in its
// new file: in the close that brings TERRAZA19's sale, or after it (CAJA01 out of reach at that close,
// served alone later). CAJA01's rows never join TERRAZA19's sale: they come in apart, with an order of
// their own on the day of CAJA01's file that carries what CAJA01's sale said (opened and closed when it
// was, its waiter and table) and a bill, and the notice says so. Every sale is judged after every run.
TEST_F(EndOfDayTest, AWriteUnderASaleDeletedByHandWhoseNumberAnotherTerminalTookComesInApart) {
    for (const bool sameClose : {true, false}) {
        SCOPED_TRACE(sameClose ? "in the close that brings TERRAZA19's sale" : "in a run after it");
        arrange();
        soldTheHighest();
        closeOutOfReach("TERRAZA19");
        exec(kSale99500Deleted);
        QSet<QString> all = sales();
        boxes().clear();
        run();
        ASSERT_EQ(boxes().texts(), QStringList(servedAlone({"TERRAZA19 (ventas del 01/02/2026)"}, "02/02/2026")));
        EXPECT_EQ(fileParameter("TERRAZA19", "FOLIOCOMANDA"), 99501);
        expectJudged(all);

        TerminalFile::read(live("TERRAZA19")).comanda(99500, "02022026").cuenta(99500, 1, "60")
            .vendido(191000000, 99500, 1, 20, "60").pago(99500, 99500, 1, 1, "60");
        if (!sameClose) {
            all = sales();
            closeOutOfReach("CAJA01");
            expectJudged(all);
        }
        writeUnder("CAJA01", 99500, "27", "44.44");
        all.clear();
        for (const QString& sale : sales())
            all.insert(QString(sale).replace("comanda 02022026 2026-02-02 00:00:00 | cuenta 1 27.0000",
                                             "comanda 02022026 2026-02-01 13:00:00 | cuenta 1 27.0000"));
        boxes().clear();
        run();
        EXPECT_EQ(row("SELECT ID_Empleado || ' ' || Num_Mesa || ' ' || Fecha_Apertura || ' ' || Fecha_Cierre FROM Comanda "
                      "WHERE ID_Comanda = -1"),
                  "1 1 2026-02-01 13:00:00 2026-02-01 14:00:00");
        EXPECT_EQ(boxes().texts(),
                  QStringList({renumbered({apart("CAJA01", 99500, -1, "02/02/2026")}),
                               sameClose ? kDone : servedAlone({"CAJA01 (ventas del 02/02/2026)"}, "03/02/2026")}));
        expectJudged(all);
        EXPECT_EQ(row("SELECT string_agg(ID_comanda || ' ' || Monto_Pago, ',' ORDER BY ID_comanda) FROM Pago WHERE "
                      "Monto_Pago IN (44.44, 60)"),
                  "-1 44.4400,99500 60.0000");
        EXPECT_EQ(row("SELECT string_agg(ID_Comanda || ' ' || Precio_Venta, ',' ORDER BY ID_Comanda) FROM ProductosXCuenta "
                      "WHERE Precio_Venta IN (27, 60)"),
                  "-1 27.0000,99500 60.0000");
        EXPECT_EQ(row("SELECT string_agg(ID_Comanda || ' ' || Fecha_Trabajo, ',' ORDER BY ID_Comanda) FROM Comanda WHERE "
                      "ID_Comanda IN (-1, 99500)"),
                  "-1 02022026,99500 02022026");
        expectNextDayClean();
    }
}

// TERRAZA19's sale 99500 is still open when its file is collected (with CAJA01's own 99500 central, so
// that it takes a new number, or without). TERRAZA19 keeps it on its screen through three replaces of
// its file: what it writes under 99500 after the second and after the third comes in apart, each group
// with an order of its own on the day of the file that brought it (its money in that day's sales sheet
// and in the run's reconciliation), told with its number and day; the third's never joins the second's.
// Every sale is judged after every run.
TEST_F(EndOfDayTest, LateWritesAfterTwoAndThreeReplacesComeInApartEachOnItsFilesDay) {
    for (const bool clash : {true, false}) {
        SCOPED_TRACE(clash ? "its sale took a new number" : "its sale kept its number");
        arrange();
        if (clash) sold99500("CAJA01", 1005, 10, "45");
        openSale99500();
        for (int i = 0; i < 2; ++i) {
            const QSet<QString> all = sales();
            boxes().clear();
            run();
            ASSERT_TRUE(boxes().texts().endsWith(kDone)) << boxes().texts().join(" / ").toStdString();
            expectJudged(all);
        }
        const int first = clash ? -2 : -1;
        const struct {
            const char* line;
            const char* paid;
            int group;
            const char* day;
        } writes[] = {{"27", "33.33", first, "03/02/2026"}, {"28", "44.44", first - 1, "04/02/2026"}};
        for (const auto& w : writes) {
            SCOPED_TRACE(w.day);
            writeUnder("TERRAZA19", 99500, w.line, w.paid);
            const QSet<QString> all = sales();
            boxes().clear();
            run();
            EXPECT_EQ(boxes().texts(), QStringList({renumbered({apart("TERRAZA19", 99500, w.group, w.day)}), kDone}));
            expectJudged(all);
            EXPECT_EQ(row(QStringLiteral("SELECT SUM(Monto)::numeric(19,4) FROM Reporte_Ventas_Pagos('%1', '%1')").arg(w.day)),
                      QString(w.paid) + "00");
        }
        EXPECT_EQ(row("SELECT string_agg(p.ID_comanda || ' ' || p.Monto_Pago || ' ' || c.Fecha_Trabajo, ',' ORDER BY "
                      "p.Monto_Pago) FROM Pago p JOIN Comanda c ON c.ID_Comanda = p.ID_comanda WHERE p.Monto_Pago IN "
                      "(33.33, 44.44)"),
                  QStringLiteral("%1 33.3300 03022026,%2 44.4400 04022026").arg(first).arg(first - 1));
        expectNextDayClean();
    }
}

}  // namespace
