// Two record windows open at once, as a person works: switching between them (also in the
// middle of an edit) leaves the active one with its own toolbar, Edit menu and keys.
#include "support/WindowTest.h"

#include "catalog/OpCategoria.h"
#include "catalog/OpMenu.h"
#include "forms/framework/WindowProtocol.h"
#include "platform/MessageBox.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QTest>
#include <gtest/gtest.h>

using catalog::OpCategoria;
using catalog::OpMenu;

namespace {

class TwoWindowsTest : public wintest::WindowTest {
protected:
    // A click into a text box of the window, which makes it the active child.
    void clickInto(QLineEdit* box) {
        QTest::mouseClick(box, Qt::LeftButton);
        wintest::settle();
    }
    QStringList categorias() const { return table("SELECT Nombre_Categoria FROM Categoria ORDER BY 1"); }
    QStringList menus() const { return table("SELECT Nombre_Menu FROM Menu ORDER BY 1"); }
};

TEST_F(TwoWindowsTest, TheActiveWindowAlwaysHasItsCommands) {
    rows().categoria(1, "BEBIDAS").menu(1, "NORMAL");
    auto* cat = open<OpCategoria>();
    auto* menu = open<OpMenu>();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        for (QWidget* w : {static_cast<QWidget*>(cat), static_cast<QWidget*>(menu)}) {
            if (round == 0)
                main->activate(w);
            else
                clickInto(w == cat ? cat->TxtNombre : menu->TxtNombre);
            ASSERT_EQ(main->activeChild(), w);
            EXPECT_TRUE(main->recordCommandsVisible());
            EXPECT_EQ(main->toolbarEnabled(), "111100111111111111");   // browse: all but 5, 6
            EXPECT_TRUE(main->toolButtonUsable(1));
        }
    }

    // An edit started in one window, interrupted by the other and finished on return.
    key(cat->TxtNombre, Qt::Key_Insert);
    type(cat->TxtNombre, "POSTRES");
    choose(cat->cmbTipo, "Sin Ventas");
    clickInto(menu->TxtNombre);
    EXPECT_TRUE(main->toolButtonUsable(1));                 // the menus window browses
    key(menu->TxtNombre, Qt::Key_Insert);                   // and takes a new record of its own
    type(menu->TxtNombre, "HAPPY HOUR");
    clickInto(cat->TxtNombre);
    EXPECT_TRUE(main->recordCommandsVisible());
    EXPECT_TRUE(main->toolButtonUsable(5));                 // Aceptar and Cancelar of the edit
    EXPECT_TRUE(main->toolButtonUsable(6));
    EXPECT_FALSE(main->toolButtonUsable(1));
    key(cat->TxtNombre, Qt::Key_F5);
    EXPECT_EQ(takeBoxes(), QStringList());
    EXPECT_EQ(categorias(), (QStringList{"BEBIDAS", "POSTRES"}));
    clickInto(menu->TxtNombre);
    EXPECT_TRUE(main->toolButtonUsable(5));
    forms::callMember(main->activeChild(), "BotonAceptar");   // the toolbar's Aceptar
    wintest::settle();
    EXPECT_EQ(menus(), (QStringList{"HAPPY HOUR", "NORMAL"}));
    EXPECT_TRUE(main->toolButtonUsable(1));

    // Closing the window in the background leaves the active one's commands alone.
    main->activate(cat);
    qobject_cast<QMdiSubWindow*>(menu->parentWidget())->close();
    wintest::settle();
    EXPECT_EQ(main->activeChild(), cat);
    EXPECT_TRUE(main->recordCommandsVisible());
    EXPECT_TRUE(main->toolButtonUsable(1));
}

// The connection is lost while the menus window deletes a row, after the categories window saved
// one: the lost-connection box carries the menus window's title, not the last saver's, and says
// before the user chooses that Cancelar closes the program.
TEST_F(TwoWindowsTest, TheLostConnectionBoxSpeaksForTheWindowInUse) {
    rows().categoria(1, "BEBIDAS").menu(1, "NORMAL").menu(2, "HAPPY HOUR");
    auto* cat = open<OpCategoria>();
    key(cat->TxtNombre, Qt::Key_F6);
    cat->TxtNombre->selectAll();
    type(cat->TxtNombre, "REFRESCOS");
    key(cat->TxtNombre, Qt::Key_F5);
    ASSERT_EQ(categorias(), QStringList{"REFRESCOS"});
    auto* menu = open<OpMenu>();
    serverGone(false);
    testsupport::boxes().queue(platform::MsgAnswer::Yes);      // ¿Esta seguro de borrar el registro?
    testsupport::boxes().queue(platform::MsgAnswer::Cancel);   // the lost connection: the program ends
    key(menu->TxtNombre, Qt::Key_Delete);
    const auto shown = testsupport::boxes().shown();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[1].text, "Se perdio la conexión con el servidor");
    EXPECT_EQ(shown[1].title, menu->windowTitle());
    EXPECT_TRUE(shown[1].detail.contains(QStringLiteral("Cancelar: el programa se cerrará")))
        << shown[1].detail.toStdString();
    EXPECT_EQ(exitCodes().size(), 1);
}

}  // namespace
