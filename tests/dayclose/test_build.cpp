// Building the terminal database and giving it to the terminals, on real terminal files in
// temporary shares: one table of cases, each with the terminals' files fetched as the end of day
// fetches them.
#include "dayclose/TerminalBuild.h"
#include "support/ProgramDb.h"
#include "support/Rows.h"
#include "support/TerminalFiles.h"
#include "support/WindowTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <functional>
#include <gtest/gtest.h>

using dayclose::BuildReport;
using Result = dayclose::TerminalDelivery::Result;
using testsupport::TerminalFile;
using testsupport::TerminalShares;
using testsupport::fileBytes;

namespace dayclose {
// Google Test looks up PrintTo by argument-dependent lookup in the enum's own namespace, so failed
// comparisons of delivery results print the result's number instead of raw bytes.
inline void PrintTo(TerminalDelivery::Result r, std::ostream* os) { *os << static_cast<int>(r); }
}  // namespace dayclose

namespace {

// One served terminal: its ID_Terminal, the name its share folder and live file go by, and the
// ID_Menu its row gets in the program database.
struct Terminal {
    int id;
    QString name;
    int menu;
};
// Terminals 1 and 3 sell from menu 1, terminal 19 from menu 2; terminal 4 is out of service.
const QList<Terminal> kTerminals = {{1, "CAJA01", 1}, {3, "BARRA01", 1}, {19, "TERRAZA19", 2}};

// Every test starts from one program database that SetUp fills: two menus, three products with
// per-menu prices, the terminals, submenus, messages, tax periods and a courtesy type.
class BuildTest : public testsupport::ProgramDbTest {
protected:
    void SetUp() override {
        ProgramDbTest::SetUp();
        testsupport::Rows rows(db());
        // The plain folder value is the one the build accepts; the last table case sets a value
        // that climbs out of the share and expects a failure. The working date 02022026 is what
        // each built file must carry, while the terminals' comandas are dated the day before.
        exec("UPDATE Parametros SET Valor_Cad = 'KAVRO' WHERE ID_Parametro = 'DIRTERMBD'");
        exec("UPDATE Parametros SET Valor_Cad = '02022026' WHERE ID_Parametro = 'FECHA_TRABAJO'");
        // Product 10 has a price in both menus, 20 only in menu 1 and 30 in none. So a menu-2
        // terminal is expected to get 10:30, 20:0 and 30:0, a price of 0 where its menu has none.
        // The stored 25.50 comes back as 25.5.
        rows.menu(1, "GENERAL").menu(2, "TERRAZA").categoria(1, "BEBIDAS")
            .producto(10, "LIMONADA", 1).producto(20, "CAFE DE OLLA", 1).producto(30, "AGUA", 1)
            .precio(1, 10, "25.50").precio(2, 10, "30").precio(1, 20, "40")
            .empleado(1, "mesero");
        // Terminal 4 is inserted with Estado_Terminal 'D' and is not in kTerminals; the first case
        // expects exactly three deliveries, so it gets none.
        for (const Terminal& t : kTerminals)
            rows.insert("Terminal", {{"ID_Terminal", t.id}, {"Nombre_Terminal", t.name}, {"ID_Menu", t.menu}});
        rows.insert("Terminal", {{"ID_Terminal", 4}, {"Nombre_Terminal", "BODEGA"}, {"ID_Menu", 1},
                                 {"Estado_Terminal", "D"}});
        // Each menu gets one submenu; the check expects each file's Submenu table to hold only its
        // own menu's submenu, while ProductosXSubmenu keeps both rows in every file.
        exec("INSERT INTO SubMenu VALUES (1, 'BEBIDAS FRIAS', 1), (2, 'CAFETERIA', 0)");
        exec("INSERT INTO SubMenuXMenu (ID_Menu, ID_SubMenu) VALUES (1, 1), (2, 2)");
        exec("INSERT INTO ProductosXSubmenu (ID_Producto, ID_SubMenu) VALUES (10, 1), (20, 2)");
        // The doubled quote is SQL escaping; the check expects the text with a single quote, and
        // only the active message.
        exec("INSERT INTO Mensajes (ID_Mensaje, Mensaje, Mensaje_Activo) VALUES (1, 'Hoy 2x1 en l''imonadas', 1),"
             " (2, 'Mensaje viejo', 0)");
        // Tax type 1 has a period in force and one starting in 30 days; the period of type 2 ended
        // today at 00:00.
        exec("INSERT INTO Tipos_Impuesto VALUES (1, 'IVA', 1), (2, 'IEPS', 1)");
        // Type 1 has 0.16 in force and 0.08 from 30 days on. Type 2's period ends at CURRENT_DATE,
        // midnight today, so it has ended by the build. Only 1:0.16 is expected, with one
        // Tipos_Impuesto row copied.
        exec("INSERT INTO PorcentajeXTipo_Impuesto VALUES (1, '2020-01-01', NULL, 0.16),"
             " (1, LOCALTIMESTAMP + interval '30 days', NULL, 0.08), (2, '2020-01-01', CURRENT_DATE, 0.08)");
        // Cantidad_Maxima is NULL here, and the check expects it to stay NULL in the terminal file
        // rather than become a number.
        exec("INSERT INTO Tipo_Cortesia (ID_Tipo_Cortesia, Nombre_Tipo_Cortesia, Cantidad_Maxima) VALUES (1, 'GERENCIA', NULL)");
    }

