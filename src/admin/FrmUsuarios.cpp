/*
 * Manages employees as a window over a recordset whose columns are bound to the controls, with two
 * pairs of grids below: work groups available and assigned, and departments available and assigned
 * with a cost per hour. leer opens the recordset and binds the controls; each move of the current
 * record reaches cargarVinculos through lblId_Change, which refills the four grids for the
 * employee shown. BotonNuevoModificar unbinds the controls and enters editing. BotonAceptar
 * validates, then saves in one transaction through guardarNuevo or guardarExistente, which call
 * guardarVinculos for the grid rows, and finally re-binds and reloads. llenadoPara_, nuevo_,
 * mostrado_ and estados_ carry state between these steps; a user who is no user administrator
 * never gets rows with admin_usuarios=1 or groups whose name contains ADMIN.
 */
#include "admin/FrmUsuarios.h"

#include "forms/framework/FieldBinding.h"
#include "cipher/clsDES.h"
#include "data/ClsAdo.h"
#include "data/Routines.h"
#include "forms/framework/GridMover.h"
#include "forms/framework/LinkGrids.h"
#include "forms/framework/RecordForm.h"
#include "grid/Grid.h"
#include "platform/MessageBox.h"
#include "shell/ProveedorClaves.h"
#include "shell/frmContrasena.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>
#include <cmath>
#include <limits>

namespace admin {

using forms::RecordForm;
using grid::Grid;
using grid::GridRange;
using platform::MsgAnswer;
using platform::MsgBox;
using platform::MsgButtons;
using platform::MsgIcon;

namespace {

// Also becomes windowTitle(), which llaveRepetida and avisarCambiosAjenos report as the source of
// their messages.
const QString kTitulo = QStringLiteral("Empleados");
// The groups a user who is no user administrator neither sees nor grants.
const QString kSinAdmin = QStringLiteral(" AND Nombre_Grupo_Trabajo NOT LIKE '%ADMIN%' ");
// Shown when condicion no longer matches a row, for example an employee deleted elsewhere, or one
// marked Admin_Usuarios while the current user is no user administrator.
const QString kNoDisponible = QStringLiteral("El empleado ya no existe o no tiene permiso para modificarlo");
const QString kTooltipGrids = QStringLiteral("Derechos C=Consulta M=Modificacion");
constexpr int kCosto = 3;          // the cost typed for a department
// The departments query reads Costo_Hora twice, so this width-0 column starts equal to the shown
// cost; the changed handler blanks it once the cost is edited, and costoSql then takes the typed
// cost.
constexpr int kCostoGuardado = 4;  // hidden: the cost as stored, while the user leaves it as shown

// Read on every call, so the queries, condicion and the save rules all follow the login state
// current at that moment.
bool administrador() { return data::loginState().Admin_Usuarios_Actual; }

// Keys reach the SQL text through this as plain digits, never as typed text.
QString numero(qint32 value) { return QString::number(value); }

// The tooltip is set only when one is given.
QPushButton* boton(QWidget* parent, const QString& name, const QString& caption, const QString& tooltip) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    if (!tooltip.isEmpty()) b->setToolTip(tooltip);
    return b;
}

// Columns are 1-based, so widths needs at least as many entries as headings; the grid starts with
// no rows and stays protected until an edit unlocks the cost column.
Grid* rejilla(QWidget* parent, const QString& name, const QStringList& headings, const QList<double>& widths) {
    auto* g = new Grid(parent);
    g->setObjectName(name);
    // One column per heading: sprDepartamentosXUsuario gets 4, the rest get 2.
    g->setMaxCols(int(headings.size()));
    g->setMaxRows(0);
    for (int c = 1; c <= headings.size(); ++c) {
        g->setColHeaderText(c, headings[c - 1]);
        g->setColWidth(c, widths[c - 1]);
    }
    g->setSelectionMode(grid::GridSelectionMode::SingleRow);
    // BotonNuevoModificar unlocks only the cost column of the assigned departments, and
    // terminarEdicion locks it again.
    g->setProtect(true);
    g->setToolTip(kTooltipGrids);
    g->setMinimumSize(250, 130);
    return g;
}

// A grid with its caption above it.
QWidget* titulada(QWidget* parent, const QString& labelName, const QString& caption, Grid* grid) {
    // The grid is reparented into the box and given stretch 1, so it takes the height the caption
    // leaves.
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(forms::crearEtiqueta(box, labelName, caption, QString()));
    grid->setParent(box);
    layout->addWidget(grid, 1);
    return box;
}

// The two buttons between the grids of a pair.
QWidget* botones(QWidget* parent, QPushButton* add, QPushButton* remove) {
    // Both buttons start disabled and 36 wide, with stretches centring them between the two grids.
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->addStretch();
    add->setParent(box);
    remove->setParent(box);
    layout->addWidget(add);
    layout->addWidget(remove);
    layout->addStretch();
    for (QPushButton* b : {add, remove}) {
        b->setFixedWidth(36);
        b->setEnabled(false);
    }
    return box;
}

// Zero rows; the read mark of the grid is left as it was.
void vaciar(Grid* grid) { grid->setMaxRows(0); }

// A list read for the employee shown, or for a new one (forms::leerLista).
bool llenar(Grid* grid, const QString& sql) { return forms::leerLista(grid, sql); }

// Nothing to read: an empty list that is the stored state.
void vaciarLeida(Grid* grid) {
    // vaciar alone leaves the read mark unchanged, so the mark is set explicitly here.
    vaciar(grid);
    // The false argument marks the list as read, unlike the one-argument calls in cargarVinculos
    // and prepararNuevo, which flag a list that could not be read.
    forms::marcarNoLeida(grid, false);
}

}  // namespace

