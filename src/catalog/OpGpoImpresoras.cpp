/*
 * Builds the printer-groups window: a record form for the group's id and name, plus a grid of the
 * group's printers kept by a replace-all link grid. The record form calls the link hooks here, and
 * each one hands on to the link grid: start and end editing, fill for a key, and build a save plan
 * that the form then runs. The link grid reads the editing state from Formas through a callback,
 * each time it asks.
 */
#include "catalog/OpGpoImpresoras.h"

#include "forms/framework/LinkGrids.h"
#include "data/Routines.h"
#include "grid/Grid.h"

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
    s.caption = QStringLiteral("Grupos de Impresoras");
    s.table = QStringLiteral("Grupo_Impresoras");
    s.keyColumn = QStringLiteral("ID_Grupo_Impresoras");
    s.duplicateText = QStringLiteral("Ya existe el nombre grupo de impresoras");
    // hasLinks is set for this window, which overrides the link hooks below.
    s.hasLinks = true;
    s.filterTable = QStringLiteral("Grupo_Impresoras WHERE");
    s.filterFields = {
        {QStringLiteral("Id Grupo"), QStringLiteral("ID_Grupo_Impresoras"), QStringLiteral("ID_Grupo_Impresoras")},
        {QStringLiteral("Nombre"), QStringLiteral("Nombre_Grupo_Impresoras"), QStringLiteral("Nombre_Grupo_Impresoras")},
    };
    return s;
}

ReplaceAllLinkGrid::Settings gridSettings() {
    ReplaceAllLinkGrid::Settings s;
    // The query ends at the group key's equals sign, so it is complete only once a key follows it.
    // The blank third value fills the grid's third column.
    s.fillQuery = QStringLiteral(
        "SELECT ImpresorasXGrupo.ID_Impresora,Nombre_Impresora,' ' FROM ImpresorasXGrupo,Impresora WHERE "
        "ImpresorasXGrupo.ID_Impresora=Impresora.ID_Impresora AND ID_Grupo_Impresoras=");
    s.insertTable = QStringLiteral("ImpresorasXGrupo");
    s.insertColumns = QStringLiteral("ID_Impresora,ID_Grupo_Impresoras");
    // masterFirst is false because the insert columns list the printer before the group.
    s.masterFirst = false;
    s.deleteTable = QStringLiteral("ImpresorasXgrupo");
    s.masterColumn = QStringLiteral("ID_Grupo_Impresoras");
    // The lookup fields name where a printer key's name is found. Printers as the pick mode makes
    // pickItems call Impresoras on the pick list.
    s.lookupTable = QStringLiteral("Impresora");
    s.lookupName = QStringLiteral("Nombre_Impresora");
    s.lookupKey = QStringLiteral("ID_Impresora");
    s.notFound = QStringLiteral("La clave de la impresora no existe");
    s.pickMode = PickMode::Printers;
    s.duplicateText = QStringLiteral("Ya existe la impresora en el grupo");
    return s;
}
}  // namespace

OpGpoImpresoras::OpGpoImpresoras(QWidget* parent) : RecordForm(grupoSettings(), parent) {
    setObjectName(QStringLiteral("OpGpoImpresoras"));
    auto* frame = new QGroupBox(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    auto* grid = new QGridLayout(frame);
    auto* label1 = crearEtiqueta(QStringLiteral("Label1"), QStringLiteral("Id grupo:"), QStringLiteral("txtId"));
    crearTxtId(QStringLiteral("Identificador del grupo de impresoras"));
    auto* label2 = crearEtiqueta(QStringLiteral("Label2"), QStringLiteral("Nombre:"), QStringLiteral("txtNombre"));
    TxtNombre = crearTexto(QStringLiteral("TxtNombre"), QStringLiteral("NoVacioMayusculas"), 25,
                           QStringLiteral("Nombre del grupo de impresoras"));
    grid->addWidget(label1, 0, 0);
    grid->addWidget(txtId, 0, 1);
    grid->addWidget(label2, 1, 0);
    grid->addWidget(TxtNombre, 1, 1);

    sprImpresoras = new grid::Grid(this);
    sprImpresoras->setObjectName(QStringLiteral("sprImpresoras"));
    // The editing state is passed as a lambda, so it gives Formas.Edicion() as it stands whenever
    // it is called, not as it was at construction.
    link_ = new ReplaceAllLinkGrid(sprImpresoras, gridSettings(), [this] { return Formas.Edicion(); }, this);
    sprImpresoras->setColHeaderText(1, QStringLiteral("Clave"));
    sprImpresoras->setColHeaderText(2, QStringLiteral("Impresora"));
    // Columns are numbered from 1. The third keeps a blank header and a width of 3, matching the
    // blank value that the fill query selects.
    sprImpresoras->setColHeaderText(3, QStringLiteral(" "));
    sprImpresoras->setColWidth(1, 8);
    sprImpresoras->setColWidth(2, 30);
    sprImpresoras->setColWidth(3, 3);
    sprImpresoras->setMinimumSize(460, 220);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    // Stretch factor 1 gives the grid any extra height. Unlike the categories window, this window
    // has no fixed size.
    layout->addWidget(sprImpresoras, 1);

    bindField(txtId, QStringLiteral("ID_Grupo_Impresoras"));
    bindField(TxtNombre, QStringLiteral("Nombre_Grupo_Impresoras"));
}

// Refreshes the grid through the base form's refrescarVinculos.
void OpGpoImpresoras::Llenar_Spread() { refrescarVinculos(); }

bool OpGpoImpresoras::camposCompletos() {
    if (TxtNombre->text().isEmpty()) return falta(TxtNombre, QStringLiteral("Nombre"));
    return true;
}

QString OpGpoImpresoras::asignaciones() {
    return QStringLiteral("Nombre_Grupo_Impresoras=") + data::sqlText(TxtNombre->text());
}

void OpGpoImpresoras::prepararEdicion(bool nuevo) { link_->startEdit(nuevo); }

void OpGpoImpresoras::terminarEdicion() { link_->endEdit(); }

void OpGpoImpresoras::llenarVinculos(std::optional<qint32> clave) { link_->fill(clave); }

// The old rows are deleted only for an existing group (a new one has none).
void OpGpoImpresoras::guardarVinculos(qint32 clave, bool nuevo) { runPlan(link_->savePlan(clave, !nuevo), rs(), llaveRepetida()); }

}  // namespace catalog
