// Work groups and departments: one window on two tables. A table of both: the upper-case name,
// the new record's "Activo", the description as typed, the shared duplicate text, the delete
// refused while the row is in use, and an empty table where Modify and Delete do nothing.
#include "support/WindowTest.h"

#include "admin/FrmGrupos.h"
#include "forms/framework/MultiLineBox.h"
#include "platform/MessageBox.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using admin::FrmGrupos;
using platform::MsgAnswer;

namespace {

class GruposTest : public wintest::WindowTest {};

TEST_F(GruposTest, TheTwinWindows) {
    struct Case {
        FrmGrupos::Catalogo catalogo;
        const char* caption;
        const char* table;
        const char* name;
        const char* description;
        const char* inUseBy;   // a row that keeps the first one from being deleted
        const char* inUseTable;
    };
    const Case cases[] = {
        {FrmGrupos::Catalogo::Grupos, "Grupos de trabajo", "Grupo_Trabajo", "Nombre_Grupo_Trabajo",
         "Descripcion_Grupo_Trabajo", "INSERT INTO EmpleadosXGrupo VALUES (1, %1)", "EmpleadosXGrupo"},
        {FrmGrupos::Catalogo::Departamentos, "Departamentos", "Departamentos", "Nombre", "Descripcion",
         "INSERT INTO CostosXEmpleado (ID_Empleado, ID_Departamento) VALUES (1, %1)", "CostosXEmpleado"},
    };
    rows().empleado(1, "ANA");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        const QString table = QString::fromLatin1(c.table);
        exec(QStringLiteral("DELETE FROM EmpleadosXGrupo; DELETE FROM CostosXEmpleado; DELETE FROM PermisosXGrupo_Trabajo; "
                            "DELETE FROM %1").arg(table));
        auto* w = new FrmGrupos(c.catalogo);
        main->showChild(w);
        main->activate(w);
        wintest::settle();
        EXPECT_EQ(w->windowTitle(), c.caption);

        // Empty table: Modify and Delete do nothing.
        key(w->TxtGrupos, Qt::Key_F6);
        key(w->TxtGrupos, Qt::Key_Delete);
        EXPECT_FALSE(w->formas().Edicion());
        EXPECT_TRUE(takeBoxes().isEmpty());

        key(w->TxtGrupos, Qt::Key_Insert);
        EXPECT_TRUE(w->chkActivo->isChecked());
        type(w->TxtGrupos, QStringLiteral("meseros"));
        type(w->txtDescripcion, QStringLiteral("turno 'noche' \\ 50%;"));
        key(w->TxtGrupos, Qt::Key_F5);
        EXPECT_TRUE(takeBoxes().isEmpty());
        const QString id = w->txtId->text();
        EXPECT_EQ(this->table(QStringLiteral("SELECT %1, %2, Activo FROM %3").arg(c.name, c.description, table)),
                  QStringList{"MESEROS|turno 'noche' \\ 50%;|1"});

        // Modified with the same name and "Activo" cleared.
        key(w->TxtGrupos, Qt::Key_F6);
        QTest::mouseClick(w->chkActivo, Qt::LeftButton, {}, QPoint(w->chkActivo->width() - 8, 8));
        key(w->TxtGrupos, Qt::Key_F5);
        EXPECT_TRUE(takeBoxes().isEmpty());
        EXPECT_EQ(scalar(QStringLiteral("SELECT Activo FROM %1").arg(table)).toInt(), 0);

        // A second row with the same name, in other capitals: the shared text under the caption.
        key(w->TxtGrupos, Qt::Key_Insert);
        type(w->TxtGrupos, QStringLiteral("Meseros"));
        key(w->TxtGrupos, Qt::Key_F5);
        ASSERT_EQ(testsupport::boxes().shown().size(), 1);
        EXPECT_EQ(testsupport::boxes().shown().first().title, c.caption);
        EXPECT_EQ(takeBoxes(), QStringList{"Ya existe el nombre del grupo"});
        EXPECT_TRUE(w->formas().Edicion());
        key(w->TxtGrupos, Qt::Key_Escape);

        // In use: not deleted.
        exec(QString::fromLatin1(c.inUseBy).arg(id));
        testsupport::boxes().queue(MsgAnswer::Yes);
        key(w->TxtGrupos, Qt::Key_Delete);
        EXPECT_EQ(takeBoxes().last(),
                  QStringLiteral("No se puede borrar este registro por estar en uso en la tabla ") + c.inUseTable);
        EXPECT_EQ(count(table), 1);
        testsupport::snap(w, QString::fromLatin1(c.table).toLower());
        main->closeAll();
    }
}

}  // namespace
