// The permissions window: moving several permissions at once, the keys of the available grid,
// the moves kept across activations, the all-or-nothing save, and no new or delete here.
#include "support/GridInput.h"
#include "support/WindowTest.h"

#include "admin/FrmFunXGrupo.h"
#include "forms/framework/WindowProtocol.h"
#include "grid/Grid.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QApplication>
#include <QMainWindow>
#include <QTest>
#include <QWindow>

using admin::FrmFunXGrupo;

namespace {

class FrmFunXGrupoTest : public wintest::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        for (auto [id, name] : {std::pair{4, "MESEROS"}, std::pair{5, "CAJEROS"}})
            rows().insert("Grupo_Trabajo", {{"ID_Grupo_Trabajo", id}, {"Nombre_Grupo_Trabajo", name}});
        // REPORTES (12) and MENSAJES (27) for the waiters, REPPAGOS (13) for the cashiers.
        for (auto [group, permission] : {std::pair{4, 12}, std::pair{4, 27}, std::pair{5, 13}})
            rows().insert("PermisosXGrupo_Trabajo", {{"ID_Grupo_Trabajo", group}, {"ID_Permiso", permission}});
    }

    QStringList stored(int group) const {
        return table(QStringLiteral("SELECT Nombre_Permiso FROM PermisosXGrupo_Trabajo x, Permisos p WHERE "
                                    "x.ID_Permiso=p.ID_Permiso AND ID_Grupo_Trabajo=%1 ORDER BY 1").arg(group));
    }
    // Clicks the rows of these names: each click selects (or deselects) its row.
    void select(grid::Grid* grid, const QStringList& names) {
        for (const QString& name : names) {
            const int row = wintest::rowOf(grid, 2, name);
            ASSERT_GT(row, 0) << name.toStdString();
            clickCell(grid, 2, row);
        }
    }
    void press(QPushButton* button) {
        QTest::mouseClick(button, Qt::LeftButton);
        wintest::settle();
    }
};

TEST_F(FrmFunXGrupoTest, SelectedPermissionsMoveAndTheSaveReplacesTheGroupsRows) {
    auto* w = open<FrmFunXGrupo>();
    ASSERT_EQ(w->txtGrupoId->text(), "4");
    EXPECT_EQ(column(w->sprFuncionesXGrupo, 2), (QStringList{"MENSAJES", "REPORTES"}));
    EXPECT_EQ(w->sprFunciones->maxRows(), 26);
    EXPECT_EQ(w->sprFunciones->text(2, 1), "ADMIN");
    // Groups are added and deleted elsewhere.
    EXPECT_FALSE(main->toolButtonEnabled(1));
    EXPECT_FALSE(main->toolButtonEnabled(3));
    key(w->txtGrupos, Qt::Key_Insert);
    forms::callMember(w, "BotonBorrar");
    EXPECT_EQ(takeBoxes(), (QStringList{"Función no disponible en este catálogo", "Función no disponible en este catálogo"}));

    key(w->txtGrupos, Qt::Key_F6);
    EXPECT_TRUE(w->cmdAgregar->isEnabled());
    EXPECT_TRUE(w->txtGrupos->isReadOnly());
    // Three rows apart, picked bottom first, arrive in their top-down order.
    select(w->sprFunciones, {"PARAMETROS", "ADMIN", "CORTESIAS"});
    press(w->cmdAgregar);
    EXPECT_EQ(column(w->sprFuncionesXGrupo, 2), (QStringList{"MENSAJES", "REPORTES", "ADMIN", "CORTESIAS", "PARAMETROS"}));
    EXPECT_EQ(w->sprFunciones->maxRows(), 23);
    EXPECT_EQ(wintest::rowOf(w->sprFunciones, 2, "CORTESIAS"), 0);
    // One back: it waits at the end of the available list.
    select(w->sprFuncionesXGrupo, {"REPORTES"});
    press(w->cmdQuitar);
    EXPECT_EQ(column(w->sprFunciones, 2).last(), "REPORTES");
    testsupport::snap(w, QStringLiteral("frmfunxgrupo"));

    key(w->txtGrupos, Qt::Key_F5);
    EXPECT_EQ(takeBoxes(), QStringList{});
    EXPECT_EQ(stored(4), (QStringList{"ADMIN", "CORTESIAS", "MENSAJES", "PARAMETROS"}));
    EXPECT_EQ(stored(5), QStringList{"REPPAGOS"});
    EXPECT_EQ(column(w->sprFuncionesXGrupo, 2), (QStringList{"ADMIN", "CORTESIAS", "MENSAJES", "PARAMETROS"}));
    EXPECT_EQ(wintest::rowOf(w->sprFunciones, 2, "REPORTES"), 18);
    EXPECT_FALSE(w->cmdAgregar->isEnabled());
    EXPECT_FALSE(main->toolButtonEnabled(1));

    // Nothing assigned: the group grants nothing.
    key(w->txtGrupos, Qt::Key_F6);
    select(w->sprFuncionesXGrupo, {"ADMIN", "CORTESIAS", "MENSAJES", "PARAMETROS"});
    press(w->cmdQuitar);
    key(w->txtGrupos, Qt::Key_F5);
    EXPECT_EQ(stored(4), QStringList{});
    EXPECT_EQ(w->sprFunciones->maxRows(), 28);
}

