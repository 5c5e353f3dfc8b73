/*
 * Maintains cancellation types in Tipos_Anulacion through a fixed-size frame holding the id, a
 * required name and the Regresa_Existencia flag, each bound to its column. Only the name is
 * checked, and a new type starts with stock return switched on.
 */
#include "rules/OpTiposAnulacion.h"

#include "data/Routines.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace rules {
using namespace forms;

namespace {
// The name column is Nombre_Tipos_Anulacion, plural, in the filter, the binding and asignaciones
// alike; any rename has to touch all three.
RecordForm::Settings anulacionSettings() {
    RecordForm::Settings s;
    s.caption = QStringLiteral("Tipos de Anulación");
    s.table = QStringLiteral("Tipos_Anulacion");
    s.keyColumn = QStringLiteral("ID_Tipo_Anulacion");
    s.newKey = NewKey::Database;
    s.duplicateText = QStringLiteral("Ya existe el nombre del tipo de anulación");
    s.keepEditingOnFailedUpdate = true;
    s.filterTable = QStringLiteral("Tipos_Anulacion WHERE");
    s.filterFields = {
        {QStringLiteral("Id Tipo"), QStringLiteral("ID_Tipo_Anulacion"), QStringLiteral("ID_Tipo_Anulacion")},
        {QStringLiteral("Nombre"), QStringLiteral("Nombre_Tipos_Anulacion"), QStringLiteral("Nombre_Tipos_Anulacion")},
        {QStringLiteral("Regresa Existencia"), QStringLiteral("Regresa_Existencia"), QStringLiteral("Regresa_Existencia")},
    };
    return s;
}
}  // namespace

OpTiposAnulacion::OpTiposAnulacion(QWidget* parent) : RecordForm(anulacionSettings(), parent) {
    setObjectName(QStringLiteral("OpTiposAnulacion"));
    auto* frame = new QGroupBox(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    auto* grid = new QGridLayout(frame);
    auto* label1 = crearEtiqueta(QStringLiteral("Label1"), QStringLiteral("Id Tipo:"), QStringLiteral("txtId"));
    crearTxtId(QStringLiteral("Identificador del tipo de anulación"));
    auto* label2 = crearEtiqueta(QStringLiteral("Label2"), QStringLiteral("Nombre:"), QStringLiteral("txtNombre"));
    TxtNombre = crearTexto(QStringLiteral("TxtNombre"), QStringLiteral("NoVacioMayusculas"), 25,
                           QStringLiteral("Nombre de la anulación"));
    chkRegresar = crearCasilla(QStringLiteral("chkRegresar"), QStringLiteral("Regresar existencia"),
                               QStringLiteral("Indica que si se aplica esta anulación se regresa la existencia utilizada"));
    grid->addWidget(label1, 0, 0);
    grid->addWidget(txtId, 0, 1);
    grid->addWidget(label2, 1, 0);
    grid->addWidget(TxtNombre, 1, 1);
    grid->addWidget(chkRegresar, 2, 0, 1, 2, Qt::AlignLeft);
    txtId->setMaximumWidth(90);
    TxtNombre->setMinimumWidth(220);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    // SetFixedSize keeps the window at its layout's size hint.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    bindField(txtId, QStringLiteral("ID_Tipo_Anulacion"));
    bindField(TxtNombre, QStringLiteral("Nombre_Tipos_Anulacion"));
    bindField(chkRegresar, QStringLiteral("Regresa_Existencia"));
}

bool OpTiposAnulacion::camposCompletos() {
    // The name is the only required field; the flag may be either way.
    if (TxtNombre->text().isEmpty()) return falta(TxtNombre, QStringLiteral("Nombre"));
    return true;
}

QString OpTiposAnulacion::asignaciones() {
    // Example: name DEVOLUCION with the box checked gives "Nombre_Tipos_Anulacion=" +
    // sqlText("DEVOLUCION") + ",Regresa_Existencia=" + the flag from banderaSql.
    return QStringLiteral("Nombre_Tipos_Anulacion=") + data::sqlText(TxtNombre->text()) +
           QStringLiteral(",Regresa_Existencia=") + banderaSql(chkRegresar);
}

// New cancellation types return stock unless the person unchecks the box.
void OpTiposAnulacion::prepararNuevo() { chkRegresar->setChecked(true); }

}  // namespace rules
