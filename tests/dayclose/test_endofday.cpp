// The end-of-day run on real terminal files in temporary shares: the work-date rule, the forms of
// the values read from a terminal, the folios, and one table of runs as a person meets them
// (answers to the boxes scripted), each checking the central rows, the work date, the command
// queue and the terminals' live files; then the same run stopped at each of its steps as if the
// program were killed there, and run again. After a case, unless a terminal's file needs mending by
// hand, the next day follows (expectNextDayClean): every terminal back on the work day's file and
// told to go on, every sale in once on its day, and the terminals' next sales taken by the close after.
#include "data/ClsAdo.h"
#include "data/ClsBitacora.h"
#include "data/Routines.h"
#include "dayclose/DayImport.h"
#include "dayclose/DayTables.h"
#include "dayclose/DayValues.h"
#include "dayclose/EndOfDay.h"
#include "dayclose/Register.h"
#include "dayclose/WorkDate.h"
#include "platform/System.h"
#include "shell/MDIPrincipal.h"
#include "shell/WindowRegistry.h"
#include "support/ProgramDb.h"
#include "support/Rows.h"
#include "support/Scripted.h"
#include "support/Screenshot.h"
#include "support/TerminalFiles.h"
#include "support/WindowTest.h"

#include <QAction>
#include <QApplication>
#include <QByteArray>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <functional>
#include <future>
#include <thread>
#include <gtest/gtest.h>
#include <unistd.h>

using dayclose::RunStep;
using dayclose::ValueForm;
using platform::MsgAnswer;
using testsupport::boxes;
using testsupport::TerminalFile;
using testsupport::TerminalShares;
using testsupport::fileBytes;

namespace {

TEST(WorkDate, TheAdvanceRuleTakesEachDayToTheNext) {
    const std::pair<const char*, const char*> cases[] = {
        {"28022007", "01032007"}, {"28022008", "29022008"}, {"29022008", "01032008"}, {"28022000", "29022000"},
        {"28021900", "01031900"}, {"30042026", "01052026"}, {"30052026", "31052026"}, {"31122007", "01012008"},
        {"15062026", "16062026"}, {"31042026", "01052026"}, {"31012026", "01022026"}, {"29032026", "30032026"},
        {"30112026", "01122026"}, {"28032026", "29032026"},
    };
    for (const auto& [from, to] : cases) {
        SCOPED_TRACE(from);
        const auto day = dayclose::parseWorkDate(QString::fromLatin1(from));
        ASSERT_TRUE(day.has_value());
        EXPECT_EQ(dayclose::formatWorkDate(dayclose::nextWorkDay(*day)), QString::fromLatin1(to));
    }
    for (const char* bad : {"", "0102202", "010220266", "01-02-26", "ab022026", "0102 026"})
        EXPECT_FALSE(dayclose::parseWorkDate(QString::fromLatin1(bad)).has_value()) << bad;
    EXPECT_EQ(dayclose::parseWorkDate(QStringLiteral(" 01022026 ")), (dayclose::WorkDay{1, 2, 2026}));
}

TEST(DayValues, EachFormTakesItsValuesAndRefusesTheRest) {
    struct Case {
        QVariant value;
        ValueForm form;
        const char* expected;   // the exact text; "NULL"; or "!" and the start of the refusal
    };
    const QVariant null{QMetaType::fromType<QString>()};
    const Case cases[] = {
        {qlonglong(12), ValueForm::Int32, "12"},
        {3.0, ValueForm::Int32, "3"},
        {QStringLiteral(" 7 "), ValueForm::Int32, "7"},
        {3.5, ValueForm::Int32, "!no es un número entero"},
        {QStringLiteral("doce"), ValueForm::Int32, "!no es un número entero"},
        {qlonglong(3000000000), ValueForm::Int32, "!está fuera de los límites"},
        {qlonglong(40000), ValueForm::Int16, "!está fuera de los límites"},
        {qlonglong(196233), ValueForm::Int64, "196233"},
        {null, ValueForm::Int32, "NULL"},
        {qlonglong(250), ValueForm::Amount, "250.0000"},
        {25.5, ValueForm::Amount, "25.5000"},
        {0.1 + 0.2, ValueForm::Amount, "0.3000"},
        {-0.00004, ValueForm::Amount, "0.0000"},
        {QStringLiteral("12.34565"), ValueForm::Amount, "12.3457"},
        {QStringLiteral("-12.34565"), ValueForm::Amount, "-12.3457"},
        {QStringLiteral(".5"), ValueForm::Amount, "0.5000"},
        {QStringLiteral("999999999999999.99995"), ValueForm::Amount, "!está fuera de los límites"},
        {1e15, ValueForm::Amount, "!está fuera de los límites"},
        {QStringLiteral("1e3"), ValueForm::Amount, "!no es un importe"},
        {QStringLiteral("abc"), ValueForm::Amount, "!no es un importe"},
        {null, ValueForm::Amount, "NULL"},
        {qlonglong(-1), ValueForm::Flag, "1"},
        {qlonglong(0), ValueForm::Flag, "0"},
        {null, ValueForm::Flag, "0"},
        {QStringLiteral("sí"), ValueForm::Flag, "!no es un valor de sí o no"},
        {QStringLiteral("l'imón"), ValueForm::Text, "l'imón"},
        {qlonglong(5), ValueForm::Text, "5"},
        {QByteArray("\x01\x02"), ValueForm::Text, "!no es un texto"},
        {QStringLiteral("2026-02-01 13:00:00"), ValueForm::DateTime, "2026-02-01 13:00:00"},
        {QStringLiteral("2026-02-01T13:00:00.123"), ValueForm::DateTime, "2026-02-01 13:00:00.123"},
        {QStringLiteral("2026-02-01 13:00"), ValueForm::DateTime, "2026-02-01 13:00:00"},
        {QStringLiteral("2026-02-01"), ValueForm::DateTime, "2026-02-01 00:00:00"},
        {QStringLiteral("01/02/2026 13:00:00"), ValueForm::DateTime, "!no es una fecha y hora"},
        {QStringLiteral("2026-02-30 10:00:00"), ValueForm::DateTime, "!no es una fecha y hora"},
        {QStringLiteral("2026-02-01 24:00:00"), ValueForm::DateTime, "!no es una fecha y hora"},
        {QStringLiteral("2026-02-01T13:00:00Z"), ValueForm::DateTime, "!no es una fecha y hora"},
        {2461072.5, ValueForm::DateTime, "!no es una fecha y hora"},
        {null, ValueForm::DateTime, "NULL"},
        {QStringLiteral("01022026"), ValueForm::WorkDate, "01022026"},
        {QStringLiteral("1022026"), ValueForm::WorkDate, "!no es una fecha de trabajo"},
        {QStringLiteral("2026-02-01"), ValueForm::WorkDate, "!no es una fecha de trabajo"},
        {QStringLiteral("01022026\n"), ValueForm::WorkDate, "!no es una fecha de trabajo"},
        {QStringLiteral("2026-02-01 13:00:00\n"), ValueForm::DateTime, "2026-02-01 13:00:00"},
        {QStringLiteral("0999-12-31 23:59:59.5"), ValueForm::DateTime, "0999-12-31 23:59:59.5"},
        {QStringLiteral("2026-02-01 13:00:0"), ValueForm::DateTime, "!no es una fecha y hora"},
        {QStringLiteral("2026-02-01 13:00:00."), ValueForm::DateTime, "!no es una fecha y hora"},
        {QStringLiteral("a\tb\\c\r\n"), ValueForm::Text, "a\tb\\c\r\n"},
        {qlonglong(-3), ValueForm::Amount, "-3.0000"},
        {-0.5, ValueForm::Amount, "-0.5000"},
        {999999999999999.875, ValueForm::Amount, "999999999999999.8750"},
        {qlonglong(1000000000000000), ValueForm::Amount, "!está fuera de los límites"},
        {qlonglong(-32768), ValueForm::Int16, "-32768"},
        {qlonglong(-32769), ValueForm::Int16, "!está fuera de los límites"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.toString().toStdString() + " " + std::to_string(int(c.form)));
        const dayclose::DayValue v = dayclose::readDayValue(c.value, c.form);
        const QString expected = QString::fromUtf8(c.expected);
        if (expected.startsWith(u'!')) {
            EXPECT_TRUE(v.problem.startsWith(expected.mid(1))) << v.problem.toStdString();
        } else {
            EXPECT_EQ(v.problem, "");
            EXPECT_EQ(v.null ? QStringLiteral("NULL") : QString::fromUtf8(v.text), expected);
        }
        // The staging's quick way writes the same COPY text, or leaves the value to readDayValue
        // (always a refused one); so does its way for ASCII texts.
        QByteArray copied;
        dayclose::appendCopyText(copied, v);
        QByteArray quick;
        if (dayclose::appendExactText(quick, c.value, c.form)) {
            EXPECT_TRUE(v.ok());
            EXPECT_EQ(quick, copied);
        } else {
            EXPECT_TRUE(quick.isEmpty());
        }
        const QString text = c.value.toString();
        if (c.value.typeId() == QMetaType::QString && !c.value.isNull() &&
            std::all_of(text.cbegin(), text.cend(), [](QChar ch) { return ch.unicode() > 0 && ch.unicode() < 128; })) {
            const QByteArray latin1 = text.toLatin1();
            QByteArray ascii;
            if (dayclose::appendExactText(ascii, QLatin1StringView(latin1), c.form)) EXPECT_EQ(ascii, quick);
            else EXPECT_TRUE(ascii.isEmpty() && quick.isEmpty());
        }
    }
    // The values a terminal's day is made of take the quick way.
    const std::pair<QVariant, ValueForm> common[] = {
        {qlonglong(12), ValueForm::Int32},        {qlonglong(-1), ValueForm::Flag},
        {qlonglong(250), ValueForm::Amount},      {25.5, ValueForm::Amount},
        {null, ValueForm::Int32},                 {null, ValueForm::Flag},
        {QStringLiteral("2026-02-01T13:00:00.123"), ValueForm::DateTime},
        {QStringLiteral("01022026"), ValueForm::WorkDate},
        {QStringLiteral("sin hielo, l'imón"), ValueForm::Text},
    };
    for (const auto& [value, form] : common) {
        QByteArray row;
        EXPECT_TRUE(dayclose::appendExactText(row, value, form)) << value.toString().toStdString();
    }
}

// The day tables as the import knows them are the central tables: the same columns, the key
// columns the primary key, every other column open to NULL, and the types of their forms.
class DayTablesTest : public testsupport::DbTest {};

TEST_F(DayTablesTest, TheImportKnowsTheCentralDayTablesAsTheyAre) {
    const QHash<ValueForm, QString> types = {
        {ValueForm::Int16, "smallint"}, {ValueForm::Int32, "integer"}, {ValueForm::Int64, "bigint"},
        {ValueForm::Amount, "numeric"}, {ValueForm::Flag, "smallint"}, {ValueForm::Text, "citext"},
        {ValueForm::DateTime, "timestamp without time zone"}, {ValueForm::WorkDate, "character"},
    };
    for (const dayclose::DayTable& t : dayclose::kDayTables) {
        SCOPED_TRACE(t.name);
        QStringList expected, keys;
        for (const dayclose::DayColumn& c : t.columns) {
            const bool key = c.role == dayclose::ColumnRole::Key;
            expected << QStringLiteral("%1 %2 %3").arg(QString::fromLatin1(c.name).toLower(), types[c.form],
                                                       key ? "NO" : "YES");
            if (key) keys << QString::fromLatin1(c.name).toLower();
        }
        QStringList central;
        QSqlQuery q(db());
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT column_name, CASE WHEN data_type = 'USER-DEFINED' THEN udt_name "
                                          "ELSE data_type END, is_nullable FROM information_schema.columns "
                                          "WHERE table_schema = current_schema() AND table_name = lower('%1') "
                                          "ORDER BY ordinal_position").arg(t.name)));
        while (q.next()) central << QStringLiteral("%1 %2 %3").arg(q.value(0).toString(), q.value(1).toString(),
                                                                   q.value(2).toString());
        EXPECT_EQ(central, expected);
        QStringList primary;
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT a.attname FROM pg_index i JOIN pg_attribute a ON a.attrelid = "
                                          "i.indrelid AND a.attnum = ANY(i.indkey) WHERE i.indisprimary AND "
                                          "i.indrelid = lower('%1')::regclass ORDER BY a.attnum").arg(t.name)));
        while (q.next()) primary << q.value(0).toString();
        EXPECT_EQ(primary, keys);
    }
}

