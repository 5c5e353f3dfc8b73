// The save plans of the two link-grid kinds, written to the database: replace-all with a
// repeated key and keys that are not numbers, row states N / M / B, deletes before inserts.
#include "support/WindowTest.h"

#include "forms/framework/LinkGrids.h"
#include "grid/Grid.h"

#include <gtest/gtest.h>
#include <QTest>

using forms::LinkStatement;
using forms::ReplaceAllLinkGrid;
using forms::RowStateLinkGrid;

namespace {

// Collects the SQL text of each statement in plan order, so a whole plan can be checked with one
// comparison.
QStringList sqlOf(const forms::SavePlan& plan) {
    QStringList out;
    for (const LinkStatement& st : plan) out << st.sql();
    return out;
}

// Before each test, shows one grid and makes it the active window. The tests drive the grid with
// typed keys and clicks, which only reach a focused window.
class LinkGridTest : public wintest::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        grid.resize(600, 300);
        grid.show();
        grid.activateWindow();
        (void)QTest::qWaitForWindowActive(&grid);
    }
    grid::Grid grid;
    // Read through the lambda handed to each link grid, so a change here reaches a grid that is
    // already built.
    bool editing = true;
    // Read through the second lambda a RowStateLinkGrid gets. The deletes-first test sets it
    // before saving for master 11.
    bool newMaster = false;
};

// The plan keeps both INSERTs of key 3 ("3" and the padded " 3 "). The repeat is caught only when
// the plan runs. The empty key, the text after "3;", and 2147483648 (one past the largest 32-bit
// int) yield no statement.
TEST_F(LinkGridTest, ReplaceAllStoresEachKeyOnceAndSkipsWhatIsNoKey) {
    rows().insert("Grupo_Modificadores", {{"ID_Grupo_Modificadores", 4}, {"Nombre_Grupo_Modificadores", "SALSAS"}})
        .insert("Tipo_Modificador", {{"ID_Tipo_Modificador", 3}, {"Nombre_Tipo_Modificador", "CHILE"}})
        .insert("Tipo_Modificador", {{"ID_Tipo_Modificador", 5}, {"Nombre_Tipo_Modificador", "LIMON"}})
        .insert("Tipo_Modificador", {{"ID_Tipo_Modificador", 9}, {"Nombre_Tipo_Modificador", "SAL"}})
        .insert("TiposXGrupo_Modificadores", {{"ID_Grupo_Modificadores", 4}, {"ID_Tipo_Modificador", 9}});
    ReplaceAllLinkGrid::Settings s;
    // fill appends the master key to this text, so fill(4) selects the links of group 4. Result
    // column 1 is the key, column 2 the name, and column 3 a blank.
    s.fillQuery = QStringLiteral(
        "SELECT TiposXGrupo_Modificadores.ID_Tipo_Modificador,Nombre_Tipo_Modificador,' ' FROM "
        "TiposXGrupo_Modificadores,Tipo_Modificador WHERE "
        "TiposXGrupo_Modificadores.ID_Tipo_Modificador=Tipo_Modificador.ID_Tipo_Modificador AND ID_Grupo_Modificadores=");
    s.insertTable = s.deleteTable = QStringLiteral("TiposXGrupo_Modificadores");
    s.insertColumns = QStringLiteral("ID_Grupo_Modificadores,ID_Tipo_Modificador");
    // With the master first, VALUES follows the order of insertColumns: master 4, then key 3 gives
    // (4,3).
    s.masterFirst = true;
    s.masterColumn = QStringLiteral("ID_Grupo_Modificadores");
    // Shown once by runPlan when it meets the repeated key.
    s.duplicateText = QStringLiteral("Se intenta dar de alta el mismo modificador 2 veces, solo se registrara una vez");
    ReplaceAllLinkGrid link(&grid, s, [this] { return editing; });

    link.fill(4);
    EXPECT_EQ(column(&grid, 1), QStringList{"9"});
    EXPECT_EQ(column(&grid, 2), QStringList{"SAL"});
    link.startEdit(false);
    // Six rows, and row 1 is overwritten by "3". That removes key 9 from the grid, which is why
    // the plan opens with its DELETE.
    grid.setMaxRows(6);
    const char* keys[] = {"3", "5", " 3 ", "", "3; DELETE FROM Tipo_Modificador", "2147483648"};
    // Columns and rows are 1-based: key r goes to column 1, row r+1.
    for (int r = 0; r < 6; ++r) grid.setText(1, r + 1, QString::fromLatin1(keys[r]));

    const auto plan = link.savePlan(4, true);
    EXPECT_EQ(sqlOf(plan), (QStringList{
                               "DELETE FROM TiposXGrupo_Modificadores WHERE ID_Grupo_Modificadores=4 AND "
                               "ID_Tipo_Modificador=9",
                               "INSERT INTO TiposXGrupo_Modificadores (ID_Grupo_Modificadores,ID_Tipo_Modificador) VALUES (4,3)",
                               "INSERT INTO TiposXGrupo_Modificadores (ID_Grupo_Modificadores,ID_Tipo_Modificador) VALUES (4,5)",
                               "INSERT INTO TiposXGrupo_Modificadores (ID_Grupo_Modificadores,ID_Tipo_Modificador) VALUES (4,3)",
                           }));
    // runPlan returns 1 here. The table below ends with only 3 and 5, so the second INSERT of 3
    // stored nothing.
    EXPECT_EQ(forms::runPlan(plan, nullptr), 1);
    EXPECT_EQ(takeBoxes(), QStringList{s.duplicateText});
    EXPECT_EQ(table("SELECT ID_Tipo_Modificador FROM TiposXGrupo_Modificadores ORDER BY 1"), (QStringList{"3", "5"}));
    // Still the three modifiers seeded above, so the text after "3;" deleted none.
    EXPECT_EQ(count("Tipo_Modificador"), 3);

    // An emptied grid (filled again after the save, as the window does) leaves the master without
    // link rows.
    link.fill(4);
    // Zero rows after the refill of 3 and 5, so the plan deletes both stored links.
    grid.setMaxRows(0);
    forms::runPlan(link.savePlan(4, true), nullptr);
    EXPECT_EQ(count("TiposXGrupo_Modificadores"), 0);
}

