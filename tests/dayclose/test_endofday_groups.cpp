// A group that comes in apart is a sale like any other for every report of its day: its order and bills
// are ordinary rows. The groups earlier versions left half made are made whole, and a
// damaged range of kept orders is not read.
#include "dayclose/EndOfDayTest.h"
#include "dayclose/NewNumbers.h"

namespace {

using namespace dayclosetest;
using dayclose::NewNumbers;

// CAJA01's sale 99500, deleted by hand from the central database, whole.
const char* const kSaleDeleted =
    "DELETE FROM Comanda WHERE ID_Comanda = 99500; DELETE FROM Cuenta WHERE ID_Comanda = 99500; DELETE FROM "
    "ProductosXCuenta WHERE ID_Comanda = 99500; DELETE FROM Pago WHERE ID_comanda = 99500";

// A day with groups apart: rows naming an order that is nobody's (TERRAZA19's 88000), or CAJA01's sale
// 99500 deleted by hand, the sale still on its screen (its new file). With a bill row in the file or
// none. The group's order carries what the sale its terminal brought said (opened and closed when it
// was, its waiter and table), else it was opened and closed when its first voided line with a time was
// voided, or at the start of its day, without a waiter; a bill its rows name, whether the file holds it
// or not, totals what its lines charge (not what the file's bill row says: 33 where its line is 27, 12
// where its lines charge 32.6897). On a site whose parts of the day cover its opening hours alone, an
// order opened at the start of its day is in no part: the sales sheet shows it in a row of its own; one
// whose voided line has a time is in the part of that time. After every finished run every sale is once
// on its day and every report counts each day's money (expectJudged), the parts of the day the whole day.
TEST_F(EndOfDayTest, AGroupApartIsAnOrdinarySaleInEveryReportOfItsDay) {
    const struct {
        const char* what;
        bool brought;
        bool bill;
        const char* order;   // the group's order: waiter, table, opened, closed, day
        const char* bills;   // its bills: number, total, paid, control
        bool openingHours = false;   // the parts of the day cover 07:00 to 23:59:59 only
        bool voidedAt = false;       // its voided line has a time (and so has a later line, voided earlier)
    } cases[] = {
        {"nobody's order, no bill", false, false, "NULL NULL 2026-02-01 00:00:00 2026-02-01 00:00:00 01022026", "1 32.6897 1 0"},
        {"nobody's order, its bill", false, true, "NULL NULL 2026-02-01 00:00:00 2026-02-01 00:00:00 01022026", "1 32.6897 0 0"},
        {"a sale deleted by hand, no bill", true, false, "1 1 2026-02-01 13:00:00 2026-02-01 14:00:00 02022026", "1 27.0000 1 0"},
        {"a sale deleted by hand, its bill", true, true, "1 1 2026-02-01 13:00:00 2026-02-01 14:00:00 02022026", "1 27.0000 0 0"},
        {"nobody's order, no bill, the parts of the day from 07:00 to 23:59:59 (the group's order in none)", false, false,
         "NULL NULL 2026-02-01 00:00:00 2026-02-01 00:00:00 01022026", "1 32.6897 1 0", true},
        {"nobody's order, its bill, the parts of the day from 07:00 to 23:59:59", false, true,
         "NULL NULL 2026-02-01 00:00:00 2026-02-01 00:00:00 01022026", "1 32.6897 0 0", true},
        {"nobody's order, no bill, its voided line voided at 13:30, the parts of the day from 07:00 to 23:59:59 (the "
         "group's order in the afternoon's)", false, false,
         "NULL NULL 2026-02-01 13:30:00.25 2026-02-01 13:30:00.25 01022026", "1 32.6897 1 0", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        arrange();
        exec(QStringLiteral("UPDATE Seccion_dia SET Hora_inicio = '2000-01-01 %1' WHERE Nombre = 'MAÑANA'")
                 .arg(c.openingHours ? "07:00:00" : "00:00:00"));
        QString group = "TERRAZA19", day = "01/02/2026";
        int number = 88000;
        if (c.brought) {
            sold99500("CAJA01", 1005, 10, "45");
            const QSet<QString> all = sales();
            run();
            ASSERT_EQ(boxes().texts(), QStringList(kDone));
            expectJudged(all);
                exec(kSaleDeleted);
            writeUnder("CAJA01", 99500, "27", "44.44");
            if (c.bill)
                TerminalFile::read(live("CAJA01"))
                    .exec("INSERT INTO Cuenta (ID_Comanda, Num_Cuenta, Pagada, Num_Impresiones, Total, Control) VALUES "
                          "(99500, 1, 0, 2, 33, 0)");
            group = "CAJA01";
            day = "02/02/2026";
            number = 99500;
        } else {
            // A line with a tax, a modifier and a courtesy, and a voided line: the bill charges 32.6897.
            TerminalFile f = TerminalFile::read(live("TERRAZA19"));
            f.vendido(193, 88000, 1, 20, "12").vendido(194, 88000, 1, 10, "8").pago(703, 88000, 1, 1, "9")
                .exec("UPDATE ProductosXCuenta SET ID_Tipo_Anulacion = 1 WHERE ID_ProductosXCuenta = 194")
                .exec("INSERT INTO ImpuestosXCuenta (ID_ProductosXCuenta, ID_Tipo_Impuesto, Monto_ImpuestosXCuenta) VALUES "
                      "(193, 1, 1.689655)")
                .exec("INSERT INTO Modificador (ID_ProductosXCuenta, ID_Tipo_Modificador, Precio_Modificador, "
                      "Impuesto_Modificador) VALUES (193, 7, 20, 2.7586)")
                .exec("INSERT INTO Cortesia (ID_ProductosXCuenta, ID_Tipo_Cortesia, Monto) VALUES (193, 1, 1)");
            if (c.bill) f.cuenta(88000, 1, "12").exec("UPDATE Cuenta SET Pagada = 0 WHERE ID_Comanda = 88000");
            // The first line with a time is the group's first row with one, whatever the times.
            if (c.voidedAt)
                f.vendido(195, 88000, 1, 10, "5")
                    .exec("UPDATE ProductosXCuenta SET Hora_Anulacion = '2026-02-01T13:30:00.250' WHERE ID_ProductosXCuenta = "
                          "194")
                    .exec("UPDATE ProductosXCuenta SET ID_Tipo_Anulacion = 1, Hora_Anulacion = '2026-02-01 09:00:00' WHERE "
                          "ID_ProductosXCuenta = 195");
        }
        QSet<QString> all;
        for (const QString& sale : sales())
            all.insert(QString(sale).replace("comanda 02022026 2026-02-02 00:00:00", "comanda 02022026 2026-02-01 13:00:00"));
        boxes().clear();
        run();
        EXPECT_EQ(boxes().texts(), QStringList({renumbered({apart(group, number, -1, day)}), kDone}));
        expectJudged(all);
        EXPECT_EQ(row("SELECT COALESCE(ID_Empleado::text, 'NULL') || ' ' || COALESCE(Num_Mesa::text, 'NULL') || ' ' || "
                      "Fecha_Apertura || ' ' || Fecha_Cierre || ' ' || Fecha_Trabajo FROM Comanda WHERE ID_Comanda = -1"),
                  c.order);
        EXPECT_EQ(row("SELECT string_agg(Num_Cuenta || ' ' || Total || ' ' || Pagada || ' ' || Control, ',') FROM Cuenta "
                      "WHERE ID_Comanda = -1"),
                  c.bills);
        // Outside the parts, the group's order shows in a row of its own on the sales sheet.
        EXPECT_EQ(row("SELECT COALESCE(string_agg(Invitados || ' ' || Cuentas, ','), 'none') FROM "
                      "Invitados_X_SeccionDia('01/02/2026', '01/02/2026') WHERE Nombre = '(FUERA DE LAS PARTES DEL DÍA)'"),
                  c.openingHours && !c.voidedAt ? "0 1" : "none");
        expectNextDayClean();
    }
}

// A group's bills total what its lines charge, whether its file holds the bill row or not, so that every
// report of its day agrees. TERRAZA19's sale 502 (bill 1, line 191 of 30, payment 702) is imported and
// deleted whole centrally; TERRAZA19 then writes line 193 of 15 under its bill and totals the bill 45.
// Its file read again (served alone, or by a close killed after its commit and finished elsewhere): the
// bill it changed comes back under the group with line 191, 45 as both lines charge (the payment, left
// as it was, stays deleted). Its next file bringing the line and the bill row: the group holds line 193
// alone, and its bill 15; that file read again once TERRAZA19 wrote line 194 of 10 and totalled the bill
// 55: 25, and the run names no correction of the site's in it.
TEST_F(EndOfDayTest, AGroupsBillsTotalWhatItsLinesChargeWhereverItsRowsCameFrom) {
    const char* const line193 = "INSERT INTO ProductosXCuenta (ID_ProductosXCuenta, ID_Comanda, Num_Cuenta, ID_Producto, "
                                "Precio_Venta, Precio_Original) VALUES (193, 502, 1, 20, 15, 15)";
    enum class Way { ServedAlone, Killed, NextFile, NextFileReadAgain };
    const struct {
        const char* what;
        Way way;
        const char* group;   // the group's bill and lines
    } cases[] = {
        {"its file read again when served alone", Way::ServedAlone,
         "cuenta 1 45.0000 | renglon 1 191 producto 10 30.0000 | renglon 1 193 producto 20 15.0000"},
        {"its file read again by a close finished elsewhere", Way::Killed,
         "cuenta 1 45.0000 | renglon 1 191 producto 10 30.0000 | renglon 1 193 producto 20 15.0000"},
        {"its next file", Way::NextFile, "cuenta 1 15.0000 | renglon 1 193 producto 20 15.0000"},
        {"its next file, read again by a close finished elsewhere after it wrote line 194 of 10 and totalled the bill 55",
         Way::NextFileReadAgain,
         "cuenta 1 25.0000 | renglon 1 193 producto 20 15.0000 | renglon 1 194 producto 10 10.0000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        arrange();
        QSet<QString> expected = sales();
        QString sale502;
        for (const QString& sale : std::as_const(expected))
            if (sale.contains("renglon 1 191 ")) sale502 = sale;
        const bool next = c.way == Way::NextFile || c.way == Way::NextFileReadAgain;
        const bool elsewhere = c.way == Way::Killed || c.way == Way::NextFileReadAgain;
        if (next)
            run();
        else if (c.way == Way::Killed)
            runKilledAt(RunStep::Committed);
        else
            closeImportedNotServed("TERRAZA19");
        exec(kSale502Deleted);
        TerminalFile file = TerminalFile::read(live("TERRAZA19"));
        file.exec(line193);
        file.exec(next ? "INSERT INTO Cuenta (ID_Comanda, Num_Cuenta, Pagada, Num_Impresiones, Total, "
                                           "Control) VALUES (502, 1, 0, 2, 45, 0)"
                       : "UPDATE Cuenta SET Total = 45 WHERE ID_Comanda = 502");
        if (c.way == Way::NextFileReadAgain) {
            // The group comes in with the next close, killed after its commit; TERRAZA19 goes on writing.
            runKilledAt(RunStep::Committed);
            TerminalFile::read(live("TERRAZA19"))
                .exec("INSERT INTO ProductosXCuenta (ID_ProductosXCuenta, ID_Comanda, Num_Cuenta, ID_Producto, Precio_Venta, "
                      "Precio_Original) VALUES (194, 502, 1, 10, 10, 10)")
                .exec("UPDATE Cuenta SET Total = 55 WHERE ID_Comanda = 502");
        }
        // The group: the sale's order as TERRAZA19 brought it, on the day of the file that brings the rows.
        expected.remove(sale502);
        QString head = sale502.section(" | ", 0, 0);
        if (next) head.replace("comanda 01022026 ", "comanda 02022026 ");
        expected.insert(head + " | " + c.group);
        boxes().clear();
        QTemporaryDir otherStation;
        if (elsewhere) atAnotherStation(otherStation);
        run();
        if (elsewhere) platform::programSettings()->setValue(QStringLiteral("Paths/DataFolder"), shares->data());
        const QStringList texts = boxes().texts();
        ASSERT_FALSE(texts.isEmpty());
        EXPECT_TRUE(texts.join(u' ').contains(apart("TERRAZA19", 502, -1, next ? "02/02/2026" : "01/02/2026")))
            << texts.join(" / ").toStdString();
        // The total the run gave the group's bill is no correction of the site's (read again, the bill
        // deleted centrally that the terminal changed is named).
        EXPECT_EQ(texts.join(u' ').contains("Cuenta (ID_Comanda -1, Num_Cuenta 1), borrado en la base central"), !next)
            << texts.join(" / ").toStdString();
        EXPECT_FALSE(texts.join(u' ').contains(QRegularExpression("Cuenta \\(ID_Comanda -1, Num_Cuenta 1\\)(?!, borrado)")))
            << texts.join(" / ").toStdString();
        EXPECT_EQ(texts.last(), c.way == Way::ServedAlone ? servedAlone({"TERRAZA19 (ventas del 01/02/2026)"}, "02/02/2026")
                                                          : kDone);
        expectJudged(expected);
        expectNextDayClean();
    }
}

// What is recorded of the terminals' imports and numbers rewritten as an earlier version would have
// left it: each kept numbers' text through `numbers`, each recorded row (COPY's text form, the
// terminal's id first) of each table through `row` (an empty one dropped).
void rewriteRecords(EndOfDayTest& t, const std::function<void(NewNumbers&)>& numbers,
                    const std::function<QString(const QString& table, const QString& line)>& row) {
    QSqlQuery q(t.db());
    q.exec("SELECT ID_Terminal, Tabla, Filas FROM Fin_Dia_Importado");
    QList<std::tuple<int, QString, QString>> rows;
    while (q.next()) rows.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString()});
    for (const auto& [id, table, text] : rows) {
        QString kept = QStringLiteral("");   // never NULL
        if (table.startsWith("Numeros_")) {
            NewNumbers recorded = NewNumbers::fromText(text.toUtf8());
            numbers(recorded);
            kept += QString::fromUtf8(recorded.text());
        } else {
            for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts))
                if (const QString written = row(table, line); !written.isEmpty()) kept += written + u'\n';
        }
        QSqlQuery update(t.db());
        update.prepare("UPDATE Fin_Dia_Importado SET Filas = ? WHERE ID_Terminal = ? AND Tabla = ?");
        update.addBindValue(kept);
        update.addBindValue(id);
        update.addBindValue(table);
        ASSERT_TRUE(update.exec());
    }
}

