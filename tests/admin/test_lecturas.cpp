// The reading rule through the windows whose save writes a link list back (the master's rows
// deleted and the list's inserted): a list read while another session holds its table, or while
// the connection is lost, is said under the window's caption and shown as not read (never as an
// empty list); F5 refuses it, F6 and moving to the record read it again; once it is read the save
// leaves the stored rows as they were.
#include "support/WindowTest.h"

#include "admin/FrmFunXGrupo.h"
#include "admin/FrmUsuarios.h"
#include "catalog/OpGpoImpresoras.h"
#include "catalog/OpGpoModificadores.h"
#include "centraldb/DbConnection.h"
#include "data/Routines.h"
#include "forms/framework/Lecturas.h"
#include "forms/framework/RecordWindow.h"
#include "grid/Grid.h"
#include "platform/MessageBox.h"
#include "rules/OpCortesia.h"
#include "rules/OpGpoPromocional.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <functional>

using platform::MsgAnswer;

namespace {

const QString kPerdida = QStringLiteral("Se perdio la conexión con el servidor");

class LecturasTest : public wintest::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        setSetting(QStringLiteral("Keys/LlaveCifrado"), QStringLiteral("LLAVE-EMPLEADOS"));
        data::loginState().ID_Empleado_Actual = 1;
        data::loginState().Admin_Usuarios_Actual = true;
        // Two masters of each window: the first with two links, the second with one.
        rows().categoria(1, "BEBIDAS").producto(10, "AGUA", 1).producto(11, "REFRESCO", 1).producto(12, "CAFE", 1);
        for (auto [id, name] : {std::pair{1, "SALSAS"}, std::pair{2, "TERMINOS"}})
            rows().insert("Grupo_Modificadores", {{"ID_Grupo_Modificadores", id}, {"Nombre_Grupo_Modificadores", name}});
        for (auto [id, name] : {std::pair{7, "CREMA"}, std::pair{8, "QUESO"}, std::pair{9, "MEDIO"}})
            rows().insert("Tipo_Modificador", {{"ID_Tipo_Modificador", id}, {"Nombre_Tipo_Modificador", name}});
        for (auto [g, t] : {std::pair{1, 7}, std::pair{1, 8}, std::pair{2, 9}})
            rows().insert("TiposXGrupo_Modificadores", {{"ID_Grupo_Modificadores", g}, {"ID_Tipo_Modificador", t}});
        rows().menu(1, "COMIDA").insert("Terminal", {{"ID_Terminal", 1}, {"Nombre_Terminal", "CAJA1"}, {"ID_Menu", 1}});
        for (auto [id, name] : {std::pair{3, "COCINA"}, std::pair{4, "BARRA"}, std::pair{5, "CAJA"}})
            rows().insert("Impresora", {{"ID_Impresora", id}, {"Nombre_Impresora", name}, {"Modo", "E"}, {"ID_Terminal", 1}});
        for (auto [id, name] : {std::pair{1, "COCINA"}, std::pair{2, "BARRA"}})
            rows().insert("Grupo_Impresoras", {{"ID_Grupo_Impresoras", id}, {"Nombre_Grupo_Impresoras", name}});
        for (auto [i, g] : {std::pair{3, 1}, std::pair{4, 1}, std::pair{5, 2}})
            rows().insert("ImpresorasXGrupo", {{"ID_Impresora", i}, {"ID_Grupo_Impresoras", g}});
        for (auto [id, name] : {std::pair{1, "CUMPLE"}, std::pair{2, "GERENCIA"}})
            rows().insert("Tipo_Cortesia", {{"ID_Tipo_Cortesia", id}, {"Nombre_Tipo_Cortesia", name},
                                            {"Tipo_Cortesia", "P"}, {"Cantidad_Cortesia", 10}});
        for (auto [t, p] : {std::pair{1, 10}, std::pair{1, 11}, std::pair{2, 12}})
            rows().insert("ProductoXTipo_Cortesia", {{"ID_Tipo_Cortesia", t}, {"ID_Producto", p}});
        for (auto [id, name] : {std::pair{1, "CERVEZAS"}, std::pair{2, "VINOS"}})
            rows().insert("Grupo_Promocional", {{"ID_Grupo_Promocional", id}, {"Nombre_Gpo_Promocional", name}});
        for (auto [g, p] : {std::pair{1, 10}, std::pair{1, 11}, std::pair{2, 12}})
            rows().insert("Detalle_Gpo_Promocional", {{"ID_Grupo_Promocional", g}, {"ID_Producto", p}});
        for (auto [id, name] : {std::pair{4, "MESEROS"}, std::pair{5, "CAJEROS"}})
            rows().insert("Grupo_Trabajo", {{"ID_Grupo_Trabajo", id}, {"Nombre_Grupo_Trabajo", name}});
        for (auto [g, p] : {std::pair{4, 12}, std::pair{4, 27}, std::pair{5, 13}})
            rows().insert("PermisosXGrupo_Trabajo", {{"ID_Grupo_Trabajo", g}, {"ID_Permiso", p}});
        for (auto [id, user] : {std::pair{1, "ana"}, std::pair{2, "beto"}})
            rows().insert("Empleado", {{"Id_Empleado", id}, {"Usuario", user}, {"Nombre_Empleado", QString(user).toUpper()},
                                       {"Apellido_Paterno", "PATERNO"}, {"Apellido_Materno", "MATERNO"}});
        for (auto [e, g] : {std::pair{1, 4}, std::pair{1, 5}, std::pair{2, 5}})
            rows().insert("EmpleadosXGrupo", {{"ID_Empleado", e}, {"ID_Grupo_Trabajo", g}});
    }

    struct Caso {
        const char* ventana;
        const char* tabla;        // the link table the other session holds
        const char* guardados;    // every stored link row: master-linked
        std::function<forms::RecordWindow*()> abrir;
        std::function<grid::Grid*(QWidget*)> lista;   // the link list of the record shown
        std::function<QWidget*(QWidget*)> teclas;     // where the keys are pressed
    };

    QList<Caso> casos() {
        return {
            {"Permisos X Grupo", "PermisosXGrupo_Trabajo",
             "SELECT ID_Grupo_Trabajo || '-' || ID_Permiso FROM PermisosXGrupo_Trabajo ORDER BY 1",
             [this] { return open<admin::FrmFunXGrupo>(); },
             [](QWidget* w) { return static_cast<admin::FrmFunXGrupo*>(w)->sprFuncionesXGrupo; },
             [](QWidget* w) { return static_cast<admin::FrmFunXGrupo*>(w)->txtGrupos; }},
            {"Grupos de Modificadores", "TiposXGrupo_Modificadores",
             "SELECT ID_Grupo_Modificadores || '-' || ID_Tipo_Modificador FROM TiposXGrupo_Modificadores ORDER BY 1",
             [this] { return open<catalog::OpGpoModificadores>(); },
             [](QWidget* w) { return static_cast<catalog::OpGpoModificadores*>(w)->sprModificadores; },
             [](QWidget* w) { return static_cast<catalog::OpGpoModificadores*>(w)->TxtNombre; }},
            {"Grupos de Impresoras", "ImpresorasXGrupo",
             "SELECT ID_Grupo_Impresoras || '-' || ID_Impresora FROM ImpresorasXGrupo ORDER BY 1",
             [this] { return open<catalog::OpGpoImpresoras>(); },
             [](QWidget* w) { return static_cast<catalog::OpGpoImpresoras*>(w)->sprImpresoras; },
             [](QWidget* w) { return static_cast<catalog::OpGpoImpresoras*>(w)->TxtNombre; }},
            {"Cortesias", "ProductoXTipo_Cortesia",
             "SELECT ID_Tipo_Cortesia || '-' || ID_Producto FROM ProductoXTipo_Cortesia ORDER BY 1",
             [this] { return open<rules::OpCortesia>(); },
             [](QWidget* w) { return static_cast<rules::OpCortesia*>(w)->sprProductos; },
             [](QWidget* w) { return static_cast<rules::OpCortesia*>(w)->TxtNombre; }},
            {"Grupos Promocionales", "Detalle_Gpo_Promocional",
             "SELECT ID_Grupo_Promocional || '-' || ID_Producto FROM Detalle_Gpo_Promocional ORDER BY 1",
             [this] { return open<rules::OpGpoPromocional>(); },
             [](QWidget* w) { return static_cast<rules::OpGpoPromocional*>(w)->sprProductos; },
             [](QWidget* w) { return static_cast<rules::OpGpoPromocional*>(w)->TxtNombre; }},
            {"Empleados", "EmpleadosXGrupo",
             "SELECT ID_Empleado || '-' || ID_Grupo_Trabajo FROM EmpleadosXGrupo ORDER BY 1",
             [this] { return open<admin::FrmUsuarios>(); },
             [](QWidget* w) { return static_cast<admin::FrmUsuarios*>(w)->sprGruposXUsuario; },
             [](QWidget* w) { return static_cast<admin::FrmUsuarios*>(w)->TxtNombre; }},
        };
    }

    // The list is shown as not read: disabled, no rows, covered by the line that says so.
    static void expectNoLeida(grid::Grid* g) {
        EXPECT_FALSE(forms::parteLeida(g));
        EXPECT_FALSE(g->isEnabled());
        EXPECT_EQ(g->maxRows(), 0);
        bool aviso = false;
        for (QLabel* l : g->parentWidget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
            // Over the list (one on a page not shown yet takes its place when the page is shown).
            if (l->text() == QString::fromUtf8(forms::kNoSeLeyo) && l->isVisibleTo(g->parentWidget()) &&
                (l->geometry() == g->geometry() || !g->isVisible()))
                aviso = true;
        EXPECT_TRUE(aviso) << "no line over the list says it was not read";
    }
    static void expectLeida(grid::Grid* g, int rows) {
        EXPECT_TRUE(forms::parteLeida(g));
        EXPECT_TRUE(g->isEnabled());
        EXPECT_EQ(g->maxRows(), rows);
    }
    static bool editando(QWidget* w) { return static_cast<forms::RecordWindow*>(w)->formas().Edicion(); }

    // Once the list can be read again: F6 reads it and edits, F5 saves; the stored rows are as before.
    void guardarSinCambios(QWidget* w, const Caso& c, int rows, const QStringList& antes) {
        key(c.teclas(w), Qt::Key_F6);
        EXPECT_TRUE(takeBoxes().isEmpty());
        ASSERT_TRUE(editando(w));
        expectLeida(c.lista(w), rows);
        key(c.teclas(w), Qt::Key_F5);
        EXPECT_EQ(takeBoxes(), QStringList());
        EXPECT_FALSE(editando(w));
        EXPECT_EQ(table(QString::fromLatin1(c.guardados)), antes);
        expectLeida(c.lista(w), rows);
    }
};

