// Promotions: rules written by their own key from the row states, the group combo cells, a new
// promotion's defaults and checks, and the delete that takes the rules along.
#include "support/GridInput.h"
#include "support/WindowTest.h"

#include "forms/framework/LinkGrids.h"
#include "grid/Grid.h"
#include "platform/MessageBox.h"
#include "rules/OpPromociones.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace rules;

namespace {

// Fixture for the promotion window: SetUp seeds three promotional groups and one gift group,
// promocion and regla insert rows straight into the tables, and rules reads every stored rule back
// as one pipe-joined line in key order.
class PromocionesTest : public wintest::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // BEBIDAS gets key 5 while it sorts first by name, so a "5" written beside a chosen
        // BEBIDAS can only come from the stored key, not from a row or list position.
        for (auto [id, name] : {std::pair{1, "CERVEZAS"}, std::pair{2, "POSTRES"}, std::pair{5, "BEBIDAS"}})
            rows().insert("Grupo_Promocional", {{"ID_Grupo_Promocional", id}, {"Nombre_Gpo_Promocional", name}});
        rows().insert("Grupo_Obsequios", {{"ID_Grupo_Obsequio", 1}, {"Nombre_Gpo_Obsequio", "CERVEZA DE REGALO"}});
    }
    void promocion(int id, const char* name) {
        // Each seeded promotion has type "M" and the same fixed validity window; only key and name
        // vary.
        rows().insert("Promocion", {{"ID_Promocion", id}, {"Nombre_Promocion", name}, {"Tipo_Promocion", "M"},
                                    {"Fecha_Inicio_Promocion", QDate(2024, 1, 1)},
                                    {"Fecha_Fin_Promocion", QDate(2035, 12, 31)}});
    }
    // The group and gift come as QVariant so a rule without one can be stored as NULL. CantMaxima,
    // CantObsequios and Descuento are left out, so they read back empty.
    void regla(int id, int promocion, QVariant minimo, QVariant grupo, QVariant obsequio) {
        rows().insert("Detalle_Promocion", {{"ID_Detalle_Promocion", id}, {"ID_Promocion", promocion},
                                            {"CantMinima", minimo}, {"ID_Grupo_Promocional", grupo},
                                            {"ID_Grupo_Obsequios", obsequio}});
    }
    // The seven fields are, in order, promotion, minimum, maximum, gifts, discount, group and
    // gift. For example, rule 10 after its group is changed to BEBIDAS reads "1|2||||5|1".
    QStringList rules() const {
        // NULL shows as an empty text.
        return table(QStringLiteral(
            "SELECT format('%s|%s|%s|%s|%s|%s|%s', ID_Promocion, CantMinima, CantMaxima, CantObsequios, Descuento, "
            "ID_Grupo_Promocional, ID_Grupo_Obsequios) FROM Detalle_Promocion ORDER BY ID_Detalle_Promocion"));
    }
    // True while the window's Formas reports edit mode; a finished or refused save is told apart
    // by this.
    bool editing(forms::RecordForm* w) { return w->formas().Edicion(); }
};