// Builds the field frame, the four grids with their movers, and the handlers; no data is read
// until leer.
FrmUsuarios::FrmUsuarios(QWidget* parent) : forms::RecordWindow(parent) {
    setObjectName(QStringLiteral("FrmUsuarios"));
    setWindowTitle(kTitulo);

    auto* frame = new QGroupBox(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    auto* fields = new QGridLayout(frame);
    // The counter names labels Label1, Label2 and so on in creation order, so adding or reordering
    // an etiqueta call renames every label after it.
    int label = 0;
    const auto etiqueta = [&](const QString& caption, const QString& forControl) {
        return forms::crearEtiqueta(frame, QStringLiteral("Label%1").arg(++label), caption, forControl);
    };
    // The tag (NoVacio, Numerico, NoVacioNoSignos or none) and the maximum length go to crearTexto
    // along with the control name.
    const auto texto = [&](const QString& name, const QString& tag, int length) {
        return forms::crearTexto(frame, name, tag, length, QString());
    };

    auto* labelId = etiqueta(QStringLiteral("ID:"), QString());
    lblId = new QLabel(frame);
    lblId->setObjectName(QStringLiteral("lblId"));
    // empleado() parses this text, so an empty label means no employee is shown, as with a new
    // record.
    lblId->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    lblId->setMinimumWidth(70);
    QFont bold = lblId->font();
    bold.setBold(true);
    lblId->setFont(bold);

    auto* labelUsuario = etiqueta(QStringLiteral("Usuario:"), QStringLiteral("txtUsuario"));
    // The textEdited handler below also strips blanks from this field as they are typed or pasted.
    txtUsuario = texto(QStringLiteral("txtUsuario"), QStringLiteral("NoVacioNoSignos"), 25);
    auto* labelNombre = etiqueta(QStringLiteral("Nombre:"), QStringLiteral("TxtNombre"));
    TxtNombre = texto(QStringLiteral("TxtNombre"), QStringLiteral("NoVacio"), 50);
    auto* labelPaterno = etiqueta(QStringLiteral("Apellido Pat:"), QStringLiteral("txtPaterno"));
    txtPaterno = texto(QStringLiteral("txtPaterno"), QStringLiteral("NoVacio"), 25);
    auto* labelMaterno = etiqueta(QStringLiteral("Apellido Mat:"), QStringLiteral("txtMaterno"));
    txtMaterno = texto(QStringLiteral("txtMaterno"), QStringLiteral("NoVacio"), 25);
    auto* labelDomicilio = etiqueta(QStringLiteral("Domicilio:"), QStringLiteral("txtDomicilio"));
    txtDomicilio = texto(QStringLiteral("txtDomicilio"), QString(), 50);
    auto* labelColonia = etiqueta(QStringLiteral("Colonia:"), QStringLiteral("txtColonia"));
    txtColonia = texto(QStringLiteral("txtColonia"), QString(), 40);
    auto* labelCiudad = etiqueta(QStringLiteral("Ciudad:"), QStringLiteral("txtCiudad"));
    txtCiudad = texto(QStringLiteral("txtCiudad"), QString(), 50);
    auto* labelEstado = etiqueta(QStringLiteral("Estado:"), QStringLiteral("txtEstado"));
    txtEstado = texto(QStringLiteral("txtEstado"), QString(), 40);
    auto* labelCP = etiqueta(QStringLiteral("C.P.:"), QStringLiteral("txtCP"));
    txtCP = texto(QStringLiteral("txtCP"), QStringLiteral("Numerico"), 5);
    auto* labelRFC = etiqueta(QStringLiteral("RFC"), QStringLiteral("txtRFC"));
    txtRFC = texto(QStringLiteral("txtRFC"), QString(), 20);
    auto* labelSeguro = etiqueta(QStringLiteral("Num. Seg.:"), QStringLiteral("txtSeguro"));
    txtSeguro = texto(QStringLiteral("txtSeguro"), QString(), 20);
    // Second label reading Estado:, this one for the employee's status; labelEstado above is the
    // address state.
    auto* labelSituacion = etiqueta(QStringLiteral("Estado:"), QString());
    // The combo shows the description while txtStatus holds the one-letter code; campos binds
    // txtStatus to Estado_Empleado, and prepararNuevo sets it to A.
    const auto estado = forms::crearListaCodigos(
        frame, QStringLiteral("cmbEstado"), QStringLiteral("txtStatus"),
        {{QStringLiteral("A"), QStringLiteral("Activo")},
         {QStringLiteral("N"), QStringLiteral("No labora")},
         {QStringLiteral("S"), QStringLiteral("Suspendido")}},
        QStringLiteral("A=Activo,N=Ya no labora,S=Suspendido"));
    cmbEstado = estado.lista;
    txtStatus = estado.codigo;
    chkUsuarios = forms::crearCasilla(frame, QStringLiteral("chkUsuarios"), QStringLiteral("Admin. Usr.:"), QString());
    chkTarjeta = forms::crearCasilla(frame, QStringLiteral("chkTarjeta"), QStringLiteral("Tarjeta Magnética"), QString());
    // Hidden, yet still bound to Tarjeta_magnetica and written by asignaciones and valores.
    chkTarjeta->setVisible(false);
    cmdCambiar = boton(frame, QStringLiteral("cmdCambiar"), QStringLiteral("Cambiar contraseña"), QString());
    cmdBorrarTarjeta = boton(frame, QStringLiteral("cmdBorrarTarjeta"), QStringLiteral("Borrar Tarjeta"), QString());

    // Four columns, with labels in 0 and 2 and fields in 1 and 3; rows 0 to 7 hold the fields and
    // row 8 holds the two action buttons.
    fields->addWidget(labelId, 0, 0);
    fields->addWidget(lblId, 0, 1, Qt::AlignLeft);
    fields->addWidget(labelUsuario, 0, 2);
    fields->addWidget(txtUsuario, 0, 3);
    fields->addWidget(labelNombre, 1, 0);
    fields->addWidget(TxtNombre, 1, 1, 1, 3);
    fields->addWidget(labelPaterno, 2, 0);
    fields->addWidget(txtPaterno, 2, 1);
    fields->addWidget(labelMaterno, 2, 2);
    fields->addWidget(txtMaterno, 2, 3);
    fields->addWidget(labelDomicilio, 3, 0);
    fields->addWidget(txtDomicilio, 3, 1, 1, 3);
    fields->addWidget(labelColonia, 4, 0);
    fields->addWidget(txtColonia, 4, 1);
    fields->addWidget(labelCiudad, 4, 2);
    fields->addWidget(txtCiudad, 4, 3);
    fields->addWidget(labelEstado, 5, 0);
    fields->addWidget(txtEstado, 5, 1);
    fields->addWidget(labelCP, 5, 2);
    fields->addWidget(txtCP, 5, 3);
    fields->addWidget(labelRFC, 6, 0);
    fields->addWidget(txtRFC, 6, 1);
    fields->addWidget(labelSeguro, 6, 2);
    fields->addWidget(txtSeguro, 6, 3);
    fields->addWidget(labelSituacion, 7, 0);
    fields->addWidget(cmbEstado, 7, 1);
    fields->addWidget(chkUsuarios, 7, 2, 1, 2, Qt::AlignLeft);
    auto* acciones = new QHBoxLayout;
    acciones->addStretch();
    acciones->addWidget(cmdCambiar);
    acciones->addWidget(cmdBorrarTarjeta);
    fields->addLayout(acciones, 8, 0, 1, 4);
    // Only the field columns grow when the window widens.
    fields->setColumnStretch(1, 1);
    fields->setColumnStretch(3, 1);

    // The lower half: groups, then departments, each pair with its two buttons.
    sprGrupos = rejilla(this, QStringLiteral("sprGrupos"), {QStringLiteral("Grupo ID"), QStringLiteral("Grupo")}, {0, 24});
    // Here the ID column is visible at width 7, while the available grids hide theirs with width
    // 0.
    sprGruposXUsuario = rejilla(this, QStringLiteral("sprGruposXUsuario"),
                                {QStringLiteral("Grupo ID"), QStringLiteral("Grupo")}, {7, 20});
    sprDepartamentos = rejilla(this, QStringLiteral("sprDepartamentos"),
                               {QStringLiteral("Dep. ID"), QStringLiteral("Departamento")}, {0, 24});
    // Columns: 1 ID, 2 name, 3 shown cost (kCosto), 4 stored cost (kCostoGuardado), hidden with
    // width 0.
    sprDepartamentosXUsuario =
        rejilla(this, QStringLiteral("sprDepartamentosXUsuario"),
                {QStringLiteral("Dep. ID"), QStringLiteral("Departamento"), QStringLiteral("Costo"), QString()},
                {6, 16, 11, 0});
    sprDepartamentosXUsuario->setMinimumWidth(310);
    // Every format setting below applies to column 3 in all rows, including rows added later.
    const GridRange costo = GridRange::wholeColumn(kCosto);
    sprDepartamentosXUsuario->setCellType(costo, grid::GridCellType::Currency);
    sprDepartamentosXUsuario->setDecimals(costo, 2);
    sprDepartamentosXUsuario->setCurrencySymbol(costo, QStringLiteral("$"));
    sprDepartamentosXUsuario->setThousandsSeparator(costo, true);
    // The same bound as costoSql, which turns a cost outside it into a validation failure.
    sprDepartamentosXUsuario->setNumberRange(costo, -9999999.99, 9999999.99);
    // A cost the user changes is saved as typed; one left alone keeps every stored decimal.
    connect(sprDepartamentosXUsuario, &Grid::changed, this, [this](int col, int row) {
        // With a stored 12.345, the cell shows 12.35 at two decimals; left alone, column 4 still
        // holds 12.345 and that is saved. Once edited, column 4 is blank and the typed amount is
        // saved instead.
        if (col == kCosto) sprDepartamentosXUsuario->setText(kCostoGuardado, row, QString());
    });

    cmdAgregar = boton(this, QStringLiteral("cmdAgregar"), QStringLiteral(">"), QStringLiteral("Adignar un grupo al usuario"));
    cmdQuitar = boton(this, QStringLiteral("cmdQuitar"), QStringLiteral("<"), QStringLiteral("Quitar un grupo al usuario"));
    cmdAgregarDep = boton(this, QStringLiteral("cmdAgregarDep"), QStringLiteral(">"), QString());
    cmdRetDep = boton(this, QStringLiteral("cmdRetDep"), QStringLiteral("<"), QString());
    // Kept in grupos_ because reglasDeAdministracion and guardarVinculos read its assignedKeys;
    // the departments mover is owned by this window and kept nowhere else.
    grupos_ = new forms::GridMover(sprGrupos, sprGruposXUsuario, cmdAgregar, cmdQuitar, {}, this);
    // A save writes the groups and costs the person changed, row by row.
    forms::identificarFilas(sprGruposXUsuario, 1);
    // Column 1, the key, identifies each row when cambiosDeLista and cambiosAjenos compare the
    // assigned lists.
    forms::identificarFilas(sprDepartamentosXUsuario, 1);
    forms::GridMover::Settings deps;
    // A department moved across arrives with its ID and name plus this extra cell as its cost, 0;
    // its hidden stored cost stays empty, so costoSql saves the shown value.
    deps.assignedExtra = {QStringLiteral("0")};
    new forms::GridMover(sprDepartamentos, sprDepartamentosXUsuario, cmdAgregarDep, cmdRetDep, deps, this);

    // The two pairs side by side, so that the window fits a screen of 768 lines.
    auto* pares = new QHBoxLayout;
    // Each grid gets stretch 1 so the four share the width equally, while the button columns keep
    // their fixed size.
    pares->addWidget(titulada(this, QStringLiteral("Label14"), QStringLiteral("Permisos disponibles"), sprGrupos), 1);
    pares->addWidget(botones(this, cmdAgregar, cmdQuitar));
    pares->addWidget(titulada(this, QStringLiteral("Label15"), QStringLiteral("Permisos asignados"), sprGruposXUsuario), 1);
    pares->addSpacing(12);
    pares->addWidget(titulada(this, QStringLiteral("Label16"), QStringLiteral("Departamentos disponibles"), sprDepartamentos), 1);
    pares->addWidget(botones(this, cmdAgregarDep, cmdRetDep));
    pares->addWidget(titulada(this, QStringLiteral("Label17"), QStringLiteral("Departamentos asignados"),
                              sprDepartamentosXUsuario), 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addLayout(pares, 1);

    // A blank typed or pasted into the user name never stays there.
    connect(txtUsuario, &QLineEdit::textEdited, this, [this](const QString& text) {
        // Text with no blank is left untouched, so the cursor is not moved on ordinary typing.
        if (!text.contains(u' ')) return;
        int cursor = txtUsuario->cursorPosition();
        // Cursor moves back one place for each blank before it: in "ab cd" with the cursor at 4,
        // "ab c" holds one blank, so the cursor goes to 3, after c in "abcd".
        cursor -= int(text.left(cursor).count(u' '));
        txtUsuario->setText(QString(text).remove(u' '));
        txtUsuario->setCursorPosition(cursor);
    });
    connect(cmdCambiar, &QPushButton::clicked, this, [this] { cmdCambiar_Click(); });
    connect(cmdBorrarTarjeta, &QPushButton::clicked, this, [this] { cmdBorrarTarjeta_Click(); });

}

// Returns false when the query cannot be opened; otherwise it connects record moves to
// lblId_Change before binding, so every move can reload the lists.
bool FrmUsuarios::leer() {
    // The employees this user may see, bound to the controls.
    QString consulta = QStringLiteral("SELECT * FROM Empleado where admin_usuarios=0");
    if (administrador()) consulta += QStringLiteral(" OR admin_usuarios=1");
    if (!abrirConsulta(consulta)) return false;   // not shown: the message said why
    // lblId_Change ignores these moves while editing and before cargarVinculos has run once.
    connect(rsConsulta.get(), &centraldb::Recordset::currentChanged, this, [this] { lblId_Change(); });
    Ligar_Campos_Empleado(true);
    Formas.Asigna(this);
    return true;
}

FrmUsuarios::~FrmUsuarios() = default;

// Empty on a new record or an empty recordset, and also when the label text does not parse as a
// key.
std::optional<qint32> FrmUsuarios::empleado() const { return forms::parseKey(lblId->text()); }

// A single table drives binding, the control snapshots in mostrarEdicion and ponerAlDia, and the
// mapping of conflicting columns back to controls in guardarExistente.
QList<std::pair<QWidget*, const char*>> FrmUsuarios::campos() const {
    return {{txtUsuario, "Usuario"},        {TxtNombre, "Nombre_Empleado"}, {txtPaterno, "Apellido_Paterno"},
            {txtMaterno, "Apellido_Materno"}, {txtDomicilio, "Calle_Numero"}, {txtColonia, "Colonia"},
            {txtCiudad, "Ciudad"},          {txtEstado, "Estado"},          {txtCP, "C_P"},
            {txtRFC, "RFC"},                {txtSeguro, "S_S"},             {txtStatus, "Estado_Empleado"},
            {chkUsuarios, "Admin_Usuarios"}, {chkTarjeta, "Tarjeta_magnetica"}, {lblId, "ID_Empleado"}};
}

// false unbinds every control for an edit; true binds each control on its own, so a column that
// throws leaves only that control unbound.
void FrmUsuarios::Ligar_Campos_Empleado(bool PbLigar) {
    if (!rsConsulta) return;
    if (!PbLigar) {
        forms::unbindFields(*rsConsulta);
        return;
    }
    for (const auto& [control, column] : campos()) {
        try {
            forms::bindField(*rsConsulta, control, QString::fromLatin1(column));
        } catch (const centraldb::DbException&) {
            // the recordset could not be opened: the control stays unbound
        }
    }
}

// Only the first activation reads the lists; after that, record moves reload them through
// lblId_Change.
void FrmUsuarios::Form_Activate(bool primera) {
    if (primera) cargarVinculos();
}

void FrmUsuarios::lblId_Change() {
    // Skips the reload while editing, before the first load (llenadoPara_ unset), and when the ID
    // shown is the one already loaded.
    if (Formas.Edicion() || !llenadoPara_ || *llenadoPara_ == lblId->text()) return;
    cargarVinculos();
}

void FrmUsuarios::cargarVinculos() {
    // Set before reading, so a move back to the same employee does not read the lists again, even
    // after a failed read.
    llenadoPara_ = lblId->text();
    const auto clave = empleado();
    // No key: there is no record or the recordset is empty.
    if (!clave) {
        // No employee shown: no grid keeps the rows of another.
        for (Grid* g : {sprGrupos, sprGruposXUsuario, sprDepartamentos, sprDepartamentosXUsuario}) vaciarLeida(g);
        return;
    }
    const QString k = numero(*clave);
    // Added to both group queries, so an administrator group never shows up for a user who is no
    // user administrator.
    const QString sinAdmin = administrador() ? QString() : kSinAdmin;
    // Assigned lists come before the available ones; the departments query reads Costo_Hora twice,
    // giving column 3 the shown cost and column 4 the hidden stored one.
    const std::pair<Grid*, QString> listas[] = {
        {sprGruposXUsuario,
         QStringLiteral("SELECT Grupo_Trabajo.ID_Grupo_Trabajo,Nombre_Grupo_Trabajo FROM Grupo_Trabajo,EmpleadosXGrupo "
                        "WHERE Grupo_Trabajo.ID_Grupo_Trabajo=EmpleadosXGrupo.ID_Grupo_Trabajo AND ID_Empleado=") +
             k + sinAdmin + QStringLiteral(" ORDER BY Grupo_Trabajo.ID_Grupo_Trabajo")},
        {sprDepartamentosXUsuario,
         QStringLiteral("SELECT Id_Departamento,Nombre,Costo_Hora,Costo_Hora FROM Vw_DepartamentosXEmpleado "
                        "WHERE ID_Empleado=") +
             k + QStringLiteral(" ORDER BY Id_Departamento")},
        {sprGrupos,
         QStringLiteral("SELECT ID_Grupo_Trabajo, Nombre_Grupo_Trabajo FROM Grupo_Trabajo WHERE ID_Grupo_Trabajo NOT IN "
                        "(SELECT ID_Grupo_Trabajo FROM EmpleadosXGrupo WHERE ID_Empleado=") +
             k + u')' + sinAdmin + QStringLiteral(" ORDER BY ID_Grupo_Trabajo")},
        {sprDepartamentos,
         QStringLiteral("SELECT ID_Departamento, Nombre FROM Departamentos WHERE ID_Departamento NOT IN "
                        "(SELECT ID_Departamento FROM Vw_DepartamentosxEmpleado WHERE ID_Empleado=") +
             k + QStringLiteral(") ORDER BY ID_Departamento")}};
    // After the first list that could not be read, the others are not read either (one message).
    bool leidas = true;
    // If sprGruposXUsuario fails, leidas turns false and the other three lists are emptied and
    // marked unread; BotonNuevoModificar then tries cargarVinculos again before allowing an edit.
    for (const auto& [grid, sql] : listas) {
        if (leidas) {
            leidas = llenar(grid, sql);
        } else {
            vaciar(grid);
            forms::marcarNoLeida(grid);
        }
    }
}

// Runs after ModoEdicion(true). The status starts at A, and the assigned lists start empty and
// counted as stored.
void FrmUsuarios::prepararNuevo() {
    Formas.LimpiarControles();
    lblId->clear();
    txtStatus->setText(QStringLiteral("A"));
    // The empty text now matches the cleared lblId, so a lblId_Change after editing ends does not
    // reload unless the ID differs.
    llenadoPara_ = QString();
    // Every group (the save refuses those named ADMIN to a user who is no user administrator) and
    // every department.
    vaciarLeida(sprGruposXUsuario);
    vaciarLeida(sprDepartamentosXUsuario);
    // Departments are read only if groups were; otherwise departments are marked unread, so the
    // failure is reported once.
    if (llenar(sprGrupos, QStringLiteral("SELECT ID_Grupo_Trabajo, Nombre_Grupo_Trabajo FROM Grupo_Trabajo ORDER BY "
                                         "ID_Grupo_Trabajo")))
        llenar(sprDepartamentos, QStringLiteral("SELECT ID_Departamento, Nombre FROM Departamentos ORDER BY ID_Departamento"));
    else
        forms::marcarNoLeida(sprDepartamentos);
}

// PbNuevo selects a new employee; for a modify, a user name must be shown and every list must have
// been read.
void FrmUsuarios::BotonNuevoModificar(bool PbNuevo) {
    if (Formas.Edicion() || !rsConsulta) return;
    forms::BusyPointer busy(this);
    if (!PbNuevo && txtUsuario->text().isEmpty()) return;
    // The lists of the employee shown that could not be read are read first; nothing is edited
    // against a list not read.
    if (!PbNuevo && forms::parteNoLeida(this)) cargarVinculos();
    // Still unread after the retry: nothing is edited against stale or empty lists.
    if (!PbNuevo && forms::parteNoLeida(this)) return;
    // BotonAceptar reads this flag to choose between guardarNuevo and guardarExistente.
    nuevo_ = PbNuevo;
    Formas.ModoEdicion(true);
    // Unbound for the edit; BotonAceptar or BotonCancelar binds again.
    Ligar_Campos_Empleado(false);
    if (PbNuevo) prepararNuevo();
    else txtUsuario->setReadOnly(true);   // the user name of an existing employee stays
    cmdCambiar->setEnabled(false);
    // Only a user administrator may change the Admin. Usr. box, and reglasDeAdministracion checks
    // it again at save.
    chkUsuarios->setEnabled(administrador());
    sprDepartamentosXUsuario->setLocked(GridRange::wholeColumn(kCosto), false);
    // A modify takes its baseline here; a new record has no stored row to compare with.
    if (!PbNuevo) mostrarEdicion();
    (PbNuevo ? txtUsuario : TxtNombre)->setFocus();
}

// Records the row as read plus the SET text of the controls in mostrado_, the baseline that
// guardarExistente compares against, and each control's state in estados_ for ponerAlDia.
void FrmUsuarios::mostrarEdicion() {
    forms::Renglon leido;
    // Names are lowercased because every later lookup uses column.toLower().
    for (int f = 0; f < rsConsulta->fieldCount(); ++f) leido.insert(rsConsulta->fieldName(f).toLower(), rsConsulta->value(f));
    mostrado_.mostrar(leido, asignaciones());
    estados_.clear();
    for (const auto& [control, column] : campos()) estados_.insert(control, forms::controlState(control));
}

// Called after a conflicting save. If the person changed Colonia while another station changed
// Ciudad, Ciudad now shows the stored value and Colonia keeps what was typed.
void FrmUsuarios::ponerAlDia(const forms::Renglon& ahora) {
    // The employee as stored now, the person's own changes laid over it.
    QHash<QWidget*, QVariant> suyos;
    for (const auto& [control, column] : campos()) {
        const QVariant state = forms::controlState(control);
        // The comparison has to happen before showFieldValue overwrites the control, or the
        // person's change would be lost.
        if (state != estados_.value(control)) suyos.insert(control, state);
        forms::showFieldValue(control, ahora.value(QString::fromLatin1(column).toLower()));
    }
    // The new baseline is the row as stored now, so the next save compares against it.
    mostrado_.mostrar(ahora, asignaciones());
    estados_.clear();
    for (const auto& [control, column] : campos()) estados_.insert(control, forms::controlState(control));
    // Applied after the new baseline is taken, so these edits still count as changes at the next
    // save.
    for (auto it = suyos.cbegin(); it != suyos.cend(); ++it) forms::setControlState(it.key(), it.value());
    try {
        // On failure the error is shown and the available lists keep their previous rows.
        forms::ponerAlDia(sprGruposXUsuario);
        forms::ponerAlDia(sprDepartamentosXUsuario);
    } catch (const centraldb::DbException& e) {
        data::Acceso_Datos().Maneja_Error(e.error());
        return;
    }
    // What is available is what the employee is left without.
    const auto claves = [](const Grid* grid) {
        QStringList keys;
        for (int r = 1; r <= grid->maxRows(); ++r)
            if (const auto key = forms::parseKey(grid->text(1, r))) keys << numero(*key);
        return keys.isEmpty() ? QStringLiteral("NULL") : keys.join(u',');
    };
    const QString sinAdmin = administrador() ? QString() : kSinAdmin;
    // Departments are refilled only if the groups list was read.
    if (llenar(sprGrupos, QStringLiteral("SELECT ID_Grupo_Trabajo, Nombre_Grupo_Trabajo FROM Grupo_Trabajo WHERE "
                                         "ID_Grupo_Trabajo NOT IN (") +
                              claves(sprGruposXUsuario) + u')' + sinAdmin + QStringLiteral(" ORDER BY ID_Grupo_Trabajo")))
        llenar(sprDepartamentos, QStringLiteral("SELECT ID_Departamento, Nombre FROM Departamentos WHERE ID_Departamento "
                                                "NOT IN (") +
                                     claves(sprDepartamentosXUsuario) + QStringLiteral(") ORDER BY ID_Departamento"));
}

// Shared by a successful save and a cancel: the cost column is locked again and all four lists are
// reread from the database, dropping any unsaved moves.
void FrmUsuarios::terminarEdicion() {
    Formas.ModoEdicion(false);
    cmdCambiar->setEnabled(true);
    sprGrupos->setEnabled(true);
    sprGruposXUsuario->setEnabled(true);
    sprDepartamentosXUsuario->setLocked(GridRange::wholeColumn(kCosto), true);
    cargarVinculos();
}

// Binding again shows the recordset values in place of what was typed.
void FrmUsuarios::BotonCancelar() {
    if (!Formas.Edicion()) return;
    Ligar_Campos_Empleado(true);
    terminarEdicion();
}

// Checks run in order and stop at the first failure: user name, name, both surnames, then at least
// one assigned group.
bool FrmUsuarios::camposCompletos() {
    if (txtUsuario->text().isEmpty()) return RecordForm::falta(txtUsuario, QStringLiteral("Usuario"));
    if (TxtNombre->text().isEmpty()) return RecordForm::falta(TxtNombre, QStringLiteral("Nombre"));
    if (txtPaterno->text().isEmpty()) return RecordForm::falta(txtPaterno, QStringLiteral("Apellido paterno"));
    if (txtMaterno->text().isEmpty()) return RecordForm::falta(txtMaterno, QStringLiteral("Apellido materno"));
    if (sprGruposXUsuario->dataRowCount() == 0)
        return RecordForm::advertir(nullptr, QStringLiteral("El usuario debe de tener al menos un grupo asociado."));
    return true;
}

// A user administrator passes. Anyone else may not check Admin. Usr. or assign a group whose
// stored name contains ADMIN; prepararNuevo lists every group, so the database check is needed
// here.
bool FrmUsuarios::reglasDeAdministracion() {
    if (administrador()) return true;
    if (chkUsuarios->isChecked())
        return RecordForm::advertir(chkUsuarios, QStringLiteral("Solo un administrador de usuarios puede marcar Admin. Usr."));
    const QList<qint32> grupos = grupos_->assignedKeys();
    // No groups to check; camposCompletos has already required at least one.
    if (grupos.isEmpty()) return true;
    QStringList ids;
    for (qint32 g : grupos) ids << numero(g);
    // The names as the database holds them now.
    QString nombre;
    try {
        // Looks up a single matching name; an empty result means no assigned group is an
        // administrator group.
        nombre = data::Busca_Valor(QStringLiteral("Grupo_Trabajo"), QStringLiteral("Nombre_Grupo_Trabajo"),
                                   QStringLiteral("Nombre_Grupo_Trabajo LIKE '%ADMIN%' AND ID_Grupo_Trabajo IN (") +
                                       ids.join(u',') + u')');
    } catch (const centraldb::DbException& e) {
        data::Acceso_Datos().Maneja_Error(e.error());
        return false;
    }
    if (nombre.isEmpty()) return true;
    return RecordForm::advertir(sprGruposXUsuario,
                                QStringLiteral("Solo un administrador de usuarios puede asignar el grupo ") + nombre);
}

namespace {
// The cost of a row of the assigned departments as SQL: the stored value while the cell shows it
// unchanged, else the typed one (empty is 0); nothing when the cell holds no amount.
std::optional<QString> costoSql(const Grid* grid, int row) {
    // A stored value is saved as its full text, not rounded to the two decimals shown.
    const QString guardado = grid->text(kCostoGuardado, row);
    if (!guardado.isEmpty()) return forms::decimalSql(guardado);
    const QString tecleado = grid->value(kCosto, row).trimmed();
    // A cleared cost is saved as 0, not refused.
    if (tecleado.isEmpty()) return QStringLiteral("0");
    const auto sql = forms::decimalSql(tecleado, 2);
    // Empty when the text does not parse or lies beyond ±9999999.99.
    if (!sql || std::abs(sql->toDouble()) > 9999999.99) return std::nullopt;
    return sql;
}
}  // namespace

// Rows with an empty key are skipped; the first bad cost becomes the active cell, and the warning
// names the department from column 2.
bool FrmUsuarios::costosValidos() {
    Grid* grid = sprDepartamentosXUsuario;
    for (int r = 1; r <= grid->maxRows(); ++r) {
        if (grid->text(1, r).isEmpty() || costoSql(grid, r)) continue;
        grid->setActiveCell(kCosto, r);
        return RecordForm::advertir(grid, QStringLiteral("El costo por hora del departamento ") + grid->text(2, r) +
                                              QStringLiteral(" no es un número válido"));
    }
    return true;
}

// For key 12 and a user who is no user administrator, this gives ID_Empleado=12 AND
// Admin_Usuarios=0, so updates and deletes never reach an administrator's row.
QString FrmUsuarios::condicion(qint32 clave) const {
    QString c = QStringLiteral("ID_Empleado=") + numero(clave);
    if (!administrador()) c += QStringLiteral(" AND Admin_Usuarios=0");
    return c;
}

// The SET list of every editable column. Besides being the update text, it is the baseline
// mostrado_ keeps to find which columns changed; the password, Intentos and Num_Tarjeta are not in
// it.
QString FrmUsuarios::asignaciones() const {
    using data::sqlText;
    return QStringLiteral("Usuario=") + sqlText(txtUsuario->text()) +
           QStringLiteral(",Nombre_Empleado=") + sqlText(TxtNombre->text()) +
           QStringLiteral(",Tarjeta_magnetica=") + RecordForm::banderaSql(chkTarjeta) +
           QStringLiteral(",Apellido_Paterno=") + sqlText(txtPaterno->text()) +
           QStringLiteral(",Apellido_Materno=") + sqlText(txtMaterno->text()) +
           QStringLiteral(",Calle_Numero=") + sqlText(txtDomicilio->text()) +
           QStringLiteral(",Colonia=") + sqlText(txtColonia->text()) +
           QStringLiteral(",Estado=") + sqlText(txtEstado->text()) +
           QStringLiteral(",C_P=") + sqlText(txtCP->text()) +
           QStringLiteral(",RFC=") + sqlText(txtRFC->text()) +
           QStringLiteral(",S_S=") + sqlText(txtSeguro->text()) +
           QStringLiteral(",Estado_Empleado=") + sqlText(txtStatus->text()) +
           QStringLiteral(",Admin_Usuarios=") + RecordForm::banderaSql(chkUsuarios) +
           QStringLiteral(",Ciudad=") + sqlText(txtCiudad->text());
}

// The 17 values must follow the column list in guardarNuevo one for one, with Intentos inserted as
// a literal 0.
QString FrmUsuarios::valores(qint32 clave, const QString& contraseña) const {
    using data::sqlText;
    return QStringList{numero(clave), sqlText(txtUsuario->text()), sqlText(TxtNombre->text()), sqlText(contraseña),
                       RecordForm::banderaSql(chkTarjeta), sqlText(txtPaterno->text()), sqlText(txtMaterno->text()),
                       sqlText(txtDomicilio->text()), sqlText(txtColonia->text()), sqlText(txtEstado->text()),
                       sqlText(txtCP->text()), sqlText(txtRFC->text()), sqlText(txtSeguro->text()),
                       sqlText(txtStatus->text()), QStringLiteral("0"), RecordForm::banderaSql(chkUsuarios),
                       sqlText(txtCiudad->text())}
        .join(u',');
}

// Returns the encrypted password, or nothing after an error message or a cancelled dialog. Without
// an encryption key from Claves_Sistema, the dialog never opens.
std::optional<QString> FrmUsuarios::pedirContraseña() {
    const QString llave = shell::Claves_Sistema().LlaveCifrado();
    if (llave.isEmpty()) {
        MsgBox(shell::Claves_Sistema().Problema(), MsgButtons::Ok, MsgIcon::Critical);
        return std::nullopt;
    }
    shell::frmContraseña dialog(this);
    // Both flags are reset before exec, so only a cancel made in this dialog stops the call.
    dialog.bCambio = false;
    dialog.bCancelar = false;
    dialog.exec();
    if (dialog.bCancelar) return std::nullopt;
    cipher::clsDES des;
    const QString cifrada = des.EncryptString(dialog.Contraseña(), llave, true);
    if (des.failed() || cifrada.isEmpty()) {
        MsgBox(QStringLiteral("No fue posible cifrar la contraseña"), MsgButtons::Ok, MsgIcon::Critical);
        return std::nullopt;
    }
    return cifrada;
}

// Builds one SavePlan and runs it whole. A new employee inserts every assigned group and cost; an
// existing one gets only the deletes, updates and inserts that cambiosDeLista reports.
bool FrmUsuarios::guardarVinculos(qint32 clave, bool nuevo) {
    const QString k = numero(clave);
    const QString delEmpleado = QStringLiteral("ID_Empleado=") + k;
    forms::SavePlan plan;
    using Kind = forms::LinkStatement::Kind;
    // Gives the department key with its cost SQL; rows where either is missing are left out of the
    // plan.
    const auto costo = [&](int r) {
        const auto departamento = forms::parseKey(sprDepartamentosXUsuario->text(1, r));
        const auto sql = costoSql(sprDepartamentosXUsuario, r);
        return departamento && sql ? std::optional<std::pair<QString, QString>>({numero(*departamento), *sql})
                                   : std::nullopt;
    };
    if (nuevo) {
        for (qint32 grupo : grupos_->assignedKeys())
            plan.append({Kind::Insert, QStringLiteral("EmpleadosXGrupo"), QStringLiteral("ID_Empleado,ID_Grupo_Trabajo"),
                         k + u',' + numero(grupo), QString(), QString()});
        for (int r = 1; r <= sprDepartamentosXUsuario->maxRows(); ++r)
            if (const auto c = costo(r))
                plan.append({Kind::Insert, QStringLiteral("CostosXEmpleado"),
                             QStringLiteral("ID_Empleado,ID_Departamento,Costo_Hora"), k + u',' + c->first + u',' + c->second,
                             QString(), QString()});
        // A new employee passes an empty text where the existing-employee save passes
        // kNoDisponible.
        return forms::runWholePlan(plan, nullptr, QString(), llaveRepetida());
    }
    // Only the groups and costs the person changed: another station's stay as stored.
    const forms::CambiosDeLista grupos = forms::cambiosDeLista(sprGruposXUsuario);
    for (const QString& id : grupos.quitadas)
        if (const auto grupo = forms::parseKey(id))
            plan.append({Kind::Delete, QStringLiteral("EmpleadosXGrupo"), {}, {},
                         delEmpleado + QStringLiteral(" AND ID_Grupo_Trabajo=") + numero(*grupo), {}});
    for (int r : grupos.agregadas)
        if (const auto grupo = forms::parseKey(sprGruposXUsuario->text(1, r)))
            plan.append({Kind::Insert, QStringLiteral("EmpleadosXGrupo"), QStringLiteral("ID_Empleado,ID_Grupo_Trabajo"),
                         k + u',' + numero(*grupo), QString(), QString()});
    const forms::CambiosDeLista costos = forms::cambiosDeLista(sprDepartamentosXUsuario);
    for (const QString& id : costos.quitadas)
        if (const auto departamento = forms::parseKey(id))
            plan.append({Kind::Delete, QStringLiteral("CostosXEmpleado"), {}, {},
                         delEmpleado + QStringLiteral(" AND ID_Departamento=") + numero(*departamento), {}});
    // Only cost rows whose cells changed are updated; other stored costs are not rewritten.
    for (int r : costos.cambiadas)
        if (const auto c = costo(r))
            plan.append({Kind::Update, QStringLiteral("CostosXEmpleado"), QStringLiteral("Costo_Hora=") + c->second, {},
                         delEmpleado + QStringLiteral(" AND ID_Departamento=") + c->first, {}});
    for (int r : costos.agregadas)
        if (const auto c = costo(r))
            plan.append({Kind::Insert, QStringLiteral("CostosXEmpleado"), QStringLiteral("ID_Empleado,ID_Departamento,Costo_Hora"),
                         k + u',' + c->first + u',' + c->second, QString(), QString()});
    return forms::runWholePlan(plan, nullptr, kNoDisponible, llaveRepetida());
}

// The message and title used when a write hits a duplicate key, such as a user name already taken.
data::LlaveRepetida FrmUsuarios::llaveRepetida() const {
    return {QStringLiteral("Ya existe el usuario"), windowTitle()};
}

// The password is asked for before the transaction opens, so no lock is held while the dialog
// waits.
std::optional<qint32> FrmUsuarios::guardarNuevo() {
    const auto contraseña = pedirContraseña();
    if (!contraseña) return std::nullopt;
    data::ClsAdo& ado = data::Acceso_Datos();
    if (!ado.Inicia_Transaccion()) return std::nullopt;
    // Every failure after Inicia_Transaccion goes through this, so the transaction and the table
    // lock are released.
    const auto deshacer = [&ado]() -> std::optional<qint32> {
        ado.Cancela_Transaccion();
        return std::nullopt;
    };
    // Two stations never take the same key: the table stays locked until this save ends.
    qint64 clave = 0;
    try {
        ado.Conexion().execute(QStringLiteral("LOCK TABLE Empleado IN EXCLUSIVE MODE"));
        const QString siguiente =
            data::Busca_Valor(QStringLiteral("Empleado"), QStringLiteral("MAX(Id_Empleado)+1 as idempleado"), QString());
        bool ok = true;
        // A maximum of 41 gives "42", and that is the key.
        if (!siguiente.isEmpty()) clave = siguiente.toLongLong(&ok);   // an empty table starts at 0
        // The range check keeps the qint32 casts below from wrapping.
        if (!ok || clave < 0 || clave > std::numeric_limits<qint32>::max()) {
            MsgBox(QStringLiteral("No es posible obtener una clave nueva para Empleado"), MsgButtons::Ok, MsgIcon::Critical);
            return deshacer();
        }
    } catch (const centraldb::DbException& e) {
        ado.Maneja_Error(e.error());
        return deshacer();
    }
    // A refused row (a user name already taken, in any letter case) ends the save before any
    // group or cost is written.
    if (!ado.Alta(QStringLiteral("Empleado"),
                  QStringLiteral("Id_Empleado,Usuario,Nombre_Empleado,Contraseña,Tarjeta_magnetica,Apellido_Paterno,"
                                 "Apellido_Materno,Calle_Numero,Colonia,Estado,C_P,RFC,S_S,Estado_Empleado,Intentos,"
                                 "Admin_Usuarios,Ciudad"),
                  valores(qint32(clave), *contraseña), llaveRepetida()))
        return deshacer();
    // Groups and costs go in the same transaction; if they fail, the employee row is undone as
    // well.
    if (!guardarVinculos(qint32(clave), true)) return deshacer();
    if (!ado.Termina_Transaccion()) return std::nullopt;
    return qint32(clave);
}

// Writes only the changed columns and list rows. If another station changed any of them since the
// baseline, nothing is written, the person is told which fields and rows, and the window is
// brought up to date.
bool FrmUsuarios::guardarExistente(qint32 clave) {
    data::ClsAdo& ado = data::Acceso_Datos();
    if (!ado.Inicia_Transaccion()) return false;
    // Only what the person changed is written, over what the window showed: another station's
    // change of the same field or list row refuses the save.
    QStringList columnas;
    // cambios is the SET text of the changed columns only; columnas receives their names.
    const QString cambios = mostrado_.cambiadas(asignaciones(), &columnas);
    std::optional<forms::Renglon> ahora;
    QStringList campos, filas;
    try {
        // Empty when condicion matches no row, which is reported as kNoDisponible below.
        ahora = forms::leerRenglon(QStringLiteral("Empleado"), condicion(clave), true);
        if (ahora) {
            for (const QString& columna : mostrado_.ajenas(*ahora, columnas))
                for (const auto& [control, column] : this->campos())
                    if (columna.compare(QLatin1String(column), Qt::CaseInsensitive) == 0) {
                        // The stored value is shown briefly to read it as the control would
                        // display it, then the typed value is put back.
                        const QVariant tecleado = forms::controlState(control);
                        forms::showFieldValue(control, ahora->value(columna.toLower()));
                        // A checkbox is reported as Sí or No rather than as a raw state.
                        const QString mostrado = qobject_cast<QCheckBox*>(control)
                                                     ? (forms::controlState(control).toBool() ? QStringLiteral("Sí")
                                                                                               : QStringLiteral("No"))
                                                     : forms::controlState(control).toString();
                        forms::setControlState(control, tecleado);
                        campos << forms::leyendaDe(this, control) + QStringLiteral(": ") + mostrado;
                    }
            // Rows of either assigned list that another station changed are added to the conflict
            // report.
            filas << forms::cambiosAjenos(sprGruposXUsuario) << forms::cambiosAjenos(sprDepartamentosXUsuario);
        }
    } catch (const centraldb::DbException& e) {
        ado.Maneja_Error(e.error());
        ado.Cancela_Transaccion();
        return false;
    }
    if (!ahora) {
        ado.Cancela_Transaccion();
        MsgBox(kNoDisponible, MsgButtons::Ok, MsgIcon::Exclamation);
        return false;
    }
    // A second Aceptar, after ponerAlDia, compares against the new state and can save.
    if (!campos.isEmpty() || !filas.isEmpty()) {
        ado.Cancela_Transaccion();
        forms::avisarCambiosAjenos(windowTitle(), campos, filas);
        ponerAlDia(*ahora);
        return false;
    }
    // A save of the employee clears its failed log-in attempts, as always.
    if (!ado.Modificar(nullptr, QStringLiteral("Empleado"),
                       cambios + (cambios.isEmpty() ? QString() : QStringLiteral(",")) + QStringLiteral("Intentos=0"),
                       condicion(clave), false, nullptr, llaveRepetida()) ||
        !guardarVinculos(clave, false)) {
        ado.Cancela_Transaccion();
        return false;
    }
    return ado.Termina_Transaccion();
}

// Requeries and moves to the saved key; if that key is missing, it goes to the first record, and
// an empty recordset stays as it is.
void FrmUsuarios::mostrar(qint32 clave) {
    try {
        rsConsulta->requery();
        if (rsConsulta->recordCount() > 0 &&
            !rsConsulta->find(QStringLiteral("ID_Empleado=") + numero(clave), 0, centraldb::Recordset::Direction::Forward,
                              centraldb::Recordset::FindStart::First))
            rsConsulta->moveFirst();
    } catch (const centraldb::DbException& e) {
        data::Acceso_Datos().Maneja_Error(e.error());
    }
}

// Validation runs first, in order: required fields, administrator rules, then costs. The
// connection's opening count is taken before the save, so guardadoPerdido can tell a lost
// connection from another failure.
void FrmUsuarios::BotonAceptar() {
    if (!Formas.Edicion() || !rsConsulta) return;
    forms::BusyPointer busy(this);
    if (!camposCompletos() || !reglasDeAdministracion() || !costosValidos()) return;
    data::ClsAdo& ado = data::Acceso_Datos();
    const int apertura = ado.Conexion().openings();
    // The save's messages show once its transaction has ended, saying when nothing was stored.
    platform::HeldMessages mensajes;
    std::optional<qint32> guardado;
    if (nuevo_) {
        guardado = guardarNuevo();
    } else if (const auto clave = empleado(); clave && guardarExistente(*clave)) {
        guardado = clave;
    }
    if (!guardado) {
        // A lost connection is said; any other failure says that nothing was stored.
        if (!forms::guardadoPerdido(this, apertura)) mensajes.addDetail(forms::nadaGuardadoSigue());
        return;   // still editing, with what was typed
    }
    // The recordset is positioned on the saved employee before binding, so the controls show the
    // stored row.
    mostrar(*guardado);
    Ligar_Campos_Empleado(true);
    terminarEdicion();
}

// Not allowed while editing or without a key. The user name and the recordset position are taken
// before the delete, for the login removal and for the reposition afterwards.
void FrmUsuarios::BotonBorrar() {
    if (Formas.Edicion() || !rsConsulta) return;
    const auto clave = empleado();
    if (!clave) return;
    forms::BusyPointer busy(this);
    if (platform::ConfirmBox(QStringLiteral("¿Esta seguro de borrar al usuario?"), MsgButtons::YesNo, MsgIcon::Question) !=
        MsgAnswer::Yes)
        return;
    const QString usuario = txtUsuario->text();
    const int lugar = rsConsulta->absolutePosition();
    data::ClsAdo& ado = data::Acceso_Datos();
    if (!ado.Inicia_Transaccion()) return;
    // An employee signed in to the database stays.
    bool enSesion = false;
    try {
        // pg_stat_activity is PostgreSQL's view of open sessions; the name is compared without
        // regard to letter case.
        QSqlQuery q = ado.Conexion().select(
            QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE lower(usename)=lower(?)"), {usuario});
        enSesion = q.next() && q.value(0).toInt() > 0;
    } catch (const centraldb::DbException&) {
        // no answer about sessions: the delete goes on
    }
    if (enSesion) {
        ado.Cancela_Transaccion();
        MsgBox(QStringLiteral("No es posible eliminar al usuario por estar en sesión"), MsgButtons::Ok, MsgIcon::Critical);
        return;
    }
    const QString delEmpleado = QStringLiteral("ID_Empleado=") + numero(*clave);
    int filas = 0;
    // The group and cost rows are deleted before the employee row; the first refusal stops the
    // rest and cancels everything.
    if (!ado.Borrar(nullptr, QStringLiteral("EmpleadosXGrupo"), std::nullopt, delEmpleado, false) ||
        !ado.Borrar(nullptr, QStringLiteral("CostosXEmpleado"), std::nullopt, delEmpleado, false) ||
        !ado.Borrar(nullptr, QStringLiteral("Empleado"), std::nullopt, condicion(*clave), false, &filas)) {
        ado.Cancela_Transaccion();   // the refusal was shown; nothing is deleted
        return;
    }
    // Zero rows: condicion matched nothing, so the link deletes are undone too.
    if (filas == 0) {
        ado.Cancela_Transaccion();
        MsgBox(kNoDisponible, MsgButtons::Ok, MsgIcon::Exclamation);
        return;
    }
    // The login is removed only after the commit, and any failure there leaves the deleted
    // employee deleted.
    if (!ado.Termina_Transaccion()) return;
    // The row is gone: its database login goes too (a user name that is no database login, nothing
    // to say). A login the server will not drop stays, and the user is told.
    try {
        ado.Conexion().select(QStringLiteral("SELECT Borrar_Login_Empleado(?)"), {usuario});
    } catch (const centraldb::DbException& e) {
        MsgBox(QStringLiteral("Se borró al empleado, pero su usuario de la base de datos \"%1\" no se pudo eliminar y "
                              "sigue existiendo: %2")
                   .arg(usuario, e.error().description),
               MsgButtons::Ok, MsgIcon::Exclamation);
    }
    // The window shows the employee that followed the deleted one.
    try {
        rsConsulta->requery();
        const int total = rsConsulta->recordCount();
        // Deleting the 3rd of 5 leaves position 3, the employee that followed; deleting the 5th of
        // 5 clamps to 4; position 1 is left where the requery puts it.
        if (total > 0 && lugar > 1) rsConsulta->setAbsolutePosition(std::min(lugar, total));
    } catch (const centraldb::DbException& e) {
        ado.Maneja_Error(e.error());
    }
}

// Sets the encrypted password and resets Intentos in one update, under condicion; zero rows
// changed means the employee is not available.
void FrmUsuarios::cmdCambiar_Click() {
    if (Formas.Edicion()) return;
    const auto clave = empleado();
    if (!clave) return;
    const auto contraseña = pedirContraseña();
    if (!contraseña) return;
    int filas = 0;
    if (!data::Acceso_Datos().Modificar(nullptr, QStringLiteral("Empleado"),
                                        QStringLiteral("Contraseña=") + data::sqlText(*contraseña) +
                                            QStringLiteral(",Intentos=0"),
                                        condicion(*clave), false, &filas))
        return;
    if (filas == 0) {
        MsgBox(kNoDisponible, MsgButtons::Ok, MsgIcon::Exclamation);
        return;
    }
    MsgBox(QStringLiteral("Contraseña cambiada"), MsgButtons::Ok, MsgIcon::Information);
}

// Success needs a key and at least one updated row; otherwise the failure message is shown. Both
// messages use the information icon.
void FrmUsuarios::cmdBorrarTarjeta_Click() {
    const auto clave = empleado();
    int filas = 0;
    const bool borrada = clave &&
                         data::Acceso_Datos().Modificar(nullptr, QStringLiteral("Empleado"), QStringLiteral("Num_Tarjeta=''"),
                                                        condicion(*clave), false, &filas) &&
                         filas > 0;
    MsgBox(borrada ? QStringLiteral("Se ha borrado con exito!") : QStringLiteral("Imposible borrar tarjeta!"),
           MsgButtons::Ok, MsgIcon::Information);
}

// Ignored while editing; the direction word is passed to Desplazar.
void FrmUsuarios::mover(const QString& direction) {
    if (Formas.Edicion()) return;
    data::Acceso_Datos().Desplazar(rsConsulta.get(), direction);
}

void FrmUsuarios::BotonBuscar() { Formas.Busqueda(rsConsulta.get(), false); }
// Each navigation button maps to one direction word understood by Desplazar.
void FrmUsuarios::BotonPrimerRegistro() { mover(QStringLiteral("PRIMERO")); }
void FrmUsuarios::BotonRegistroAnterior() { mover(QStringLiteral("ANTERIOR")); }
void FrmUsuarios::BotonRegistroSiguiente() { mover(QStringLiteral("SIGUIENTE")); }
void FrmUsuarios::BotonUltimoRegistro() { mover(QStringLiteral("ULTIMO")); }

}  // namespace admin
