// The sub-menus window, where it departs from the pattern: its two row-state grids (menus
// chosen in a combo, products typed by key with their order), their save plans for a new and an
// existing sub-menu, and the delete of a sub-menu with its links.
#include "support/GridInput.h"

#include "catalog/OpSubmenu.h"
#include "forms/framework/frmBusca_Prod.h"
#include "platform/MessageBox.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using wintest::chooseCell;
using wintest::rowOf;
using catalog::OpSubmenu;
using platform::MsgAnswer;

namespace {

class SubmenuTest : public wintest::WindowTest {
protected:
    void catalogo() {
        rows().categoria(1, "BEBIDAS").menu(1, "NORMAL").menu(2, "HAPPY HOUR")
            .producto(15, "COCA", 1).producto(16, "SPRITE", 1).producto(17, "AGUA", 1);
    }
    QStringList menusDe(int submenu) const {
        return table(QStringLiteral("SELECT ID_Menu FROM SubMenuXMenu WHERE ID_SubMenu=%1 ORDER BY 1").arg(submenu));
    }
    QStringList productosDe(int submenu) const {
        return table(QStringLiteral("SELECT ID_Producto, Orden FROM ProductosXSubmenu WHERE ID_SubMenu=%1 ORDER BY 1")
                         .arg(submenu));
    }
};

TEST_F(SubmenuTest, NewSubmenuWritesItsMenusAndProducts) {
    catalogo();
    auto* w = open<OpSubmenu>();
    key(w->TxtNombre, Qt::Key_Insert);
    type(w->TxtNombre, "refrescos");
    EXPECT_EQ(w->TxtNombre->text(), "REFRESCOS");
    w->chkFijo->click();

    gridKey(w->sprMenus, Qt::Key_Insert);
    chooseCell(w->sprMenus, 3, 1, "NORMAL");
    EXPECT_EQ(w->sprMenus->text(1, 1), "1");
    gridKey(w->sprMenus, Qt::Key_Insert);
    chooseCell(w->sprMenus, 3, 2, "HAPPY HOUR");
    gridKey(w->sprMenus, Qt::Key_Insert);
    chooseCell(w->sprMenus, 3, 3, "NORMAL");        // the same menu twice: stored once

    gridKey(w->sprProductos, Qt::Key_Insert);
    typeCell(w->sprProductos, 2, 1, "15");
    typeCell(w->sprProductos, 6, 1, "2");
    EXPECT_EQ(w->sprProductos->text(3, 1), "COCA");   // the name looked up when the key cell was left
    gridKey(w->sprProductos, Qt::Key_Insert);
    typeCell(w->sprProductos, 2, 2, "16");           // no order: 0
    gridKey(w->sprProductos, Qt::Key_Insert);
    typeCell(w->sprProductos, 2, 3, "99");
    clickCell(w->sprProductos, 3, 1);
    EXPECT_EQ(takeBoxes(), QStringList{"La clave del producto no existe"});
    EXPECT_EQ(w->sprProductos->text(2, 3), "");
    testsupport::snap(w, "submenu_nuevo");

    key(w->TxtNombre, Qt::Key_F5);
    EXPECT_EQ(takeBoxes(), QStringList{"Se intento asignar mas de una vez el submenu a un menu"});
    EXPECT_FALSE(w->formas().Edicion());
    EXPECT_EQ(table("SELECT ID_SubMenu, Nombre_SubMenu, SubMenu_Fijo FROM SubMenu"), QStringList{"1|REFRESCOS|1"});
    EXPECT_EQ(menusDe(1), (QStringList{"1", "2"}));
    EXPECT_EQ(productosDe(1), (QStringList{"15|2", "16|0"}));
    EXPECT_EQ(column(w->sprProductos, 3), (QStringList{"COCA", "SPRITE"}));
}

TEST_F(SubmenuTest, ExistingSubmenuDeletesBeforeItInserts) {
    catalogo();
    rows().insert("SubMenu", {{"ID_SubMenu", 3}, {"Nombre_SubMenu", "BEBIDAS"}})
        .insert("SubMenuXMenu", {{"ID_Menu", 1}, {"ID_SubMenu", 3}})
        .insert("SubMenuXMenu", {{"ID_Menu", 2}, {"ID_SubMenu", 3}})
        .insert("ProductosXSubmenu", {{"ID_Producto", 15}, {"ID_SubMenu", 3}, {"Orden", 1}})
        .insert("ProductosXSubmenu", {{"ID_Producto", 16}, {"ID_SubMenu", 3}, {"Orden", 2}})
        .insert("ProductosXSubmenu", {{"ID_Producto", 17}, {"ID_SubMenu", 3}, {"Orden", 3}});
    auto* w = open<OpSubmenu>();
    ASSERT_EQ(column(w->sprProductos, 3).size(), 3);
    key(w->TxtNombre, Qt::Key_F6);

    // Product 15 taken off and put back with another order: the old link row goes first.
    clickCell(w->sprProductos, 3, rowOf(w->sprProductos, 3, "COCA"));
    gridKey(w->sprProductos, Qt::Key_Delete);
    gridKey(w->sprProductos, Qt::Key_Insert);
    const int added = w->sprProductos->maxRows();
    typeCell(w->sprProductos, 2, added, "15");
    typeCell(w->sprProductos, 6, added, "5");
    typeCell(w->sprProductos, 6, rowOf(w->sprProductos, 3, "SPRITE"), "4");
    // A saved menu row is marked deleted; its menu cannot be changed.
    clickCell(w->sprMenus, 3, rowOf(w->sprMenus, 3, "HAPPY HOUR"));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    gridKey(w->sprMenus, Qt::Key_Delete);
    EXPECT_EQ(column(w->sprMenus, 3), QStringList{"NORMAL"});

    key(w->TxtNombre, Qt::Key_F5);
    EXPECT_EQ(takeBoxes(), QStringList());
    EXPECT_EQ(menusDe(3), QStringList{"1"});
    EXPECT_EQ(productosDe(3), (QStringList{"15|5", "16|4", "17|3"}));
    EXPECT_EQ(column(w->sprProductos, 5), (QStringList{" ", " ", " "}));

    // The delete takes the links with the sub-menu.
    testsupport::boxes().queue(MsgAnswer::Yes);
    key(w->TxtNombre, Qt::Key_Delete);
    takeBoxes();
    EXPECT_EQ(count("SubMenu"), 0);
    EXPECT_EQ(menusDe(3), QStringList());
    EXPECT_EQ(productosDe(3), QStringList());
    EXPECT_EQ(w->txtId->text(), "");
    EXPECT_EQ(w->sprProductos->maxRows(), 0);
}

TEST_F(SubmenuTest, PickedProductsReplaceTheClickedRow) {
    catalogo();
    rows().insert("SubMenu", {{"ID_SubMenu", 3}, {"Nombre_SubMenu", "BEBIDAS"}})
        .insert("ProductosXSubmenu", {{"ID_Producto", 15}, {"ID_SubMenu", 3}, {"Orden", 7}});
    auto* w = open<OpSubmenu>();
    key(w->TxtNombre, Qt::Key_F6);
    wintest::withDialog<forms::frmBusca_Prod>([&] { clickCell(w->sprProductos, 4, 1); }, [&](forms::frmBusca_Prod* d) {
        QTest::mouseClick(d->cmdBuscar, Qt::LeftButton);   // every product
        wintest::settle();
        QTest::mouseClick(d->CmdSeleccionar, Qt::LeftButton);
        QTest::mouseClick(d->cmdAceptar, Qt::LeftButton);
        wintest::settle();
    });
    // The saved row is marked deleted; the picked rows are new, in the list's order.
    EXPECT_EQ(column(w->sprProductos, 3), (QStringList{"COCA", "SPRITE", "AGUA"}));
    EXPECT_EQ(column(w->sprProductos, 5), (QStringList{"N", "N", "N"}));
    key(w->TxtNombre, Qt::Key_F5);
    EXPECT_EQ(takeBoxes(), QStringList());
    EXPECT_EQ(productosDe(3), (QStringList{"15|0", "16|0", "17|0"}));
}

}  // namespace
