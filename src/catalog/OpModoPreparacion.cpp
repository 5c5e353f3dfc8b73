/*
 * The preparation-modes window, built on RecordForm. modoSettings gives the table, the key column,
 * a key generated by the database, the duplicate-key message and the filter columns. The
 * constructor builds three boxes and binds each one to its column. camposCompletos checks that the
 * required boxes are filled, and asignaciones builds the column assignments from the boxes.
 */
#include "catalog/OpModoPreparacion.h"

#include "data/Routines.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace catalog {
using namespace forms;

namespace {
// filterTable ends in "WHERE" so that a filter condition can follow it. Each filter field gives
// its caption and then the column, named twice.
RecordForm::Settings modoSettings() {
    RecordForm::Settings s;
    s.caption = QStringLiteral("Modos de Preparación");
    s.table = QStringLiteral("Modo_Preparacion");
    s.keyColumn = QStringLiteral("ID_Modo_Preparacion");
    s.newKey = NewKey::Database;
    s.duplicateText = QStringLiteral("Ya existe el modo de preparación");
    s.filterTable = QStringLiteral("Modo_Preparacion WHERE");
    s.filterFields = {
        {QStringLiteral("Id Modo"), QStringLiteral("ID_Modo_Preparacion"), QStringLiteral("ID_Modo_Preparacion")},
        {QStringLiteral("Nombre"), QStringLiteral("Nombre_Modo_Preparacion"), QStringLiteral("Nombre_Modo_Preparacion")},
        {QStringLiteral("Indicador"), QStringLiteral("Indicador"), QStringLiteral("Indicador")},
    };
    return s;
}
}  // namespace

OpModoPreparacion::OpModoPreparacion(QWidget* parent) : RecordForm(modoSettings(), parent) {
    setObjectName(QStringLiteral("OpModoPreparacion"));
    auto* frame = new QGroupBox(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    auto* grid = new QGridLayout(frame);
    auto* label1 = crearEtiqueta(QStringLiteral("Label1"), QStringLiteral("Id Modo:"), QStringLiteral("txtId"));
    crearTxtId(QStringLiteral("Identificador del modo de preparación"));
    auto* label2 = crearEtiqueta(QStringLiteral("Label2"), QStringLiteral("Nombre:"), QStringLiteral("txtNombre"));
    // The name is tagged NoVacioMayusculas with a limit of 25 characters; the indicator is tagged
    // NoVacio with a limit of 20.
    TxtNombre = crearTexto(QStringLiteral("TxtNombre"), QStringLiteral("NoVacioMayusculas"), 25,
                           QStringLiteral("Nombre del modo de preparación"));
    auto* label3 =
        crearEtiqueta(QStringLiteral("Label3"), QStringLiteral("Indicador:"), QStringLiteral("txtIndicador"));
    txtIndicador = crearTexto(QStringLiteral("txtIndicador"), QStringLiteral("NoVacio"), 20,
                              QStringLiteral("Indicador en la impresión de cocina para saber el modo de preparación"));
    grid->addWidget(label1, 0, 0);
    grid->addWidget(txtId, 0, 1);
    grid->addWidget(label2, 1, 0);
    grid->addWidget(TxtNombre, 1, 1);
    grid->addWidget(label3, 2, 0);
    grid->addWidget(txtIndicador, 2, 1);
    TxtNombre->setMinimumWidth(220);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The key box is bound as well as the two text boxes.
    bindField(txtId, QStringLiteral("ID_Modo_Preparacion"));
    bindField(TxtNombre, QStringLiteral("Nombre_Modo_Preparacion"));
    bindField(txtIndicador, QStringLiteral("Indicador"));
}

// The name is checked before the indicator, so when both are empty only the name is reported. The
// result of falta is returned as the outcome.
bool OpModoPreparacion::camposCompletos() {
    if (TxtNombre->text().isEmpty()) return falta(TxtNombre, QStringLiteral("Nombre"));
    if (txtIndicador->text().isEmpty()) return falta(txtIndicador, QStringLiteral("Indicador"));
    return true;
}

// For example, HORNO and H give "Nombre_Modo_Preparacion=" followed by sqlText of HORNO, then
// ",Indicador=" followed by sqlText of H. The key is never among the assignments.
QString OpModoPreparacion::asignaciones() {
    return QStringLiteral("Nombre_Modo_Preparacion=") + data::sqlText(TxtNombre->text()) +
           QStringLiteral(",Indicador=") + data::sqlText(txtIndicador->text());
}

}  // namespace catalog
