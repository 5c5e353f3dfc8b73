/*
 * Builds the modifier-groups window: a record form for the group's id, name, active flag and
 * automatic-flow flag, plus a grid of the group's modifier types kept by a replace-all link grid.
 * The form's link hooks pass to the link grid for editing, filling and the save plan. Deleting a
 * group's links is done here directly, with one delete on TiposXGrupo_Modificadores. A new group
 * starts active, with automatic flow off.
 */
#include "catalog/OpGpoModificadores.h"

#include "forms/framework/LinkGrids.h"
#include "data/ClsAdo.h"
#include "data/Routines.h"
#include "grid/Grid.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace catalog {
using namespace forms;

namespace {
RecordForm::Settings grupoSettings() {
    RecordForm::Settings s;
    s.caption = QStringLiteral("Grupos de Modificadores");
    s.table = QStringLiteral("Grupo_Modificadores");
    s.keyColumn = QStringLiteral("ID_Grupo_Modificadores");
    s.duplicateText = QStringLiteral("Ya existe el nombre del grupo de modificadores");
    s.hasLinks = true;
    s.filterTable = QStringLiteral("Grupo_Modificadores WHERE");
    // Each filter field gives the caption, the expression selected and the column filtered on.
    // Both flags are shown as their stored values.
    s.filterFields = {
        {QStringLiteral("Id Grupo"), QStringLiteral("ID_Grupo_Modificadores"), QStringLiteral("ID_Grupo_Modificadores")},
        {QStringLiteral("Nombre"), QStringLiteral("Nombre_Grupo_Modificadores"),
         QStringLiteral("Nombre_Grupo_Modificadores")},
        {QStringLiteral("Fluir Aut."), QStringLiteral("Fluir_automatico"), QStringLiteral("Fluir_automatico")},
        {QStringLiteral("Activo"), QStringLiteral("Grupo_Mod_Activo"), QStringLiteral("Grupo_Mod_Activo")},
    };
    return s;
}

ReplaceAllLinkGrid::Settings gridSettings() {
    ReplaceAllLinkGrid::Settings s;
    // The query ends with the group key's equals sign, so it is complete only once a group key
    // follows it.
    s.fillQuery = QStringLiteral(
        "SELECT TiposXGrupo_Modificadores.ID_Tipo_Modificador,Nombre_Tipo_Modificador,' ' FROM "
        "TiposXGrupo_Modificadores,Tipo_Modificador WHERE "
        "TiposXGrupo_Modificadores.ID_Tipo_Modificador=Tipo_Modificador.ID_Tipo_Modificador AND ID_Grupo_Modificadores=");
    s.insertTable = QStringLiteral("TiposXGrupo_Modificadores");
    s.insertColumns = QStringLiteral("ID_Grupo_Modificadores,ID_Tipo_Modificador");
    // masterFirst is true because the insert columns list the group before the modifier type.
    s.masterFirst = true;
    s.deleteTable = QStringLiteral("TiposXGrupo_Modificadores");
    s.masterColumn = QStringLiteral("ID_Grupo_Modificadores");
    s.lookupTable = QStringLiteral("Tipo_Modificador");
    s.lookupName = QStringLiteral("Nombre_Tipo_Modificador");
    s.lookupKey = QStringLiteral("ID_Tipo_Modificador");
    s.notFound = QStringLiteral("La clave del modificador no existe");
    // ModifierTypes makes pickItems call Tipos_Modificadores on the pick list.
    s.pickMode = PickMode::ModifierTypes;
    s.duplicateText = QStringLiteral("Se intenta dar de alta el mismo modificador 2 veces, solo se registrara una vez");
    return s;
}
}  // namespace