// The state the versions up to 41d41ad leave after a run that brought a group apart (TERRAZA19's rows
// naming nobody's order 88000, as new number -1): the group's rows under -1 with no order, its number
// kept as a "C" line alone, without the mark of a group and not among the orders the terminal brought.
// (A notice the run left to show says it in that version's words.)
void asThePreviousVersionLeftIt(EndOfDayTest& t) {
    t.exec("DELETE FROM Comanda WHERE ID_Comanda = -1; DELETE FROM Cuenta WHERE ID_Comanda = -1; UPDATE Fin_Dia_Aviso SET "
           "Texto = regexp_replace(Texto, ' del [0-9/]+, aparte', ', aparte', 'g')");
    rewriteRecords(
        t,
        [](NewNumbers& numbers) {
            numbers.apart.clear();
            numbers.brought.clear();
            numbers.owned.remove(-1);
        },
        [](const QString& table, const QString& line) {
            return table.endsWith("Comanda") && line.section(u'\t', 1, 1) == "-1" ? QString() : line;
        });
    ASSERT_EQ(t.row("SELECT COUNT(*) FROM Fin_Dia_Importado WHERE Filas ~ '(^|\\n)[AS]\\t'").toInt(), 0);
    ASSERT_EQ(t.row("SELECT COUNT(*) FROM Fin_Dia_Importado WHERE Tabla LIKE 'Numeros_%' AND Filas ~ '(^|\\n)C\\t88000\\t-1'")
                  .toInt(),
              1);
}

