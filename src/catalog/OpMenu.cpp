/*
 * Builds the menus window on the shared record form: an id, a name, a free description and an
 * active flag, each bound to its Menu column. The base form drives browsing and saving. It calls
 * back here to check the name, to build the column updates and to set up a new menu, which starts
 * active.
 */
#include "catalog/OpMenu.h"

#include "data/Routines.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace catalog {
using namespace forms;

namespace {
RecordForm::Settings menuSettings() {
    RecordForm::Settings s;
    s.caption = QStringLiteral("Menus");
    s.table = QStringLiteral("Menu");
    s.keyColumn = QStringLiteral("ID_Menu");
    s.duplicateText = QStringLiteral("Ya existe el nombre del menu");
    // Of the windows here, only this one sets cancelOnFailedUpdate; what that changes is decided
    // by the base form.
    s.cancelOnFailedUpdate = true;
    s.filterTable = QStringLiteral("Menu WHERE");
    s.filterFields = {
        {QStringLiteral("Id Menu"), QStringLiteral("ID_Menu"), QStringLiteral("ID_Menu")},
        {QStringLiteral("Nombre"), QStringLiteral("Nombre_Menu"), QStringLiteral("Nombre_Menu")},
        {QStringLiteral("Descripción"), QStringLiteral("Descripcion"), QStringLiteral("Descripcion")},
        {QStringLiteral("Activo"), QStringLiteral("Menu_Activo"), QStringLiteral("Menu_Activo")},
    };
    return s;
}
}  // namespace

OpMenu::OpMenu(QWidget* parent) : RecordForm(menuSettings(), parent) {
    setObjectName(QStringLiteral("OpMenu"));
    auto* frame = new QGroupBox(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    auto* grid = new QGridLayout(frame);
    auto* label1 = crearEtiqueta(QStringLiteral("Label1"), QStringLiteral("Id Menu:"), QStringLiteral("txtId"));
    // The id box is given an empty text, where the other windows pass a description of the id.
    crearTxtId(QString());
    auto* label2 = crearEtiqueta(QStringLiteral("Label2"), QStringLiteral("Nombre:"), QStringLiteral("txtNombre"));
    TxtNombre = crearTexto(QStringLiteral("TxtNombre"), QStringLiteral("NoVacioMayusculas"), 25,
                           QStringLiteral("Nombre del grupo"));
    auto* label3 = crearEtiqueta(QStringLiteral("Label3"), QStringLiteral("Descripción:"), QString());
    // Unlike the name, the description gets no format name and no text in the last argument; its
    // size argument is 150, against the name's 25.
    txtDescripcion = crearTexto(QStringLiteral("txtDescripcion"), QString(), 150, QString());
    chkActivo = new QCheckBox(QStringLiteral("Activo"), this);
    chkActivo->setObjectName(QStringLiteral("chkActivo"));
    chkActivo->setLayoutDirection(Qt::RightToLeft);   // caption on the left of the box
    chkActivo->setEnabled(false);
    grid->addWidget(label1, 0, 0);
    grid->addWidget(txtId, 0, 1);
    grid->addWidget(label2, 1, 0);
    grid->addWidget(TxtNombre, 1, 1);
    grid->addWidget(label3, 2, 0);
    grid->addWidget(txtDescripcion, 2, 1);
    // The check box spans both grid columns and keeps to the left.
    grid->addWidget(chkActivo, 3, 0, 1, 2, Qt::AlignLeft);
    txtDescripcion->setMinimumWidth(360);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    bindField(txtId, QStringLiteral("ID_Menu"));
    bindField(TxtNombre, QStringLiteral("Nombre_Menu"));
    bindField(txtDescripcion, QStringLiteral("Descripcion"));
    bindField(chkActivo, QStringLiteral("Menu_Activo"));
}

bool OpMenu::camposCompletos() {
    // Only the name is required; the description may be left empty.
    if (TxtNombre->text().isEmpty()) return falta(TxtNombre, QStringLiteral("Nombre"));
    return true;
}

QString OpMenu::asignaciones() {
    // For example, name DESAYUNOS, description MATUTINO and Activo checked give Nombre_Menu= with
    // sqlText of DESAYUNOS, then ,Descripcion= with sqlText of MATUTINO, then ,Menu_Activo=1.
    return QStringLiteral("Nombre_Menu=") + data::sqlText(TxtNombre->text()) + QStringLiteral(",Descripcion=") +
           data::sqlText(txtDescripcion->text()) + QStringLiteral(",Menu_Activo=") +
           (chkActivo->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

// A new menu starts with the active box checked.
void OpMenu::prepararNuevo() { chkActivo->setChecked(true); }

}  // namespace catalog
