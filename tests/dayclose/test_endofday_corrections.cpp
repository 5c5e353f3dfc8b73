// Central corrections and refusals: what a manager changed or deleted by hand in the central
// database against what a terminal writes again, and a sale changed where the terminal never changes
// it, refused with what to do.
#include "dayclose/EndOfDayTest.h"

namespace {

using namespace dayclosetest;

// A sale the central database holds, changed there by hand in what the terminal never changes (its
// order's day), comes again from the terminal's file (collected again late in the run, with a new
// sale): it cannot be told apart from another sale safely, so the terminal's day is refused, the
// terminal stays stopped and the notice says what to do. Done (the central row as the terminal
// brings it), the next run serves the terminal alone and closes no day, asking nothing; nothing is
// lost or doubled, and the runs after close the day.
TEST_F(EndOfDayTest, ASaleChangedCentrallyByHandIsRefusedAndItsWayOutClosesNoDay) {
    arrange();
    dayclose::EndOfDayOptions options = quick();
    bool changed = false;
    options.replacing = [&](const QString& name, terminalfiles::ReplaceStep step) {
        if (name != "CAJA01" || step != terminalfiles::ReplaceStep::Locked || changed) return;
        changed = true;
        TerminalFile::read(live("TERRAZA19"))
            .comanda(504, "01022026").cuenta(504, 1, "12").vendido(192, 504, 1, 20, "12").pago(703, 504, 1, 1, "12");
        exec("UPDATE Comanda SET Fecha_Trabajo = '31012026' WHERE ID_Comanda = 502");
    };
    run(options);
    // Named once, under its own heading (not also as a failure to reach the terminal).
    const QStringList shown = boxes().texts();
    ASSERT_EQ(shown.size(), 2) << shown.join(" / ").toStdString();
    EXPECT_EQ(shown[0], kNotImported + "La terminal TERRAZA19 trae el registro de Comanda (ID_Comanda 502) de "
                                       "Fecha_Trabajo 01022026, que en la base central ya es de Fecha_Trabajo 31012026\r\n" +
                            changedAdvice("TERRAZA19"));
    EXPECT_EQ(shown[1], held({"TERRAZA19" + kNotImportedWhy}));
    EXPECT_EQ(workDate(), "02022026");
    EXPECT_EQ(queue(), QStringList({"!OFF |1,19|0", "!ON|1|0"}));
    EXPECT_EQ(row("SELECT COUNT(*) FROM Comanda WHERE ID_Comanda = 504"), "0");
    EXPECT_EQ(TerminalFile::read(live("TERRAZA19")).rows("SELECT ID_Comanda FROM Comanda ORDER BY 1"),
              QStringList({"502", "504"}));

    // The way out: the central row as the terminal brings it, and the end of day again.
    exec("UPDATE Comanda SET Fecha_Trabajo = '01022026' WHERE ID_Comanda = 502");
    const QSet<QString> all = sales();
    boxes().clear();
    run();
    EXPECT_EQ(boxes().texts(), QStringList(servedAlone({"TERRAZA19 (ventas del 01/02/2026)"}, "02/02/2026")));
    EXPECT_EQ(workDate(), "02022026");
    EXPECT_TRUE(served("TERRAZA19", 19));
    EXPECT_EQ(sorted(centralSales()), sorted(all));
    EXPECT_EQ(row("SELECT string_agg(ID_Comanda || ' ' || Fecha_Trabajo, ',' ORDER BY ID_Comanda) FROM Comanda"),
              "501 01022026,502 01022026,503 01022026,504 01022026");
    expectNextDayClean();
}

// TERRAZA19's sale 99500 takes a new number (CAJA01 sold its own 99500), its bill still open. Its bill
// is then corrected centrally (printed 9 times), and TERRAZA19, the sale still on its screen, writes a
// line and a payment under 99500 in its new file, and that bill paid and printed once: in the file the
// close brings, or in that file after a close imported it once (TERRAZA19 left stopped on it). The
// terminal's bill takes the place of the correction and the run's notice names it; with the bill not
// written, the correction stays and nothing is named. Every sale is judged after every run.
TEST_F(EndOfDayTest, ACentralCorrectionThatATerminalsLaterWriteReplacesIsNamed) {
    const QString bill = "INSERT OR REPLACE INTO Cuenta (ID_Comanda, Num_Cuenta, Pagada, Num_Impresiones, Total) VALUES "
                         "(99500, 1, 1, 1, 87)";
    const QString named = "Estos registros se corrigieron en la base central y la terminal también los cambió después; "
                          "quedaron como los trae la terminal:\r\nTERRAZA19: Cuenta (ID_Comanda -1, Num_Cuenta 1)";
    const struct {
        const char* what;
        bool bill;           // the bill written
        bool importedOnce;   // after a close imported the file it is written in
    } cases[] = {
        {"the bill written in its new file", true, false},
        {"a line and a payment written, not the bill", false, false},
        {"the bill written in its new file after a close imported that file", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        arrange();
        sold99500("CAJA01", 1005, 10, "45");
        openSale99500();
        // TERRAZA19's sale as it stands on its screen: its old rows and what it writes since.
        QTemporaryDir scratch;
        const QString sheWrote = scratch.filePath("TERRAZA19.mdb");
        ASSERT_TRUE(QFile::copy(live("TERRAZA19"), sheWrote));
        const QStringList before = salesIn([&](const QString& sql) { return TerminalFile::read(sheWrote).rows(sql); });
        QSet<QString> all = sales();
        const auto expected = [&] {
            QSet<QString> out = all;
            for (const QString& sale : before) out.remove(sale);
            for (const QString& sale : salesIn([&](const QString& sql) { return TerminalFile::read(sheWrote).rows(sql); }))
                out.insert(sale);
            return sorted(out);
        };
        run();
        ASSERT_EQ(boxes().texts(), QStringList({renumbered({"TERRAZA19: comanda 99500, ahora -1"}), kDone}));
        expectJudged(all);
        exec("UPDATE Cuenta SET Num_Impresiones = 9 WHERE ID_Comanda = -1");

        const auto [rows, folios] = writtenUnder("TERRAZA19", 99500, "27", "87");
        writeUnder("TERRAZA19", 99500, "27", "87");
        for (const QString& statement : rows.split(u';', Qt::SkipEmptyParts)) TerminalFile::read(sheWrote).exec(statement);
        if (c.importedOnce) {
            // The close imports the file; TERRAZA19's share is out of reach when it is to be replaced.
            boxes().clear();
            closeImportedNotServed("TERRAZA19");
            // Its rows are central on its own sale; its file is still the one it wrote them in.
            EXPECT_EQ(sorted(centralSales()), expected());
            expectDayTotals();
        }
        if (c.bill) {
            TerminalFile::read(live("TERRAZA19")).exec(bill);
            TerminalFile::read(sheWrote).exec(bill);
        }
        boxes().clear();
        run();
        const QString last = c.importedOnce ? servedAlone({"TERRAZA19 (ventas del 02/02/2026)"}, "03/02/2026") : kDone;
        EXPECT_EQ(boxes().texts(), c.bill ? QStringList({named, last}) : QStringList(last));
        EXPECT_EQ(row("SELECT Pagada || ' ' || Num_Impresiones || ' ' || Total FROM Cuenta WHERE ID_Comanda = -1"),
                  c.bill ? "1 1 87.0000" : "0 9 60.0000");
        const QStringList now = expected();
        expectJudged(QSet<QString>(now.cbegin(), now.cend()));
        expectNextDayClean();
    }
}

// TERRAZA19's sale 99500 is still open when the close imports it (its bill unpaid, one line). A manager
// deletes its bill or its line centrally, and TERRAZA19, the sale still on its screen, writes that row
// again (the bill paid and printed, the line prepared): in the file the close imported (left stopped on
// it, served alone by the next run) or in its new file (the next close, also killed after its commit and
// finished from another station). Either way the terminal's row comes in and the run's notice names it
// as deleted centrally; written again as it was imported, the deletion stays and nothing is named.
// Every sale is judged after every run.
TEST_F(EndOfDayTest, ARowDeletedCentrallyThatATerminalWritesAgainIsNamed) {
    const QString bill = "INSERT OR REPLACE INTO Cuenta (ID_Comanda, Num_Cuenta, Pagada, Num_Impresiones, Total) VALUES "
                         "(99500, 1, 1, 1, 60)";
    const QString billAsImported = "INSERT OR REPLACE INTO Cuenta (ID_Comanda, Num_Cuenta, Pagada, Total) VALUES "
                                   "(99500, 1, 0, 60)";
    const QString line = "INSERT OR REPLACE INTO ProductosXCuenta (ID_ProductosXCuenta, ID_Comanda, Num_Cuenta, "
                         "ID_Producto, Precio_Venta, Precio_Original, Preparado) VALUES (192, 99500, 1, 20, 60, 60, 1)";
    const QString heading = "Estos registros se corrigieron en la base central y la terminal también los cambió después; "
                            "quedaron como los trae la terminal:\r\n";
    const struct {
        const char* what;
        const char* deleted;     // by hand, centrally
        const QString& written;  // by the terminal
        bool sameFile;           // written in the file the close imported, else in its new file
        const char* named;       // "": nothing named
        bool killed = false;     // the run that brings the write killed after its commit, finished elsewhere
    } cases[] = {
        {"a bill written again in the same file", "DELETE FROM Cuenta WHERE ID_Comanda = 99500", bill, true,
         "TERRAZA19: Cuenta (ID_Comanda 99500, Num_Cuenta 1), borrado en la base central"},
        {"a bill written again in the next file", "DELETE FROM Cuenta WHERE ID_Comanda = 99500", bill, false,
         "TERRAZA19: Cuenta (ID_Comanda 99500, Num_Cuenta 1), borrado en la base central"},
        {"a line written again in the same file", "DELETE FROM ProductosXCuenta WHERE ID_ProductosXCuenta = 192", line,
         true, "TERRAZA19: ProductosXCuenta (ID_ProductosXCuenta 192), borrado en la base central"},
        {"a line written again in the next file", "DELETE FROM ProductosXCuenta WHERE ID_ProductosXCuenta = 192", line,
         false, "TERRAZA19: ProductosXCuenta (ID_ProductosXCuenta 192), borrado en la base central"},
        {"a bill written in the next file as it was imported", "DELETE FROM Cuenta WHERE ID_Comanda = 99500",
         billAsImported, false, ""},
        {"a line written again in the next file, the close killed after its commit and finished from another station",
         "DELETE FROM ProductosXCuenta WHERE ID_ProductosXCuenta = 192", line, false,
         "TERRAZA19: ProductosXCuenta (ID_ProductosXCuenta 192), borrado en la base central", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        arrange();
        openSale99500();
        // TERRAZA19's sale as it stands on its screen: its old rows and what it writes since.
        QTemporaryDir scratch;
        const QString onScreen = scratch.filePath("TERRAZA19.mdb");
        ASSERT_TRUE(QFile::copy(live("TERRAZA19"), onScreen));
        const auto screenSale = [&] {
            return salesIn([&](const QString& sql) { return TerminalFile::read(onScreen).rows(sql); });
        };
        const QStringList before = screenSale();
        const QSet<QString> all = sales();
        if (c.sameFile)
            closeImportedNotServed("TERRAZA19");
        else
            run();
        expectJudged(all);

        exec(c.deleted);
        const QStringList kept = centralSales();
        TerminalFile::read(live("TERRAZA19")).exec(c.written);
        TerminalFile::read(onScreen).exec(c.written);
        QSet<QString> expected(kept.cbegin(), kept.cend());
        if (*c.named) {
            expected = all;
            for (const QString& sale : before) expected.remove(sale);
            for (const QString& sale : screenSale()) expected.insert(sale);
        }
        boxes().clear();
        QTemporaryDir otherStation;
        if (c.killed) {
            runKilledAt(RunStep::Committed);
            atAnotherStation(otherStation);
            boxes().clear();
        }
        run();
        if (c.killed) platform::programSettings()->setValue(QStringLiteral("Paths/DataFolder"), shares->data());
        const QString last = c.sameFile ? servedAlone({"TERRAZA19 (ventas del 01/02/2026)"}, "02/02/2026") : kDone;
        QStringList shown = *c.named ? QStringList({heading + c.named, last}) : QStringList(last);
        if (c.killed) shown.prepend(QString(kResumed).replace("01/02/2026", "02/02/2026"));
        EXPECT_EQ(boxes().texts(), shown);
        expectJudged(expected);
        expectNextDayClean();
    }
}

// What the notice of a terminal refused for an order row deleted by hand under its rows imported says.
QString orderDeletedAdvice(const QString& terminal, qint64 order) {
    return QStringLiteral("La terminal %1 trae la comanda %2, que se importó antes y cuyo registro se borró a mano en la "
                          "base central (sus cuentas, renglones o pagos siguen allí): no se importaron sus ventas, para no "
                          "dejar esa venta partida. Para importarlas, vuelva a poner la comanda %2 en la base central como "
                          "la trae la terminal, o borre la venta entera (sus cuentas, renglones y pagos), y vuelva a "
                          "ejecutar el fin de día.")
        .arg(terminal).arg(order);
}

// TERRAZA19's file is imported by a close that cannot replace it (its share out of reach then); its order
// 502's row alone is then deleted by hand (its bill, line and payment still name 502), and the file is
// read again (the run serving it alone, which then closes the day for the others). The terminal is not
// imported, and the notice names order 502 and says what to do: put the order back, or delete the sale
// whole. Either done, the next run serves the terminal alone, the sale whole or gone as the central
// database has it, and the days after close.
TEST_F(EndOfDayTest, AnOrderRowDeletedByHandUnderRowsImportedIsToldWithItsWayOut) {
    const struct {
        const char* what;
        const char* wayOut;
        bool saleKept;
    } cases[] = {
        {"the order put back",
         "INSERT INTO Comanda (ID_Comanda, ID_Empleado, Num_Mesa, Abierta, Fecha_Apertura, Fecha_Cierre, Fecha_Trabajo) "
         "VALUES (502, 1, 1, 0, '2026-02-01 13:00:00', '2026-02-01 14:00:00', '01022026')",
         true},
        {"the sale deleted whole",
         "DELETE FROM Cuenta WHERE ID_Comanda = 502; DELETE FROM ProductosXCuenta WHERE ID_Comanda = 502; DELETE FROM "
         "Pago WHERE ID_comanda = 502",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        arrange();
        const QSet<QString> all = sales();
        closeImportedNotServed("TERRAZA19");
        expectJudged(all);
        exec("DELETE FROM Comanda WHERE ID_Comanda = 502");
        const QStringList deleted = centralSales();
        boxes().clear();
        run();
        // The run could serve none of the terminals left stopped, so it closed the day for the others.
        const QStringList shown = boxes().texts();
        ASSERT_EQ(shown.size(), 3) << shown.join(" / ").toStdString();
        EXPECT_TRUE(shown[0].contains("TERRAZA19" + kNotImportedWhy)) << shown[0].toStdString();
        EXPECT_EQ(shown[1], kNotImported + orderDeletedAdvice("TERRAZA19", 502));
        EXPECT_EQ(shown[2], held({"TERRAZA19 (ventas del 01/02/2026)" + kNotImportedWhy}, "02/02/2026"));
        EXPECT_FALSE(served("TERRAZA19", 19));
        EXPECT_EQ(workDate(), "03022026");
        EXPECT_EQ(sorted(centralSales()), sorted(deleted));

        exec(c.wayOut);
        const QStringList central = centralSales();
        const QSet<QString> expected = c.saleKept ? all : QSet<QString>(central.cbegin(), central.cend());
        boxes().clear();
        run();
        EXPECT_EQ(boxes().texts(), QStringList(servedAlone({"TERRAZA19 (ventas del 01/02/2026)"}, "03/02/2026")));
        EXPECT_TRUE(served("TERRAZA19", 19));
        expectJudged(expected);
        expectNextDayClean();
    }
}

}  // namespace