class RowStateTest : public LinkGridTest {
protected:
    void SetUp() override {
        LinkGridTest::SetUp();
        // Product 10 has prices on menus 1 (10) and 2 (20). Menu 3, BAR, has none, so it is free
        // for a new row.
        rows().categoria(1, "BEBIDAS").producto(10, "AGUA", 1).menu(1, "COMIDA").menu(2, "NOCHE").menu(3, "BAR")
            .precio(1, 10, "10").precio(2, 10, "20");
        s.fillQuery = QStringLiteral(
            "SELECT PreciosXMenu.ID_Menu,ID_Producto,Nombre_Menu,Precio,' ' FROM PreciosXMenu,Menu WHERE "
            "PreciosXMenu.ID_Menu=Menu.ID_Menu AND ID_Producto=");
        // Column numbers match the fill query: 1 ID_Menu, 2 ID_Producto, 3 Nombre_Menu, 4 Precio,
        // 5 the blank that holds a row's state.
        s.keyCol = 1;
        s.nameCol = 3;
        s.valueCol = 4;
        s.stateCol = 5;
        // Ordered by name, so the combo's index 0 is BAR (ID 3) and index 2 is NOCHE (ID 2).
        s.comboQuery = QStringLiteral("SELECT ID_Menu,Nombre_Menu FROM Menu ORDER BY Nombre_Menu");
        s.table = QStringLiteral("PreciosXMenu");
        s.masterColumn = QStringLiteral("ID_Producto");
        s.linkedColumn = QStringLiteral("ID_Menu");
        s.insertColumns = QStringLiteral("ID_Menu,ID_Producto,Precio");
        s.valueColumn = QStringLiteral("Precio");
        s.valueKind = RowStateLinkGrid::ValueKind::Money;
        // A new row's value starts as this text (see the "0" in column 4 below). It is stored as 0
        // when nothing is typed.
        s.valueDefault = QStringLiteral("0");
        s.insertUnlocks = {3, 4};
        s.editUnlocks = {4};
    }
    // The grid with its combo list read, as a window's load reads it.
    std::unique_ptr<RowStateLinkGrid> make() {
        // The grid reads editing and newMaster through these lambdas each time, not once.
        auto link = std::make_unique<RowStateLinkGrid>(&grid, s, [this] { return editing; }, [this] { return newMaster; });
        EXPECT_TRUE(link->loadCombo());
        return link;
    }
    RowStateLinkGrid::Settings s;
};

