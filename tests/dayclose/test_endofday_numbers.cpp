// Number clashes: sales, payments and sold lines that come under numbers other sales hold take new
// numbers and are named; the next numbers a terminal gets pass every number still named, whatever
// run brings the sales and wherever a run is killed.
#include "dayclose/EndOfDayTest.h"

namespace {

using namespace dayclosetest;

// Running numbers of seven digits: terminals 1, 11 and 111 get a number no other terminal can make,
// whatever their numbers were; with the old numbering terminal 11's next line (11 and 1236) would
// have been terminal 1's line 111236. The second close takes every terminal's new lines.
TEST_F(EndOfDayTest, SoldLineNumbersOfTerminalsOneElevenAndOneHundredElevenNeverMeet) {
    arrange();
    exec("INSERT INTO Terminal (ID_Terminal, Nombre_Terminal, ID_Menu) VALUES (11, 'CAJA11', 1), (111, 'CAJA111', 1)");
    TerminalFile::read(live("CAJA01")).comanda(504, "01022026").vendido(111236, 504, 1, 10, "30");
    TerminalFile(live("CAJA11")).comanda(511, "01022026").vendido(111235, 511, 1, 10, "30");
    TerminalFile(live("CAJA111")).comanda(521, "01022026").vendido(1119999, 521, 1, 10, "30");
    run();
    ASSERT_EQ(boxes().texts(), QStringList(kDone));
    const std::pair<const char*, int> terminals[] = {{"CAJA01", 1}, {"CAJA11", 11}, {"CAJA111", 111}};
    QStringList expected;
    int order = 600;
    for (const auto& [name, id] : terminals) {
        const qint64 folio = TerminalFile::read(live(name))
                                 .scalar("SELECT Valor_Num FROM Parametros WHERE ID_Parametro = 'FOLIOPRODUCTOSX'")
                                 .toLongLong();
        EXPECT_EQ(folio, 1000000) << name;
        const qint64 line = QString::number(id).append(QString::number(folio)).toLongLong();
        EXPECT_EQ(line / 10000000, id);
        ++order;
        TerminalFile::read(live(name)).comanda(order, "02022026").vendido(line, order, 1, 10, "30");
        expected << QString::number(line);
    }
    boxes().clear();
    run();
    EXPECT_EQ(boxes().texts(), QStringList(kDone));
    EXPECT_EQ(row("SELECT string_agg(ID_ProductosXCuenta::text, ' ' ORDER BY ID_ProductosXCuenta) FROM ProductosXCuenta "
                  "WHERE ID_ProductosXCuenta >= 10000000"),
              expected.join(u' '));
}

// A sale made after the terminal's collection with the order and payment numbers its day gave next
// (504, 703) comes in when the terminal is collected again after the day's import: every terminal's
// new database continues past it, so the next day's sale with the numbers the database gives is
// imported by the next run.
TEST_F(EndOfDayTest, TheNextNumbersCountASaleCollectedAgainAfterTheCommit) {
    arrange();
    dayclose::EndOfDayOptions options = quick();
    bool sold = false;
    options.fetched = [&](const QString& name) {
        if (name != "CAJA01" || sold) return;
        sold = true;
        TerminalFile::read(live("CAJA01")).comanda(504, "01022026").cuenta(504, 1, "30").pago(703, 504, 1, 1, "30");
    };
    run(options);
    ASSERT_EQ(boxes().texts(), QStringList(kDone));
    EXPECT_EQ(row("SELECT string_agg(ID_Comanda || ' ' || Fecha_Trabajo, ',') FROM Comanda WHERE ID_Comanda > 503"),
              "504 01022026");
    const QString numbers = QStringLiteral("SELECT ID_Parametro || ' ' || Valor_Num FROM Parametros WHERE ID_Parametro IN "
                                           "('FOLIOCOMANDA', 'FOLIOPAGO') ORDER BY 1");
    for (const auto& [terminal, id] : {std::pair{"CAJA01", 1}, std::pair{"TERRAZA19", 19}}) {
        SCOPED_TRACE(terminal);
        EXPECT_TRUE(served(terminal, id));
        EXPECT_EQ(TerminalFile::read(live(terminal)).rows(numbers), QStringList({"FOLIOCOMANDA 505", "FOLIOPAGO 704"}));
    }

    // The next day CAJA01 sells with the numbers its database gives.
    TerminalFile caja = TerminalFile::read(live("CAJA01"));
    const int order = caja.scalar("SELECT Valor_Num FROM Parametros WHERE ID_Parametro = 'FOLIOCOMANDA'").toInt();
    const int payment = caja.scalar("SELECT Valor_Num FROM Parametros WHERE ID_Parametro = 'FOLIOPAGO'").toInt();
    caja.comanda(order, "02022026").cuenta(order, 1, "45").pago(payment, order, 1, 1, "45");
    boxes().clear();
    run();
    EXPECT_EQ(boxes().texts(), QStringList(kDone));
    EXPECT_EQ(row("SELECT string_agg(ID_Comanda || ' ' || Fecha_Trabajo, ',' ORDER BY ID_Comanda) FROM Comanda WHERE "
                  "ID_Comanda > 503"),
              "504 01022026,505 02022026");
    EXPECT_EQ(row("SELECT string_agg(ID_Pago || ' ' || ID_comanda || ' ' || Monto_Pago, ',' ORDER BY ID_Pago) FROM Pago WHERE "
                  "ID_Pago > 702"),
              "703 504 30.0000,704 505 45.0000");
    EXPECT_EQ(TerminalFile::read(live("CAJA01")).rows(numbers), QStringList({"FOLIOCOMANDA 506", "FOLIOPAGO 705"}));
}

// A terminal whose next day holds an order and a payment under numbers the central database holds
// for other sales of the day before (as terminals given stale numbers did): the next close gives
// them new numbers in the terminal's file and imports them beside the others, asking nothing and
// naming them; the day before stays as it was, and the run after closes the day as usual.
TEST_F(EndOfDayTest, ANextDaysSalesUnderTheDayBeforesNumbersComeInUnderNewNumbers) {
    arrange();
    run();
    ASSERT_EQ(boxes().texts(), QStringList(kDone));
    TerminalFile::read(live("CAJA01"))
        .insert("Comanda", {{"ID_Comanda", 501}, {"Fecha_Apertura", "2026-02-02 12:00:00"}, {"Fecha_Trabajo", "02022026"}})
        .cuenta(501, 1, "45")
        .vendido(11000000, 501, 1, 10, "45")
        .pago(701, 501, 1, 1, "45");
    const QSet<QString> all = sales();
    boxes().clear();
    run();
    EXPECT_EQ(boxes().texts(), QStringList({renumbered({"CAJA01: comanda 501, ahora -1", "CAJA01: pago 701, ahora -1"}),
                                            kDone}));
    EXPECT_EQ(workDate(), "03022026");
    EXPECT_EQ(sorted(centralSales()), sorted(all));
    EXPECT_EQ(row("SELECT string_agg(ID_Comanda || ' ' || Fecha_Trabajo, ',' ORDER BY ID_Comanda) FROM Comanda"),
              "-1 02022026,501 01022026,502 01022026,503 01022026");
    EXPECT_EQ(row("SELECT string_agg(ID_Pago || ' ' || ID_comanda || ' ' || Monto_Pago, ',' ORDER BY ID_Pago) FROM Pago"),
              "-1 -1 45.0000,701 501 250.0000,702 502 30.0000");
    EXPECT_EQ(row("SELECT ID_Comanda FROM ProductosXCuenta WHERE ID_ProductosXCuenta = 11000000"), "-1");
    EXPECT_EQ(queue(), kQueued);
    expectNextDayClean();
}

// Two terminals each sell a sale under the same order and payment number on the same day, a second
// apart (the terminals count from one number each): both sales come in, each once with its own
// line, bill and payment, whatever the run that brings the second: the close itself, a run serving
// the second terminal alone (out of reach at the close), or a run finishing a close interrupted after
// its import. The sale of the terminal read later takes new numbers in its file, and the run's end
// names them; nothing is asked and no terminal is left stopped for it.
TEST_F(EndOfDayTest, TwoSalesUnderOneNumberOfADayAreBothImportedInEveryKindOfRun) {
    const QString numbered = renumbered({"TERRAZA19: comanda 99500, ahora -1", "TERRAZA19: pago 99500, ahora -1"});
    const QString alone = servedAlone({"TERRAZA19 (ventas del 01/02/2026)"}, "02/02/2026");
    struct Case {
        const char* what;
        std::function<void(EndOfDayTest&)> before;   // the runs before the one that brings TERRAZA19's sale
        QStringList shown;                           // what that run tells
    };
    const auto outOfReach = [](EndOfDayTest& t, bool killed) {
        t.hideShare("TERRAZA19");
        boxes().queue(MsgAnswer::Ignore);
        if (killed) t.runKilledAt(RunStep::Committed);
        else t.run();
        t.showShare("TERRAZA19");
        EXPECT_EQ(t.row("SELECT Monto_Pago FROM Pago WHERE ID_Pago = 99500"), "45.0000");
        boxes().clear();
    };
    const Case cases[] = {
        {"the close", [](EndOfDayTest&) {}, {numbered, kDone}},
        {"a run serving the terminal alone", [&](EndOfDayTest& t) { outOfReach(t, false); }, {numbered, alone}},
        {"a run finishing an interrupted close", [&](EndOfDayTest& t) { outOfReach(t, true); },
         {kResumed, numbered, kDone}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        arrange();
        sold99500("CAJA01", 1005, 10, "45");
        TerminalFile::read(live("TERRAZA19"))
            .insert("Comanda", {{"ID_Comanda", 99500}, {"ID_Empleado", 1}, {"Num_Mesa", 8}, {"Abierta", 0},
                                {"Fecha_Apertura", "2026-02-01 13:00:01"}, {"Fecha_Trabajo", "01022026"}})
            .cuenta(99500, 1, "60").vendido(192, 99500, 1, 20, "60").pago(99500, 99500, 1, 2, "60");
        const QSet<QString> all = sales();
        c.before(*this);
        run();
        EXPECT_EQ(boxes().texts(), c.shown);
        EXPECT_EQ(sorted(centralSales()), sorted(all));
        EXPECT_EQ(row("SELECT string_agg(ID_ProductosXCuenta || ' ' || ID_Comanda || ' ' || Precio_Venta, ',' ORDER BY "
                      "ID_ProductosXCuenta) FROM ProductosXCuenta WHERE ID_ProductosXCuenta IN (192, 1005)"),
                  "192 -1 60.0000,1005 99500 45.0000");
        EXPECT_EQ(row("SELECT string_agg(ID_Pago || ' ' || ID_comanda || ' ' || ID_Tipo_Pago || ' ' || Monto_Pago, ',' ORDER "
                      "BY ID_Pago) FROM Pago WHERE ID_Pago IN (-1, 99500)"),
                  "-1 -1 2 60.0000,99500 99500 1 45.0000");
        EXPECT_EQ(TerminalFile::read(live("TERRAZA19")).scalar("SELECT COUNT(*) FROM Comanda").toInt(), 0);
        EXPECT_EQ(count("Fin_Dia_Pendiente"), 0);
        expectNextDayClean();
    }
}

// CAJA01 sold and was paid under order 99500; TERRAZA19 has its own 99500 open (a line, its bill
// unpaid). The run gives TERRAZA19's sale new numbers, and TERRAZA19, still holding 99500 on its
// screen, then pays it, closes its bill and its order under 99500: through the connection it kept
// open or a new one, while the run is still serving the terminals (its file changed: collected
// again) or after it (its share out of reach when it was to be served: the next run serves it
// alone). Every sale is central once with its own lines and payments, paid and closed as its
// terminal left it; CAJA01's sale keeps only its own payment.
TEST_F(EndOfDayTest, ASaleFinishedUnderItsOldNumberAfterItsRenumberingStaysItsTerminalsSale) {
    const QStringList finish = {
        "UPDATE Comanda SET Abierta = 0, Fecha_Cierre = '2026-02-01 13:40:00' WHERE ID_Comanda = 99500;",
        "UPDATE Cuenta SET Pagada = 1 WHERE ID_Comanda = 99500;",
        "INSERT INTO Pago (ID_Pago, ID_comanda, Num_Cuenta, ID_Tipo_Pago, Monto_Pago, Propina) VALUES (99600, 99500, 1, 2, 60, 5);"};
    const QString numbered = renumbered({"TERRAZA19: comanda 99500, ahora -1"});
    const struct {
        const char* what;
        bool held;        // through the connection the terminal kept open
        bool afterRun;    // after the run (left stopped), else while the run serves the terminals
    } cases[] = {
        {"through a new connection, in the run", false, false},
        {"through its held connection, in the run", true, false},
        {"through a new connection, after the run", false, true},
        {"through its held connection, after the run", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        arrange();
        sold99500("CAJA01", 1005, 10, "45");
        openSale99500();
        if (c.held) holder = std::make_unique<testsupport::TerminalProcess>(live("TERRAZA19"));
        const auto pay = [&] {
            if (holder) {
                holder->say(finish.join(u' '));
                return;
            }
            TerminalFile f = TerminalFile::read(live("TERRAZA19"));
            for (const QString& statement : finish) f.exec(statement);
        };
        dayclose::EndOfDayOptions options = quick();
        bool done = false;
        options.replacing = [&](const QString& name, terminalfiles::ReplaceStep step) {
            if (name != "CAJA01" || step != terminalfiles::ReplaceStep::Locked || done) return;
            done = true;
            // TERRAZA19's sale has its new number in the central database by now.
            EXPECT_EQ(row("SELECT string_agg(ID_Comanda::text, ' ' ORDER BY ID_Comanda) FROM ProductosXCuenta WHERE "
                          "ID_ProductosXCuenta = 192"), "-1");
            if (c.afterRun) hideShare("TERRAZA19");
            else pay();
        };
        run(options);
        ASSERT_TRUE(done);
        const QStringList shown = boxes().texts();
        EXPECT_TRUE(shown.contains(numbered)) << shown.join(" / ").toStdString();
        // The terminal's live file keeps the numbers it gave.
        if (c.afterRun) {
            showShare("TERRAZA19");
            EXPECT_TRUE(shown.last().startsWith(held({}).section("\r\n", 0, 0))) << shown.last().toStdString();
            EXPECT_EQ(TerminalFile::read(live("TERRAZA19")).rows("SELECT ID_Comanda FROM Comanda ORDER BY 1"),
                      QStringList({"502", "99500"}));
            pay();
            boxes().clear();
            run();
            EXPECT_EQ(boxes().texts(), QStringList(servedAlone({"TERRAZA19 (ventas del 01/02/2026)"}, "02/02/2026")));
        } else {
            EXPECT_EQ(shown.last(), kDone);
        }
        EXPECT_EQ(row("SELECT string_agg(ID_Comanda || ' ' || Abierta || ' ' || COALESCE(Fecha_Cierre::text, '-'), ',' ORDER "
                      "BY ID_Comanda) FROM Comanda WHERE ID_Comanda IN (-1, 99500)"),
                  "-1 0 2026-02-01 13:40:00,99500 0 2026-02-01 14:00:00");
        EXPECT_EQ(row("SELECT string_agg(ID_Comanda || ' ' || Pagada || ' ' || Total, ',' ORDER BY ID_Comanda) FROM Cuenta "
                      "WHERE ID_Comanda IN (-1, 99500)"),
                  "-1 1 60.0000,99500 1 45.0000");
        EXPECT_EQ(row("SELECT string_agg(ID_ProductosXCuenta || ' ' || ID_Comanda, ',' ORDER BY ID_ProductosXCuenta) FROM "
                      "ProductosXCuenta WHERE ID_ProductosXCuenta IN (192, 1005)"),
                  "192 -1,1005 99500");
        EXPECT_EQ(row("SELECT string_agg(ID_Pago || ' ' || ID_comanda || ' ' || Monto_Pago || ' ' || Propina, ',' ORDER BY "
                      "ID_Pago) FROM Pago WHERE ID_comanda IN (-1, 99500)"),
                  "99500 99500 45.0000 0.0000,99600 -1 60.0000 5.0000");
        EXPECT_EQ(count("Comanda"), 5);
        EXPECT_TRUE(served("TERRAZA19", 19));
        holder.reset();
        expectNextDayClean();
    }
}

// Sales under one number that only what their terminals recorded tells apart, never the second they
// were opened: CAJA01's comes in with the close, TERRAZA19's (its share out of reach then) with the
// run that serves it alone. Both come in whole.
TEST_F(EndOfDayTest, SalesUnderOneNumberAreToldApartByWhatTheirTerminalRecordedNotByTheirOpening) {
    const struct {
        const char* what;
        std::function<void(EndOfDayTest&)> sell;
        const char* payments;   // the central payments of the sales, "<payment> <order> <amount>"
        QStringList told;       // TERRAZA19's new numbers
        bool bySale;            // the sales compared whole (payments without an order are one "sale" to it)
    } cases[] = {
        {"an order without lines with a deposit, and a whole sale opened in the same second",
         [](EndOfDayTest& t) {
             TerminalFile::read(t.live("CAJA01")).comanda(99500, "01022026").cuenta(99500, 1, "50")
                 .pago(99500, 99500, 1, 1, "50");
             TerminalFile::read(t.live("TERRAZA19")).comanda(99500, "01022026").cuenta(99500, 1, "90")
                 .vendido(192, 99500, 1, 10, "60").vendido(193, 99500, 1, 20, "30")
                 .pago(99500, 99500, 1, 1, "40").pago(99501, 99500, 1, 2, "50");
         },
         "-1 -1 40.0000,99500 99500 50.0000,99501 -1 50.0000",
         {"TERRAZA19: comanda 99500, ahora -1", "TERRAZA19: pago 99500, ahora -1"},
         true},
        {"two payments without an order under one number",
         [](EndOfDayTest& t) {
             TerminalFile::read(t.live("CAJA01")).insert("Pago", {{"ID_Pago", 99700}, {"ID_Tipo_Pago", 1}, {"Monto_Pago", 20}});
             TerminalFile::read(t.live("TERRAZA19")).insert("Pago", {{"ID_Pago", 99700}, {"ID_Tipo_Pago", 2}, {"Monto_Pago", 35}});
         },
         "-1 - 35.0000,99700 - 20.0000",
         {"TERRAZA19: pago 99700, ahora -1"},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        arrange();
        c.sell(*this);
        const QSet<QString> all = sales();
        closeOutOfReach("TERRAZA19");
        run();
        EXPECT_EQ(boxes().texts(),
                  QStringList({renumbered(c.told), servedAlone({"TERRAZA19 (ventas del 01/02/2026)"}, "02/02/2026")}));
        EXPECT_EQ(row("SELECT string_agg(ID_Pago || ' ' || COALESCE(ID_comanda::text, '-') || ' ' || Monto_Pago, ',' ORDER "
                      "BY ID_Pago) FROM Pago WHERE ID_Pago < 0 OR ID_Pago > 99000"),
                  c.payments);
        if (c.bySale) {
            EXPECT_EQ(sorted(centralSales()), sorted(all));
        }
        expectNextDayClean();
    }
}

// Terminal files made before their terminal's first close, whose sold-line keys are the terminal's
// id followed by its running number as it stood: CAJA01's line 96233 and TERRAZA19's line 6233 are
// both 196233; CAJA01's line 2175600 and CAJA12's line 175600 are both 12175600, which reads as
// CAJA01's by its digits. Each pair sells an order 99500 with that key. In one close, or with either
// terminal imported first and the other served alone later, both sales come in whole, the later
// one's under new numbers: which terminal a sale is is never told by the digits of its keys.
TEST_F(EndOfDayTest, FilesMadeBeforeAFirstCloseBringingOneSoldLineKeyLoseNoSale) {
    const struct {
        const char* first;   // its sale keeps its numbers
        const char* later;   // its sale takes new numbers (served alone when `alone`)
        qint64 line;
        bool alone;
    } cases[] = {
        {"CAJA01", "TERRAZA19", 196233, false}, {"CAJA01", "TERRAZA19", 196233, true},
        {"CAJA12", "CAJA01", 12175600, true},   {"CAJA01", "CAJA12", 12175600, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 then %2%3").arg(c.first, c.later, c.alone ? " served alone" : "").toStdString());
        arrange();
        exec("INSERT INTO Terminal (ID_Terminal, Nombre_Terminal, ID_Menu) VALUES (12, 'CAJA12', 1)");
        TerminalFile(live("CAJA12"));
        sold99500(c.first, c.line, 10, "45");
        sold99500(c.later, c.line, 20, "60", 2);
        const QSet<QString> all = sales();
        if (c.alone) closeOutOfReach(c.later);
        run();
        const QString key = QString::number(c.line);
        EXPECT_EQ(boxes().texts(),
                  QStringList({renumbered({c.later + QStringLiteral(": comanda 99500, ahora -1"),
                                           c.later + QStringLiteral(": pago 99500, ahora -1"),
                                           c.later + QStringLiteral(": renglón vendido ") + key + ", ahora -1"}),
                               c.alone ? servedAlone({c.later + QStringLiteral(" (ventas del 01/02/2026)")}, "02/02/2026")
                                       : kDone}));
        // Each sale whole, the line's key aside (the comparison of sales knows a line by its key).
        EXPECT_EQ(sorted(centralSales()).join(u'/').replace("renglon 1 -1 ", "renglon 1 " + key + " "),
                  sorted(all).join(u'/'));
        EXPECT_EQ(row("SELECT string_agg(ID_ProductosXCuenta || ' ' || ID_Comanda || ' ' || ID_Producto, ',' ORDER BY "
                      "ID_ProductosXCuenta) FROM ProductosXCuenta WHERE ID_ProductosXCuenta IN (-1, " + key + ")"),
                  "-1 -1 20," + key + " 99500 10");
        expectNextDayClean();
    }
}

// TERRAZA19's sale under order 99500 is still open (its bill unpaid) when its file is collected;
// CAJA01 sold its own 99500, so TERRAZA19's takes new numbers (against the same without CAJA01's:
// it keeps them). TERRAZA19 gets its new file and, the sale still on its screen, adds a line and
// takes a payment under 99500 in it: through the connection it held from before the run or a new
// one, right after its file was replaced (the run still serving) or after the run. The next close
// brings the line and the payment in on TERRAZA19's own sale, never on CAJA01's; after every run
// each sale is central once, whole, on its day.
TEST_F(EndOfDayTest, WritesUnderAnOldNumberAfterTheNewFileComeInOnTheTerminalsOwnSale) {
    for (const bool clash : {true, false})
        for (const bool held : {false, true})
            for (const bool inRun : {true, false}) {
                SCOPED_TRACE(QStringLiteral("%1, %2 connection, %3")
                                 .arg(clash ? "clash" : "no clash", held ? "held" : "new",
                                      inRun ? "in the run" : "after it")
                                 .toStdString());
                arrange();
                if (clash) sold99500("CAJA01", 1005, 10, "45");
                openSale99500();
                QTemporaryDir scratch;
                const QString sheWrote = scratch.filePath("TERRAZA19.mdb");
                ASSERT_TRUE(QFile::copy(live("TERRAZA19"), sheWrote));
                const QStringList before = salesIn([&](const QString& sql) { return TerminalFile::read(sheWrote).rows(sql); });
                QSet<QString> all = sales();
                if (held) holder = std::make_unique<testsupport::TerminalProcess>(live("TERRAZA19"));
                // As the terminal writes them: a line and a payment under the numbers its new file gives
                // out, naming 99500; the same rows beside its old sale in `sheWrote`.
                const auto write = [&] {
                    const auto [rows, folios] = writtenUnder("TERRAZA19", 99500, "27", "87");
                    if (holder) holder->say(rows + u' ' + folios);
                    else writeUnder("TERRAZA19", 99500, "27", "87");
                    TerminalFile copy = TerminalFile::read(sheWrote);
                    for (const QString& statement : rows.split(u';', Qt::SkipEmptyParts)) copy.exec(statement);
                };
                dayclose::EndOfDayOptions options = quick();
                bool wrote = false;
                options.replacing = [&](const QString& name, terminalfiles::ReplaceStep step) {
                    if (!inRun || name != "TERRAZA19" || step != terminalfiles::ReplaceStep::Committed || wrote) return;
                    wrote = true;
                    write();
                };
                run(options);
                EXPECT_EQ(boxes().texts(),
                          clash ? QStringList({renumbered({"TERRAZA19: comanda 99500, ahora -1"}), kDone})
                                : QStringList(kDone));
                EXPECT_EQ(sorted(centralSales()), sorted(all));
                if (!inRun) write();
                // TERRAZA19's sale as it stands on its screen: its old rows and what it wrote since.
                for (const QString& sale : before) all.remove(sale);
                for (const QString& sale : salesIn([&](const QString& sql) { return TerminalFile::read(sheWrote).rows(sql); }))
                    all.insert(sale);
                boxes().clear();
                run();
                EXPECT_EQ(boxes().texts(), QStringList(kDone));
                EXPECT_EQ(sorted(centralSales()), sorted(all));
                const QString own = clash ? "-1" : "99500";
                EXPECT_EQ(row("SELECT string_agg(ID_comanda || ' ' || Monto_Pago, ',' ORDER BY ID_Pago) FROM Pago WHERE "
                              "Monto_Pago = 87"),
                          own + " 87.0000");
                EXPECT_EQ(row("SELECT string_agg(ID_Comanda::text, ',') FROM ProductosXCuenta WHERE Precio_Venta = 27"), own);
                EXPECT_EQ(holder ? holder->errors() : QString(), "");
                holder.reset();
                expectNextDayClean();
            }
}

// TERRAZA19's sale took order -1 the day before; its order row alone was then deleted by hand (its
// bill, line and payment still name -1). A day on which both terminals count from their own files,
// so that TERRAZA19's sale meets CAJA01's number again: the new sale takes a number below every
// number still named (-2), never joining the bill, line and payment left under -1, whose order row
// comes back as imported.
TEST_F(EndOfDayTest, ANewNumberIsBelowEveryNumberStillNamedNotOnlyEveryOrder) {
    arrange();
    sold99500("CAJA01", 1005, 10, "45");
    sold99500("TERRAZA19", 192, 20, "60", 2);
    run();
    ASSERT_EQ(boxes().texts(),
              QStringList({renumbered({"TERRAZA19: comanda 99500, ahora -1", "TERRAZA19: pago 99500, ahora -1"}), kDone}));
    exec("DELETE FROM Comanda WHERE ID_Comanda = -1");
    sellNext(activeTerminals(), false);
    const QSet<QString> all = sales();
    boxes().clear();
    run();
    // The order row deleted alone comes back as imported, on its day: no row names a missing order.
    EXPECT_EQ(boxes().texts(),
              QStringList({renumbered({"TERRAZA19: comanda 99501, ahora -2", "TERRAZA19: pago 99501, ahora -2"}),
                           orderBack("TERRAZA19", -1), kDone}));
    EXPECT_EQ(sorted(centralSales()), sorted(withOrderBack(all, "comanda 01022026 2026-02-01 13:00:00")));
    EXPECT_EQ(row("SELECT string_agg(ID_Comanda || ' ' || Fecha_Trabajo, ',' ORDER BY ID_Comanda) FROM Comanda WHERE "
                  "ID_Comanda < 0"),
              "-2 02022026,-1 01022026");
    EXPECT_EQ(row("SELECT (SELECT COUNT(*) FROM Cuenta WHERE ID_Comanda = -1) || ' ' || (SELECT COUNT(*) FROM "
                  "ProductosXCuenta WHERE ID_Comanda = -1) || ' ' || (SELECT COUNT(*) FROM Pago WHERE ID_comanda = -1)"),
              "1 1 1");
    expectNextDayClean();
}

// CAJA01 sells 99499 and 99500, the highest orders, TERRAZA19 out of reach at the close. By hand, either
// sale 99500's order row alone is deleted (its bill, line and payment still name 99500) or the whole
// sale (CAJA01, which brought it, may still write under it). TERRAZA19, served alone, gets next
// numbers past every number still named: order 99501 either way; payment 99501 past the payment left,
// or 99500 when nothing names that number. Every sale is judged after every run, and the next days
// follow.
TEST_F(EndOfDayTest, ATerminalServedAloneGetsNextNumbersPastEveryNumberStillNamed) {
    const struct {
        const char* what;
        const char* deleted;
        qint64 payment;         // TERRAZA19's next payment number
        const char* backFrom;   // the terminal whose order row comes back, if any
    } cases[] = {
        {"the order row alone", "DELETE FROM Comanda WHERE ID_Comanda = 99500", 99501, "CAJA01"},
        {"the whole sale", kSale99500Deleted, 99500, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        arrange();
        soldTheHighest();
        closeOutOfReach("TERRAZA19");
        exec(c.deleted);
        const QSet<QString> all = withOrderBack(sales(), "comanda 01022026 2026-02-01 13:00:00");
        boxes().clear();
        run();
        // An order row deleted alone comes back as CAJA01 brought it; its number stays named either way.
        QStringList said = {servedAlone({"TERRAZA19 (ventas del 01/02/2026)"}, "02/02/2026")};
        if (c.backFrom) said.prepend(orderBack(c.backFrom, 99500));
        ASSERT_EQ(boxes().texts(), said);
        EXPECT_EQ(fileParameter("TERRAZA19", "FOLIOCOMANDA"), 99501);
        EXPECT_EQ(fileParameter("TERRAZA19", "FOLIOPAGO"), c.payment);
        expectJudged(all);
        expectNextDayClean();
    }
}

// A busy day: 180 of TERRAZA19's sales came under CAJA01's numbers. With the system log started as
// the login starts it (writing no file), the box shows the first twenty and names the file where
// the whole list is, and the list is there, whole.
TEST_F(EndOfDayTest, TheWholeListOfRenumberedSalesIsWhereTheBoxSays) {
    arrange();
    data::resetBitacoraSistema();
    data::Bitacora_Sistema().inciar_log(QStringLiteral("C:\\KAVRO.log"), QStringLiteral("KAVRO"), QStringLiteral("kavro"),
                                        QStringLiteral("1.0.0"), QStringLiteral("Desconocido"), false, false, false, false);
    data::Acceso_Datos().CClsBitacora = &data::Bitacora_Sistema();
    const QStringList logged = logLines();
    for (const auto& [terminal, first] : {std::pair{"CAJA01", 10001000LL}, std::pair{"TERRAZA19", 190001000LL}})
        TerminalFile::read(live(terminal))
            .exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 179) INSERT INTO "
                                 "Comanda (ID_Comanda, Fecha_Trabajo) SELECT 2000 + i, '01022026' FROM n"))
            .exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 179) INSERT INTO "
                                 "ProductosXCuenta (ID_ProductosXCuenta, ID_Comanda, Num_Cuenta, ID_Producto, Precio_Venta, "
                                 "Precio_Original) SELECT %1 + i, 2000 + i, 1, 10, 30, 30 FROM n")
                      .arg(first));
    const QSet<QString> all = sales();
    run();
    QStringList lines;
    for (int i = 0; i < 180; ++i) lines << QStringLiteral("TERRAZA19: comanda %1, ahora %2").arg(2000 + i).arg(-1 - i);
    const QStringList shown = boxes().texts();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[1], kDone);
    const QRegularExpressionMatch where =
        QRegularExpression("\r\n… y 160 más \\(la lista completa quedó en el archivo (.+)\\)\\.$").match(shown[0]);
    ASSERT_TRUE(where.hasMatch()) << shown[0].toStdString();
    EXPECT_EQ(shown[0].left(where.capturedStart()), renumbered(lines.first(20)));
    QFile file(where.captured(1));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    EXPECT_TRUE(QString::fromUtf8(file.readAll()).contains(renumbered(lines) + "\r\n"));
    EXPECT_EQ(QFileInfo(file).absolutePath(), QDir(logFolder()).absolutePath());
    EXPECT_EQ(logLines(), logged);   // the system log wrote nothing
    // Made with the rights of the logs the program writes beside it.
    ASSERT_TRUE(data::Escribe_Bitacora(QStringLiteral(" fin de día")));
    const QFileInfo daily(QDir(logFolder()).filePath(
        QStringLiteral("KavroComTra%1.log").arg(QDate::currentDate().toString(QStringLiteral("ddMMyyyy")))));
    ASSERT_TRUE(daily.exists());
    EXPECT_EQ(QFileInfo(file).permissions(), daily.permissions());
    EXPECT_EQ(sorted(centralSales()), sorted(all));
}