class FolioTest : public testsupport::ProgramDbTest {};

TEST_F(FolioTest, TheFoliosFollowTheHighestOrderAndPayment) {
    struct Case {
        const char* rows;
        const char* pago;
        const char* comanda;
    };
    const Case cases[] = {
        {"", "1", "1"},
        {"INSERT INTO Comanda (ID_Comanda) VALUES (1500), (7);"
         "INSERT INTO Pago (ID_Pago) VALUES (41), (3)", "42", "1501"},
        // Only numbers given to sales that came under numbers in use: no next number is ever one of them.
        {"DELETE FROM Comanda; DELETE FROM Pago; INSERT INTO Comanda (ID_Comanda) VALUES (-2), (-1);"
         "INSERT INTO Pago (ID_Pago) VALUES (-1)", "1", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        if (*c.rows) exec(c.rows);
        dayclose::resetFolios(data::Acceso_Datos().Conexion());
        EXPECT_EQ(scalar("SELECT Valor_Num FROM Parametros WHERE ID_Parametro = 'FOLIOPAGO'").toString(), c.pago);
        EXPECT_EQ(scalar("SELECT Valor_Num FROM Parametros WHERE ID_Parametro = 'FOLIOCOMANDA'").toString(), c.comanda);
    }
}

// ---------------------------------------------------------------------------------------------
// Whole runs.

struct Killed {};

const QString kDone = QStringLiteral("Proceso terminado");
const QString kNotImported = QStringLiteral(
    "No se importaron las ventas de estas terminales; no se perdió ninguna: cada terminal las conserva en su base de "
    "datos y quedó detenida. Se importan al volver a ejecutar el fin de día, una vez corregido lo que dice su "
    "renglón:\r\n");
// Every order, bill, line, courtesy, tax, modifier and payment of both terminals' day.
const QStringList kAllKeys = {"Comanda 501 502 503", "Cuenta 501/1 502/1", "ProductosXCuenta 191 1001 1002",
                              "Cortesia 1002/1", "ImpuestosXCuenta 1001/1", "Modificador 1001/7", "Pago 701 702"};
const QStringList kCajaOnly = {"Comanda 501 503", "Cuenta 501/1", "ProductosXCuenta 1001 1002", "Cortesia 1002/1",
                               "ImpuestosXCuenta 1001/1", "Modificador 1001/7", "Pago 701"};
const QStringList kTerrazaOnly = {"Comanda 502", "Cuenta 502/1", "ProductosXCuenta 191", "Cortesia",
                                  "ImpuestosXCuenta", "Modificador", "Pago 702"};
const QStringList kNone = {"Comanda", "Cuenta", "ProductosXCuenta", "Cortesia", "ImpuestosXCuenta", "Modificador",
                           "Pago"};

class EndOfDayTest : public testsupport::ProgramDbTest {
public:
    // The cases of the tables below reach these through the test.
    using DbTest::count;
    using DbTest::db;
    using DbTest::exec;
    using DbTest::scalar;

    void SetUp() override {
        ProgramDbTest::SetUp();
        testsupport::Rows(db()).menu(1, "GENERAL").categoria(1, "BEBIDAS").producto(10, "LIMONADA", 1)
            .producto(20, "CAFE", 1).precio(1, 10, "30").empleado(1, "mesero");
        exec("INSERT INTO Terminal (ID_Terminal, Nombre_Terminal, ID_Menu) VALUES (1, 'CAJA01', 1), (19, 'TERRAZA19', 1)");
        exec("INSERT INTO Terminal (ID_Terminal, Nombre_Terminal, ID_Menu, Estado_Terminal) VALUES (4, 'BODEGA', 1, 'D')");
        exec("UPDATE Parametros SET Valor_Cad = 'KAVRO' WHERE ID_Parametro = 'DIRTERMBD'");
        exec("SET client_min_messages = warning");
    }
    void TearDown() override {
        holder.reset();
        shares.reset();
        EXPECT_FALSE(boxes().pending()) << "answers queued for boxes that never came";
        ProgramDbTest::TearDown();
    }

    // The central database before the day is closed, and both terminals' files with their day.
    void arrange() {
        exec("DELETE FROM Comanda; DELETE FROM Cuenta; DELETE FROM ProductosXCuenta; DELETE FROM Cortesia;"
             "DELETE FROM ImpuestosXCuenta; DELETE FROM Modificador; DELETE FROM Pago; DELETE FROM TransaccionesXTerminal;"
             "DELETE FROM Transacciones; DELETE FROM Fin_Dia_Terminal; DELETE FROM Fin_Dia; DELETE FROM Fin_Dia_Pendiente;"
             "DELETE FROM Fin_Dia_Aviso; DELETE FROM Fin_Dia_Importado;"
             "DELETE FROM Terminal WHERE ID_Terminal NOT IN (1, 4, 19);"
             "ALTER TABLE Pago DROP CONSTRAINT IF EXISTS monto_tope;"
             "INSERT INTO Parametros (ID_Parametro, Valor_Cad) VALUES ('FECHA_TRABAJO', '01022026')"
             " ON CONFLICT (ID_Parametro) DO UPDATE SET Valor_Cad = '01022026';"
             "UPDATE Parametros SET Valor_Num = 0 WHERE ID_Parametro = 'TERMINAL';"
             "UPDATE Parametros SET Valor_Num = 1 WHERE ID_Parametro IN ('FOLIOPAGO', 'FOLIOCOMANDA')");
        boxes().clear();
        shares = std::make_unique<TerminalShares>();
        // Terminal 1: a paid order with a cancelled line, a courtesy, a tax and a modifier; an
        // order still open (its flag stored as -1, no closing time); a payment without a tip.
        TerminalFile(live("CAJA01"))
            .insert("Comanda", {{"ID_Comanda", 501}, {"ID_Empleado", 1}, {"Num_Mesa", 4}, {"Abierta", 0},
                                {"Fecha_Apertura", "2026-02-01 13:00:00"}, {"Fecha_Cierre", "2026-02-01T14:10:30"},
                                {"Tipo", "M"}, {"Fecha_Trabajo", "01022026"}, {"Control", 7}, {"CantHuespedes", 3}})
            .insert("Comanda", {{"ID_Comanda", 503}, {"ID_Empleado", 1}, {"Num_Mesa", 5}, {"Abierta", -1},
                                {"Fecha_Apertura", "2026-02-01 15:00:00"}, {"Fecha_Trabajo", "01022026"},
                                {"Control", 8}})
            .insert("Cuenta", {{"ID_Comanda", 501}, {"Num_Cuenta", 1}, {"Pagada", 1}, {"Total", 250}, {"Control", 7}})
            .insert("ProductosXCuenta", {{"ID_ProductosXCuenta", 1001}, {"ID_Comanda", 501}, {"Num_Cuenta", 1},
                                         {"ID_Producto", 10}, {"Comentario", "sin hielo, l'imón"}, {"Preparado", 1},
                                         {"Precio_Venta", 150}, {"Precio_Original", 150}, {"Control", 7}})
            .insert("ProductosXCuenta", {{"ID_ProductosXCuenta", 1002}, {"ID_Comanda", 501}, {"Num_Cuenta", 1},
                                         {"ID_Producto", 20}, {"Precio_Venta", 100}, {"Precio_Original", 100},
                                         {"ID_Tipo_Anulacion", 2}, {"Empleado_Anulacion", 1},
                                         {"Hora_Anulacion", "2026-02-01T13:30:00.250"}, {"Control", 7}})
            .insert("Cortesia", {{"ID_ProductosXCuenta", 1002}, {"ID_Tipo_Cortesia", 1}, {"Monto", 100}})
            .insert("ImpuestosXCuenta", {{"ID_ProductosXCuenta", 1001}, {"ID_Tipo_Impuesto", 1},
                                         {"Monto_ImpuestosXCuenta", 20.689655}})
            .insert("Modificador", {{"ID_ProductosXCuenta", 1001}, {"ID_Tipo_Modificador", 7},
                                    {"Precio_Modificador", 15}, {"Impuesto_Modificador", 2.069}})
            .insert("Pago", {{"ID_Pago", 701}, {"ID_comanda", 501}, {"Num_Cuenta", 1}, {"ID_Tipo_Pago", 1},
                             {"Monto_Pago", 250}, {"Propina", QVariant()}, {"Referencia", "VISA 1234"}, {"Control", 7}});
        // Terminal 19: one paid order; its first line is terminal 19's running number 1.
        TerminalFile(live("TERRAZA19"))
            .comanda(502, "01022026").cuenta(502, 1, "30").vendido(191, 502, 1, 10, "30").pago(702, 502, 1, 1, "30");
        before.clear();
        for (const char* t : {"CAJA01", "TERRAZA19"}) before[t] = fileBytes(live(t));
    }

    QString live(const QString& terminal) const { return shares->live(terminal); }

    static dayclose::EndOfDayOptions quick(std::function<void(RunStep)> reached = {}) {
        return {{2, 0}, std::move(reached), {}, {}, {}, {}};
    }
    // A run and what it tells at its end, shown as the menu item shows it.
    void run(const dayclose::EndOfDayOptions& options = quick()) { dayclose::showOutcome(dayclose::runEndOfDay(options)); }

    // The program killed at a step: the run goes no further, and its session ends (what it had
    // not committed is rolled back, its lock and temporary tables go).
    void runKilledAt(RunStep step) {
        EXPECT_THROW(run(quick([step](RunStep s) {
                         if (s == step) throw Killed{};
                     })),
                     Killed);
        reconnect();
    }
    // The program started again after it was killed: a new session.
    void reconnect() {
        centraldb::DbConnection& c = data::Acceso_Datos().Conexion();
        c.close();
        c.open(testsupport::pgHost(), dbName(), testsupport::pgUser(), QString());
    }

    // Per day table, its keys in order.
    QStringList keys() const {
        QStringList out;
        for (const dayclose::DayTable& t : dayclose::kDayTables) {
            QStringList key;
            for (const dayclose::DayColumn& c : t.columns)
                if (c.role == dayclose::ColumnRole::Key) key << QString::fromLatin1(c.name);
            out << (QString::fromLatin1(t.name) + u' ' +
                    scalar(QStringLiteral("SELECT string_agg((%1)::text, ' ' ORDER BY %2) FROM %3")
                               .arg(key.join(QStringLiteral(" || '/' || ")), key.join(u','), t.name))
                        .toString())
                       .trimmed();
        }
        return out;
    }
    // Every value of every day row, for comparing two runs.
    QStringList dump() const {
        QStringList out;
        for (const dayclose::DayTable& t : dayclose::kDayTables) {
            QSqlQuery q(db());
            q.exec(QStringLiteral("SELECT t::text FROM %1 t ORDER BY 1").arg(t.name));
            while (q.next()) out << QString::fromLatin1(t.name) + q.value(0).toString();
        }
        return out;
    }
    QString row(const QString& sql) const { return scalar(sql).toString(); }
    QString workDate() const { return row("SELECT Valor_Cad FROM Parametros WHERE ID_Parametro = 'FECHA_TRABAJO'"); }
    // The command queue: each command with its target terminals, and whether all were written.
    QStringList queue() const {
        QStringList out;
        QSqlQuery q(db());
        q.exec("SELECT t.Transaccion || '|' || COALESCE(string_agg(x.ID_Terminal::text, ',' ORDER BY x.ID_Terminal), '')"
               " || '|' || t.Escribiendo FROM Transacciones t LEFT JOIN TransaccionesXTerminal x USING (ID_Transaccion)"
               " GROUP BY t.ID_Transaccion, t.Transaccion, t.Escribiendo ORDER BY t.ID_Transaccion");
        while (q.next()) out << q.value(0).toString();
        return out;
    }
    // The terminal's live file is the new database: its own number, no day rows.
    bool served(const QString& terminal, int id) const {
        const TerminalFile f = TerminalFile::read(live(terminal));
        return f.scalar("SELECT Valor_Num FROM Parametros WHERE ID_Parametro = 'TERMINAL'").toInt() == id &&
               f.scalar("SELECT COUNT(*) FROM Comanda").toInt() == 0;
    }
    bool untouched(const QString& terminal) const { return fileBytes(live(terminal)) == before.value(terminal); }
    void hideShare(const QString& terminal) const {
        ASSERT_TRUE(QDir(shares->root()).rename(terminal, terminal + ".fuera"));
    }
    void showShare(const QString& terminal) const {
        ASSERT_TRUE(QDir(shares->root()).rename(terminal + ".fuera", terminal));
    }
    // The program runs at another station from now on: a data folder of its own (`station`), with
    // the template file beside it.
    static void atAnotherStation(const QTemporaryDir& station) {
        ASSERT_TRUE(QFile::copy(testsupport::terminalTemplate(), station.filePath("Plantilla.mdb")));
        platform::programSettings()->setValue(QStringLiteral("Paths/DataFolder"), station.path());
    }
    // The terminal's sale under order and payment 99500 of the closed day: one bill, one line (its
    // key `line`, product `product`), paid whole with payment type `type`.
    void sold99500(const QString& terminal, qint64 line, int product, const QString& price, int type = 1) const {
        TerminalFile::read(live(terminal)).comanda(99500, "01022026").cuenta(99500, 1, price)
            .vendido(line, 99500, 1, product, price).pago(99500, 99500, 1, type, price);
    }
    // TERRAZA19's sale 99500 of the closed day, still open: its bill unpaid (60), one line (192).
    void openSale99500() const {
        TerminalFile::read(live("TERRAZA19"))
            .insert("Comanda", {{"ID_Comanda", 99500}, {"ID_Empleado", 1}, {"Num_Mesa", 8}, {"Abierta", -1},
                                {"Fecha_Apertura", "2026-02-01 13:00:00"}, {"Fecha_Trabajo", "01022026"}})
            .insert("Cuenta", {{"ID_Comanda", 99500}, {"Num_Cuenta", 1}, {"Pagada", 0}, {"Total", 60}})
            .vendido(192, 99500, 1, 20, "60");
    }
    // CAJA01 sells 99499 and 99500, the highest orders of the day: each a bill, a line and its payment.
    void soldTheHighest() const {
        TerminalFile::read(live("CAJA01")).comanda(99499, "01022026").cuenta(99499, 1, "20")
            .vendido(1004, 99499, 1, 10, "20").pago(99499, 99499, 1, 1, "20");
        sold99500("CAJA01", 1005, 10, "45");
    }
    // A parameter of the terminal's live file: its number.
    qint64 fileParameter(const QString& terminal, const char* id) const {
        return TerminalFile::read(live(terminal))
            .scalar(QStringLiteral("SELECT Valor_Num FROM Parametros WHERE ID_Parametro = '%1'").arg(QLatin1String(id)))
            .toLongLong();
    }
    // The day closed while the terminal's share is out of reach (Ignore): it is left stopped, its
    // share back, what the run told cleared.
    void closeOutOfReach(const QString& terminal) {
        hideShare(terminal);
        boxes().queue(MsgAnswer::Ignore);
        run();
        showShare(terminal);
        boxes().clear();
    }

    // The active terminals, by id: their names.
    QMap<int, QString> activeTerminals() const {
        QMap<int, QString> out;
        QSqlQuery q(db());
        q.exec("SELECT ID_Terminal, Nombre_Terminal FROM Terminal WHERE Estado_Terminal = 'A' ORDER BY 1");
        while (q.next()) out.insert(q.value(0).toInt(), q.value(1).toString());
        return out;
    }
    // Every sale, as its terminal recorded it and whatever numbers it goes by (a sale given new
    // numbers is the same sale, told apart by its lines, whose numbers never change): its day and
    // when it was opened; each bill with its total; each line with its number, product and price,
    // whether it was voided, and its courtesies, taxes and modifiers (with the tax they contain); each
    // payment with its bill, type, amount and tip. An order without lines is told apart by its
    // number. `rows` runs a query on the central database or on a terminal's file; times and amounts
    // are made exact as the import makes them, so that a sale reads the same in both (every value
    // read as text: the central driver reads a NULL number as 0). Rows naming an order that is not
    // there are a sale without an order; `apartOn`: in a terminal's file, on that day, as the run
    // brings them in apart (an order of their own on their file's day, nothing else known of it).
    static QStringList salesIn(const std::function<QStringList(const QString&)>& rows, const QString& apartOn = QString()) {
        const auto exact = [](const QString& value, ValueForm form) {
            const dayclose::DayValue v = dayclose::readDayValue(value.isEmpty() ? QVariant() : QVariant(value), form);
            return v.null ? QStringLiteral("NULL") : v.ok() ? QString::fromUtf8(v.text) : QStringLiteral("?") + value;
        };
        QMap<QString, QString> orders;
        QMap<QString, QStringList> parts;   // per order number
        for (const QString& r : rows("SELECT CAST(ID_Comanda AS TEXT), Fecha_Trabajo, CAST(Fecha_Apertura AS TEXT) FROM Comanda")) {
            const QStringList c = r.split(u'|');
            orders.insert(c[0], QStringLiteral("comanda %1 %2").arg(c[1].trimmed(), exact(c[2], ValueForm::DateTime)));
        }
        for (const QString& r : rows("SELECT CAST(ID_Comanda AS TEXT), CAST(Num_Cuenta AS TEXT), CAST(Total AS TEXT) FROM Cuenta")) {
            const QStringList c = r.split(u'|');
            parts[c[0]] << QStringLiteral("cuenta %1 %2").arg(c[1], exact(c[2], ValueForm::Amount));
        }
        QSet<QString> withLines;
        QMap<QString, QStringList> extras;   // per sold line
        for (const QString& r : rows("SELECT CAST(ID_ProductosXCuenta AS TEXT), 'cortesia ' || ID_Tipo_Cortesia, CAST(Monto AS TEXT), "
                                     "NULL FROM Cortesia UNION ALL SELECT CAST(ID_ProductosXCuenta AS TEXT), 'impuesto ' || "
                                     "ID_Tipo_Impuesto, CAST(Monto_ImpuestosXCuenta AS TEXT), NULL FROM ImpuestosXCuenta UNION "
                                     "ALL SELECT CAST(ID_ProductosXCuenta AS TEXT), 'modificador ' || ID_Tipo_Modificador, "
                                     "CAST(Precio_Modificador AS TEXT), CAST(Impuesto_Modificador AS TEXT) FROM Modificador")) {
            const QStringList c = r.split(u'|');
            extras[c[0]] << c[1] + u' ' + exact(c[2], ValueForm::Amount) +
                                (c[1].startsWith("modificador") ? " impuesto " + exact(c[3], ValueForm::Amount) : QString());
        }
        for (const QString& r : rows("SELECT CAST(ID_Comanda AS TEXT), CAST(Num_Cuenta AS TEXT), CAST(ID_ProductosXCuenta AS "
                                     "TEXT), CAST(ID_Producto AS TEXT), CAST(Precio_Venta AS TEXT), CAST(ID_Tipo_Anulacion AS "
                                     "TEXT) FROM ProductosXCuenta")) {
            const QStringList c = r.split(u'|');
            QStringList line = extras.value(c[2]);
            line.sort();
            line.prepend(QStringLiteral("renglon %1 %2 producto %3 %4%5")
                             .arg(c[1], c[2], c[3], exact(c[4], ValueForm::Amount), c[5].isEmpty() ? "" : " anulado"));
            parts[c[0]] << line.join(QStringLiteral(", "));
            withLines.insert(c[0]);
        }
        for (const QString& r : rows("SELECT CAST(ID_comanda AS TEXT), CAST(Num_Cuenta AS TEXT), CAST(ID_Tipo_Pago AS TEXT), "
                                     "CAST(Monto_Pago AS TEXT), CAST(Propina AS TEXT) FROM Pago")) {
            const QStringList c = r.split(u'|');
            parts[c[0]] << QStringLiteral("pago cuenta %1 tipo %2 %3 propina %4")
                               .arg(c[1], c[2], exact(c[3], ValueForm::Amount), exact(c[4], ValueForm::Amount));
        }
        const QString withoutOrder = apartOn.isEmpty() ? QStringLiteral("sin comanda") : "comanda " + apartOn + " NULL";
        QStringList out;
        QSet<QString> numbers(orders.keyBegin(), orders.keyEnd());
        for (auto it = parts.keyBegin(); it != parts.keyEnd(); ++it) numbers.insert(*it);
        for (const QString& order : std::as_const(numbers)) {
            QStringList sale = parts.value(order);
            sale.sort();
            sale.prepend(orders.value(order, withoutOrder) +
                         (withLines.contains(order) ? QString() : QStringLiteral(" número ") + order));
            out << sale.join(QStringLiteral(" | "));
        }
        return out;
    }
    static QStringList sorted(QStringList list) {
        list.sort();
        return list;
    }
    static QStringList sorted(const QSet<QString>& set) { return sorted(QStringList(set.cbegin(), set.cend())); }
    // The sales of the central database, each as often as it is there.
    QStringList centralSales() const {
        return salesIn([this](const QString& sql) {
            QStringList out;
            QSqlQuery q(db());
            if (!q.exec(sql)) ADD_FAILURE() << sql.toStdString();
            while (q.next()) {
                QStringList cells;
                for (int i = 0; i < q.record().count(); ++i) cells << q.value(i).toString();
                out << cells.join(u'|');
            }
            return out;
        });
    }
    // Every sale there is, in the central database or still in a terminal's file, once. Rows of a
    // file naming an order the file does not hold are a sale on the file's work day (the work date
    // when it names none), as they come in apart.
    QSet<QString> sales() const {
        const QStringList central = centralSales();
        QSet<QString> out(central.cbegin(), central.cend());
        for (const QString& name : activeTerminals()) {
            const TerminalFile f = TerminalFile::read(live(name));
            const QString day = f.scalar("SELECT Valor_Cad FROM Parametros WHERE ID_Parametro = 'FECHA_TRABAJO'").toString();
            const QString apartOn = dayclose::parseWorkDate(day) ? day : workDate();
            for (const QString& sale : salesIn([&f](const QString& sql) { return f.rows(sql); }, apartOn)) out.insert(sale);
        }
        return out;
    }
    // After a finished run: every sale there is (central, or still in a terminal's file) is one of
    // `all`, each central sale is there once, and every day's totals hold its sales' money.
    void expectJudged(const QSet<QString>& all) const {
        EXPECT_EQ(sorted(sales()), sorted(all));
        const QStringList central = centralSales();
        EXPECT_EQ(QSet<QString>(central.cbegin(), central.cend()).size(), central.size()) << "a sale twice";
        expectDayTotals();
    }
    // Every day a central sale is on, as the judged sales (centralSales) hold it: its orders, its
    // lines (count and sum) and its payments (count and sum) are what the run's reconciliation
    // measures of the day (through the order's work date), and its net sales (lines not voided with
    // their modifiers less the tax they contain) and payments are what the sales sheet counts for it.
    // A sale on no day (its order deleted by hand) counts on none.
    void expectDayTotals() const {
        struct Day {
            qint64 orders = 0, lines = 0, lineUnits = 0, netUnits = 0, payments = 0, paymentUnits = 0;
        };
        // An exact amount in ten-thousandths ("NULL" counts nothing).
        const auto units = [](QString amount) {
            if (amount == "NULL" || amount.isEmpty()) return qint64(0);
            const qsizetype point = amount.indexOf(u'.');
            if (point < 0) amount += ".0000";
            else amount = amount.left(point + 1) + amount.mid(point + 1).leftJustified(4, u'0').left(4);
            return amount.remove(u'.').toLongLong();
        };
        QMap<QString, Day> days;
        for (const QString& sale : centralSales()) {
            QStringList parts = sale.split(" | ");
            const QStringList head = parts.takeFirst().split(u' ');
            if (head[0] != "comanda" || !dayclose::parseWorkDate(head[1])) continue;
            Day& day = days[head[1]];
            ++day.orders;
            for (const QString& part : std::as_const(parts)) {
                QStringList pieces = part.split(", ");
                const QStringList words = pieces.takeFirst().split(u' ');
                if (words[0] == "pago") {
                    ++day.payments;
                    day.paymentUnits += units(words[5]);
                } else if (words[0] == "renglon") {
                    ++day.lines;
                    day.lineUnits += units(words[5]);
                    if (words.size() > 6) continue;   // voided
                    day.netUnits += units(words[5]);
                    for (const QString& extra : std::as_const(pieces)) {
                        const QStringList e = extra.split(u' ');
                        if (e[0] == "modificador" && e[2] != "NULL" && e[4] != "NULL") day.netUnits += units(e[2]) - units(e[4]);
                    }
                }
            }
        }
        centraldb::DbConnection& c = data::Acceso_Datos().Conexion();
        dayclose::DayImport import(c);
        for (auto it = days.cbegin(); it != days.cend(); ++it) {
            SCOPED_TRACE("the day " + it.key().toStdString());
            const dayclose::DayMeasures m = import.centralMeasures(it.key());
            EXPECT_EQ(m.rows[0], it->orders);
            EXPECT_EQ(m.rows[2], it->lines);
            EXPECT_EQ(units(m.sums[2]), it->lineUnits);
            EXPECT_EQ(m.rows[6], it->payments);
            EXPECT_EQ(units(m.sums[6]), it->paymentUnits);
            const QString shown = it.key().left(2) + u'/' + it.key().mid(2, 2) + u'/' + it.key().mid(4);
            EXPECT_EQ(units(row(QStringLiteral("SELECT COALESCE(SUM(Ventas_Netas), 0)::numeric(19,4) FROM "
                                               "Reporte_Ventas('%1', '%1')").arg(shown))),
                      it->netUnits);
            EXPECT_EQ(units(row(QStringLiteral("SELECT COALESCE(SUM(Monto), 0)::numeric(19,4) FROM "
                                               "Reporte_Ventas_Pagos('%1', '%1')").arg(shown))),
                      it->paymentUnits);
        }
    }
    // "!ON" is queued for the terminal since the last "!OFF " (this station's own terminal is told
    // nothing and goes on), and it is not recorded as left stopped: it sells.
    bool toldOn(int id) const {
        if (count("Fin_Dia_Pendiente", QStringLiteral("ID_Terminal = %1").arg(id)) != 0) return false;
        if (row("SELECT COALESCE(Valor_Num, 0) FROM Parametros WHERE ID_Parametro = 'TERMINAL'").toInt() == id) return true;
        bool on = false;
        for (const QString& command : queue()) {
            if (command.startsWith("!OFF ")) on = false;
            if (command.startsWith("!ON|") && command.section(u'|', 1, 1).split(u',').contains(QString::number(id)))
                on = true;
        }
        return on;
    }
    // Every active terminal on the file of the work day, with no sale on it, numbers past every
    // central order and payment, and told to go on; the run over and nobody left stopped.
    void expectTerminalsOn() const {
        const QString day = workDate();
        const qint64 order = row("SELECT COALESCE(MAX(ID_Comanda), 0) FROM Comanda").toLongLong();
        const qint64 payment = row("SELECT COALESCE(MAX(ID_Pago), 0) FROM Pago").toLongLong();
        const QMap<int, QString> terminals = activeTerminals();
        for (auto it = terminals.cbegin(); it != terminals.cend(); ++it) {
            SCOPED_TRACE(it.value().toStdString());
            EXPECT_TRUE(served(it.value(), it.key()));
            EXPECT_TRUE(toldOn(it.key())) << queue().join(" / ").toStdString();
            const TerminalFile f = TerminalFile::read(live(it.value()));
            const auto parameter = [&f](const char* id) {
                return f.scalar(QStringLiteral("SELECT COALESCE(Valor_Num, Valor_Cad) FROM Parametros WHERE "
                                               "ID_Parametro = '%1'").arg(QLatin1String(id)));
            };
            EXPECT_EQ(parameter("FECHA_TRABAJO").toString(), day);
            EXPECT_GT(parameter("FOLIOCOMANDA").toLongLong(), order);
            EXPECT_GT(parameter("FOLIOPAGO").toLongLong(), payment);
        }
        EXPECT_EQ(count("Fin_Dia_Pendiente"), 0);
        EXPECT_EQ(row("SELECT COALESCE(string_agg(Fase, ' '), '') FROM Fin_Dia"), "TERMINADO");
    }
    // Each terminal named sells once as a terminal does, on its file's day, with the order, payment
    // and sold-line numbers its file gives out (which then grow). `inTurn`: the terminals share the
    // order and payment numbering, so each takes the number after the one before; else each counts
    // from its own file.
    void sellNext(const QMap<int, QString>& terminals, bool inTurn) const {
        int turn = 0;
        for (auto it = terminals.cbegin(); it != terminals.cend(); ++it, turn += inTurn ? 1 : 0) {
            TerminalFile f = TerminalFile::read(live(it.value()));
            const auto parameter = [&f](const char* id) {
                return f.scalar(QStringLiteral("SELECT COALESCE(Valor_Num, Valor_Cad) FROM Parametros WHERE "
                                               "ID_Parametro = '%1'").arg(QLatin1String(id)));
            };
            const QString day = parameter("FECHA_TRABAJO").toString();
            const int order = parameter("FOLIOCOMANDA").toInt() + turn;
            const int payment = parameter("FOLIOPAGO").toInt() + turn;
            const qint64 line = qint64(it.key()) * 10000000 + parameter("FOLIOPRODUCTOSX").toLongLong();
            const QString price = QString::number(30 + it.key());
            f.comanda(order, day).cuenta(order, 1, price).vendido(line, order, 1, 10, price).pago(payment, order, 1, 1, price)
                .exec("UPDATE Parametros SET Valor_Num = Valor_Num + 1 WHERE ID_Parametro IN ('FOLIOCOMANDA', 'FOLIOPAGO', "
                      "'FOLIOPRODUCTOSX')");
        }
    }
    // The day after whatever came before. The terminals told to go on sell first. The next end of
    // day(s), with nobody fixing anything, bring every terminal back on the work day's file with
    // "!ON" and every sale, from before and still in the terminals' files, in the central database
    // once, with its lines and amounts, on the day it was sold on (a sale that came with numbers of
    // another sale under new numbers, named). Then each terminal sells with the numbers its file
    // gives out, and the close after takes those sales in, each once, on the day they were sold,
    // and serves every terminal again.
    void expectNextDayClean() {
        SCOPED_TRACE("the next day");
        QMap<int, QString> selling = activeTerminals();
        for (auto it = selling.begin(); it != selling.end();) it = toldOn(it.key()) ? std::next(it) : selling.erase(it);
        sellNext(selling, true);
        const QSet<QString> all = sales();
        // A run that serves terminals left stopped alone closes no day: the one after does.
        for (int i = 0; i < 2; ++i) {
            boxes().clear();
            run();
            if (boxes().texts().endsWith(kDone) && count("Fin_Dia_Pendiente") == 0) break;
        }
        ASSERT_TRUE(boxes().texts().endsWith(kDone)) << boxes().texts().join(" / ").toStdString();
        expectTerminalsOn();
        EXPECT_EQ(sorted(centralSales()), sorted(all));
        expectDayTotals();

        const QString day = workDate();
        sellNext(activeTerminals(), true);
        const QSet<QString> expected = sales();
        boxes().clear();
        run();
        EXPECT_EQ(boxes().texts(), QStringList(kDone));
        EXPECT_EQ(workDate(), dayclose::formatWorkDate(dayclose::nextWorkDay(*dayclose::parseWorkDate(day))));
        EXPECT_EQ(sorted(centralSales()), sorted(expected));
        expectDayTotals();
        expectTerminalsOn();
    }

    // What a terminal writes under its order `order`, the sale still on its screen: a line of `line`
    // and a payment (type 2) of `paid` on bill 1, under the numbers its file gives out; and the
    // statement that moves those numbers on.
    std::pair<QString, QString> writtenUnder(const QString& terminal, int order, const QString& line,
                                             const QString& paid) const {
        const TerminalFile f = TerminalFile::read(live(terminal));
        const auto parameter = [&f](const char* id) {
            return f.scalar(QStringLiteral("SELECT Valor_Num FROM Parametros WHERE ID_Parametro = '%1'").arg(QLatin1String(id)))
                .toLongLong();
        };
        return {QStringLiteral("INSERT INTO ProductosXCuenta (ID_ProductosXCuenta, ID_Comanda, Num_Cuenta, ID_Producto, "
                               "Precio_Venta, Precio_Original) VALUES (%1, %2, 1, 10, %3, %3); INSERT INTO Pago (ID_Pago, "
                               "ID_comanda, Num_Cuenta, ID_Tipo_Pago, Monto_Pago, Propina) VALUES (%4, %2, 1, 2, %5, 0);")
                    .arg(parameter("TERMINAL") * 10000000 + parameter("FOLIOPRODUCTOSX"))
                    .arg(order)
                    .arg(line)
                    .arg(parameter("FOLIOPAGO"))
                    .arg(paid),
                QStringLiteral("UPDATE Parametros SET Valor_Num = Valor_Num + 1 WHERE ID_Parametro IN ('FOLIOPRODUCTOSX', "
                               "'FOLIOPAGO');")};
    }
    // The same written into the terminal's file, statement by statement.
    void writeUnder(const QString& terminal, int order, const QString& line, const QString& paid) const {
        const auto [rows, folios] = writtenUnder(terminal, order, line, paid);
        TerminalFile file = TerminalFile::read(live(terminal));
        for (const QString& statement : (rows + u' ' + folios).split(u';', Qt::SkipEmptyParts)) file.exec(statement);
    }

    std::unique_ptr<TerminalShares> shares;
    QHash<QString, QByteArray> before;
    std::unique_ptr<testsupport::TerminalProcess> holder;   // a terminal that holds its file
};

const QStringList kQueued = {"!OFF |1,19|0", "!ON|1,19|0"};
// The end of a run that left terminals stopped on their old database: each "<name>: <why>".
QString held(const QStringList& terminals, const QString& day = QStringLiteral("01/02/2026")) {
    return "El fin de día del " + day + " quedó cerrado para las demás terminales, pero estas terminales no se "
           "atendieron y quedaron detenidas con su base de datos anterior (no se les avisó que continúen, para que no "
           "vendan en un día ya cerrado):\r\n" + terminals.join("\r\n") +
           "\r\nNo se perdió ninguna venta. Para atenderlas, vuelva a ejecutar el fin de día cuando la terminal esté "
           "disponible: ese fin de día solo las atiende (recoge e importa sus ventas, les da su base de datos nueva y les "
           "avisa que continúen), sin cerrar ningún día ni cambiar la fecha de trabajo; el día se cierra al ejecutarlo "
           "otra vez.";
}
// The same end of a run that served no terminal at all.
QString heldNoneServed(const QStringList& terminals) {
    return "El fin de día del 01/02/2026 quedó cerrado, pero no se atendió ninguna terminal: estas quedaron detenidas "
           "con su base de datos anterior (no se les avisó que continúen, para que no vendan en un día ya cerrado):\r\n" +
           terminals.join("\r\n") + "\r\n" + held({}).section("\r\n", -1);
}
// A later run's word on the terminals it served that an earlier run had left stopped.
QString heldServed(const QStringList& terminals) {
    return "Estas terminales, detenidas desde un fin de día anterior, ya se atendieron: sus ventas nuevas se importaron "
           "al día en que se hicieron, tienen su base de datos nueva y se les avisó que continúen:\r\n" +
           terminals.join("\r\n");
}
// The end of a run that served terminals left stopped alone, closing no day (`workDay` as shown).
QString servedAlone(const QStringList& terminals, const QString& workDay, const QStringList& still = {}) {
    return "Estas terminales, detenidas desde un fin de día anterior, ya se atendieron: sus ventas nuevas se importaron "
           "al día en que se hicieron, tienen la base de datos del día de trabajo " + workDay +
           " y se les avisó que continúen:\r\n" + terminals.join("\r\n") +
           (still.isEmpty() ? QString() : "\r\nEstas siguen detenidas:\r\n" + still.join("\r\n")) +
           "\r\nNo se cerró ningún día y la fecha de trabajo sigue siendo el " + workDay +
           ". Para cerrar el día, vuelva a ejecutar el fin de día.";
}
// A run's word on the orders, payments and sold lines it gave new numbers, each "<terminal>: comanda
// <old>, ahora <new>".
QString renumbered(const QStringList& sales) {
    return "Estas ventas llegaron con números que ya eran de otras ventas; no se perdió ni se duplicó ninguna venta: se "
           "importaron con números nuevos, con todo lo que su terminal registre de ellas (la terminal las sigue viendo "
           "con sus números hasta que recibe su base de datos nueva):\r\n" +
           sales.join("\r\n");
}
// A run's word on rows of `terminal` naming its order `order` that came in apart, with an order of their
// own, `now`, on the day `day` (as shown).
QString apart(const QString& terminal, int order, int now, const QString& day) {
    return QStringLiteral("%1: cuentas, renglones o pagos de la comanda %2, que no está en su base de datos ni es suya en "
                          "la base central, ahora comanda %3 del %4, aparte")
        .arg(terminal).arg(order).arg(now).arg(day);
}
// What the notice of a terminal refused for a sale changed by hand in the central database says to do.
QString changedAdvice(const QString& terminal) {
    return "La terminal " + terminal + " trae ventas que la base central ya tiene, pero cambiadas a mano en lo que la "
           "terminal no cambia (el día de una comanda, la cuenta de un pago): no se importaron, para no duplicarlas ni "
           "perder ese cambio. Para importarlas, deje esos registros de la base central como los trae la terminal y "
           "vuelva a ejecutar el fin de día.";
}
// The question of a run that serves the terminals left stopped alone (TERRAZA19, work date 02/02/2026).
const QString kServeAloneQuestion = QStringLiteral(
    "Estas terminales quedaron detenidas en un fin de día anterior: TERRAZA19.\r\nEste fin de día solo las atiende: "
    "recoge sus ventas, las importa al día en que se hicieron, les da la base de datos del día de trabajo 02/02/2026 y "
    "les avisa que continúen; no cierra ningún día ni cambia la fecha de trabajo (para cerrar el día, vuelva a ejecutar "
    "el fin de día después). Si no puede atender ninguna, cierra el día 02/02/2026 para las demás terminales.\r\n"
    "¿Desea continuar?");
const QString kNotImportedWhy = QStringLiteral(": no se importaron sus ventas (vea el aviso)");
const QString kUnreachable = QStringLiteral(": no se pudo llegar a su base de datos desde esta estación (No se encontró la ruta de acceso");
const QString kResumed = QStringLiteral(
    "El fin de día del 01/02/2026 quedó sin terminar: ahora se termina (la base de datos de las terminales y el aviso "
    "de continuar), sin volver a avanzar la fecha de trabajo.");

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

// Only the terminal named was imported and served; the other kept its file as it was, and stays
// stopped on it (no "!ON").
void expectOnly(EndOfDayTest& t, const char* imported, const QStringList& rows) {
    EXPECT_EQ(t.keys(), rows);
    EXPECT_EQ(t.workDate(), "02022026");
    EXPECT_EQ(t.queue(), QStringList({"!OFF |1,19|0", QString("!ON|%1|0").arg(QString(imported) == "CAJA01" ? 1 : 19)}));
    const QString other = QString::fromLatin1(imported) == "CAJA01" ? "TERRAZA19" : "CAJA01";
    EXPECT_TRUE(t.served(imported, QString::fromLatin1(imported) == "CAJA01" ? 1 : 19));
    EXPECT_TRUE(t.untouched(other));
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

// ---------------------------------------------------------------------------------------------
// Shares the run reaches but cannot use, and a share root that is not there.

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

// Stopped at each step as if the program were killed there, then run again: every row once, the
// work date one day on, the terminals served and told to go on.
// The rows of the run's two reconciliation tables once it has measured the terminals.
QStringList reconciliationOf(EndOfDayTest& t, bool snap = false) {
    QStringList reconciliation;
    t.run(EndOfDayTest::quick([&](RunStep s) {
        if (s != RunStep::Measured) return;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (snap && w->objectName() == "frmFinDia" && w->isVisible()) testsupport::snap(w, "frmFinDia");
        centraldb::DbConnection& c = data::Acceso_Datos().Conexion();
        QSqlQuery tables = c.select("SELECT relname FROM pg_class WHERE relname LIKE 'tmp_conciliacion%' AND "
                                    "pg_table_is_visible(oid) AND relkind = 'r' ORDER BY relname");
        while (tables.next()) {
            QSqlQuery rows = c.select(QStringLiteral("SELECT t::text FROM %1 t ORDER BY 1").arg(tables.value(0).toString()));
            while (rows.next()) reconciliation << rows.value(0).toString();
        }
    }));
    return reconciliation;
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


// The steps inside the replace of a terminal's live file, in order.
const QList<terminalfiles::ReplaceStep> kReplaceSteps = {terminalfiles::ReplaceStep::Locked, terminalfiles::ReplaceStep::Written,
                                                    terminalfiles::ReplaceStep::Committed};

// A sale as a terminal makes it: an order, and a line numbered from its FOLIOPRODUCTOSX, which
// then grows.
QStringList sale(int order) {
    return {QStringLiteral("INSERT INTO Comanda (ID_Comanda, Fecha_Trabajo) VALUES (%1, '02022026');").arg(order),
            QStringLiteral("INSERT INTO ProductosXCuenta (ID_ProductosXCuenta, ID_Comanda, Num_Cuenta, ID_Producto, "
                           "Precio_Venta, Precio_Original) SELECT 10000000 + Valor_Num, %1, 1, 10, 30, 30 FROM Parametros "
                           "WHERE ID_Parametro = 'FOLIOPRODUCTOSX';")
                .arg(order),
            QStringLiteral("UPDATE Parametros SET Valor_Num = Valor_Num + 1 WHERE ID_Parametro = 'FOLIOPRODUCTOSX';")};
}
// The sale in one transaction, for a terminal process.
QString saleStatement(int order) { return QStringLiteral("BEGIN; ") + sale(order).join(u' ') + QStringLiteral(" COMMIT;"); }
// The sale through a connection of its own.
void sell(const QString& file, int order) {
    for (const QString& statement : sale(order)) TerminalFile::read(file).exec(statement);
}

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
        "1002, ID_Tipo_Cortesia 1)");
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

// A bill, a line or a payment naming an order its terminal never brought (the order is CAJA01's, or
// nobody's) never joins that order: it comes in apart, under an order number of its own on the day
// closed (the terminal's file names no work day), and the run's notice says so, with that day.
TEST_F(EndOfDayTest, RowsNamingAnOrderThatIsNotTheirTerminalsComeInApartAndAreTold) {
    arrange();
    TerminalFile::read(live("TERRAZA19")).vendido(193, 501, 1, 20, "12").pago(703, 88000, 1, 1, "9");
    const QSet<QString> all = sales();
    run();
    EXPECT_EQ(boxes().texts(), QStringList({renumbered({apart("TERRAZA19", 501, -1, "01/02/2026"),
                                                        apart("TERRAZA19", 88000, -2, "01/02/2026")}),
                                            kDone}));
    EXPECT_EQ(row("SELECT string_agg(ID_Comanda::text, ',' ORDER BY ID_ProductosXCuenta) FROM ProductosXCuenta WHERE "
                  "ID_ProductosXCuenta IN (1001, 193)"),
              "-1,501");
    EXPECT_EQ(row("SELECT ID_comanda FROM Pago WHERE ID_Pago = 703"), "-2");
    EXPECT_EQ(row("SELECT string_agg(ID_Comanda || ' ' || Fecha_Trabajo || ' ' || Control, ',' ORDER BY ID_Comanda) FROM "
                  "Comanda WHERE ID_Comanda < 0"),
              "-2 01022026 0,-1 01022026 0");
    EXPECT_EQ(sorted(centralSales()).join(u'/').replace("número -2", "número 88000"), sorted(all).join(u'/'));
    expectDayTotals();
    expectNextDayClean();
}

// TERRAZA19's sale took order -1 the day before; its order row alone was then deleted by hand (its
// bill, line and payment still name -1). A day on which both terminals count from their own files,
// so that TERRAZA19's sale meets CAJA01's number again: the new sale takes a number below every
// number still named (-2), never joining the bill, line and payment left under -1.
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
    EXPECT_EQ(boxes().texts(),
              QStringList({renumbered({"TERRAZA19: comanda 99501, ahora -2", "TERRAZA19: pago 99501, ahora -2"}), kDone}));
    EXPECT_EQ(sorted(centralSales()), sorted(all));
    EXPECT_EQ(row("SELECT string_agg(ID_Comanda || ' ' || Fecha_Trabajo, ',' ORDER BY ID_Comanda) FROM Comanda WHERE "
                  "ID_Comanda < 0"),
              "-2 02022026");
    EXPECT_EQ(row("SELECT (SELECT COUNT(*) FROM Cuenta WHERE ID_Comanda = -1) || ' ' || (SELECT COUNT(*) FROM "
                  "ProductosXCuenta WHERE ID_Comanda = -1) || ' ' || (SELECT COUNT(*) FROM Pago WHERE ID_comanda = -1)"),
              "1 1 1");
    expectNextDayClean();
}

// CAJA01's sale 99500, deleted by hand from the central database, whole.
const char* const kSale99500Deleted =
    "DELETE FROM Comanda WHERE ID_Comanda = 99500; DELETE FROM Cuenta WHERE ID_Comanda = 99500; DELETE FROM "
    "ProductosXCuenta WHERE ID_Comanda = 99500; DELETE FROM Pago WHERE ID_comanda = 99500";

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
        qint64 payment;   // TERRAZA19's next payment number
    } cases[] = {
        {"the order row alone", "DELETE FROM Comanda WHERE ID_Comanda = 99500", 99501},
        {"the whole sale", kSale99500Deleted, 99500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        arrange();
        soldTheHighest();
        closeOutOfReach("TERRAZA19");
        exec(c.deleted);
        const QSet<QString> all = sales();
        boxes().clear();
        run();
        ASSERT_EQ(boxes().texts(), QStringList(servedAlone({"TERRAZA19 (ventas del 01/02/2026)"}, "02/02/2026")));
        EXPECT_EQ(fileParameter("TERRAZA19", "FOLIOCOMANDA"), 99501);
        EXPECT_EQ(fileParameter("TERRAZA19", "FOLIOPAGO"), c.payment);
        expectJudged(all);
        expectNextDayClean();
    }
}