// Rules 10 and 11 belong to promotion 1 and rule 12 to promotion 2, so the save must touch only
// the shown promotion's rows.
TEST_F(PromocionesTest, RulesAreWrittenByTheirOwnKeyFromTheRowStates) {
    promocion(1, "2X1");
    promocion(2, "POSTRE GRATIS");
    regla(10, 1, 2, 1, 1);
    regla(11, 1, 1, 2, QVariant());
    regla(12, 2, 5, 2, 1);
    // The window opens on promotion 1: column 8 lists the groups of rules 10 and 11 only, while
    // the group combo lists all three names sorted.
    auto* w = open<OpPromociones>();
    auto* g = w->sprDetalle;
    EXPECT_EQ(column(g, 8), (QStringList{"CERVEZAS", "POSTRES"}));
    EXPECT_EQ(w->reglas()->comboNames(), (QStringList{"BEBIDAS", "CERVEZAS", "POSTRES"}));

    // F6 enters edit mode; tab 1 holds the rule grid.
    key(w->TxtNombre, Qt::Key_F6);
    w->sstFolder->setCurrentIndex(1);
    // Choosing a group marks the loaded row modified and puts the group's key beside it.
    wintest::chooseCell(g, 8, 1, QStringLiteral("BEBIDAS"));
    // Column 7 is the hidden key column the choice fills, here BEBIDAS's key 5.
    EXPECT_EQ(g->text(7, 1), "5");
    EXPECT_EQ(w->reglas()->state(1), "M");
    // Deleting a loaded rule only hides its row and marks it "B", so the save still has its key to
    // delete by.
    clickCell(g, 3, 2);
    gridKey(g, Qt::Key_Delete);
    EXPECT_TRUE(g->isRowHidden(2));
    EXPECT_EQ(w->reglas()->state(2), "B");
    // Insert appends row 3 as "N"; minimum 3 and the gift group are set, and no group is chosen.
    gridKey(g, Qt::Key_Insert);
    typeCell(g, 3, 3, QStringLiteral("3"));
    wintest::chooseCell(g, 10, 3, QStringLiteral("CERVEZA DE REGALO"));
    EXPECT_EQ(w->reglas()->state(3), "N");
    gridKey(g, Qt::Key_Insert);   // added and dropped before the save: nothing to write
    clickCell(g, 3, 4);
    gridKey(g, Qt::Key_Delete);
    // Three rows remain: the never-saved fourth row is dropped outright, while the deleted loaded
    // row stays hidden.
    EXPECT_EQ(g->maxRows(), 3);
    testsupport::snap(w, QStringLiteral("promociones_detalle"));
    // F5 while the discount is still being typed saves it too.
    QTest::keyClick(typeCellOpen(g, 6, 3, QStringLiteral("12.5")), Qt::Key_F5);
    wintest::settle();
    EXPECT_TRUE(takeBoxes().isEmpty());
    EXPECT_FALSE(editing(w));
    // After the save, rule 10 has group 5, rule 11 is gone, rule 12 of promotion 2 is untouched,
    // and the new rule comes last by key with minimum 3, discount 12.50 (stored with two
    // decimals), no group and gift 1.
    const QStringList stored{"1|2||||5|1", "2|5||||2|1", "1|3|||12.50||1"};
    EXPECT_EQ(rules(), stored);
    // The changed rule keeps key 10, so modified rows are updated in place.
    EXPECT_EQ(scalar("SELECT ID_Detalle_Promocion FROM Detalle_Promocion WHERE CantMinima=2").toInt(), 10);
    // Column 11 of each of the two rows left reads a single space after the save.
    EXPECT_EQ(column(g, 11), (QStringList{" ", " "}));

    // Saving again without touching the grid writes nothing more.
    key(w->TxtNombre, Qt::Key_F6);
    // A save with every row state clear leaves the stored rules exactly as before.
    key(w->TxtNombre, Qt::Key_F5);
    EXPECT_EQ(rules(), stored);
}

// The new record starts with both dates today, an empty grid and the first tab. The checks run in
// order: name, then type with focus on cmbTipo, then a final date before the initial one with
// focus on dtpInicio. No row is written until all of them pass.
TEST_F(PromocionesTest, NewPromotionStartsTodayAndIsCheckedBeforeItIsWritten) {
    auto* w = open<OpPromociones>();
    key(w->TxtNombre, Qt::Key_Insert);
    const QDate hoy = QDate::currentDate();
    EXPECT_EQ(w->dtpInicio->date(), hoy);
    EXPECT_EQ(w->dtpFinal->date(), hoy);
    EXPECT_EQ(w->sprDetalle->maxRows(), 0);
    EXPECT_EQ(w->sstFolder->currentIndex(), 0);
    key(w->TxtNombre, Qt::Key_F5);
    EXPECT_EQ(takeBoxes(), QStringList{"Falta el campo de Nombre"});
    type(w->TxtNombre, QStringLiteral("happy hour"));
    key(w->TxtNombre, Qt::Key_F5);
    EXPECT_EQ(takeBoxes(), QStringList{"Falta el campo de Tipo"});
    EXPECT_TRUE(w->cmbTipo->hasFocus());
    choose(w->cmbTipo, QStringLiteral("Rango"));
    // One day before the initial date, so only the date check can fail here.
    w->dtpFinal->setDate(hoy.addDays(-1));
    key(w->TxtNombre, Qt::Key_F5);
    EXPECT_EQ(takeBoxes(), QStringList{"La fecha final no puede ser menor a la inicial"});
    EXPECT_TRUE(w->dtpInicio->hasFocus());
    EXPECT_EQ(count("Promocion"), 0);

    w->dtpFinal->setDate(hoy);
    testsupport::snap(w, QStringLiteral("promociones_generales"));
    w->sstFolder->setCurrentIndex(1);
    gridKey(w->sprDetalle, Qt::Key_Insert);
    wintest::chooseCell(w->sprDetalle, 8, 1, QStringLiteral("POSTRES"));
    key(w->TxtNombre, Qt::Key_F5);
    EXPECT_TRUE(takeBoxes().isEmpty());
    // The key the save gives appears in txtId; the rule row names it as its promotion.
    const QString id = w->txtId->text();
    ASSERT_FALSE(id.isEmpty());
    // The name is stored upper case, "Rango" is stored as "R", CantMesa stays NULL and Activo is 0
    // when nothing was ticked.
    EXPECT_EQ(table("SELECT Nombre_Promocion, Tipo_Promocion, CantMesa IS NULL, Activo, "
                    "Fecha_Inicio_Promocion::date = CURRENT_DATE, Fecha_Fin_Promocion::date = CURRENT_DATE FROM Promocion"),
              QStringList{"HAPPY HOUR|R|true|0|true|true"});
    EXPECT_EQ(rules(), QStringList{id + "|||||2|"});
}