TEST_F(FrmFunXGrupoTest, KeysOfTheAvailableGridAndMovesKeptAcrossActivations) {
    auto* w = open<FrmFunXGrupo>();
    grid::Grid* available = w->sprFunciones;
    QTableView* view = available->findChild<QTableView*>();
    ASSERT_NE(view, nullptr);
    // A letter, in either case, goes to the first name from that letter on; past the last one
    // the active cell stays.
    for (const char* letter : {"c", "C"}) {
        clickCell(available, 2, 20);
        clickCell(available, 2, 20);   // the second click leaves the row unselected
        QTest::keyClick(view, letter[0]);
        EXPECT_EQ(available->text(2, available->activeRow()), "CATEGORIAS") << letter;
    }
    QTest::keyClick(view, 'z');
    EXPECT_EQ(available->text(2, available->activeRow()), "CATEGORIAS");

    // Enter moves the selected rows also while browsing; an activation keeps them: another child
    // window and back, another program and back.
    select(available, {"OPERACION"});
    QTest::keyClick(view, Qt::Key_Return);
    wintest::settle();
    const QStringList moved{"MENSAJES", "REPORTES", "OPERACION"};
    EXPECT_EQ(column(w->sprFuncionesXGrupo, 2), moved);
    auto* other = new QWidget;
    main->showChild(other);
    QWindow elsewhere;
    elsewhere.resize(300, 200);
    const auto awayAndBack = [&] {
        main->activate(other);
        main->activate(w);
        elsewhere.show();
        elsewhere.requestActivate();
        EXPECT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == &elsewhere; }));
        main->window()->activateWindow();   // the person comes back
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == main->window(); }));
        wintest::settle();
    };
    awayAndBack();
    EXPECT_EQ(column(w->sprFuncionesXGrupo, 2), moved);

    // Also while editing, which goes on: F5 afterwards stores every move.
    key(w->txtGrupos, Qt::Key_F6);
    available->clearSelection();   // a new choice
    select(available, {"MENU"});
    press(w->cmdAgregar);
    awayAndBack();
    EXPECT_TRUE(w->formas().Edicion());
    EXPECT_EQ(column(w->sprFuncionesXGrupo, 2), (QStringList{"MENSAJES", "REPORTES", "OPERACION", "MENU"}));
    key(w->txtGrupos, Qt::Key_F5);
    EXPECT_EQ(takeBoxes(), QStringList{});
    EXPECT_FALSE(w->formas().Edicion());
    EXPECT_EQ(stored(4), (QStringList{"MENSAJES", "MENU", "OPERACION", "REPORTES"}));

    // Another group shown shows its own permissions.
    key(w->txtGrupos, Qt::Key_End);
    EXPECT_EQ(w->txtGrupoId->text(), "5");
    EXPECT_EQ(column(w->sprFuncionesXGrupo, 2), QStringList{"REPPAGOS"});
}

