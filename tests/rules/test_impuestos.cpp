// Tax types and their dated rates: the save plan of the period grid (deletes, updates, inserts;
// a moved start is a delete and an insert; rows found by the start as loaded, time included),
// all or nothing; the grid pop-up menu; the checks of each period.
#include "support/GridInput.h"
#include "support/WindowTest.h"

#include "forms/framework/LinkGrids.h"
#include "forms/framework/WindowProtocol.h"
#include "grid/Grid.h"
#include "platform/MessageBox.h"
#include "rules/OpTipoImpuestos.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMainWindow>
#include <gtest/gtest.h>

using namespace rules;

namespace {

class ImpuestosTest : public wintest::WindowTest {
protected:
    // IVA (1) with a period loaded with its time of day and an open one; IEPS (2) apart.
    void taxes() {
        exec("DELETE FROM PorcentajeXTipo_Impuesto; DELETE FROM Tipos_Impuesto");
        exec("INSERT INTO Tipos_Impuesto VALUES (1, 'IVA', 1), (2, 'IEPS', 1)");
        exec("INSERT INTO PorcentajeXTipo_Impuesto VALUES "
             "(1, '2010-01-01 08:30:00', '2030-12-31', 0.15), (1, '2015-01-01', NULL, 0.16), "
             "(2, '2014-01-01', NULL, 0.08)");
    }
    QStringList periods(int type = 1) const {
        return table(QStringLiteral("SELECT format('%s|%s|%s', to_char(Fecha_Inicio_Impuesto, 'YYYY-MM-DD HH24:MI'), "
                                    "Fecha_Fin_Impuesto::date, Porcentaje) FROM PorcentajeXTipo_Impuesto "
                                    "WHERE ID_Tipo_Impuesto=%1 ORDER BY Fecha_Inicio_Impuesto")
                         .arg(type));
    }
    bool editing(forms::RecordForm* w) { return w->formas().Edicion(); }
};

TEST_F(ImpuestosTest, SavePlanKeepsEveryPeriod) {
    struct Case {
        const char* name;
        std::function<void(OpTipoImpuestos*)> edit;
        QStringList stored;
    };
    const Case cases[] = {
        {"delete one period and move another onto its start",
         [](OpTipoImpuestos* w) {
             clickCell(w->sprPorcentajes, 2, 1);
             gridKey(w->sprPorcentajes, Qt::Key_Delete);
             typeCell(w->sprPorcentajes, 2, 2, QStringLiteral("01/01/2010"));
         },
         {"2010-01-01 00:00||0.160000"}},
        {"swap the starts of two periods (the second one still being typed at F5)",
         [](OpTipoImpuestos* w) {
             typeCell(w->sprPorcentajes, 2, 1, QStringLiteral("01/01/2015"));
             typeCellOpen(w->sprPorcentajes, 2, 2, QStringLiteral("01/01/2010"));
         },
         {"2010-01-01 00:00||0.160000", "2015-01-01 00:00|2030-12-31|0.150000"}},
        {"change the rate of the period loaded with its time",
         [](OpTipoImpuestos* w) { typeCell(w->sprPorcentajes, 4, 1, QStringLiteral("15.875")); },
         {"2010-01-01 08:30|2030-12-31|0.158750", "2015-01-01 00:00||0.160000"}},
        {"same day typed again over the loaded start keeps its time",
         [](OpTipoImpuestos* w) { typeCell(w->sprPorcentajes, 2, 1, QStringLiteral("1/1/2010")); },
         {"2010-01-01 08:30|2030-12-31|0.150000", "2015-01-01 00:00||0.160000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        taxes();
        auto* w = open<OpTipoImpuestos>();
        EXPECT_EQ(column(w->sprPorcentajes, 2), (QStringList{"01/01/2010", "01/01/2015"}));
        EXPECT_EQ(column(w->sprPorcentajes, 4), (QStringList{"15.0000%", "16.0000%"}));
        key(w->TxtNombre, Qt::Key_F6);
        c.edit(w);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
        wintest::settle();
        EXPECT_TRUE(takeBoxes().isEmpty());
        EXPECT_FALSE(editing(w));
        EXPECT_EQ(periods(), c.stored);
        EXPECT_EQ(periods(2), QStringList{"2014-01-01 00:00||0.080000"});
        EXPECT_EQ(column(w->sprPorcentajes, 5), QStringList(c.stored.size(), QStringLiteral(" ")));
        main->closeAll();
    }
}

TEST_F(ImpuestosTest, AWriteThatFailsUndoesTheWholeSave) {
    taxes();
    auto* w = open<OpTipoImpuestos>();
    key(w->TxtNombre, Qt::Key_F6);
    retype(w->TxtNombre, QStringLiteral("iva general"));
    typeCell(w->sprPorcentajes, 4, 2, QStringLiteral("17"));
    exec("DELETE FROM PorcentajeXTipo_Impuesto WHERE Fecha_Inicio_Impuesto='2015-01-01'");   // another user
    key(w->TxtNombre, Qt::Key_F5);
    EXPECT_EQ(takeBoxes(), QStringList{"Otra estación modificó este registro mientras usted lo editaba.\n"
                                       "En sus listas: Inicio: 01/01/2015 16 (borrado)"});
    EXPECT_TRUE(editing(w));
    EXPECT_EQ(w->TxtNombre->text(), "IVA GENERAL");
    EXPECT_EQ(scalar("SELECT Nombre_Tipo_Impuesto FROM Tipos_Impuesto WHERE ID_Tipo_Impuesto=1").toString(), "IVA");
    key(w->TxtNombre, Qt::Key_Escape);
    EXPECT_EQ(column(w->sprPorcentajes, 2), QStringList{"01/01/2010"});

    // A new type whose two periods start the same day: refused, nothing kept, still editing the
    // new type; corrected, it saves with the next key.
    key(w->TxtNombre, Qt::Key_Insert);
    EXPECT_TRUE(w->chkActivo->isChecked());
    EXPECT_EQ(w->sprPorcentajes->maxRows(), 0);
    type(w->TxtNombre, QStringLiteral("ish"));
    for (const char* start : {"01/01/2020", "01/01/2020"}) {
        gridKey(w->sprPorcentajes, Qt::Key_Insert);
        const int r = w->sprPorcentajes->maxRows();
        typeCell(w->sprPorcentajes, 2, r, QString::fromLatin1(start));
        typeCell(w->sprPorcentajes, 4, r, QStringLiteral("3"));
    }
    key(w->TxtNombre, Qt::Key_F5);
    EXPECT_EQ(takeBoxes(), QStringList{"Ya existe un periodo con esa fecha de inicio"});
    EXPECT_TRUE(editing(w));
    EXPECT_TRUE(w->nuevoRegistro());
    EXPECT_EQ(w->TxtNombre->text(), "ISH");
    EXPECT_EQ(w->txtId->text(), "");
    EXPECT_EQ(count("Tipos_Impuesto"), 2);
    typeCell(w->sprPorcentajes, 2, 2, QStringLiteral("01/07/2020"));
    key(w->TxtNombre, Qt::Key_F5);
    EXPECT_TRUE(takeBoxes().isEmpty());
    EXPECT_FALSE(editing(w));
    EXPECT_EQ(w->txtId->text(), "3");
    EXPECT_EQ(table("SELECT Nombre_Tipo_Impuesto, Tipo_Imp_Activo FROM Tipos_Impuesto WHERE ID_Tipo_Impuesto=3"),
              QStringList{"ISH|1"});
    EXPECT_EQ(periods(3), (QStringList{"2020-01-01 00:00||0.030000", "2020-07-01 00:00||0.030000"}));
    EXPECT_EQ(panel1(), "Registros: 3");
}

TEST_F(ImpuestosTest, ThePopUpMenuAndTheChecksOfEachPeriod) {
    taxes();
    auto* w = open<OpTipoImpuestos>();
    auto* g = w->sprPorcentajes;
    wintest::rightClickCell(g, 2, 1);
    EXPECT_TRUE(main->spreadPopups.isEmpty());
    ASSERT_TRUE(forms::callMember(w, "SpreadNuevo"));
    EXPECT_EQ(g->maxRows(), 2);   // only while editing

    key(w->TxtNombre, Qt::Key_F6);
    wintest::rightClickCell(g, 2, 1);
    EXPECT_EQ(main->spreadPopups.size(), 1);
    // "&Borrar" on a loaded period hides it; "&Nuevo" adds one, its start cell active.
    ASSERT_TRUE(forms::callMember(w, "SpreadBorrar"));
    EXPECT_TRUE(g->isRowHidden(1));
    ASSERT_TRUE(forms::callMember(w, "SpreadNuevo"));
    EXPECT_EQ(g->maxRows(), 3);
    EXPECT_EQ(g->activeCol(), 2);
    EXPECT_EQ(g->activeRow(), 3);
    EXPECT_EQ(g->text(5, 3), "N");

    struct Step {
        int col;
        const char* typed;
        const char* box;
    };
    const Step steps[] = {
        {0, "", "Datos de porcentajes incompletos"},
        {2, "15/06/1989", "Datos de porcentajes incompletos"},
        {4, "8", "La fecha del renglón 3 no es válida: dd/mm/aaaa entre 1990 y 2100"},
        {2, "31/02/2020", "La fecha del renglón 3 no es válida: dd/mm/aaaa entre 1990 y 2100"},
        {2, "15/06/2020", ""},
        {3, "14/06/2020", "La fecha final no puede ser anterior a la fecha inicial"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.typed);
        if (s.col > 0) typeCell(g, s.col, 3, QString::fromLatin1(s.typed));
        if (*s.box == 0) continue;
        key(w->TxtNombre, Qt::Key_F5);
        EXPECT_EQ(takeBoxes(), QStringList{s.box});
        EXPECT_TRUE(editing(w));
    }
    EXPECT_EQ(periods().size(), 2);
    typeCell(g, 3, 3, QStringLiteral("15/06/2020"));   // one day is a period
    // A period added and removed again leaves nothing behind.
    ASSERT_TRUE(forms::callMember(w, "SpreadNuevo"));
    ASSERT_TRUE(forms::callMember(w, "SpreadBorrar"));
    EXPECT_EQ(g->maxRows(), 3);
    testsupport::snap(w, QStringLiteral("tipo_impuestos"));
    key(w->TxtNombre, Qt::Key_F5);
    EXPECT_TRUE(takeBoxes().isEmpty());
    EXPECT_EQ(periods(), (QStringList{"2015-01-01 00:00||0.160000", "2020-06-15 00:00|2020-06-15|0.080000"}));
}

TEST_F(ImpuestosTest, KeysGoOnWorkingAfterASaveFromACell) {
    // F6, a rate typed into the grid, F5 straight from the cell, F6 again: the window kept the
    // keyboard, so the second F6 edits, and Esc after it cancels; nothing else needs a click.
    taxes();
    auto* w = open<OpTipoImpuestos>();
    const auto press = [this](int k) {
        // The key goes where the keyboard is: the focused control, or the program's window.
        QWidget* to = QApplication::focusWidget();
        QTest::keyClick(to ? to : static_cast<QWidget*>(main->window()), Qt::Key(k));
        wintest::settle();
    };
    key(w->TxtNombre, Qt::Key_F6);
    ASSERT_TRUE(editing(w));
    typeCellOpen(w->sprPorcentajes, 4, 2, QStringLiteral("17"));
    press(Qt::Key_F5);
    EXPECT_TRUE(takeBoxes().isEmpty());
    ASSERT_FALSE(editing(w));
    EXPECT_EQ(periods().last(), "2015-01-01 00:00||0.170000");
    press(Qt::Key_F6);
    EXPECT_TRUE(editing(w));
    press(Qt::Key_Escape);
    EXPECT_FALSE(editing(w));
    press(Qt::Key_F6);   // and after Esc from the edit too
    EXPECT_TRUE(editing(w));
}

}  // namespace