// The validity dates are typed as in the reports: a click, the digits; F5 while the year is still
// being typed saves the date typed; Esc (Cancelar) drops a half-typed date.
TEST_F(PromocionesTest, TypedValidityDatesAreSavedByF5) {
    promocion(1, "2X1");
    auto* w = open<OpPromociones>();
    key(w->TxtNombre, Qt::Key_F6);
    ASSERT_TRUE(editing(w));
    // Clicks 4 pixels in from the right edge of the line edit, at half its height, then sends the
    // digits to the date box.
    const auto typeInto = [](QDateEdit* box, const QString& digits) {
        auto* text = box->findChild<QLineEdit*>();
        QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(text->width() - 4, text->height() / 2));
        QTest::keyClicks(box, digits);
    };
    EXPECT_TRUE(w->dtpInicio->displayFormat().contains("yyyy"));
    // "03122026" fills day, month and year: 3, 12, 2026.
    typeInto(w->dtpInicio, QStringLiteral("03122026"));
    EXPECT_EQ(w->dtpInicio->date(), QDate(2026, 12, 3));
    // Only "27" of the year is typed when F5 comes, and the stored final date is 2027-12-31.
    typeInto(w->dtpFinal, QStringLiteral("311227"));   // a two-digit year, not ended
    key(w->dtpFinal, Qt::Key_F5);
    EXPECT_TRUE(takeBoxes().isEmpty());
    EXPECT_FALSE(editing(w));
    EXPECT_EQ(table("SELECT Fecha_Inicio_Promocion::date, Fecha_Fin_Promocion::date FROM Promocion"),
              QStringList{"2026-12-03|2027-12-31"});

    // A date that cannot be stops the save with a message; Esc drops what was typed.
    key(w->TxtNombre, Qt::Key_F6);
    // Day 31 with month 02 can't be a date, so F5 shows one box starting with the quoted text and
    // the window stays in edit mode.
    typeInto(w->dtpFinal, QStringLiteral("310228"));
    key(w->dtpFinal, Qt::Key_F5);
    const QStringList boxes = takeBoxes();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith("La fecha \"")) << boxes[0].toStdString();
    EXPECT_TRUE(editing(w));
    // "0101" is left half-typed; Esc cancels the edit, and the box returns to the stored
    // 2027-12-31 in both its date and its text.
    typeInto(w->dtpFinal, QStringLiteral("0101"));
    key(w->dtpFinal, Qt::Key_Escape);
    wintest::settle();
    EXPECT_FALSE(editing(w));
    EXPECT_EQ(w->dtpFinal->date(), QDate(2027, 12, 31));
    EXPECT_TRUE(w->dtpFinal->findChild<QLineEdit*>()->text().endsWith("2027"));
    EXPECT_TRUE(takeBoxes().isEmpty());
    EXPECT_EQ(table("SELECT Fecha_Fin_Promocion::date FROM Promocion"), QStringList{"2027-12-31"});
}

