// The shared parts of report windows: the temporary-table guard, the work-date range condition,
// the catalogue combos' "TODOS" item and the row routines.
#include "data/ClsAdo.h"
#include "forms/framework/ReportData.h"
#include "forms/framework/ReportRows.h"
#include "centraldb/DbError.h"
#include "grid/Grid.h"
#include "support/ProgramDb.h"

#include <QComboBox>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <optional>

namespace {

using grid::GridCellType;

// Fixture for report parts, with a helper that checks this session's temporary tables.
class ReportPartsTest : public testsupport::ProgramDbTest {
protected:
    static bool exists(const QString& table) {
        // to_regclass gives NULL for a name that does not resolve, so a missing table counts 0.
        // Only relations in this session's own temporary schema are counted.
        QSqlQuery q = data::Acceso_Datos().Conexion().select(
            QStringLiteral("SELECT COUNT(*) FROM pg_class WHERE relnamespace = pg_my_temp_schema() AND oid = to_regclass('%1')")
                .arg(table));
        return q.next() && q.value(0).toInt() == 1;
    }
};

TEST_F(ReportPartsTest, TemporaryTablesHaveTheirOwnNamesAndGoOnEveryWayOut) {
    QString kept;
    {
        // Two guards with the same base name get different pg_temp names, so two reports cannot
        // share a table.
        forms::TempTable a(QStringLiteral("tmp_prueba")), b(QStringLiteral("tmp_prueba"));
        EXPECT_NE(a.name(), b.name());
        EXPECT_TRUE(a.name().startsWith("pg_temp.tmp_prueba_"));
        a.create(QStringLiteral("(n INTEGER)"));
        forms::ejecutar(QStringLiteral("INSERT INTO %1 VALUES (1)").arg(a.name()));
        a.create(QStringLiteral("(n INTEGER, m TEXT)"));   // made again: the old one is dropped first
        // A count of 0 shows the table was created anew: the row inserted before went with the
        // dropped one.
        EXPECT_EQ(forms::abrirConsulta(QStringLiteral("SELECT COUNT(*) FROM %1").arg(a.name()))->value(0).toInt(), 0);
        b.create(QStringLiteral("(n INTEGER)"));
        b.drop();
        EXPECT_FALSE(exists(b.name()));
        kept = a.name();
        EXPECT_TRUE(exists(kept));
    }
    // Leaving the block drops a's table through its destructor.
    EXPECT_FALSE(exists(kept));

    // A failure while the table exists: the table goes as the failure unwinds, and the failure's
    // own error stays readable for the translator.
    try {
        forms::TempTable t(QStringLiteral("tmp_prueba"));
        t.create(QStringLiteral("(n INTEGER)"));
        kept = t.name();
        // ejecutar throws DbException on the missing table, and t's destructor drops its table
        // while the exception unwinds.
        forms::ejecutar(QStringLiteral("SELECT * FROM tabla_que_no_existe"));
        ADD_FAILURE() << "the statement should fail";
    } catch (const centraldb::DbException&) {
        // Dropping the table during unwinding must not replace the connection's error list: its
        // first error still names the missing table.
        ASSERT_FALSE(data::Acceso_Datos().Conexion().errors().isEmpty());
        EXPECT_TRUE(data::Acceso_Datos().Conexion().errors().first().description.contains("tabla_que_no_existe"));
    }
    EXPECT_FALSE(exists(kept));
}

TEST_F(ReportPartsTest, WorkDateConditionTakesBothEndsAndIsServedByTheIndex) {
    // The rows straddle the year's end and the ends of January and February, so the range ends are
    // tested exactly.
    exec("INSERT INTO Comanda (ID_Comanda, Fecha_Trabajo) VALUES (1, '31122006'), (2, '01012007'),"
         " (3, '31012007'), (4, '01022007'), (5, '28022007'), (6, '01032007')");
    struct Case {
        QDate from, to;
        QString ids;
    };
    // A start after the end gives no rows rather than an error.
    const Case cases[] = {
        {{2007, 2, 1}, {2007, 2, 28}, "4,5"},        // a month, both ends included
        {{2006, 12, 31}, {2007, 1, 1}, "1,2"},       // over the year's end
        {{2007, 1, 31}, {2007, 1, 31}, "3"},         // one day
        {{2007, 3, 1}, {2007, 2, 1}, ""},            // a start after the end
        {{2006, 1, 1}, {2008, 1, 1}, "1,2,3,4,5,6"},
    };
    for (const Case& c : cases) {
        QStringList ids;
        const auto rs = forms::abrirConsulta(QStringLiteral("SELECT com.ID_Comanda FROM Comanda com WHERE %1 ORDER BY 1")
                                                 .arg(forms::workDateCondition(QStringLiteral("com.Fecha_Trabajo"), c.from, c.to)));
        for (; !rs->eof(); rs->moveNext()) ids << rs->value(0).toString();
        EXPECT_EQ(ids.join(u','), c.ids) << c.from.toString(Qt::ISODate).toStdString();
    }

    // With sequential scans off, the plan has to use ix_comanda_dia, which only happens if the
    // condition is one that index can serve.
    exec("SET enable_seqscan = off");
    QSqlQuery plan(db());
    ASSERT_TRUE(plan.exec(QStringLiteral("EXPLAIN SELECT * FROM Comanda WHERE %1")
                              .arg(forms::workDateCondition(QStringLiteral("Fecha_Trabajo"), {2007, 2, 1}, {2007, 2, 28}))));
    QString text;
    while (plan.next()) text += plan.value(0).toString() + u'\n';
    EXPECT_TRUE(text.contains("ix_comanda_dia")) << text.toStdString();
    // sqlDate quotes the date and writes it day first with two-digit day and month: 2007-03-05
    // gives '05/03/2007'.
    EXPECT_EQ(forms::sqlDate({2007, 3, 5}), "'05/03/2007'");
}

TEST(ReportCombos, OnlyTheExactAllItemFiltersNothing) {
    QComboBox combo;
    combo.addItem(QStringLiteral("todos"), 3);
    combo.addItem(QStringLiteral("TODOS"), 4);   // a catalogue entry of that very name
    combo.addItem(QStringLiteral("BEBIDAS"), 7);
    combo.addItem(QStringLiteral("TODOS"));      // the item the report appends
    const std::optional<int> expected[] = {3, std::nullopt, 7, std::nullopt};
    for (int i = 0; i < combo.count(); ++i) {
        combo.setCurrentIndex(i);
        EXPECT_EQ(forms::claveElegida(&combo, QStringLiteral("TODOS")), expected[i]) << i;
    }
}

TEST(ReportRows, AListedSectionWithItsTitleRowsTotalAndBlankRow) {
    grid::Grid grid;
    grid.setMaxCols(4);
    // The section is a title row, one row per entry and a TOTAL row, followed by a blank row, five
    // rows here. The total returned is unrounded: 1.5 + 1234.255 = 1235.755, while the cell shows
    // $1,235.76.
    const data::Money total = forms::AgregaSeccionListada(
        &grid, QStringLiteral("Pagos"),
        {{QStringLiteral("VALE"), *data::Money::parse("1.5")}, {QStringLiteral("TARJETA"), *data::Money::parse("1234.255")}});
    EXPECT_EQ(total.toString(), "1235.7550");
    ASSERT_EQ(grid.maxRows(), 5);
    EXPECT_EQ(grid.text(1, 1), "Pagos");
    EXPECT_TRUE(grid.isBold(1, 1));
    // By default the title spans to column 3; the later call passes 2.
    EXPECT_EQ(grid.spanAt(1, 1).col2, 3);
    EXPECT_EQ(grid.text(1, 2), "VALE");
    EXPECT_TRUE(grid.isBold(1, 2));
    EXPECT_EQ(grid.cellType(1, 2), GridCellType::StaticText);
    EXPECT_EQ(grid.text(2, 3), "$1,234.26");
    // The cell value is rounded to two decimals as well, so 1234.255 gives 1234.26.
    EXPECT_EQ(grid.value(2, 3), "1234.26");
    EXPECT_TRUE(grid.isLocked(2, 3));
    EXPECT_EQ(grid.text(1, 4), "TOTAL");
    EXPECT_EQ(grid.text(2, 4), "$1,235.76");
    // Only the TOTAL amount gets a dashed top border, not the entry amounts above it.
    EXPECT_EQ(grid.borderStyle(2, 4, grid::BorderTop), grid::GridBorderStyle::Dash);
    EXPECT_EQ(grid.borderStyle(2, 3, grid::BorderTop), grid::GridBorderStyle::None);
    EXPECT_TRUE(grid.text(1, 5).isEmpty());

    // Counts: whole numbers, the title over two columns; no entry gives a TOTAL of 0.
    forms::AgregaSeccionListada(&grid, QStringLiteral("Cuentas"), {}, forms::AmountCell::Number, 2);
    // Appended after the blank row 5, the empty section takes rows 6 and 7, with a TOTAL of 0 in a
    // Number cell.
    EXPECT_EQ(grid.spanAt(1, 6).col2, 2);
    EXPECT_EQ(grid.text(1, 7), "TOTAL");
    EXPECT_EQ(grid.text(2, 7), "0");
    EXPECT_EQ(grid.cellType(2, 7), GridCellType::Number);

    // Hours and shares: two decimals, hours with the thousands separator, shares with "%".
    forms::writeAmount(&grid, 3, 7, *data::Money::parse("1234.5678"), forms::AmountCell::Decimal);
    forms::writeAmount(&grid, 4, 7, *data::Money::parse("99.8004"), forms::AmountCell::Percent);
    EXPECT_EQ(grid.text(3, 7), "1,234.57");
    EXPECT_EQ(grid.text(4, 7), "99.80%");
    EXPECT_EQ(grid.value(4, 7), "99.80");
}

}  // namespace