    // Every terminal's live file with its day, then fetched; the served list is every fetched one.
    struct Ctx {
        // A fresh set of temporary shares per case, removed with the Ctx, so no case sees
        // another's files.
        std::unique_ptr<TerminalShares> shares;
        // What buildAndDistribute is handed: per terminal its id and the fetched content, other
        // fields left empty or zero.
        QList<dayclose::ServedTerminal> served;
        QHash<QString, QByteArray> before;   // the live files just before the build
        // Kept alive through the build and the check, so its open transaction still holds the file
        // while the build runs.
        std::unique_ptr<testsupport::TerminalProcess> holder;   // a terminal that holds its file
        QString live(const QString& name) const { return shares->live(name); }
    };
    // Builds the three live files. CAJA01 and TERRAZA19 carry a comanda of the previous day with
    // sold lines and a folio parameter, and BARRA01 is left empty. Every case expects the built
    // files to replace these values.
    void arrange(Ctx& c) {
        c.shares = std::make_unique<TerminalShares>();
        TerminalFile(c.live("CAJA01")).comanda(7, "01022026").vendido(125, 7, 1, 10, "25.5").vendido(1300, 7, 1, 20, "40")
            .parametro("FOLIOPRODUCTOSX", 26);
        TerminalFile(c.live("BARRA01"));
        TerminalFile(c.live("TERRAZA19")).comanda(8, "01022026").vendido(196233, 8, 1, 10, "30")
            .parametro("foliopRODUCTOSX", 7000);
    }
    // Fetches each live file the way the end of day does; the served list keeps the fetched
    // content, so any later change to a live file differs from what was fetched.
    void fetchAll(Ctx& c) {
        for (const Terminal& t : kTerminals) {
            const terminalfiles::FetchResult r = terminalfiles::fetchFile(c.shares->liveAt(t.name), c.shares->fetchedAt(t.name));
            ASSERT_EQ(r.status, terminalfiles::FetchResult::Status::Fetched) << t.name.toStdString();
            c.served.append({t.id, r.content, {}, 0, {}});
        }
    }
    // Reads a parameter's Valor_Num from a terminal file as text; the key is put into the SQL as
    // it stands.
    static QString value(const QString& file, const char* key) {
        return TerminalFile::read(file)
            .scalar(QStringLiteral("SELECT Valor_Num FROM Parametros WHERE ID_Parametro = '%1'").arg(key))
            .toString();
    }
    // One "name:number" entry per delivery, in report order, to compare against served() in a
    // single expectation.
    static QStringList results(const BuildReport& r) {
        QStringList out;
        for (const auto& d : r.deliveries) out << d.name + u':' + QString::number(static_cast<int>(d.result));
        return out;
    }
    static QString served(const char* name) { return QString::fromLatin1(name) + u':' + QString::number(int(Result::Served)); }
};

TEST_F(BuildTest, BuildAndDistributionCases) {
    const QString notServed = QString::number(int(Result::NotServed));
    struct Case {
        const char* what;
        std::function<void(Ctx&)> afterFetch;   // what happens between the fetch and the build
        std::function<void(Ctx&, const BuildReport&)> check;
    };
    const Case cases[] = {
        {"two menus, three terminals",
         [](Ctx&) {},
         [&](Ctx& c, const BuildReport& r) {
             // A failing build carries its reason in failure, printed here.
             ASSERT_TRUE(r.ok()) << r.failure.toStdString();
             // Deliveries follow kTerminals' order, and the out-of-service terminal is absent.
             EXPECT_EQ(results(r), QStringList({served("CAJA01"), served("BARRA01"), served("TERRAZA19")}));
             EXPECT_EQ(r.communicationErrors(), "");
             // Each terminal its own number and the next number of its own lines.
             struct Expect { const char* name; const char* terminal; const char* folio; const char* submenus;
                             QStringList prices; };
             // TERMINAL is the terminal's own id; FOLIOPRODUCTOSX restarts at 1000000 because none
             // of the arranged lines is past it.
             const Expect expected[] = {
                 {"CAJA01", "1", "1000000", "1", {"10:25.5", "20:40", "30:0"}},
                 {"BARRA01", "3", "1000000", "1", {"10:25.5", "20:40", "30:0"}},
                 {"TERRAZA19", "19", "1000000", "2", {"10:30", "20:0", "30:0"}},
             };
             for (const Expect& e : expected) {
                 SCOPED_TRACE(e.name);
                 const QString file = c.live(e.name);
                 const TerminalFile f = TerminalFile::read(file);
                 EXPECT_EQ(value(file, "TERMINAL"), e.terminal);
                 EXPECT_EQ(value(file, "FOLIOPRODUCTOSX"), e.folio);
                 EXPECT_EQ(f.rows("SELECT ID_Submenu FROM Submenu"), QStringList(e.submenus));
                 EXPECT_EQ(f.rows("SELECT COUNT(*) FROM ProductosXSubmenu"), QStringList("2"));
                 EXPECT_EQ(f.rows("SELECT ID_Producto || ':' || Precio_Producto FROM Producto ORDER BY 1"), e.prices);
                 // The day's comandas are not carried into the new file.
                 EXPECT_EQ(f.rows("SELECT COUNT(*) FROM Comanda"), QStringList("0"));
                 EXPECT_EQ(f.rows("SELECT Valor_Cad FROM Parametros WHERE ID_Parametro = 'FECHA_TRABAJO'"),
                           QStringList("02022026"));
             }
             const TerminalFile f = TerminalFile::read(c.live("CAJA01"));
             EXPECT_EQ(f.rows("SELECT Nombre_Empleado FROM Empleado"), QStringList("MESERO PATERNO MATERNO"));
             EXPECT_EQ(f.rows("SELECT Mensaje FROM Mensajes"), QStringList("Hoy 2x1 en l'imonadas"));
             EXPECT_EQ(f.rows("SELECT ID_Tipo_Impuesto || ':' || Porcentaje FROM Tipos_Impuesto"), QStringList("1:0.16"));
             EXPECT_EQ(f.rows("SELECT typeof(Cantidad_Maxima) FROM Tipo_Cortesia"), QStringList("null"));
             // One copy entry per table; the flag makes sure Tipos_Impuesto is in the report at
             // all, so the loop cannot pass by having nothing to check.
             bool taxes = false;
             for (const auto& t : r.copies) {
                 if (t.table != "Tipos_Impuesto") continue;
                 taxes = true;
                 EXPECT_EQ(t.copied, 1);
                 EXPECT_EQ(t.duplicates, 0);   // the period of type 1 still to come is not copied
             }
             EXPECT_TRUE(taxes);
             // The program's own copies are for its user alone.
             EXPECT_EQ(QFileInfo(c.shares->working()).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
             // The working copy stays; the per-menu copies do not.
             EXPECT_EQ(QDir(c.shares->data()).entryList(QDir::Files),
                       QStringList({"Kavro_Terminal.mdb", "Plantilla.mdb"}));
         }},
        {"a terminal not collected keeps its file",
         [](Ctx& c) { c.served.removeIf([](const auto& s) { return s.id == 19; }); },
         [&](Ctx& c, const BuildReport& r) {
             // TERRAZA19 is left out of the served list, so it is reported NotServed and its live
             // file is untouched, while CAJA01 is still built.
             ASSERT_TRUE(r.ok());
             EXPECT_EQ(results(r).last(), "TERRAZA19:" + notServed);
             EXPECT_EQ(fileBytes(c.live("TERRAZA19")), c.before["TERRAZA19"]);
             EXPECT_EQ(value(c.live("CAJA01"), "TERMINAL"), "1");
         }},
        {"a terminal that sold after the fetch keeps its file",
         [](Ctx& c) { TerminalFile::read(c.live("TERRAZA19")).comanda(9, "01022026"); },
         [&](Ctx& c, const BuildReport& r) {
             // A comanda added to the live file after the fetch makes the live file differ from
             // the fetched content. The delivery is Changed, comandas 8 and 9 stay, and the
             // message is added to the communication errors with a CRLF before it.
             ASSERT_TRUE(r.ok());
             EXPECT_EQ(r.deliveries.last().result, Result::Changed);
             EXPECT_EQ(fileBytes(c.live("TERRAZA19")), c.before["TERRAZA19"]);
             EXPECT_EQ(TerminalFile::read(c.live("TERRAZA19")).rows("SELECT ID_Comanda FROM Comanda"),
                       QStringList({"8", "9"}));
             EXPECT_EQ(r.communicationErrors(),
                       "\r\nTERRAZA19 su base de datos cambió después de recogerse y no se reemplazó");
             EXPECT_EQ(value(c.live("BARRA01"), "TERMINAL"), "3");
         }},
        {"a terminal still holding its file",
         [](Ctx& c) {
             // The process opens a write transaction and inserts an uncommitted comanda, so it
             // holds the file while the build runs.
             c.holder = std::make_unique<testsupport::TerminalProcess>(c.live("CAJA01"));
             c.holder->say("BEGIN IMMEDIATE; INSERT INTO Comanda (ID_Comanda) VALUES (70);");
         },
         [&](Ctx& c, const BuildReport& r) {
             ASSERT_TRUE(r.ok());
             // A held file is listed as not closed rather than as a communication error, and its
             // bytes stay as they were.
             EXPECT_EQ(r.notClosed(), QStringList("CAJA01"));
             EXPECT_EQ(r.communicationErrors(), "");
             EXPECT_EQ(fileBytes(c.live("CAJA01")), c.before["CAJA01"]);
             EXPECT_EQ(value(c.live("TERRAZA19"), "TERMINAL"), "19");
         }},
        {"an unreachable share",
         [](Ctx& c) { QDir(c.shares->root() + "/BARRA01").removeRecursively(); },
         [&](Ctx& c, const BuildReport& r) {
             // With BARRA01's folder removed, only that terminal gets a "path not found" error;
             // the build still succeeds and the others are built.
             ASSERT_TRUE(r.ok());
             EXPECT_EQ(r.communicationErrors(), "\r\nBARRA01 No se encontró la ruta de acceso");
             EXPECT_EQ(value(c.live("TERRAZA19"), "TERMINAL"), "19");
         }},
        {"a terminal that left rows in its -wal side file",
         [](Ctx&) {},
         [&](Ctx& c, const BuildReport& r) {
             ASSERT_TRUE(r.ok());
             EXPECT_EQ(r.deliveries.first().result, Result::Served);
             for (const char* side : {"-wal", "-shm"}) EXPECT_FALSE(QFile::exists(c.live("CAJA01") + side)) << side;
             EXPECT_EQ(value(c.live("CAJA01"), "TERMINAL"), "1");
             EXPECT_EQ(value(c.live("CAJA01"), "FOLIOPRODUCTOSX"), "1400001");   // its line 11400000 was in the side file
         }},
        {"running numbers around a change of digit count, and keys past the largest 32-bit number",
         [this](Ctx& c) {
             // Lines carry the terminal's digits and then its running number.
             TerminalFile::read(c.live("CAJA01")).vendido(1999999, 7, 1, 10, "1");         // 999999
             // Terminal 3 with running number 1000000 gives 31000000, so its next number is
             // 1000001.
             TerminalFile::read(c.live("BARRA01")).vendido(31000000, 7, 1, 10, "1");        // 1000000
             // 19 followed by 9999999: the next number, 10000000, needs one more digit, and
             // TERRAZA19 is reported with exhausted folios.
             TerminalFile::read(c.live("TERRAZA19")).vendido(199999999, 8, 1, 10, "1");     // 9999999
             // Terminal 215's first key, 2151000000, is past the largest 32-bit key; terminal 214's
             // 2147483647 is the largest.
             exec("INSERT INTO Terminal (ID_Terminal, Nombre_Terminal, ID_Menu) VALUES (214, 'CAJA214', 1), "
                  "(215, 'CAJA215', 1)");
             // 214 followed by 7483646 is 2147483646, and the next key is 2147483647, the largest
             // 32-bit number, so 7483647 is expected and not reported as exhausted.
             TerminalFile(c.live("CAJA214")).vendido(2147483646, 9, 1, 10, "1");            // 7483646
             TerminalFile(c.live("CAJA215"));
             // The served list is rebuilt for five terminals, and fetch statuses are not asserted
             // here.
             c.served.clear();
             for (const auto& [id, name] : {std::pair{1, "CAJA01"}, {3, "BARRA01"}, {19, "TERRAZA19"}, {214, "CAJA214"},
                                            {215, "CAJA215"}}) {
                 const terminalfiles::FetchResult r = terminalfiles::fetchFile(c.shares->liveAt(name), c.shares->fetchedAt(name));
                 c.served.append({id, r.content, {}, 0, {}});
             }
         },
         [&](Ctx& c, const BuildReport& r) {
             // The cases share the program database within this test, so the two extra terminals
             // are deleted before the next case. This happens ahead of the ASSERT so that it runs
             // even when the build failed.
             exec("DELETE FROM Terminal WHERE ID_Terminal IN (214, 215)");
             ASSERT_TRUE(r.ok());
             EXPECT_EQ(value(c.live("CAJA01"), "FOLIOPRODUCTOSX"), "1000000");
             EXPECT_EQ(value(c.live("BARRA01"), "FOLIOPRODUCTOSX"), "1000001");
             EXPECT_EQ(value(c.live("TERRAZA19"), "FOLIOPRODUCTOSX"), "10000000");
             EXPECT_EQ(value(c.live("CAJA214"), "FOLIOPRODUCTOSX"), "7483647");
             EXPECT_EQ(value(c.live("CAJA215"), "FOLIOPRODUCTOSX"), "1000000");
             // CAJA215's first key is already past the 32-bit limit, so it gets 1000000 and is
             // reported as exhausted alongside TERRAZA19.
             EXPECT_EQ(r.foliosExhausted(), QStringList({"CAJA215", "TERRAZA19"}));
         }},
        {"the template is missing",
         [](Ctx& c) { QFile::remove(c.shares->data() + "/Plantilla.mdb"); },
         [&](Ctx& c, const BuildReport& r) {
             // Without the template nothing is built or delivered; the message names the full
             // template path.
             EXPECT_EQ(r.failure, "No se encontró la plantilla de la base de datos de las terminales: " +
                                      c.shares->data() + "/Plantilla.mdb");
             EXPECT_TRUE(r.deliveries.isEmpty());
         }},
        {"a table the template refuses",
         [](Ctx& c) { TerminalFile::read(c.shares->data() + "/Plantilla.mdb").exec("ALTER TABLE Categoria DROP COLUMN Tipo_Categoria"); },
         [&](Ctx&, const BuildReport& r) {
             // Dropping a column from the template's Categoria makes copying that table fail, and
             // the failure names the table.
             EXPECT_TRUE(r.failure.startsWith("No se pudo copiar la tabla Categoria a la base de datos de las terminales: "))
                 << r.failure.toStdString();
             EXPECT_TRUE(r.deliveries.isEmpty());
         }},
        {"a terminal folder parameter that climbs out of the share",
         [this](Ctx&) { exec("UPDATE Parametros SET Valor_Cad = '..\\..\\KAVRO' WHERE ID_Parametro = 'DIRTERMBD'"); },
         [&](Ctx&, const BuildReport& r) {
             // Restored before the expectation so the remaining cases see the plain folder value.
             exec("UPDATE Parametros SET Valor_Cad = 'KAVRO' WHERE ID_Parametro = 'DIRTERMBD'");
             EXPECT_TRUE(r.failure.startsWith("La carpeta de la base de las terminales (DIRTERMBD)")) << r.failure.toStdString();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ctx ctx;
        arrange(ctx);
        // Only the -wal case puts a row in the side file, and it does so before the fetch, so the
        // fetched content includes it.
        if (QString::fromLatin1(c.what).contains("-wal"))
            TerminalFile::read(ctx.live("CAJA01")).inWal({"INSERT INTO ProductosXCuenta (ID_ProductosXCuenta) VALUES (11400000)"});
        // A working copy of an earlier run is never what a terminal receives.
        TerminalFile(ctx.shares->working()).parametro("TERMINAL", 99).parametro("FOLIOPRODUCTOSX", 99);
        fetchAll(ctx);
        c.afterFetch(ctx);
        // Taken after afterFetch, so the comparison includes the case's own changes, such as
        // comanda 9.
        for (const Terminal& t : kTerminals) ctx.before[t.name] = fileBytes(ctx.live(t.name));
        const BuildReport r = dayclose::buildAndDistribute(ctx.served, {2, 0});
        c.check(ctx, r);
        // On failure every live file must match its bytes from before the build, and no working
        // copy may remain.
        if (!r.ok()) {
            // Nothing was distributed, and no stale working copy is left to be.
            for (const Terminal& t : kTerminals) EXPECT_EQ(fileBytes(ctx.live(t.name)), ctx.before[t.name]) << t.name.toStdString();
            EXPECT_FALSE(QFile::exists(ctx.shares->working()));
        }
    }
}

// Dated rows are copied while they are in force when the file is built: a tax rate, courtesy type
// or promotion that starts tomorrow is not copied today, one that ended yesterday is no longer; a
// tax type gets one rate (of two in force, the one that started last), never one left to the order
// the rows come in. The next day (every date a day earlier) tomorrow's rate is the one copied.
TEST_F(BuildTest, OnlyTheRowsInForceWhenTheFileIsBuiltAreCopied) {
    struct Case {
        const char* what;
        int type;
        // Each row is start, end and rate, inserted for the case's type.
        const char* rates;     // (start, end, rate) rows; "ahora" stands for the build's date and time
        const char* today;     // the rate copied, "" for none
        const char* nextDay;
    };
    const Case cases[] = {
        {"a new rate from tomorrow", 1, "('2020-01-01', NULL, 0.16), (ahora + interval '1 day', NULL, 0.08)", "0.16", "0.08"},
        {"a rate that ended yesterday and the one after it", 2,
         "('2020-01-01', ahora - interval '1 day', 0.08), (ahora - interval '1 day', NULL, 0.09)", "0.09", "0.09"},
        {"two rates in force", 3, "('2020-01-01', NULL, 0.03), ('2024-01-01', NULL, 0.035)", "0.035", "0.035"},
        {"only a rate from tomorrow", 4, "(ahora + interval '1 day', NULL, 0.02)", "", "0.02"},
        {"only a rate that ended yesterday", 5, "('2020-01-01', ahora - interval '1 day', 0.05)", "", ""},
        {"a rate that ends in an hour", 6, "('2020-01-01', ahora + interval '1 hour', 0.07)", "0.07", ""},
    };
    // The fixture's periods are removed so that only these cases' rates decide what is expected.
    exec("DELETE FROM PorcentajeXTipo_Impuesto");
    exec("INSERT INTO Tipos_Impuesto VALUES (3, 'ISH', 1), (4, 'LOCAL', 1), (5, 'VIEJO', 1), (6, 'TEMPORAL', 1)");
    QStringList today, nextDay;
    for (const Case& c : cases) {
        // LOCALTIMESTAMP is taken once as ahora, so every row of a case is relative to the same
        // instant; the start and end values are cast to timestamps before insertion.
        exec(QStringLiteral("INSERT INTO PorcentajeXTipo_Impuesto SELECT %1, i::timestamp, f::timestamp, p FROM (SELECT "
                            "LOCALTIMESTAMP AS ahora) n CROSS JOIN LATERAL (VALUES %2) r(i, f, p)")
                 .arg(c.type).arg(QString::fromLatin1(c.rates)));
        // A type with no rate in force gets no Tipos_Impuesto row at all. Today that gives 1:0.16,
        // 2:0.09, 3:0.035 and 6:0.07; the next day it gives 1:0.08, 2:0.09, 3:0.035 and 4:0.02.
        if (*c.today) today << QStringLiteral("%1:%2").arg(c.type).arg(c.today);
        if (*c.nextDay) nextDay << QStringLiteral("%1:%2").arg(c.type).arg(c.nextDay);
    }
    // Courtesy types and promotions: always (no dates), from tomorrow, ended yesterday, from
    // yesterday to tomorrow.
    exec("INSERT INTO Tipo_Cortesia (ID_Tipo_Cortesia, Nombre_Tipo_Cortesia, Fecha_Inicio_Cortesia, Fecha_Fin_Cortesia) "
         "VALUES (2, 'MAÑANA', LOCALTIMESTAMP + interval '1 day', NULL), (3, 'VENCIDA', '2020-01-01', LOCALTIMESTAMP - "
         "interval '1 day'), (4, 'VIGENTE', LOCALTIMESTAMP - interval '1 day', LOCALTIMESTAMP + interval '1 day')");
    // Each courtesy type is linked to product 10, so the link rows must follow their types in and
    // out.
    exec("INSERT INTO ProductoXTipo_Cortesia VALUES (1, 10), (2, 10), (3, 10), (4, 10)");
    exec("INSERT INTO Promocion (ID_Promocion, Nombre_Promocion, Fecha_Inicio_Promocion, Fecha_Fin_Promocion) VALUES "
         "(1, 'SIEMPRE', NULL, NULL), (2, 'MAÑANA', LOCALTIMESTAMP + interval '1 day', NULL), (3, 'VENCIDA', "
         "'2020-01-01', LOCALTIMESTAMP - interval '1 day'), (4, 'VIGENTE', LOCALTIMESTAMP - interval '1 day', "
         "LOCALTIMESTAMP + interval '1 day')");

    // The second pass shifts every date a day earlier. Type 6's end then lies 23 hours back, and
    // type 4's start lies before the build, which flips their outcome.
    for (const bool next : {false, true}) {
        SCOPED_TRACE(next ? "the next day" : "today");
        if (next) {
            exec("UPDATE PorcentajeXTipo_Impuesto SET Fecha_Inicio_Impuesto = Fecha_Inicio_Impuesto - interval '1 day', "
                 "Fecha_Fin_Impuesto = Fecha_Fin_Impuesto - interval '1 day'");
            exec("UPDATE Tipo_Cortesia SET Fecha_Inicio_Cortesia = Fecha_Inicio_Cortesia - interval '1 day', "
                 "Fecha_Fin_Cortesia = Fecha_Fin_Cortesia - interval '1 day'");
            exec("UPDATE Promocion SET Fecha_Inicio_Promocion = Fecha_Inicio_Promocion - interval '1 day', "
                 "Fecha_Fin_Promocion = Fecha_Fin_Promocion - interval '1 day'");
        }
        Ctx ctx;
        arrange(ctx);
        fetchAll(ctx);
        const BuildReport r = dayclose::buildAndDistribute(ctx.served, {2, 0});
        ASSERT_TRUE(r.ok()) << r.failure.toStdString();
        // No table may report duplicates, which would show two rates of one type competing.
        for (const auto& t : r.copies) EXPECT_EQ(t.duplicates, 0) << t.table.toStdString();
        const TerminalFile f = TerminalFile::read(ctx.live("CAJA01"));
        EXPECT_EQ(f.rows("SELECT ID_Tipo_Impuesto || ':' || Porcentaje FROM Tipos_Impuesto ORDER BY 1"), next ? nextDay : today);
        // Today courtesy type and promotion 1 (no dates) and 4 (yesterday to tomorrow) are in
        // force. Shifted a day, 4 has ended and 2 has started.
        const QStringList dated = next ? QStringList({"1", "2"}) : QStringList({"1", "4"});
        EXPECT_EQ(f.rows("SELECT ID_Tipo_Cortesia FROM Tipo_Cortesia ORDER BY 1"), dated);
        EXPECT_EQ(f.rows("SELECT ID_Tipo_Cortesia FROM ProductoXTipo_Cortesia ORDER BY 1"), dated);
        EXPECT_EQ(f.rows("SELECT ID_Promocion FROM Promocion ORDER BY 1"), dated);
    }
}

}  // namespace
