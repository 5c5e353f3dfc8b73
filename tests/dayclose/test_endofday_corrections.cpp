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
            dayclose::EndOfDayOptions options = quick();
            bool hidden = false;
            options.replacing = [&](const QString& name, terminalfiles::ReplaceStep step) {
                if (name != "CAJA01" || step != terminalfiles::ReplaceStep::Locked || hidden) return;
                hidden = true;
                hideShare("TERRAZA19");
            };
            boxes().clear();
            run(options);
            showShare("TERRAZA19");
            ASSERT_TRUE(hidden);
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

}  // namespace
