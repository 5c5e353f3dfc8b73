// Modifier groups and printer groups: the replace-all grid in a real window, its keys and key
// check, the refill after a find, the delete inside a transaction.
#include "support/WaitBox.h"
#include "support/WindowTest.h"

#include "catalog/OpGpoImpresoras.h"
#include "catalog/OpGpoModificadores.h"
#include "centraldb/DbConnection.h"
#include "forms/framework/FrmBusqueda.h"
#include "grid/Grid.h"
#include "platform/MessageBox.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using catalog::OpGpoImpresoras;
using catalog::OpGpoModificadores;

namespace {

// Fixture whose helpers seed modifiers and modifier groups directly in the database before a
// window opens.
class GruposTest : public wintest::WindowTest {
protected:
    void modifiers() {
        // Modifier ids 3, 5, 8 and 9 leave gaps, so a key such as 999 names no modifier.
        for (auto [id, name] : {std::pair{3, "CHILE"}, std::pair{5, "LIMON"}, std::pair{8, "SAL"}, std::pair{9, "QUESO"}})
            rows().insert("Tipo_Modificador", {{"ID_Tipo_Modificador", id}, {"Nombre_Tipo_Modificador", name}});
    }
    // Stores the group row first and then one link row per member, in the order given; links()
    // reads them back sorted by modifier id.
    void group(int id, const char* name, std::initializer_list<int> members) {
        rows().insert("Grupo_Modificadores", {{"ID_Grupo_Modificadores", id}, {"Nombre_Grupo_Modificadores", name}});
        for (int m : members)
            rows().insert("TiposXGrupo_Modificadores", {{"ID_Grupo_Modificadores", id}, {"ID_Tipo_Modificador", m}});
    }
    QStringList links(int groupId) const {
        return table(QStringLiteral("SELECT ID_Tipo_Modificador FROM TiposXGrupo_Modificadores WHERE "
                                    "ID_Grupo_Modificadores=%1 ORDER BY 1").arg(groupId));
    }
};

TEST_F(GruposTest, NewGroupWithARepeatedModifierStoresItOnce) {
    modifiers();
    group(1, "SALSAS", {8});
    auto* w = open<OpGpoModificadores>();
    EXPECT_EQ(column(w->sprModificadores, 2), QStringList{"SAL"});
    // Delete in the grid in the browse state is the window's delete (answered No): no grid row goes.
    testsupport::boxes().queue(platform::MsgAnswer::No);
    gridKey(w->sprModificadores, Qt::Key_Delete);
    EXPECT_EQ(takeBoxes(), QStringList{"¿Esta seguro de borrar el registro?"});
    EXPECT_EQ(w->sprModificadores->maxRows(), 1);

    // Insert starts a new group with active checked, automatic flow off and an empty grid.
    key(w->TxtNombre, Qt::Key_Insert);
    EXPECT_TRUE(w->chkActivo->isChecked());
    EXPECT_FALSE(w->chkFluir->isChecked());
    EXPECT_EQ(w->sprModificadores->maxRows(), 0);
    type(w->TxtNombre, QStringLiteral("tacos"));
    // Key 3 is entered twice so that the save meets a repeated modifier.
    for (const char* k : {"3", "5", "3"}) {
        gridKey(w->sprModificadores, Qt::Key_Insert);
        typeCell(w->sprModificadores, 1, w->sprModificadores->maxRows(), QString::fromLatin1(k));
    }
    clickCell(w->sprModificadores, 2, 1);   // leaving the last key cell looks its name up
    EXPECT_EQ(column(w->sprModificadores, 2), (QStringList{"CHILE", "LIMON", "CHILE"}));
    testsupport::snap(w, QStringLiteral("grupo_modificadores"));
    // The save warns once about the repeat, stores the lower case name as TACOS under id 2 because
    // group 1 exists, and keeps modifier 3 once; the grid then shows two rows.
    key(w->TxtNombre, Qt::Key_F5);
    EXPECT_EQ(takeBoxes(), QStringList{"Se intenta dar de alta el mismo modificador 2 veces, solo se registrara una vez"});
    EXPECT_EQ(table("SELECT Nombre_Grupo_Modificadores, Fluir_automatico, Grupo_Mod_Activo FROM Grupo_Modificadores "
                    "WHERE ID_Grupo_Modificadores=2"),
              QStringList{"TACOS|0|1"});
    EXPECT_EQ(links(2), (QStringList{"3", "5"}));
    EXPECT_EQ(column(w->sprModificadores, 1).size(), 2);
}

// One Cancelar while the link table is held ends the whole save: one message, nothing stored,
// the edit kept as typed, and no further statement of the save waits again.
TEST_F(GruposTest, OneCancelarEndsTheWholeSave) {
    modifiers();
    group(1, "SALSAS", {3, 5});
    // The lock wait is set long, so a save held up by the other session can end within the times
    // checked below only through Cancelar.
    setLockWait(QStringLiteral("10"));
    auto* w = open<OpGpoModificadores>();
    key(w->TxtNombre, Qt::Key_F6);
    retype(w->TxtNombre, QStringLiteral("picantes"));
    gridKey(w->sprModificadores, Qt::Key_Insert);
    // Row 3 is the row just inserted after the group's keys 3 and 5.
    typeCell(w->sprModificadores, 1, 3, QStringLiteral("8"));
    takeBoxes();
    {
        testsupport::OtherSession other(dbName());
        // The other session holds the whole link table, so the save's statements on it wait and
        // the wait box shows.
        other.exec(QStringLiteral("LOCK TABLE TiposXGrupo_Modificadores IN ACCESS EXCLUSIVE MODE"));
        // Cancelar is clicked on the wait box as soon as it shows while the save is held up by the
        // other session.
        testsupport::WhenWaitBox when([](QWidget* box) { testsupport::clickCancelar(box); },
                                      testsupport::heldUpBy(other));
        QElapsedTimer clock;
        clock.start();
        key(w->TxtNombre, Qt::Key_F5);
        EXPECT_TRUE(when.acted());
        EXPECT_LT(when.sinceActed(), 1500);   // over at once, no second wait
        EXPECT_LT(clock.elapsed(), 9000);     // never ran out
        EXPECT_EQ(takeBoxes(), QStringList{centraldb::DbConnection::canceledMessage()});
    }
    // After the cancel the window is still editing, with the name in upper case and all three keys
    // in the grid, while the database keeps the old name and links.
    EXPECT_TRUE(w->formas().Edicion());
    EXPECT_EQ(w->TxtNombre->text(), "PICANTES");
    EXPECT_EQ(column(w->sprModificadores, 1), (QStringList{"3", "5", "8"}));
    EXPECT_EQ(table("SELECT Nombre_Grupo_Modificadores FROM Grupo_Modificadores"), QStringList{"SALSAS"});
    EXPECT_EQ(links(1), (QStringList{"3", "5"}));
    // Saved again once the table is free.
    key(w->TxtNombre, Qt::Key_F5);
    EXPECT_TRUE(takeBoxes().isEmpty());
    EXPECT_EQ(links(1), (QStringList{"3", "5", "8"}));
}

TEST_F(GruposTest, KeyCheckEmptiesAKeyThatNamesNoModifier) {
    modifiers();
    group(1, "SALSAS", {8});
    auto* w = open<OpGpoModificadores>();
    key(w->TxtNombre, Qt::Key_F6);
    gridKey(w->sprModificadores, Qt::Key_Insert);
    // Key 999 names no modifier; leaving the cell for column 2 runs the key check, which shows a
    // message and empties the key.
    typeCell(w->sprModificadores, 1, 2, QStringLiteral("999"));
    clickCell(w->sprModificadores, 2, 2);
    EXPECT_EQ(takeBoxes(), QStringList{"La clave del modificador no existe"});
    EXPECT_EQ(w->sprModificadores->text(1, 2), "");
    // Delete removes the active row; the save rewrites the group's rows from the grid.
    clickCell(w->sprModificadores, 1, 1);
    // With row 1 active, Delete removes it, so the emptied row becomes row 1 and then gets key 9.
    gridKey(w->sprModificadores, Qt::Key_Delete);
    EXPECT_EQ(w->sprModificadores->maxRows(), 1);
    typeCell(w->sprModificadores, 1, 1, QStringLiteral("9"));
    key(w->TxtNombre, Qt::Key_F5);
    EXPECT_TRUE(takeBoxes().isEmpty());
    // The save replaces the group's links with the grid's rows: link 8 is gone and only 9 remains.
    EXPECT_EQ(links(1), QStringList{"9"});
    EXPECT_EQ(column(w->sprModificadores, 2), QStringList{"QUESO"});
}

TEST_F(GruposTest, TheGridFollowsTheGroupTheFindDialogShows) {
    modifiers();
    group(1, "SALSAS", {3});
    group(2, "QUESOS", {9, 5});
    auto* w = open<OpGpoModificadores>();
    EXPECT_EQ(column(w->sprModificadores, 2), QStringList{"CHILE"});
    // F3 opens the find dialog, which stays open beside the window; cargado() returns it.
    key(w->TxtNombre, Qt::Key_F3);
    auto* find = forms::FrmBusqueda::cargado();
    ASSERT_NE(find, nullptr);
    type(find->TxtCondicion, QStringLiteral("QUESOS"));
    QTest::mouseClick(find->CmdBuscarPrimero, Qt::LeftButton);
    // settle lets the find's events reach the window before its id is checked.
    wintest::settle();
    ASSERT_EQ(w->txtId->text(), "2");
    // Back in the window: its grid shows the group found, and a save keeps that group's rows.
    main->activate(w);
    // Group 2 was stored with 9 and then 5, and the grid lists them as 5 and 9.
    EXPECT_EQ(column(w->sprModificadores, 1), (QStringList{"5", "9"}));
    key(w->TxtNombre, Qt::Key_F6);
    retype(w->TxtNombre, QStringLiteral("quesos y mas"));
    key(w->TxtNombre, Qt::Key_F5);
    EXPECT_TRUE(takeBoxes().isEmpty());
    // Saving the renamed group 2 rewrites only its own links; group 1 keeps link 3.
    EXPECT_EQ(links(1), QStringList{"3"});
    EXPECT_EQ(links(2), (QStringList{"5", "9"}));

    // The find dialog moves the window again later; the next activation refills the grid.
    main->activate(find);
    // The condition goes back to its first entry and the old text is selected, so the typed name
    // replaces QUESOS.
    find->CmbCondicion->setCurrentIndex(0);
    find->TxtCondicion->selectAll();
    type(find->TxtCondicion, QStringLiteral("SALSAS"));
    QTest::mouseClick(find->CmdBuscarPrimero, Qt::LeftButton);
    wintest::settle();
    main->activate(w);
    EXPECT_EQ(w->txtId->text(), "1");
    // Activating the window again refills the grid with group 1's single link.
    EXPECT_EQ(column(w->sprModificadores, 1), QStringList{"3"});
}

TEST_F(GruposTest, DeleteRemovesLinksAndGroupTogetherOrNeither) {
    modifiers();
    group(1, "SALSAS", {3, 5});
    group(2, "QUESOS", {9});
    // Product 10 uses group 1, so deleting that group must be refused.
    rows().categoria(1, "TACOS").insert("Producto", {{"ID_Producto", 10}, {"Nombre_Completo", "TACO"},
                                                     {"ID_Categoria", 1}, {"ID_Grupo_Modificadores", 1}});
    auto* w = open<OpGpoModificadores>();
    testsupport::boxes().queue(platform::MsgAnswer::Yes);
    key(w->TxtNombre, Qt::Key_Delete);
    // The refusal is the second box, after the confirmation; group 1 keeps both links and both
    // groups remain, so no link was deleted apart from its group.
    EXPECT_EQ(takeBoxes().value(1), "No se puede borrar este registro por estar en uso en la tabla Producto");
    EXPECT_EQ(links(1), (QStringList{"3", "5"}));
    EXPECT_EQ(count("Grupo_Modificadores"), 2);

    // End moves to the last group, QUESOS, which no product uses.
    key(w->TxtNombre, Qt::Key_End);
    testsupport::boxes().queue(platform::MsgAnswer::Yes);
    key(w->TxtNombre, Qt::Key_Delete);
    takeBoxes();
    // Group 2 and its link go together, and the window then shows group 1 with its links.
    EXPECT_EQ(count("Grupo_Modificadores"), 1);
    EXPECT_EQ(links(2), QStringList{});
    EXPECT_EQ(w->txtId->text(), "1");
    EXPECT_EQ(column(w->sprModificadores, 1), (QStringList{"3", "5"}));
}

TEST_F(GruposTest, PrinterGroupRenameRewritesItsPrinters) {
    rows().menu(1, "COMIDA").insert("Terminal", {{"ID_Terminal", 1}, {"Nombre_Terminal", "CAJA1"}, {"ID_Menu", 1}});
    for (auto [id, name] : {std::pair{3, "COCINA"}, std::pair{5, "BARRA"}, std::pair{7, "POSTRES"}})
        rows().insert("Impresora", {{"ID_Impresora", id}, {"Nombre_Impresora", name}, {"Modo", "E"}, {"ID_Terminal", 1}});
    rows().insert("Grupo_Impresoras", {{"ID_Grupo_Impresoras", 2}, {"Nombre_Grupo_Impresoras", "CALIENTES"}})
        .insert("ImpresorasXGrupo", {{"ID_Impresora", 7}, {"ID_Grupo_Impresoras", 2}});
    auto* w = open<OpGpoImpresoras>();
    EXPECT_EQ(column(w->sprImpresoras, 2), QStringList{"POSTRES"});
    key(w->TxtNombre, Qt::Key_F6);
    // The apostrophe in the new name must survive the save, which stores it upper cased as O'NEIL.
    retype(w->TxtNombre, QStringLiteral("o'neil"));
    // Row 1 holds printer 7; deleting it and then adding 3, 5 and 3 leaves a repeat for the save.
    clickCell(w->sprImpresoras, 1, 1);
    gridKey(w->sprImpresoras, Qt::Key_Delete);
    for (const char* k : {"3", "5", "3"}) {
        gridKey(w->sprImpresoras, Qt::Key_Insert);
        typeCell(w->sprImpresoras, 1, w->sprImpresoras->maxRows(), QString::fromLatin1(k));
    }
    testsupport::snap(w, QStringLiteral("grupo_impresoras"));
    key(w->TxtNombre, Qt::Key_F5);
    // The repeat gives one message; the group keeps printers 3 and 5 only, and 7 is gone because
    // the save rewrites the links from the grid.
    EXPECT_EQ(takeBoxes(), QStringList{"Ya existe la impresora en el grupo"});
    EXPECT_EQ(scalar("SELECT Nombre_Grupo_Impresoras FROM Grupo_Impresoras").toString(), "O'NEIL");
    EXPECT_EQ(table("SELECT ID_Impresora FROM ImpresorasXGrupo ORDER BY 1"), (QStringList{"3", "5"}));
    EXPECT_EQ(column(w->sprImpresoras, 2), (QStringList{"COCINA", "BARRA"}));
}

}  // namespace

