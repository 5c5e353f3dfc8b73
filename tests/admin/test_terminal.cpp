// Terminals: the server flag moves from one terminal to another within the save; the name and
// the address are checked before anything is written; a terminal with printers stays.
#include "support/WindowTest.h"

#include "admin/CfgTerminal.h"
#include "data/TerminalNames.h"
#include "platform/MessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using admin::CfgTerminal;
using platform::MsgAnswer;

namespace {

// Fixture with two terminals on two menus: CAJA01 (ID 1) holds the server flag and an address, and
// TERRAZA01 (ID 2) has state "X" and no Servidor value given, which the tests read back as 0.
class TerminalTest : public wintest::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        rows()
            .menu(1, "GENERAL")
            .menu(2, "TERRAZA")
            .insert("Terminal", {{"ID_Terminal", 1}, {"Nombre_Terminal", "CAJA01"}, {"ID_Menu", 1},
                                 {"Direccion_IP", "192.168.1.11"}, {"Servidor", 1}})
            .insert("Terminal", {{"ID_Terminal", 2}, {"Nombre_Terminal", "TERRAZA01"}, {"ID_Menu", 2},
                                 {"Estado_Terminal", "X"}});
    }
    // Gives each row as "name|flag", ordered by name, so comparisons do not depend on insert
    // order.
    QStringList servidores() const { return table("SELECT Nombre_Terminal, Servidor FROM Terminal ORDER BY 1"); }
    void tickServer(CfgTerminal* w) {
        // Ticks the box with a real mouse click, 8 pixels in from its right edge at half height,
        // so the toggle goes through the widget as a user's would.
        QTest::mouseClick(w->chkServidor, Qt::LeftButton, {}, QPoint(w->chkServidor->width() - 8, w->chkServidor->height() / 2));
    }
};

TEST_F(TerminalTest, TheServerFlagMovesWithinTheSave) {
    auto* w = open<CfgTerminal>();
    EXPECT_EQ(w->CmbMenu->currentText(), "GENERAL");
    EXPECT_TRUE(w->chkServidor->isChecked());
    // End moves to the last row, TERRAZA01.
    key(w->TxtNombre, Qt::Key_End);
    EXPECT_EQ(w->CmbMenu->currentText(), "TERRAZA");
    EXPECT_EQ(w->cmbEstado->currentIndex(), -1);   // a state outside the list

    // No: saved without the flag, the server keeps it.
    key(w->TxtNombre, Qt::Key_F6);
    // F6 starts the edit, and the tick gives this terminal the flag while CAJA01 still holds it,
    // which is what makes F5 ask the question.
    tickServer(w);
    testsupport::boxes().queue(MsgAnswer::No);
    key(w->TxtNombre, Qt::Key_F5);
    EXPECT_EQ(takeBoxes(), QStringList{"CAJA01 esta marcado como servidor,¿Desea cambiar el servidor?"});
    EXPECT_EQ(servidores(), (QStringList{"CAJA01|1", "TERRAZA01|0"}));
    // The row is saved anyway, and its state code "X" is kept even though the combo showed nothing
    // for it.
    EXPECT_EQ(scalar("SELECT Estado_Terminal FROM Terminal WHERE ID_Terminal = 2").toString(), "X");

    // Yes, but the save is refused (the name is taken): the server keeps the flag.
    key(w->TxtNombre, Qt::Key_F6);
    tickServer(w);
    // Names are stored upper case (see TERRAZA-01 below), so "caja01" collides with CAJA01.
    retype(w->TxtNombre, QStringLiteral("caja01"));
    testsupport::boxes().queue(MsgAnswer::Yes);
    key(w->TxtNombre, Qt::Key_F5);
    // The server question comes before the name check, and answering Yes changes nothing when the
    // save is then refused.
    EXPECT_EQ(takeBoxes(), (QStringList{"CAJA01 esta marcado como servidor,¿Desea cambiar el servidor?",
                                        "Ya existe la terminal"}));
    // A refused save stays in edit mode, so the next F5 retries the same edit.
    EXPECT_TRUE(w->formas().Edicion());
    EXPECT_EQ(servidores(), (QStringList{"CAJA01|1", "TERRAZA01|0"}));

    // Yes with a free name: the flag moves.
    retype(w->TxtNombre, QStringLiteral("terraza-01"));
    testsupport::boxes().queue(MsgAnswer::Yes);
    key(w->TxtNombre, Qt::Key_F5);
    // Only the server question is shown, because the tick from the previous attempt is still on.
    EXPECT_EQ(takeBoxes().size(), 1);
    EXPECT_FALSE(w->formas().Edicion());
    // Both flags change in one save: the old server loses the flag and the renamed terminal gets
    // it.
    EXPECT_EQ(servidores(), (QStringList{"CAJA01|0", "TERRAZA-01|1"}));

    // The server saved again asks nothing and keeps its flag.
    key(w->TxtNombre, Qt::Key_F6);
    // Saving the terminal that already holds the flag raises no question.
    key(w->TxtNombre, Qt::Key_F5);
    EXPECT_TRUE(takeBoxes().isEmpty());
    EXPECT_EQ(servidores(), (QStringList{"CAJA01|0", "TERRAZA-01|1"}));
}

