// Collecting and staging the terminals' day: terminals or files out of reach, links inside a share,
// files that cannot be read or imported, a share root or folder the run cannot use, a file in a
// foreign encoding, sums too large to add up while staging, a terminal slow to stop, and one that
// sells after its collection.
#include "dayclose/EndOfDayTest.h"

namespace {

using namespace dayclosetest;

// One run per case, on the day of both terminals with what the case makes wrong; afterwards no
// temporary table is left behind.
struct RunCase {
    const char* what;
    std::function<void(EndOfDayTest&)> before;    // what is wrong before the run
    QList<std::pair<MsgAnswer, std::function<void()>>> answers;
    std::function<void(EndOfDayTest&, const QStringList& boxes)> check;
    bool nextDay = true;   // the next day follows the case (expectNextDayClean)
};

void runCases(EndOfDayTest& t, const QList<RunCase>& cases) {
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.what);
        t.arrange();
        c.before(t);
        for (const auto& [answer, meanwhile] : c.answers) boxes().queue(answer, meanwhile);
        t.run();
        c.check(t, boxes().texts());
        if (c.nextDay) t.expectNextDayClean();
        EXPECT_EQ(t.scalar("SELECT COUNT(*) FROM pg_class WHERE relpersistence = 't' AND relkind = 'r'").toInt(), 0)
            << "temporary tables left behind";
    }
}

TEST_F(EndOfDayTest, RunsThatCannotReachATerminalOrItsFile) {
    runCases(*this, {
        {"a terminal that cannot be reached, ignored; the next run takes its day",
         [](EndOfDayTest& t) { t.hideShare("TERRAZA19"); },
         {{MsgAnswer::Ignore, {}}},
         [](EndOfDayTest& t, const QStringList& shown) {
             ASSERT_EQ(shown.size(), 2);
             EXPECT_EQ(shown[0], "Falla de comunicación con TERRAZA19");
             EXPECT_TRUE(shown[1].startsWith(held({"TERRAZA19" + kUnreachable}).section("\r\nNo se perdió", 0, 0)))
                 << shown[1].toStdString();
             t.showShare("TERRAZA19");
             expectOnly(t, "CAJA01", kCajaOnly);
             boxes().clear();
             t.run();
             EXPECT_EQ(boxes().texts(),
                       QStringList(servedAlone({"TERRAZA19 (ventas del 01/02/2026)"}, "02/02/2026")));
             EXPECT_EQ(t.keys(), kAllKeys);
             EXPECT_EQ(t.workDate(), "02022026");
             EXPECT_TRUE(t.served("TERRAZA19", 19));
             EXPECT_EQ(t.queue(), QStringList({"!OFF |1,19|0", "!ON|1|0", "!ON|19|0"}));
             boxes().clear();
             t.run();
             EXPECT_EQ(boxes().texts(), QStringList(kDone));
             EXPECT_EQ(t.workDate(), "03022026");
         }},
        {"a terminal that comes back before Retry",
         [](EndOfDayTest& t) { t.hideShare("TERRAZA19"); },
         {{MsgAnswer::Retry, [this] { showShare("TERRAZA19"); }}},
         [](EndOfDayTest& t, const QStringList& shown) {
             EXPECT_EQ(shown, QStringList({"Falla de comunicación con TERRAZA19", kDone}));
             EXPECT_EQ(t.keys(), kAllKeys);
             EXPECT_TRUE(t.served("CAJA01", 1));
             EXPECT_TRUE(t.served("TERRAZA19", 19));
         }},
        {"Abort: nothing imported, the date as it was, the terminals stopped; a new run does it all",
         [](EndOfDayTest& t) { t.hideShare("TERRAZA19"); },
         {{MsgAnswer::Abort, {}}},
         [](EndOfDayTest& t, const QStringList& shown) {
             EXPECT_EQ(shown, QStringList({"Falla de comunicación con TERRAZA19", "Abortado"}));
             EXPECT_EQ(t.keys(), kNone);
             EXPECT_EQ(t.workDate(), "01022026");
             EXPECT_EQ(t.queue(), QStringList("!OFF |1,19|0"));
             EXPECT_TRUE(t.untouched("CAJA01"));
             EXPECT_EQ(t.count("Fin_Dia"), 0);
             t.showShare("TERRAZA19");
             boxes().clear();
             t.run();
             EXPECT_EQ(boxes().texts(), QStringList(kDone));
             EXPECT_EQ(t.keys(), kAllKeys);
             EXPECT_EQ(t.workDate(), "02022026");
             EXPECT_EQ(t.queue(), kQueued);
         }},
        {"a terminal that keeps writing its file (its write lock held throughout)",
         [](EndOfDayTest& t) {
             t.holder = std::make_unique<testsupport::TerminalProcess>(t.live("CAJA01"));
             t.holder->say("PRAGMA cache_size = 1; BEGIN; WITH RECURSIVE n(i) AS (SELECT 10000 UNION ALL SELECT i + 1 "
                           "FROM n WHERE i < 13000) INSERT INTO Comanda (ID_Comanda, Fecha_Trabajo) SELECT i, '01022026' "
                           "FROM n;");
         },
         {},
         [](EndOfDayTest& t, const QStringList& shown) {
             t.holder->say("ROLLBACK;");
             t.holder.reset();
             EXPECT_EQ(shown, QStringList({"La terminal CAJA01 no se cerro",
                                           held({"CAJA01: su base de datos siguió en uso y no se pudo recoger"})}));
             expectOnly(t, "TERRAZA19", kTerrazaOnly);
         }},
    });
}