namespace {

// A link key typed and saved with F5 before its cell was left is stored.
TEST_F(GruposTest, KeyStillBeingTypedIsSavedByF5) {
    modifiers();
    group(1, "SALSAS", {8});
    auto* w = open<OpGpoModificadores>();
    key(w->TxtNombre, Qt::Key_F6);
    gridKey(w->sprModificadores, Qt::Key_Insert);
    // typeCellOpen leaves the cell editor open with 5 in it, so F5 is pressed in the editor before
    // the cell is left.
    QWidget* editor = typeCellOpen(w->sprModificadores, 1, 2, QStringLiteral("5"));
    QTest::keyClick(editor, Qt::Key_F5);
    wintest::settle();
    EXPECT_EQ(takeBoxes(), QStringList());
    // The save ended without a message and left the edit state, and the pending key 5 was stored
    // beside 8.
    EXPECT_FALSE(w->formas().Edicion());
    EXPECT_EQ(links(1), (QStringList{"5", "8"}));
}

// The new key cannot be read: the user is told why, and the record stays as typed.
TEST_F(GruposTest, FailedNewKeyQueryIsShown) {
    modifiers();
    auto* w = open<OpGpoModificadores>();
    key(w->TxtNombre, Qt::Key_Insert);
    type(w->TxtNombre, QStringLiteral("SALSAS"));
    // Renaming the id column makes the query that reads the new group's key fail.
    exec("ALTER TABLE Grupo_Modificadores RENAME COLUMN ID_Grupo_Modificadores TO Id_Grupo");
    key(w->TxtNombre, Qt::Key_F5);
    const QStringList shown = takeBoxes();
    ASSERT_EQ(shown.size(), 1);
    // One message is shown, and it names the renamed column whatever case the database reports it
    // in.
    EXPECT_TRUE(shown[0].contains(QLatin1String("id_grupo_modificadores"), Qt::CaseInsensitive)) << shown[0].toStdString();
    EXPECT_TRUE(w->formas().Edicion());
    EXPECT_EQ(w->TxtNombre->text(), "SALSAS");
    // Escape abandons the new record left in the edit state.
    key(w->TxtNombre, Qt::Key_Escape);
}

}  // namespace
