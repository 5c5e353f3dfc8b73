// The save rule in the commercial rules' windows: a save that changed only the name keeps every
// value the window's controls cannot show exactly (infinity, -infinity, dates before Christ, the
// year 10000, microseconds), and a tax type's periods follow the rule row by row: what another
// station changed and the person did not touch stays, the same period changed by both is refused.
#include "support/WindowTest.h"

#include "grid/Grid.h"
#include "rules/OpCortesia.h"
#include "rules/OpPromociones.h"
#include "rules/OpTipoImpuestos.h"

#include <QLineEdit>
#include <functional>
#include <gtest/gtest.h>

using namespace rules;

namespace {

const QString kCambiado = QStringLiteral("Otra estación modificó este registro mientras usted lo editaba.");

class OtherStationRulesTest : public wintest::WindowTest {
protected:
    bool editing(forms::RecordForm* w) { return w->formas().Edicion(); }
    QStringList periods() const {
        return table(QStringLiteral("SELECT format('%s|%s|%s', Fecha_Inicio_Impuesto, Fecha_Fin_Impuesto, Porcentaje) "
                                    "FROM PorcentajeXTipo_Impuesto WHERE ID_Tipo_Impuesto=1 ORDER BY Fecha_Inicio_Impuesto"));
    }
};

TEST_F(OtherStationRulesTest, ASaveThatRenamesKeepsTheValuesTheWindowCannotShow) {
    struct Case {
        const char* what;
        QStringList rows;                                  // the record as a site left it
        bool promocion;                                    // the promotions window, else the courtesies
        QString stored;                                    // the query of the values that must stay
    };
    const QString cortesia =
        "SELECT format('%s|%s|%s', Nombre_Tipo_Cortesia, Fecha_Inicio_Cortesia, Fecha_Fin_Cortesia) FROM Tipo_Cortesia";
    const QString promocion =
        "SELECT format('%s|%s|%s', Nombre_Promocion, Fecha_Inicio_Promocion, Fecha_Fin_Promocion) FROM Promocion";
    const Case cases[] = {
        {"a courtesy held back (start infinity) and ended (-infinity)",
         {"INSERT INTO Tipo_Cortesia (ID_Tipo_Cortesia, Nombre_Tipo_Cortesia, Tipo_Cortesia, Cantidad_Cortesia, "
          "Fecha_Inicio_Cortesia, Fecha_Fin_Cortesia, Cortesia_Activa) VALUES (1, 'GERENCIA', 'P', 100, 'infinity', "
          "'-infinity', 1)"},
         false, cortesia},
        {"a courtesy starting at 08:30:15 and some microseconds, ending in the year 10000",
         {"INSERT INTO Tipo_Cortesia (ID_Tipo_Cortesia, Nombre_Tipo_Cortesia, Tipo_Cortesia, Cantidad_Cortesia, "
          "Fecha_Inicio_Cortesia, Fecha_Fin_Cortesia, Cortesia_Activa) VALUES (1, 'GERENCIA', 'P', 100, "
          "'2024-03-05 08:30:15.123456', '10000-01-01', 1)"},
         false, cortesia},
        {"a promotion ended (-infinity), started before Christ",
         {"INSERT INTO Promocion (ID_Promocion, Nombre_Promocion, Tipo_Promocion, Fecha_Inicio_Promocion, "
          "Fecha_Fin_Promocion, Activo) VALUES (1, 'DOS POR UNO', 'M', '0044-03-15 BC', '-infinity', 1)"},
         true, promocion},
        {"a promotion held back (start infinity), ending with microseconds",
         {"INSERT INTO Promocion (ID_Promocion, Nombre_Promocion, Tipo_Promocion, Fecha_Inicio_Promocion, "
          "Fecha_Fin_Promocion, Activo) VALUES (1, 'DOS POR UNO', 'M', 'infinity', '2030-01-01 23:59:59.999999', 1)"},
         true, promocion},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        exec("DELETE FROM Tipo_Cortesia; DELETE FROM Promocion");
        for (const QString& sql : c.rows) exec(sql);
        const QStringList before = table(c.stored);
        forms::RecordForm* w = c.promocion ? static_cast<forms::RecordForm*>(open<OpPromociones>())
                                                 : open<OpCortesia>();
        auto* nombre = w->findChild<QLineEdit*>(QStringLiteral("TxtNombre"));
        ASSERT_NE(nombre, nullptr);
        key(nombre, Qt::Key_F6);
        ASSERT_TRUE(editing(w));
        retype(nombre, QStringLiteral("nuevo"));
        key(nombre, Qt::Key_F5);
        EXPECT_EQ(takeBoxes(), QStringList{});
        EXPECT_FALSE(editing(w));
        QStringList expected = before;
        expected[0] = QStringLiteral("NUEVO") + expected[0].mid(expected[0].indexOf(u'|'));
        EXPECT_EQ(table(c.stored), expected);
        main->closeAll();
        wintest::settle();
    }
}

// A tax type whose periods hold an end of infinity, a start before Christ and microseconds: a
// save that renames it checks and writes no period; another station's change of a period the
// person did not touch stays; the same period changed by both is refused, the grid then shows the
// periods as stored now with the person's rate over them, and a second F5 stores only that rate.
TEST_F(OtherStationRulesTest, ATaxTypesPeriodsFollowTheRuleRowByRow) {
    exec("INSERT INTO Tipos_Impuesto VALUES (1, 'IVA', 1)");
    exec("INSERT INTO PorcentajeXTipo_Impuesto VALUES (1, '0044-03-15 BC', '2009-12-31 23:59:59.999999', 0.10), "
         "(1, '2010-01-01 08:30:15.123456', 'infinity', 0.16)");
    const QStringList stored = periods();
    auto* w = open<OpTipoImpuestos>();
    key(w->TxtNombre, Qt::Key_F6);
    retype(w->TxtNombre, QStringLiteral("iva general"));
    key(w->TxtNombre, Qt::Key_F5);
    EXPECT_EQ(takeBoxes(), QStringList{});
    EXPECT_FALSE(editing(w));
    EXPECT_EQ(scalar("SELECT Nombre_Tipo_Impuesto FROM Tipos_Impuesto").toString(), "IVA GENERAL");
    EXPECT_EQ(periods(), stored);

    // The person changes the second period's rate; another station the first period's rate.
    key(w->TxtNombre, Qt::Key_F6);
    typeCell(w->sprPorcentajes, 4, 2, QStringLiteral("17"));
    exec("UPDATE PorcentajeXTipo_Impuesto SET Porcentaje=0.11 WHERE Fecha_Inicio_Impuesto < '2000-01-01'");
    key(w->TxtNombre, Qt::Key_F5);
    EXPECT_EQ(takeBoxes(), QStringList{});
    EXPECT_EQ(table("SELECT Porcentaje::float8 FROM PorcentajeXTipo_Impuesto ORDER BY Fecha_Inicio_Impuesto"),
              (QStringList{"0.11", "0.17"}));

    // Both change the second period's rate: refused, said with the period as stored now.
    key(w->TxtNombre, Qt::Key_F6);
    typeCell(w->sprPorcentajes, 4, 2, QStringLiteral("18"));
    exec("UPDATE PorcentajeXTipo_Impuesto SET Porcentaje=0.19 WHERE Fecha_Inicio_Impuesto > '2000-01-01'");
    exec("UPDATE PorcentajeXTipo_Impuesto SET Porcentaje=0.12 WHERE Fecha_Inicio_Impuesto < '2000-01-01'");
    key(w->TxtNombre, Qt::Key_F5);
    const QStringList said = takeBoxes();
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said[0].startsWith(kCambiado + QStringLiteral("\nEn sus listas: "))) << said[0].toStdString();
    EXPECT_TRUE(said[0].contains(QLatin1String("19"))) << said[0].toStdString();
    EXPECT_TRUE(editing(w));
    EXPECT_EQ(column(w->sprPorcentajes, 4), (QStringList{"12.0000%", "18.0000%"}));
    EXPECT_EQ(table("SELECT Porcentaje::float8 FROM PorcentajeXTipo_Impuesto ORDER BY Fecha_Inicio_Impuesto"),
              (QStringList{"0.12", "0.19"}));
    key(w->TxtNombre, Qt::Key_F5);
    EXPECT_EQ(takeBoxes(), QStringList{});
    EXPECT_FALSE(editing(w));
    EXPECT_EQ(table("SELECT format('%s|%s|%s', Fecha_Inicio_Impuesto, Fecha_Fin_Impuesto, Porcentaje::float8) FROM "
                    "PorcentajeXTipo_Impuesto ORDER BY Fecha_Inicio_Impuesto"),
              (QStringList{"0044-03-15 00:00:00 BC|2009-12-31 23:59:59.999999|0.12",
                           "2010-01-01 08:30:15.123456|infinity|0.18"}));
}

}  // namespace
