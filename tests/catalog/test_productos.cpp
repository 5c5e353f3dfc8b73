// The products window, where it departs from the record-window pattern: the button caption in
// two lines, the code-combo pairs of the groups and the state, the tax and price grids (their
// save plans, the price cell, the refill after a find), and the three-table save and delete.
#include "support/GridInput.h"

#include "forms/framework/LinkGrids.h"
#include "catalog/OpProductos.h"
#include "catalog/ProductosBoton.h"
#include "forms/framework/FrmBusqueda.h"
#include "forms/framework/WindowProtocol.h"
#include "grid/Grid.h"
#include "platform/MessageBox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

using catalog::OpProductos;
using grid::Grid;
using platform::MsgAnswer;

namespace {

TEST(BotonProducto, SplitAndJoin) {
    struct Case {
        QString stored, line1, line2;
    };
    const Case cases[] = {
        {"PIZZA\\nGRANDE", "PIZZA", "GRANDE"},
        {"PIZZA\\NGRANDE", "PIZZA", "GRANDE"},      // the marker in capitals splits the same way
        {"PIZZA", "PIZZA", ""},
        {"\\nGRANDE", "", "GRANDE"},
        {"A\\B", "A\\B", ""},                        // a backslash alone is no marker
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        const auto lines = catalog::separaBoton(c.stored);
        EXPECT_EQ(lines.linea1, c.line1);
        EXPECT_EQ(lines.linea2, c.line2);
    }
    EXPECT_EQ(catalog::unirBoton("PIZZA", "GRANDE"), "PIZZA\\nGRANDE");
    EXPECT_EQ(catalog::unirBoton("PIZZA", ""), "PIZZA");
    EXPECT_EQ(catalog::unirBoton("", "GRANDE"), "\\nGRANDE");
    EXPECT_EQ(catalog::vistaBoton("PIZZA", "GRANDE"), "PIZZA\nGRANDE");
}

class ProductosTest : public wintest::WindowTest {
protected:
    void catalogo() {
        rows().categoria(1, "BEBIDAS").categoria(2, "PIZZAS")
            .insert("Grupo_Impresoras", {{"ID_Grupo_Impresoras", 3}, {"Nombre_Grupo_Impresoras", "COCINA"}})
            .insert("Grupo_Modificadores", {{"ID_Grupo_Modificadores", 4}, {"Nombre_Grupo_Modificadores", "TERMINOS"}})
            .insert("Tipos_Impuesto", {{"ID_Tipo_Impuesto", 1}, {"Nombre_Tipo_Impuesto", "IVA"}})
            .insert("Tipos_Impuesto", {{"ID_Tipo_Impuesto", 2}, {"Nombre_Tipo_Impuesto", "IEPS"}})
            .menu(1, "NORMAL").menu(2, "HAPPY HOUR").menu(3, "DOMINGO");
    }
    // Product 1 with two taxes and two prices; product 2 with one price.
    void dosProductos() {
        catalogo();
        rows().producto(1, "AGUA", 1).producto(2, "REFRESCO", 1)
            .insert("ImpuestosXProducto", {{"ID_Tipo_Impuesto", 1}, {"ID_Producto", 1}, {"Incluir_en_precio", 0}})
            .insert("ImpuestosXProducto", {{"ID_Tipo_Impuesto", 2}, {"ID_Producto", 1}, {"Incluir_en_precio", 1}})
            .precio(1, 1, "10").precio(2, 1, "12").precio(1, 2, "20");
    }
    QStringList impuestos(int producto) const {
        return table(QStringLiteral("SELECT ID_Tipo_Impuesto, Incluir_en_precio FROM ImpuestosXProducto WHERE "
                                    "ID_Producto=%1 ORDER BY 1").arg(producto));
    }
    QStringList precios(int producto) const {
        return table(QStringLiteral("SELECT ID_Menu, Precio::text FROM PreciosXMenu WHERE ID_Producto=%1 ORDER BY 1")
                         .arg(producto));
    }
    static int rowOf(Grid* grid, const QString& name) { return wintest::rowOf(grid, 3, name); }
    static void tab(OpProductos* w, int index) {
        w->TabProductos->setCurrentIndex(index);
        wintest::settle();
    }
    bool editing(OpProductos* w) const { return w->formas().Edicion(); }
    int linkStatementsLogged() const {
        int n = 0;
        for (const QString& line : logLines())
            if (line.contains(QLatin1String("ImpuestosXProducto")) || line.contains(QLatin1String("PreciosXMenu"))) ++n;
        return n;
    }
};

TEST_F(ProductosTest, NewProductIsStoredWithItsTaxesAndPrices) {
    catalogo();
    rows().producto(7, "AGUA", 1);
    auto* w = open<OpProductos>();
    key(w->TxtCompleto, Qt::Key_Insert);
    ASSERT_TRUE(editing(w));
    EXPECT_EQ(w->CmbEstado->currentText(), "Activo");
    EXPECT_EQ(w->cmbCategoria->currentIndex(), -1);
    EXPECT_EQ(w->cmbImpresoras->currentIndex(), -1);
    EXPECT_EQ(w->cmbModificadores->currentIndex(), -1);
    EXPECT_EQ(w->sprImpuestos->maxRows(), 0);
    EXPECT_EQ(w->sprMenus->maxRows(), 0);

    type(w->TxtCompleto, "Pizza 'della' casa");
    type(w->txtBotonU[0], "PIZZA");
    type(w->txtBotonU[1], "GRANDE");
    EXPECT_EQ(w->cmdBoton->text(), "PIZZA\nGRANDE");
    type(w->txtCuenta, "PIZZA 100%");
    choose(w->cmbCategoria, "PIZZAS");
    choose(w->cmbImpresoras, "NINGUNO");
    choose(w->cmbModificadores, "TERMINOS");
    type(w->txtExistencia, "12.5");

    tab(w, 1);
    gridKey(w->sprImpuestos, Qt::Key_Insert);
    wintest::chooseCell(w->sprImpuestos, 3, 1, "IVA");
    clickCell(w->sprImpuestos, 4, 1);                 // "Incluir en Precio" ticked
    gridKey(w->sprImpuestos, Qt::Key_Insert);         // a row without a tax type is not stored
    gridKey(w->sprMenus, Qt::Key_Insert);
    wintest::chooseCell(w->sprMenus, 3, 1, "NORMAL");
    typeCell(w->sprMenus, 4, 1, "1234.5678");
    gridKey(w->sprMenus, Qt::Key_Insert);
    wintest::chooseCell(w->sprMenus, 3, 2, "HAPPY HOUR");
    typeCell(w->sprMenus, 4, 2, "25");
    gridKey(w->sprMenus, Qt::Key_Delete);             // removed before the first save
    EXPECT_EQ(w->sprMenus->maxRows(), 1);
    testsupport::snap(w, "productos_nuevo");

    key(w->TxtCompleto, Qt::Key_F5);
    EXPECT_EQ(takeBoxes(), QStringList());
    EXPECT_FALSE(editing(w));
    EXPECT_EQ(w->txtId->text(), "8");
    EXPECT_EQ(table("SELECT Nombre_Completo, Nombre_Boton, Nombre_Cuenta, Existencia::text, Abierto, Especial, Paquete, "
                    "Estado, ID_Categoria, COALESCE(ID_Grupo_Impresoras::text,'NULL'), ID_Grupo_Modificadores "
                    "FROM Producto WHERE ID_Producto=8"),
              QStringList{"Pizza 'della' casa|PIZZA\\nGRANDE|PIZZA 100%|12.500|0|0|0|A|2|NULL|4"});
    EXPECT_EQ(impuestos(8), QStringList{"1|1"});
    EXPECT_EQ(precios(8), QStringList{"1|1234.5678"});
    // The grids show the rows as stored, in the browse state.
    EXPECT_EQ(column(w->sprMenus, 4), QStringList{"$1,234.5678"});
    EXPECT_EQ(column(w->sprMenus, 5), QStringList{" "});
    EXPECT_TRUE(w->sprMenus->protect());
    EXPECT_TRUE(w->TabProductos->isEnabled());
    EXPECT_EQ(panel1(), "Registros: 2");
}

TEST_F(ProductosTest, StoredCaptionShowsOnTwoLinesAndIsJoinedOnUpdate) {
    catalogo();
    rows().insert("Producto", {{"ID_Producto", 1}, {"Nombre_Completo", "PIZZA"}, {"Nombre_Boton", "PIZZA\\Nchica"},
                               {"Nombre_Cuenta", "PIZZA"}, {"ID_Categoria", 2}});
    auto* w = open<OpProductos>();
    EXPECT_EQ(w->txtBotonU[0]->text(), "PIZZA");
    EXPECT_EQ(w->txtBotonU[1]->text(), "chica");
    EXPECT_EQ(w->cmdBoton->text(), "PIZZA\nchica");
    key(w->TxtCompleto, Qt::Key_F6);
    retype(w->txtBotonU[1], "GRANDE");
    key(w->TxtCompleto, Qt::Key_F5);
    EXPECT_EQ(scalar("SELECT Nombre_Boton FROM Producto WHERE ID_Producto=1").toString(), "PIZZA\\nGRANDE");
    key(w->TxtCompleto, Qt::Key_F6);
    retype(w->txtBotonU[1], "");
    key(w->TxtCompleto, Qt::Key_F5);
    EXPECT_EQ(scalar("SELECT Nombre_Boton FROM Producto WHERE ID_Producto=1").toString(), "PIZZA");
    EXPECT_EQ(w->cmdBoton->text(), "PIZZA");
    // Line 1 is required: a product needs a caption on its button.
    key(w->TxtCompleto, Qt::Key_F6);
    retype(w->txtBotonU[0], "");
    key(w->TxtCompleto, Qt::Key_F5);
    // The box warns when it is left empty; the save refuses it.
    EXPECT_EQ(takeBoxes(), (QStringList{"Este campo no puede estar vacío", "Falta el campo de Nombre Botón"}));
    EXPECT_TRUE(w->txtBotonU[0]->hasFocus());
    EXPECT_TRUE(editing(w));
    EXPECT_EQ(scalar("SELECT Nombre_Boton FROM Producto WHERE ID_Producto=1").toString(), "PIZZA");
}

TEST_F(ProductosTest, GroupsAndStateFollowTheirHiddenColumns) {
    catalogo();
    rows().insert("Producto", {{"ID_Producto", 1}, {"Nombre_Completo", "RARO"}, {"Nombre_Boton", "RARO"},
                               {"Nombre_Cuenta", "RARO"}, {"ID_Categoria", 1}, {"Estado", "X"}});
    auto* w = open<OpProductos>();
    EXPECT_EQ(w->cmbImpresoras->currentText(), "NINGUNO");
    EXPECT_EQ(w->cmbModificadores->currentText(), "NINGUNA");
    EXPECT_EQ(w->cmbCategoria->currentText(), "BEBIDAS");
    EXPECT_EQ(w->CmbEstado->currentIndex(), -1);     // a state none of A, S, B, D

    key(w->TxtCompleto, Qt::Key_F6);
    key(w->TxtCompleto, Qt::Key_F5);
    EXPECT_EQ(takeBoxes(), QStringList{"Falta el campo de Estado"});
    EXPECT_TRUE(w->CmbEstado->hasFocus());
    choose(w->CmbEstado, "Bloqueado");
    choose(w->cmbImpresoras, "COCINA");
    choose(w->cmbCategoria, "PIZZAS");
    // One blank between the words of the required-field warning.
    retype(w->txtCuenta, "");
    key(w->TxtCompleto, Qt::Key_F5);
    EXPECT_TRUE(takeBoxes().contains("Falta el campo de Nombre Comanda"));
    retype(w->txtCuenta, "RARO");
    key(w->TxtCompleto, Qt::Key_F5);
    EXPECT_EQ(takeBoxes(), QStringList());
    EXPECT_EQ(table("SELECT Estado, ID_Categoria, ID_Grupo_Impresoras, COALESCE(ID_Grupo_Modificadores::text,'NULL') "
                    "FROM Producto"),
              QStringList{"B|2|3|NULL"});
    EXPECT_EQ(w->txtImpresoras->text(), "3");
    EXPECT_EQ(w->cmbImpresoras->currentText(), "COCINA");

    key(w->TxtCompleto, Qt::Key_F6);
    choose(w->cmbImpresoras, "NINGUNO");
    choose(w->cmbModificadores, "TERMINOS");
    retype(w->txtExistencia, "1..2");
    key(w->TxtCompleto, Qt::Key_F5);
    EXPECT_EQ(takeBoxes(), QStringList{"La existencia no es un número válido"});
    retype(w->txtExistencia, ".25");
    key(w->TxtCompleto, Qt::Key_F5);
    EXPECT_EQ(table("SELECT COALESCE(ID_Grupo_Impresoras::text,'NULL'), ID_Grupo_Modificadores, Existencia::text "
                    "FROM Producto"),
              QStringList{"NULL|4|0.250"});
}

// Cancel shows the row as stored: the caption lines and the group combos too, although binding
// back gives their hidden boxes the value they already hold.
TEST_F(ProductosTest, CancelShowsTheStoredCaptionAndGroupsAgain) {
    catalogo();
    rows().insert("Producto", {{"ID_Producto", 1}, {"Nombre_Completo", "AGUA"}, {"Nombre_Boton", "AGUA\\nCHICA"},
                               {"Nombre_Cuenta", "AGUA"}, {"ID_Categoria", 1}});
    auto* w = open<OpProductos>();
    key(w->TxtCompleto, Qt::Key_F6);
    retype(w->txtBotonU[0], "OTRA");
    retype(w->txtBotonU[1], "COSA");
    key(w->TxtCompleto, Qt::Key_Escape);
    EXPECT_FALSE(editing(w));
    EXPECT_EQ(w->txtBotonU[0]->text(), "AGUA");
    EXPECT_EQ(w->txtBotonU[1]->text(), "CHICA");
    EXPECT_EQ(w->cmdBoton->text(), "AGUA\nCHICA");
    key(w->TxtCompleto, Qt::Key_F6);                  // saved unchanged: the stored caption stays
    key(w->TxtCompleto, Qt::Key_F5);
    EXPECT_EQ(takeBoxes(), QStringList());
    EXPECT_EQ(table("SELECT Nombre_Boton FROM Producto"), QStringList{"AGUA\\nCHICA"});

    key(w->TxtCompleto, Qt::Key_Insert);              // a new product starts with no group chosen
    EXPECT_EQ(w->cmbImpresoras->currentIndex(), -1);
    key(w->TxtCompleto, Qt::Key_Escape);
    EXPECT_EQ(w->cmbImpresoras->currentText(), "NINGUNO");
    EXPECT_EQ(w->cmbModificadores->currentText(), "NINGUNA");
}

TEST_F(ProductosTest, ModifyWritesOneStatementPerChangedRow) {
    dosProductos();
    auto* w = open<OpProductos>();
    tab(w, 1);
    ASSERT_EQ(column(w->sprImpuestos, 3).size(), 2);
    key(w->TxtCompleto, Qt::Key_F6);
    tab(w, 1);
    const int before = linkStatementsLogged();

    clickCell(w->sprImpuestos, 4, rowOf(w->sprImpuestos, "IVA"));   // flag 0 -> 1: "M"
    clickCell(w->sprImpuestos, 3, rowOf(w->sprImpuestos, "IEPS"));
    gridKey(w->sprImpuestos, Qt::Key_Delete);                         // "B", hidden at once
    EXPECT_EQ(column(w->sprImpuestos, 3), QStringList{"IVA"});
    typeCell(w->sprMenus, 4, rowOf(w->sprMenus, "NORMAL"), "11.25");   // "M"
    gridKey(w->sprMenus, Qt::Key_Insert);
    wintest::chooseCell(w->sprMenus, 3, 3, "DOMINGO");
    typeCell(w->sprMenus, 4, 3, "9");
    EXPECT_EQ(w->sprMenus->text(5, 3), "N");
    gridKey(w->sprMenus, Qt::Key_Insert);                             // added and deleted: never sent
    wintest::chooseCell(w->sprMenus, 3, 4, "HAPPY HOUR");
    gridKey(w->sprMenus, Qt::Key_Delete);
    EXPECT_EQ(w->sprMenus->maxRows(), 3);

    key(w->TxtCompleto, Qt::Key_F5);
    EXPECT_EQ(takeBoxes(), QStringList());
    EXPECT_EQ(impuestos(1), QStringList{"1|1"});
    EXPECT_EQ(precios(1), (QStringList{"1|11.2500", "2|12.0000", "3|9.0000"}));
    EXPECT_EQ(precios(2), QStringList{"1|20.0000"});
    EXPECT_EQ(linkStatementsLogged() - before, 4);   // update, delete, update, insert
    EXPECT_EQ(column(w->sprMenus, 5), (QStringList{" ", " ", " "}));

    // Saving again without changes writes no link row.
    key(w->TxtCompleto, Qt::Key_F6);
    key(w->TxtCompleto, Qt::Key_F5);
    EXPECT_EQ(linkStatementsLogged() - before, 4);
    // Cancel brings back the stored rows.
    key(w->TxtCompleto, Qt::Key_F6);
    tab(w, 1);
    clickCell(w->sprMenus, 3, 1);
    gridKey(w->sprMenus, Qt::Key_Delete);
    EXPECT_EQ(column(w->sprMenus, 3).size(), 2);
    key(w->TxtCompleto, Qt::Key_Escape);
    EXPECT_EQ(column(w->sprMenus, 3).size(), 3);
    EXPECT_EQ(precios(1).size(), 3);
}

TEST_F(ProductosTest, PricesAreExactAndUseThePointWhateverTheLocale) {
    const QLocale old;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    dosProductos();
    exec("UPDATE PreciosXMenu SET Precio=1234567.8912 WHERE ID_Producto=1 AND ID_Menu=2");
    auto* w = open<OpProductos>();
    tab(w, 1);
    EXPECT_EQ(w->sprMenus->text(4, rowOf(w->sprMenus, "HAPPY HOUR")), "$1,234,567.8912");
    key(w->TxtCompleto, Qt::Key_F6);
    tab(w, 1);
    typeCell(w->sprMenus, 4, rowOf(w->sprMenus, "NORMAL"), "99999999.9999");
    typeCell(w->sprMenus, 4, rowOf(w->sprMenus, "HAPPY HOUR"), "7,5");   // the comma is the decimal sign
    clickCell(w->sprImpuestos, 4, 1);   // the taxes are saved with the flag as 1 or 0
    key(w->TxtCompleto, Qt::Key_F5);
    EXPECT_EQ(precios(1), (QStringList{"1|99999999.9999", "2|7.5000"}));
    QLocale::setDefault(old);
}

TEST_F(ProductosTest, GridsFollowTheProductTheFindDialogShows) {
    dosProductos();
    auto* w = open<OpProductos>();
    tab(w, 1);
    EXPECT_EQ(column(w->sprMenus, 4), (QStringList{"$10.0000", "$12.0000"}));
    key(w->TxtCompleto, Qt::Key_F3);
    auto* find = forms::FrmBusqueda::cargado();
    ASSERT_NE(find, nullptr);
    type(find->TxtCondicion, "refresco");
    QTest::mouseClick(find->CmdBuscarPrimero, Qt::LeftButton);
    wintest::settle();
    ASSERT_EQ(w->txtId->text(), "2");
    // Back in the products window, the grids belong to the product found; a save writes them
    // under that product, never over the one shown before.
    main->activate(w);
    EXPECT_EQ(column(w->sprMenus, 4), QStringList{"$20.0000"});
    EXPECT_EQ(column(w->sprImpuestos, 3), QStringList());
    key(w->TxtCompleto, Qt::Key_F6);
    tab(w, 1);
    typeCell(w->sprMenus, 4, 1, "21");
    key(w->TxtCompleto, Qt::Key_F5);
    EXPECT_EQ(precios(2), QStringList{"1|21.0000"});
    EXPECT_EQ(precios(1), (QStringList{"1|10.0000", "2|12.0000"}));
    EXPECT_EQ(impuestos(1).size(), 2);
    // Moving refills them too.
    key(w->TxtCompleto, Qt::Key_Home);
    EXPECT_EQ(column(w->sprMenus, 4), (QStringList{"$10.0000", "$12.0000"}));
}

TEST_F(ProductosTest, RefusedInsertAndRefusedDeleteKeepEverything) {
    dosProductos();
    rows().insert("SubMenu", {{"ID_SubMenu", 1}, {"Nombre_SubMenu", "BEBIDAS"}})
        .insert("ProductosXSubmenu", {{"ID_Producto", 1}, {"ID_SubMenu", 1}});
    auto* w = open<OpProductos>();
    key(w->TxtCompleto, Qt::Key_Insert);
    type(w->TxtCompleto, "agua");          // AGUA exists in another letter case
    type(w->txtBotonU[0], "AGUA");
    type(w->txtCuenta, "AGUA");
    choose(w->cmbCategoria, "BEBIDAS");
    choose(w->cmbImpresoras, "COCINA");
    choose(w->cmbModificadores, "NINGUNA");
    type(w->txtExistencia, "5");
    tab(w, 1);
    gridKey(w->sprMenus, Qt::Key_Insert);
    wintest::chooseCell(w->sprMenus, 3, 1, "NORMAL");
    key(w->TxtCompleto, Qt::Key_F5);
    ASSERT_EQ(testsupport::boxes().shown().size(), 1);
    EXPECT_EQ(testsupport::boxes().shown()[0].title, "Productos");
    ASSERT_EQ(takeBoxes(), QStringList{"Ya existe el producto"});
    EXPECT_TRUE(editing(w));
    EXPECT_EQ(count("Producto"), 2);
    EXPECT_EQ(count("PreciosXMenu"), 3);
    key(w->TxtCompleto, Qt::Key_Escape);
    EXPECT_EQ(w->txtId->text(), "1");
    EXPECT_EQ(column(w->sprMenus, 4), (QStringList{"$10.0000", "$12.0000"}));

    // Product 1 is on a sub-menu: the delete is refused and its taxes and prices stay.
    testsupport::boxes().queue(MsgAnswer::Yes);
    key(w->TxtCompleto, Qt::Key_Delete);
    EXPECT_EQ(takeBoxes(), (QStringList{"¿Esta seguro de borrar el registro?",
                                        "No se puede borrar este registro por estar en uso en la tabla "
                                        "ProductosXSubmenu"}));
    EXPECT_EQ(impuestos(1).size(), 2);
    EXPECT_EQ(precios(1).size(), 2);
    EXPECT_EQ(w->txtId->text(), "1");
    EXPECT_EQ(w->cursor().shape(), Qt::ArrowCursor);

    // Product 2 goes with its price.
    key(w->TxtCompleto, Qt::Key_End);
    testsupport::boxes().queue(MsgAnswer::Yes);
    key(w->TxtCompleto, Qt::Key_Delete);
    takeBoxes();
    EXPECT_EQ(count("Producto"), 1);
    EXPECT_EQ(precios(2), QStringList());
    EXPECT_EQ(w->txtId->text(), "1");
    EXPECT_EQ(column(w->sprMenus, 4).size(), 2);
}

// The server was restarted under a logged-in user: the products window meets the lost connection
// while it reads its lists and says so once; after Reintentar every list is read again, so the
// product shows its printer group, F6 offers every group, and a save keeps it.
TEST_F(ProductosTest, AfterALostConnectionReintentarReadsEveryListAgain) {
    catalogo();
    rows().producto(1, "AGUA", 1);
    exec("UPDATE Producto SET ID_Grupo_Impresoras = 3, ID_Grupo_Modificadores = 4 WHERE ID_Producto = 1");
    serverGone(false);
    testsupport::boxes().queue(MsgAnswer::Retry);
    auto* w = open<OpProductos>();
    EXPECT_EQ(takeBoxes(), QStringList{"Se perdio la conexión con el servidor"});
    EXPECT_EQ(w->cmbImpresoras->currentText(), "COCINA");
    EXPECT_EQ(w->cmbModificadores->currentText(), "TERMINOS");
    EXPECT_EQ(w->cmbCategoria->currentText(), "BEBIDAS");
    EXPECT_EQ(w->impuestos()->comboNames(), (QStringList{"IEPS", "IVA"}));

    key(w->TxtCompleto, Qt::Key_F6);
    ASSERT_TRUE(editing(w));
    QStringList offered;
    for (int i = 0; i < w->cmbImpresoras->count(); ++i) offered << w->cmbImpresoras->itemText(i);
    EXPECT_EQ(offered, (QStringList{"COCINA", "NINGUNO"}));
    retype(w->txtExistencia, "999");
    key(w->TxtCompleto, Qt::Key_F5);
    EXPECT_EQ(takeBoxes(), QStringList());
    EXPECT_EQ(table("SELECT ID_Grupo_Impresoras, ID_Grupo_Modificadores, ID_Categoria, Existencia::int FROM Producto"),
              QStringList{"3|4|1|999"});
}

}  // namespace

