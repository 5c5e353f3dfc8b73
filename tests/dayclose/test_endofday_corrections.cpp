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

// TERRAZA19's sale 99500 is still open when the close imports it (its bill unpaid, one line with a
// courtesy, a tax and a modifier). A manager deletes its bill or its line (alone, or with its courtesy,
// tax and modifier) centrally, and TERRAZA19, the sale still on its screen, writes that row again (the
// bill paid and printed, the line prepared, its courtesy, tax and modifier as they were): in the file the close imported (left stopped on
// it, served alone by the next run) or in its new file (the next close, also killed after its commit and
// finished from another station). Either way the terminal's row comes in, with the line's courtesy, tax
// and modifier as the terminal has them, and the run's notice names each as deleted centrally; written again as it was imported, the deletion stays and nothing is named.
// Every sale is judged after every run.
TEST_F(EndOfDayTest, ARowDeletedCentrallyThatATerminalWritesAgainIsNamed) {
    const QString bill = "INSERT OR REPLACE INTO Cuenta (ID_Comanda, Num_Cuenta, Pagada, Num_Impresiones, Total) VALUES "
                         "(99500, 1, 1, 1, 60)";
    const QString billAsImported = "INSERT OR REPLACE INTO Cuenta (ID_Comanda, Num_Cuenta, Pagada, Total) VALUES "
                                   "(99500, 1, 0, 60)";
    const QString line = "INSERT OR REPLACE INTO ProductosXCuenta (ID_ProductosXCuenta, ID_Comanda, Num_Cuenta, "
                         "ID_Producto, Precio_Venta, Precio_Original, Preparado) VALUES (192, 99500, 1, 20, 60, 60, 1)";
    // The line's courtesy, tax and modifier, as the terminal has them.
    const QString extras = "INSERT OR REPLACE INTO Cortesia (ID_ProductosXCuenta, ID_Tipo_Cortesia, Monto) VALUES (192, 1, "
                           "5); INSERT OR REPLACE INTO ImpuestosXCuenta (ID_ProductosXCuenta, ID_Tipo_Impuesto, "
                           "Monto_ImpuestosXCuenta) VALUES (192, 1, 8.2759); INSERT OR REPLACE INTO Modificador "
                           "(ID_ProductosXCuenta, ID_Tipo_Modificador, Precio_Modificador, Impuesto_Modificador) VALUES "
                           "(192, 7, 10, 1.38)";
    const QString lineWithExtras = line + "; " + extras;
    // Statements separated by "; ", one by one.
    const auto write = [](const QString& file, const QString& statements) {
        for (const QString& statement : statements.split("; ")) TerminalFile::read(file).exec(statement);
    };
    const char* const lineAndExtrasDeleted =
        "DELETE FROM ProductosXCuenta WHERE ID_ProductosXCuenta = 192; DELETE FROM Cortesia WHERE ID_ProductosXCuenta = "
        "192; DELETE FROM ImpuestosXCuenta WHERE ID_ProductosXCuenta = 192; DELETE FROM Modificador WHERE "
        "ID_ProductosXCuenta = 192";
    const char* const extrasBack =
        "TERRAZA19: ProductosXCuenta (ID_ProductosXCuenta 192), borrado en la base central\r\n"
        "TERRAZA19: Cortesia (ID_ProductosXCuenta 192, ID_Tipo_Cortesia 1), borrado en la base central, vuelve con su "
        "venta como lo trae la terminal\r\n"
        "TERRAZA19: ImpuestosXCuenta (ID_ProductosXCuenta 192, ID_Tipo_Impuesto 1), borrado en la base central, vuelve "
        "con su venta como lo trae la terminal\r\n"
        "TERRAZA19: Modificador (ID_ProductosXCuenta 192, ID_Tipo_Modificador 7), borrado en la base central, vuelve con "
        "su venta como lo trae la terminal";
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
        {"a line deleted with its courtesy, tax and modifier, written again in the same file", lineAndExtrasDeleted,
         lineWithExtras, true, extrasBack},
        {"a line deleted with its courtesy, tax and modifier, written again in the next file", lineAndExtrasDeleted,
         lineWithExtras, false, extrasBack},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        arrange();
        openSale99500();
        write(live("TERRAZA19"), extras);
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
        write(live("TERRAZA19"), c.written);
        write(onScreen, c.written);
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

// TERRAZA19's file is imported and, before it is read again, a manager deletes its sale 502 centrally:
// whole, or its order row alone (its bill, line and payment still name 502). The file is read again by
// the run that serves TERRAZA19 alone (a close could not replace it) or by the run that finishes a close
// killed after its commit, from another station; TERRAZA19 may have written another line under 502
// meanwhile (and a payment; and once more after the run serving it alone fetched its file, so that the run
// reads it twice, the second time with the group made); or a close finishes, the sale or its order row alone is deleted after it and
// the terminal's next file brings what it wrote under 502. The sale deleted whole may be one that took a
// new number (CAJA01 sold its own 502 first: TERRAZA19's stands centrally as -1, its line with a tax), or
// a group that came in apart as -1 (TERRAZA19's file holds no order 502).
// No terminal is refused, and after the run no row names an order the central database does
// not hold: a sale deleted whole stays deleted, with its line's tax, but what the terminal wrote since
// comes in apart as a group on its day (502's times, its bill as the terminal has it), named, the same
// whether the file is read again or the next file brings it; an order row deleted alone
// comes back as the terminal has it, with what it wrote since, named (as it was imported, when the file
// is not read again, unchanged since, or the next file brings what was written under it). Every sale is
// judged after every run.
TEST_F(EndOfDayTest, ASaleDeletedCentrallyIsDecidedWholeWhenItsFileIsReadAgain) {
    const QString written = "INSERT INTO ProductosXCuenta (ID_ProductosXCuenta, ID_Comanda, Num_Cuenta, ID_Producto, "
                            "Precio_Venta, Precio_Original) VALUES (193, 502, 1, 20, 15, 15)";
    const QString line193 = "renglon 1 193 producto 20 15.0000";
    const QString line194 = "renglon 1 194 producto 20 15.0000";
    const QString heading = "Estos registros se corrigieron en la base central y la terminal también los cambió "
                            "después; quedaron como los trae la terminal:\r\n";
    const QString orderBack = heading + "TERRAZA19: Comanda (ID_Comanda 502), borrado en la base central, vuelve con su "
                                        "venta como lo trae la terminal";
    // What TERRAZA19 may write under 502 besides the line: a payment of it on its bill.
    const QString paid = "INSERT INTO Pago (ID_Pago, ID_comanda, Num_Cuenta, ID_Tipo_Pago, Monto_Pago, Propina) VALUES "
                         "(704, 502, 1, 2, 15, 0)";
    const QString payment704 = "pago cuenta 1 tipo 2 15.0000 propina 0.0000";
    // TERRAZA19's 502 as -1 centrally (a new number, or a group apart), deleted whole with its line's tax.
    const char* const renumberedDeleted =
        "DELETE FROM Comanda WHERE ID_Comanda = -1; DELETE FROM Cuenta WHERE ID_Comanda = -1; DELETE FROM "
        "ImpuestosXCuenta WHERE ID_ProductosXCuenta IN (SELECT ID_ProductosXCuenta FROM ProductosXCuenta WHERE "
        "ID_Comanda = -1); DELETE FROM ProductosXCuenta WHERE ID_Comanda = -1; DELETE FROM Pago WHERE ID_comanda = -1";
    const struct {
        const char* what;
        const char* deleted;   // by hand, centrally
        bool writes;           // TERRAZA19 writes line 193 under 502 before its file is read again
        bool killed;           // read again by the run finishing a close killed after its commit
        bool nextFile = false; // the close finished; the terminal's next file brings what it wrote
        bool renumbered = false; // CAJA01 sold its own 502: TERRAZA19's took -1 (TERRAZA19 writes a payment too)
        bool group = false;      // TERRAZA19's file holds no order 502: its rows came in apart as -1 (a payment too)
        bool again = false;      // and line 194 once its file is fetched: it is collected and read again in the run
    } cases[] = {
        {"the sale deleted whole, written under since, read again when served alone", kSale502Deleted, true, false},
        {"the sale deleted whole, written under since, read again by a close finished elsewhere", kSale502Deleted, true,
         true},
        {"the sale deleted whole, nothing written since", kSale502Deleted, false, true},
        {"its order row alone deleted, written under since, read again when served alone",
         "DELETE FROM Comanda WHERE ID_Comanda = 502", true, false},
        {"its order row alone deleted, written under since, read again by a close finished elsewhere",
         "DELETE FROM Comanda WHERE ID_Comanda = 502", true, true},
        {"its order row alone deleted, nothing written since, a close finished elsewhere",
         "DELETE FROM Comanda WHERE ID_Comanda = 502", false, true},
        {"its order row alone deleted after a finished close, written under in the next file",
         "DELETE FROM Comanda WHERE ID_Comanda = 502", true, false, true},
        {"the sale deleted whole after a finished close, written under in the next file", kSale502Deleted, true, false,
         true},
        {"the sale under a new number deleted whole, written under since, read again when served alone",
         renumberedDeleted, true, false, false, true},
        {"the sale under a new number deleted whole, written under since, read again by a close finished elsewhere",
         renumberedDeleted, true, true, false, true},
        {"the sale under a new number deleted whole, nothing written since", renumberedDeleted, false, true, false, true},
        {"the sale under a new number deleted whole after a finished close, written under in the next file",
         renumberedDeleted, true, false, true, true},
        {"a group apart deleted whole, written under since, read again when served alone", renumberedDeleted, true,
         false, false, false, true},
        {"the sale deleted whole, written under since and after its fetch, read twice by the run serving it alone",
         kSale502Deleted, true, false, false, false, false, true},
        {"the sale under a new number deleted whole, written under since and after its fetch, read twice by the run "
         "serving it alone", renumberedDeleted, true, false, false, true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        arrange();
        if (c.renumbered)
            TerminalFile::read(live("CAJA01")).comanda(502, "01022026").cuenta(502, 1, "45")
                .vendido(1005, 502, 1, 10, "45").pago(705, 502, 1, 1, "45");
        if (c.group) TerminalFile::read(live("TERRAZA19")).exec("DELETE FROM Comanda WHERE ID_Comanda = 502");
        if (c.renumbered || c.group) {
            TerminalFile::read(live("TERRAZA19")).insert("ImpuestosXCuenta", {{"ID_ProductosXCuenta", 191},
                                                                              {"ID_Tipo_Impuesto", 1},
                                                                              {"Monto_ImpuestosXCuenta", 4.1379}});
        }
        const QSet<QString> all = sales();
        QString sale502;
        for (const QString& sale : all)
            if (sale.contains("renglon 1 191 ")) sale502 = sale;
        if (c.nextFile)
            run();
        else if (c.killed)
            runKilledAt(RunStep::Committed);
        else
            closeImportedNotServed("TERRAZA19");
        exec(c.deleted);
        if (c.writes) TerminalFile::read(live("TERRAZA19")).exec(written);
        const bool asNew = c.renumbered || c.group;   // 502 went by -1 centrally
        if (c.writes && asNew) TerminalFile::read(live("TERRAZA19")).exec(paid);

        QSet<QString> expected = all;
        QStringList named;
        // The run's word on new numbers: the killed close's own, shown by the run that finishes it, first.
        QStringList told;
        if (c.killed && c.renumbered) told << "TERRAZA19: comanda 502, ahora -1";
        const bool whole = QLatin1String(c.deleted) != QLatin1String("DELETE FROM Comanda WHERE ID_Comanda = 502");
        if (whole) {
            expected.remove(sale502);
            // What it wrote since, under an order of its own with 502's times (on the day of the file that
            // brings it) and its bill, which totals what the group's lines charge.
            const int group = asNew ? -2 : -1;
            const QString day = c.nextFile ? "02/02/2026" : "01/02/2026";
            QStringList parts = {c.again ? "cuenta 1 30.0000" : "cuenta 1 15.0000", line193};
            if (asNew) parts << payment704;
            if (c.again) parts << line194;
            parts.sort();
            if (c.writes)
                expected.insert(sale502.section(" | ", 0, 0).replace("01022026", QString(day).remove(u'/')) + " | " +
                                parts.join(" | "));
            if (c.writes) told << apart("TERRAZA19", 502, group, day);
            // Its bill, deleted too, comes back under the group with the line written under it.
            if (c.writes && !c.nextFile)
                named << heading + QStringLiteral("TERRAZA19: Cuenta (ID_Comanda %1, Num_Cuenta 1), borrado en la base "
                                                  "central, vuelve con su venta como lo trae la terminal")
                                       .arg(group);
        } else {
            named << orderBack;
            if (c.writes) {
                expected.remove(sale502);
                QStringList parts = sale502.split(" | ");
                parts << line193;
                const QString head = parts.takeFirst();
                parts.sort();
                expected.insert(head + " | " + parts.join(" | "));
            }
        }
        boxes().clear();
        QTemporaryDir otherStation;
        if (c.killed) atAnotherStation(otherStation);
        dayclose::EndOfDayOptions options = quick();
        bool wroteAgain = false;
        options.fetched = [&](const QString& name) {
            if (!c.again || name != "TERRAZA19" || wroteAgain) return;
            wroteAgain = true;
            TerminalFile::read(live("TERRAZA19")).exec(QString(written).replace("193", "194"));
        };
        run(options);
        EXPECT_EQ(wroteAgain, c.again);
        if (c.killed) platform::programSettings()->setValue(QStringLiteral("Paths/DataFolder"), shares->data());
        QStringList shown = named;
        if (!told.isEmpty()) shown.prepend(renumbered(told));
        if (c.killed) shown.prepend(kResumed);
        shown << (c.killed || c.nextFile ? kDone : servedAlone({"TERRAZA19 (ventas del 01/02/2026)"}, "02/02/2026"));
        EXPECT_EQ(boxes().texts(), shown);
        EXPECT_TRUE(served("TERRAZA19", 19));
        expectJudged(expected);
        // A sale deleted whole stays deleted, its order row too (the group is an order of its own).
        if (whole) {
            EXPECT_EQ(row(QStringLiteral("SELECT COUNT(*) FROM Comanda WHERE ID_Comanda = %1").arg(asNew ? -1 : 502)),
                      "0");
        }
        EXPECT_EQ(row("SELECT COUNT(*) FROM (SELECT ID_Comanda FROM Cuenta UNION ALL SELECT ID_Comanda FROM "
                      "ProductosXCuenta UNION ALL SELECT ID_comanda FROM Pago) r WHERE NOT EXISTS (SELECT 1 FROM "
                      "Comanda c WHERE c.ID_Comanda = r.ID_Comanda)"),
                  "0");
        expectNextDayClean();
    }
}

}  // namespace