TEST_F(TerminalTest, ANewTerminalIsCheckedBeforeItIsWritten) {
    auto* w = open<CfgTerminal>();
    // Insert opens a blank terminal whose state defaults to "Activo".
    key(w->TxtNombre, Qt::Key_Insert);
    EXPECT_EQ(w->cmbEstado->currentText(), "Activo");
    EXPECT_EQ(w->MskIP->text(), "");
    // Required fields are checked one per attempt, the name before the menu.
    key(w->TxtNombre, Qt::Key_F5);
    EXPECT_EQ(takeBoxes(), QStringList{"Falta el campo de Nombre"});
    type(w->TxtNombre, QStringLiteral("barra.01"));
    key(w->TxtNombre, Qt::Key_F5);
    EXPECT_EQ(takeBoxes(), QStringList{"Falta el campo de Menu"});
    choose(w->CmbMenu, QStringLiteral("TERRAZA"));
    // Choosing a menu writes its ID into TxtMenu, so TERRAZA gives 2.
    EXPECT_EQ(w->TxtMenu->text(), "2");

    struct Case {
        // A pointer to member lets one loop feed either the name box or the address box.
        QLineEdit* CfgTerminal::*box;
        const char* typed;
        QString message;
    };
    // Names containing "/", ".." or ":" are refused with a message built from the upper-cased
    // name; addresses with an octet over 255 or fewer than four parts are refused.
    const Case cases[] = {
        {&CfgTerminal::TxtNombre, "barra/01", data::invalidTerminalNameMessage("BARRA/01")},
        {&CfgTerminal::TxtNombre, "..", data::invalidTerminalNameMessage("..")},
        {&CfgTerminal::TxtNombre, "caja:2", data::invalidTerminalNameMessage("CAJA:2")},
        {&CfgTerminal::MskIP, "192.168.1.300", "La dirección IP es incorrecta"},
        {&CfgTerminal::MskIP, "192.168.1", "La dirección IP es incorrecta"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The name is reset on each round so that only the box under test holds a bad value.
        retype(w->TxtNombre, QStringLiteral("barra01"));
        retype(w->*c.box, QString::fromUtf8(c.typed));
        key(w->TxtNombre, Qt::Key_F5);
        const QStringList shown = takeBoxes();
        // Stops the round before last() is called on an empty list.
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_EQ(shown.last(), c.message);   // the address box may have complained on leaving
        EXPECT_TRUE(w->formas().Edicion());
        // Nothing is written, so only the two fixture rows remain.
        EXPECT_EQ(count("Terminal"), 2);
        // The address is cleared so a bad address does not carry into the next name case.
        w->MskIP->clear();
    }
    retype(w->TxtNombre, QStringLiteral("barra01"));
    retype(w->MskIP, QStringLiteral("10.0.0.x7"));   // letters never reach the address
    // The mask drops the typed letter, which leaves 10.0.0.7.
    EXPECT_EQ(w->MskIP->text(), "10.0.0.7");
    choose(w->cmbEstado, QStringLiteral("Reparación"));
    testsupport::snap(w, QStringLiteral("terminal"));
    key(w->TxtNombre, Qt::Key_F5);
    EXPECT_TRUE(takeBoxes().isEmpty());
    // The state is stored as its code "R" and the name upper-cased; an unticked new terminal gets
    // Servidor 0.
    EXPECT_EQ(table("SELECT Nombre_Terminal, ID_Menu, Direccion_IP, Estado_Terminal, Servidor FROM Terminal "
                    "WHERE ID_Terminal = " + w->txtId->text()),
              QStringList{"BARRA01|2|10.0.0.7|R|0"});
    EXPECT_EQ(panel1(), "Registros: 3");
}

TEST_F(TerminalTest, ATerminalWithPrintersIsNotDeleted) {
    // A printer pointing at terminal 1 is what blocks the delete.
    exec("INSERT INTO Impresora (Nombre_Impresora, Modo, ID_Terminal) VALUES ('COCINA', 'E', 1)");
    auto* w = open<CfgTerminal>();
    testsupport::boxes().queue(MsgAnswer::Yes);
    key(w->TxtNombre, Qt::Key_Delete);
    EXPECT_EQ(takeBoxes(), (QStringList{"¿Esta seguro de borrar el registro?",
                                        "No se puede borrar este registro por estar en uso en la tabla Impresora"}));
    EXPECT_EQ(count("Terminal"), 2);
    // After the refusal the window stays on terminal 1.
    EXPECT_EQ(w->txtId->text(), "1");
}

}  // namespace