namespace {

// Empties a cell as a person does: F2 opens its editor on the current text, which is then
// selected and erased. The editor stays open.
QWidget* emptyCellOpen(Grid* grid, int col, int row) {
    wintest::WindowTest::clickCell(grid, col, row);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
    QWidget* editor = QApplication::focusWidget();
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_Backspace);
    wintest::settle();
    return editor;
}

// What a person typed in a price cell is saved also when the cell was never left: by F5 typed
// in the cell itself, by the toolbar's "Aceptar" and by the Edit menu's (both call the window's
// member by name, as the main window does).
TEST_F(ProductosTest, PriceStillBeingTypedIsSavedByEveryWayOfSaving) {
    struct Way {
        const char* name;
        std::function<void(OpProductos*, QWidget* editor)> save;
    };
    const Way ways[] = {
        {"F5 in the cell", [](OpProductos*, QWidget* editor) {
             QTest::keyClick(editor, Qt::Key_F5);
             wintest::settle();
         }},
        {"toolbar or Edit menu", [](OpProductos* w, QWidget*) {
             forms::callMember(w, "BotonAceptar");
             wintest::settle();
         }},
    };
    dosProductos();
    auto* w = open<OpProductos>();
    int price = 30;
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        key(w->TxtCompleto, Qt::Key_F6);
        tab(w, 1);
        QWidget* editor = typeCellOpen(w->sprMenus, 4, rowOf(w->sprMenus, "NORMAL"), QString::number(++price));
        ASSERT_NE(editor, nullptr);
        way.save(w, editor);
        EXPECT_EQ(takeBoxes(), QStringList());
        EXPECT_FALSE(editing(w));
        EXPECT_EQ(precios(1), (QStringList{QStringLiteral("1|%1.0000").arg(price), "2|12.0000"}));
    }
    // A new row whose menu was chosen and whose price is still being typed.
    key(w->TxtCompleto, Qt::Key_F6);
    tab(w, 1);
    gridKey(w->sprMenus, Qt::Key_Insert);
    wintest::chooseCell(w->sprMenus, 3, 3, "DOMINGO");
    QTest::keyClick(typeCellOpen(w->sprMenus, 4, 3, "8.5"), Qt::Key_F5);
    wintest::settle();
    EXPECT_EQ(precios(1), (QStringList{QStringLiteral("1|%1.0000").arg(price), "2|12.0000", "3|8.5000"}));
    // Cancel drops what is being typed: nothing reaches the grid's next save.
    key(w->TxtCompleto, Qt::Key_F6);
    tab(w, 1);
    QWidget* editor = typeCellOpen(w->sprMenus, 4, rowOf(w->sprMenus, "HAPPY HOUR"), "99");
    forms::callMember(w, "BotonCancelar");
    wintest::settle();
    EXPECT_FALSE(editing(w));
    Q_UNUSED(editor);
    key(w->TxtCompleto, Qt::Key_F6);
    key(w->TxtCompleto, Qt::Key_F5);
    EXPECT_EQ(precios(1), (QStringList{QStringLiteral("1|%1.0000").arg(price), "2|12.0000", "3|8.5000"}));
}

