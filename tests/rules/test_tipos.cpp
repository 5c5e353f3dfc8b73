// Payment types, cancellation types and terminal messages: what departs from the record-window
// pattern already tested on the catalog (code list, new-record defaults, duplicate texts, the
// refused update that stays in edit mode, the multi-line message box).
#include "support/WindowTest.h"

#include "forms/framework/Controls.h"
#include "forms/framework/FrmBusqueda.h"
#include "forms/framework/MultiLineBox.h"
#include "platform/MessageBox.h"
#include "rules/OpGpoPromocional.h"
#include "rules/OpTipoPago.h"
#include "rules/OpTiposAnulacion.h"
#include "rules/UtlMensajes.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace rules;

namespace {

// Fixture for the type windows: editing reads the form's edit mode, and lastTitle gives the title
// of the newest box shown, or an empty text when none was shown.
class TiposTest : public wintest::WindowTest {
protected:
    bool editing(forms::RecordForm* w) { return w->formas().Edicion(); }
    QString lastTitle() const {
        const auto& shown = testsupport::boxes().shown();
        return shown.isEmpty() ? QString() : shown.last().title;
    }
};

// Class "E" shows its caption, while class "X" has no entry and leaves the combo at index -1. A
// new type starts with the drawer box ticked and no class.
TEST_F(TiposTest, PaymentClassListFollowsTheLetterAndANewTypeOpensTheDrawer) {
    rows().insert("Tipo_Pago", {{"ID_Tipo_Pago", 1}, {"Nombre_Tipo_Pago", "EFECTIVO"}, {"Clase", "E"}, {"Abrir_gaveta", 1}})
        .insert("Tipo_Pago", {{"ID_Tipo_Pago", 2}, {"Nombre_Tipo_Pago", "BONO"}, {"Clase", "X"}, {"Abrir_gaveta", 0}});
    auto* w = open<OpTipoPago>();
    EXPECT_EQ(w->CmbClase->currentText(), "Efectivo");
    key(w->TxtNombre, Qt::Key_End);
    EXPECT_EQ(w->txtId->text(), "2");
    EXPECT_EQ(w->CmbClase->currentIndex(), -1);   // a letter outside the list shows no class

    key(w->TxtNombre, Qt::Key_Insert);
    EXPECT_TRUE(w->chkAbrir->isChecked());
    EXPECT_EQ(w->CmbClase->currentIndex(), -1);
    // A quote, a backslash, a percent sign and a semicolon are stored as typed, only in upper
    // case.
    type(w->TxtNombre, QStringLiteral("vale's \\ 10%; x"));
    key(w->TxtNombre, Qt::Key_F5);
    EXPECT_EQ(takeBoxes(), QStringList{"Falta el campo de Clase"});
    EXPECT_TRUE(w->CmbClase->hasFocus());
    // Each caption chosen writes its one letter into TxtClase; the last one, Efectivo, is the
    // class saved as "E".
    const struct {
        const char* caption;
        const char* letter;
    } classes[] = {{"Tarjeta Crédito", "T"}, {"Débito", "D"}, {"Cheque", "C"}, {"Otro", "O"}, {"Efectivo", "E"}};
    for (const auto& c : classes) {
        choose(w->CmbClase, QString::fromUtf8(c.caption));
        EXPECT_EQ(w->TxtClase->text(), c.letter);
    }
    testsupport::snap(w, QStringLiteral("tipo_pago_nuevo"));
    key(w->TxtNombre, Qt::Key_F5);
    EXPECT_TRUE(takeBoxes().isEmpty());
    EXPECT_FALSE(editing(w));
    // Two rows existed, so the new key is 3 and the panel counts 3 records.
    EXPECT_EQ(w->txtId->text(), "3");
    EXPECT_EQ(table("SELECT Nombre_Tipo_Pago, Clase, Abrir_gaveta FROM Tipo_Pago WHERE ID_Tipo_Pago=3"),
              QStringList{"VALE'S \\ 10%; X|E|1"});
    EXPECT_EQ(panel1(), "Registros: 3");
}

// Each window refuses a name (or message) already stored, in other capitals too, with its own
// text under its own caption, and keeps the typed record.
TEST_F(TiposTest, ARepeatedNameShowsTheWindowsOwnText) {
    // One stored "EFECTIVO" per table, inserted without keys; each window gets its own duplicate.
    rows().insert("Tipo_Pago", {{"Nombre_Tipo_Pago", "EFECTIVO"}, {"Clase", "E"}})
        .insert("Tipos_Anulacion", {{"Nombre_Tipos_Anulacion", "EFECTIVO"}})
        .insert("Mensajes", {{"Mensaje", "EFECTIVO"}})
        .insert("Grupo_Promocional", {{"Nombre_Gpo_Promocional", "EFECTIVO"}})
        .insert("Grupo_Obsequios", {{"Nombre_Gpo_Obsequio", "EFECTIVO"}});
    // Per window: how to open it, the object name of its text field, the expected refusal, the box
    // title and the table to count.
    struct Case {
        std::function<forms::RecordForm*()> open;
        const char* field;
        const char* text;
        const char* title;
        const char* table;
    };
    // Shows the window as a child of the main window, activates it and lets events settle before
    // it is used.
    auto show = [this](forms::RecordForm* w) {
        main->showChild(w);
        main->activate(w);
        wintest::settle();
        return w;
    };
    const Case cases[] = {
        {[&] { return show(new OpTipoPago); }, "TxtNombre", "Ya existe el nombre del tipo de pago", "Tipos de Pago",
         "Tipo_Pago"},
        {[&] { return show(new OpTiposAnulacion); }, "TxtNombre", "Ya existe el nombre del tipo de anulación",
         "Tipos de Anulación", "Tipos_Anulacion"},
        {[&] { return show(new UtlMensajes); }, "TxtMensaje", "Ya existe el mensaje", "Mensajes", "Mensajes"},
        {[&] { return show(new OpGpoPromocional(OpGpoPromocional::Grupo::Promocional)); }, "TxtNombre",
         "Ya existe el nombre del grupo promocional", "Grupos Promocionales", "Grupo_Promocional"},
        {[&] { return show(new OpGpoPromocional(OpGpoPromocional::Grupo::Obsequios)); }, "TxtNombre",
         "Ya existe el nombre del grupo obsequios", "Grupo Obsequios", "Grupo_Obsequios"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        forms::RecordForm* w = c.open();
        auto* field = w->findChild<QWidget*>(QString::fromLatin1(c.field));
        ASSERT_NE(field, nullptr);
        key(field, Qt::Key_Insert);
        type(field, QStringLiteral("efectivo"));
        // Only the payment window has CmbClase; choosing a class gets past its required-class
        // check, so the save reaches the duplicate check.
        if (auto* clase = w->findChild<QComboBox*>(QStringLiteral("CmbClase"))) choose(clase, QStringLiteral("Otro"));
        key(field, Qt::Key_F5);
        // The title is read from the boxes shown before takeBoxes is called.
        EXPECT_EQ(lastTitle(), c.title);
        EXPECT_EQ(takeBoxes(), QStringList{c.text});
        EXPECT_TRUE(editing(w));
        // The typed "efectivo" is kept and shown upper case, and the table still holds only its
        // one row.
        EXPECT_EQ(forms::textBoxText(field), "EFECTIVO");
        EXPECT_EQ(count(QString::fromLatin1(c.table)), 1);
        // Esc drops the typed record, and closeAll clears the main window for the next case.
        key(field, Qt::Key_Escape);
        main->closeAll();
    }
}

// A refused update ends the save: the window keeps editing what was typed, and the links of a
// window with a product grid are not rewritten either.
TEST_F(TiposTest, ARefusedUpdateStaysInEditModeAndWritesNoLinks) {
    // Group 2, REFRESCOS, links product 9; renaming it "cervezas" collides with group 1.
    rows().categoria(1, "BEBIDAS").producto(8, "CERVEZA", 1).producto(9, "REFRESCO", 1)
        .insert("Grupo_Promocional", {{"ID_Grupo_Promocional", 1}, {"Nombre_Gpo_Promocional", "CERVEZAS"}})
        .insert("Grupo_Promocional", {{"ID_Grupo_Promocional", 2}, {"Nombre_Gpo_Promocional", "REFRESCOS"}})
        .insert("Detalle_Gpo_Promocional", {{"ID_Grupo_Promocional", 2}, {"ID_Producto", 9}});
    auto* w = open<OpGpoPromocional>();
    key(w->TxtNombre, Qt::Key_End);
    key(w->TxtNombre, Qt::Key_F6);
    retype(w->TxtNombre, QStringLiteral("cervezas"));
    // A second product row with product 8 is added before the refused save.
    gridKey(w->sprProductos, Qt::Key_Insert);
    typeCell(w->sprProductos, 1, 2, QStringLiteral("8"));
    key(w->TxtNombre, Qt::Key_F5);
    EXPECT_EQ(takeBoxes(), QStringList{"Ya existe el nombre del grupo promocional"});
    EXPECT_TRUE(editing(w));
    EXPECT_EQ(w->TxtNombre->text(), "CERVEZAS");
    // After the refusal the grid keeps both rows, 9 and the typed 8, while the link table still
    // holds only "2|9".
    EXPECT_EQ(column(w->sprProductos, 1), (QStringList{"9", "8"}));
    EXPECT_EQ(table("SELECT ID_Grupo_Promocional, ID_Producto FROM Detalle_Gpo_Promocional ORDER BY 1, 2"),
              QStringList{"2|9"});
    // The window's cursor is back to the arrow after the refusal.
    EXPECT_EQ(w->cursor().shape(), Qt::ArrowCursor);

    // Corrected, the same edit saves the name and the products.
    retype(w->TxtNombre, QStringLiteral("bebidas"));
    key(w->TxtNombre, Qt::Key_F5);
    EXPECT_TRUE(takeBoxes().isEmpty());
    EXPECT_FALSE(editing(w));
    EXPECT_EQ(table("SELECT Nombre_Gpo_Promocional FROM Grupo_Promocional ORDER BY 1"),
              (QStringList{"BEBIDAS", "CERVEZAS"}));
    EXPECT_EQ(table("SELECT ID_Grupo_Promocional, ID_Producto FROM Detalle_Gpo_Promocional ORDER BY 1, 2"),
              (QStringList{"2|8", "2|9"}));
}

// A product grid shows its longest names whole at the window's size.
TEST_F(TiposTest, TheProductGridShowsLongNamesWhole) {
    // A 39-character product name, linked to group 1, is the one row of the product grid.
    rows().categoria(1, "BEBIDAS").producto(8, "MICHELADA MAMUT DE MANGO CON CHAMOY WWW", 1)
        .insert("Grupo_Promocional", {{"ID_Grupo_Promocional", 1}, {"Nombre_Gpo_Promocional", "CERVEZAS"}})
        .insert("Detalle_Gpo_Promocional", {{"ID_Grupo_Promocional", 1}, {"ID_Producto", 8}});
    auto* w = open<OpGpoPromocional>();
    ASSERT_EQ(column(w->sprProductos, 2), QStringList{"MICHELADA MAMUT DE MANGO CON CHAMOY WWW"});
    expectWholeOnScreen(w->sprProductos);
}

// A new cancellation type starts with chkRegresar ticked. The first type, ERROR, is stored with 1
// and, once its box is clicked off, saved as 0.
TEST_F(TiposTest, NewCancellationTypeReturnsStockAndUntickingWritesZero) {
    rows().insert("Tipos_Anulacion", {{"Nombre_Tipos_Anulacion", "ERROR"}, {"Regresa_Existencia", 1}});
    auto* w = open<OpTiposAnulacion>();
    key(w->TxtNombre, Qt::Key_Insert);
    EXPECT_TRUE(w->chkRegresar->isChecked());
    key(w->TxtNombre, Qt::Key_F5);
    EXPECT_EQ(takeBoxes(), QStringList{"Falta el campo de Nombre"});
    type(w->TxtNombre, QStringLiteral("regresado"));
    key(w->TxtNombre, Qt::Key_F5);
    // Home moves to ERROR, the first record, before the edit.
    key(w->TxtNombre, Qt::Key_Home);
    key(w->TxtNombre, Qt::Key_F6);
    QTest::mouseClick(w->chkRegresar, Qt::LeftButton, {}, QPoint(w->chkRegresar->width() - 8, w->chkRegresar->height() / 2));
    key(w->TxtNombre, Qt::Key_F5);
    EXPECT_TRUE(takeBoxes().isEmpty());
    EXPECT_EQ(table("SELECT Nombre_Tipos_Anulacion, Regresa_Existencia FROM Tipos_Anulacion ORDER BY 1"),
              (QStringList{"ERROR|0", "REGRESADO|1"}));
}

// The message box of several lines: bound, locked in the browse state, upper case, 255 characters
// typed or pasted at most while a longer stored message shows whole, seen by the required-field
// walk and by the find dialog.
TEST_F(TiposTest, TheMultiLineMessageBox) {
    // A 300-character inactive message checks that a stored text longer than the 255 typed
    // characters still shows whole.
    const QString largo = QString(300, u'L');
    rows().insert("Mensajes", {{"ID_Mensaje", 1}, {"Mensaje", "BIENVENIDOS"}})
        .insert("Mensajes", {{"ID_Mensaje", 2}, {"Mensaje", largo}, {"Mensaje_Activo", 0}});
    auto* w = open<UtlMensajes>();
    EXPECT_EQ(w->TxtMensaje->text(), "BIENVENIDOS");
    // In the browse state the box is read-only, so the typed "x" changes nothing.
    EXPECT_TRUE(w->TxtMensaje->isReadOnly());
    type(w->TxtMensaje, QStringLiteral("x"));
    EXPECT_EQ(w->TxtMensaje->text(), "BIENVENIDOS");
    key(w->TxtMensaje, Qt::Key_End);
    EXPECT_EQ(w->TxtMensaje->text(), largo);
    EXPECT_FALSE(w->chkActivo->isChecked());

    key(w->TxtMensaje, Qt::Key_Insert);
    EXPECT_FALSE(w->TxtMensaje->isReadOnly());
    EXPECT_TRUE(w->TxtMensaje->hasFocus());
    // A new message starts active, with the box editable and focused.
    EXPECT_TRUE(w->chkActivo->isChecked());
    key(w->TxtMensaje, Qt::Key_F5);
    EXPECT_EQ(takeBoxes(), QStringList{"Falta el campo de Mensaje"});
    // The framework's required-field walk finds the box like a one-line box (its label named).
    w->findChild<QLabel*>(QStringLiteral("Label2"))->setProperty("Tag", QStringLiteral("TxtMensaje"));
    EXPECT_FALSE(w->formas().Revisar_Campos_Obligatorios());
    EXPECT_EQ(takeBoxes(), QStringList{"Falta el campo  de Mensaje"});

    type(w->TxtMensaje, QStringLiteral("hoy 'cerramos'"));
    // Return adds a line break inside the message instead of ending the edit.
    key(w->TxtMensaje, Qt::Key_Return);
    type(w->TxtMensaje, QStringLiteral("a las 10\\pm; 100%"));
    // The upper-cased text is 32 characters, 14 and 17 with one line break, so only 223 of the 300
    // pasted z's fit, as Z, up to 255.
    QApplication::clipboard()->setText(QString(300, u'z'));
    w->TxtMensaje->paste();
    const QString esperado = QStringLiteral("HOY 'CERRAMOS'\nA LAS 10\\PM; 100%");
    EXPECT_EQ(w->TxtMensaje->text(), esperado + QString(255 - esperado.size(), u'Z'));
    // At 255 characters the typed "mas" is refused.
    type(w->TxtMensaje, QStringLiteral("mas"));
    EXPECT_EQ(w->TxtMensaje->text().size(), 255);
    testsupport::snap(w, QStringLiteral("mensajes"));
    key(w->TxtMensaje, Qt::Key_F5);
    EXPECT_TRUE(takeBoxes().isEmpty());
    EXPECT_TRUE(w->TxtMensaje->isReadOnly());
    // Two messages existed, so the new one has key 3.
    EXPECT_EQ(scalar("SELECT Mensaje FROM Mensajes WHERE ID_Mensaje=3").toString(),
              esperado + QString(255 - esperado.size(), u'Z'));

    // Modify: the stored text is changed through the UPDATE, quotes doubled.
    key(w->TxtMensaje, Qt::Key_F6);
    w->TxtMensaje->selectAll();
    type(w->TxtMensaje, QStringLiteral("it's"));
    key(w->TxtMensaje, Qt::Key_F5);
    EXPECT_EQ(scalar("SELECT Mensaje FROM Mensajes WHERE ID_Mensaje=3").toString(), "IT'S");

    // The find dialog searches the message column from the box.
    w->TxtMensaje->setFocus();
    // F3 from the focused box opens the find dialog on the message column; searching BIENVENIDOS
    // moves the window to message 1.
    key(w->TxtMensaje, Qt::Key_F3);
    auto* find = forms::FrmBusqueda::cargado();
    ASSERT_NE(find, nullptr);
    EXPECT_EQ(find->lblCampo->text(), "Mensaje");
    type(find->TxtCondicion, QStringLiteral("BIENVENIDOS"));
    QTest::mouseClick(find->CmdBuscarPrimero, Qt::LeftButton);
    wintest::settle();
    EXPECT_EQ(w->txtId->text(), "1");
}

}  // namespace
