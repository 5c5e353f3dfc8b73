// Feature switches: the grid is read-only until Modify; Accept writes the rows changed (a cell still
// being typed included); Cancel shows the stored switches again, so a cancelled tick is never
// stored by a later save; the commands the window does not offer say so.
#include "support/GridInput.h"
#include "support/WindowTest.h"

#include "admin/FrmFunciones.h"
#include "centraldb/DbConnection.h"
#include "forms/framework/WindowProtocol.h"
#include "grid/Grid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <gtest/gtest.h>

using admin::FrmFunciones;

namespace {

class FuncionesTest : public wintest::WindowTest {
protected:
    QStringList stored() const { return table("SELECT Id_Funcion, Nombre, Estado FROM Funciones ORDER BY 1"); }
};

TEST_F(FuncionesTest, AcceptWritesEveryRowAndCancelReloads) {
    auto* w = open<FrmFunciones>();
    grid::Grid* g = w->sprFunciones;
    EXPECT_EQ(column(g, 1), (QStringList{"10", "13", "16"}));
    EXPECT_FALSE(main->toolButtonEnabled(1));
    EXPECT_FALSE(main->toolButtonEnabled(3));
    EXPECT_TRUE(main->toolButtonEnabled(2));
    const QStringList antes = stored();

    // Browse: nothing can be changed.
    clickCell(g, 4, 2);
    typeCell(g, 2, 1, QStringLiteral("X"));
    EXPECT_EQ(g->value(4, 2), "0");
    EXPECT_EQ(g->text(2, 1), "TOTAL EN DOLARES");

    // Cancel after changes: the grid shows the stored switches, and a later save keeps them.
    key(g, Qt::Key_F6);
    clickCell(g, 4, 1);
    EXPECT_EQ(g->value(4, 1), "1");
    key(g, Qt::Key_Escape);
    EXPECT_EQ(g->value(4, 1), "0");
    EXPECT_EQ(stored(), antes);
    key(g, Qt::Key_F6);
    key(g, Qt::Key_F5);
    EXPECT_EQ(stored(), antes);

    // Switch 13 on and a name with a quote still being typed at F5.
    key(g, Qt::Key_F6);
    clickCell(g, 4, 2);
    QTest::keyClick(typeCellOpen(g, 2, 3, QStringLiteral("O'PRECIOS \\ 100%;")), Qt::Key_F5);
    wintest::settle();
    EXPECT_TRUE(takeBoxes().isEmpty());
    EXPECT_FALSE(w->formas().Edicion());
    EXPECT_EQ(stored(), (QStringList{"10|TOTAL EN DOLARES|0", "13|SIN SERIE|1", "16|O'PRECIOS \\ 100%;|0"}));
    EXPECT_EQ(g->text(2, 3), "O'PRECIOS \\ 100%;");
    testsupport::snap(w, QStringLiteral("funciones"));
}

// The "Activar Función" box of the selected row shows what it holds (a manager looks before
// switching); in Modify one click switches it, once, and the box shows the change.
TEST_F(FuncionesTest, TheSelectedSwitchShowsItsState) {
    exec(QStringLiteral("UPDATE Funciones SET Estado=1 WHERE Id_Funcion=16"));
    auto* w = open<FrmFunciones>();
    grid::Grid* g = w->sprFunciones;
    ASSERT_EQ(g->value(4, 3), "1");
    ASSERT_EQ(g->value(4, 2), "0");
    clickCell(g, 4, 3);
    const QImage onSelected = cellImage(g, 4, 3);
    clickCell(g, 4, 2);
    const QImage offSelected = cellImage(g, 4, 2);
    EXPECT_GE(differingPixels(onSelected, offSelected), 8) << "the selected box looks the same ticked or not";
    EXPECT_EQ(g->value(4, 3), "1");   // browsing: looking changed nothing
    EXPECT_EQ(g->value(4, 2), "0");

    key(g, Qt::Key_F6);
    clickCell(g, 4, 3);
    EXPECT_EQ(g->value(4, 3), "0");
    const QImage offEditing = cellImage(g, 4, 3);
    clickCell(g, 4, 3);
    EXPECT_EQ(g->value(4, 3), "1");
    EXPECT_GE(differingPixels(cellImage(g, 4, 3), offEditing), 8) << "the box does not show the switch on";
    key(g, Qt::Key_Escape);
}

// A switch another session holds (a station saving it, a script window left inside a
// transaction): Accept stops within the bound with the reason, nothing is stored and the switches
// stay as clicked; once that session ends, Accept stores them.
TEST_F(FuncionesTest, ASwitchHeldByAnotherSessionIsKeptToSaveAgain) {
    setLockWait(QStringLiteral("1"));
    auto* w = open<FrmFunciones>();
    grid::Grid* g = w->sprFunciones;
    const QStringList antes = stored();
    key(g, Qt::Key_F6);
    clickCell(g, 4, 2);
    ASSERT_EQ(g->value(4, 2), "1");
    testsupport::OtherSession other(dbName());
    other.exec(QStringLiteral("SELECT 1 FROM Funciones WHERE Id_Funcion = 13 FOR UPDATE"));
    QElapsedTimer clock;
    clock.start();
    key(g, Qt::Key_F5);
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_EQ(takeBoxes(), QStringList{centraldb::DbConnection::lockWaitMessage(1000)});
    EXPECT_TRUE(w->formas().Edicion());
    EXPECT_EQ(g->value(4, 2), "1");
    EXPECT_EQ(stored(), antes);
    other.end();
    key(g, Qt::Key_F5);
    EXPECT_TRUE(takeBoxes().isEmpty());
    EXPECT_FALSE(w->formas().Edicion());
    EXPECT_EQ(stored(), (QStringList{"10|TOTAL EN DOLARES|0", "13|SIN SERIE|1", "16|PRECIOS ORIGINALES|0"}));
}

TEST_F(FuncionesTest, CommandsTheWindowDoesNotOffer) {
    auto* w = open<FrmFunciones>();
    for (const char* member : {"BotonBorrar", "BotonBuscar", "BotonPrimerRegistro", "BotonRegistroAnterior",
                               "BotonRegistroSiguiente", "BotonUltimoRegistro", "BotonFiltro"}) {
        SCOPED_TRACE(member);
        EXPECT_TRUE(forms::callMember(w, member));
        EXPECT_EQ(takeBoxes(), QStringList{"Función no disponible en este catálogo"});
    }
    key(w->sprFunciones, Qt::Key_Insert);
    EXPECT_EQ(takeBoxes(), QStringList{"Función no disponible en este catálogo"});
    EXPECT_FALSE(w->formas().Edicion());
    EXPECT_FALSE(main->toolButtonEnabled(1));
    EXPECT_EQ(count("Funciones"), 3);
}

}  // namespace