// The state versions 729a687 to b921206 leave after the same run: the group's order under -1 on its day,
// its number kept with the mark of a group, but the order without an opening or closing time (so
// recorded as imported too) and no bill for its rows; no order row its terminal brought kept with it.
void asB921206LeftIt(EndOfDayTest& t) {
    t.exec("UPDATE Comanda SET Fecha_Apertura = NULL, Fecha_Cierre = NULL WHERE ID_Comanda = -1; DELETE FROM Cuenta WHERE "
           "ID_Comanda = -1");
    rewriteRecords(
        t, [](NewNumbers& numbers) { numbers.brought.clear(); },
        [](const QString& table, const QString& line) {
            QStringList values = line.split(u'\t');
            if (values.value(1) != "-1") return line;
            if (!table.endsWith("Comanda")) return QString();
            values[5] = values[6] = "\\N";
            return values.join(u'\t');
        });
    ASSERT_EQ(t.row("SELECT COUNT(*) FROM Fin_Dia_Importado WHERE Tabla LIKE 'Numeros_%' AND Filas ~ '(^|\\n)A\\t88000\\t'")
                  .toInt(),
              1);
}

// An upgrade from an earlier version: its group apart (rows under -1 with no order, kept as a plain "C"
// line; or its order without times and bills) gets its order, times and bill on the day the last close
// closed, told once, in the first run after the upgrade, and its terminal is never refused for it:
// after a finished close (its file replaced), and after a close killed once its import was committed,
// its terminal writing more rows of the group into the file still unreplaced (the run that finishes
// collects it again).
TEST_F(EndOfDayTest, AnUpgradeCarriesTheEarlierVersionsGroupsApart) {
    const QString told = renumbered({apart("TERRAZA19", 88000, -1, "01/02/2026")});
    const struct {
        const char* what;
        void (*leave)(EndOfDayTest&);
        QString carried;   // what the first run after the upgrade tells of the group
        const char* opened;   // when the group's order was opened
    } versions[] = {
        {"up to 41d41ad", asThePreviousVersionLeftIt, apart("TERRAZA19", 88000, -1, "01/02/2026"), "2026-02-01 00:00:00"},
        {"729a687 to b921206, a line of the group voided at 13:30", asB921206LeftIt,
         "TERRAZA19: comanda -1, aparte del 01/02/2026, completada con sus horas y sus cuentas", "2026-02-01 13:30:00.25"},
    };
    for (const auto& version : versions)
    for (const bool killed : {false, true}) {
        SCOPED_TRACE(std::string(version.what) + (killed ? ", a close killed after its import" : ", a finished close"));
        arrange();
        const bool voided = QLatin1String(version.opened) != QLatin1String("2026-02-01 00:00:00");
        TerminalFile::read(live("TERRAZA19")).vendido(193, 88000, 1, 20, "12").pago(703, 88000, 1, 1, "9");
        if (voided)
            TerminalFile::read(live("TERRAZA19"))
                .vendido(194, 88000, 1, 10, "8")
                .exec("UPDATE ProductosXCuenta SET ID_Tipo_Anulacion = 1, Hora_Anulacion = '2026-02-01T13:30:00.250' WHERE "
                      "ID_ProductosXCuenta = 194");
        if (killed) {
            runKilledAt(RunStep::Committed);
        } else {
            run();
            ASSERT_EQ(boxes().texts(), QStringList({told, kDone}));
        }
        version.leave(*this);
        // The group's sale as the first run after the upgrade is to leave it: an ordinary order on the day
        // closed, opened when its voided line was voided or else at the day's start, with a bill for its
        // lines and payment (not as the version left it: no order, or one without times and bills).
        const QString carried = QStringLiteral("comanda 01022026 %1 | cuenta 1 12.0000 | pago cuenta 1 tipo 1 9.0000 "
                                               "propina 0.0000 | renglon 1 193 producto 20 12.0000")
                                    .arg(version.opened) +
                                (voided ? " | renglon 1 194 producto 10 8.0000 anulado" : "");
        QSet<QString> all;
        for (const QString& sale : sales())
            if (!sale.startsWith("sin comanda") && !sale.startsWith("comanda 01022026 NULL")) all.insert(sale);
        if (killed) {
            // TERRAZA19 goes on writing the group in its file the close did not replace (a file that names
            // no work day: its group is on the day the close imported it into).
            TerminalFile::read(live("TERRAZA19")).vendido(195, 88000, 1, 10, "5");
            all.clear();
            for (const QString& sale : sales())
                if (!sale.startsWith("sin comanda") && !sale.startsWith("comanda 01022026 NULL"))
                    all.insert(QString(sale).replace(QStringLiteral("comanda 02022026 %1").arg(voided ? version.opened : "2026-02-02 00:00:00"),
                                                     QStringLiteral("comanda 01022026 %1").arg(version.opened)));
        } else {
            all.insert(carried);
        }
        boxes().clear();
        run();
        const QStringList texts = boxes().texts();
        ASSERT_FALSE(texts.isEmpty());
        EXPECT_EQ(texts.last(), kDone);
        EXPECT_TRUE(texts.join(u' ').contains(version.carried)) << texts.join(" / ").toStdString();
        EXPECT_FALSE(texts.join(u' ').contains("no se importaron")) << texts.join(" / ").toStdString();
        expectJudged(all);
        EXPECT_EQ(row("SELECT Fecha_Trabajo || ' ' || Fecha_Apertura || ' ' || (SELECT string_agg(Num_Cuenta || ' ' || Total, "
                      "',') FROM Cuenta WHERE ID_Comanda = -1) FROM Comanda WHERE ID_Comanda = -1"),
                  QStringLiteral("01022026 %1 1 %2").arg(version.opened, killed ? "17.0000" : "12.0000"));
        // Told once: the run after says nothing of it.
        sellNext(activeTerminals(), true);
        boxes().clear();
        run();
        EXPECT_EQ(boxes().texts(), QStringList(kDone));
        expectNextDayClean();
    }
}