// Inside a terminal's share nothing is used that is a link (a symbolic link, or a second name of a
// file): the terminal is a communication failure naming the link, and nothing outside the shares is
// read or touched. The share folder itself may be a link the site set up.
TEST_F(EndOfDayTest, LinksInsideAShareAreNeverFollowed) {
    QTemporaryDir outside;
    // Files outside the shares: a database of another day, and side files of it.
    auto fillOutside = [&] {
        QDir(outside.path()).removeRecursively();
        QDir().mkpath(outside.path());
        TerminalFile(outside.filePath("Kavro_Terminal.mdb")).comanda(900, "01022026");
        for (const char* side : {"-journal", "-wal", "-shm"}) {
            QFile f(outside.filePath(QStringLiteral("Kavro_Terminal.mdb") + side));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("fuera de los recursos compartidos");
        }
    };
    auto outsideBytes = [&] {
        QStringList out;
        for (const QString& f : QDir(outside.path()).entryList(QDir::Files, QDir::Name))
            out << f + u'=' + QString::fromLatin1(fileBytes(outside.filePath(f)).toHex().left(64));
        return out;
    };
    const QString symbolic = QStringLiteral(" es un enlace simbólico; no se sigue");
    struct Case {
        const char* what;
        std::function<void(EndOfDayTest&)> link;
        const char* linkPath;   // the link the message names, under the shares' root; "" = no message
        QString why;
    };
    const Case cases[] = {
        {"the file is a link to a file outside",
         [&](EndOfDayTest& t) {
             QFile::remove(t.live("CAJA01"));
             ASSERT_TRUE(QFile::link(outside.filePath("Kavro_Terminal.mdb"), t.live("CAJA01")));
         },
         "/CAJA01/KAVRO/Kavro_Terminal.mdb", symbolic},
        {"the file is a second name (a hard link) of a file outside",
         [&](EndOfDayTest& t) {
             QFile::remove(t.live("CAJA01"));
             ASSERT_EQ(::link(QFile::encodeName(outside.filePath("Kavro_Terminal.mdb")).constData(),
                              QFile::encodeName(t.live("CAJA01")).constData()),
                       0);
         },
         "/CAJA01/KAVRO/Kavro_Terminal.mdb", QStringLiteral(" es un enlace (el archivo tiene 2 nombres); no se usa")},
        {"its -wal is a link to a file outside",
         [&](EndOfDayTest& t) {
             ASSERT_TRUE(QFile::link(outside.filePath("Kavro_Terminal.mdb-wal"), t.live("CAJA01") + "-wal"));
         },
         "/CAJA01/KAVRO/Kavro_Terminal.mdb-wal", symbolic},
        {"the terminal folder is a link to a folder outside",
         [&](EndOfDayTest& t) {
             QDir(t.shares->root() + "/CAJA01/KAVRO").removeRecursively();
             ASSERT_TRUE(QFile::link(outside.path(), t.shares->root() + "/CAJA01/KAVRO"));
         },
         "/CAJA01/KAVRO", symbolic},
        {"the share folder is a link the site set up", [&](EndOfDayTest& t) {
             ASSERT_TRUE(QDir().rename(t.shares->root() + "/CAJA01", outside.filePath("CAJA01-real")));
             ASSERT_TRUE(QFile::link(outside.filePath("CAJA01-real"), t.shares->root() + "/CAJA01"));
         },
         "", QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        arrange();
        fillOutside();
        c.link(*this);
        const QStringList outsideBefore = outsideBytes();
        const bool followed = !*c.linkPath;
        if (!followed) boxes().queue(MsgAnswer::Ignore);
        run();
        if (followed) {
            EXPECT_EQ(boxes().texts(), QStringList(kDone));
            EXPECT_EQ(keys(), kAllKeys);
            EXPECT_TRUE(served("CAJA01", 1));
            continue;
        }
        EXPECT_EQ(boxes().texts(),
                  QStringList({"Falla de comunicación con CAJA01\r\n" + shares->root() + c.linkPath + c.why,
                               held({"CAJA01: no se pudo llegar a su base de datos desde esta estación (" +
                                     shares->root() + c.linkPath + c.why + ")"})}));
        EXPECT_EQ(keys(), kTerrazaOnly);
        EXPECT_TRUE(served("TERRAZA19", 19));
        EXPECT_EQ(outsideBytes(), outsideBefore);
        EXPECT_FALSE(QFile::exists(shares->fetched("CAJA01")));
        EXPECT_TRUE(QDir(shares->data() + "/CAJA01").entryList(QDir::Files).isEmpty());
    }

    // Other files beside the live file (as a development build once kept them), one with a side
    // file that is a link: none is looked at, imported or removed; the terminal is served.
    arrange();
    fillOutside();
    TerminalFile(live("CAJA01") + ".anterior").comanda(602, "01022026");
    ASSERT_TRUE(QFile::link(outside.filePath("Kavro_Terminal.mdb-journal"), live("CAJA01") + ".anterior-journal"));
    TerminalFile(live("CAJA01") + ".kavro-nuevo").comanda(603, "01022026");
    const QStringList outsideBefore = outsideBytes();
    run();
    EXPECT_EQ(boxes().texts(), QStringList(kDone));
    EXPECT_EQ(keys(), kAllKeys);
    EXPECT_TRUE(QFile::exists(live("CAJA01") + ".kavro-nuevo"));
    EXPECT_TRUE(served("CAJA01", 1));
    EXPECT_TRUE(QFile::exists(live("CAJA01") + ".anterior"));
    EXPECT_EQ(outsideBytes(), outsideBefore);
}

TEST_F(EndOfDayTest, RunsThatCannotReadOrImportATerminalsDay) {
    runCases(*this, {
        {"a corrupt file",
         [](EndOfDayTest& t) {
             QFile f(t.live("CAJA01"));
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             f.seek(100);
             f.write(QByteArray(4000, 'x'));
             f.close();
             t.before["CAJA01"] = fileBytes(t.live("CAJA01"));
         },
         {},
         [](EndOfDayTest& t, const QStringList& shown) {
             ASSERT_EQ(shown.size(), 2);
             EXPECT_TRUE(shown[0].startsWith(kNotImported + "La base de datos de la terminal CAJA01 no se puede leer: "))
                 << shown[0].toStdString();
             EXPECT_EQ(shown[1], held({"CAJA01" + kNotImportedWhy}));
             expectOnly(t, "TERRAZA19", kTerrazaOnly);
             // What is no terminal database is not kept in the data folder.
             EXPECT_FALSE(QFile::exists(t.shares->fetched("CAJA01")));
         },
         false},
        {"a value that is no amount",
         [](EndOfDayTest& t) {
             TerminalFile::read(t.live("CAJA01")).exec("UPDATE ProductosXCuenta SET Precio_Venta = 'abc' WHERE ID_ProductosXCuenta = 1001");
             t.before["CAJA01"] = fileBytes(t.live("CAJA01"));
         },
         {},
         [](EndOfDayTest& t, const QStringList& shown) {
             EXPECT_EQ(shown, QStringList({kNotImported + "La terminal CAJA01 tiene en ProductosXCuenta "
                                                          "(ID_ProductosXCuenta 1001) un valor que no se puede importar: "
                                                          "Precio_Venta \"abc\" no es un importe",
                                           held({"CAJA01" + kNotImportedWhy})}));
             expectOnly(t, "TERRAZA19", kTerrazaOnly);
         },
         false},
        {"a row without its key, in a file whose table lets the key be empty",
         [](EndOfDayTest& t) {
             TerminalFile::read(t.live("CAJA01"))
                 .exec("DROP TABLE Cortesia")
                 .exec("CREATE TABLE Cortesia (ID_ProductosXCuenta INTEGER, ID_Tipo_Cortesia INTEGER, Monto NUMERIC)")
                 .insert("Cortesia", {{"ID_ProductosXCuenta", 1002}, {"Monto", 5}});
             t.before["CAJA01"] = fileBytes(t.live("CAJA01"));
         },
         {},
         [](EndOfDayTest& t, const QStringList& shown) {
             EXPECT_EQ(shown, QStringList({kNotImported + "La terminal CAJA01 tiene en Cortesia (ID_ProductosXCuenta 1002, "
                                                          "ID_Tipo_Cortesia NULL) un valor que no se puede importar: "
                                                          "ID_Tipo_Cortesia \"NULL\" está vacío y es parte de la clave",
                                           held({"CAJA01" + kNotImportedWhy})}));
             expectOnly(t, "TERRAZA19", kTerrazaOnly);
         },
         false},
        {"a row the central database refuses: the terminal all or nothing",
         [](EndOfDayTest& t) { t.exec("ALTER TABLE Pago ADD CONSTRAINT monto_tope CHECK (Monto_Pago < 200)"); },
         {},
         [](EndOfDayTest& t, const QStringList& shown) {
             ASSERT_EQ(shown.size(), 2);
             EXPECT_TRUE(shown[0].startsWith(kNotImported + "La base central no aceptó de la terminal CAJA01 el registro "
                                                            "de Pago (ID_Pago 701): "))
                 << shown[0].toStdString();
             EXPECT_EQ(shown[1], held({"CAJA01" + kNotImportedWhy}));
             expectOnly(t, "TERRAZA19", kTerrazaOnly);
         },
         false},
        {"two terminals that deliver one sold line (keys made before their first close): both lines come in, the "
         "later terminal's under a new key, with their own orders",
         [](EndOfDayTest& t) {
             // Terminal 1's line 96233 and terminal 19's line 6233 are both 196233.
             TerminalFile::read(t.live("CAJA01")).vendido(196233, 501, 1, 10, "7");
             TerminalFile::read(t.live("TERRAZA19")).vendido(196233, 502, 1, 20, "9");
         },
         {},
         [](EndOfDayTest& t, const QStringList& shown) {
             EXPECT_EQ(shown, QStringList({renumbered({"TERRAZA19: renglón vendido 196233, ahora -1"}), kDone}));
             EXPECT_EQ(t.row("SELECT string_agg(ID_ProductosXCuenta || ' ' || ID_Comanda || ' ' || Precio_Venta, ',' ORDER "
                             "BY ID_ProductosXCuenta) FROM ProductosXCuenta WHERE ID_ProductosXCuenta IN (-1, 196233)"),
                       "-1 502 9.0000,196233 501 7.0000");
             EXPECT_EQ(t.queue(), kQueued);
         }},
        {"an order number that is another day's order in the central database: the terminal's sale gets a new "
         "number and comes in beside it",
         [](EndOfDayTest& t) { testsupport::Rows(t.db()).comanda(502, "15012026", 1); },
         {},
         [](EndOfDayTest& t, const QStringList& shown) {
             EXPECT_EQ(shown, QStringList({renumbered({"TERRAZA19: comanda 502, ahora -1"}), kDone}));
             QStringList rows = kAllKeys;
             rows[0] = "Comanda -1 501 502 503";
             rows[1] = "Cuenta -1/1 501/1";
             EXPECT_EQ(t.keys(), rows);
             EXPECT_EQ(t.row("SELECT string_agg(ID_Comanda || ' ' || Fecha_Trabajo, ',' ORDER BY ID_Comanda) FROM "
                             "Comanda WHERE ID_Comanda IN (-1, 502)"),
                       "-1 01022026,502 15012026");
             EXPECT_EQ(t.row("SELECT ID_Comanda || ' ' || Precio_Venta FROM ProductosXCuenta WHERE ID_ProductosXCuenta = 191"),
                       "-1 30.0000");
             EXPECT_EQ(t.row("SELECT ID_comanda || ' ' || Monto_Pago FROM Pago WHERE ID_Pago = 702"), "-1 30.0000");
             EXPECT_TRUE(t.served("TERRAZA19", 19));
             EXPECT_EQ(t.queue(), kQueued);
         }},
        {"rows left only in the -wal side file of a terminal that stopped before its checkpoint",
         [](EndOfDayTest& t) {
             TerminalFile::read(t.live("TERRAZA19")).inWal({"INSERT INTO Pago (ID_Pago, ID_comanda, Num_Cuenta, "
                                                            "ID_Tipo_Pago, Monto_Pago, Propina) VALUES (703, 502, 1, 2, 5, 1.5)"});
         },
         {},
         [](EndOfDayTest& t, const QStringList& shown) {
             EXPECT_EQ(shown, QStringList(kDone));
             QStringList rows = kAllKeys;
             rows[6] = "Pago 701 702 703";
             EXPECT_EQ(t.keys(), rows);
             EXPECT_TRUE(t.served("TERRAZA19", 19));
             EXPECT_FALSE(QFile::exists(t.live("TERRAZA19") + "-wal"));
         }},
        {"terminals named with a quote, an accent, a blank and an underscore; this station's own terminal gets "
         "no command but is collected",
         [](EndOfDayTest& t) {
             t.exec("INSERT INTO Terminal (ID_Terminal, Nombre_Terminal, ID_Menu) VALUES (5, 'O''HARA', 1),"
                    " (6, 'CAÑA 6_B', 1);"
                    "UPDATE Parametros SET Valor_Num = 1 WHERE ID_Parametro = 'TERMINAL'");
             TerminalFile(t.live("O'HARA"));
             TerminalFile(t.live("CAÑA 6_B"));
         },
         {},
         [](EndOfDayTest& t, const QStringList& shown) {
             EXPECT_EQ(shown, QStringList(kDone));
             EXPECT_EQ(t.keys(), kAllKeys);
             EXPECT_EQ(t.queue(), QStringList({"!OFF |5,6,19|0", "!ON|5,6,19|0"}));
             EXPECT_TRUE(t.served("CAJA01", 1));
             EXPECT_TRUE(t.served("O'HARA", 5));
             EXPECT_TRUE(t.served("CAÑA 6_B", 6));
         }},
        {"orders and lines already in the central database that no record says the terminal brought (put there "
         "by hand), though a line's key reads as the terminal's and an order's number is named only by a line: in "
         "doubt, the terminal's come in as new sales under new numbers, the central rows left as they are",
         [](EndOfDayTest& t) {
             TerminalFile::read(t.live("CAJA01")).vendido(11000003, 503, 1, 20, "0");
             t.exec("INSERT INTO Comanda VALUES (503, 9, 5, 0, '2026-02-01 14:59:00', '2026-02-01 20:00:00', 'X', "
                    "'01022026', 8, 2);"
                    "INSERT INTO ProductosXCuenta (ID_ProductosXCuenta, ID_Comanda, Num_Cuenta, ID_Producto, Comentario,"
                    " Precio_Venta, Precio_Original) VALUES (1001, 501, 1, 99, 'SIN HIELO, L''IMÓN', 99, 99),"
                    " (11000003, 503, 1, 20, NULL, 0, 0)");
         },
         {},
         [](EndOfDayTest& t, const QStringList& shown) {
             EXPECT_EQ(shown, QStringList({renumbered({"CAJA01: comanda 501, ahora -1", "CAJA01: comanda 503, ahora -2",
                                                       "CAJA01: renglón vendido 1001, ahora -1",
                                                       "CAJA01: renglón vendido 11000003, ahora -2"}),
                                           kDone}));
             EXPECT_EQ(t.keys(), QStringList({"Comanda -2 -1 502 503", "Cuenta -1/1 502/1",
                                              "ProductosXCuenta -2 -1 191 1001 1002 11000003", "Cortesia 1002/1",
                                              "ImpuestosXCuenta -1/1", "Modificador -1/7", "Pago 701 702"}));
             EXPECT_EQ(t.row("SELECT t::text FROM Comanda t WHERE ID_Comanda = 503"),
                       "(503,9,5,0,\"2026-02-01 14:59:00\",\"2026-02-01 20:00:00\",X,01022026,8,2)");
             EXPECT_EQ(t.row("SELECT t::text FROM ProductosXCuenta t WHERE ID_ProductosXCuenta = 1001"),
                       "(1001,501,1,99,\"SIN HIELO, L'IMÓN\",0,99.0000,99.0000,,,,,,,0)");
             EXPECT_EQ(t.row("SELECT t::text FROM ProductosXCuenta t WHERE ID_ProductosXCuenta = -1"),
                       "(-1,-1,1,10,\"sin hielo, l'imón\",1,150.0000,150.0000,,,,,,,7)");
         }},
        {"no active terminal",
         [](EndOfDayTest& t) {
             t.exec("UPDATE Terminal SET Estado_Terminal = 'R'; INSERT INTO Comanda (ID_Comanda) VALUES (1500)");
         },
         {},
         [](EndOfDayTest& t, const QStringList& shown) {
             EXPECT_EQ(shown, QStringList(kDone));
             EXPECT_EQ(t.workDate(), "02022026");
             EXPECT_EQ(t.queue(), QStringList());
             EXPECT_EQ(t.row("SELECT string_agg(Valor_Num::text, ' ' ORDER BY ID_Parametro) FROM Parametros WHERE "
                             "ID_Parametro IN ('FOLIOCOMANDA', 'FOLIOPAGO')"), "1501 1");
             EXPECT_TRUE(t.untouched("CAJA01"));
             t.exec("UPDATE Terminal SET Estado_Terminal = 'A' WHERE ID_Terminal IN (1, 19)");
         }},
        {"a database failure in the import's transaction: nothing of it stays; the next run does it all",
         [](EndOfDayTest& t) { t.exec("ALTER TABLE Fin_Dia_Terminal RENAME TO Fin_Dia_Terminal_Fuera"); },
         {},
         [](EndOfDayTest& t, const QStringList& shown) {
             t.exec("ALTER TABLE Fin_Dia_Terminal_Fuera RENAME TO Fin_Dia_Terminal");
             ASSERT_EQ(shown.size(), 1);
             EXPECT_TRUE(shown[0].startsWith("-2147217900 ")) << shown[0].toStdString();
             EXPECT_EQ(t.keys(), kNone);
             EXPECT_EQ(t.workDate(), "01022026");
             EXPECT_EQ(t.queue(), QStringList("!OFF |1,19|0"));
             EXPECT_TRUE(t.untouched("CAJA01"));
             boxes().clear();
             t.run();
             EXPECT_EQ(boxes().texts(), QStringList(kDone));
             EXPECT_EQ(t.keys(), kAllKeys);
             EXPECT_EQ(t.workDate(), "02022026");
         }},
    });
}

// The next run serves the terminal left stopped alone, with its day, and closes no day.
void expectServedAlone(EndOfDayTest& t, const QString& terminal, int id) {
    boxes().clear();
    t.run();
    EXPECT_EQ(boxes().texts(), QStringList(servedAlone({terminal + " (ventas del 01/02/2026)"}, "02/02/2026")));
    EXPECT_EQ(t.keys(), kAllKeys);
    EXPECT_EQ(t.workDate(), "02022026");
    EXPECT_TRUE(t.served(terminal, id));
}

// The share root of the settings names no folder: the run says so once, naming the setting and the
// folder, before any terminal is told anything; a run that would serve the terminals an earlier run
// left stopped says the same. With the folder back, the next run serves that terminal.
TEST_F(EndOfDayTest, ASharesRootThatIsNotThereIsToldOnceNamingTheSettingAndTheFolder) {
    const auto told = [](const QString& root, bool file = false) {
        return (file ? root + ", la carpeta de los recursos compartidos de las terminales (configuración "
                              "Paths/TerminalsRoot), es un archivo y no una carpeta"
                     : "No existe la carpeta " + root + " de los recursos compartidos de las terminales (configuración "
                       "Paths/TerminalsRoot)") +
               QStringLiteral(": desde esta estación no se llega a ninguna terminal. Corrija la configuración o "
                              "conecte esa carpeta, y vuelva a ejecutar el fin de día.");
    };
    arrange();
    const QString root = shares->root();
    const QString away = root + ".fuera";
    const struct {
        const char* what;
        std::function<void()> make, undo;
        bool file;
    } roots[] = {
        {"no folder there", [&] { ASSERT_TRUE(QDir().rename(root, away)); }, [&] { ASSERT_TRUE(QDir().rename(away, root)); },
         false},
        {"a file in its place",
         [&] {
             ASSERT_TRUE(QDir().rename(root, away));
             QFile file(root);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         },
         [&] {
             ASSERT_TRUE(QFile::remove(root));
             ASSERT_TRUE(QDir().rename(away, root));
         },
         true},
    };
    for (const auto& r : roots) {
        SCOPED_TRACE(r.what);
        boxes().clear();
        r.make();
        run();
        r.undo();
        EXPECT_EQ(boxes().texts(), QStringList(told(root, r.file)));
        EXPECT_EQ(keys(), kNone);
        EXPECT_EQ(workDate(), "01022026");
        EXPECT_EQ(queue(), QStringList());
        EXPECT_EQ(count("Fin_Dia"), 0);
        EXPECT_TRUE(untouched("CAJA01"));
        EXPECT_TRUE(untouched("TERRAZA19"));
    }

    // TERRAZA19 left stopped; the run that would serve it alone finds no share root either.
    hideShare("TERRAZA19");
    boxes().clear();
    boxes().queue(MsgAnswer::Ignore);
    run();
    showShare("TERRAZA19");
    ASSERT_EQ(count("Fin_Dia_Pendiente"), 1);
    const QStringList stopped = queue();
    boxes().clear();
    roots[0].make();
    run();
    roots[0].undo();
    EXPECT_EQ(boxes().texts(), QStringList(told(root)));
    EXPECT_EQ(queue(), stopped);
    EXPECT_EQ(workDate(), "02022026");
    EXPECT_EQ(keys(), kCajaOnly);
    expectServedAlone(*this, "TERRAZA19", 19);
    // No next day: TERRAZA19's file, never read by the close, holds payment numbers past those CAJA01
    // was given (as in the run table's case of a terminal that keeps writing its file).
}

// A terminal's share folder this station reads and cannot write (its rights, a read-only share): the
// run names the folder and says it lacks write permission, instead of a path not found. A file in
// rollback-journal mode is fetched and imported, and its replace is what fails; one in WAL mode cannot
// even be read there. Either way the terminal stays stopped on its file, and once the folder can be
// written the next run serves it.
TEST_F(EndOfDayTest, AShareFolderThatCannotBeWrittenIsToldAsSuch) {
    const auto why = [this] {
        return "la carpeta " + QFileInfo(live("CAJA01")).path() + " está sin permiso de escritura para esta estación, "
               "que necesita escribir en ella para usar su base de datos";
    };
    struct Case {
        const char* what;
        bool wal;
        QList<MsgAnswer> answers;
        std::function<QStringList()> shown;
        QStringList keys;
        bool nextDay;   // the next day follows (expectNextDayClean); else the next run serves CAJA01
    };
    const Case cases[] = {
        {"rollback journal: fetched and imported, not replaced", false, {},
         [&] { return QStringList({"Error de comunicación con terminales:\r\nCAJA01 " + why(), held({"CAJA01: " + why()})}); },
         kAllKeys, true},
        // No next day: CAJA01's file, never read by the close, holds order numbers past those
        // TERRAZA19 was given (as in the run table's case of a terminal that keeps writing its file).
        {"WAL: not read, Ignore", true, {MsgAnswer::Ignore},
         [&] { return QStringList({"Falla de comunicación con CAJA01\r\n" + why(), held({"CAJA01: " + why()})}); },
         kTerrazaOnly, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        arrange();
        if (c.wal) {
            TerminalFile::read(live("CAJA01")).exec("PRAGMA journal_mode = WAL");
            before["CAJA01"] = fileBytes(live("CAJA01"));
        }
        for (MsgAnswer a : c.answers) boxes().queue(a);
        {
            const testsupport::ReadOnlyFile readOnly(QFileInfo(live("CAJA01")).path());
            if (!readOnly.ok()) GTEST_SKIP() << "this process may write any folder";
            run();
        }
        const QStringList shown = boxes().texts();
        EXPECT_EQ(shown, c.shown());
        for (const QString& text : shown) EXPECT_FALSE(text.contains("No se encontró la ruta")) << text.toStdString();
        EXPECT_EQ(keys(), c.keys);
        EXPECT_EQ(workDate(), "02022026");
        EXPECT_TRUE(untouched("CAJA01"));
        EXPECT_TRUE(served("TERRAZA19", 19));
        EXPECT_EQ(queue(), QStringList({"!OFF |1,19|0", "!ON|19|0"}));
        if (c.nextDay)
            expectNextDayClean();
        else
            expectServedAlone(*this, "CAJA01", 1);
    }
}

TEST_F(EndOfDayTest, SumsTooLargeToAddUpWhileStagingAreAddedUpByTheServer) {
    arrange();
    // 2 x 480,000,000,000,000 is more than 64 bits hold in ten-thousandths, and within NUMERIC(19,4).
    TerminalFile::read(live("CAJA01")).exec("UPDATE ProductosXCuenta SET Precio_Venta = 480000000000000");
    const QStringList reconciliation = reconciliationOf(*this);
    ASSERT_EQ(boxes().texts(), QStringList(kDone));
    ASSERT_EQ(reconciliation.size(), 4);
    EXPECT_EQ(reconciliation[2], "(1,CAJA01,960000000000000.0000,250.0000,250.0000,100.0000,15.0000,20.6897)");
}

// A terminal that sells after its collection. Once: it is collected and imported again within the
// run, and served. After every collection: it is left stopped on its old file (no "!ON"), named,
// with its sales imported up to its last collection; the next run, from this station or from
// another one killed between its commit and its notices, imports the rest to the day it sold on
// and serves it. That re-import keeps the central corrections of the rows the terminal left alone,
// an update or a deletion; a row both changed (a deleted one too) takes the terminal's values and
// is named.
TEST_F(EndOfDayTest, ATerminalThatSellsAfterItsCollection) {
    arrange();
    int order = 600;
    dayclose::EndOfDayOptions once = quick();
    once.fetched = [&](const QString& name) {
        if (name == "CAJA01" && order == 600) sell(live("CAJA01"), ++order);
    };
    run(once);
    EXPECT_EQ(boxes().texts(), QStringList(kDone));
    EXPECT_EQ(row("SELECT COUNT(*) FROM Comanda WHERE ID_Comanda = 601"), "1");
    EXPECT_TRUE(served("CAJA01", 1));
    EXPECT_EQ(queue(), kQueued);

    const QString overwritten = QStringLiteral(
        "Estos registros se corrigieron en la base central y la terminal también los cambió después; quedaron como los "
        "trae la terminal:\r\nCAJA01: Cuenta (ID_Comanda 501, Num_Cuenta 1)\r\nCAJA01: Cortesia (ID_ProductosXCuenta "
        "1002, ID_Tipo_Cortesia 1), borrado en la base central");
    for (const bool killed : {false, true}) {
        SCOPED_TRACE(killed ? "killed between the commit and the notice" : "not killed");
        arrange();
        order = 600;
        dayclose::EndOfDayOptions always = quick();
        always.fetched = [&](const QString& name) {
            if (name == "CAJA01") sell(live("CAJA01"), ++order);
        };
        run(always);
        const QString why = "su base de datos siguió cambiando después de recogerse (la terminal siguió vendiendo); no "
                            "se reemplazó";
        EXPECT_EQ(boxes().texts(),
                  QStringList({"Error de comunicación con terminales:\r\nCAJA01 " + why, held({"CAJA01: " + why})}));
        EXPECT_EQ(queue(), QStringList({"!OFF |1,19|0", "!ON|19|0"}));
        EXPECT_EQ(row("SELECT string_agg(ID_Comanda::text, ' ' ORDER BY ID_Comanda) FROM Comanda WHERE ID_Comanda > 600"), "601 602");
        EXPECT_EQ(TerminalFile::read(live("CAJA01")).scalar("SELECT COUNT(*) FROM Comanda").toInt(), 5);
        EXPECT_TRUE(served("TERRAZA19", 19));
        EXPECT_EQ(row("SELECT Fase FROM Fin_Dia"), "TERMINADO");

        exec("UPDATE Pago SET Monto_Pago = 1011.9533 WHERE ID_Pago = 701");
        exec("UPDATE Cuenta SET Num_Impresiones = 5 WHERE ID_Comanda = 501");
        exec("DELETE FROM Modificador WHERE ID_ProductosXCuenta = 1001");
        exec("DELETE FROM Cortesia WHERE ID_ProductosXCuenta = 1002");
        TerminalFile::read(live("CAJA01"))
            .exec("UPDATE Cuenta SET Num_Impresiones = 2 WHERE ID_Comanda = 501")
            .exec("UPDATE Cortesia SET Monto = 90");
        // The next run serves CAJA01 alone, closing no day; the one after closes the day.
        boxes().clear();
        run();
        EXPECT_EQ(boxes().texts(), QStringList({overwritten, servedAlone({"CAJA01 (ventas del 01/02/2026)"}, "02/02/2026")}));
        EXPECT_EQ(workDate(), "02022026");
        EXPECT_EQ(row("SELECT Fecha_Trabajo FROM Comanda WHERE ID_Comanda = 603"), "02022026");
        EXPECT_EQ(queue(), QStringList({"!OFF |1,19|0", "!ON|19|0", "!ON|1|0"}));
        boxes().clear();
        QTemporaryDir otherStation;
        if (killed) {
            runKilledAt(RunStep::Committed);
            atAnotherStation(otherStation);
            boxes().clear();
        }
        run();
        QStringList expected{kDone};
        if (killed) expected.prepend(QString(kResumed).replace("01/02/2026", "02/02/2026"));
        EXPECT_EQ(boxes().texts(), expected);
        if (killed) platform::programSettings()->setValue(QStringLiteral("Paths/DataFolder"), shares->data());
        EXPECT_EQ(row("SELECT Monto_Pago FROM Pago WHERE ID_Pago = 701"), "1011.9533");
        EXPECT_EQ(row("SELECT Num_Impresiones FROM Cuenta WHERE ID_Comanda = 501"), "2");
        EXPECT_EQ(row("SELECT COUNT(*) FROM Modificador"), "0");
        EXPECT_EQ(row("SELECT string_agg(Monto::text, ' ') FROM Cortesia"), "90.0000");
        EXPECT_EQ(row("SELECT string_agg(ID_Comanda::text, ' ' ORDER BY ID_Comanda) FROM Comanda WHERE ID_Comanda > 600"),
                  "601 602 603");
        EXPECT_EQ(row("SELECT Fecha_Trabajo FROM Comanda WHERE ID_Comanda = 603"), "02022026");
        EXPECT_EQ(workDate(), "03022026");
        EXPECT_TRUE(served("CAJA01", 1));
        EXPECT_EQ(queue(), kQueued);
        // Served: the rows of the files they have now never come again; those of the files they had
        // before are kept, for the rows they may still write under them.
        EXPECT_EQ(row("SELECT COUNT(*) FROM Fin_Dia_Importado WHERE NOT starts_with(Tabla, 'Anterior:')"), "0");
        EXPECT_EQ(count("Fin_Dia_Pendiente") + count("Fin_Dia_Aviso"), 0);
        expectNextDayClean();
    }
}

// A terminal's database in UTF-16 with rows in its -wal side file: refused for its encoding before
// SQLite opens it and named as that (the terminal, the file, its encoding, nothing lost), its file
// and side file left byte for byte; it stays stopped on it; the other terminal is served.
TEST_F(EndOfDayTest, ALiveFileInUtf16IsLeftNamingTheFileAndWhy) {
    arrange();
    const QString utf16 = live("CAJA01") + ".utf16";
    ASSERT_EQ(QProcess::execute("sh", {"-c", "{ echo \"PRAGMA encoding='UTF-16le';\"; sqlite3 \"$0\" .dump; } | sqlite3 \"$1\"",
                                       live("CAJA01"), utf16}),
              0);
    ASSERT_TRUE(QFile::remove(live("CAJA01")));
    ASSERT_TRUE(QFile::rename(utf16, live("CAJA01")));
    ASSERT_EQ(TerminalFile::read(live("CAJA01")).scalar("PRAGMA encoding").toString(), "UTF-16le");
    TerminalFile::read(live("CAJA01")).inWal({"INSERT INTO Pago (ID_Pago, ID_comanda, Num_Cuenta, ID_Tipo_Pago, "
                                               "Monto_Pago) VALUES (703, 501, 1, 1, 5)"});
    before["CAJA01"] = fileBytes(live("CAJA01"));
    const QByteArray wal = fileBytes(live("CAJA01") + "-wal");
    ASSERT_FALSE(wal.isEmpty());
    run();
    EXPECT_EQ(boxes().texts(),
              QStringList({kNotImported + "La base de datos de la terminal CAJA01 (" + live("CAJA01") +
                               ") está en UTF-16le, y el fin de día solo lee y reemplaza bases de datos en UTF-8: no se "
                               "leyó ni se cambió nada de ella ni de sus archivos auxiliares y no se perdió ninguna venta; "
                               "la terminal las conserva. Para importarlas, su base de datos tiene que convertirse a UTF-8 "
                               "en la terminal; luego vuelva a ejecutar el fin de día.",
                           held({"CAJA01: su base de datos " + live("CAJA01") +
                                 " está en UTF-16le (no en UTF-8); no se leyó ni se cambió nada de ella"})}));
    EXPECT_EQ(keys(), kTerrazaOnly);
    EXPECT_TRUE(untouched("CAJA01"));
    EXPECT_EQ(fileBytes(live("CAJA01") + "-wal"), wal);
    EXPECT_FALSE(QFile::exists(live("CAJA01") + "-shm"));
    EXPECT_TRUE(served("TERRAZA19", 19));
    EXPECT_EQ(queue(), QStringList({"!OFF |1,19|0", "!ON|19|0"}));
}

// A terminal that goes on selling for 1.5 s after it was told to stop, from right after its fetch
// and again just before its turn to be served: the run waits until its file is quiet, collects it
// again and serves it in the same run. The terminal sells each time the run looks at its file until
// the run has waited 1.5 s, so its sales follow the run's own looks, however fast the machine is.
// The same when its sales need new numbers (an order and payment 99500 that CAJA01 has too): they
// take them and it is served in the run all the same. Every sale is in the closed day.
TEST_F(EndOfDayTest, ATerminalSlowToStopIsWaitedForAndServedInTheRun) {
    for (const bool clash : {false, true}) {
        SCOPED_TRACE(clash ? "its sales need new numbers" : "no sale needs a new number");
        arrange();
        if (clash) {
            sold99500("CAJA01", 1005, 10, "45");
            sold99500("TERRAZA19", 192, 20, "60", 2);
        }
        int sold = 0;
        const auto sell = [&] { TerminalFile::read(live("TERRAZA19")).comanda(600 + ++sold, "01022026"); };
        dayclose::EndOfDayOptions options = quick();
        options.fetched = [&](const QString& name) {
            if (name == "TERRAZA19" && sold == 0) sell();
        };
        options.replacing = [&](const QString& name, terminalfiles::ReplaceStep step) {
            if (name == "CAJA01" && step == terminalfiles::ReplaceStep::Locked && sold == 1) sell();
        };
        qint64 waited = 0;
        options.waiting = [&](const QString& name, qint64 ms) {
            if (name != "TERRAZA19") return;
            waited = ms;
            if (ms < 1500) sell();
        };
        run(options);
        EXPECT_EQ(boxes().texts(),
                  clash ? QStringList({renumbered({"TERRAZA19: comanda 99500, ahora -1", "TERRAZA19: pago 99500, ahora -1"}),
                                       kDone})
                        : QStringList(kDone));
        EXPECT_GT(sold, 3);
        EXPECT_GE(waited, 1500);
        EXPECT_TRUE(served("TERRAZA19", 19));
        EXPECT_EQ(row("SELECT COUNT(*) FROM Comanda WHERE ID_Comanda > 600 AND ID_Comanda < 99500 AND Fecha_Trabajo = "
                      "'01022026'").toInt(),
                  sold);
        if (clash) {
            EXPECT_EQ(row("SELECT string_agg(ID_Pago || ' ' || ID_comanda || ' ' || Monto_Pago, ',' ORDER BY ID_Pago) FROM "
                          "Pago WHERE ID_Pago IN (-1, 99500)"),
                      "-1 -1 60.0000,99500 99500 45.0000");
        }
        EXPECT_EQ(queue(), kQueued);
        expectNextDayClean();
    }
}

}  // namespace
