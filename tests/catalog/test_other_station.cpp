// Two stations on one record: F6 edits the record as stored now, a save writes only what the
// person changed and never over a change of the same thing it did not read (the record's field or
// link row, changed or deleted by another station), and a save that fails ends its transaction
// before it says so.
#include "support/WaitBox.h"
#include "support/WindowTest.h"

#include "catalog/OpCategoria.h"
#include "catalog/OpGpoModificadores.h"
#include "centraldb/DbConnection.h"
#include "data/ClsAdo.h"
#include "grid/Grid.h"
#include "platform/MessageBox.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <functional>
#include <gtest/gtest.h>

using catalog::OpCategoria;
using catalog::OpGpoModificadores;

namespace {

const QString kCambiado = QStringLiteral("Otra estación modificó este registro mientras usted lo editaba.");
const QString kBorrado = QStringLiteral("Otra estación borró este registro.");
const QString kNadaGuardado = QStringLiteral("No se guardó nada; lo que escribió sigue en la ventana.");

class OtherStationTest : public wintest::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        rows().categoria(1, QStringLiteral("BEBIDAS"), QStringLiteral("V"))
            .categoria(2, QStringLiteral("POSTRES"), QStringLiteral("S"));
        for (auto [id, name] : {std::pair{3, "CHILE"}, std::pair{5, "LIMON"}, std::pair{8, "SAL"}})
            rows().insert("Tipo_Modificador", {{"ID_Tipo_Modificador", id}, {"Nombre_Tipo_Modificador", name}});
        rows().insert("Grupo_Modificadores", {{"ID_Grupo_Modificadores", 1}, {"Nombre_Grupo_Modificadores", "SALSAS"}});
        for (int m : {3, 5})
            rows().insert("TiposXGrupo_Modificadores", {{"ID_Grupo_Modificadores", 1}, {"ID_Tipo_Modificador", m}});
    }
    static bool editing(forms::RecordForm* w) { return w->formas().Edicion(); }
    QString categoria(int id) const {
        return scalar(QStringLiteral("SELECT Nombre_Categoria FROM Categoria WHERE ID_Categoria=%1").arg(id)).toString();
    }
    QStringList links() const {
        return table(QStringLiteral("SELECT ID_Tipo_Modificador FROM TiposXGrupo_Modificadores WHERE "
                                    "ID_Grupo_Modificadores=1 ORDER BY 1"));
    }
    // Grupos de modificadores open on SALSAS in editing: renamed "picantes", SAL (8) added.
    OpGpoModificadores* salsasEditadas() {
        auto* g = open<OpGpoModificadores>();
        key(g->TxtNombre, Qt::Key_F6);
        retype(g->TxtNombre, QStringLiteral("picantes"));
        gridKey(g->sprModificadores, Qt::Key_Insert);
        typeCell(g->sprModificadores, 1, 3, QStringLiteral("8"));
        return g;
    }
    // Categorías open on POSTRES (2).
    OpCategoria* postres() {
        auto* w = open<OpCategoria>();
        key(w->TxtNombre, Qt::Key_PageUp);
        EXPECT_EQ(w->txtId->text(), "2");
        return w;
    }
};

// F6 shows the record as another station stored it meanwhile, and edits that; a record deleted
// meanwhile is said, not edited, and the window shows what is left.
TEST_F(OtherStationTest, F6EditsTheRecordAsStoredNow) {
    auto* w = postres();
    exec("UPDATE Categoria SET Nombre_Categoria='DULCES' WHERE ID_Categoria=2");
    key(w->TxtNombre, Qt::Key_F6);
    EXPECT_TRUE(takeBoxes().isEmpty());
    ASSERT_TRUE(editing(w));
    EXPECT_EQ(w->TxtNombre->text(), "DULCES");
    key(w->TxtNombre, Qt::Key_Escape);

    auto* g = open<OpGpoModificadores>();
    exec("INSERT INTO TiposXGrupo_Modificadores (ID_Grupo_Modificadores, ID_Tipo_Modificador) VALUES (1, 8)");
    key(g->TxtNombre, Qt::Key_F6);
    ASSERT_TRUE(editing(g));
    EXPECT_EQ(column(g->sprModificadores, 2), (QStringList{"CHILE", "LIMON", "SAL"}));
    key(g->TxtNombre, Qt::Key_Escape);

    main->activate(w);
    exec("DELETE FROM Categoria WHERE ID_Categoria=2");
    key(w->TxtNombre, Qt::Key_F6);
    EXPECT_EQ(takeBoxes(), QStringList{kBorrado});
    EXPECT_FALSE(editing(w));
    EXPECT_EQ(w->txtId->text(), "1");
    EXPECT_EQ(panel1(), "Registros: 1");
}

