// Printers: the lists of terminals and printers, the codes kept as stored, the required make,
// terminal and name, and the redirect rule (a printer without a redirect takes its own output).
#include "support/WindowTest.h"

#include "admin/CfgImpresora.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using admin::CfgImpresora;

namespace {

class ImpresoraTest : public wintest::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        rows()
            .menu(1, "GENERAL")
            .insert("Terminal", {{"ID_Terminal", 1}, {"Nombre_Terminal", "TERRAZA01"}, {"ID_Menu", 1}})
            .insert("Terminal", {{"ID_Terminal", 2}, {"Nombre_Terminal", "CAJA01"}, {"ID_Menu", 1}})
            .insert("Impresora", {{"ID_Impresora", 1}, {"Nombre_Impresora", "COCINA"}, {"Modo", "E"},
                                  {"ID_Terminal", 1}, {"Redirigido", 1}, {"Estado_Impresora", "L"},
                                  {"Puerto", "USB001"}});
    }
    static QStringList items(QComboBox* combo) {
        QStringList out;
        for (int i = 0; i < combo->count(); ++i) out << combo->itemText(i) + u'=' + combo->itemData(i).toString();
        return out;
    }
};

TEST_F(ImpresoraTest, ListsAndStoredCodesComeBackUnchanged) {
    auto* w = open<CfgImpresora>();
    EXPECT_EQ(items(w->cmbTerminal), (QStringList{"CAJA01=2", "TERRAZA01=1"}));
    EXPECT_EQ(items(w->cmbRedirigido), QStringList{"COCINA=1"});
    EXPECT_EQ(w->cmbEstado->count(), 7);
    EXPECT_EQ(w->cmbEstado->currentText(), "Virtual");   // stored "L"
    EXPECT_EQ(w->cmbPuerto->currentText(), "USB001");    // a port that is not in the list
    EXPECT_EQ(w->cmbModo->currentText(), "Epson");
    EXPECT_EQ(w->cmbTerminal->currentText(), "TERRAZA01");
    EXPECT_EQ(w->cmbRespaldo->currentIndex(), -1);

    key(w->TxtNombre, Qt::Key_F6);
    type(w->txtComentario, QStringLiteral("it's \\ 100%; ok"));
    choose(w->cmbTerminal, QStringLiteral("CAJA01"));
    choose(w->cmbRespaldo, QStringLiteral("COCINA"));
    QTest::mouseClick(w->chkEsDeCheques, Qt::LeftButton, {}, QPoint(w->chkEsDeCheques->width() - 8, 8));
    key(w->TxtNombre, Qt::Key_F5);
    EXPECT_TRUE(takeBoxes().isEmpty());
    EXPECT_EQ(table("SELECT Nombre_Impresora, Puerto, Modo, Estado_Impresora, ID_Terminal, Redirigido, EsDeCheques, "
                    "Id_Impresora_Respaldo, Comentario FROM Impresora"),
              QStringList{"COCINA|USB001|E|L|2|1|1|1|it's \\ 100%; ok"});

    // Choosing "Virtual" again writes its own letter.
    key(w->TxtNombre, Qt::Key_F6);
    choose(w->cmbEstado, QStringLiteral("Virtual"));
    choose(w->cmbPuerto, QStringLiteral("LPT2"));
    choose(w->cmbEstado, QStringLiteral("Sin Papel"));
    key(w->TxtNombre, Qt::Key_F5);
    EXPECT_EQ(table("SELECT Estado_Impresora, Puerto FROM Impresora"), QStringList{"P|LPT2"});
}

TEST_F(ImpresoraTest, ANewPrinterWithoutRedirectTakesItsOwnOutput) {
    exec("INSERT INTO Impresora (ID_Impresora, Nombre_Impresora, Modo, ID_Terminal) VALUES (7, 'BARRA', 'S', 2)");
    exec("SELECT setval(pg_get_serial_sequence('impresora', 'id_impresora'), 7)");
    auto* w = open<CfgImpresora>();
    key(w->TxtNombre, Qt::Key_Insert);
    EXPECT_EQ(w->cmbPuerto->currentText(), "");
    EXPECT_EQ(w->cmbEstado->currentIndex(), -1);
    // Make, terminal and name are required, in this order; state, redirect and backup are not.
    // (The message hands the keyboard to the list it names: the empty name, which the person did
    // not leave, says nothing of itself.)
    key(w->TxtNombre, Qt::Key_F5);
    EXPECT_EQ(takeBoxes(), QStringList{"Falta el campo  de Modo"});
    EXPECT_TRUE(w->cmbModo->hasFocus());
    choose(w->cmbModo, QStringLiteral("Star"));
    key(w->TxtNombre, Qt::Key_F5);
    EXPECT_EQ(takeBoxes(), QStringList{"Falta el campo  de Terminal"});
    choose(w->cmbTerminal, QStringLiteral("CAJA01"));
    key(w->TxtNombre, Qt::Key_F5);
    EXPECT_EQ(takeBoxes(), QStringList{"Falta el campo  de Nombre"});
    type(w->TxtNombre, QStringLiteral("cocina"));
    key(w->TxtNombre, Qt::Key_F5);
    EXPECT_EQ(takeBoxes(), QStringList{"Ya existe el nombre de la impresora"});
    retype(w->TxtNombre, QStringLiteral("postres"));
    testsupport::snap(w, QStringLiteral("impresora"));
    key(w->TxtNombre, Qt::Key_F5);
    EXPECT_TRUE(takeBoxes().isEmpty());
    EXPECT_FALSE(w->formas().Edicion());
    // The new printer and the one left without a redirect both take their own output.
    EXPECT_EQ(table("SELECT Nombre_Impresora, Modo, ID_Terminal, Redirigido = ID_Impresora, "
                    "Id_Impresora_Respaldo IS NULL, Estado_Impresora FROM Impresora ORDER BY ID_Impresora"),
              (QStringList{"COCINA|E|1|true|true|L", "BARRA|S|2|true|true|", "POSTRES|S|2|true|true|"}));
}

}  // namespace
