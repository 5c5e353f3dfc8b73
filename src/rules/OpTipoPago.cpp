/*
 * Maintains payment types in Tipo_Pago through a fixed-size frame holding a name, a class chosen
 * from five letters and a cash-drawer flag, each widget bound to its column. The combo shows class
 * names while a hidden code box holds the letter. That box, not the combo, is bound to Clase and
 * written by asignaciones. camposCompletos requires both a name and a chosen class.
 */
#include "rules/OpTipoPago.h"

#include "data/Routines.h"
#include "forms/framework/CodeCombo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace rules {
using namespace forms;

namespace {
// The key comes from NewKey::Database, and no link hooks are used, so only the header row is
// saved.
RecordForm::Settings tipoPagoSettings() {
    RecordForm::Settings s;
    s.caption = QStringLiteral("Tipos de Pago");
    s.table = QStringLiteral("Tipo_Pago");
    s.keyColumn = QStringLiteral("ID_Tipo_Pago");
    s.newKey = NewKey::Database;
    s.duplicateText = QStringLiteral("Ya existe el nombre del tipo de pago");
    s.keepEditingOnFailedUpdate = true;
    s.filterTable = QStringLiteral("Tipo_Pago WHERE");
    // The Clase filter entry shows names through a CASE: E, T, D and C map to their names, and any
    // other letter, O included, shows as Otro.
    s.filterFields = {
        {QStringLiteral("Id Tipo"), QStringLiteral("ID_Tipo_Pago"), QStringLiteral("ID_Tipo_Pago")},
        {QStringLiteral("Nombre"), QStringLiteral("Nombre_Tipo_Pago"), QStringLiteral("Nombre_Tipo_Pago")},
        {QStringLiteral("Clase"),
         QStringLiteral("CASE Clase WHEN 'E' THEN 'Efectivo' WHEN 'T' THEN 'Tarjeta Crédito' WHEN 'D' THEN 'Débito' "
                        "WHEN 'C' THEN 'Cheque' ELSE 'Otro' END AS Clase"),
         QStringLiteral("Clase")},
        {QStringLiteral("Abrir Gaveta"), QStringLiteral("Abrir_Gaveta"), QStringLiteral("Abrir_Gaveta")},
    };
    return s;
}
}  // namespace

OpTipoPago::OpTipoPago(QWidget* parent) : RecordForm(tipoPagoSettings(), parent) {
    setObjectName(QStringLiteral("OpTipoPago"));
    auto* frame = new QGroupBox(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    auto* grid = new QGridLayout(frame);
    auto* label1 = crearEtiqueta(QStringLiteral("Label1"), QStringLiteral("Id Tipo:"), QStringLiteral("txtId"));
    crearTxtId(QStringLiteral("Identificador del tipo de pago"));
    auto* label2 = crearEtiqueta(QStringLiteral("Label2"), QStringLiteral("Nombre:"), QStringLiteral("txtNombre"));
    TxtNombre = crearTexto(QStringLiteral("TxtNombre"), QStringLiteral("NoVacioMayusculas"), 25, QString());
    auto* label3 = crearEtiqueta(QStringLiteral("Label3"), QStringLiteral("Clase"), QString());
    // crearListaCodigos returns the combo and its code box together. Each pair gives the letter
    // stored and the name shown; for example, choosing Cheque puts C in TxtClase.
    const auto clase = crearListaCodigos(QStringLiteral("CmbClase"), QStringLiteral("TxtClase"),
                                         {{QStringLiteral("E"), QStringLiteral("Efectivo")},
                                          {QStringLiteral("T"), QStringLiteral("Tarjeta Crédito")},
                                          {QStringLiteral("D"), QStringLiteral("Débito")},
                                          {QStringLiteral("C"), QStringLiteral("Cheque")},
                                          {QStringLiteral("O"), QStringLiteral("Otro")}},
                                         QStringLiteral("Indica la clase del pago"));
    CmbClase = clase.lista;
    TxtClase = clase.codigo;
    chkAbrir = crearCasilla(QStringLiteral("chkAbrir"), QStringLiteral("Abrir Gaveta"),
                            QStringLiteral("Indica si se debe mandar la señal de abrir gaveta"));

    grid->addWidget(label1, 0, 0);
    grid->addWidget(txtId, 0, 1);
    grid->addWidget(label2, 1, 0);
    grid->addWidget(TxtNombre, 1, 1);
    grid->addWidget(label3, 2, 0);
    grid->addWidget(CmbClase, 2, 1);
    grid->addWidget(TxtClase, 3, 1);
    grid->addWidget(chkAbrir, 3, 0, 1, 2, Qt::AlignLeft);
    txtId->setMaximumWidth(90);
    TxtNombre->setMinimumWidth(220);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    // SetFixedSize makes the window take the layout's size hint and stay at that size.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    bindField(txtId, QStringLiteral("ID_Tipo_Pago"));
    bindField(TxtNombre, QStringLiteral("Nombre_Tipo_Pago"));
    bindField(TxtClase, QStringLiteral("Clase"));
    bindField(chkAbrir, QStringLiteral("Abrir_gaveta"));
}

bool OpTipoPago::camposCompletos() {
    if (TxtNombre->text().isEmpty()) return falta(TxtNombre, QStringLiteral("Nombre"));
    // currentIndex() below 0 means no class is chosen, which the name check alone would not catch.
    if (CmbClase->currentIndex() < 0) return falta(CmbClase, QStringLiteral("Clase"));
    return true;
}

QString OpTipoPago::asignaciones() {
    // Example: name EFECTIVO, class E and the box checked give "Nombre_Tipo_Pago=" +
    // sqlText("EFECTIVO") + ",Clase=" + sqlText("E") + ",Abrir_Gaveta=" + the flag from
    // banderaSql.
    return QStringLiteral("Nombre_Tipo_Pago=") + data::sqlText(TxtNombre->text()) + QStringLiteral(",Clase=") +
           data::sqlText(TxtClase->text()) + QStringLiteral(",Abrir_Gaveta=") + banderaSql(chkAbrir);
}

// New payment types start with the drawer flag on.
void OpTipoPago::prepararNuevo() { chkAbrir->setChecked(true); }

}  // namespace rules
