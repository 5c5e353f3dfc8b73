// What a person types into the record windows on the demo rows, window by window: a decimal
// typed with a comma into a number box and saved with F5 while the cursor is still in the box;
// a grid cell still being typed when Esc is pressed, or when the window is closed by its close
// box or Ctrl+F4.
#include "support/GridInput.h"
#include "support/WindowTest.h"

#include "catalog/OpProductos.h"
#include "catalog/OpSubmenu.h"
#include "catalog/OpTipoModificador.h"
#include "forms/framework/PriceBox.h"
#include "forms/framework/RecordForm.h"
#include "grid/Grid.h"
#include "rules/OpCortesia.h"
#include "rules/OpPromociones.h"
#include "rules/OpTipoImpuestos.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTabWidget>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

using platform::MsgAnswer;

class RecordInputTest : public wintest::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        QFile demo(QStringLiteral(KAVRO_CENTRAL_DIR "/demo.sql"));
        ASSERT_TRUE(demo.open(QIODevice::ReadOnly));
        exec(QString::fromUtf8(demo.readAll()));
    }
    // Opens the window W and gives it with its box.
    template <class W, class Box>
    std::function<std::pair<forms::RecordForm*, QLineEdit*>()> boxOf(Box* W::*box) {
        return [this, box] {
            W* w = open<W>();
            return std::pair<forms::RecordForm*, QLineEdit*>(w, w->*box);
        };
    }
    // The value the query reads for the record the window shows (its key stands for %1).
    QString stored(forms::RecordForm* w, const QString& sql) const {
        return table(sql.arg(w->txtId->text())).value(0);
    }
};