TEST_F(LecturasTest, ListHeldByAnotherSessionIsNeverShownEmptyNorSaved) {
    setLockWait(QStringLiteral("1"));
    const QString espera = centraldb::DbConnection::lockWaitMessage(1000);
    for (const Caso& c : casos()) {
        SCOPED_TRACE(c.ventana);
        const QStringList antes = table(QString::fromLatin1(c.guardados));
        QPointer<QWidget> w;
        {
            testsupport::OtherSession other(dbName());
            other.exec(QStringLiteral("LOCK TABLE %1 IN ACCESS EXCLUSIVE MODE").arg(QString::fromLatin1(c.tabla)));
            // Its records are read; the list of the first is not, and says so under its caption.
            w = c.abrir();
            ASSERT_FALSE(w.isNull());
            const auto shown = testsupport::boxes().shown();
            EXPECT_EQ(takeBoxes(), QStringList{espera});
            EXPECT_EQ(shown.value(0).title, QString::fromLatin1(c.ventana));
            expectNoLeida(c.lista(w));

            // F6 reads it again: still held, so nothing is edited.
            key(c.teclas(w), Qt::Key_F6);
            EXPECT_EQ(takeBoxes(), QStringList{espera});
            EXPECT_FALSE(editando(w));
            expectNoLeida(c.lista(w));
            // The save refuses what was not read, saying why (the toolbar's Aceptar, F5).
            forms::callMember(w, "BotonAceptar");
            EXPECT_EQ(takeBoxes(), QStringList{QString::fromUtf8(forms::kNoSeGuarda)});

            // The next record's list is not read either.
            key(c.teclas(w), Qt::Key_PageUp);
            EXPECT_EQ(takeBoxes(), QStringList{espera});
            expectNoLeida(c.lista(w));
        }
        EXPECT_EQ(table(QString::fromLatin1(c.guardados)), antes);
        // The table free: F6 reads the second record's list; saved, nothing changes.
        guardarSinCambios(w, c, 1, antes);
        // Back on the first record its list is read again.
        key(c.teclas(w), Qt::Key_PageDown);
        EXPECT_TRUE(takeBoxes().isEmpty());
        expectLeida(c.lista(w), 2);
        guardarSinCambios(w, c, 2, antes);
        main->closeAll();
    }
}

