// Courtesy types and the product groups of promotions: a new courtesy's defaults and key, amounts
// and dates checked before anything is written, the product grids keeping the rows after a
// refused one, deletes that take the products along or leave everything as it was.
#include "support/GridInput.h"
#include "support/WindowTest.h"

#include "grid/Grid.h"
#include "platform/MessageBox.h"
#include "rules/OpCortesia.h"
#include "rules/OpGpoPromocional.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTabWidget>
#include <gtest/gtest.h>

using namespace rules;

namespace {

// Adds to the window fixture a catalogue of three desserts, a sorted read of the product keys a
// link table holds for one id, and a check of whether a window is in edit mode.
class CortesiaTest : public wintest::WindowTest {
protected:
    // Category 1 holds products 34, 35 and 36; the tests type these keys into the product grids,
    // and 99, which none of them has, must be refused.
    void products() {
        rows().categoria(1, "POSTRES").producto(34, "PASTEL", 1).producto(35, "FLAN", 1).producto(36, "HELADO", 1);
    }
    // The parameter named table hides the fixture's query method, hence this->table; with ORDER BY
    // 1 the keys compare as a list whatever order they were inserted in.
    QStringList productsOf(const char* table, const char* key, int id) const {
        return this->table(QStringLiteral("SELECT ID_Producto FROM %1 WHERE %2=%3 ORDER BY 1").arg(table, key).arg(id));
    }
    bool editing(forms::RecordForm* w) { return w->formas().Edicion(); }
};

TEST_F(CortesiaTest, NewCourtesyStartsActiveForAYearAndIsCheckedBeforeItIsWritten) {
    products();
    auto* w = open<OpCortesia>();
    EXPECT_EQ(w->txtId->text(), "");
    EXPECT_EQ(w->sprProductos->maxRows(), 0);
    // Insert starts a new record. The checks that follow are its defaults: active, selection
    // ticked, valid from today to a year on, and no type chosen.
    key(w->TxtNombre, Qt::Key_Insert);
    const QDate hoy = QDate::currentDate();
    EXPECT_TRUE(w->chkActivo->isChecked());
    EXPECT_TRUE(w->chkSeleccionar->isChecked());
    EXPECT_EQ(w->DTPInicio->date(), hoy);
    EXPECT_EQ(w->DTPFinal->date(), hoy.addYears(1));
    EXPECT_EQ(w->CmbTipo->currentIndex(), -1);

    // Each step adds one change and then presses F5. The expected box is the first check still
    // failing, so the steps follow the window's order of checks, and every refusal must leave it
    // editing.
    struct Step {
        std::function<void()> act;
        const char* box;
    };
    const Step steps[] = {
        {[] {}, "Falta el campo de Nombre"},
        {[&] { type(w->TxtNombre, QStringLiteral("cumple's")); }, "Falta el campo de Cantidad"},
        {[&] { type(w->txtCantidad, QStringLiteral("1.2.3")); }, "La cantidad no es un número válido"},
        {[&] { retype(w->txtCantidad, QStringLiteral("12.50001")); }, "La cantidad no es un número válido"},
        {[&] {
             // 12.50001 was refused just above, while 12.5 and the 7.1234 of the next test are
             // taken.
             retype(w->txtCantidad, QStringLiteral("12.5"));
             type(w->txtMaximo, QStringLiteral("5..0"));
         },
         "La cantidad máxima no es un número válido"},
        {[&] {
             // An empty maximum is allowed and stored as NULL, so the end date a day before the
             // start is the only check left.
             retype(w->txtMaximo, QString());
             w->DTPFinal->setDate(hoy.addDays(-1));
         },
         "La fecha final no puede ser menor a la inicial"},
    };
    for (const Step& s : steps) {
        s.act();
        key(w->TxtNombre, Qt::Key_F5);
        EXPECT_EQ(takeBoxes(), QStringList{s.box});
        EXPECT_TRUE(editing(w));
    }
    // After the date refusal the focus is on the start date.
    EXPECT_TRUE(w->DTPInicio->hasFocus());
    EXPECT_EQ(count("Tipo_Cortesia"), 0);

    // A start and end on the same day pass; the stored row shows both equal today.
    w->DTPFinal->setDate(hoy);   // one day of validity is accepted
    choose(w->CmbTipo, QStringLiteral("Fijo"));
    testsupport::snap(w, QStringLiteral("cortesia_generales"));
    w->sstFolder->setCurrentIndex(1);
    // Product 34 is typed twice, so the grid shows PASTEL twice before the save.
    for (const char* product : {"34", "36", "34"}) {
        gridKey(w->sprProductos, Qt::Key_Insert);
        typeCell(w->sprProductos, 1, w->sprProductos->maxRows(), QString::fromLatin1(product));
    }
    // Leaving the last typed cell, here by clicking row 1, finishes its entry before the names
    // column is read.
    clickCell(w->sprProductos, 2, 1);
    EXPECT_EQ(column(w->sprProductos, 2), (QStringList{"PASTEL", "HELADO", "PASTEL"}));
    testsupport::snap(w, QStringLiteral("cortesia_productos"));
    key(w->TxtNombre, Qt::Key_F5);
    // The repeat is reported once, the save still goes through, and afterwards the grid holds only
    // the two distinct keys stored.
    EXPECT_EQ(takeBoxes(), QStringList{"Se registro 2 veces el mismo producto, solo se dara de alga una vez"});
    EXPECT_FALSE(editing(w));
    EXPECT_EQ(w->txtId->text(), "1");
    // The name is kept in capitals with its quote (cumple's becomes CUMPLE'S), Fijo is stored as
    // F, and selection and active as 1.
    EXPECT_EQ(table("SELECT Nombre_Tipo_Cortesia, Tipo_Cortesia, Cantidad_Cortesia, Cantidad_Maxima IS NULL, "
                    "Sel_articulo, Cortesia_Activa, Fecha_Inicio_Cortesia::date = CURRENT_DATE, "
                    "Fecha_Fin_Cortesia::date = CURRENT_DATE FROM Tipo_Cortesia"),
              QStringList{"CUMPLE'S|F|12.5|true|1|1|true|true"});
    EXPECT_EQ(productsOf("ProductoXTipo_Cortesia", "ID_Tipo_Cortesia", 1), (QStringList{"34", "36"}));
    EXPECT_EQ(column(w->sprProductos, 1), (QStringList{"34", "36"}));
}

TEST_F(CortesiaTest, ModifyWritesExactAmountsAndDayFirstDates) {
    products();
    rows().insert("Tipo_Cortesia", {{"ID_Tipo_Cortesia", 4}, {"Nombre_Tipo_Cortesia", "GERENCIA"},
                                    {"Tipo_Cortesia", "P"}, {"Cantidad_Cortesia", 100}, {"Cantidad_Maxima", 50}});
    auto* w = open<OpCortesia>();
    EXPECT_EQ(w->CmbTipo->currentText(), "Porcentaje");
    key(w->TxtNombre, Qt::Key_F6);
    retype(w->txtCantidad, QStringLiteral("7.1234"));
    retype(w->txtMaximo, QString());
    w->DTPInicio->setDate(QDate(2008, 3, 5));
    w->DTPFinal->setDate(QDate(2008, 12, 31));
    // The click lands 8 pixels inside the check box's right edge at mid-height; the stored 0 shows
    // it ends unticked.
    QTest::mouseClick(w->chkActivo, Qt::LeftButton, {}, QPoint(w->chkActivo->width() - 8, w->chkActivo->height() / 2));
    key(w->TxtNombre, Qt::Key_F5);
    EXPECT_TRUE(takeBoxes().isEmpty());
    EXPECT_EQ(table("SELECT Cantidad_Cortesia, Cantidad_Maxima IS NULL, Fecha_Inicio_Cortesia, Fecha_Fin_Cortesia, "
                    "Cortesia_Activa FROM Tipo_Cortesia"),
              QStringList{"7.1234|true|2008-03-05T00:00:00.000|2008-12-31T00:00:00.000|0"});
    // The logged SQL must write the start day first without leading zeros: 5 March 2008 as
    // 5/3/2008.
    bool logged = false;
    for (const QString& line : logLines())
        logged = logged || line.contains(QLatin1String("Fecha_Inicio_Cortesia='5/3/2008'"));
    EXPECT_TRUE(logged);
    EXPECT_EQ(w->txtMaximo->text(), "");
}

TEST_F(CortesiaTest, DeleteTakesTheProductsOrLeavesEverything) {
    products();
    for (int id : {1, 2}) {
        rows().insert("Tipo_Cortesia", {{"ID_Tipo_Cortesia", id}, {"Nombre_Tipo_Cortesia", QStringLiteral("C%1").arg(id)}});
        for (int p : {34, 35}) rows().insert("ProductoXTipo_Cortesia", {{"ID_Tipo_Cortesia", id}, {"ID_Producto", p}});
    }
    // A Cortesia row uses courtesy 1, so deleting it must be refused and its two products left.
    rows().insert("Cortesia", {{"ID_ProductosXCuenta", 1}, {"ID_Tipo_Cortesia", 1}});
    auto* w = open<OpCortesia>();
    testsupport::boxes().queue(platform::MsgAnswer::Yes);
    key(w->TxtNombre, Qt::Key_Delete);
    // value(1) is the second box shown, after the question that the queued Yes answers.
    EXPECT_EQ(takeBoxes().value(1), "No se puede borrar este registro por estar en uso en la tabla Cortesia");
    EXPECT_EQ(productsOf("ProductoXTipo_Cortesia", "ID_Tipo_Cortesia", 1), (QStringList{"34", "35"}));

    // End moves to courtesy 2, which nothing uses. Deleting it takes its products along, and the
    // window falls back to courtesy 1.
    key(w->TxtNombre, Qt::Key_End);
    testsupport::boxes().queue(platform::MsgAnswer::Yes);
    key(w->TxtNombre, Qt::Key_Delete);
    takeBoxes();
    EXPECT_EQ(count("Tipo_Cortesia"), 1);
    EXPECT_EQ(count("ProductoXTipo_Cortesia", "ID_Tipo_Cortesia=2"), 0);
    EXPECT_EQ(w->txtId->text(), "1");
    EXPECT_EQ(column(w->sprProductos, 1), (QStringList{"34", "35"}));
}

// The gift groups are the promotional groups' window in its other setting.
TEST_F(CortesiaTest, AGiftGroupKeepsItsOtherProductsAfterARepeatedOne) {
    products();
    // This window is created with its Obsequios setting, then shown, activated and settled by
    // hand.
    auto* w = new OpGpoPromocional(OpGpoPromocional::Grupo::Obsequios);
    main->showChild(w);
    main->activate(w);
    wintest::settle();
    EXPECT_EQ(w->windowTitle(), "Grupo Obsequios");
    key(w->TxtNombre, Qt::Key_Insert);
    type(w->TxtNombre, QStringLiteral("regalos"));
    // The keys typed are 35 twice, 99 that no product has, and 34. The unknown key is refused once
    // the cell is left, the repeat at F5, and 34 and 35 are stored.
    for (const char* product : {"35", "35", "99", "34"}) {
        gridKey(w->sprProductos, Qt::Key_Insert);
        typeCell(w->sprProductos, 1, w->sprProductos->maxRows(), QString::fromLatin1(product));
    }
    clickCell(w->sprProductos, 2, 1);
    EXPECT_EQ(takeBoxes(), QStringList{"La clave del producto no existe"});
    testsupport::snap(w, QStringLiteral("grupo_obsequios"));
    key(w->TxtNombre, Qt::Key_F5);
    EXPECT_EQ(takeBoxes(), QStringList{"Existe un producto repetido, solo se dara de alta una vez"});
    const QString id = w->txtId->text();
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(productsOf("Detalle_Gpo_Obsequios", "ID_Grupo_Obsequio", id.toInt()), (QStringList{"34", "35"}));

    // Deleting the group takes its detail rows along, empties the grid and shows a count of 0 in
    // the status panel.
    testsupport::boxes().queue(platform::MsgAnswer::Yes);
    key(w->TxtNombre, Qt::Key_Delete);
    EXPECT_EQ(count("Grupo_Obsequios"), 0);
    EXPECT_EQ(count("Detalle_Gpo_Obsequios"), 0);
    EXPECT_EQ(w->sprProductos->maxRows(), 0);
    EXPECT_EQ(panel1(), "Registros: 0");
}

}  // namespace
