// The rules under the end of day: the work date's advance, the forms of the values read from a
// terminal, the day tables as the import knows them, and the folios.
#include "data/ClsAdo.h"
#include "dayclose/DayTables.h"
#include "dayclose/DayValues.h"
#include "dayclose/EndOfDay.h"
#include "dayclose/WorkDate.h"
#include "support/ProgramDb.h"

#include <QHash>
#include <QSqlQuery>
#include <gtest/gtest.h>

using dayclose::ValueForm;

namespace {

// Covers month ends, year end, and February in leap years, including 1900, which is not a leap
// year, and 2000, which is. "31042026" parses and advances to 01052026.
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
    // Refusals cover empty, too short, too long, separated, lettered and inner-space texts. The
    // next line shows that surrounding spaces are trimmed.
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
    // A null QVariant typed as QString, so the value is null yet still has a type.
    const QVariant null{QMetaType::fromType<QString>()};
    // Amounts round to four places, half away from zero: 12.34565 gives 12.3457 and -0.00004 gives
    // 0.0000. 999999999999999.99995 rounds up to 1e15 and is refused, while 999999999999999.875
    // fits. Flag reads -1 as 1 and null as 0. DateTime takes "T" or a space, fills in missing
    // seconds or time, and drops a trailing newline, which WorkDate refuses.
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
        // The form goes into the trace as its integer value.
        SCOPED_TRACE(c.value.toString().toStdString() + " " + std::to_string(int(c.form)));
        const dayclose::DayValue v = dayclose::readDayValue(c.value, c.form);
        const QString expected = QString::fromUtf8(c.expected);
        // A leading "!" marks an expected refusal, so only the start of the problem text is
        // compared.
        if (expected.startsWith(u'!')) {
            EXPECT_TRUE(v.problem.startsWith(expected.mid(1))) << v.problem.toStdString();
        } else {
            // An accepted value has an empty problem, and is compared as "NULL" or as its exact
            // text.
            EXPECT_EQ(v.problem, "");
            EXPECT_EQ(v.null ? QStringLiteral("NULL") : QString::fromUtf8(v.text), expected);
        }
        // The staging's quick way writes the same COPY text, or leaves the value to readDayValue
        // (always a refused one); so does its way for ASCII texts.
        QByteArray copied;
        // The full-path COPY text is the reference that the quick way must match byte for byte.
        dayclose::appendCopyText(copied, v);
        QByteArray quick;
        // When the quick way declines it must leave the buffer empty. Only values readDayValue
        // accepts may take it.
        if (dayclose::appendExactText(quick, c.value, c.form)) {
            EXPECT_TRUE(v.ok());
            EXPECT_EQ(quick, copied);
        } else {
            EXPECT_TRUE(quick.isEmpty());
        }
        const QString text = c.value.toString();
        // For a non-null QString made only of ASCII characters 1 to 127, the Latin-1 view overload
        // must agree with the QVariant overload, whether by writing the same bytes or by declining
        // too.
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
    // Each of these common values must be accepted by the quick path, not fall back to
    // readDayValue.
    for (const auto& [value, form] : common) {
        QByteArray row;
        EXPECT_TRUE(dayclose::appendExactText(row, value, form)) << value.toString().toStdString();
    }
}

// The day tables as the import knows them are the central tables: the same columns, the key
// columns the primary key, every other column open to NULL, and the types of their forms.
class DayTablesTest : public testsupport::DbTest {};

TEST_F(DayTablesTest, TheImportKnowsTheCentralDayTablesAsTheyAre) {
    // Flag shares smallint with Int16, Text is citext, and WorkDate is a fixed-width character
    // column.
    const QHash<ValueForm, QString> types = {
        {ValueForm::Int16, "smallint"}, {ValueForm::Int32, "integer"}, {ValueForm::Int64, "bigint"},
        {ValueForm::Amount, "numeric"}, {ValueForm::Flag, "smallint"}, {ValueForm::Text, "citext"},
        {ValueForm::DateTime, "timestamp without time zone"}, {ValueForm::WorkDate, "character"},
    };
    for (const dayclose::DayTable& t : dayclose::kDayTables) {
        SCOPED_TRACE(t.name);
        QStringList expected, keys;
        for (const dayclose::DayColumn& c : t.columns) {
            // Key columns must be NOT NULL, which information_schema reports as "NO", and every
            // other column must report "YES".
            const bool key = c.role == dayclose::ColumnRole::Key;
            expected << QStringLiteral("%1 %2 %3").arg(QString::fromLatin1(c.name).toLower(), types[c.form],
                                                       key ? "NO" : "YES");
            if (key) keys << QString::fromLatin1(c.name).toLower();
        }
        QStringList central;
        QSqlQuery q(db());
        // citext is an extension type, so information_schema reports it as USER-DEFINED and its
        // name has to come from udt_name. Table names are lowered because PostgreSQL folds
        // unquoted identifiers to lower case.
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT column_name, CASE WHEN data_type = 'USER-DEFINED' THEN udt_name "
                                          "ELSE data_type END, is_nullable FROM information_schema.columns "
                                          "WHERE table_schema = current_schema() AND table_name = lower('%1') "
                                          "ORDER BY ordinal_position").arg(t.name)));
        while (q.next()) central << QStringLiteral("%1 %2 %3").arg(q.value(0).toString(), q.value(1).toString(),
                                                                   q.value(2).toString());
        EXPECT_EQ(central, expected);
        QStringList primary;
        // Primary key columns come back in table column order (attnum), so the expected keys must
        // be declared in the same order as the table's columns.
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT a.attname FROM pg_index i JOIN pg_attribute a ON a.attrelid = "
                                          "i.indrelid AND a.attnum = ANY(i.indkey) WHERE i.indisprimary AND "
                                          "i.indrelid = lower('%1')::regclass ORDER BY a.attnum").arg(t.name)));
        while (q.next()) primary << q.value(0).toString();
        EXPECT_EQ(primary, keys);
    }
}

class FolioTest : public testsupport::ProgramDbTest {};

// Cases run in order against one database: the second case's rows stay until the third deletes
// them. Each folio is one above the highest ID, or 1 when no ID is positive, so with 1500 and 7
// the order folio is 1501.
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
        // An empty `rows` runs no SQL, so the first case checks the folios on an empty database.
        if (*c.rows) exec(c.rows);
        // Recomputes both folios on the program's own connection before the Parametros rows are
        // read back.
        dayclose::resetFolios(data::Acceso_Datos().Conexion());
        EXPECT_EQ(scalar("SELECT Valor_Num FROM Parametros WHERE ID_Parametro = 'FOLIOPAGO'").toString(), c.pago);
        EXPECT_EQ(scalar("SELECT Valor_Num FROM Parametros WHERE ID_Parametro = 'FOLIOCOMANDA'").toString(), c.comanda);
    }
}

}  // namespace