// What another station changed meanwhile and the person did not touch (a field, a link row, the
// rest of a list) stays as stored: the person's save writes only the person's changes.
TEST_F(OtherStationTest, TheSaveKeepsWhatAnotherStationChangedAndThePersonDidNotTouch) {
    struct Case {
        const char* what;
        bool linkGrid;
        QStringList other;       // what the other station does meanwhile
        QString stored;          // the query of what is stored afterwards
        QStringList afterwards;
    };
    const Case cases[] = {
        {"a record: the other station's type kept", false,
         {"UPDATE Categoria SET Tipo_Categoria='R' WHERE ID_Categoria=2"},
         "SELECT Nombre_Categoria || '|' || Tipo_Categoria FROM Categoria WHERE ID_Categoria=2", {"HELADOS|R"}},
        {"a record with a link list: the other station's flag and link rows kept", true,
         {"UPDATE Grupo_Modificadores SET Grupo_Mod_Activo=0",
          "DELETE FROM TiposXGrupo_Modificadores WHERE ID_Tipo_Modificador=3"},
         "SELECT Nombre_Grupo_Modificadores || '|' || Grupo_Mod_Activo FROM Grupo_Modificadores UNION ALL "
         "(SELECT ID_Tipo_Modificador::text FROM TiposXGrupo_Modificadores ORDER BY 1)",
         {"PICANTES|0", "5", "8"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        exec("UPDATE Grupo_Modificadores SET Grupo_Mod_Activo=1");
        forms::RecordForm* w = nullptr;
        QLineEdit* nombre = nullptr;
        if (c.linkGrid) {
            auto* g = salsasEditadas();
            w = g;
            nombre = g->TxtNombre;
        } else {
            auto* cat = postres();
            w = cat;
            nombre = cat->TxtNombre;
            key(nombre, Qt::Key_F6);
            retype(nombre, QStringLiteral("helados"));
        }
        ASSERT_TRUE(editing(w));
        for (const QString& sql : c.other) exec(sql);
        takeBoxes();
        key(nombre, Qt::Key_F5);
        EXPECT_EQ(takeBoxes(), QStringList{});
        EXPECT_FALSE(editing(w));
        EXPECT_EQ(table(c.stored), c.afterwards);
        main->closeAll();
        wintest::settle();
    }
}

// F5 after another station changed the same field or link row as the person, or deleted the
// record, since F6: refused, nothing stored, each field said by its caption and its value as the
// window shows it and each list row; the window then shows the record as stored now with the
// person's typing over it, and a second F5 stores exactly the typing.
TEST_F(OtherStationTest, TheSameThingChangedByBothIsRefusedAndTheWindowShowsItAsItIsNow) {
    struct Case {
        const char* what;
        bool linkGrid;
        bool tipo;               // the person chooses a type instead of typing a name
        QStringList other;       // what the other station does meanwhile
        QString said;            // the refusal
        QString shownName, shownTipo;   // what the window shows after it
        QStringList afterwards;  // stored after the second F5 (empty: refused again)
    };
    const QString categoria = "SELECT Nombre_Categoria || '|' || Tipo_Categoria FROM Categoria WHERE ID_Categoria=2";
    const Case cases[] = {
        {"the name", false, false,
         {"UPDATE Categoria SET Nombre_Categoria='DULCES', Tipo_Categoria='R' WHERE ID_Categoria=2"},
         kCambiado + QStringLiteral("\nAhora está así: Nombre: DULCES"), "HELADOS", "Retail", {"HELADOS|R"}},
        {"the type, said by its caption and text", false, true,
         {"UPDATE Categoria SET Nombre_Categoria='DULCES', Tipo_Categoria='R' WHERE ID_Categoria=2"},
         kCambiado + QStringLiteral("\nAhora está así: Tipo: Retail"), "DULCES", "Ventas", {"DULCES|V"}},
        {"a link row", true, false,
         {"INSERT INTO TiposXGrupo_Modificadores (ID_Grupo_Modificadores, ID_Tipo_Modificador) VALUES (1, 8)",
          "DELETE FROM TiposXGrupo_Modificadores WHERE ID_Tipo_Modificador=3"},
         kCambiado + QStringLiteral("\nEn sus listas: Modificador: 8 SAL"), "PICANTES", "", {"PICANTES", "5", "8"}},
        {"the record deleted", false, false, {"DELETE FROM Categoria WHERE ID_Categoria=2"}, kBorrado, "HELADOS", "Sugestivo", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        exec("DELETE FROM Categoria WHERE ID_Categoria=2");
        rows().categoria(2, QStringLiteral("POSTRES"), QStringLiteral("S"));
        exec("DELETE FROM TiposXGrupo_Modificadores");
        exec("INSERT INTO TiposXGrupo_Modificadores (ID_Grupo_Modificadores, ID_Tipo_Modificador) VALUES (1, 3), (1, 5)");
        forms::RecordForm* w = nullptr;
        QLineEdit* nombre = nullptr;
        OpCategoria* cat = nullptr;
        OpGpoModificadores* g = nullptr;
        if (c.linkGrid) {
            g = salsasEditadas();
            w = g;
            nombre = g->TxtNombre;
        } else {
            cat = postres();
            w = cat;
            nombre = cat->TxtNombre;
            key(nombre, Qt::Key_F6);
            if (c.tipo) choose(cat->cmbTipo, QStringLiteral("Ventas"));
            else retype(nombre, QStringLiteral("helados"));
        }
        ASSERT_TRUE(editing(w));
        for (const QString& sql : c.other) exec(sql);
        const QStringList theirs = table(c.linkGrid ? QStringLiteral("SELECT ID_Tipo_Modificador::text FROM "
                                                                     "TiposXGrupo_Modificadores ORDER BY 1")
                                                    : categoria);
        takeBoxes();
        key(nombre, Qt::Key_F5);
        const auto shown = testsupport::boxes().shown();
        EXPECT_EQ(takeBoxes(), QStringList{c.said});
        EXPECT_TRUE(shown.value(0).detail.endsWith(kNadaGuardado)) << shown.value(0).detail.toStdString();
        EXPECT_TRUE(editing(w));
        EXPECT_EQ(nombre->text(), c.shownName);
        if (cat) {
            EXPECT_EQ(cat->cmbTipo->currentText(), c.shownTipo);
        }
        if (g) {
            EXPECT_EQ(column(g->sprModificadores, 2), (QStringList{"LIMON", "SAL"}));
        }
        EXPECT_EQ(table(c.linkGrid ? QStringLiteral("SELECT ID_Tipo_Modificador::text FROM TiposXGrupo_Modificadores "
                                                    "ORDER BY 1")
                                   : categoria),
                  theirs);

        key(nombre, Qt::Key_F5);
        if (c.afterwards.isEmpty()) {
            EXPECT_EQ(takeBoxes(), QStringList{c.said});
            EXPECT_TRUE(editing(w));
            key(nombre, Qt::Key_Escape);
            EXPECT_FALSE(editing(w));
            EXPECT_EQ(count("Categoria", "ID_Categoria=2"), 0);
        } else {
            EXPECT_EQ(takeBoxes(), QStringList{});
            EXPECT_FALSE(editing(w));
            const QStringList stored =
                c.linkGrid ? QStringList{scalar("SELECT Nombre_Grupo_Modificadores FROM Grupo_Modificadores").toString()} + links()
                           : table(categoria);
            EXPECT_EQ(stored, c.afterwards);
        }
        main->closeAll();
        wintest::settle();
    }
}

// A move before the first record or past the last stays on it: while "No hay mas registros" is up
// the fields and the link list show the same record.
TEST_F(OtherStationTest, AMovePastTheEndsKeepsFieldsAndListsTogether) {
    auto* g = open<OpGpoModificadores>();
    for (int move : {Qt::Key_PageDown, Qt::Key_PageUp}) {
        QString nombre;
        QStringList lista;
        testsupport::boxes().queue(platform::MsgAnswer::Ok, [&] {
            nombre = g->TxtNombre->text();
            lista = column(g->sprModificadores, 2);
        });
        key(g->TxtNombre, move);
        EXPECT_EQ(takeBoxes(), QStringList{"No hay mas registros"});
        EXPECT_EQ(nombre, "SALSAS");
        EXPECT_EQ(lista, (QStringList{"CHILE", "LIMON"}));
        EXPECT_EQ(g->TxtNombre->text(), "SALSAS");
    }
}

// A link-grid save stopped by another station's lock (the wait runs out, or the person cancels
// it): its transaction has ended, its locks released, before its one message shows, which says
// that nothing was stored and the edit is still in the window. A third station updates the
// group's row while the message is up and does not wait for it.
TEST_F(OtherStationTest, AFailedSaveEndsItsTransactionBeforeItsMessage) {
    struct Case {
        const char* what;
        const char* lockWait;
        bool cancel;
        QString said;
    };
    const Case cases[] = {
        {"the wait runs out", "1", false, centraldb::DbConnection::lockWaitMessage(1000)},
        {"the person cancels the wait", "10", true, centraldb::DbConnection::canceledMessage()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setLockWait(QString::fromLatin1(c.lockWait));
        auto* g = salsasEditadas();
        takeBoxes();
        QString thirdStation = QStringLiteral("not run");
        bool transactionOpen = true;
        testsupport::boxes().queue(platform::MsgAnswer::Ok, [&] {
            transactionOpen = data::Acceso_Datos().Conexion().inTransaction();
            QSqlQuery q(db());
            if (!q.exec(QStringLiteral("SET lock_timeout = '200ms'")) ||
                !q.exec(QStringLiteral("UPDATE Grupo_Modificadores SET Grupo_Mod_Activo=Grupo_Mod_Activo WHERE "
                                       "ID_Grupo_Modificadores=1")))
                thirdStation = q.lastError().text();
            else
                thirdStation = QString();
            q.exec(QStringLiteral("SET lock_timeout = 0"));
        });
        {
            testsupport::OtherSession other(dbName());
            other.exec(QStringLiteral("LOCK TABLE TiposXGrupo_Modificadores IN ACCESS EXCLUSIVE MODE"));
            std::unique_ptr<testsupport::WhenWaitBox> when;
            if (c.cancel)
                when = std::make_unique<testsupport::WhenWaitBox>([](QWidget* box) { testsupport::clickCancelar(box); },
                                                                  testsupport::heldUpBy(other));
            key(g->TxtNombre, Qt::Key_F5);
        }
        const auto shown = testsupport::boxes().shown();
        EXPECT_EQ(takeBoxes(), QStringList{c.said});
        EXPECT_EQ(shown.value(0).detail, kNadaGuardado);
        EXPECT_FALSE(transactionOpen);
        EXPECT_EQ(thirdStation, QString());
        EXPECT_TRUE(editing(g));
        EXPECT_EQ(g->TxtNombre->text(), "PICANTES");
        EXPECT_EQ(scalar("SELECT Nombre_Grupo_Modificadores FROM Grupo_Modificadores").toString(), "SALSAS");
        EXPECT_EQ(links(), (QStringList{"3", "5"}));
        main->closeAll();
        wintest::settle();
    }
}

}  // namespace