// Three terminals sell under one order and payment number. A close is killed right after it gave
// BARRA07's and TERRAZA19's sales new numbers; it is done again from a station that cannot reach
// TERRAZA19, and then TERRAZA19 is served alone from one that can. No new number is handed out
// twice, each run names only the sales it brought in, and every sale is central once.
TEST_F(EndOfDayTest, ARunKilledAfterARenumberingLeavesNoNumberGivenTwice) {
    arrange();
    exec("INSERT INTO Terminal (ID_Terminal, Nombre_Terminal, ID_Menu) VALUES (7, 'BARRA07', 1)");
    TerminalFile(live("BARRA07"));
    const struct {
        const char* terminal;
        qint64 line;
        const char* price;
    } sold[] = {{"CAJA01", 1005, "45"}, {"BARRA07", 71005, "55"}, {"TERRAZA19", 192, "60"}};
    for (const auto& s : sold) sold99500(s.terminal, s.line, 10, s.price);
    const QSet<QString> all = sales();
    runKilledAt(RunStep::Collected);
    EXPECT_EQ(count("Fin_Dia_Aviso"), 0);
    for (const char* t : {"CAJA01", "BARRA07", "TERRAZA19"})
        EXPECT_EQ(TerminalFile::read(live(t)).rows("SELECT ID_Comanda || ' ' || ID_Pago FROM Pago WHERE ID_Pago > 99000"),
                  QStringList("99500 99500"))
            << t;

    hideShare("TERRAZA19");
    boxes().clear();
    boxes().queue(MsgAnswer::Ignore);
    run();
    showShare("TERRAZA19");
    const QStringList shown = boxes().texts();
    ASSERT_EQ(shown.size(), 3) << shown.join(" / ").toStdString();
    EXPECT_EQ(shown[0], "Falla de comunicación con TERRAZA19");
    EXPECT_EQ(shown[1], renumbered({"BARRA07: comanda 99500, ahora -1", "BARRA07: pago 99500, ahora -1"}));
    EXPECT_TRUE(shown[2].startsWith(held({"TERRAZA19" + kUnreachable}).section("(No se", 0, 0))) << shown[2].toStdString();

    boxes().clear();
    run();
    EXPECT_EQ(boxes().texts(),
              QStringList({renumbered({"TERRAZA19: comanda 99500, ahora -2", "TERRAZA19: pago 99500, ahora -2"}),
                           servedAlone({"TERRAZA19 (ventas del 01/02/2026)"}, "02/02/2026")}));
    EXPECT_EQ(row("SELECT string_agg(ID_Pago || ' ' || ID_comanda || ' ' || Monto_Pago, ',' ORDER BY ID_Pago) FROM Pago "
                  "WHERE ID_Pago < 0 OR ID_Pago = 99500"),
              "-2 -2 60.0000,-1 -1 55.0000,99500 99500 45.0000");
    EXPECT_EQ(sorted(centralSales()), sorted(all));
    expectNextDayClean();
}