// An emptied price is no price: the database refuses it and says so; the other rows are saved.
// A price typed without its menu cannot be saved: the save says so and stops, nothing written.
TEST_F(ProductosTest, EmptiedPriceAndPriceWithoutMenuAreNeverSavedSilently) {
    dosProductos();
    auto* w = open<OpProductos>();
    key(w->TxtCompleto, Qt::Key_F6);
    tab(w, 1);
    typeCell(w->sprMenus, 4, rowOf(w->sprMenus, "HAPPY HOUR"), "13");
    QTest::keyClick(emptyCellOpen(w->sprMenus, 4, rowOf(w->sprMenus, "NORMAL")), Qt::Key_F5);
    wintest::settle();
    const QStringList shown = takeBoxes();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].contains(QLatin1String("precio"))) << shown[0].toStdString();   // the column named
    EXPECT_EQ(precios(1), (QStringList{"1|10.0000", "2|13.0000"}));   // never 0: the product is not free

    key(w->TxtCompleto, Qt::Key_F6);
    tab(w, 1);
    gridKey(w->sprMenus, Qt::Key_Insert);
    typeCell(w->sprMenus, 4, 3, "55");
    key(w->TxtCompleto, Qt::Key_F5);
    EXPECT_EQ(takeBoxes(), QStringList{"Falta el menú del renglón 3"});
    EXPECT_TRUE(editing(w));
    EXPECT_EQ(precios(1), (QStringList{"1|10.0000", "2|13.0000"}));
    // Choosing the menu lets the same save go through.
    wintest::chooseCell(w->sprMenus, 3, 3, "DOMINGO");
    key(w->TxtCompleto, Qt::Key_F5);
    EXPECT_EQ(takeBoxes(), QStringList());
    EXPECT_EQ(precios(1), (QStringList{"1|10.0000", "2|13.0000", "3|55.0000"}));
}

