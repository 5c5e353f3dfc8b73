// The end-of-day run as a person meets it: from the menu item after its question, a second run right
// after, the question answered No or Abort, a lock another session holds, the run stopped before it
// collects anything, and a close that could serve no terminal.
#include "dayclose/EndOfDayTest.h"

namespace {

using namespace dayclosetest;

TEST_F(EndOfDayTest, ANormalRunFromTheMenuItemAfterItsQuestionAndASecondRightAfter) {
    arrange();
    dayclose::registerWindows(shell::registerWindow, shell::registerCommand);
    {
        shell::MDIPrincipal main;
        QAction* item = main.item(QStringLiteral("mnuUtlProcFin"));
        ASSERT_NE(item, nullptr);
        data::loginState().Permisos_Actuales = QStringLiteral("|OPERACION|");
        // The question names the day the run closes (of a run left unfinished, its day); No does nothing.
        boxes().queue(MsgAnswer::No);
        item->trigger();
        exec("INSERT INTO Fin_Dia (ID_Fin_Dia, Dia_Cerrado, Fecha_Trabajo, Fase) VALUES (1, '31012026', '01022026', 'IMPORTADO')");
        boxes().queue(MsgAnswer::No);
        item->trigger();
        exec("DELETE FROM Fin_Dia");
        EXPECT_EQ(boxes().texts(), (QStringList{"¿Desea ejecutar el fin de día del 01/02/2026?",
                                                "¿Desea ejecutar el fin de día del 31/01/2026?"}));
        EXPECT_EQ(workDate(), "01022026");
        EXPECT_EQ(queue(), QStringList());
        boxes().clear();
        boxes().queue(MsgAnswer::Yes);
        item->trigger();
    }
    shell::clearRegistry();
    EXPECT_EQ(boxes().texts(), QStringList({"¿Desea ejecutar el fin de día del 01/02/2026?", kDone}));
    EXPECT_EQ(keys(), kAllKeys);
    EXPECT_EQ(workDate(), "02022026");
    EXPECT_EQ(queue(), kQueued);
    EXPECT_TRUE(served("CAJA01", 1));
    EXPECT_TRUE(served("TERRAZA19", 19));
    EXPECT_EQ(row("SELECT Fase || ' ' || Dia_Cerrado || ' ' || Fecha_Trabajo FROM Fin_Dia"), "TERMINADO 01022026 02022026");

    // Every value as the terminal recorded it: the open order stays open with no closing time,
    // the closing time whole, NULL a NULL, the guests, control numbers, reference and modifier tax.
    EXPECT_EQ(row("SELECT t::text FROM Comanda t WHERE ID_Comanda = 501"),
              "(501,1,4,0,\"2026-02-01 13:00:00\",\"2026-02-01 14:10:30\",M,01022026,7,3)");
    EXPECT_EQ(row("SELECT t::text FROM Comanda t WHERE ID_Comanda = 503"),
              "(503,1,5,1,\"2026-02-01 15:00:00\",,,01022026,8,0)");
    EXPECT_EQ(row("SELECT t::text FROM Cuenta t"), "(501,1,1,0,250.0000,7)");
    EXPECT_EQ(row("SELECT t::text FROM ProductosXCuenta t WHERE ID_ProductosXCuenta = 1001"),
              "(1001,501,1,10,\"sin hielo, l'imón\",1,150.0000,150.0000,,,,,,,7)");
    EXPECT_EQ(row("SELECT t::text FROM ProductosXCuenta t WHERE ID_ProductosXCuenta = 1002"),
              "(1002,501,1,20,,0,100.0000,100.0000,2,,,,1,\"2026-02-01 13:30:00.25\",7)");
    EXPECT_EQ(row("SELECT Monto_ImpuestosXCuenta::text FROM ImpuestosXCuenta"), "20.6897");
    EXPECT_EQ(row("SELECT t::text FROM Modificador t"), "(1001,7,15.0000,2.0690)");
    EXPECT_EQ(row("SELECT t::text FROM Pago t WHERE ID_Pago = 701"), "(701,501,1,1,250.0000,,\"VISA 1234\",7)");
    EXPECT_EQ(row("SELECT t::text FROM Pago t WHERE ID_Pago = 702"), "(702,502,1,1,30.0000,0.0000,,0)");

    // The folios come after the day's numbers, in the central database and in the terminals' files;
    // each terminal continues its own sold-line numbers.
    EXPECT_EQ(row("SELECT string_agg(Valor_Num::text, ' ' ORDER BY ID_Parametro) FROM Parametros WHERE ID_Parametro"
                  " IN ('FOLIOCOMANDA', 'FOLIOPAGO')"), "504 703");
    for (const auto& [terminal, folio] : {std::pair{"CAJA01", "1000000"}, std::pair{"TERRAZA19", "1000000"}}) {
        const TerminalFile f = TerminalFile::read(live(terminal));
        EXPECT_EQ(f.rows("SELECT ID_Parametro || ' ' || COALESCE(Valor_Num, Valor_Cad) FROM Parametros WHERE ID_Parametro"
                         " IN ('FOLIOCOMANDA', 'FOLIOPAGO', 'FOLIOPRODUCTOSX', 'FECHA_TRABAJO') ORDER BY 1"),
                  QStringList({"FECHA_TRABAJO 02022026", "FOLIOCOMANDA 504", "FOLIOPAGO 703",
                               QStringLiteral("FOLIOPRODUCTOSX ") + folio}))
            << terminal;
    }

    // Straight after, with one more sale on terminal 1: nothing doubled, the date one day on.
    const QStringList first = dump();
    boxes().clear();
    TerminalFile::read(live("CAJA01")).comanda(504, "02022026").vendido(1003, 504, 1, 10, "30");
    run();
    EXPECT_EQ(boxes().texts(), QStringList(kDone));
    EXPECT_EQ(workDate(), "03022026");
    QStringList second = dump();
    for (const QString& r : first) EXPECT_TRUE(second.removeOne(r)) << r.toStdString();
    EXPECT_EQ(second.size(), 2) << second.join(" / ").toStdString();
    EXPECT_EQ(queue(), kQueued);
    EXPECT_TRUE(served("CAJA01", 1));
}

// The end of day waits for a lock another session holds as long as that session keeps it (a
// window's statement waits only the bound): a station saving delays the close, never cuts it
// short. Afterwards the program's session has its bound again, and the next day closes as well.
TEST_F(EndOfDayTest, TheRunWaitsForAnotherSessionsLockPastTheWindowsBound) {
    setLockWait(QStringLiteral("0.5"));
    arrange();
    const auto setting = [] {
        QSqlQuery q = data::Acceso_Datos().Conexion().select(QStringLiteral("SELECT current_setting('lock_timeout')"));
        return q.next() ? q.value(0).toString() : QString();
    };
    ASSERT_EQ(setting(), "500ms");   // the bound
    QSqlQuery pid = data::Acceso_Datos().Conexion().select(QStringLiteral("SELECT pg_backend_pid()"));
    ASSERT_TRUE(pid.next());
    const int program = pid.value(0).toInt();
    const QString database = dbName();
    std::promise<void> locked;
    std::future<void> lockTaken = locked.get_future();
    double waited = 0;
    std::thread station([&] {
        testsupport::OtherSession other(database);
        other.exec(QStringLiteral("SELECT 1 FROM Parametros WHERE ID_Parametro = 'FECHA_TRABAJO' FOR UPDATE"));
        locked.set_value();
        // Held until the program's session has waited for it four times the bound (at most a minute).
        QElapsedTimer clock;
        clock.start();
        while (waited < 2 && clock.elapsed() < 60000) {
            QThread::msleep(20);
            waited = other.scalar(QStringLiteral("SELECT COALESCE(EXTRACT(EPOCH FROM max(clock_timestamp() - waitstart)), "
                                                 "0) FROM pg_locks WHERE NOT granted AND pid = %1").arg(program))
                         .toDouble();
        }
        other.end();
    });
    lockTaken.wait();
    run();
    station.join();
    EXPECT_GE(waited, 2.0) << "the run did not wait for the lock";
    EXPECT_EQ(boxes().texts(), QStringList(kDone));
    EXPECT_EQ(keys(), kAllKeys);
    EXPECT_EQ(workDate(), "02022026");
    EXPECT_EQ(setting(), "500ms");

    boxes().clear();
    run();
    EXPECT_EQ(boxes().texts(), QStringList(kDone));
    EXPECT_EQ(workDate(), "03022026");
    EXPECT_EQ(setting(), "500ms");
}

// The run asks its questions while it runs and shows nothing else: how it ended comes back to the menu
// item, which shows it, with its icon and title, once the run is over.
TEST_F(EndOfDayTest, TheRunAsksWhileItRunsAndLeavesItsEndToTheMenuItem) {
    arrange();
    hideShare("TERRAZA19");
    boxes().queue(MsgAnswer::Ignore);
    const dayclose::EndOfDayOutcome outcome = dayclose::runEndOfDay(quick());
    EXPECT_EQ(boxes().texts(), QStringList("Falla de comunicación con TERRAZA19"));
    ASSERT_EQ(outcome.messages.size(), 1);
    EXPECT_FALSE(outcome.lostConnection);
    const QString end = held({"TERRAZA19" + kUnreachable}).section("\r\nNo se perdió", 0, 0);
    EXPECT_TRUE(outcome.messages[0].text.startsWith(end)) << outcome.messages[0].text.toStdString();
    dayclose::showOutcome(outcome);
    ASSERT_EQ(boxes().shown().size(), 2);
    EXPECT_EQ(boxes().shown()[1].text, outcome.messages[0].text);
    EXPECT_EQ(boxes().shown()[1].icon, platform::MsgIcon::Critical);
    EXPECT_EQ(boxes().shown()[1].title, "Error fin día");
    showShare("TERRAZA19");
    expectOnly(*this, "CAJA01", kCajaOnly);
    expectNextDayClean();
}

TEST_F(EndOfDayTest, RunsThatStopBeforeCollectingAnything) {
    struct Case {
        const char* what;
        std::function<void(EndOfDayTest&)> before;
        QString shown;
        QStringList queue;
    };
    const Case cases[] = {
        {"no work date", [](EndOfDayTest& t) { t.exec("DELETE FROM Parametros WHERE ID_Parametro = 'FECHA_TRABAJO'"); },
         "No existe el parámetro FECHA_TRABAJO", {}},
        {"a work date that is no date",
         [](EndOfDayTest& t) { t.exec("UPDATE Parametros SET Valor_Cad = '1/2/2026' WHERE ID_Parametro = 'FECHA_TRABAJO'"); },
         "La fecha de trabajo (parámetro FECHA_TRABAJO) \"1/2/2026\" no es una fecha ddmmaaaa; el fin de día no continuó.",
         {}},
        {"a stop command that cannot be queued",
         [](EndOfDayTest& t) { t.exec("UPDATE Parametros SET Valor_Num = NULL WHERE ID_Parametro = 'TERMINAL'"); },
         "El parámetro TERMINAL no tiene el número de terminal de esta estación\r\nNo se pudo avisar a las terminales que se detengan; el fin de día no continuó.",
         {}},
        {"another station's run under way",
         [](EndOfDayTest& t) {
             t.exec("INSERT INTO Transacciones (Transaccion) VALUES ('!ON')");
             QSqlQuery q(t.db());
             ASSERT_TRUE(q.exec("SELECT pg_advisory_lock(x'4b41564f46494e44'::bigint)"));
         },
         "El fin de día ya se está ejecutando en otra estación; espere a que termine.", {"!ON||1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        arrange();
        c.before(*this);
        run();
        EXPECT_EQ(boxes().texts(), QStringList(c.shown));
        EXPECT_EQ(keys(), kNone);
        EXPECT_EQ(queue(), c.queue);
        EXPECT_FALSE(QFile::exists(shares->fetched("CAJA01")));
        EXPECT_TRUE(untouched("CAJA01"));
        EXPECT_EQ(count("Fin_Dia"), 0);
    }
    exec("SELECT pg_advisory_unlock_all()");
}

// A close that could serve no terminal (no share reached, each answered Ignore) says that the day was
// closed and no terminal was served, never "for the other terminals". The next runs take every sale.
TEST_F(EndOfDayTest, ACloseThatServedNoTerminalSpeaksOfNoOtherTerminals) {
    arrange();
    hideShare("CAJA01");
    hideShare("TERRAZA19");
    boxes().queue(MsgAnswer::Ignore);
    boxes().queue(MsgAnswer::Ignore);
    run();
    showShare("CAJA01");
    showShare("TERRAZA19");
    const QStringList shown = boxes().texts();
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown[0], "Falla de comunicación con CAJA01");
    EXPECT_EQ(shown[1], "Falla de comunicación con TERRAZA19");
    const QStringList lines = shown[2].split("\r\n");
    const QStringList end = heldNoneServed({"", ""}).split("\r\n");
    ASSERT_EQ(lines.size(), end.size()) << shown[2].toStdString();
    EXPECT_EQ(lines.constFirst(), end.constFirst());
    EXPECT_TRUE(lines[1].startsWith("CAJA01" + kUnreachable)) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].startsWith("TERRAZA19" + kUnreachable)) << lines[2].toStdString();
    EXPECT_EQ(lines.constLast(), end.constLast());
    EXPECT_FALSE(shown[2].contains("las demás")) << shown[2].toStdString();
    EXPECT_EQ(keys(), kNone);
    EXPECT_EQ(workDate(), "02022026");
    EXPECT_EQ(queue(), QStringList("!OFF |1,19|0"));
    expectNextDayClean();
}

