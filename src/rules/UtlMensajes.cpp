/*
 * Maintains the messages in Mensajes through a fixed-size frame holding the id, a multi-line
 * message box and an active flag, each bound to its column. The message text is the only required
 * field, and new messages start active. primerCampo reports the message box rather than the id.
 */
#include "rules/UtlMensajes.h"

#include "data/Routines.h"
#include "forms/framework/MultiLineBox.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace rules {
using namespace forms;

namespace {
// The key comes from NewKey::Database; the filter offers the id, the text and the active flag.
RecordForm::Settings mensajesSettings() {
    RecordForm::Settings s;
    s.caption = QStringLiteral("Mensajes");
    s.table = QStringLiteral("Mensajes");
    s.keyColumn = QStringLiteral("ID_Mensaje");
    s.newKey = NewKey::Database;
    s.duplicateText = QStringLiteral("Ya existe el mensaje");
    s.keepEditingOnFailedUpdate = true;
    s.filterTable = QStringLiteral("Mensajes WHERE");
    s.filterFields = {
        {QStringLiteral("Id Mensaje"), QStringLiteral("ID_Mensaje"), QStringLiteral("ID_Mensaje")},
        {QStringLiteral("Mensaje"), QStringLiteral("Mensaje"), QStringLiteral("Mensaje")},
        {QStringLiteral("Activo"), QStringLiteral("Mensaje_Activo"), QStringLiteral("Mensaje_Activo")},
    };
    return s;
}
}  // namespace

UtlMensajes::UtlMensajes(QWidget* parent) : RecordForm(mensajesSettings(), parent) {
    setObjectName(QStringLiteral("UtlMensajes"));
    auto* frame = new QGroupBox(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    auto* grid = new QGridLayout(frame);
    auto* label1 = crearEtiqueta(QStringLiteral("Label1"), QStringLiteral("Id Mensaje:"), QStringLiteral("txtId"));
    crearTxtId(QStringLiteral("Identificador del mensaje"));
    auto* label2 = crearEtiqueta(QStringLiteral("Label2"), QStringLiteral("Mensaje:"), QStringLiteral("txtMensaje"));
    TxtMensaje = crearTextoMultilinea(QStringLiteral("TxtMensaje"), QStringLiteral("NoVacioMayusculas"), 255,
                                      QStringLiteral("Mensaje"));
    chkActivo = crearCasilla(QStringLiteral("chkActivo"), QStringLiteral("Activo"),
                             QStringLiteral("Indica si el mensaje esta activo"));
    grid->addWidget(label1, 0, 0);
    grid->addWidget(txtId, 0, 1, Qt::AlignLeft);
    // The label is aligned to the top so it lines up with the first line of the tall message box.
    grid->addWidget(label2, 1, 0, Qt::AlignTop);
    grid->addWidget(TxtMensaje, 1, 1);
    grid->addWidget(chkActivo, 2, 0, 1, 2, Qt::AlignLeft);
    txtId->setMaximumWidth(90);
    // A fixed 360 by 90 box keeps several lines visible, and with SetFixedSize the window does not
    // grow around it.
    TxtMensaje->setFixedSize(360, 90);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    bindField(txtId, QStringLiteral("ID_Mensaje"));
    bindField(TxtMensaje, QStringLiteral("Mensaje"));
    bindField(chkActivo, QStringLiteral("Mensaje_Activo"));
}

bool UtlMensajes::camposCompletos() {
    if (TxtMensaje->text().isEmpty()) return falta(TxtMensaje, QStringLiteral("Mensaje"));
    return true;
}

QString UtlMensajes::asignaciones() {
    // Example: message BIENVENIDO with the box checked gives "Mensaje=" + sqlText("BIENVENIDO") +
    // ",Mensaje_Activo=" + the flag from banderaSql.
    return QStringLiteral("Mensaje=") + data::sqlText(TxtMensaje->text()) + QStringLiteral(",Mensaje_Activo=") +
           banderaSql(chkActivo);
}

void UtlMensajes::prepararNuevo() { chkActivo->setChecked(true); }

// Overridden to name the message box as the form's first field, since it is the only field that
// must be filled in.
QWidget* UtlMensajes::primerCampo() const { return TxtMensaje; }

}  // namespace rules
