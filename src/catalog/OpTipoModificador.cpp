/*
 * Builds the modifiers window on RecordForm: the settings name the table, key and filter columns,
 * and the constructor lays out the fields and binds the id, name and hidden state letter to their
 * columns. The price box is not bound; mostrarPrecio copies the current row's price into it while
 * the fields are linked, and the price reaches SQL only as the number valorSql parses, in
 * asignaciones and antesDeInsertar. camposCompletos requires the mandatory fields and a non-empty
 * price, and valoresValidos then requires that price to parse.
 */
#include "catalog/OpTipoModificador.h"

#include "forms/framework/PriceBox.h"
#include "data/Routines.h"
#include "forms/framework/Controls.h"
#include "platform/MessageBox.h"
#include "centraldb/Recordset.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace catalog {
using namespace forms;

namespace {
RecordForm::Settings modificadorSettings() {
    RecordForm::Settings s;
    s.caption = QStringLiteral("Modificadores");
    s.table = QStringLiteral("Tipo_Modificador");
    s.keyColumn = QStringLiteral("ID_Tipo_Modificador");
    s.duplicateText = QStringLiteral("Ya existe el nombre del modificador");
    s.filterTable = QStringLiteral("Tipo_Modificador WHERE");
    // Each filter entry gives a caption, the select expression and the column; for Estado the
    // expression turns the stored letter into its word, so 'S' lists as Suspendido.
    s.filterFields = {
        {QStringLiteral("Id Modificador"), QStringLiteral("ID_Tipo_Modificador"), QStringLiteral("ID_Tipo_Modificador")},
        {QStringLiteral("Nombre"), QStringLiteral("Nombre_Tipo_Modificador"), QStringLiteral("Nombre_Tipo_Modificador")},
        {QStringLiteral("Estado"),
         QStringLiteral("CASE Estado_Modificador WHEN 'A' THEN 'Activo' WHEN 'S' THEN 'Suspendido' WHEN 'D' THEN "
                        "'Descontinuado' END AS Estado_Modificador"),
         QStringLiteral("Estado_Modificador")},
        {QStringLiteral("Precio"), QStringLiteral("Precio_Tipo_Modificador"), QStringLiteral("Precio_Tipo_Modificador")},
    };
    return s;
}
}  // namespace