// The terminals count their order and payment numbers from their own files. TERRAZA19, out of reach
// at the close, is served alone at noon and handed the numbers after the central ones, which CAJA01
// has been giving out all morning (its sales still in its file). Both sell on: the close gives the
// sales that came under numbers already given new numbers, and so do the two closes after (each
// terminal counting from the same number its database got): every sale in once with its lines and
// amounts, every terminal served and told to go on each day, nothing asked.
TEST_F(EndOfDayTest, TerminalsNumberingFromTheirFilesAfterOneWasServedAtNoonLoseNoSale) {
    arrange();
    hideShare("TERRAZA19");
    boxes().queue(MsgAnswer::Ignore);
    run();
    showShare("TERRAZA19");
    const QMap<int, QString> caja{{1, "CAJA01"}};
    for (int i = 0; i < 2; ++i) sellNext(caja, false);
    boxes().clear();
    run();
    ASSERT_EQ(boxes().texts(), QStringList(servedAlone({"TERRAZA19 (ventas del 01/02/2026)"}, "02/02/2026")));
    EXPECT_EQ(TerminalFile::read(live("TERRAZA19")).scalar("SELECT Valor_Num FROM Parametros WHERE ID_Parametro = "
                                                          "'FOLIOCOMANDA'").toInt(),
              504);
    for (int day = 0; day < 3; ++day) {
        SCOPED_TRACE(day);
        for (int i = 0; i < 2; ++i) sellNext(activeTerminals(), false);
        const QSet<QString> all = sales();
        const QString date = workDate();
        boxes().clear();
        run();
        ASSERT_EQ(boxes().texts().size(), 2) << boxes().texts().join(" / ").toStdString();
        EXPECT_TRUE(boxes().texts()[0].startsWith(renumbered({}))) << boxes().texts()[0].toStdString();
        EXPECT_EQ(boxes().texts()[1], kDone);
        EXPECT_EQ(workDate(), dayclose::formatWorkDate(dayclose::nextWorkDay(*dayclose::parseWorkDate(date))));
        EXPECT_EQ(sorted(centralSales()), sorted(all));
        expectTerminalsOn();
    }
}