// A number kept as a plain "C" line whose order stands centrally (TERRAZA19's own sale 99500, renumbered
// -1 as CAJA01 sold its own 99500, with the range of the orders it brought not read) is, in doubt, the
// terminal's own sale, as it was read so far: nothing is made or told for it, and the next days follow.
TEST_F(EndOfDayTest, AKeptNumberWhoseOrderStandsStaysTheTerminalsOwnSale) {
    arrange();
    sold99500("CAJA01", 1005, 10, "45");
    sold99500("TERRAZA19", 192, 20, "60", 2);
    run();
    ASSERT_EQ(boxes().texts(),
              QStringList({renumbered({"TERRAZA19: comanda 99500, ahora -1", "TERRAZA19: pago 99500, ahora -1"}), kDone}));
    const QString numbers = row("SELECT Filas FROM Fin_Dia_Importado WHERE ID_Terminal = 19 AND Tabla = 'Numeros_Anteriores'");
    NewNumbers kept = NewNumbers::fromText(numbers.toUtf8());
    ASSERT_TRUE(kept.owned.remove(-1));
    exec(QStringLiteral("UPDATE Fin_Dia_Importado SET Filas = '%1' WHERE ID_Terminal = 19 AND Tabla = 'Numeros_Anteriores'")
             .arg(QString::fromUtf8(kept.text())));
    sellNext(activeTerminals(), true);
    const QSet<QString> all = sales();
    boxes().clear();
    run();
    EXPECT_EQ(boxes().texts(), QStringList(kDone));
    expectJudged(all);
    EXPECT_EQ(row("SELECT string_agg(ID_Comanda || ' ' || Fecha_Trabajo || ' ' || Fecha_Apertura, ',') FROM Comanda WHERE "
                  "ID_Comanda < 0"),
              "-1 01022026 2026-02-01 13:00:00");
    EXPECT_EQ(count("Cuenta", "ID_Comanda = -1"), 1);
    expectNextDayClean();
}

