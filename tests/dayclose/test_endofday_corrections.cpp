// Central corrections and refusals: what a manager changed or deleted by hand in the central
// database against what a terminal writes again, and a sale changed where the terminal never changes
// it: kept, or refused with a way out.
#include "dayclose/EndOfDayTest.h"

namespace {

using namespace dayclosetest;

// Statements separated by ";", run one by one on a terminal's file.
void writeInto(const QString& file, const QString& statements) {
    for (const QString& statement : statements.split(u';'))
        if (!statement.trimmed().isEmpty()) TerminalFile::read(file).exec(statement.trimmed());
}

// A new bill of TERRAZA19's sale 502 (`bill`: its number), with its first bill's control number, as a
// manager or the terminal splits the sale.
QString newBill(int bill) {
    return QStringLiteral("INSERT INTO Cuenta (ID_Comanda, Num_Cuenta, Pagada, Num_Impresiones, Total, Control) SELECT "
                          "502, %1, 1, 0, 0, Control FROM Cuenta WHERE ID_Comanda = 502 AND Num_Cuenta = 1")
        .arg(bill);
}

const QString kChangedHeading = QStringLiteral(
    "Estas ventas se cambiaron a mano en la base central (el día de una comanda, la cuenta de un pago o de un "
    "renglón), y la terminal las trae como se importaron: se importaron con el cambio de la base central y con lo "
    "que la terminal registró de ellas después; no se perdió ni se duplicó nada:\r\n");

// TERRAZA19's sale 502, imported, is changed by hand centrally in what the terminal never changes (its
// order's day, its payment's bill, its line's bill), and TERRAZA19, the sale still on its screen, writes
// a line and a payment under it; its file is then read again: by the run that serves it alone (a close
// could not replace it), by the run that finishes a close killed after its commit (from another
// station), or late in the close that imported it (collected again as its file changed). The terminal
// has the sale as it was imported, so the manager's change is the change: it is kept, what the terminal
// wrote comes in, no terminal is refused, and the notice names the sale as the site finds it. Every
// sale is judged after every finished run.
TEST_F(EndOfDayTest, ASaleChangedCentrallyByHandIsKeptWhenItsTerminalHasItAsImported) {
    enum class ReadAgain { ServedAlone, Finished, Late };
    const struct {
        const char* what;
        QString changed;   // by hand, centrally
        ReadAgain path;
        const char* named;
        // TERRAZA19 sold 99500 too, which took a new number (-1, as CAJA01 sold its own 99500), and the
        // change is made to it: as the terminal's file numbers it.
        const char* renumbered = nullptr;
    } cases[] = {
        {"an order's day, read again when served alone", "UPDATE Comanda SET Fecha_Trabajo = '31012026' WHERE ID_Comanda = 502",
         ReadAgain::ServedAlone,
         "TERRAZA19: comanda 502, cuentas por 30.00: en la terminal, del 01/02/2026; en la base central, del 31/01/2026, "
         "y así quedó; se ve en el reporte \"Cuentas\" del 31/01/2026"},
        {"a payment's bill, read again by a close finished elsewhere",
         newBill(2) + "; UPDATE Pago SET Num_Cuenta = 2 WHERE ID_Pago = 702", ReadAgain::Finished,
         "TERRAZA19: pago 702 de 30.00: en la terminal, de la cuenta 1 de la comanda 502 del 01/02/2026; en la base "
         "central, de la cuenta 2 de la comanda 502 del 01/02/2026, y así quedó; se ve en la lista de pagos (Reportes, "
         "\"Det pagos\") del 01/02/2026"},
        {"a line's bill, read again late in the close",
         newBill(2) + "; UPDATE ProductosXCuenta SET Num_Cuenta = 2 WHERE ID_ProductosXCuenta = 191", ReadAgain::Late,
         "TERRAZA19: renglón 191 de 30.00: en la terminal, de la cuenta 1 de la comanda 502 del 01/02/2026; en la base "
         "central, de la cuenta 2 de la comanda 502 del 01/02/2026, y así quedó; se ve en el reporte \"Cuentas\" del "
         "01/02/2026, en la comanda 502"},
        {"the day of an order that took a new number, read again when served alone",
         "UPDATE Comanda SET Fecha_Trabajo = '31012026' WHERE ID_Comanda = -1", ReadAgain::ServedAlone,
         "TERRAZA19: comanda 99500 (-1 en la base central), cuentas por 60.00: en la terminal, del 01/02/2026; en la base "
         "central, del 31/01/2026, y así quedó; se ve en el reporte \"Cuentas\" del 31/01/2026",
         "UPDATE Comanda SET Fecha_Trabajo = '31012026' WHERE ID_Comanda = 99500"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        arrange();
        if (c.renumbered) {
            sold99500("CAJA01", 1005, 10, "45");
            sold99500("TERRAZA19", 192, 20, "60");
        }
        // The sale as the site is to find it: as the terminal has it with what it writes, and the change.
        const auto [rows, folios] = writtenUnder("TERRAZA19", 502, "27", "87");
        QTemporaryDir scratch;
        const QString corrected = scratch.filePath("TERRAZA19.mdb");
        ASSERT_TRUE(QFile::copy(live("TERRAZA19"), corrected));
        const QStringList before = salesIn([&](const QString& sql) { return TerminalFile::read(corrected).rows(sql); });
        writeInto(corrected, rows + folios + (c.renumbered ? QString(c.renumbered) : c.changed));
        const QSet<QString> all = sales();
        QSet<QString> expected = all;
        for (const QString& sale : before) expected.remove(sale);
        for (const QString& sale : salesIn([&](const QString& sql) { return TerminalFile::read(corrected).rows(sql); }))
            expected.insert(sale);
        const auto changeAndWrite = [&] {
            exec(c.changed);
            writeUnder("TERRAZA19", 502, "27", "87");
        };

        QTemporaryDir otherStation;
        QStringList shown{kChangedHeading + c.named};
        if (c.path == ReadAgain::ServedAlone) {
            closeImportedNotServed("TERRAZA19");
            expectJudged(all);
            changeAndWrite();
            shown << servedAlone({"TERRAZA19 (ventas del 01/02/2026)"}, "02/02/2026");
            boxes().clear();
            run();
        } else if (c.path == ReadAgain::Finished) {
            runKilledAt(RunStep::Committed);
            changeAndWrite();
            atAnotherStation(otherStation);
            shown.prepend(kResumed);
            shown << kDone;
            run();
            platform::programSettings()->setValue(QStringLiteral("Paths/DataFolder"), shares->data());
        } else {
            dayclose::EndOfDayOptions options = quick();
            bool changed = false;
            options.replacing = [&](const QString& name, terminalfiles::ReplaceStep step) {
                if (name != "CAJA01" || step != terminalfiles::ReplaceStep::Locked || changed) return;
                changed = true;
                changeAndWrite();
            };
            shown << kDone;
            run(options);
            EXPECT_TRUE(changed);
        }
        EXPECT_EQ(boxes().texts(), shown);
        EXPECT_TRUE(served("TERRAZA19", 19));
        expectJudged(expected);
        expectNextDayClean();
    }
}

// TERRAZA19's line 191 of its sale 502, imported by the close, is moved by hand centrally to a bill 3,
// and TERRAZA19 moves it to a bill 2 of its own since (its file collected again late in the close):
// both changed what the terminal was taken never to change, and no run can tell which is right. The
// close refuses TERRAZA19, naming the line as the site finds it and the way out; followed (the line put
// centrally as the terminal has it, the end of day again, which serves TERRAZA19 alone, the manager's
// change made again), nothing is lost and the next days close as ever.
TEST_F(EndOfDayTest, ASaleBothChangedWhereATerminalNeverChangesItIsRefusedWithAWayOutThatLosesNothing) {
    arrange();
    const QString manager = newBill(3) + "; UPDATE ProductosXCuenta SET Num_Cuenta = 3 WHERE ID_ProductosXCuenta = 191";
    const QString terminal = newBill(2) + "; UPDATE ProductosXCuenta SET Num_Cuenta = 2 WHERE ID_ProductosXCuenta = 191";
    QTemporaryDir scratch;
    const QString corrected = scratch.filePath("TERRAZA19.mdb");
    ASSERT_TRUE(QFile::copy(live("TERRAZA19"), corrected));
    const QStringList before = salesIn([&](const QString& sql) { return TerminalFile::read(corrected).rows(sql); });
    writeInto(corrected, terminal + "; " + manager);
    QSet<QString> expected = sales();
    for (const QString& sale : before) expected.remove(sale);
    for (const QString& sale : salesIn([&](const QString& sql) { return TerminalFile::read(corrected).rows(sql); }))
        expected.insert(sale);

    dayclose::EndOfDayOptions options = quick();
    QSet<QString> pending;
    options.replacing = [&](const QString& name, terminalfiles::ReplaceStep step) {
        if (name != "CAJA01" || step != terminalfiles::ReplaceStep::Locked || !pending.isEmpty()) return;
        exec(manager);
        writeInto(live("TERRAZA19"), terminal);
        // CAJA01's sales are central already (its file is locked).
        for (const QString& sale : centralSales()) pending.insert(sale);
        for (const QString& sale : salesIn([&](const QString& sql) { return TerminalFile::read(live("TERRAZA19")).rows(sql); }))
            pending.insert(sale);
    };
    run(options);
    const QStringList shown = boxes().texts();
    ASSERT_EQ(shown.size(), 2) << shown.join(" / ").toStdString();
    EXPECT_EQ(shown[0], kNotImported + "La terminal TERRAZA19 trae su renglón 191 de 30.00: en la terminal, de la cuenta "
                                       "2 de la comanda 502 del 01/02/2026; en la base central, de la cuenta 3 de la "
                                       "comanda 502 del 01/02/2026; se ve en el reporte \"Cuentas\" del 01/02/2026, en "
                                       "la comanda 502\r\n" +
                            changedAdvice("TERRAZA19"));
    EXPECT_EQ(shown[1], held({"TERRAZA19" + kNotImportedWhy}));
    EXPECT_FALSE(served("TERRAZA19", 19));
    expectJudged(pending);

    // The way out: the line as the terminal has it, the end of day again, and the manager's change again.
    exec("UPDATE ProductosXCuenta SET Num_Cuenta = 2 WHERE ID_ProductosXCuenta = 191");
    boxes().clear();
    run();
    EXPECT_EQ(boxes().texts(), QStringList(servedAlone({"TERRAZA19 (ventas del 01/02/2026)"}, "02/02/2026")));
    EXPECT_TRUE(served("TERRAZA19", 19));
    exec("UPDATE ProductosXCuenta SET Num_Cuenta = 3 WHERE ID_ProductosXCuenta = 191");
    expectJudged(expected);
    expectNextDayClean();
}

// TERRAZA19's sale 502, imported, is left as it was centrally, and TERRAZA19 moves its line 191 and its
// payment 702 to a bill 2 of its own since (the bill split on its screen): read again when the run
// serves it alone, or collected again late in the close. The move is the terminal's and nobody else's:
// TERRAZA19 is imported, the line and the payment are on bill 2 centrally, and nothing is refused.
TEST_F(EndOfDayTest, ALineOrPaymentItsTerminalMovesToAnotherBillSinceItsImportComesMoved) {
    const QString moved = newBill(2) + "; UPDATE ProductosXCuenta SET Num_Cuenta = 2 WHERE ID_ProductosXCuenta = 191; "
                                       "UPDATE Pago SET Num_Cuenta = 2 WHERE ID_Pago = 702";
    for (const bool servedAloneLater : {true, false}) {
        SCOPED_TRACE(servedAloneLater ? "read again when served alone" : "collected again late in the close");
        arrange();
        QTemporaryDir scratch;
        const QString split = scratch.filePath("TERRAZA19.mdb");
        ASSERT_TRUE(QFile::copy(live("TERRAZA19"), split));
        const QStringList before = salesIn([&](const QString& sql) { return TerminalFile::read(split).rows(sql); });
        writeInto(split, moved);
        QSet<QString> expected = sales();
        for (const QString& sale : before) expected.remove(sale);
        for (const QString& sale : salesIn([&](const QString& sql) { return TerminalFile::read(split).rows(sql); }))
            expected.insert(sale);

        if (servedAloneLater) {
            closeImportedNotServed("TERRAZA19");
            writeInto(live("TERRAZA19"), moved);
            boxes().clear();
            run();
            EXPECT_EQ(boxes().texts(), QStringList(servedAlone({"TERRAZA19 (ventas del 01/02/2026)"}, "02/02/2026")));
        } else {
            dayclose::EndOfDayOptions options = quick();
            bool written = false;
            options.replacing = [&](const QString& name, terminalfiles::ReplaceStep step) {
                if (name != "CAJA01" || step != terminalfiles::ReplaceStep::Locked || written) return;
                written = true;
                writeInto(live("TERRAZA19"), moved);
            };
            run(options);
            EXPECT_TRUE(written);
            EXPECT_EQ(boxes().texts(), QStringList(kDone));
        }
        EXPECT_TRUE(served("TERRAZA19", 19));
        EXPECT_EQ(row("SELECT (SELECT Num_Cuenta FROM ProductosXCuenta WHERE ID_ProductosXCuenta = 191) || ' ' || "
                      "(SELECT Num_Cuenta FROM Pago WHERE ID_Pago = 702)"),
                  "2 2");
        expectJudged(expected);
        expectNextDayClean();
    }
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
