// Numbers typed into grid cells as a person types them, across the windows with number cells:
// a value out of the cell's range, with more decimals than the cell keeps or with a minus sign
// below its range is refused with a message naming the cell and what it takes, and F5 pressed
// while it is still being typed saves nothing; a comma is taken as the decimal sign.
#include "support/WindowTest.h"

#include "forms/framework/RecordForm.h"
#include "grid/Grid.h"
#include "rules/OpPromociones.h"
#include "rules/OpTipoImpuestos.h"

#include <QDate>
#include <QTabWidget>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

class CellInputTest : public wintest::WindowTest {
protected:
    // IVA at 15 % and then at 16 %; promotion 1 with one rule: minimum 2, discount 10.
    void datos() {
        exec("DELETE FROM PorcentajeXTipo_Impuesto; DELETE FROM Tipos_Impuesto; DELETE FROM Detalle_Promocion; "
             "DELETE FROM Promocion; DELETE FROM Grupo_Promocional");
        exec("INSERT INTO Tipos_Impuesto VALUES (1, 'IVA', 1)");
        exec("INSERT INTO PorcentajeXTipo_Impuesto VALUES (1, '2010-01-01', '2014-12-31', 0.15), (1, '2015-01-01', NULL, 0.16)");
        rows().insert("Grupo_Promocional", {{"ID_Grupo_Promocional", 1}, {"Nombre_Gpo_Promocional", "CERVEZAS"}});
        rows().insert("Promocion", {{"ID_Promocion", 1}, {"Nombre_Promocion", "2X1"}, {"Tipo_Promocion", "M"},
                                    {"Fecha_Inicio_Promocion", QDate(2024, 1, 1)},
                                    {"Fecha_Fin_Promocion", QDate(2035, 12, 31)}});
        rows().insert("Detalle_Promocion", {{"ID_Detalle_Promocion", 10}, {"ID_Promocion", 1}, {"CantMinima", 2},
                                            {"Descuento", 10}, {"ID_Grupo_Promocional", 1}});
    }
    QString stored() const {
        return table("SELECT (SELECT string_agg(Porcentaje::text, ' ' ORDER BY Fecha_Inicio_Impuesto) "
                     "FROM PorcentajeXTipo_Impuesto) || ' / ' || CantMinima || ' ' || Descuento FROM Detalle_Promocion")
            .value(0);
    }
};

TEST_F(CellInputTest, RefusedValuesAreToldAndNotSavedAndACommaIsTheDecimalSign) {
    enum Window { Impuestos, Promociones };
    struct Case {
        const char* name;
        Window window;
        int col, row;
        QString typed;
        QString box;      // "" when the value is taken
        QString stored;   // tax rates / minimum and discount of the rule, after F5
    };
    const QString unchanged = "0.150000 0.160000 / 2 10.00";
    const auto rate = [](const char* typed, int row) {
        return QStringLiteral("No se aceptó \"%1\" en la columna \"Porcentaje\", renglón %2: escriba un porcentaje de "
                              "0 a 999.9999, con hasta 4 decimales (punto o coma decimal). La celda conserva su valor "
                              "anterior.")
            .arg(QLatin1String(typed))
            .arg(row);
    };
    const auto minimum = [](const char* typed) {
        return QStringLiteral("No se aceptó \"%1\" en la columna \"Minimo\", renglón 1: escriba un número de 0 a "
                              "99999999, sin decimales. La celda conserva su valor anterior.")
            .arg(QLatin1String(typed));
    };
    const Case cases[] = {
        {"a rate over the range", Impuestos, 4, 2, "1000", rate("1000", 2), unchanged},
        {"a negative rate", Impuestos, 4, 2, "-5", rate("-5", 2), unchanged},
        {"a rate with more decimals than the cell keeps", Impuestos, 4, 1, "15,12345", rate("15,12345", 1), unchanged},
        {"a rate with a decimal comma", Impuestos, 4, 2, "16,5", "", "0.150000 0.165000 / 2 10.00"},
        {"a minimum longer than the cell takes", Promociones, 3, 1, "123456789", minimum("123456789"), unchanged},
        {"a minimum with decimals", Promociones, 3, 1, "2,5", minimum("2,5"), unchanged},
        {"a discount with a decimal comma", Promociones, 6, 1, "12,5", "", "0.150000 0.160000 / 2 12.50"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        datos();
        forms::RecordForm* w = nullptr;
        grid::Grid* grid = nullptr;
        if (c.window == Impuestos) {
            auto* t = open<rules::OpTipoImpuestos>();
            w = t;
            grid = t->sprPorcentajes;
            key(t->TxtNombre, Qt::Key_F6);
        } else {
            auto* p = open<rules::OpPromociones>();
            w = p;
            grid = p->sprDetalle;
            key(p->TxtNombre, Qt::Key_F6);
            p->sstFolder->setCurrentIndex(1);
        }
        const QString before = grid->text(c.col, c.row);
        QTest::keyClick(typeCellOpen(grid, c.col, c.row, c.typed), Qt::Key_F5);
        wintest::settle();
        EXPECT_EQ(takeBoxes(), c.box.isEmpty() ? QStringList{} : QStringList{c.box});
        EXPECT_EQ(stored(), c.stored);
        // A refused value leaves the window editing, the cell as it was.
        EXPECT_EQ(w->formas().Edicion(), !c.box.isEmpty());
        if (!c.box.isEmpty()) {
            EXPECT_EQ(grid->text(c.col, c.row), before);
        }
        if (w->formas().Edicion()) key(grid, Qt::Key_Escape);
        main->closeAll();
    }
}

}  // namespace
