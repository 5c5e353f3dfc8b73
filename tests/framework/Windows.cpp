/*
 * Builds TestWindow, a record window whose layout follows the program's windows: a "Datos" group
 * box of tagged labels, line edits, a combo box and a check box, a "Detalle" tab page with a note
 * box, and an "Agregar" button. Two local helpers create, name and tag each label and line edit.
 * Every control is put in its browse state before `Formas.Asigna(this)` runs as the constructor's
 * last step, so it sees the finished window.
 */
#include "Windows.h"

namespace fwtest {

namespace {
// Creates a label owned by `parent`, with an object name so it can be found by name, and a tag
// naming the control it captions.
QLabel* label(QWidget* parent, const char* name, const QString& caption, const QString& tag) {
    auto* l = new QLabel(caption, parent);
    l->setObjectName(QLatin1String(name));
    forms::setTag(l, tag);
    return l;
}
// Creates an empty line edit owned by `parent`, with an object name and the given tag; an empty
// tag is passed where a box has no rule.
QLineEdit* box(QWidget* parent, const char* name, const QString& tag) {
    auto* b = new QLineEdit(parent);
    b->setObjectName(QLatin1String(name));
    forms::setTag(b, tag);
    return b;
}
}  // namespace

TestWindow::TestWindow(QWidget* parent) : forms::RecordWindow(parent) {
    setObjectName(QStringLiteral("TestWindow"));
    setWindowTitle(QStringLiteral("Prueba"));
    auto* layout = new QVBoxLayout(this);
    fraDatos = new QGroupBox(QStringLiteral("Datos"), this);
    fraDatos->setObjectName(QStringLiteral("fraDatos"));
    auto* datos = new QVBoxLayout(fraDatos);
    // Label tags: exact names, except lblId whose tag differs from txtId only in letter case.
    lblId = label(fraDatos, "lblId", QStringLiteral("Id:"), QStringLiteral("TXTID"));
    txtId = box(fraDatos, "txtId", QString());
    lblNombre = label(fraDatos, "lblNombre", QStringLiteral("Nombre:"), QStringLiteral("TxtNombre"));
    TxtNombre = box(fraDatos, "TxtNombre", QStringLiteral("NoVacioMayusculas"));
    lblCantidad = label(fraDatos, "lblCantidad", QStringLiteral("Cantidad:"), QStringLiteral("txtcantidad"));
    txtCantidad = box(fraDatos, "txtCantidad", QStringLiteral("NumericoNoVacio"));
    txtSinEtiqueta = box(fraDatos, "txtSinEtiqueta", QStringLiteral("NoVacio"));
    lblTipo = label(fraDatos, "lblTipo", QStringLiteral("Tipo:"), QStringLiteral("CmbTipo"));
    CmbTipo = new QComboBox(fraDatos);
    CmbTipo->setObjectName(QStringLiteral("CmbTipo"));
    CmbTipo->addItems({QStringLiteral("Efectivo"), QStringLiteral("Otro")});
    // Index -1 leaves the combo box with no item chosen, so it starts empty although it has two
    // items.
    CmbTipo->setCurrentIndex(-1);
    forms::setTag(CmbTipo, QStringLiteral("NoVacio"));
    chkActivo = new QCheckBox(QStringLiteral("Activo"), fraDatos);
    chkActivo->setObjectName(QStringLiteral("chkActivo"));
    for (QWidget* w : std::initializer_list<QWidget*>{lblId, txtId, lblNombre, TxtNombre, lblCantidad, txtCantidad,
                                                      txtSinEtiqueta, lblTipo, CmbTipo, chkActivo})
        datos->addWidget(w);
    layout->addWidget(fraDatos);

    tabDetalle = new QTabWidget(this);
    tabDetalle->setObjectName(QStringLiteral("tabDetalle"));
    // The page gets no parent here; `addTab` reparents it to the tab widget, which then owns it.
    auto* page = new QWidget;
    auto* pageLayout = new QVBoxLayout(page);
    txtNota = box(page, "txtNota", QStringLiteral("Mayusculas"));
    pageLayout->addWidget(txtNota);
    tabDetalle->addTab(page, QStringLiteral("Detalle"));
    layout->addWidget(tabDetalle);

    cmdAgregar = new QPushButton(QStringLiteral("Agregar"), this);
    cmdAgregar->setObjectName(QStringLiteral("cmdAgregar"));
    layout->addWidget(cmdAgregar);

    // The design is the browse state.
    for (QLineEdit* b : {txtId, TxtNombre, txtCantidad, txtSinEtiqueta, txtNota}) b->setReadOnly(true);
    for (QWidget* w : std::initializer_list<QWidget*>{CmbTipo, chkActivo, cmdAgregar}) w->setEnabled(false);
    // Only Nombre and Id carry a DataField property; the other boxes have none.
    TxtNombre->setProperty("DataField", QStringLiteral("Nombre"));
    txtId->setProperty("DataField", QStringLiteral("Id"));
    // Called last, after every control exists, is tagged and is read-only or disabled.
    Formas.Asigna(this);
}

}  // namespace fwtest