// TERRAZA19 sells twice more on the closed day after its collection, while CAJA01, served first,
// already has its new database: TERRAZA19 is collected again and its late sales imported. CAJA01
// holds, when it is told to go on, next numbers past them, so its next sale comes in the next day
// under the numbers its database gives, nothing renumbered.
TEST_F(EndOfDayTest, TheFirstServedTerminalHoldsNumbersPastATerminalCollectedAgainLater) {
    arrange();
    dayclose::EndOfDayOptions options = quick();
    bool sold = false;
    options.replacing = [&](const QString& name, terminalfiles::ReplaceStep step) {
        if (name != "CAJA01" || step != terminalfiles::ReplaceStep::Committed || sold) return;
        sold = true;
        TerminalFile::read(live("TERRAZA19"))
            .comanda(504, "01022026").cuenta(504, 1, "30").vendido(192, 504, 1, 10, "30").pago(703, 504, 1, 1, "30")
            .comanda(505, "01022026").cuenta(505, 1, "40").vendido(193, 505, 1, 10, "40").pago(704, 505, 1, 1, "40");
    };
    run(options);
    ASSERT_EQ(boxes().texts(), QStringList(kDone));
    EXPECT_EQ(row("SELECT string_agg(ID_Comanda::text, ' ' ORDER BY ID_Comanda) FROM Comanda"), "501 502 503 504 505");
    const QString numbers = QStringLiteral("SELECT ID_Parametro || ' ' || Valor_Num FROM Parametros WHERE ID_Parametro IN "
                                           "('FOLIOCOMANDA', 'FOLIOPAGO') ORDER BY 1");
    for (const char* terminal : {"CAJA01", "TERRAZA19"})
        EXPECT_EQ(TerminalFile::read(live(terminal)).rows(numbers), QStringList({"FOLIOCOMANDA 506", "FOLIOPAGO 705"}))
            << terminal;

    sellNext({{1, "CAJA01"}}, false);
    const QSet<QString> all = sales();
    boxes().clear();
    run();
    EXPECT_EQ(boxes().texts(), QStringList(kDone));
    EXPECT_EQ(row("SELECT ID_Comanda || ' ' || Fecha_Trabajo FROM Comanda WHERE ID_Comanda > 505"), "506 02022026");
    EXPECT_EQ(row("SELECT ID_comanda FROM Pago WHERE ID_Pago = 705"), "506");
    EXPECT_EQ(sorted(centralSales()), sorted(all));
    expectNextDayClean();
}

}  // namespace