TEST_F(FrmFunXGrupoTest, ASaveThatCannotWriteEveryRowWritesNone) {
    auto* w = open<FrmFunXGrupo>();
    key(w->txtGrupos, Qt::Key_F6);
    select(w->sprFunciones, {"SUBMENU", "MENU"});
    press(w->cmdAgregar);
    // Another station removes one of them meanwhile.
    exec("DELETE FROM Permisos WHERE Nombre_Permiso='SUBMENU'");
    key(w->txtGrupos, Qt::Key_F5);
    EXPECT_EQ(takeBoxes(), QStringList{"No se pudo guardar: el registro de la tabla Permisos al que se refiere ya no "
                                       "existe (otra estación pudo haberlo borrado). No se guardó este cambio."});
    EXPECT_EQ(stored(4), (QStringList{"MENSAJES", "REPORTES"}));
    EXPECT_TRUE(w->formas().Edicion());
    EXPECT_EQ(column(w->sprFuncionesXGrupo, 2), (QStringList{"MENSAJES", "REPORTES", "MENU", "SUBMENU"}));
}

}  // namespace

namespace {

// Two stations on one group: the save writes only the permissions the person moved; another
// station's permission added or removed meanwhile stays as stored. A permission both moved is
// refused: the lists then show the group as stored now with the person's moves over it, and a
// second F5 stores only those moves.
TEST_F(FrmFunXGrupoTest, TheSaveWritesOnlyThePermissionsThePersonMoved) {
    auto* w = open<FrmFunXGrupo>();
    key(w->txtGrupos, Qt::Key_F6);
    select(w->sprFunciones, {"ADMIN"});
    press(w->cmdAgregar);
    exec("DELETE FROM PermisosXGrupo_Trabajo WHERE ID_Grupo_Trabajo=4 AND ID_Permiso=27");
    exec("INSERT INTO PermisosXGrupo_Trabajo (ID_Grupo_Trabajo, ID_Permiso) SELECT 4, ID_Permiso FROM Permisos "
         "WHERE Nombre_Permiso='CORTESIAS'");
    key(w->txtGrupos, Qt::Key_F5);
    EXPECT_EQ(takeBoxes(), QStringList{});
    EXPECT_EQ(stored(4), (QStringList{"ADMIN", "CORTESIAS", "REPORTES"}));

    key(w->txtGrupos, Qt::Key_F6);
    select(w->sprFuncionesXGrupo, {"REPORTES"});
    press(w->cmdQuitar);
    select(w->sprFunciones, {"PARAMETROS"});
    press(w->cmdAgregar);
    exec("INSERT INTO PermisosXGrupo_Trabajo (ID_Grupo_Trabajo, ID_Permiso) SELECT 4, ID_Permiso FROM Permisos "
         "WHERE Nombre_Permiso='PARAMETROS'");
    exec("DELETE FROM PermisosXGrupo_Trabajo WHERE ID_Grupo_Trabajo=4 AND ID_Permiso IN (SELECT ID_Permiso FROM "
         "Permisos WHERE Nombre_Permiso='ADMIN')");
    key(w->txtGrupos, Qt::Key_F5);
    const QStringList said = takeBoxes();
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said[0].startsWith(QStringLiteral("Otra estación modificó este registro mientras usted lo editaba.\n"
                                                  "En sus listas: ")));
    EXPECT_TRUE(said[0].contains(QLatin1String("PARAMETROS"))) << said[0].toStdString();
    EXPECT_TRUE(w->formas().Edicion());
    EXPECT_EQ(stored(4), (QStringList{"CORTESIAS", "PARAMETROS", "REPORTES"}));
    QStringList asignados = column(w->sprFuncionesXGrupo, 2);
    asignados.sort();
    EXPECT_EQ(asignados, (QStringList{"CORTESIAS", "PARAMETROS"}));
    EXPECT_EQ(wintest::rowOf(w->sprFunciones, 2, "REPORTES") > 0, true);
    EXPECT_EQ(wintest::rowOf(w->sprFunciones, 2, "ADMIN") > 0, true);
    key(w->txtGrupos, Qt::Key_F5);
    EXPECT_EQ(takeBoxes(), QStringList{});
    EXPECT_EQ(stored(4), (QStringList{"CORTESIAS", "PARAMETROS"}));
}

}  // namespace
