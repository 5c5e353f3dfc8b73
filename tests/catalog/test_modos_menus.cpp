// Preparation modes and menus: where they depart from the pattern.
#include "support/WindowTest.h"

#include "catalog/OpMenu.h"
#include "catalog/OpModoPreparacion.h"
#include "forms/framework/FrmBusqueda.h"

#include <QCheckBox>
#include <QPushButton>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using catalog::OpMenu;
using catalog::OpModoPreparacion;

namespace {

// No setup of its own: each test seeds rows and opens the window itself.
class ModosMenusTest : public wintest::WindowTest {};

// The only stored row has ID 5, and the new one is stored as 6. txtId stays empty while the row is
// edited and shows the stored key only after the save. The name is upper-cased; the indicator is
// kept as typed.
TEST_F(ModosMenusTest, PreparationModeKeyComesFromTheDatabaseAndShowsOnSave) {
    rows().insert("Modo_Preparacion", {{"ID_Modo_Preparacion", 5}, {"Nombre_Modo_Preparacion", "ASADO"},
                                       {"Indicador", "as"}});
    auto* w = open<OpModoPreparacion>();
    key(w->TxtNombre, Qt::Key_Insert);
    EXPECT_EQ(w->txtId->text(), "");
    type(w->TxtNombre, QStringLiteral("termino medio"));
    key(w->TxtNombre, Qt::Key_F5);
    EXPECT_EQ(takeBoxes(), QStringList{"Falta el campo de Indicador"});
    EXPECT_TRUE(w->txtIndicador->hasFocus());
    type(w->txtIndicador, QStringLiteral("t/m"));
    EXPECT_EQ(w->txtId->text(), "");   // no key while the new row is edited
    testsupport::snap(w, QStringLiteral("modo_preparacion"));
    key(w->txtIndicador, Qt::Key_F5);
    EXPECT_TRUE(takeBoxes().isEmpty());
    EXPECT_FALSE(w->formas().Edicion());
    const QString stored = scalar(QStringLiteral("SELECT ID_Modo_Preparacion FROM Modo_Preparacion WHERE "
                                                 "Nombre_Modo_Preparacion='TERMINO MEDIO'")).toString();
    EXPECT_EQ(stored, "6");
    EXPECT_EQ(w->txtId->text(), stored);
    EXPECT_EQ(scalar(QStringLiteral("SELECT Indicador FROM Modo_Preparacion WHERE ID_Modo_Preparacion=6")).toString(),
              "t/m");
    EXPECT_EQ(panel1(), "Registros: 2");

    // A duplicate name: the window's text under its caption, still editing.
    key(w->TxtNombre, Qt::Key_Insert);
    type(w->TxtNombre, QStringLiteral("asado"));
    type(w->txtIndicador, QStringLiteral("x"));
    key(w->txtIndicador, Qt::Key_F5);
    // The duplicate check shows exactly one box, with the window's caption as its title. The
    // window stays in editing with the typed values.
    ASSERT_EQ(testsupport::boxes().shown().size(), 1);
    EXPECT_EQ(testsupport::boxes().shown()[0].text, "Ya existe el modo de preparación");
    EXPECT_EQ(testsupport::boxes().shown()[0].title, "Modos de Preparación");
    takeBoxes();
    EXPECT_TRUE(w->formas().Edicion());
}

TEST_F(ModosMenusTest, PreparationModeFindWorksOnTheIndicator) {
    rows().insert("Modo_Preparacion", {{"ID_Modo_Preparacion", 1}, {"Nombre_Modo_Preparacion", "ASADO"}, {"Indicador", "AS"}})
        .insert("Modo_Preparacion", {{"ID_Modo_Preparacion", 2}, {"Nombre_Modo_Preparacion", "FRITO"}, {"Indicador", "FR"}});
    auto* w = open<OpModoPreparacion>();
    // F3 opens the search on the field the focused box is bound to, here the indicator.
    key(w->txtIndicador, Qt::Key_F3);
    auto* find = forms::FrmBusqueda::cargado();
    ASSERT_NE(find, nullptr);
    EXPECT_EQ(find->psCampo.toLower(), "indicador");
    // The lower-case "fr" finds the row stored as "FR", so the window moves to FRITO.
    type(find->TxtCondicion, QStringLiteral("fr"));
    QTest::mouseClick(find->CmdBuscarPrimero, Qt::LeftButton);
    wintest::settle();
    EXPECT_EQ(w->TxtNombre->text(), "FRITO");
}

TEST_F(ModosMenusTest, MenuStartsActiveAndTheFlagIsWrittenAsADigit) {
    // Menu IDs 1, 2 and 5 are stored, and the new menu gets 6.
    rows().menu(1, "COMIDA").menu(2, "NOCHE").menu(5, "BAR");
    auto* w = open<OpMenu>();
    key(w->TxtNombre, Qt::Key_Insert);
    EXPECT_TRUE(w->chkActivo->isChecked());
    type(w->TxtNombre, QStringLiteral("desayuno"));
    type(w->txtDescripcion, QStringLiteral("chef's choice"));
    // The click lands 8 pixels inside the box's right end, at mid-height, and unticks Activo,
    // which starts ticked on a new menu.
    QTest::mouseClick(w->chkActivo, Qt::LeftButton, {}, QPoint(w->chkActivo->width() - 8, w->chkActivo->height() / 2));
    EXPECT_FALSE(w->chkActivo->isChecked());
    testsupport::snap(w, QStringLiteral("menu_nuevo"));
    key(w->TxtNombre, Qt::Key_F5);
    EXPECT_TRUE(takeBoxes().isEmpty());
    // The name is upper-cased, the description keeps its case and apostrophe, and the unticked
    // flag is stored as the digit 0.
    EXPECT_EQ(table(QStringLiteral("SELECT ID_Menu, Nombre_Menu, Descripcion, Menu_Activo FROM Menu WHERE ID_Menu=6")),
              QStringList{"6|DESAYUNO|chef's choice|0"});

    // Ticking it again on the existing menu.
    key(w->TxtNombre, Qt::Key_F6);
    QTest::mouseClick(w->chkActivo, Qt::LeftButton, {}, QPoint(w->chkActivo->width() - 8, w->chkActivo->height() / 2));
    key(w->TxtNombre, Qt::Key_F5);
    EXPECT_EQ(scalar(QStringLiteral("SELECT Menu_Activo FROM Menu WHERE ID_Menu=6")).toInt(), 1);
    // The description is not searchable.
    key(w->txtDescripcion, Qt::Key_F3);
    EXPECT_EQ(forms::FrmBusqueda::cargado(), nullptr);
}

// Renaming COMIDA to another menu's name is refused, and the edit is dropped rather than kept.
// Both fields show the stored COMIDA row again, and the table is unchanged.
TEST_F(ModosMenusTest, MenuRenamedToAnotherMenusNameDropsTheEdit) {
    rows().menu(1, "COMIDA").menu(2, "NOCHE");
    auto* w = open<OpMenu>();
    key(w->TxtNombre, Qt::Key_F6);
    retype(w->TxtNombre, QStringLiteral("noche"));
    retype(w->txtDescripcion, QStringLiteral("otra"));
    key(w->TxtNombre, Qt::Key_F5);
    EXPECT_EQ(takeBoxes(), QStringList{"Ya existe el nombre del menu"});
    EXPECT_FALSE(w->formas().Edicion());
    EXPECT_EQ(w->TxtNombre->text(), "COMIDA");
    EXPECT_EQ(w->txtDescripcion->text(), "");
    EXPECT_EQ(table(QStringLiteral("SELECT Nombre_Menu FROM Menu ORDER BY ID_Menu")), (QStringList{"COMIDA", "NOCHE"}));
    // Bound again: moves follow the recordset.
    key(w->TxtNombre, Qt::Key_PageUp);
    EXPECT_EQ(w->TxtNombre->text(), "NOCHE");
}

}  // namespace