// A number box of each record window takes "16,5" as 16.5, or refuses it with the window's
// message and keeps the edit; never 165.
TEST_F(RecordInputTest, ADecimalCommaInANumberBoxIsSavedAsItsValueOrRefused) {
    struct Case {
        const char* name;
        std::function<std::pair<forms::RecordForm*, QLineEdit*>()> open;
        QString sql;        // the stored value of the box's field (%1: the record's key)
        QString saved;      // the stored value after F5 ("" when refused: unchanged)
        QStringList boxes;
    };
    const Case cases[] = {
        {"product stock", boxOf(&catalog::OpProductos::txtExistencia),
         "SELECT Existencia FROM Producto WHERE ID_Producto=%1", "16.5", {}},
        {"courtesy amount", boxOf(&rules::OpCortesia::txtCantidad),
         "SELECT Cantidad_Cortesia FROM Tipo_Cortesia WHERE ID_Tipo_Cortesia=%1", "16.5", {}},
        {"courtesy maximum", boxOf(&rules::OpCortesia::txtMaximo),
         "SELECT Cantidad_Maxima FROM Tipo_Cortesia WHERE ID_Tipo_Cortesia=%1", "16.5", {}},
        {"modifier price", boxOf(&catalog::OpTipoModificador::MskPrecio),
         "SELECT Precio_Tipo_Modificador FROM Tipo_Modificador WHERE ID_Tipo_Modificador=%1", "16.5", {}},
        {"promotion quantity per table (whole numbers)", boxOf(&rules::OpPromociones::txtCantidadXMesa),
         "SELECT COALESCE(CantMesa::text, 'NULL') FROM Promocion WHERE ID_Promocion=%1", "",
         {"La cantidad por mesa no es un número válido"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto [w, box] = c.open();
        const QString before = stored(w, c.sql);
        key(box, Qt::Key_F6);
        ASSERT_TRUE(w->formas().Edicion());
        retype(box, QStringLiteral("16,5"));
        key(box, Qt::Key_F5);   // the cursor still in the box
        EXPECT_EQ(takeBoxes(), c.boxes);
        EXPECT_EQ(stored(w, c.sql), c.saved.isEmpty() ? before : c.saved);
        // A refused value stays on the screen, the window editing.
        EXPECT_EQ(w->formas().Edicion(), !c.boxes.isEmpty());
        if (!c.boxes.isEmpty()) {
            EXPECT_EQ(box->text(), "16,5");
        }
        main->closeAll();
        takeBoxes();
    }
}

// The grids of the record windows: a cell edit and the window around it.
class GridEditTest : public RecordInputTest {
protected:
    struct Window {
        const char* name;
        std::function<std::pair<forms::RecordForm*, grid::Grid*>()> open;   // opened, F6 pressed
        int col;
        std::function<int(grid::Grid*)> row;
        QString typed;
        QString sql;     // the cell's stored value (%1: the record's key)
        QString saved;   // that value once the typed one is saved
        QString restore; // puts the stored value back (%1: the record's key)
    };
    // Opens the window W on its first record, starts its edit and shows the grid's tab (-1: none).
    template <class W>
    std::function<std::pair<forms::RecordForm*, grid::Grid*>()> gridOf(grid::Grid* W::*grid, QTabWidget* W::*tabs,
                                                                         int tab) {
        return [this, grid, tabs, tab] {
            W* w = open<W>();
            key(w->txtId, Qt::Key_F6);
            EXPECT_TRUE(w->formas().Edicion());
            if (tabs) (w->*tabs)->setCurrentIndex(tab);
            wintest::settle();
            return std::pair<forms::RecordForm*, grid::Grid*>(w, w->*grid);
        };
    }
    std::vector<Window> windows() {
        return {
            {"product price on a menu", gridOf(&catalog::OpProductos::sprMenus, &catalog::OpProductos::TabProductos, 1),
             4, [](grid::Grid* g) { return wintest::rowOf(g, 3, "GENERAL"); }, "16,5",
             "SELECT Precio FROM PreciosXMenu WHERE ID_Menu=1 AND ID_Producto=%1", "16.5",
             "UPDATE PreciosXMenu SET Precio=15 WHERE ID_Menu=1 AND ID_Producto=%1"},
            {"order of a product in a submenu", gridOf<catalog::OpSubmenu>(&catalog::OpSubmenu::sprProductos, nullptr, -1),
             6, [](grid::Grid* g) { return wintest::rowOf(g, 2, "1"); }, "77",
             "SELECT Orden FROM ProductosXSubmenu WHERE ID_SubMenu=%1 AND ID_Producto=1", "77",
             "UPDATE ProductosXSubmenu SET Orden=1 WHERE ID_SubMenu=%1 AND ID_Producto=1"},
            {"tax rate", gridOf<rules::OpTipoImpuestos>(&rules::OpTipoImpuestos::sprPorcentajes, nullptr, -1),
             4, [](grid::Grid* g) { return g->maxRows(); }, "16,5",
             "SELECT Porcentaje FROM PorcentajeXTipo_Impuesto WHERE ID_Tipo_Impuesto=%1 AND Fecha_Fin_Impuesto IS NULL",
             "0.165", "UPDATE PorcentajeXTipo_Impuesto SET Porcentaje=0.16 WHERE ID_Tipo_Impuesto=%1 AND "
             "Fecha_Fin_Impuesto IS NULL"},
            {"promotion discount", gridOf(&rules::OpPromociones::sprDetalle, &rules::OpPromociones::sstFolder, 1),
             6, [](grid::Grid*) { return 1; }, "12,5",
             "SELECT COALESCE(Descuento::text, 'NULL') FROM Detalle_Promocion WHERE ID_Promocion=%1", "12.50",
             "UPDATE Detalle_Promocion SET Descuento=NULL WHERE ID_Promocion=%1"},
        };
    }
    static QMdiSubWindow* sub(QWidget* w) { return qobject_cast<QMdiSubWindow*>(w->parentWidget()); }
};

// Esc in a cell being typed undoes that typing with the rest of the edit; the window stays, and
// what was typed never comes back: the next edit saved stores the value as it was.
TEST_F(GridEditTest, EscInACellBeingTypedUndoesItAndTheWindowStays) {
    for (const Window& c : windows()) {
        SCOPED_TRACE(c.name);
        auto [form, g] = c.open();
        QPointer<forms::RecordForm> w = form;
        const int row = c.row(g);
        ASSERT_GT(row, 0);
        const QString before = stored(w, c.sql);
        const QString shown = g->text(c.col, row);
        QWidget* editor = typeCellOpen(g, c.col, row, c.typed);
        ASSERT_NE(editor, nullptr);
        QTest::keyClick(editor, Qt::Key_Escape);
        wintest::settle();
        EXPECT_EQ(takeBoxes(), QStringList{});
        ASSERT_FALSE(w.isNull());
        EXPECT_EQ(g->text(c.col, row), shown);
        EXPECT_EQ(stored(w, c.sql), before);
        EXPECT_FALSE(w->formas().Edicion());   // Esc cancels the record's edit, as anywhere in it
        key(w->txtId, Qt::Key_F6);
        key(w->txtId, Qt::Key_F5);
        EXPECT_EQ(takeBoxes(), QStringList{});
        EXPECT_FALSE(w->formas().Edicion());
        EXPECT_EQ(stored(w, c.sql), before);
        EXPECT_EQ(g->text(c.col, row), shown);
        main->closeAll();
        wintest::settle();
    }
}

// Closing the window (its close box, Ctrl+F4) while a cell is still being typed asks about the
// edit: No closes it without saving; Cancelar keeps the window with what was typed, and Sí then
// saves it and closes the window.
TEST_F(GridEditTest, ClosingWhileACellIsBeingTypedAsksAboutIt) {
    struct Way {
        const char* name;
        std::function<void(QMdiSubWindow*)> close;
    };
    const Way ways[] = {
        {"close box", [](QMdiSubWindow* s) { s->close(); }},
        {"Ctrl+F4", [](QMdiSubWindow* s) {
             QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : s, Qt::Key_F4,
                             Qt::ControlModifier);
         }},
    };
    for (const Window& c : windows()) {
        for (const Way& way : ways) {
            SCOPED_TRACE(std::string(c.name) + ", " + way.name);
            auto [form, g] = c.open();
            QPointer<forms::RecordForm> w = form;
            const QString id = w->txtId->text();
            const QString before = stored(w, c.sql);
            ASSERT_NE(before, c.saved);
            ASSERT_NE(typeCellOpen(g, c.col, c.row(g), c.typed), nullptr);
            testsupport::boxes().queue(MsgAnswer::No);
            way.close(sub(w));
            wintest::settle();
            EXPECT_EQ(takeBoxes(), QStringList("¿Desea guardar los cambios?"));
            EXPECT_TRUE(w.isNull());
            EXPECT_EQ(table(c.sql.arg(id)).value(0), before);

            std::tie(form, g) = c.open();
            w = form;
            ASSERT_EQ(w->txtId->text(), id);
            ASSERT_NE(typeCellOpen(g, c.col, c.row(g), c.typed), nullptr);
            testsupport::boxes().queue(MsgAnswer::Cancel);
            way.close(sub(w));
            wintest::settle();
            EXPECT_EQ(takeBoxes(), QStringList("¿Desea guardar los cambios?"));
            ASSERT_FALSE(w.isNull());
            EXPECT_TRUE(w->formas().Edicion());
            EXPECT_EQ(table(c.sql.arg(id)).value(0), before);
            testsupport::boxes().queue(MsgAnswer::Yes);
            way.close(sub(w));
            wintest::settle();
            EXPECT_EQ(takeBoxes(), QStringList("¿Desea guardar los cambios?"));
            EXPECT_TRUE(w.isNull());
            EXPECT_EQ(table(c.sql.arg(id)).value(0), c.saved);
            exec(c.restore.arg(id));
        }
    }
}

}  // namespace
