// The fixture of the end-of-day runs on real terminal files in temporary shares, and what the runs'
// tests share: the day both terminals sold, the texts a run tells, the sales judged after every run.
// One run per test as a person meets it (answers to the boxes scripted), each checking the central
// rows, the work date, the command queue and the terminals' live files. After a case, unless a
// terminal's file needs mending by hand, the next day follows (expectNextDayClean): every terminal
// back on the work day's file and told to go on, every sale in once on its day, and the terminals'
// next sales taken by the close after.
#pragma once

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

namespace dayclosetest {

using dayclose::RunStep;
using dayclose::ValueForm;
using platform::MsgAnswer;
using testsupport::boxes;
using testsupport::TerminalFile;
using testsupport::TerminalShares;
using testsupport::fileBytes;

struct Killed {};

inline const QString kDone = QStringLiteral("Proceso terminado");

inline const QString kNotImported = QStringLiteral(
    "No se importaron las ventas de estas terminales; no se perdió ninguna: cada terminal las conserva en su base de "
    "datos y quedó detenida. Se importan al volver a ejecutar el fin de día, una vez corregido lo que dice su "
    "renglón:\r\n");

// Every order, bill, line, courtesy, tax, modifier and payment of both terminals' day.
inline const QStringList kAllKeys = {"Comanda 501 502 503", "Cuenta 501/1 502/1", "ProductosXCuenta 191 1001 1002",
                              "Cortesia 1002/1", "ImpuestosXCuenta 1001/1", "Modificador 1001/7", "Pago 701 702"};

inline const QStringList kCajaOnly = {"Comanda 501 503", "Cuenta 501/1", "ProductosXCuenta 1001 1002", "Cortesia 1002/1",
                               "ImpuestosXCuenta 1001/1", "Modificador 1001/7", "Pago 701"};

inline const QStringList kTerrazaOnly = {"Comanda 502", "Cuenta 502/1", "ProductosXCuenta 191", "Cortesia",
                                  "ImpuestosXCuenta", "Modificador", "Pago 702"};

inline const QStringList kNone = {"Comanda", "Cuenta", "ProductosXCuenta", "Cortesia", "ImpuestosXCuenta", "Modificador",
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
        // The parts of the day cover the whole day: the morning to noon, the afternoon after it.
        exec("INSERT INTO Seccion_dia (Nombre, Hora_inicio, Hora_Fin) VALUES ('MAÑANA', '2000-01-01 00:00:00', "
             "'2000-01-01 11:59:59'), ('TARDE', '2000-01-01 12:00:00', '2000-01-01 23:59:59')");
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

    // A close that imports the terminal's file but cannot replace it: its share goes out of reach as
    // CAJA01's file is replaced and is back after the run, the terminal left stopped on that file.
    void closeImportedNotServed(const QString& terminal) {
        dayclose::EndOfDayOptions options = quick();
        bool hidden = false;
        options.replacing = [&](const QString& name, terminalfiles::ReplaceStep step) {
            if (name != "CAJA01" || step != terminalfiles::ReplaceStep::Locked || hidden) return;
            hidden = true;
            hideShare(terminal);
        };
        run(options);
        showShare(terminal);
        EXPECT_TRUE(hidden);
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
    // brings them in apart (an order of their own on their file's day, opened when the first of its
    // lines with a void time was voided, else at the day's start, and a bill
    // for each bill number its lines and payments name or the file holds, its total what its lines not
    // voided charge: price, taxes and modifiers less courtesies).
    static QStringList salesIn(const std::function<QStringList(const QString&)>& rows, const QString& apartOn = QString()) {
        const auto exact = [](const QString& value, ValueForm form) {
            const dayclose::DayValue v = dayclose::readDayValue(value.isEmpty() ? QVariant() : QVariant(value), form);
            return v.null ? QStringLiteral("NULL") : v.ok() ? QString::fromUtf8(v.text) : QStringLiteral("?") + value;
        };
        // An exact amount in ten-thousandths, and back.
        const auto units = [](const QString& amount) {
            return amount == "NULL" ? qint64(0) : QString(amount).remove(u'.').toLongLong();
        };
        const auto amount = [](qint64 n) {
            return QStringLiteral("%1%2.%3").arg(n < 0 ? "-" : "").arg(std::abs(n) / 10000).arg(std::abs(n) % 10000, 4, 10, QChar(u'0'));
        };
        QMap<QString, QString> orders;
        QMap<QString, QStringList> parts;   // per order number
        QMap<QString, QMap<QString, qint64>> named;   // per order number, its bills named and what their lines charge
        QMap<QString, QMap<QString, QString>> bills;  // per order number, its bills held with their totals
        for (const QString& r : rows("SELECT CAST(ID_Comanda AS TEXT), Fecha_Trabajo, CAST(Fecha_Apertura AS TEXT) FROM Comanda")) {
            const QStringList c = r.split(u'|');
            orders.insert(c[0], QStringLiteral("comanda %1 %2").arg(c[1].trimmed(), exact(c[2], ValueForm::DateTime)));
        }
        for (const QString& r : rows("SELECT CAST(ID_Comanda AS TEXT), CAST(Num_Cuenta AS TEXT), CAST(Total AS TEXT) FROM Cuenta")) {
            const QStringList c = r.split(u'|');
            bills[c[0]].insert(c[1], exact(c[2], ValueForm::Amount));
        }
        QSet<QString> withLines;
        QMap<QString, QStringList> extras;   // per sold line
        QMap<QString, qint64> extraCharge;   // per sold line: taxes and modifiers less courtesies
        for (const QString& r : rows("SELECT CAST(ID_ProductosXCuenta AS TEXT), 'cortesia ' || ID_Tipo_Cortesia, CAST(Monto AS TEXT), "
                                     "NULL FROM Cortesia UNION ALL SELECT CAST(ID_ProductosXCuenta AS TEXT), 'impuesto ' || "
                                     "ID_Tipo_Impuesto, CAST(Monto_ImpuestosXCuenta AS TEXT), NULL FROM ImpuestosXCuenta UNION "
                                     "ALL SELECT CAST(ID_ProductosXCuenta AS TEXT), 'modificador ' || ID_Tipo_Modificador, "
                                     "CAST(Precio_Modificador AS TEXT), CAST(Impuesto_Modificador AS TEXT) FROM Modificador")) {
            const QStringList c = r.split(u'|');
            extras[c[0]] << c[1] + u' ' + exact(c[2], ValueForm::Amount) +
                                (c[1].startsWith("modificador") ? " impuesto " + exact(c[3], ValueForm::Amount) : QString());
            extraCharge[c[0]] += (c[1].startsWith("cortesia") ? -1 : 1) * units(exact(c[2], ValueForm::Amount));
        }
        QMap<QString, std::pair<qint64, QString>> voided;   // per order number, its lowest line with a void time
        for (const QString& r : rows("SELECT CAST(ID_Comanda AS TEXT), CAST(Num_Cuenta AS TEXT), CAST(ID_ProductosXCuenta AS "
                                     "TEXT), CAST(ID_Producto AS TEXT), CAST(Precio_Venta AS TEXT), CAST(ID_Tipo_Anulacion AS "
                                     "TEXT), CAST(Hora_Anulacion AS TEXT) FROM ProductosXCuenta")) {
            const QStringList c = r.split(u'|');
            if (!c[6].isEmpty() && (!voided.contains(c[0]) || c[2].toLongLong() < voided[c[0]].first)) {
                // As the central database shows a time: its fraction without trailing zeros.
                QString time = exact(c[6], ValueForm::DateTime);
                while (time.contains(u'.') && (time.endsWith(u'0') || time.endsWith(u'.'))) time.chop(1);
                voided[c[0]] = {c[2].toLongLong(), time};
            }
            QStringList line = extras.value(c[2]);
            line.sort();
            line.prepend(QStringLiteral("renglon %1 %2 producto %3 %4%5")
                             .arg(c[1], c[2], c[3], exact(c[4], ValueForm::Amount), c[5].isEmpty() ? "" : " anulado"));
            parts[c[0]] << line.join(QStringLiteral(", "));
            withLines.insert(c[0]);
            if (!c[1].isEmpty())
                named[c[0]][c[1]] += c[5].isEmpty() ? units(exact(c[4], ValueForm::Amount)) + extraCharge.value(c[2]) : 0;
        }
        for (const QString& r : rows("SELECT CAST(ID_comanda AS TEXT), CAST(Num_Cuenta AS TEXT), CAST(ID_Tipo_Pago AS TEXT), "
                                     "CAST(Monto_Pago AS TEXT), CAST(Propina AS TEXT) FROM Pago")) {
            const QStringList c = r.split(u'|');
            parts[c[0]] << QStringLiteral("pago cuenta %1 tipo %2 %3 propina %4")
                               .arg(c[1], c[2], exact(c[3], ValueForm::Amount), exact(c[4], ValueForm::Amount));
            if (!c[1].isEmpty()) named[c[0]][c[1]] += 0;
        }
        const QString withoutOrder =
            apartOn.isEmpty() ? QStringLiteral("sin comanda")
                              : QStringLiteral("comanda %1 %2-%3-%4 00:00:00")
                                    .arg(apartOn, apartOn.mid(4, 4), apartOn.mid(2, 2), apartOn.left(2));
        // Apart, every bill, held or named, totals what its lines charge.
        for (auto it = bills.cbegin(); it != bills.cend(); ++it)
            if (apartOn.isEmpty() || orders.contains(it.key()))
                for (auto bill = it->cbegin(); bill != it->cend(); ++bill)
                    parts[it.key()] << QStringLiteral("cuenta %1 %2").arg(bill.key(), bill.value());
            else
                for (auto bill = it->cbegin(); bill != it->cend(); ++bill) named[it.key()][bill.key()] += 0;
        if (!apartOn.isEmpty())
            for (auto it = named.cbegin(); it != named.cend(); ++it)
                if (!orders.contains(it.key()))
                    for (auto bill = it->cbegin(); bill != it->cend(); ++bill)
                        parts[it.key()] << QStringLiteral("cuenta %1 %2").arg(bill.key(), amount(bill.value()));
        QStringList out;
        QSet<QString> numbers(orders.keyBegin(), orders.keyEnd());
        for (auto it = parts.keyBegin(); it != parts.keyEnd(); ++it) numbers.insert(*it);
        for (const QString& order : std::as_const(numbers)) {
            QStringList sale = parts.value(order);
            sale.sort();
            // Apart, opened when its first line with a void time was voided, where one has it.
            const QString opened = !apartOn.isEmpty() && voided.contains(order)
                                       ? QStringLiteral("comanda %1 %2").arg(apartOn, voided[order].second)
                                       : withoutOrder;
            sale.prepend(orders.value(order, opened) +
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
    // Every report counts the day's sales, each once: the sales sheet's parts of the day add up to its
    // net sales and its bills per part are its bills (an order opened within no part, or recorded
    // without an opening time, in the row of its own that follows the parts); the sales
    // comparisons by employee (proComparacionVenta, of the employees the catalogue holds and of orders
    // without a waiter) hold the money of every line not voided; "Lista de pagos" every payment (with its bill); the
    // orders report every order that has a bill (it lists those) and every bill's total.
    // A sale on no day (its order deleted by hand) counts on none.
    void expectDayTotals() const {
        struct Day {
            qint64 orders = 0, lines = 0, lineUnits = 0, netUnits = 0, payments = 0, paymentUnits = 0;
            qint64 billed = 0, bills = 0, billUnits = 0, soldUnits = 0;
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
            if (sale.contains(" | cuenta ")) ++day.billed;
            for (const QString& part : std::as_const(parts)) {
                QStringList pieces = part.split(", ");
                const QStringList words = pieces.takeFirst().split(u' ');
                if (words[0] == "cuenta") {
                    ++day.bills;
                    day.billUnits += units(words[2]);
                } else if (words[0] == "pago") {
                    ++day.payments;
                    day.paymentUnits += units(words[5]);
                } else if (words[0] == "renglon") {
                    ++day.lines;
                    day.lineUnits += units(words[5]);
                    if (words.size() > 6) continue;   // voided
                    day.soldUnits += units(words[5]);
                    qint64 net = units(words[5]);
                    for (const QString& extra : std::as_const(pieces)) {
                        const QStringList e = extra.split(u' ');
                        if (e[0] == "modificador" && e[2] != "NULL" && e[4] != "NULL") net += units(e[2]) - units(e[4]);
                    }
                    day.netUnits += net;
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
            EXPECT_EQ(units(row(QStringLiteral("SELECT COALESCE(SUM(Venta_Seccion), 0)::numeric(19,4) FROM "
                                               "Reporte_Ventas('%1', '%1')").arg(shown))),
                      it->netUnits);
            EXPECT_EQ(row(QStringLiteral("SELECT SUM(Cuentas) FROM Invitados_X_SeccionDia('%1', '%1')").arg(shown)).toLongLong(),
                      it->bills);
            const auto counted = [](qint64 n, qint64 amount) {
                return QStringLiteral("%1 %2").arg(n).arg(double(amount) / 10000, 0, 'f', 4);
            };
            EXPECT_EQ(units(row(QStringLiteral("SELECT COALESCE(SUM(Precio_Venta), 0)::numeric(19,4) FROM "
                                               "proComparacionVenta('%1', '%1') WHERE ID_Empleado IS NULL OR ID_Empleado IN "
                                               "(SELECT ID_Empleado FROM Empleado)").arg(shown))),
                      it->soldUnits);
            const QString orders = QStringLiteral("SELECT ID_Comanda FROM Comanda WHERE Fecha_Trabajo = '%1'").arg(it.key());
            EXPECT_EQ(row(QStringLiteral("SELECT COUNT(*) || ' ' || COALESCE(SUM(Monto_Pago), 0)::numeric(19,4) FROM Cuenta "
                                         "JOIN Pago ON Cuenta.ID_Comanda = Pago.ID_Comanda AND Cuenta.Num_Cuenta = "
                                         "Pago.Num_Cuenta AND Cuenta.Control = Pago.Control WHERE Cuenta.ID_Comanda IN (%1)")
                              .arg(orders)),
                      counted(it->payments, it->paymentUnits));
            EXPECT_EQ(row(QStringLiteral("SELECT COUNT(DISTINCT Comanda.ID_Comanda) || ' ' || COALESCE(SUM(Total), "
                                         "0)::numeric(19,4) FROM Comanda JOIN Cuenta ON Comanda.ID_Comanda = "
                                         "Cuenta.ID_Comanda WHERE Comanda.ID_Comanda IN (%1)").arg(orders)),
                      counted(it->billed, it->billUnits));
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

inline const QStringList kQueued = {"!OFF |1,19|0", "!ON|1,19|0"};

// The end of a run that left terminals stopped on their old database: each "<name>: <why>".
inline QString held(const QStringList& terminals, const QString& day = QStringLiteral("01/02/2026")) {
    return "El fin de día del " + day + " quedó cerrado para las demás terminales, pero estas terminales no se "
           "atendieron y quedaron detenidas con su base de datos anterior (no se les avisó que continúen, para que no "
           "vendan en un día ya cerrado):\r\n" + terminals.join("\r\n") +
           "\r\nNo se perdió ninguna venta. Para atenderlas, vuelva a ejecutar el fin de día cuando la terminal esté "
           "disponible: ese fin de día solo las atiende (recoge e importa sus ventas, les da su base de datos nueva y les "
           "avisa que continúen), sin cerrar ningún día ni cambiar la fecha de trabajo; el día se cierra al ejecutarlo "
           "otra vez.";
}

// The same end of a run that served no terminal at all.
inline QString heldNoneServed(const QStringList& terminals) {
    return "El fin de día del 01/02/2026 quedó cerrado, pero no se atendió ninguna terminal: estas quedaron detenidas "
           "con su base de datos anterior (no se les avisó que continúen, para que no vendan en un día ya cerrado):\r\n" +
           terminals.join("\r\n") + "\r\n" + held({}).section("\r\n", -1);
}

// A later run's word on the terminals it served that an earlier run had left stopped.
inline QString heldServed(const QStringList& terminals) {
    return "Estas terminales, detenidas desde un fin de día anterior, ya se atendieron: sus ventas nuevas se importaron "
           "al día en que se hicieron, tienen su base de datos nueva y se les avisó que continúen:\r\n" +
           terminals.join("\r\n");
}

// The end of a run that served terminals left stopped alone, closing no day (`workDay` as shown).
inline QString servedAlone(const QStringList& terminals, const QString& workDay, const QStringList& still = {}) {
    return "Estas terminales, detenidas desde un fin de día anterior, ya se atendieron: sus ventas nuevas se importaron "
           "al día en que se hicieron, tienen la base de datos del día de trabajo " + workDay +
           " y se les avisó que continúen:\r\n" + terminals.join("\r\n") +
           (still.isEmpty() ? QString() : "\r\nEstas siguen detenidas:\r\n" + still.join("\r\n")) +
           "\r\nNo se cerró ningún día y la fecha de trabajo sigue siendo el " + workDay +
           ". Para cerrar el día, vuelva a ejecutar el fin de día.";
}

// A run's word on an order row deleted centrally alone that came back as its terminal has it.
inline QString orderBack(const QString& terminal, qint64 order) {
    return "Estos registros se corrigieron en la base central y la terminal también los cambió después; quedaron como "
           "los trae la terminal:\r\n" + terminal + ": Comanda (ID_Comanda " + QString::number(order) +
           "), borrado en la base central, vuelve con su venta como lo trae la terminal";
}

// The sales as a run leaves them when the order rows deleted alone under them come back as `order`.
inline QSet<QString> withOrderBack(const QSet<QString>& sales, const QString& order) {
    QSet<QString> back;
    for (QString sale : sales) back << sale.replace(QStringLiteral("sin comanda"), order);
    return back;
}

// A run's word on the orders, payments and sold lines it gave new numbers, each "<terminal>: comanda
// <old>, ahora <new>".
inline QString renumbered(const QStringList& sales) {
    return "Estas ventas llegaron con números que ya eran de otras ventas; no se perdió ni se duplicó ninguna venta: se "
           "importaron con números nuevos, con todo lo que su terminal registre de ellas (la terminal las sigue viendo "
           "con sus números hasta que recibe su base de datos nueva):\r\n" +
           sales.join("\r\n");
}

// A run's word on rows of `terminal` naming its order `order` that came in apart, with an order of their
// own, `now`, on the day `day` (as shown).
inline QString apart(const QString& terminal, int order, int now, const QString& day) {
    return QStringLiteral("%1: cuentas, renglones o pagos de la comanda %2, que no es una venta suya en la base central "
                          "(no está en su base de datos, o se borró entera en la base central), ahora comanda %3 del %4, "
                          "aparte")
        .arg(terminal).arg(order).arg(now).arg(day);
}

// What the notice of a terminal refused for a sale changed centrally (an order's day, a payment's or a
// line's bill) and not as imported in the terminal either, says to do.
inline QString changedAdvice(const QString& terminal) {
    return "La terminal " + terminal + " trae ventas que la base central tiene cambiadas (el día de una comanda, la "
           "cuenta de un pago o de un renglón) y que la terminal también cambió (o no quedó registrado cómo se "
           "importaron): no se sabe cuál vale, así que no se importaron, para no duplicarlas ni perder nada. Para "
           "importarlas sin perder nada: anote cómo está cada uno de esos registros en la base central y déjelo como "
           "lo trae la terminal (lo dice su renglón); vuelva a ejecutar el fin de día, que atiende a la terminal "
           "sola, sin cerrar ningún día; después vuelva a hacer en la base central los cambios anotados que sigan "
           "valiendo.";
}

// The question of a run that serves the terminals left stopped alone (TERRAZA19, work date 02/02/2026).
inline const QString kServeAloneQuestion = QStringLiteral(
    "Estas terminales quedaron detenidas en un fin de día anterior: TERRAZA19.\r\nEste fin de día solo las atiende: "
    "recoge sus ventas, las importa al día en que se hicieron, les da la base de datos del día de trabajo 02/02/2026 y "
    "les avisa que continúen; no cierra ningún día ni cambia la fecha de trabajo (para cerrar el día, vuelva a ejecutar "
    "el fin de día después). Si no puede atender ninguna, cierra el día 02/02/2026 para las demás terminales.\r\n"
    "¿Desea continuar?");

inline const QString kNotImportedWhy = QStringLiteral(": no se importaron sus ventas (vea el aviso)");

inline const QString kUnreachable = QStringLiteral(": no se pudo llegar a su base de datos desde esta estación (No se encontró la ruta de acceso");

inline const QString kResumed = QStringLiteral(
    "El fin de día del 01/02/2026 quedó sin terminar: ahora se termina (la base de datos de las terminales y el aviso "
    "de continuar), sin volver a avanzar la fecha de trabajo.");

// Only the terminal named was imported and served; the other kept its file as it was, and stays
// stopped on it (no "!ON").
inline void expectOnly(EndOfDayTest& t, const char* imported, const QStringList& rows) {
    EXPECT_EQ(t.keys(), rows);
    EXPECT_EQ(t.workDate(), "02022026");
    EXPECT_EQ(t.queue(), QStringList({"!OFF |1,19|0", QString("!ON|%1|0").arg(QString(imported) == "CAJA01" ? 1 : 19)}));
    const QString other = QString::fromLatin1(imported) == "CAJA01" ? "TERRAZA19" : "CAJA01";
    EXPECT_TRUE(t.served(imported, QString::fromLatin1(imported) == "CAJA01" ? 1 : 19));
    EXPECT_TRUE(t.untouched(other));
}

// The rows of the run's two reconciliation tables once it has measured the terminals.
inline QStringList reconciliationOf(EndOfDayTest& t, bool snap = false) {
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

// A sale as a terminal makes it: an order, and a line numbered from its FOLIOPRODUCTOSX, which
// then grows.
inline QStringList sale(int order) {
    return {QStringLiteral("INSERT INTO Comanda (ID_Comanda, Fecha_Trabajo) VALUES (%1, '02022026');").arg(order),
            QStringLiteral("INSERT INTO ProductosXCuenta (ID_ProductosXCuenta, ID_Comanda, Num_Cuenta, ID_Producto, "
                           "Precio_Venta, Precio_Original) SELECT 10000000 + Valor_Num, %1, 1, 10, 30, 30 FROM Parametros "
                           "WHERE ID_Parametro = 'FOLIOPRODUCTOSX';")
                .arg(order),
            QStringLiteral("UPDATE Parametros SET Valor_Num = Valor_Num + 1 WHERE ID_Parametro = 'FOLIOPRODUCTOSX';")};
}

// The sale through a connection of its own.
inline void sell(const QString& file, int order) {
    for (const QString& statement : sale(order)) TerminalFile::read(file).exec(statement);
}

// CAJA01's sale 99500, deleted by hand from the central database, whole.
inline const char* const kSale99500Deleted =
    "DELETE FROM Comanda WHERE ID_Comanda = 99500; DELETE FROM Cuenta WHERE ID_Comanda = 99500; DELETE FROM "
    "ProductosXCuenta WHERE ID_Comanda = 99500; DELETE FROM Pago WHERE ID_comanda = 99500";

// TERRAZA19's sale 502, deleted by hand from the central database, whole.
inline const char* const kSale502Deleted =
    "DELETE FROM Comanda WHERE ID_Comanda = 502; DELETE FROM Cuenta WHERE ID_Comanda = 502; DELETE FROM "
    "ProductosXCuenta WHERE ID_Comanda = 502; DELETE FROM Pago WHERE ID_comanda = 502";

}  // namespace dayclosetest
