// Modifiers: required fields through the controller, the state pair, the price box.
#include "support/WindowTest.h"

#include "catalog/OpTipoModificador.h"
#include "forms/framework/PriceBox.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using catalog::OpTipoModificador;

namespace {

// No setup of its own: each test seeds rows and opens the window itself.
class ModificadorTest : public wintest::WindowTest {};

// Insert starts with no state chosen (index -1). Each F5 stops at the first missing field, says
// it, and moves focus there. The name is stored upper-cased with its apostrophe, under ID 1 in the
// empty table.
TEST_F(ModificadorTest, NewModifierWithPriceAndState) {
    auto* w = open<OpTipoModificador>();
    key(w->TxtNombre, Qt::Key_Insert);
    EXPECT_EQ(w->CmbEstado->currentIndex(), -1);
    key(w->TxtNombre, Qt::Key_F5);
    EXPECT_EQ(takeBoxes(), QStringList{"Falta el campo  de Nombre"});
    type(w->TxtNombre, QStringLiteral("o'hara"));
    key(w->TxtNombre, Qt::Key_F5);
    EXPECT_EQ(takeBoxes(), QStringList{"Falta el campo  de Estado"});
    EXPECT_TRUE(w->CmbEstado->hasFocus());
    choose(w->CmbEstado, QStringLiteral("Suspendido"));
    EXPECT_EQ(w->TxtEstado->text(), "S");
    key(w->TxtNombre, Qt::Key_F5);
    EXPECT_EQ(takeBoxes(), QStringList{"Falta el campo de Precio"});
    EXPECT_TRUE(w->MskPrecio->hasFocus());
    // Only digits and "." are taken, "," as the decimal point; a sign, "$", letters and backspace
    // are dropped.
    QTest::keyClicks(w->MskPrecio, QStringLiteral("-$1a2,5"));
    QTest::keyClick(w->MskPrecio, Qt::Key_Backspace);
    // Traced: "-", "$" and "a" are dropped, "1" and "2" are kept, "," becomes ".", "5" is kept,
    // and the backspace is dropped, giving "12.5".
    EXPECT_EQ(w->MskPrecio->text(), "12.5");
    key(w->TxtNombre, Qt::Key_Tab);   // the price box loses the focus: shown as currency
    EXPECT_EQ(w->MskPrecio->text(), "$12.50");
    testsupport::snap(w, QStringLiteral("modificador"));
    key(w->TxtNombre, Qt::Key_F5);
    EXPECT_TRUE(takeBoxes().isEmpty());
    EXPECT_EQ(table(QStringLiteral("SELECT ID_Tipo_Modificador, Nombre_Tipo_Modificador, Estado_Modificador, "
                                   "Precio_Tipo_Modificador FROM Tipo_Modificador")),
              QStringList{"1|O'HARA|S|12.5"});
    EXPECT_EQ(w->MskPrecio->text(), "$12.50");
}

// The window opens on ID 7, and PageUp then moves to ID 8. State "X" matches no combo item, and
// 0.125 has three decimals.
TEST_F(ModificadorTest, UpdateWritesThePriceAsAParsedNumber) {
    rows().insert("Tipo_Modificador", {{"ID_Tipo_Modificador", 7}, {"Nombre_Tipo_Modificador", "CREMA"},
                                       {"Estado_Modificador", "A"}, {"Precio_Tipo_Modificador", "1234.5"}})
        .insert("Tipo_Modificador", {{"ID_Tipo_Modificador", 8}, {"Nombre_Tipo_Modificador", "RARO"},
                                     {"Estado_Modificador", "X"}, {"Precio_Tipo_Modificador", "0.125"}});
    auto* w = open<OpTipoModificador>();
    // Stored 1234.5 is shown grouped with two decimals. The update below must turn this text back
    // into the number 1234.5.
    EXPECT_EQ(w->MskPrecio->text(), "$1,234.50");
    EXPECT_EQ(w->CmbEstado->currentText(), "Activo");
    key(w->TxtNombre, Qt::Key_F6);
    retype(w->TxtNombre, QStringLiteral("crema agria"));
    key(w->TxtNombre, Qt::Key_F5);
    EXPECT_TRUE(takeBoxes().isEmpty());
    EXPECT_EQ(table(QStringLiteral("SELECT Nombre_Tipo_Modificador, Precio_Tipo_Modificador FROM Tipo_Modificador "
                                   "WHERE ID_Tipo_Modificador=7")),
              QStringList{"CREMA AGRIA|1234.5"});
    // An unknown state shows no item; exact prices keep their four decimals.
    key(w->TxtNombre, Qt::Key_PageUp);
    EXPECT_EQ(w->CmbEstado->currentIndex(), -1);
    EXPECT_EQ(w->MskPrecio->text(), "$0.125");
    // Cancel shows the stored price again.
    key(w->TxtNombre, Qt::Key_F6);
    retype(w->MskPrecio, QStringLiteral("99"));
    key(w->TxtNombre, Qt::Key_Escape);
    // Escape drops the typed 99 and shows the stored price again.
    EXPECT_EQ(w->MskPrecio->text(), "$0.125");
    // A price that is no number never reaches the statement.
    key(w->TxtNombre, Qt::Key_F6);
    choose(w->CmbEstado, QStringLiteral("Activo"));
    retype(w->MskPrecio, QStringLiteral("1.2.3"));
    key(w->TxtNombre, Qt::Key_F5);
    EXPECT_EQ(takeBoxes(), QStringList{"El precio no es un número válido"});
    EXPECT_TRUE(w->formas().Edicion());
    // The refused save leaves row 8's price as stored, read back here with four decimals.
    EXPECT_EQ(scalar(QStringLiteral("SELECT Precio_Tipo_Modificador FROM Tipo_Modificador WHERE "
                                    "ID_Tipo_Modificador=8")).toString(),
              "0.1250");
}

TEST(QuitarFormato, KeepsDigitsAndPoints) {
    // Only digits and points survive: "(", "$", "," and ")" go, so the sign shown by parentheses
    // is lost.
    EXPECT_EQ(OpTipoModificador::Quitar_Formato(QStringLiteral("($1,234.50)")), "1234.50");
    EXPECT_EQ(OpTipoModificador::Quitar_Formato(QString()), "");
    EXPECT_EQ(OpTipoModificador::formatoPrecio(QStringLiteral("1234567.5")), "$1,234,567.50");
    // Negative prices are formatted in parentheses with two decimals instead of a minus sign.
    EXPECT_EQ(OpTipoModificador::formatoPrecio(QStringLiteral("-3")), "($3.00)");
}

}  // namespace