// Values stored before today's typing limits (or by another program) are shown whole and saved
// back unchanged when another field is modified; the limits apply to what is typed or pasted.
TEST_F(ProductosTest, StoredValuesLongerThanTheTypingLimitsSurviveAModify) {
    catalogo();
    rows().insert("Producto", {{"ID_Producto", 1}, {"Nombre_Completo", "HAMBURGUESA"},
                               {"Nombre_Boton", "HAMBURGUESA ESPECIAL\\nDOBLE CON QUESO"},
                               {"Nombre_Cuenta", "HAMBURGUESA ESPECIAL CON PAPAS"}, {"Existencia", "10.25"},
                               {"ID_Categoria", 1}});
    auto* w = open<OpProductos>();
    EXPECT_EQ(w->txtBotonU[0]->text(), "HAMBURGUESA ESPECIAL");
    EXPECT_EQ(w->txtBotonU[1]->text(), "DOBLE CON QUESO");
    EXPECT_EQ(w->txtCuenta->text(), "HAMBURGUESA ESPECIAL CON PAPAS");
    EXPECT_TRUE(w->txtExistencia->text().startsWith(QLatin1String("10.25"))) << w->txtExistencia->text().toStdString();

    key(w->TxtCompleto, Qt::Key_F6);
    retype(w->TxtCompleto, "HAMBURGUESA GRANDE");
    // Typing at the end of a long stored value adds nothing; typing anew stops at the limit.
    w->txtCuenta->setFocus();
    w->txtCuenta->end(false);
    QTest::keyClicks(w->txtCuenta, "X");
    EXPECT_EQ(w->txtCuenta->text(), "HAMBURGUESA ESPECIAL CON PAPAS");
    key(w->TxtCompleto, Qt::Key_F5);
    EXPECT_EQ(takeBoxes(), QStringList());
    EXPECT_EQ(table("SELECT Nombre_Completo, Nombre_Boton, Nombre_Cuenta, Existencia::text FROM Producto"),
              QStringList{"HAMBURGUESA GRANDE|HAMBURGUESA ESPECIAL\\nDOBLE CON QUESO|HAMBURGUESA ESPECIAL CON "
                          "PAPAS|10.250"});

    key(w->TxtCompleto, Qt::Key_F6);
    retype(w->txtCuenta, "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    EXPECT_EQ(w->txtCuenta->text(), "ABCDEFGHIJKLMNOPQRST");
    QApplication::clipboard()->setText(QStringLiteral("PEGADO DESDE OTRO PROGRAMA"));
    w->txtBotonU[1]->setFocus();
    w->txtBotonU[1]->selectAll();
    QTest::keyClick(w->txtBotonU[1], Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(w->txtBotonU[1]->text(), "PEGADO DES");
    key(w->TxtCompleto, Qt::Key_Escape);
    EXPECT_EQ(w->txtCuenta->text(), "HAMBURGUESA ESPECIAL CON PAPAS");
}

}  // namespace

namespace {

TEST_F(ProductosTest, TabFollowsThePageAsItIsLaidOut) {
    dosProductos();
    auto* w = open<OpProductos>();
    key(w->TxtCompleto, Qt::Key_F6);
    w->txtBotonU[0]->setFocus();
    QStringList visited{QApplication::focusWidget()->objectName()};
    for (int i = 0; i < 10; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        wintest::settle();
        visited << QApplication::focusWidget()->objectName();
    }
    EXPECT_EQ(visited, (QStringList{"txtBotonU", "txtBotonU", "txtCuenta", "cmbCategoria", "txtExistencia", "chkAbierto",
                                    "cmbImpresoras", "cmbModificadores", "CmbEstado", "chkPaquete", "chkEspecial"}));
    EXPECT_EQ(takeBoxes(), QStringList());
    key(w->TxtCompleto, Qt::Key_Escape);
}

}  // namespace
