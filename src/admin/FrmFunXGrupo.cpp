/*
 * Builds and runs the window that assigns permissions to a work group. leer binds the group
 * recordset to the two key and name boxes and reloads both grids whenever the shown key changes. A
 * GridMover shifts selected rows between the available grid and the assigned grid through the two
 * arrow buttons. BotonNuevoModificar enters edit mode only once both lists are read. BotonAceptar
 * then calls guardar, which, in one transaction, locks the group row, refuses the save if other
 * stations changed the assigned list, and writes one delete or insert per moved permission. A
 * refused save redraws the lists through ponerAlDia with the person's moves kept; a committed one
 * ends editing, requeries and reloads.
 */
#include "admin/FrmFunXGrupo.h"

#include "forms/framework/FieldBinding.h"
#include "data/ClsAdo.h"
#include "forms/framework/Dialogs.h"
#include "forms/framework/GridMover.h"
#include "forms/framework/LinkGrids.h"
#include "forms/framework/MainWindowPort.h"
#include "forms/framework/RecordForm.h"
#include "forms/framework/RenglonMostrado.h"
#include "grid/Grid.h"
#include "platform/MessageBox.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace admin {

using grid::Grid;

namespace {

// Both grids share this shape. Column 1 holds the permission key that guardar and ponerAlDia
// parse, and column 2 holds the name under the given heading. They start with zero rows,
// protected, and with several rows selectable at once, so one click can move several permissions.
Grid* rejilla(QWidget* parent, const QString& name, const QString& heading) {
    auto* g = new Grid(parent);
    g->setObjectName(name);
    g->setMaxCols(2);
    g->setMaxRows(0);
    g->setColHeaderText(1, QStringLiteral("Funcion ID"));
    g->setColHeaderText(2, heading);
    g->setColWidth(1, 9);
    g->setColWidth(2, 22);
    g->setSelectionMode(grid::GridSelectionMode::MultiRow);
    g->setProtect(true);
    g->setMinimumSize(310, 260);
    forms::identificarFilas(g, 1);   // a save writes the permissions moved, one by one
    return g;
}

// The arrow buttons start disabled and narrow; the constructor hands both of them to the GridMover
// together with the two grids.
QPushButton* boton(QWidget* parent, const QString& name, const QString& caption, const QString& tooltip) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setToolTip(tooltip);
    b->setFixedWidth(36);
    b->setEnabled(false);
    return b;
}

}  // namespace