OpTipoModificador::OpTipoModificador(QWidget* parent) : RecordForm(modificadorSettings(), parent) {
    setObjectName(QStringLiteral("OpTipoModificador"));
    auto* frame = new QGroupBox(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    auto* grid = new QGridLayout(frame);
    auto* label1 = crearEtiqueta(QStringLiteral("Label1"), QStringLiteral("Id Tipo:"), QStringLiteral("txtId"));
    crearTxtId(QStringLiteral("Identificador del modificador"));
    auto* label2 = crearEtiqueta(QStringLiteral("Label2"), QStringLiteral("Nombre:"), QStringLiteral("TxtNombre"));
    TxtNombre = crearTexto(QStringLiteral("TxtNombre"), QStringLiteral("NoVacioMayusculas"), 25,
                           QStringLiteral("Nombre del grupo"));
    auto* label3 = crearEtiqueta(QStringLiteral("Label3"), QStringLiteral("Precio:"), QString());
    // Not bound with bindField, unlike the other fields: its text is set by mostrarPrecio from the
    // current row.
    MskPrecio = new PriceBox(8, this);
    MskPrecio->setObjectName(QStringLiteral("MskPrecio"));
    MskPrecio->setReadOnly(true);
    auto* label4 = crearEtiqueta(QStringLiteral("Label4"), QStringLiteral("Estado:"), QStringLiteral("CmbEstado"));
    // The combo shows the words while the hidden TxtEstado holds the matching letter, and only
    // that letter is bound to Estado_Modificador.
    const auto estado = crearListaCodigos(QStringLiteral("CmbEstado"), QStringLiteral("TxtEstado"),
                                          {{QStringLiteral("A"), QStringLiteral("Activo")},
                                           {QStringLiteral("S"), QStringLiteral("Suspendido")},
                                           {QStringLiteral("D"), QStringLiteral("Descontinuado")}},
                                          QString());
    CmbEstado = estado.lista;
    TxtEstado = estado.codigo;
    forms::setTag(CmbEstado, QStringLiteral("NoVacio"));
    grid->addWidget(label1, 0, 0);
    grid->addWidget(txtId, 0, 1);
    grid->addWidget(label2, 1, 0);
    grid->addWidget(TxtNombre, 1, 1);
    grid->addWidget(label3, 2, 0);
    grid->addWidget(MskPrecio, 2, 1);
    grid->addWidget(label4, 3, 0);
    grid->addWidget(CmbEstado, 3, 1);
    grid->addWidget(TxtEstado, 4, 1);
    TxtNombre->setMinimumWidth(220);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    bindField(txtId, QStringLiteral("ID_Tipo_Modificador"));
    bindField(TxtNombre, QStringLiteral("Nombre_Tipo_Modificador"));
    bindField(TxtEstado, QStringLiteral("Estado_Modificador"));
}

bool OpTipoModificador::leer() {
    if (!RecordForm::leer()) return false;
    // The price box follows the current row through its currency format.
    connect(rs(), &centraldb::Recordset::currentChanged, this, [this] {
        if (ligado_) mostrarPrecio();
    });
    mostrarPrecio();
    return true;
}

QString OpTipoModificador::Quitar_Formato(const QString& PsValor) { return soloDigitosYPunto(PsValor); }

QString OpTipoModificador::formatoPrecio(const QString& plain) { return formatoMoneda(plain); }

void OpTipoModificador::mostrarPrecio() {
    QString value;
    // With no open recordset, or the cursor before the first or after the last row, the box is
    // shown empty.
    if (rs() && rs()->isOpen() && !rs()->eof() && !rs()->bof())
        value = centraldb::displayText(rs()->value(QStringLiteral("Precio_Tipo_Modificador")));
    MskPrecio->mostrar(value);
}

void OpTipoModificador::Ligar_Campos(bool PbLigar) {
    RecordForm::Ligar_Campos(PbLigar);
    // Recorded after the base call so that the currentChanged handler knows whether to follow the
    // row.
    ligado_ = PbLigar;
    if (PbLigar) mostrarPrecio();
}

bool OpTipoModificador::camposCompletos() {
    if (!Formas.Revisar_Campos_Obligatorios()) return false;
    // Checked here because the price box is outside the bound fields that
    // Revisar_Campos_Obligatorios checks.
    if (MskPrecio->text().isEmpty()) return falta(MskPrecio, QStringLiteral("Precio"));
    return true;
}

bool OpTipoModificador::valoresValidos() {
    if (MskPrecio->valorSql()) return true;
    platform::MsgBoxAbout(MskPrecio, QStringLiteral("El precio no es un número válido"));
    return false;
}

QString OpTipoModificador::asignaciones() {
    // Name and state go through sqlText; the price goes in as the parsed number, or "0" when it
    // does not parse.
    return QStringLiteral("Nombre_Tipo_Modificador=") + data::sqlText(TxtNombre->text()) +
           QStringLiteral(",Estado_Modificador=") + data::sqlText(TxtEstado->text()) +
           QStringLiteral(",Precio_Tipo_Modificador=") + MskPrecio->valorSql().value_or(QStringLiteral("0"));
}

void OpTipoModificador::prepararEdicion(bool /*nuevo*/) { CmbEstado->setEnabled(true); }

void OpTipoModificador::antesDeInsertar() {
    // On a new row the price is written straight into the recordset, and only when it parses.
    if (const auto price = MskPrecio->valorSql()) rs()->setValue(QStringLiteral("Precio_Tipo_Modificador"), *price);
}

}  // namespace catalog
