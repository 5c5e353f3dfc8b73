#include "catalog/OpTipoModificador.h"

#include "catalog/CodeCombo.h"
#include "catalog/LinkGrids.h"
#include "data/Routines.h"
#include "forms/framework/Controls.h"
#include "platform/MessageBox.h"
#include "platform/Recordset.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace catalog {

namespace {
constexpr int kPrecioMaxTecleado = 8;

RecordForm::Settings modificadorSettings() {
    RecordForm::Settings s;
    s.caption = QStringLiteral("Modificadores");
    s.table = QStringLiteral("Tipo_Modificador");
    s.keyColumn = QStringLiteral("ID_Tipo_Modificador");
    s.duplicateText = QStringLiteral("Ya existe el nombre del modificador");
    s.filterTable = QStringLiteral("Tipo_Modificador WHERE");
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
    MskPrecio = crearTexto(QStringLiteral("MskPrecio"), QString(), 0, QString());
    MskPrecio->installEventFilter(this);
    auto* label4 = crearEtiqueta(QStringLiteral("Label4"), QStringLiteral("Estado:"), QStringLiteral("CmbEstado"));
    CmbEstado = new QComboBox(this);
    CmbEstado->setObjectName(QStringLiteral("CmbEstado"));
    forms::setTag(CmbEstado, QStringLiteral("NoVacio"));
    CmbEstado->setEnabled(false);
    TxtEstado = new QLineEdit(this);
    TxtEstado->setObjectName(QStringLiteral("TxtEstado"));
    TxtEstado->setReadOnly(true);
    TxtEstado->setVisible(false);
    estado_ = new CodeCombo(CmbEstado, TxtEstado,
                            {{QStringLiteral("A"), QStringLiteral("Activo")},
                             {QStringLiteral("S"), QStringLiteral("Suspendido")},
                             {QStringLiteral("D"), QStringLiteral("Descontinuado")}},
                            this);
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
    cargar();
    // The price box follows the current row through its currency format.
    if (rs()) {
        connect(rs(), &platform::Recordset::currentChanged, this, [this] {
            if (ligado_) mostrarPrecio();
        });
        MskPrecio->setProperty("DataField", QStringLiteral("Precio_Tipo_Modificador"));
    }
    mostrarPrecio();
}

QString OpTipoModificador::Quitar_Formato(const QString& PsValor) {
    QString out;
    for (const QChar c : PsValor)
        if ((c >= u'0' && c <= u'9') || c == u'.') out += c;
    return out;
}

QString OpTipoModificador::formatoPrecio(const QString& plain) {
    const auto exact = decimalSql(plain, 4);
    if (!exact) return plain;
    QString number = *exact;
    const bool negative = number.startsWith(u'-');
    if (negative) number.remove(0, 1);
    QString whole = number.section(u'.', 0, 0);
    QString frac = number.section(u'.', 1);
    while (frac.size() < 2) frac += u'0';
    for (qsizetype i = whole.size() - 3; i > 0; i -= 3) whole.insert(i, u',');
    const QString shown = QStringLiteral("$") + whole + u'.' + frac;
    return negative ? u'(' + shown + u')' : shown;
}

void OpTipoModificador::mostrarPrecio() {
    QString value;
    if (rs() && rs()->isOpen() && !rs()->eof() && !rs()->bof())
        value = platform::displayText(rs()->value(QStringLiteral("Precio_Tipo_Modificador")));
    MskPrecio->setText(value.isEmpty() ? QString() : formatoPrecio(value));
}

void OpTipoModificador::Ligar_Campos(bool PbLigar) {
    RecordForm::Ligar_Campos(PbLigar);
    ligado_ = PbLigar;
    if (PbLigar) mostrarPrecio();
}

std::optional<QString> OpTipoModificador::precioSql() const { return decimalSql(Quitar_Formato(MskPrecio->text()), 4); }

bool OpTipoModificador::camposCompletos() {
    if (!Formas.Revisar_Campos_Obligatorios()) return false;
    if (MskPrecio->text().isEmpty()) return falta(MskPrecio, QStringLiteral("Precio"));
    return true;
}

bool OpTipoModificador::valoresValidos() {
    if (precioSql()) return true;
    platform::MsgBox(QStringLiteral("El precio no es un número válido"), platform::MsgButtons::Ok,
                     platform::MsgIcon::Exclamation);
    MskPrecio->setFocus();
    return false;
}

QString OpTipoModificador::asignaciones() {
    return QStringLiteral("Nombre_Tipo_Modificador=") + data::sqlText(TxtNombre->text()) +
           QStringLiteral(",Estado_Modificador=") + data::sqlText(TxtEstado->text()) +
           QStringLiteral(",Precio_Tipo_Modificador=") + precioSql().value_or(QStringLiteral("0"));
}

void OpTipoModificador::prepararEdicion(bool /*nuevo*/) { CmbEstado->setEnabled(true); }

void OpTipoModificador::antesDeInsertar() {
    if (const auto price = precioSql()) rs()->setValue(QStringLiteral("Precio_Tipo_Modificador"), *price);
}

bool OpTipoModificador::eventFilter(QObject* watched, QEvent* event) {
    if (watched == MskPrecio) {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            const QString text = key->text();
            if (!text.isEmpty()) {
                const QChar c = text.at(0);
                const bool wanted = (c >= u'0' && c <= u'9') || c == u'.';
                if (!wanted) return true;   // every other character, backspace included, is dropped
                if (MskPrecio->text().size() - MskPrecio->selectedText().size() >= kPrecioMaxTecleado) return true;
            }
        } else if (event->type() == QEvent::FocusIn) {
            // While it has the focus the box holds the plain number.
            if (!MskPrecio->isReadOnly()) MskPrecio->setText(Quitar_Formato(MskPrecio->text()));
        } else if (event->type() == QEvent::FocusOut) {
            const QString plain = Quitar_Formato(MskPrecio->text());
            if (plain.size() >= 16) {
                platform::MsgBox(QStringLiteral("El precio es demasiado grande"), platform::MsgButtons::Ok,
                                 platform::MsgIcon::Exclamation);
                MskPrecio->clear();
                MskPrecio->setFocus();
            } else if (!plain.isEmpty()) {
                MskPrecio->setText(formatoPrecio(plain));
            }
        }
    }
    return RecordForm::eventFilter(watched, event);
}

}  // namespace catalog
