// Controls bound to a recordset's fields: they show the current row and write what the user
// changes, and nothing else.
#include "centraldb/DbConnection.h"
#include "centraldb/Recordset.h"
#include "forms/framework/FieldBinding.h"
#include "support/CategoriaTable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace centraldb;

namespace {

using FieldBindingTest = testsupport::CategoriaTableTest;

// Binds six controls of different kinds to the Categoria recordset. Moving between rows only fills
// the controls. User edits that change a value raise fieldChanged and reach the table when the
// recordset moves away from the row.
TEST_F(FieldBindingTest, BoundControlsFollowTheRowAndWriteRealChanges) {
    auto rs = openRs("SELECT * FROM Categoria");
    QWidget form;
    auto* txtNombre = new QLineEdit(&form);
    auto* txtId = new QLineEdit(&form);
    // A hidden control is still bound and shown, as txtId displays "1" below.
    txtId->hide();
    auto* chkActivo = new QCheckBox(&form);
    auto* cboNombre = new QComboBox(&form);
    cboNombre->addItems({"Bebidas", "Comidas", "Postres", "Otra"});
    auto* lblPrecio = new QLabel(&form);
    auto* dtpAlta = new QDateEdit(&form);
    // The blank special text with a minimum date lets the date edit show a row without a date: it
    // then sits at its minimum date, as checked below.
    dtpAlta->setSpecialValueText(" ");
    dtpAlta->setMinimumDate(QDate(1900, 1, 1));
    // The field names are given in mixed letter case. The binding stores them in lower case, as
    // the DataField property shows.
    forms::bindField(*rs, txtNombre, "NOMBRE");
    forms::bindField(*rs, txtId, "ID_Categoria");
    forms::bindField(*rs, chkActivo, "Activo");
    // A combo box bound to the same field as txtNombre follows the value by matching it against
    // its items.
    forms::bindField(*rs, cboNombre, "Nombre");
    forms::bindField(*rs, lblPrecio, "Precio");
    forms::bindField(*rs, dtpAlta, "Alta");
    EXPECT_EQ(txtNombre->property("DataField").toString(), "nombre");
    EXPECT_EQ(txtNombre->text(), "Bebidas");
    EXPECT_EQ(txtId->text(), "1");
    EXPECT_FALSE(chkActivo->isChecked());
    EXPECT_EQ(cboNombre->currentText(), "Bebidas");
    EXPECT_EQ(lblPrecio->text(), "12.5");
    EXPECT_EQ(dtpAlta->date(), dtpAlta->minimumDate());

    // The spy starts after binding, so it counts only changes made after the initial display.
    QSignalSpy changed(rs.get(), &Recordset::fieldChanged);
    rs->moveNext();                                  // showing a row writes nothing
    EXPECT_EQ(txtNombre->text(), "Comidas");
    EXPECT_TRUE(chkActivo->isChecked());
    EXPECT_EQ(dtpAlta->date(), QDate(2026, 1, 2));
    // Showing the next row raises no fieldChanged and leaves the recordset out of edit mode.
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(rs->editMode(), Recordset::EditMode::None);

    txtNombre->selectAll();
    QTest::keyClicks(txtNombre, "Guisos");
    EXPECT_EQ(rs->value("Nombre").toString(), "Guisos");
    // "Guisos" is not one of the combo's items, so the combo shows no selection (index -1).
    EXPECT_EQ(cboNombre->currentIndex(), -1);         // the other control of the field follows
    chkActivo->click();
    dtpAlta->setDate(QDate(2026, 3, 4));
    // Writing the value the field already holds raises no fieldChanged, so "id_categoria" is
    // absent from the fields below.
    txtId->setText("2");                             // same value: no change
    QStringList fields;
    for (const auto& a : changed) fields << a[0].toString();
    // Each of the 6 letters of "Guisos" is a separate write of nombre.
    EXPECT_EQ(fields.count("nombre"), 6);            // one per keystroke
    fields.removeDuplicates();
    EXPECT_EQ(fields, (QStringList{"nombre", "activo", "alta"}));
    // Moving to another row writes the edited row. The query then reads back row 2 as
    // name/active/date from the table itself.
    rs->moveFirst();
    EXPECT_EQ(scalar("SELECT Nombre || '/' || Activo || '/' || Alta FROM Categoria WHERE ID_Categoria = 2").toString(),
              "Guisos/0/2026-03-04");
}

}  // namespace