FrmFunXGrupo::FrmFunXGrupo(QWidget* parent) : forms::RecordWindow(parent) {
    setObjectName(QStringLiteral("FrmFunXGrupo"));
    setWindowTitle(QStringLiteral("Permisos X Grupo"));

    auto* frame = new QGroupBox(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    auto* label1 = forms::crearEtiqueta(frame, QStringLiteral("Label1"), QStringLiteral("Grupo Id:"), QStringLiteral("txtGrupoId"));
    txtGrupoId = forms::crearTexto(frame, QStringLiteral("txtGrupoId"), QString(), 0, QString());
    txtGrupoId->setMaximumWidth(90);
    auto* label3 = forms::crearEtiqueta(frame, QStringLiteral("Label3"), QStringLiteral("Grupo:"), QStringLiteral("txtGrupos"));
    txtGrupos = forms::crearTexto(frame, QStringLiteral("txtGrupos"), QString(), 0, QString());
    auto* label2 = forms::crearEtiqueta(frame, QStringLiteral("Label2"), QStringLiteral("Permisos disponibles"), QString());
    sprFunciones = rejilla(frame, QStringLiteral("sprFunciones"), QStringLiteral("Funcion"));
    auto* label4 = forms::crearEtiqueta(frame, QStringLiteral("Label4"), QStringLiteral("Permisos asignadas"), QString());
    sprFuncionesXGrupo = rejilla(frame, QStringLiteral("sprFuncionesXGrupo"), QStringLiteral("Función"));
    cmdAgregar = boton(frame, QStringLiteral("cmdAgregar"), QStringLiteral(">"), QStringLiteral("Adignar una función al grupo"));
    cmdQuitar = boton(frame, QStringLiteral("cmdQuitar"), QStringLiteral("<"), QStringLiteral("Quitar una función al grupo"));

    // The mover is built only after both grids and both buttons exist, because it receives all
    // four. The available grid is passed first and the assigned grid second, matching the ">"
    // (add) and "<" (remove) captions.
    forms::GridMover::Settings mover;
    mover.selectedRows = true;
    mover.sortAvailable = true;
    mover.availableKeys = true;
    permisos_ = new forms::GridMover(sprFunciones, sprFuncionesXGrupo, cmdAgregar, cmdQuitar, mover, this);

    auto* top = new QHBoxLayout;
    top->addWidget(label1);
    top->addWidget(txtGrupoId);
    top->addSpacing(12);
    top->addWidget(label3);
    top->addWidget(txtGrupos, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdAgregar);
    buttons->addWidget(cmdQuitar);
    buttons->addStretch();
    auto* grids = new QGridLayout;
    grids->addWidget(label2, 0, 0);
    grids->addWidget(label4, 0, 2);
    grids->addWidget(sprFunciones, 1, 0);
    grids->addLayout(buttons, 1, 1);
    grids->addWidget(sprFuncionesXGrupo, 1, 2);
    // The frame stacks the key row over the grids; the stretch factor 1 gives the grids any extra
    // height.
    auto* inFrame = new QVBoxLayout(frame);
    inFrame->addLayout(top);
    inFrame->addLayout(grids, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);

}

bool FrmFunXGrupo::leer() {
    // The groups, key and name bound; another group shown reloads the grids.
    if (!abrirConsulta(QStringLiteral("SELECT * FROM Grupo_Trabajo"))) return false;   // not shown
    forms::bindField(*rsConsulta, txtGrupoId, QStringLiteral("ID_Grupo_Trabajo"));
    forms::bindField(*rsConsulta, txtGrupos, QStringLiteral("Nombre_Grupo_Trabajo"));
    connect(txtGrupoId, &QLineEdit::textChanged, this, [this] { recargar(); });
    Formas.Asigna(this);
    return true;
}

FrmFunXGrupo::~FrmFunXGrupo() = default;

// Empty whenever parseKey yields nothing for the key box's text. recargar, BotonNuevoModificar and
// BotonAceptar all check this before using the key.
std::optional<qint32> FrmFunXGrupo::grupo() const { return forms::parseKey(txtGrupoId->text()); }

// Called on activation, after the "not available" message, and when editing ends, so these
// commands are switched off again at each of those points. Nothing happens when there is no main
// window.
void FrmFunXGrupo::sinAltasNiBajas() {
    if (auto* mw = forms::mainWindow()) {
        mw->setToolButtonEnabled(1, false);
        mw->setToolButtonEnabled(3, false);
        mw->setEditItemEnabled(8, false);
        mw->setEditItemEnabled(10, false);
    }
}

// The first activation reads the grids; a later one keeps them as the person arranged them (moves
// not saved stay, for the next F5 to store), and reads again only a list that could not be read,
// while nothing is being edited.
void FrmFunXGrupo::Form_Activate(bool primera) {
    sinAltasNiBajas();
    if (primera || (!Formas.Edicion() && forms::parteNoLeida(this))) recargar();
}

// Reads the assigned list first and then its complement. Example: group 7 gives k "7"; the first
// query keeps the links with ID_Grupo_Trabajo=7, and the second excludes every ID_Permiso linked
// to 7.
void FrmFunXGrupo::recargar() {
    const auto clave = grupo();
    // With no group shown, both grids keep what they had.
    if (!clave) return;
    const QString k = QString::number(*clave);
    // The available grid is emptied before the assigned read, so a failed read cannot leave it
    // showing another group's complement.
    sprFunciones->setMaxRows(0);
    // The available list is what the assigned one leaves: not read when that one was not.
    if (!forms::leerLista(sprFuncionesXGrupo,
                          QStringLiteral("SELECT PermisosXGrupo_Trabajo.ID_Permiso,Nombre_Permiso FROM "
                                         "PermisosXGrupo_Trabajo,Permisos WHERE PermisosXGrupo_Trabajo.ID_Permiso="
                                         "Permisos.ID_Permiso AND ID_Grupo_Trabajo=") +
                              k + QStringLiteral(" ORDER BY Permisos.Nombre_Permiso"))) {
        // Marked unread, so parteNoLeida makes Form_Activate and BotonNuevoModificar try the
        // reload again later.
        forms::marcarNoLeida(sprFunciones);
        return;
    }
    forms::leerLista(sprFunciones,
                     QStringLiteral("SELECT ID_Permiso, Nombre_Permiso FROM Permisos WHERE ID_Permiso NOT IN (SELECT "
                                    "ID_Permiso FROM PermisosXGrupo_Trabajo WHERE ID_Grupo_Trabajo=") +
                         k + QStringLiteral(") ORDER BY Nombre_Permiso "));
}

// sinAltasNiBajas runs again after the box is closed, so new and delete stay off.
void FrmFunXGrupo::noDisponible() {
    platform::MsgBox(QStringLiteral("Función no disponible en este catálogo"), platform::MsgButtons::Ok,
                     platform::MsgIcon::Information);
    sinAltasNiBajas();
}

// New is refused with a message. Modify needs a group and both lists read before it enters edit
// mode.
void FrmFunXGrupo::BotonNuevoModificar(bool PbNuevo) {
    // Ignored while already editing, for new as well as modify.
    if (Formas.Edicion()) return;
    forms::BusyPointer busy(this);
    if (PbNuevo) {
        noDisponible();
        return;
    }
    if (!grupo()) return;   // no group to give permissions to
    // Lists not read are read first; nothing is edited against a list not read.
    if (forms::parteNoLeida(this)) recargar();
    // Still unread after one retry, for example because the database did not answer: edit mode is
    // not entered.
    if (forms::parteNoLeida(this)) return;
    Formas.ModoEdicion(true);
    // The boxes become read-only because a changed key would fire textChanged and reload the
    // grids, wiping the moves.
    txtGrupoId->setReadOnly(true);
    txtGrupos->setReadOnly(true);
}

void FrmFunXGrupo::BotonBorrar() { noDisponible(); }

// Returns true only when the transaction commits. Every false path after the transaction has
// started cancels it first.
bool FrmFunXGrupo::guardar(qint32 clave) {
    data::ClsAdo& ado = data::Acceso_Datos();
    const QString k = QString::number(clave);
    // All or nothing: the group keeps its stored permissions when any row cannot be written.
    if (!ado.Inicia_Transaccion()) return false;
    // The group locked against other stations' saves; only the permissions the person moved are
    // written, and none that another station moved meanwhile.
    std::optional<forms::Renglon> grupo;
    QStringList filas;
    try {
        grupo = forms::leerRenglon(QStringLiteral("Grupo_Trabajo"), QStringLiteral("ID_Grupo_Trabajo=") + k, true);
        // The assigned list is checked against other stations only when the group row still
        // exists.
        if (grupo) filas = forms::cambiosAjenos(sprFuncionesXGrupo);
    } catch (const centraldb::DbException& e) {
        ado.Maneja_Error(e.error());
        ado.Cancela_Transaccion();
        return false;
    }
    // If the group is gone, the person is told it was deleted. If other stations changed links,
    // those rows are listed and the grids are redrawn by ponerAlDia. Either way, edit mode stays
    // on, because BotonAceptar does not call terminarEdicion on failure.
    if (!grupo || !filas.isEmpty()) {
        ado.Cancela_Transaccion();
        if (!grupo) forms::avisarBorrado(windowTitle());
        else {
            forms::avisarCambiosAjenos(windowTitle(), {}, filas);
            ponerAlDia();
        }
        return false;
    }
    forms::SavePlan plan;
    // cambiosDeLista gives the removed permissions as key strings and the added ones as row
    // numbers of the assigned grid. The inserts therefore read each key from column 1 of those
    // rows.
    const forms::CambiosDeLista cambios = forms::cambiosDeLista(sprFuncionesXGrupo);
    // Deletes are planned before inserts, and a key that does not parse is skipped. Example: group
    // 7 losing permission 12 gives a delete with the condition ID_Grupo_Trabajo=7 AND
    // ID_Permiso=12.
    for (const QString& id : cambios.quitadas)
        if (const auto permiso = forms::parseKey(id))
            plan.append({forms::LinkStatement::Kind::Delete, QStringLiteral("PermisosXGrupo_Trabajo"), QString(),
                         QString(),
                         QStringLiteral("ID_Grupo_Trabajo=") + k + QStringLiteral(" AND ID_Permiso=") +
                             QString::number(*permiso),
                         QString()});
    // Example: adding permission 15 to group 7 inserts the values 7,15 into
    // ID_Grupo_Trabajo,ID_Permiso.
    for (int r : cambios.agregadas)
        if (const auto permiso = forms::parseKey(sprFuncionesXGrupo->text(1, r)))
            plan.append({forms::LinkStatement::Kind::Insert, QStringLiteral("PermisosXGrupo_Trabajo"),
                         QStringLiteral("ID_Grupo_Trabajo,ID_Permiso"), k + u',' + QString::number(*permiso),
                         QString(), QString()});
    // The plan runs as a whole, with the text for an insert that finds the permission already in
    // the group. Any failure cancels the transaction, so no delete is kept without its inserts.
    if (!forms::runWholePlan(plan, nullptr, QString(), {QStringLiteral("Ya existe el permiso en el grupo"), windowTitle()})) {
        ado.Cancela_Transaccion();
        return false;
    }
    return ado.Termina_Transaccion();
}

void FrmFunXGrupo::ponerAlDia() {
    // The permissions as stored now with the person's moves laid over them; the available ones
    // are those the group is left without.
    try {
        forms::ponerAlDia(sprFuncionesXGrupo);
    } catch (const centraldb::DbException& e) {
        data::Acceso_Datos().Maneja_Error(e.error());
        // If the assigned list cannot be brought up to date, the available grid is left as it was.
        return;
    }
    // Collects the numeric keys of the assigned rows, so the available query can exclude them.
    QStringList asignados;
    for (int r = 1; r <= sprFuncionesXGrupo->maxRows(); ++r)
        if (const auto permiso = forms::parseKey(sprFuncionesXGrupo->text(1, r))) asignados << QString::number(*permiso);
    // Example: rows with keys 3 and 9 give NOT IN (3,9). With no assigned rows, the WHERE clause
    // is dropped and every permission is listed as available.
    forms::leerLista(sprFunciones, QStringLiteral("SELECT ID_Permiso, Nombre_Permiso FROM Permisos") +
                                       (asignados.isEmpty() ? QString()
                                                            : QStringLiteral(" WHERE ID_Permiso NOT IN (") +
                                                                  asignados.join(u',') + u')') +
                                       QStringLiteral(" ORDER BY Nombre_Permiso"));
}

// Shared by accept and cancel: edit mode ends, the commands go off again, and both grids are
// enabled.
void FrmFunXGrupo::terminarEdicion() {
    Formas.ModoEdicion(false);
    sinAltasNiBajas();
    sprFunciones->setEnabled(true);
    sprFuncionesXGrupo->setEnabled(true);
}

void FrmFunXGrupo::BotonAceptar() {
    if (!Formas.Edicion() || !rsConsulta) return;
    forms::BusyPointer busy(this);
    const auto clave = grupo();
    // The connection's opening count is taken before the save, so guardadoPerdido can compare
    // against it afterwards.
    const int apertura = data::Acceso_Datos().Conexion().openings();
    // Its messages show once the transaction has ended, saying when nothing was stored.
    platform::HeldMessages mensajes;
    // A missing group key is handled like a failed save.
    if (!clave || !guardar(*clave)) {
        // A lost connection is said; any other failure says that nothing was stored.
        if (!forms::guardadoPerdido(this, apertura)) mensajes.addDetail(forms::nadaGuardadoSigue());
        return;   // still editing, the grids as arranged
    }
    // After a commit, editing ends and the recordset is requeried and repositioned on the same
    // group by its key. A requery or find error is reported, but the grids are still reread.
    terminarEdicion();
    try {
        rsConsulta->requery();
        rsConsulta->find(QStringLiteral("ID_Grupo_Trabajo=") + QString::number(*clave), 0,
                         centraldb::Recordset::Direction::Forward, centraldb::Recordset::FindStart::First);
    } catch (const centraldb::DbException& e) {
        data::Acceso_Datos().Maneja_Error(e.error());
    }
    recargar();
}

// Drops the moves by rereading both grids from the database; a pending recordset edit is cancelled
// first.
void FrmFunXGrupo::BotonCancelar() {
    if (!Formas.Edicion() || !rsConsulta) return;
    if (rsConsulta->editMode() != centraldb::Recordset::EditMode::None) rsConsulta->cancelUpdate();
    terminarEdicion();
    recargar();
}

// Navigation is refused while editing, because a new group would reload the grids through
// textChanged and replace the unsaved moves.
void FrmFunXGrupo::mover(const QString& direction) {
    if (Formas.Edicion()) return;
    data::Acceso_Datos().Desplazar(rsConsulta.get(), direction);
}

void FrmFunXGrupo::BotonBuscar() { Formas.Busqueda(rsConsulta.get(), false); }
void FrmFunXGrupo::BotonPrimerRegistro() { mover(QStringLiteral("PRIMERO")); }
void FrmFunXGrupo::BotonRegistroAnterior() { mover(QStringLiteral("ANTERIOR")); }
void FrmFunXGrupo::BotonRegistroSiguiente() { mover(QStringLiteral("SIGUIENTE")); }
void FrmFunXGrupo::BotonUltimoRegistro() { mover(QStringLiteral("ULTIMO")); }

// The filter joins the links with groups and permissions, so records can be filtered by a
// permission's id or name as well as by the group's.
void FrmFunXGrupo::BotonFiltro() {
    forms::showFilter(
        this,
        QStringLiteral("PermisosXGrupo_Trabajo,Grupo_Trabajo,Permisos WHERE Grupo_Trabajo.ID_Grupo_Trabajo="
                       "PermisosXGrupo_Trabajo.ID_Grupo_Trabajo AND PermisosXGrupo_Trabajo.ID_Permiso=Permisos.ID_Permiso "),
        {{QStringLiteral("Id Grupo"), QStringLiteral("Grupo_Trabajo.ID_Grupo_Trabajo"),
          QStringLiteral("Grupo_Trabajo.ID_Grupo_Trabajo")},
         {QStringLiteral("Grupo"), QStringLiteral("Nombre_Grupo_Trabajo"), QStringLiteral("Nombre_Grupo_Trabajo")},
         {QStringLiteral("Id Permiso"), QStringLiteral("Permisos.ID_Permiso"), QStringLiteral("Permisos.ID_Permiso"),
          QStringLiteral("Id_Permiso")},
         {QStringLiteral("Permiso"), QStringLiteral("Nombre_Permiso"), QStringLiteral("Nombre_Permiso")}});
}

}  // namespace admin