TEST_F(RowStateTest, EachMarkedRowBecomesOneStatement) {
    auto link = make();
    EXPECT_EQ(link->comboNames(), (QStringList{"BAR", "COMIDA", "NOCHE"}));
    link->fill(10);
    ASSERT_EQ(grid.maxRows(), 2);
    EXPECT_EQ(column(&grid, 3), (QStringList{"COMIDA", "NOCHE"}));
    link->startEdit(false);
    // Row 1 changed: "M". Row 2 changed, then deleted: "B", hidden.
    typeCell(&grid, 4, 1, QStringLiteral("12.3456"));
    EXPECT_EQ(link->state(1), "M");
    typeCell(&grid, 4, 2, QStringLiteral("99"));
    gridKey(&grid, Qt::Key_Delete);
    EXPECT_EQ(link->state(2), "B");
    // The deleted row is hidden but still counted in maxRows, which is how its DELETE reaches the
    // plan.
    EXPECT_TRUE(grid.isRowHidden(2));
    // A row added and deleted in the same edit leaves no trace.
    gridKey(&grid, Qt::Key_Insert);
    // Selects the just-inserted row 3. Deleting an "N" row removes it outright, so maxRows goes
    // back to 2.
    clickCell(&grid, 1, 3);
    gridKey(&grid, Qt::Key_Delete);
    EXPECT_EQ(grid.maxRows(), 2);
    // A new row: the menu picked in its list gives the key.
    gridKey(&grid, Qt::Key_Insert);
    ASSERT_EQ(grid.maxRows(), 3);
    EXPECT_EQ(link->state(3), "N");
    EXPECT_EQ(grid.text(4, 3), "0");
    grid.setComboIndex(3, 3, 0);   // "BAR"
    // Picking BAR writes its ID, 3, into the key column. The row stays "N".
    link->comboChosen(3, 3);
    EXPECT_EQ(grid.text(1, 3), "3");
    EXPECT_EQ(link->state(3), "N");
    typeCell(&grid, 4, 3, QStringLiteral("5.5"));

    ASSERT_TRUE(link->checkValues());
    const auto plan = link->savePlan(10, false);
    EXPECT_EQ(sqlOf(plan), (QStringList{"UPDATE PreciosXMenu SET Precio=12.3456 WHERE ID_Producto=10 AND ID_Menu=1",
                                        "DELETE FROM PreciosXMenu WHERE ID_Producto=10 AND ID_Menu=2",
                                        "INSERT INTO PreciosXMenu (ID_Menu,ID_Producto,Precio) VALUES (3,10,5.5)"}));
    // 0 here against the 1 of the replace-all test: no statement met a repeat.
    EXPECT_EQ(forms::runPlan(plan, nullptr), 0);
    EXPECT_EQ(table("SELECT ID_Menu, Precio FROM PreciosXMenu ORDER BY 1"), (QStringList{"1|12.3456", "3|5.5"}));
    EXPECT_TRUE(takeBoxes().isEmpty());
}

TEST_F(RowStateTest, DeletesFirstAndValuesThatAreNoNumber) {
    s.deletesFirst = true;
    auto link = make();
    link->fill(10);
    link->startEdit(false);
    // The new row takes menu 2, whose old row is still stored, and row 2 is deleted after it. With
    // deletesFirst the DELETE comes before the INSERT of (2,10,0).
    gridKey(&grid, Qt::Key_Insert);   // menu 2 again, before its old row is deleted
    grid.setComboIndex(3, 3, 2);      // "NOCHE"
    link->comboChosen(3, 3);
    clickCell(&grid, 4, 2);
    gridKey(&grid, Qt::Key_Delete);
    EXPECT_EQ(sqlOf(link->savePlan(10, false)),
              (QStringList{"DELETE FROM PreciosXMenu WHERE ID_Producto=10 AND ID_Menu=2",
                           "INSERT INTO PreciosXMenu (ID_Menu,ID_Producto,Precio) VALUES (2,10,0)"}));

    // A price that is not a number never reaches a statement.
    grid.setText(4, 3, QStringLiteral("1,5; DROP TABLE Menu"));
    EXPECT_FALSE(link->checkValues());
    // The message names the row by number, and the grid moves to that row.
    EXPECT_EQ(takeBoxes(), QStringList{"El valor del renglón 3 no es un número válido"});
    EXPECT_EQ(grid.activeRow(), 3);

    // A new master: every row with a key is inserted, states unread.
    newMaster = true;
    grid.setText(4, 3, QStringLiteral("7.25"));
    // With newMaster set, every row with a key is inserted under master 11, whatever its state.
    // Rows 1 and 2 keep the values fill read (10 and 20); row 2 is inserted even though it was
    // deleted.
    EXPECT_EQ(sqlOf(link->savePlan(11, true)),
              (QStringList{"INSERT INTO PreciosXMenu (ID_Menu,ID_Producto,Precio) VALUES (1,11,10)",
                           "INSERT INTO PreciosXMenu (ID_Menu,ID_Producto,Precio) VALUES (2,11,20)",
                           "INSERT INTO PreciosXMenu (ID_Menu,ID_Producto,Precio) VALUES (2,11,7.25)"}));
}

TEST(DecimalSql, ExactToFourDecimals) {
    struct Case {
        const char* in;
        const char* out;   // nullptr: refused
    } cases[] = {{"12.5", "12.5"},    {"12.50", "12.5"}, {".5", "0.5"},      {"12.", "12"},
                 {"0.1234", "0.1234"}, {"0.12345", nullptr}, {"1,234.50", nullptr}, {"abc", nullptr},
                 {"", nullptr},        {"-3.2", "-3.2"},  {"007", "7"},       {"1.2.3", nullptr}};
    for (const auto& c : cases) {
        const auto got = forms::decimalSql(QString::fromLatin1(c.in));
        if (c.out) {
            ASSERT_TRUE(got.has_value()) << c.in;
            EXPECT_EQ(*got, QString::fromLatin1(c.out)) << c.in;
        } else {
            EXPECT_FALSE(got.has_value()) << c.in;
        }
    }
}

}  // namespace