TEST_F(LecturasTest, ListReadWithTheConnectionLostIsNeverShownEmptyNorSaved) {
    for (const Caso& c : casos()) {
        SCOPED_TRACE(c.ventana);
        const QStringList antes = table(QString::fromLatin1(c.guardados));
        QPointer<QWidget> w = c.abrir();
        ASSERT_FALSE(w.isNull());
        EXPECT_TRUE(takeBoxes().isEmpty());
        expectLeida(c.lista(w), 2);

        // Moving to the next record with the server gone: Reintentar finds it still gone,
        // Cancelar gives up; the list is not read.
        serverGone(true);
        testsupport::boxes().queue(MsgAnswer::Retry);
        testsupport::boxes().queue(MsgAnswer::Cancel);
        key(c.teclas(w), Qt::Key_PageUp);
        EXPECT_EQ(takeBoxes(), (QStringList{kPerdida, kPerdida}));
        expectNoLeida(c.lista(w));
        forms::callMember(w, "BotonAceptar");
        EXPECT_EQ(takeBoxes(), QStringList{QString::fromUtf8(forms::kNoSeGuarda)});

        // The server back: F6 meets the lost connection, Reintentar opens it and reads the list.
        testsupport::boxes().queue(MsgAnswer::Retry, [this] { serverBack(); });
        key(c.teclas(w), Qt::Key_F6);
        EXPECT_EQ(takeBoxes(), QStringList{kPerdida});
        ASSERT_TRUE(editando(w));
        expectLeida(c.lista(w), 1);
        key(c.teclas(w), Qt::Key_F5);
        EXPECT_EQ(takeBoxes(), QStringList());
        EXPECT_FALSE(editando(w));
        EXPECT_EQ(table(QString::fromLatin1(c.guardados)), antes);
        main->closeAll();
    }
}

}  // namespace
