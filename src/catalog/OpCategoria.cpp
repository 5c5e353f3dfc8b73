/*
 * Builds the categories window on the shared record form. The settings name the table, the key and
 * the filter fields, and the constructor lays out the id, the name and a kind list, each bound to
 * its column. The base form drives browsing and saving, and calls back here to check the fields,
 * to build the column updates and to prepare editing.
 */
#include "catalog/OpCategoria.h"

#include "data/Routines.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace catalog {
using namespace forms;

namespace {
RecordForm::Settings categoriaSettings() {
    RecordForm::Settings s;
    s.caption = QStringLiteral("Categorías");
    s.table = QStringLiteral("Categoria");
    s.keyColumn = QStringLiteral("ID_Categoria");
    s.duplicateText = QStringLiteral("Ya existe el nombre de la categoría");
    s.filterTable = QStringLiteral("Categoria WHERE");
    // Each filter field gives the caption shown, the expression selected and the column filtered
    // on. For the kind, the CASE makes the list show words while the filter compares the
    // one-letter code.
    s.filterFields = {
        {QStringLiteral("Id Categoria"), QStringLiteral("ID_Categoria"), QStringLiteral("ID_Categoria")},
        {QStringLiteral("Nombre"), QStringLiteral("Nombre_Categoria"), QStringLiteral("Nombre_Categoria")},
        {QStringLiteral("Tipo"),
         QStringLiteral("CASE Tipo_Categoria WHEN 'V' THEN 'Ventas' WHEN 'S' THEN 'Sugestivo' WHEN 'R' THEN "
                        "'Retail' WHEN 'N' THEN 'Sin Ventas' END AS Tipo"),
         QStringLiteral("Tipo_Categoria")},
    };
    return s;
}
}  // namespace

OpCategoria::OpCategoria(QWidget* parent) : RecordForm(categoriaSettings(), parent) {
    setObjectName(QStringLiteral("OpCategoria"));
    auto* frame = new QGroupBox(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    auto* grid = new QGridLayout(frame);

    auto* label1 = crearEtiqueta(QStringLiteral("Label1"), QStringLiteral("Id Categoria:"), QStringLiteral("txtId"));
    crearTxtId(QStringLiteral("Identificador de la categoría"));
    auto* label2 = crearEtiqueta(QStringLiteral("Label2"), QStringLiteral("Nombre:"), QStringLiteral("txtNombre"));
    TxtNombre = crearTexto(QStringLiteral("TxtNombre"), QStringLiteral("NoVacioMayusculas"), 25,
                           QStringLiteral("Nombre del grupo"));
    auto* label3 = crearEtiqueta(QStringLiteral("Label3"), QStringLiteral("Tipo:"), QString());
    // The list shows the kind's word while the hidden code box holds its letter, so choosing
    // Retail leaves R in TxtTipo, the box bound to Tipo_Categoria.
    const auto tipo = crearListaCodigos(QStringLiteral("cmbTipo"), QStringLiteral("TxtTipo"),
                                        {{QStringLiteral("V"), QStringLiteral("Ventas")},
                                         {QStringLiteral("S"), QStringLiteral("Sugestivo")},
                                         {QStringLiteral("R"), QStringLiteral("Retail")},
                                         {QStringLiteral("N"), QStringLiteral("Sin Ventas")}},
                                        QStringLiteral("Tipo de la categoría"));
    cmbTipo = tipo.lista;
    TxtTipo = tipo.codigo;

    grid->addWidget(label1, 0, 0);
    grid->addWidget(txtId, 0, 1);
    grid->addWidget(label2, 1, 0);
    grid->addWidget(TxtNombre, 1, 1);
    grid->addWidget(label3, 2, 0);
    grid->addWidget(cmbTipo, 2, 1);
    grid->addWidget(TxtTipo, 3, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    // With a fixed size constraint, the window takes its layout's size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    TxtNombre->setMinimumWidth(220);

    bindField(txtId, QStringLiteral("ID_Categoria"));
    bindField(TxtNombre, QStringLiteral("Nombre_Categoria"));
    bindField(TxtTipo, QStringLiteral("Tipo_Categoria"));
}

bool OpCategoria::camposCompletos() {
    if (TxtNombre->text().isEmpty()) return falta(TxtNombre, QStringLiteral("Nombre"));
    // The kind is checked through the list's text, not through the hidden code box.
    if (cmbTipo->currentText().isEmpty()) return falta(cmbTipo, QStringLiteral("Tipo"));
    return true;
}

// Gives the column updates for the save. For example, name BEBIDAS and kind Ventas give
// Nombre_Categoria= with sqlText of BEBIDAS, then ,Tipo_Categoria= with sqlText of V.
QString OpCategoria::asignaciones() {
    return QStringLiteral("Nombre_Categoria=") + data::sqlText(TxtNombre->text()) + QStringLiteral(",Tipo_Categoria=") +
           data::sqlText(TxtTipo->text());
}

// The kind list is enabled alike for a new category and for a change.
void OpCategoria::prepararEdicion(bool /*nuevo*/) { cmbTipo->setEnabled(true); }

}  // namespace catalog
