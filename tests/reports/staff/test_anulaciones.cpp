// The cancellations report: the lines of the period grouped by waiter and manager, the filters,
// the period across a month's end, and names the server does not find.
#include "ControlDay.h"

#include "forms/framework/IdListBox.h"
#include "grid/Grid.h"
#include "reports/staff/RepInfoAnulacion.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QToolButton>

namespace controltest {
namespace {

const QString kRita = "2|TACOS|CLIENTE SE RETIRO|GARCILASO MARISOL|13:00:00|MESA LUNA RITA|$50.00";
const QString kTomas = "1|REFRESCO|ERROR|ARREDONDO VELASCO LUCIA|09:15:00|QUIROGA IBARRA TOMAS|$22.00";
const QString kFebrero = "3|REFRESCO|CLIENTE SE RETIRO|GARCILASO MARISOL|20:00:00|QUIROGA IBARRA TOMAS|$20.00";

QString subtotal(const QString& empleado, const QString& gerente, const QString& monto) {
    return "|Anulaciones Totales para " + empleado + " por " + gerente + "|||||" + monto;
}

class AnulacionesTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        w = open<reports::RepInfoAnulacion>();
    }
    QStringList buscar(const QDate& desde, const QDate& hasta) { return sheet(searchPeriod(w, desde, hasta)->grid(), 11); }
    reports::RepInfoAnulacion* w = nullptr;
};

TEST_F(AnulacionesTest, LinesGroupedByWaiterAndManagerWithTheirSubtotals) {
    // Two identical cancellations are two lines.
    EXPECT_EQ(buscar(kDay, kDay), (QStringList{
                                      kRita,
                                      subtotal("MESA LUNA RITA", "GARCILASO MARISOL", "$50.00"),
                                      "",
                                      kTomas,
                                      kTomas,
                                      subtotal("QUIROGA IBARRA TOMAS", "ARREDONDO VELASCO LUCIA", "$44.00"),
                                  }));
    EXPECT_EQ(w->grid()->text(1, 9), "No. Cuenta");
    EXPECT_EQ(w->grid()->text(4, 3), QLocale().toString(kDay, QLocale::ShortFormat) + " - " +
                                         QLocale().toString(kDay, QLocale::ShortFormat));
    EXPECT_TRUE(w->grid()->isBold(7, 16));
    EXPECT_FALSE(w->grid()->isBold(7, 14));
    testsupport::snap(w, QStringLiteral("RepInfoAnulacion"));

    // From 28 February, across the month's end: the same waiter under two managers is two groups.
    const QStringList periodo = buscar(QDate(2007, 2, 28), kDay);
    EXPECT_EQ(periodo.mid(3), (QStringList{kTomas, kTomas, subtotal("QUIROGA IBARRA TOMAS", "ARREDONDO VELASCO LUCIA", "$44.00"),
                                           "", kFebrero, subtotal("QUIROGA IBARRA TOMAS", "GARCILASO MARISOL", "$20.00")}));

    // A waiter and a manager the database does not know: the line stays, under empty names.
    EXPECT_EQ(buscar(kDay.addDays(1), kDay.addDays(1)),
              (QStringList{"4|TACOS|ERROR||21:30:00||$50.00", "|Anulaciones Totales para  por |||||$50.00"}));

    // No lines, and a period whose end is before its start: the designed rows alone.
    EXPECT_TRUE(buscar(QDate(2007, 3, 20), QDate(2007, 3, 20)).isEmpty());
    EXPECT_TRUE(buscar(kDay, kDay.addDays(-1)).isEmpty());
    EXPECT_EQ(w->grid()->maxRows(), 10);
    EXPECT_EQ(tempTables(), 0);
    EXPECT_TRUE(takeBoxes().isEmpty());
}

TEST_F(AnulacionesTest, ReasonWaiterAndManagerFilters) {
    struct Case {
        QString razon, empleados, gerentes;
        QStringList rows;
    };
    const QString tomasPorMarisol = subtotal("QUIROGA IBARRA TOMAS", "GARCILASO MARISOL", "$20.00");
    const Case cases[] = {
        {"CLIENTE SE RETIRO", "", "", {kRita, subtotal("MESA LUNA RITA", "GARCILASO MARISOL", "$50.00"), "", kFebrero, tomasPorMarisol}},
        {"TODAS", "2", "3", {kFebrero, tomasPorMarisol}},
        {"ERROR", "4", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.razon + " / " + c.empleados + " / " + c.gerentes).toStdString());
        choose(w->cmbRazon, c.razon);
        ids(w->txtEmpleado, c.empleados);
        ids(w->txtGerente, c.gerentes);
        EXPECT_EQ(buscar(QDate(2007, 2, 28), kDay), c.rows);
    }

    // A list that is no list of ids: a message, and nothing read.
    ids(w->txtEmpleado, "2,");
    EXPECT_TRUE(buscar(kDay, kDay).isEmpty());
    EXPECT_EQ(takeBoxes().size(), 1);
    EXPECT_EQ(tempTables(), 0);
}

}  // namespace
}  // namespace controltest