// Two stations with the question open: the first closes the day; the second's Yes then closes
// nothing (the day it named is closed) and says so.
TEST_F(EndOfDayTest, AYesClosesOnlyTheDayItsQuestionNamed) {
    arrange();
    data::loginState().Permisos_Actuales = QStringLiteral("|OPERACION|");
    boxes().queue(MsgAnswer::Yes, [this] { run(); });
    dayclose::mnuUtlProcFin_Click();
    EXPECT_EQ(boxes().texts(),
              QStringList({"¿Desea ejecutar el fin de día del 01/02/2026?", kDone,
                           "El fin de día del 01/02/2026 ya lo ejecutó otra estación; no se cerró ningún otro día."}));
    EXPECT_EQ(workDate(), "02022026");
    EXPECT_EQ(queue(), kQueued);
    EXPECT_EQ(keys(), kAllKeys);
}

// Abort at a question after the day's import was committed (a run finishing an interrupted close
// reaches for a terminal left stopped) says that the day was closed, which terminals are stopped and
// to run the end of day again; that run finishes, and serves the terminal, its share back.
TEST_F(EndOfDayTest, AbortAfterTheCommitSaysTheDayWasClosedAndWhatToDo) {
    arrange();
    hideShare("TERRAZA19");
    boxes().queue(MsgAnswer::Ignore);
    run();
    ASSERT_EQ(boxes().texts().size(), 2);
    // The next run cannot serve it either: it closes the day for CAJA01, and is killed after the commit.
    boxes().clear();
    boxes().queue(MsgAnswer::Ignore);
    runKilledAt(RunStep::Committed);
    ASSERT_EQ(boxes().texts().size(), 2);
    EXPECT_EQ(boxes().texts()[0], "Falla de comunicación con TERRAZA19");
    EXPECT_TRUE(boxes().texts()[1].startsWith("No se pudo atender ninguna de las terminales detenidas en un fin de día "
                                              "anterior; siguen detenidas:\r\nTERRAZA19" + kUnreachable));
    EXPECT_TRUE(boxes().texts()[1].endsWith("\r\nEl fin de día sigue y cierra el día 02/02/2026 para las demás terminales."));
    const QString resumed = QString(kResumed).replace("01/02/2026", "02/02/2026");
    boxes().clear();
    boxes().queue(MsgAnswer::Ok);
    boxes().queue(MsgAnswer::Abort);
    run();
    EXPECT_EQ(boxes().texts(),
              QStringList({resumed, "Falla de comunicación con TERRAZA19",
                           "Abortado. El fin de día del 02/02/2026 quedó cerrado: sus ventas se importaron y la fecha de "
                           "trabajo avanzó, pero no terminó: estas terminales quedaron detenidas (no se les avisó que "
                           "continúen, y puede que no todas tengan su base de datos nueva): CAJA01, TERRAZA19.\r\nNo se "
                           "perdió ninguna venta. Vuelva a ejecutar el fin de día para terminarlo: da su base de datos "
                           "nueva a las que les falte y les avisa que continúen, sin volver a avanzar la fecha de "
                           "trabajo."}));
    EXPECT_EQ(workDate(), "03022026");
    EXPECT_EQ(row("SELECT Fase FROM Fin_Dia"), "IMPORTADO");

    showShare("TERRAZA19");
    boxes().clear();
    run();
    EXPECT_EQ(boxes().texts(), QStringList({resumed, heldServed({"TERRAZA19 (ventas del 01/02/2026)"}), kDone}));
    EXPECT_EQ(keys(), kAllKeys);
    EXPECT_EQ(workDate(), "03022026");
    EXPECT_TRUE(served("CAJA01", 1));
    EXPECT_TRUE(served("TERRAZA19", 19));
    EXPECT_EQ(queue(), kQueued);
    EXPECT_EQ(count("Fin_Dia_Pendiente"), 0);
    expectNextDayClean();
}

}  // namespace