OpGpoModificadores::OpGpoModificadores(QWidget* parent) : RecordForm(grupoSettings(), parent) {
    setObjectName(QStringLiteral("OpGpoModificadores"));
    auto* frame = new QGroupBox(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    auto* grid = new QGridLayout(frame);
    auto* label1 = crearEtiqueta(QStringLiteral("Label1"), QStringLiteral("Id Grupo:"), QStringLiteral("txtId"));
    crearTxtId(QStringLiteral("Identificador del grupo de modificadores"));
    auto* label2 = crearEtiqueta(QStringLiteral("Label2"), QStringLiteral("Nombre:"), QStringLiteral("txtNombre"));
    TxtNombre = crearTexto(QStringLiteral("TxtNombre"), QStringLiteral("NoVacioMayusculas"), 25,
                           QStringLiteral("Nombre del grupo de modificadores"));
    chkActivo = new QCheckBox(QStringLiteral("Activo"), this);
    chkActivo->setObjectName(QStringLiteral("chkActivo"));
    chkActivo->setToolTip(QStringLiteral("Indica si el modificador esta activo"));
    chkActivo->setEnabled(false);
    chkFluir = new QCheckBox(QStringLiteral("Fluir en Automático:"), this);
    chkFluir->setObjectName(QStringLiteral("chkFluir"));
    chkFluir->setToolTip(
        QStringLiteral("Indica si se debe pasar a la pantalla de selección de modificadores en automático"));
    chkFluir->setEnabled(false);
    grid->addWidget(label1, 0, 0);
    grid->addWidget(txtId, 0, 1);
    grid->addWidget(label2, 1, 0);
    grid->addWidget(TxtNombre, 1, 1);
    grid->addWidget(chkActivo, 2, 0);
    grid->addWidget(chkFluir, 2, 1);

    sprModificadores = new grid::Grid(this);
    sprModificadores->setObjectName(QStringLiteral("sprModificadores"));
    // The editing state reaches the link grid through a lambda, so it reflects Formas.Edicion() at
    // each call.
    link_ = new ReplaceAllLinkGrid(sprModificadores, gridSettings(), [this] { return Formas.Edicion(); }, this);
    sprModificadores->setColHeaderText(1, QStringLiteral("Clave"));
    sprModificadores->setColHeaderText(2, QStringLiteral("Modificador"));
    sprModificadores->setColHeaderText(3, QStringLiteral(" "));
    sprModificadores->setColWidth(1, 8);
    sprModificadores->setColWidth(2, 30);
    sprModificadores->setColWidth(3, 3);
    sprModificadores->setMinimumSize(460, 220);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    // Stretch factor 1 gives the grid the window's extra height.
    layout->addWidget(sprModificadores, 1);

    bindField(txtId, QStringLiteral("ID_Grupo_Modificadores"));
    bindField(TxtNombre, QStringLiteral("Nombre_Grupo_Modificadores"));
    bindField(chkActivo, QStringLiteral("Grupo_Mod_Activo"));
    bindField(chkFluir, QStringLiteral("Fluir_automatico"));
}

// Refreshes the grid through the base form's refrescarVinculos.
void OpGpoModificadores::Llenar_Spread() { refrescarVinculos(); }

bool OpGpoModificadores::camposCompletos() {
    if (TxtNombre->text().isEmpty()) return falta(TxtNombre, QStringLiteral("Nombre"));
    return true;
}

QString OpGpoModificadores::asignaciones() {
    // Each flag goes in as a single character. For example, name SALSAS with Activo checked and
    // Fluir clear gives Nombre_Grupo_Modificadores= with sqlText of SALSAS, then
    // ,Fluir_automatico=0,Grupo_Mod_Activo=1.
    return QStringLiteral("Nombre_Grupo_Modificadores=") + data::sqlText(TxtNombre->text()) +
           QStringLiteral(",Fluir_automatico=") + (chkFluir->isChecked() ? u'1' : u'0') +
           QStringLiteral(",Grupo_Mod_Activo=") + (chkActivo->isChecked() ? u'1' : u'0');
}

// Sets the starting flags for a new group: active, with automatic flow off.
void OpGpoModificadores::prepararNuevo() {
    chkActivo->setChecked(true);
    chkFluir->setChecked(false);
}

void OpGpoModificadores::prepararEdicion(bool nuevo) { link_->startEdit(nuevo); }

void OpGpoModificadores::terminarEdicion() { link_->endEdit(); }

void OpGpoModificadores::llenarVinculos(std::optional<qint32> clave) { link_->fill(clave); }

// true is passed whatever nuevo says, so the save plan asks to delete the old rows for a new group
// as well as for an existing one.
void OpGpoModificadores::guardarVinculos(qint32 clave, bool /*nuevo*/) {
    runPlan(link_->savePlan(clave, true), rs(), llaveRepetida());
}

// Deletes every link row of the group in one call. For example, key 17 gives the condition
// ID_Grupo_Modificadores=17. The other arguments of Borrar are passed as std::nullopt and false.
void OpGpoModificadores::borrarVinculos(qint32 clave) {
    data::Acceso_Datos().Borrar(rs(), QStringLiteral("TiposXGrupo_Modificadores"), std::nullopt,
                                QStringLiteral("ID_Grupo_Modificadores=") + QString::number(clave), false);
}

}  // namespace catalog
