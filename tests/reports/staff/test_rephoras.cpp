// The labour-hours detail: the entries of a period row by row, the department filter, an empty
// period, and the time corrections typed into the grid (good and bad values).
#include "LabourDays.h"

#include "grid/Grid.h"
#include "reports/staff/RepHoras.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QPointer>
#include <QTest>
#include <QToolButton>

namespace labourtest {
namespace {

class RepHorasTest : public LabourTest {
protected:
    reports::RepHoras* buscar(const QDate& desde, const QDate& hasta, const QString& departamento = "TODAS") {
        if (!w) w = open<reports::RepHoras>();
        choose(w->cmbCategoria, departamento);
        return searchPeriod(w, desde, hasta);
    }
    QString entrada(int id) const {
        return table(QStringLiteral("SELECT to_char(Hora_Inicio, 'YYYY-MM-DD HH24:MI:SS'), "
                                    "to_char(Hora_Final, 'YYYY-MM-DD HH24:MI:SS') FROM HorasXEmpleado WHERE ID_Entrada = %1")
                         .arg(id)).value(0);
    }
    reports::RepHoras* w = nullptr;
};

TEST_F(RepHorasTest, TheEntriesOfAPeriodRowByRow) {
    buscar(kDia1, kDia2);
    const QString periodo = QLocale().toString(kDia1, QLocale::ShortFormat) + " - " +
                            QLocale().toString(kDia2, QLocale::ShortFormat);
    EXPECT_EQ(sheet(w->grid(), 1).mid(0, 7),
              (QStringList{"|||DETALLE DE HORAS", "|||" + periodo, "", "", "",
                           "Entrada|Empleado|Departamento|Hora Entrada|Hora Salida|Costo/Hora|Num Horas|Costo Total|"
                           "% Horas Trabajo|% Costo Nomina",
                           ""}));
    // 1080 minutes and 960.00 of cost in the period; an entry without end, minutes or cost shows
    // nothing there and 0 in its figures.
    EXPECT_EQ(sheet(w->grid(), 8),
              (QStringList{
                  "101|LOPEZ RUIZ ANA|COCINA|08:00:00|12:00:00|$60.00|4.00|$240.00|22.22%|25.00%",
                  "102|LOPEZ RUIZ ANA|COCINA|13:00:00|15:00:00|$60.00|2.00|$120.00|11.11%|12.50%",
                  "103|PEREZ SOLIS JUAN|SERVICIO|09:00:00|17:00:00|$50.00|8.00|$400.00|44.44%|41.67%",
                  "104|PEREZ SOLIS JUAN|SERVICIO|10:00:00||$40.00|0.00|$0.00|0.00%|0.00%",
                  "105|PEREZ SOLIS JUAN|LIMPIEZA|18:00:00|18:00:00|$30.00|0.00|$0.00|0.00%|0.00%",
                  "106|PEREZ SOLIS JUAN|SERVICIO|09:00:00|13:00:00|$50.00|4.00|$200.00|22.22%|20.83%",
              }));
    EXPECT_TRUE(takeBoxes().isEmpty());
    EXPECT_EQ(w->grid()->value(7, 13), "4.00");
    testsupport::snap(w, QStringLiteral("RepHoras"));

    // One department: its shares of its own totals. The inactive department is not offered.
    EXPECT_EQ(w->cmbCategoria->findText("LIMPIEZA"), -1);
    buscar(kDia1, kDia2, "SERVICIO");
    EXPECT_EQ(sheet(w->grid(), 8),
              (QStringList{
                  "103|PEREZ SOLIS JUAN|SERVICIO|09:00:00|17:00:00|$50.00|8.00|$400.00|66.67%|66.67%",
                  "104|PEREZ SOLIS JUAN|SERVICIO|10:00:00||$40.00|0.00|$0.00|0.00%|0.00%",
                  "106|PEREZ SOLIS JUAN|SERVICIO|09:00:00|13:00:00|$50.00|4.00|$200.00|33.33%|33.33%",
              }));

    // The first of April alone, across the month's end: its entries only.
    buscar(kDia2, kDia2);
    EXPECT_EQ(column(w->grid(), 1).mid(7), (QStringList{"104", "105", "106"}));
}

TEST_F(RepHorasTest, APeriodWithoutEntriesShowsTheTitlesAndSaysSo) {
    for (const auto& [desde, hasta] : {std::pair{QDate(2007, 5, 2), QDate(2007, 5, 2)}, std::pair{kDia2, kDia1}}) {
        buscar(desde, hasta);
        EXPECT_EQ(w->grid()->maxRows(), 7);
        EXPECT_EQ(w->grid()->text(4, 2), QLocale().toString(desde, QLocale::ShortFormat) + " - " +
                                             QLocale().toString(hasta, QLocale::ShortFormat));
        ASSERT_EQ(testsupport::boxes().shown().size(), 1);
        EXPECT_EQ(testsupport::boxes().shown().first().text, "No hay registros");
        EXPECT_EQ(testsupport::boxes().shown().first().title, "Servidor Kavro");
        takeBoxes();
    }
}

TEST_F(RepHorasTest, ATimeTypedIntoAnEntryIsWrittenAloneWithItsSeconds) {
    buscar(kDia1, kDia2);
    grid::Grid* g = w->grid();
    const int row = 11;   // entry 104: started at 10:00, no end yet
    ASSERT_EQ(g->text(1, row), "104");
    struct Case {
        const char* name;
        int col;
        QString typed;
        QString stored;     // start|end of entry 104 afterwards
        QString shown;      // the cell afterwards
        bool warned;
    };
    const Case cases[] = {
        {"start keeps its date and the seconds typed", 4, "7:45:30", "2007-04-01 07:45:30|", "07:45:30", false},
        {"an end never stored takes the start's date", 5, "19:00", "2007-04-01 07:45:30|2007-04-01 19:00:00",
         "19:00:00", false},
        {"no time of day", 4, "25:61", "2007-04-01 07:45:30|2007-04-01 19:00:00", "07:45:30", true},
        {"the stored date stays on a second change", 5, "8:15 PM", "2007-04-01 07:45:30|2007-04-01 20:15:00",
         "20:15:00", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doubleClickCell(g, 1, 1);   // closed again: the next double click opens the time for typing
        EXPECT_TRUE(g->protect());
        doubleClickCell(g, c.col, row);
        EXPECT_FALSE(g->protect());
        typeCell(g, c.col, row, c.typed);
        EXPECT_EQ(entrada(104), c.stored);
        EXPECT_EQ(g->text(c.col, row), c.shown);
        EXPECT_EQ(takeBoxes().size(), c.warned ? 1 : 0);
        // The grid was read again and the edited cell is the current one.
        EXPECT_EQ(g->activeCol(), c.col);
        EXPECT_EQ(g->activeRow(), row);
        EXPECT_EQ(g->text(1, 8), "101");
    }
    EXPECT_EQ(entrada(103), "2007-03-31 09:00:00|2007-03-31 17:00:00");   // no other entry changed

    // A time still being typed when the user turns to another window is written as it stands.
    doubleClickCell(g, 1, 1);
    doubleClickCell(g, 4, 10);
    typeCellOpen(g, 4, 10, "9:30");
    auto* other = new QWidget;
    other->setAttribute(Qt::WA_DeleteOnClose);
    main->showChild(other);
    main->activate(other);
    wintest::settle();
    EXPECT_EQ(entrada(103), "2007-03-31 09:30:00|2007-03-31 17:00:00");
}

TEST_F(RepHorasTest, ACorrectedTimeWorksTheMinutesAndTheCostOutAgain) {
    // ALBERTO in CAJA, where he has no cost per hour, 10:00-12:00 with a cost of an earlier rate.
    exec("INSERT INTO HorasXEmpleado (ID_Entrada, Id_Empleado, ID_Departamento, Fecha_Trabajo, Hora_Inicio,"
         " Hora_Final, Minutos, Costo) VALUES (108, 4, 4, '01042007', '2007-04-01 10:00', '2007-04-01 12:00', 120, 99)");
    buscar(kDia1, kDia2);
    grid::Grid* g = w->grid();
    ASSERT_EQ(column(g, 1).mid(7), (QStringList{"101", "102", "103", "104", "105", "106", "108"}));

    struct Case {
        const char* name;
        int row, col;
        QString typed;
        QString stored;   // Minutos|Costo afterwards
        QString hours, cost;   // as the row shows them (empty: not checked)
    };
    const Case cases[] = {
        {"an earlier end at 50 an hour", 10, 5, "15:30", "390|325.0000", "6.50", "$325.00"},
        {"whole minutes, the seconds dropped", 12, 5, "20:45:59", "165|82.5000", "2.75", "$82.50"},
        {"a start of an entry still without its end", 11, 4, "9:00", "|", "0.00", "$0.00"},
        {"no cost per hour in the department", 14, 4, "11:00", "60|", "1.00", "$0.00"},
        {"the missing end, at 40 an hour", 11, 5, "23:00", "840|560.0000", "14.00", "$560.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString entrada = g->text(1, c.row);
        doubleClickCell(g, 1, 1);
        doubleClickCell(g, c.col, c.row);
        typeCell(g, c.col, c.row, c.typed);
        EXPECT_TRUE(takeBoxes().isEmpty());
        EXPECT_EQ(table("SELECT Minutos::text, Costo::text FROM HorasXEmpleado WHERE ID_Entrada = " + entrada).value(0),
                  c.stored);
        if (!c.hours.isEmpty()) {
            EXPECT_EQ(g->text(7, c.row), c.hours);
            EXPECT_EQ(g->text(8, c.row), c.cost);
        }
    }
}

TEST_F(RepHorasTest, AMissingTimeTakesItsDateFromTheEntrysOtherTime) {
    // Corrections are typed days after the entries (today is not their date): JUAN 2 in SERVICIO,
    // 50 an hour, entries of today, yesterday and the day before.
    exec("INSERT INTO HorasXEmpleado (ID_Entrada, Id_Empleado, ID_Departamento, Fecha_Trabajo, Hora_Inicio, Hora_Final)"
         " SELECT e.id, 2, 2, to_char(CURRENT_DATE - e.dia, 'DDMMYYYY'), CURRENT_DATE - e.dia + e.inicio,"
         " CURRENT_DATE - e.dia + e.fin FROM (VALUES"
         " (110, 0, TIME '07:30', NULL::TIME), (111, 1, TIME '07:30', NULL), (112, 2, TIME '22:00', NULL),"
         " (113, 1, NULL, TIME '15:30'), (114, 1, NULL, TIME '06:00'), (115, 0, NULL, NULL)) AS e(id, dia, inicio, fin)");
    const QDate hoy = QDate::currentDate();
    const auto dia = [&](int atras, const char* hora) {
        return hoy.addDays(-atras).toString(Qt::ISODate) + " " + hora;
    };
    buscar(kDia1, hoy);
    grid::Grid* g = w->grid();

    struct Case {
        const char* name;
        int entrada, col;
        QString typed;
        QString stored;   // start|end|Minutos|Costo afterwards
    };
    const Case cases[] = {
        {"an end on the start's day", 110, 5, "15:30", dia(0, "07:30:00|") + dia(0, "15:30:00|480|400.0000")},
        {"yesterday's end, typed the next morning", 111, 5, "15:30",
         dia(1, "07:30:00|") + dia(1, "15:30:00|480|400.0000")},
        {"a night shift ends the next day", 112, 5, "6:00", dia(2, "22:00:00|") + dia(1, "06:00:00|480|400.0000")},
        {"a missing start on the end's day", 113, 4, "7:30", dia(1, "07:30:00|") + dia(1, "15:30:00|480|400.0000")},
        {"a night shift started the day before", 114, 4, "22:00",
         dia(2, "22:00:00|") + dia(1, "06:00:00|480|400.0000")},
        {"neither time: today", 115, 5, "15:30", "|" + dia(0, "15:30:00||")},
        {"then its start on the end's day", 115, 4, "7:30", dia(0, "07:30:00|") + dia(0, "15:30:00|480|400.0000")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int row = int(column(g, 1).indexOf(QString::number(c.entrada))) + 1;
        ASSERT_GT(row, 7);
        doubleClickCell(g, 1, 1);
        doubleClickCell(g, c.col, row);
        typeCell(g, c.col, row, c.typed);
        EXPECT_TRUE(takeBoxes().isEmpty());
        EXPECT_EQ(table(QStringLiteral("SELECT to_char(Hora_Inicio, 'YYYY-MM-DD HH24:MI:SS'),"
                                       " to_char(Hora_Final, 'YYYY-MM-DD HH24:MI:SS'), Minutos::text, Costo::text"
                                       " FROM HorasXEmpleado WHERE ID_Entrada = %1")
                            .arg(c.entrada))
                      .value(0),
                  c.stored);
    }
    EXPECT_EQ(g->text(7, int(column(g, 1).indexOf("112")) + 1), "8.00");   // the row shows it too
}

TEST_F(RepHorasTest, EscDropsATimeBeingTypedAndASecondEscClosesTheWindow) {
    buscar(kDia1, kDia2);
    grid::Grid* g = w->grid();
    const QStringList before = table("SELECT * FROM HorasXEmpleado ORDER BY ID_Entrada");
    const QStringList shown = sheet(g, 1);
    const QPointer<reports::RepHoras> window = w;
    doubleClickCell(g, 5, 10);
    QWidget* editor = typeCellOpen(g, 5, 10, "15:3");   // 17:00 of entry 103, half retyped
    key(editor, Qt::Key_Escape);
    wintest::settle();
    // The typing only: nothing written, the search still on the sheet, the window open.
    ASSERT_FALSE(window.isNull());
    EXPECT_EQ(table("SELECT * FROM HorasXEmpleado ORDER BY ID_Entrada"), before);
    EXPECT_EQ(sheet(g, 1), shown);
    EXPECT_EQ(g->text(5, 10), "17:00:00");
    EXPECT_TRUE(takeBoxes().isEmpty());

    key(g, Qt::Key_Escape);
    wintest::settle();
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(table("SELECT * FROM HorasXEmpleado ORDER BY ID_Entrada"), before);
}

TEST_F(RepHorasTest, OtherEditsWriteNothing) {
    buscar(kDia1, kDia2);
    grid::Grid* g = w->grid();
    const QStringList before = table("SELECT * FROM HorasXEmpleado ORDER BY ID_Entrada");

    // Protected until a time is double-clicked: typing into a time changes nothing.
    typeCell(g, 4, 8, "11:11");
    EXPECT_EQ(g->text(4, 8), "08:00:00");

    // A time emptied in its cell is no time: told, nothing written, the stored time shown again.
    doubleClickCell(g, 5, 8);
    gridKey(g, Qt::Key_F2);
    QWidget* editor = QApplication::focusWidget();
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_Delete);
    QTest::keyClick(editor, Qt::Key_Return);
    wintest::settle();
    EXPECT_EQ(takeBoxes().size(), 1);
    EXPECT_EQ(g->text(5, 8), "12:00:00");

    // Opened for typing: other columns and the title rows are not written back.
    typeCell(g, 2, 8, "OTRO");
    typeCell(g, 8, 9, "99");
    typeCell(g, 4, 6, "10:00");

    // A double click elsewhere closes the grid again.
    doubleClickCell(g, 2, 9);
    EXPECT_TRUE(g->protect());
    EXPECT_EQ(table("SELECT * FROM HorasXEmpleado ORDER BY ID_Entrada"), before);
}

}  // namespace
}  // namespace labourtest