// The sold line is set to promotion 2, so that promotion is in use while promotion 1 is not.
TEST_F(PromocionesTest, DeletingAPromotionTakesItsRulesOrLeavesEverything) {
    promocion(1, "2X1");
    promocion(2, "POSTRE GRATIS");
    regla(10, 1, 2, 1, 1);
    regla(11, 2, 5, 2, 1);
    rows().vendido(1, 1, 8);
    exec("UPDATE ProductosXCuenta SET ID_Promocion=2");
    auto* w = open<OpPromociones>();
    // End moves to the last promotion, key 2; the queued Yes answers the delete question.
    key(w->TxtNombre, Qt::Key_End);
    testsupport::boxes().queue(platform::MsgAnswer::Yes);
    key(w->TxtNombre, Qt::Key_Delete);
    // value(1) is the second box shown, the refusal after the answered question; both rules stay.
    EXPECT_EQ(takeBoxes().value(1), "No se puede borrar este registro por estar en uso en la tabla ProductosXCuenta");
    EXPECT_EQ(count("Detalle_Promocion"), 2);

    // Home moves back to promotion 1, whose delete removes its rule 10 with it.
    key(w->TxtNombre, Qt::Key_Home);
    testsupport::boxes().queue(platform::MsgAnswer::Yes);
    key(w->TxtNombre, Qt::Key_Delete);
    // Drains the boxes of this delete so none is left over.
    takeBoxes();
    EXPECT_EQ(table("SELECT ID_Promocion FROM Promocion"), QStringList{"2"});
    EXPECT_EQ(table("SELECT ID_Detalle_Promocion FROM Detalle_Promocion"), QStringList{"11"});
    // After the delete the window shows promotion 2, and its grid holds rule 11 with minimum 5.
    EXPECT_EQ(column(w->sprDetalle, 3), QStringList{"5"});
}

TEST_F(PromocionesTest, TheRuleGridShowsItsHeadingsAndLargestValuesWhole) {
    // Eight-digit counts, the largest discount and group names of 25 letters: every heading and
    // cell shows whole at the window's size, and so does what is typed or chosen in a new rule.
    rows().insert("Grupo_Promocional", {{"ID_Grupo_Promocional", 7}, {"Nombre_Gpo_Promocional", "BEBIDAS MEZCLADAS MAÑANAS"}});
    rows().insert("Grupo_Obsequios", {{"ID_Grupo_Obsequio", 2}, {"Nombre_Gpo_Obsequio", "MOJITO O MARGARITA GRANDE"}});
    promocion(1, "2X1");
    regla(10, 1, 99999999, 1, 1);
    // Fills the three other numeric columns with their largest values, next to the eight-digit
    // minimum set by regla.
    exec("UPDATE Detalle_Promocion SET CantMaxima = 99999999, CantObsequios = 99999999, Descuento = 9999.99");
    auto* w = open<OpPromociones>();
    w->sstFolder->setCurrentIndex(1);
    wintest::settle();
    auto* g = w->sprDetalle;
    EXPECT_EQ(g->text(3, 1), "99999999");
    EXPECT_EQ(g->text(10, 1), "CERVEZA DE REGALO");
    expectWholeOnScreen(g);
    testsupport::snap(w, QStringLiteral("promociones_enteros"));

    // Column widths are taken before the edit so the typed largest values can be checked against
    // them.
    QList<double> widths;
    for (int c = 1; c <= g->maxCols(); ++c) widths << g->colWidth(c);
    key(w->TxtNombre, Qt::Key_F6);
    w->sstFolder->setCurrentIndex(1);
    gridKey(g, Qt::Key_Insert);
    // Eight-digit values go into columns 3, 4 and 5 of the new row 2.
    for (int c : {3, 4, 5}) typeCell(g, c, 2, QStringLiteral("99999999"));
    wintest::chooseCell(g, 8, 2, QStringLiteral("BEBIDAS MEZCLADAS MAÑANAS"));
    wintest::chooseCell(g, 10, 2, QStringLiteral("MOJITO O MARGARITA GRANDE"));
    EXPECT_EQ(g->text(5, 2), "99999999");
    expectWholeOnScreen(g);
    QList<double> after;
    for (int c = 1; c <= g->maxCols(); ++c) after << g->colWidth(c);
    EXPECT_EQ(after, widths) << "the columns were already wide enough for what they accept";
    // Esc cancels the edit, so the new rule is never written.
    key(w->TxtNombre, Qt::Key_Escape);
}

}  // namespace
