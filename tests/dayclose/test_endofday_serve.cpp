// Serving the terminals: the replace of a live file while a terminal keeps its connection and sells,
// the program killed inside it, files in WAL mode, a read-only live file, and a terminal left stopped
// served alone from another station.
#include "dayclose/EndOfDayTest.h"

namespace {

using namespace dayclosetest;

// The steps inside the replace of a terminal's live file, in order.
const QList<terminalfiles::ReplaceStep> kReplaceSteps = {terminalfiles::ReplaceStep::Locked, terminalfiles::ReplaceStep::Written,
                                                    terminalfiles::ReplaceStep::Committed};

// The sale in one transaction, for a terminal process.
QString saleStatement(int order) { return QStringLiteral("BEGIN; ") + sale(order).join(u' ') + QStringLiteral(" COMMIT;"); }

// A terminal that keeps its connection open from before the run to after it and sells at any step
// of the replace: its sale waits while the file is locked and lands in the new database, with the
// new running numbers; it then sells again, and a sale comes through a new connection too. The
// next run brings every sale in, without a conflict. Files in rollback-journal and in WAL mode.
TEST_F(EndOfDayTest, ATerminalThatKeepsItsConnectionSellsThroughTheRunAndNothingIsLost) {
    for (const bool wal : {false, true}) {
        for (const terminalfiles::ReplaceStep step : kReplaceSteps) {
            SCOPED_TRACE(QStringLiteral("%1, step %2").arg(wal ? "WAL" : "rollback").arg(int(step)).toStdString());
            arrange();
            if (wal) TerminalFile::read(live("CAJA01")).inWal({"UPDATE Comanda SET Num_Mesa = 4 WHERE ID_Comanda = 501"});
            testsupport::TerminalProcess terminal(live("CAJA01"));
            dayclose::EndOfDayOptions options = quick();
            options.replacing = [&](const QString& name, terminalfiles::ReplaceStep s) {
                if (name == "CAJA01" && s == step) terminal.send(saleStatement(601));
            };
            run(options);
            ASSERT_EQ(boxes().texts(), QStringList(kDone));
            terminal.say(saleStatement(602));
            sell(live("CAJA01"), 603);
            EXPECT_EQ(terminal.errors(), "");
            EXPECT_EQ(keys(), kAllKeys);

            boxes().clear();
            run();
            EXPECT_EQ(boxes().texts(), QStringList(kDone));
            QStringList all = kAllKeys;
            all[0] = "Comanda 501 502 503 601 602 603";
            all[2] = "ProductosXCuenta 191 1001 1002 11000000 11000001 11000002";
            EXPECT_EQ(keys(), all);
            EXPECT_TRUE(served("CAJA01", 1));
            terminal.say(saleStatement(604));
            EXPECT_EQ(terminal.errors(), "");
        }
    }
}

// The program killed at each step of the replace: each live file is the whole old database or the
// whole new one; the next run finishes without a false alarm and leaves nothing of its own behind.
TEST_F(EndOfDayTest, AKillInsideTheReplaceLeavesAWholeFileAndTheNextRunFinishes) {
    const QString resumed = QStringLiteral(
        "El fin de día del 01/02/2026 quedó sin terminar: ahora se termina (la base de datos de las terminales y el aviso "
        "de continuar), sin volver a avanzar la fecha de trabajo.");
    for (const terminalfiles::ReplaceStep step : kReplaceSteps) {
        SCOPED_TRACE(int(step));
        arrange();
        TerminalFile::read(live("CAJA01")).inWal({"UPDATE Comanda SET Num_Mesa = 4 WHERE ID_Comanda = 501"});
        dayclose::EndOfDayOptions options = quick();
        options.replacing = [step](const QString& name, terminalfiles::ReplaceStep s) {
            if (name == "CAJA01" && s == step) throw Killed{};
        };
        EXPECT_THROW(run(options), Killed);
        centraldb::DbConnection& c = data::Acceso_Datos().Conexion();
        c.close();
        c.open(testsupport::pgHost(), dbName(), testsupport::pgUser(), QString());

        // Whole: the old database with its two orders, or the new one.
        const TerminalFile f = TerminalFile::read(live("CAJA01"));
        EXPECT_EQ(f.scalar("PRAGMA integrity_check").toString(), "ok");
        const int orders = f.scalar("SELECT COUNT(*) FROM Comanda").toInt();
        const bool fresh = f.scalar("SELECT Valor_Num FROM Parametros WHERE ID_Parametro = 'TERMINAL'").toInt() == 1;
        EXPECT_TRUE(step == terminalfiles::ReplaceStep::Committed ? fresh && orders == 0 : orders == 2) << orders;

        boxes().clear();
        run();
        EXPECT_EQ(boxes().texts(), QStringList({resumed, kDone}));
        EXPECT_EQ(keys(), kAllKeys);
        EXPECT_TRUE(served("CAJA01", 1));
        EXPECT_TRUE(served("TERRAZA19", 19));
        EXPECT_EQ(QDir(QFileInfo(live("CAJA01")).path()).entryList(QDir::Files), QStringList({"Kavro_Terminal.mdb"}));
        expectNextDayClean();
    }
}

// A terminal's database in WAL mode without a -wal file, which a terminal only opens and closes
// after it was fetched (SQLite writes the file's header then): served without a false alarm. A
// correction made in the central database survives that terminal being out of reach for a run,
// and the runs after it.
TEST_F(EndOfDayTest, WalFilesAndAnUnreachableTerminalLeaveCentralCorrectionsAlone) {
    arrange();
    for (const char* t : {"CAJA01", "TERRAZA19"}) TerminalFile::read(live(t)).exec("PRAGMA journal_mode = WAL");
    ASSERT_FALSE(QFile::exists(live("CAJA01") + "-wal"));
    run(quick([this](RunStep s) {
        if (s == RunStep::Collected) TerminalFile::read(live("CAJA01")).scalar("SELECT COUNT(*) FROM Comanda");
    }));
    ASSERT_EQ(boxes().texts(), QStringList(kDone));
    EXPECT_TRUE(served("CAJA01", 1));
    EXPECT_EQ(TerminalFile::read(live("CAJA01")).scalar("PRAGMA journal_mode").toString(), "wal");
    exec("UPDATE Pago SET Propina = 20 WHERE ID_Pago = 701");

    hideShare("CAJA01");
    boxes().clear();
    boxes().queue(MsgAnswer::Ignore);
    run();
    ASSERT_EQ(boxes().texts().size(), 2);
    EXPECT_EQ(boxes().texts()[0], "Falla de comunicación con CAJA01");
    EXPECT_TRUE(boxes().texts()[1].startsWith(held({"CAJA01" + kUnreachable}, "02/02/2026").section("\r\nNo se", 0, 0)));
    showShare("CAJA01");
    sell(live("CAJA01"), 604);
    for (int i = 0; i < 2; ++i) {
        boxes().clear();
        run();
        EXPECT_EQ(boxes().texts(), i == 0 ? QStringList(servedAlone({"CAJA01 (ventas del 02/02/2026)"}, "03/02/2026"))
                                          : QStringList(kDone));
    }
    EXPECT_EQ(row("SELECT Propina FROM Pago WHERE ID_Pago = 701"), "20.0000");
    EXPECT_EQ(row("SELECT COUNT(*) FROM Comanda WHERE ID_Comanda = 604"), "1");
    EXPECT_TRUE(served("CAJA01", 1));
    expectNextDayClean();
}

// A terminal's live file that cannot be written (its share read-only): the run says why in Spanish,
// by SQLite's result code, and no English word of SQLite's reaches a box; the terminal's day is
// imported and it stays stopped on its file. Writable again, the next run serves it.
TEST_F(EndOfDayTest, AReadOnlyLiveFileIsToldInSpanish) {
    arrange();
    {
        const testsupport::ReadOnlyFile readOnly(live("CAJA01"));
        if (!readOnly.ok()) GTEST_SKIP() << "this process may write any file";
        run();
    }
    const QString why = QStringLiteral("Error de acceso a la ruta o el archivo (el archivo es de solo lectura)");
    const QStringList shown = boxes().texts();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0], "Error de comunicación con terminales:\r\nCAJA01 " + why);
    EXPECT_TRUE(shown[1].contains("CAJA01: " + why)) << shown[1].toStdString();
    const QRegularExpression english(
        QStringLiteral("\\b(attempt|readonly|read-only|database|write|unable|open|file|disk|locked|malformed|constraint|"
                       "failed|such|table|column)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    for (const QString& text : shown) EXPECT_FALSE(text.contains(english)) << text.toStdString();
    EXPECT_EQ(keys(), kAllKeys);
    EXPECT_TRUE(untouched("CAJA01"));
    EXPECT_TRUE(served("TERRAZA19", 19));
    EXPECT_EQ(queue(), QStringList({"!OFF |1,19|0", "!ON|19|0"}));

    boxes().clear();
    run();
    EXPECT_TRUE(served("CAJA01", 1));
    EXPECT_EQ(keys(), kAllKeys);
    expectNextDayClean();
}

// A terminal left stopped is served from another station (a data folder of its own) by a run that
// says beforehand and at its end that it only serves it: the work date stays; the next run closes
// the day with that terminal's new sales in it.
TEST_F(EndOfDayTest, AnotherStationServesAStoppedTerminalAloneAndTheNextRunClosesTheDay) {
    arrange();
    hideShare("TERRAZA19");
    boxes().queue(MsgAnswer::Ignore);
    run();
    ASSERT_EQ(boxes().texts().size(), 2);
    showShare("TERRAZA19");
    QTemporaryDir otherStation;
    atAnotherStation(otherStation);

    data::loginState().Permisos_Actuales = QStringLiteral("|OPERACION|");
    boxes().clear();
    boxes().queue(MsgAnswer::Yes);
    dayclose::mnuUtlProcFin_Click();
    EXPECT_EQ(boxes().texts(),
              QStringList({kServeAloneQuestion, servedAlone({"TERRAZA19 (ventas del 01/02/2026)"}, "02/02/2026")}));
    EXPECT_EQ(workDate(), "02022026");
    EXPECT_EQ(keys(), kAllKeys);
    EXPECT_TRUE(served("TERRAZA19", 19));
    EXPECT_EQ(queue(), QStringList({"!OFF |1,19|0", "!ON|1|0", "!ON|19|0"}));
    EXPECT_EQ(count("Fin_Dia_Pendiente"), 0);

    TerminalFile::read(live("TERRAZA19")).comanda(602, "02022026").cuenta(602, 1, "30").pago(704, 602, 1, 1, "30");
    sell(live("CAJA01"), 603);
    boxes().clear();
    run();
    EXPECT_EQ(boxes().texts(), QStringList(kDone));
    EXPECT_EQ(workDate(), "03022026");
    EXPECT_EQ(row("SELECT string_agg(ID_Comanda || ' ' || Fecha_Trabajo, ',' ORDER BY ID_Comanda) FROM Comanda WHERE "
                  "ID_Comanda > 600"),
              "602 02022026,603 02022026");
    EXPECT_EQ(row("SELECT ID_comanda FROM Pago WHERE ID_Pago = 704"), "602");
    EXPECT_EQ(queue(), kQueued);
    platform::programSettings()->setValue(QStringLiteral("Paths/DataFolder"), shares->data());
    expectNextDayClean();
}

}  // namespace