// CAJA01's sale 99500 (its highest) is deleted by hand, whole, while TERRAZA19 is left stopped; served
// alone, TERRAZA19 gets next numbers past it, but sells under 99500 all the same (a terminal counting on
// its own). CAJA01, the sale still on its screen, adds a line and a payment of 44.44 under 99500 in its
// new file: in the close that brings TERRAZA19's sale, or after it (CAJA01 out of reach at that close,
// served alone later). CAJA01's rows never join TERRAZA19's sale: they come in apart, with an order of
// their own on the day of CAJA01's file, and the notice says so. Every sale is judged after every run.
TEST_F(EndOfDayTest, AWriteUnderASaleDeletedByHandWhoseNumberAnotherTerminalTookComesInApart) {
    for (const bool sameClose : {true, false}) {
        SCOPED_TRACE(sameClose ? "in the close that brings TERRAZA19's sale" : "in a run after it");
        arrange();
        soldTheHighest();
        closeOutOfReach("TERRAZA19");
        exec(kSale99500Deleted);
        QSet<QString> all = sales();
        boxes().clear();
        run();
        ASSERT_EQ(boxes().texts(), QStringList(servedAlone({"TERRAZA19 (ventas del 01/02/2026)"}, "02/02/2026")));
        EXPECT_EQ(fileParameter("TERRAZA19", "FOLIOCOMANDA"), 99501);
        expectJudged(all);

        TerminalFile::read(live("TERRAZA19")).comanda(99500, "02022026").cuenta(99500, 1, "60")
            .vendido(191000000, 99500, 1, 20, "60").pago(99500, 99500, 1, 1, "60");
        if (!sameClose) {
            all = sales();
            closeOutOfReach("CAJA01");
            expectJudged(all);
        }
        writeUnder("CAJA01", 99500, "27", "44.44");
        all = sales();
        boxes().clear();
        run();
        EXPECT_EQ(boxes().texts(),
                  QStringList({renumbered({apart("CAJA01", 99500, -1, "02/02/2026")}),
                               sameClose ? kDone : servedAlone({"CAJA01 (ventas del 02/02/2026)"}, "03/02/2026")}));
        expectJudged(all);
        EXPECT_EQ(row("SELECT string_agg(ID_comanda || ' ' || Monto_Pago, ',' ORDER BY ID_comanda) FROM Pago WHERE "
                      "Monto_Pago IN (44.44, 60)"),
                  "-1 44.4400,99500 60.0000");
        EXPECT_EQ(row("SELECT string_agg(ID_Comanda || ' ' || Precio_Venta, ',' ORDER BY ID_Comanda) FROM ProductosXCuenta "
                      "WHERE Precio_Venta IN (27, 60)"),
                  "-1 27.0000,99500 60.0000");
        EXPECT_EQ(row("SELECT string_agg(ID_Comanda || ' ' || Fecha_Trabajo, ',' ORDER BY ID_Comanda) FROM Comanda WHERE "
                      "ID_Comanda IN (-1, 99500)"),
                  "-1 02022026,99500 02022026");
        expectNextDayClean();
    }
}

