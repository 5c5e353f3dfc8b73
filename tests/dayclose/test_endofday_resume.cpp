// Runs killed or cut off at a step and finished by the next, from this station or from another
// one: the connection lost, the data folder full, the replace of a file not yet recorded.
#include "dayclose/EndOfDayTest.h"

namespace {

using namespace dayclosetest;

// Stopped at each step as if the program were killed there, then run again: every row once, the
// work date one day on, the terminals served and told to go on.
TEST_F(EndOfDayTest, AKilledRunIsFinishedOrStartedAgainByTheNext) {
    arrange();
    // Once measured, each terminal's counts and sums stand in the run's two reconciliation tables.
    const QStringList reconciliation = reconciliationOf(*this, true);
    ASSERT_EQ(boxes().texts(), QStringList(kDone));
    EXPECT_EQ(reconciliation, QStringList({"(1,CAJA01,2,1,2,1,1,1,1,1)", "(19,TERRAZA19,1,1,1,1,0,0,0,0)",
                                           "(1,CAJA01,250.0000,250.0000,250.0000,100.0000,15.0000,20.6897)",
                                           "(19,TERRAZA19,30.0000,30.0000,30.0000,0.0000,0.0000,0.0000)"}));
    const QStringList reference = dump();
    ASSERT_EQ(keys(), kAllKeys);

    const QString resumed = QStringLiteral(
        "El fin de día del 01/02/2026 quedó sin terminar: ahora se termina (la base de datos de las terminales y el aviso "
        "de continuar), sin volver a avanzar la fecha de trabajo.");
    const std::pair<RunStep, bool> steps[] = {
        {RunStep::QueueEmptied, false}, {RunStep::StopQueued, false}, {RunStep::Collected, false},
        {RunStep::Measured, false},     {RunStep::Imported, false},   {RunStep::Committed, true},
        {RunStep::Served, true},        {RunStep::Distributed, true},
    };
    for (const auto& [step, committed] : steps) {
        SCOPED_TRACE(int(step));
        arrange();
        runKilledAt(step);
        EXPECT_EQ(workDate(), committed ? "02022026" : "01022026");
        EXPECT_EQ(keys(), committed ? kAllKeys : kNone);
        boxes().clear();
        run();
        EXPECT_EQ(boxes().texts(), committed ? QStringList({resumed, kDone}) : QStringList(kDone));
        EXPECT_EQ(dump(), reference);
        EXPECT_EQ(workDate(), "02022026");
        EXPECT_EQ(queue(), kQueued);
        EXPECT_TRUE(served("CAJA01", 1));
        EXPECT_TRUE(served("TERRAZA19", 19));
        EXPECT_EQ(row("SELECT Fase FROM Fin_Dia"), "TERMINADO");
        expectNextDayClean();
    }
}

// The connection to the central database lost at a step and Retry answered: the user learns that
// the end of day did not finish, where the day and the terminals stand, and that running it again
// finishes it; it does. Lost while the import is committed, the outcome is unknown and said so;
// lost while a terminal's new database is recorded, the day is imported.
TEST_F(EndOfDayTest, ALostConnectionSaysTheDayDidNotFinishAndTheNextRunFinishesIt) {
    const QString lost = QStringLiteral("Se perdio la conexión con el servidor");
    const QString imported = QStringLiteral(
        "Las ventas del día ya se importaron y la fecha de trabajo avanzó, pero las terminales quedaron detenidas y puede "
        "que no todas tengan su base de datos nueva.");
    struct Case {
        const char* what;
        std::optional<RunStep> step;                   // the run's step where the connection is lost
        std::optional<terminalfiles::ReplaceStep> replace;  // or the step of CAJA01's replace
        QString state;
        bool served = false;                           // the terminals have their new database
    };
    const Case cases[] = {
        {"after the collection", RunStep::Collected, std::nullopt,
         "No se importó nada y la fecha de trabajo no avanzó; las terminales quedaron detenidas (se les avisó que se "
         "detuvieran y aún no que continúen)."},
        {"inside the commit", RunStep::Imported, std::nullopt,
         "Se perdió mientras se confirmaba la importación: puede que las ventas del día se hayan importado y la fecha de "
         "trabajo haya avanzado, o que no; las terminales quedaron detenidas. Al volver a ejecutarlo, el fin de día "
         "averigua cuál fue y lo termina."},
        {"after the commit", RunStep::Committed, std::nullopt, imported},
        {"while a terminal's new database is recorded", std::nullopt, terminalfiles::ReplaceStep::Locked, imported},
        {"while the terminals are released", RunStep::Distributed, std::nullopt,
         "Las ventas del día ya se importaron, la fecha de trabajo avanzó y las terminales tienen su base de datos nueva, "
         "pero quedaron detenidas: no se les pudo avisar que continúen.",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        arrange();
        boxes().queue(MsgAnswer::Ok);
        boxes().queue(MsgAnswer::Retry);
        auto terminate = [this] {
            QSqlQuery q(db());
            q.exec("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = current_database() AND "
                   "pid <> pg_backend_pid()");
        };
        dayclose::EndOfDayOptions options = quick([&](RunStep s) {
            if (s == c.step) terminate();
        });
        options.replacing = [&](const QString& name, terminalfiles::ReplaceStep s) {
            if (name == "CAJA01" && s == c.replace) terminate();
        };
        run(options);
        EXPECT_EQ(boxes().texts(), QStringList({"El fin de día no terminó: se perdió la conexión con el servidor.\r\n" +
                                                    c.state + "\r\nVuelva a ejecutar el fin de día para terminarlo.",
                                                lost}));
        EXPECT_EQ(queue().size(), 1);   // "!OFF " alone: the terminals wait
        EXPECT_EQ(untouched("CAJA01"), !c.served);
        boxes().clear();
        run();
        EXPECT_EQ(boxes().texts().last(), kDone);
        EXPECT_EQ(keys(), kAllKeys);
        EXPECT_EQ(workDate(), "02022026");
        EXPECT_EQ(queue(), kQueued);
        EXPECT_TRUE(served("CAJA01", 1));
        expectNextDayClean();
    }
}

// The data folder full, while the terminals are fetched or while their new database is built: one
// message naming the full folder, nothing lost, and the next run, with room again, finishes. The
// data folder is a small file system of its own (a tmpfs, which needs the right to mount one).
TEST_F(EndOfDayTest, AFullDataFolderStopsTheRunWithItsOwnMessage) {
    const std::pair<RunStep, bool> cases[] = {{RunStep::StopQueued, false}, {RunStep::Committed, true}};
    for (const auto& [step, committed] : cases) {
        SCOPED_TRACE(int(step));
        arrange();
        const QString data = shares->data();
        const QByteArray plantilla = fileBytes(data + "/Plantilla.mdb");
        if (QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=2m", "tmpfs", data}) != 0)
            GTEST_SKIP() << "no tmpfs can be mounted here";
        struct Unmount {
            QString folder;
            ~Unmount() { QProcess::execute("umount", {folder}); }
        } unmount{data};
        QFile p(data + "/Plantilla.mdb");
        ASSERT_TRUE(p.open(QIODevice::WriteOnly));
        p.write(plantilla);
        p.close();
        const QString filler = data + "/relleno";
        auto fill = [filler] {
            QFile f(filler);
            if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) return;
            const QByteArray block(4096, 'x');
            while (f.write(block) == block.size() && f.flush()) {
            }
        };
        run(quick([&, step = step](RunStep s) {
            if (s == step) fill();
        }));
        EXPECT_EQ(boxes().texts(),
                  QStringList("No queda espacio en el disco de la carpeta " + data +
                              "; el fin de día se detuvo sin perder nada: libere espacio y vuelva a ejecutarlo."));
        EXPECT_EQ(keys(), committed ? kAllKeys : kNone);
        EXPECT_EQ(workDate(), committed ? "02022026" : "01022026");
        EXPECT_TRUE(untouched("CAJA01"));
        EXPECT_TRUE(untouched("TERRAZA19"));

        QFile::remove(filler);
        boxes().clear();
        run();
        EXPECT_EQ(boxes().texts().last(), kDone);
        EXPECT_EQ(keys(), kAllKeys);
        EXPECT_EQ(workDate(), "02022026");
        EXPECT_TRUE(served("CAJA01", 1));
        EXPECT_TRUE(served("TERRAZA19", 19));
        expectNextDayClean();
    }
}

// A run stopped after its import is finished from another station, whose data folder holds none
// of the fetched copies: each terminal gets its database with the sold-line number recorded with
// the day.
TEST_F(EndOfDayTest, AnotherStationFinishesARunFromWhatTheDayRecorded) {
    arrange();
    TerminalFile::read(live("CAJA01")).comanda(504, "01022026").vendido(11000041, 504, 1, 10, "30");
    runKilledAt(RunStep::Committed);
    QTemporaryDir otherStation;
    atAnotherStation(otherStation);
    boxes().clear();
    run();
    EXPECT_EQ(boxes().texts(), QStringList({kResumed, kDone}));
    EXPECT_TRUE(served("CAJA01", 1));
    EXPECT_TRUE(served("TERRAZA19", 19));
    EXPECT_EQ(TerminalFile::read(live("CAJA01")).scalar("SELECT Valor_Num FROM Parametros WHERE ID_Parametro = "
                                                        "'FOLIOPRODUCTOSX'").toLongLong(),
              1000042);
    EXPECT_EQ(queue(), kQueued);
    expectNextDayClean();
}

// A run stopped after its import is finished from another station (a data folder of its own) that
// cannot reach one terminal's share: the day is closed for the other terminal; the unreachable one
// gets no "!ON" and is named with why and what to do, not "Proceso terminado". The next question
// names it; the next run, its share back, serves it before it closes its own day, and says so.
TEST_F(EndOfDayTest, AFinishThatCannotReachOneShareLeavesThatTerminalStopped) {
    arrange();
    runKilledAt(RunStep::Committed);
    QTemporaryDir otherStation;
    atAnotherStation(otherStation);
    hideShare("TERRAZA19");
    boxes().clear();
    run();
    ASSERT_EQ(boxes().texts().size(), 3);
    EXPECT_EQ(boxes().texts()[0], kResumed);
    EXPECT_TRUE(boxes().texts()[1].startsWith("Error de comunicación con terminales:\r\nTERRAZA19 No se encontró la ruta"));
    EXPECT_EQ(boxes().texts()[2], held({"TERRAZA19: No se encontró la ruta de acceso"}));
    EXPECT_EQ(queue(), QStringList({"!OFF |1,19|0", "!ON|1|0"}));
    EXPECT_EQ(row("SELECT Fase FROM Fin_Dia"), "TERMINADO");
    EXPECT_TRUE(served("CAJA01", 1));
    showShare("TERRAZA19");
    EXPECT_TRUE(untouched("TERRAZA19"));

    data::loginState().Permisos_Actuales = QStringLiteral("|OPERACION|");
    boxes().clear();
    boxes().queue(MsgAnswer::No);
    dayclose::mnuUtlProcFin_Click();
    EXPECT_EQ(boxes().texts(), QStringList(kServeAloneQuestion));
    boxes().clear();
    run();
    EXPECT_EQ(boxes().texts(), QStringList(servedAlone({"TERRAZA19 (ventas del 01/02/2026)"}, "02/02/2026")));
    EXPECT_EQ(keys(), kAllKeys);
    EXPECT_EQ(workDate(), "02022026");
    EXPECT_EQ(queue(), QStringList({"!OFF |1,19|0", "!ON|1|0", "!ON|19|0"}));
    EXPECT_TRUE(served("TERRAZA19", 19));
    EXPECT_EQ(count("Fin_Dia_Pendiente"), 0);
    expectNextDayClean();
}

// Killed right after a terminal's new database was committed and before the run recorded it, and
// the terminal sold on its new database since: the next run knows the file as served, leaves it
// as it is (the sale with it) and finishes without a false alarm.
TEST_F(EndOfDayTest, AFileServedAndSoldOnBeforeItWasRecordedIsKnownAsServed) {
    arrange();
    dayclose::EndOfDayOptions options = quick();
    options.replacing = [](const QString& name, terminalfiles::ReplaceStep s) {
        if (name == "CAJA01" && s == terminalfiles::ReplaceStep::Committed) throw Killed{};
    };
    EXPECT_THROW(run(options), Killed);
    reconnect();
    sell(live("CAJA01"), 601);
    boxes().clear();
    run();
    EXPECT_EQ(boxes().texts(), QStringList({kResumed, kDone}));
    EXPECT_EQ(TerminalFile::read(live("CAJA01")).rows("SELECT ID_Comanda FROM Comanda"), QStringList({"601"}));
    EXPECT_TRUE(served("TERRAZA19", 19));
    EXPECT_EQ(queue(), kQueued);
    expectNextDayClean();
}

// The program killed right after TERRAZA19's file was replaced, before the run recorded it; its
// sale had taken new numbers, and TERRAZA19, left stopped with the sale on its screen, takes a
// payment under 99500 in its new file. Another station, which cannot reach TERRAZA19, finishes the
// run; the next run, TERRAZA19 back in reach, serves it alone naming the day its file holds, and its
// payment comes in on its own sale. Every sale is central once after every run.
TEST_F(EndOfDayTest, AKillRightAfterAReplaceFinishedFromAStationThatCannotReachTheTerminal) {
    arrange();
    sold99500("CAJA01", 1005, 10, "45");
    sold99500("TERRAZA19", 192, 20, "60", 2);
    QSet<QString> all = sales();
    dayclose::EndOfDayOptions options = quick();
    options.replacing = [](const QString& name, terminalfiles::ReplaceStep step) {
        if (name == "TERRAZA19" && step == terminalfiles::ReplaceStep::Committed) throw Killed{};
    };
    EXPECT_THROW(run(options), Killed);
    reconnect();
    EXPECT_TRUE(served("TERRAZA19", 19));
    EXPECT_EQ(sorted(centralSales()), sorted(all));
    TerminalFile t = TerminalFile::read(live("TERRAZA19"));
    const qint64 payment = t.scalar("SELECT Valor_Num FROM Parametros WHERE ID_Parametro = 'FOLIOPAGO'").toLongLong();
    t.insert("Pago", {{"ID_Pago", payment}, {"ID_comanda", 99500}, {"Num_Cuenta", 1}, {"ID_Tipo_Pago", 2}, {"Monto_Pago", 5},
                      {"Propina", 0}});

    QTemporaryDir otherStation;
    atAnotherStation(otherStation);
    hideShare("TERRAZA19");
    boxes().clear();
    run();
    showShare("TERRAZA19");
    const QStringList shown = boxes().texts();
    ASSERT_GE(shown.size(), 2) << shown.join(" / ").toStdString();
    EXPECT_EQ(shown.first(), kResumed);
    EXPECT_TRUE(shown.last().startsWith(held({}).section("\r\n", 0, 0))) << shown.last().toStdString();
    EXPECT_EQ(sorted(centralSales()), sorted(all));

    // TERRAZA19's sale with the payment it took since.
    for (const QString& sale : QStringList(all.cbegin(), all.cend()))
        if (sale.contains("producto 20 60.0000")) {
            all.remove(sale);
            QStringList parts = sale.split(" | ");
            const QString order = parts.takeFirst();
            all.insert((QStringList(order) << sorted(parts << "pago cuenta 1 tipo 2 5.0000 propina 0.0000")).join(" | "));
        }
    boxes().clear();
    run();
    EXPECT_EQ(boxes().texts(), QStringList(servedAlone({"TERRAZA19 (ventas del 02/02/2026)"}, "02/02/2026")));
    EXPECT_EQ(sorted(centralSales()), sorted(all));
    EXPECT_EQ(row("SELECT ID_comanda FROM Pago WHERE Monto_Pago = 5"), "-1");
    platform::programSettings()->setValue(QStringLiteral("Paths/DataFolder"), shares->data());
    expectNextDayClean();
}

}  // namespace