// The text kept of a terminal's numbers: its groups apart with their day and the order row their terminal
// brought, read back as written; a range of kept orders that runs backwards or is longer than any file's
// orders is damaged and not read; a "C" line whose new number is neither a kept order nor a group's is
// a group of the versions up to 41d41ad.
TEST(NewNumbersText, GroupsRangesAndThePreviousVersionsGroups) {
    NewNumbers n;
    n.orders = {{99500, -1}, {88000, -2}, {501, -3}};
    n.owned = {-1, -3, 7, 8, 9};
    n.apart = {{99500, "02022026"}};
    n.brought = {{99500, QByteArray("1\t99500\t1\t1\t0\t2026-02-01 13:00:00\t\\N\tM\\tX\t01022026\t0\t3")}};
    const NewNumbers back = NewNumbers::fromText(n.text());
    EXPECT_EQ(back.text(), n.text());
    EXPECT_EQ(back.brought, n.brought);
    EXPECT_EQ(back.unmarkedGroups(), (QMap<qint64, qint64>{{88000, -2}}));

    const struct {
        const char* range;
        qsizetype owned;
    } ranges[] = {
        {"T\t1\t3\n", 3},
        {"T\t5\t3\n", 0},
        {"T\t-999999\t0\n", 1000000},
        {"T\t1\t1000000\n", 1000000},
        {"T\t0\t1000000\n", 0},
        {"T\t-9223372036854775807\t9223372036854775807\n", 0},
    };
    for (const auto& r : ranges) {
        SCOPED_TRACE(r.range);
        EXPECT_EQ(NewNumbers::fromText(QByteArray(r.range) + "C\t4\t-4\n").owned.size(), r.owned);
    }
}

}  // namespace