// TERRAZA19's sale 99500 is still open when its file is collected (with CAJA01's own 99500 central, so
// that it takes a new number, or without). TERRAZA19 keeps it on its screen through three replaces of
// its file: what it writes under 99500 after the second and after the third comes in apart, each group
// with an order of its own on the day of the file that brought it (its money in that day's sales sheet
// and in the run's reconciliation), told with its number and day; the third's never joins the second's.
// Every sale is judged after every run.
TEST_F(EndOfDayTest, LateWritesAfterTwoAndThreeReplacesComeInApartEachOnItsFilesDay) {
    for (const bool clash : {true, false}) {
        SCOPED_TRACE(clash ? "its sale took a new number" : "its sale kept its number");
        arrange();
        if (clash) sold99500("CAJA01", 1005, 10, "45");
        openSale99500();
        for (int i = 0; i < 2; ++i) {
            const QSet<QString> all = sales();
            boxes().clear();
            run();
            ASSERT_TRUE(boxes().texts().endsWith(kDone)) << boxes().texts().join(" / ").toStdString();
            expectJudged(all);
        }
        const int first = clash ? -2 : -1;
        const struct {
            const char* line;
            const char* paid;
            int group;
            const char* day;
        } writes[] = {{"27", "33.33", first, "03/02/2026"}, {"28", "44.44", first - 1, "04/02/2026"}};
        for (const auto& w : writes) {
            SCOPED_TRACE(w.day);
            writeUnder("TERRAZA19", 99500, w.line, w.paid);
            const QSet<QString> all = sales();
            boxes().clear();
            run();
            EXPECT_EQ(boxes().texts(), QStringList({renumbered({apart("TERRAZA19", 99500, w.group, w.day)}), kDone}));
            expectJudged(all);
            EXPECT_EQ(row(QStringLiteral("SELECT SUM(Monto)::numeric(19,4) FROM Reporte_Ventas_Pagos('%1', '%1')").arg(w.day)),
                      QString(w.paid) + "00");
        }
        EXPECT_EQ(row("SELECT string_agg(p.ID_comanda || ' ' || p.Monto_Pago || ' ' || c.Fecha_Trabajo, ',' ORDER BY "
                      "p.Monto_Pago) FROM Pago p JOIN Comanda c ON c.ID_Comanda = p.ID_comanda WHERE p.Monto_Pago IN "
                      "(33.33, 44.44)"),
                  QStringLiteral("%1 33.3300 03022026,%2 44.4400 04022026").arg(first).arg(first - 1));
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