namespace {

// Two stations on the switches: the save writes only the switches and names the person changed;
// another station's change of another switch stays. The same switch changed by both is refused,
// the grid then shows the switches as stored now with the person's change over them, and a second
// F5 stores only that change.
TEST_F(FuncionesTest, TheSaveWritesOnlyWhatThePersonChanged) {
    auto* w = open<FrmFunciones>();
    grid::Grid* g = w->sprFunciones;
    key(g, Qt::Key_F6);
    clickCell(g, 4, 2);
    exec("UPDATE Funciones SET Estado=1 WHERE Id_Funcion=10");
    exec("UPDATE Funciones SET Descripcion='OTRA' WHERE Id_Funcion=13");
    key(g, Qt::Key_F5);
    EXPECT_EQ(takeBoxes(), QStringList{});
    EXPECT_EQ(stored(), (QStringList{"10|TOTAL EN DOLARES|1", "13|SIN SERIE|1", "16|PRECIOS ORIGINALES|0"}));
    EXPECT_EQ(scalar("SELECT Descripcion FROM Funciones WHERE Id_Funcion=13").toString(), "OTRA");

    key(g, Qt::Key_F6);
    typeCell(g, 2, 3, QStringLiteral("PRECIOS"));
    exec("UPDATE Funciones SET Nombre='PRECIOS DE LISTA' WHERE Id_Funcion=16");
    exec("UPDATE Funciones SET Estado=0 WHERE Id_Funcion=10");
    key(g, Qt::Key_F5);
    EXPECT_EQ(takeBoxes(), QStringList{QStringLiteral("Otra estación modificó este registro mientras usted lo editaba.\n"
                                                      "Ahora está así: Función 16, Funcion: PRECIOS DE LISTA")});
    EXPECT_TRUE(w->formas().Edicion());
    EXPECT_EQ(g->text(2, 3), "PRECIOS");
    EXPECT_EQ(g->value(4, 1), "0");
    key(g, Qt::Key_F5);
    EXPECT_EQ(takeBoxes(), QStringList{});
    EXPECT_EQ(stored(), (QStringList{"10|TOTAL EN DOLARES|0", "13|SIN SERIE|1", "16|PRECIOS|0"}));
}

}  // namespace
