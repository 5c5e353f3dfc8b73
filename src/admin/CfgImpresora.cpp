/*
 * Edits one row of Impresora on top of RecordForm. impresoraSettings adds a filter list whose
 * entries show the make and state letters as names through SQL CASE expressions. The constructor
 * fills three key lists (backup and redirect from the printers, the terminal from Terminal) and
 * two letter lists, each paired with a hidden box bound to its column. The port combo and its
 * hidden box txtPuerto are kept in step by two signal connections and by leer. asignaciones writes
 * the keys through each KeyCombo's sql(), and after a save guardarVinculos fills every empty
 * Redirigido in the table with that printer's own key.
 */
#include "admin/CfgImpresora.h"

#include "data/ClsAdo.h"
#include "data/Routines.h"
#include "forms/framework/Controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace admin {
using namespace forms;

namespace {

// The query returns the name first and the key second, and it fills both the backup and the
// redirect lists.
const QString kImpresoras = QStringLiteral("SELECT Nombre_Impresora,ID_Impresora FROM Impresora ORDER BY Nombre_Impresora");

RecordForm::Settings impresoraSettings() {
    RecordForm::Settings s;
    s.caption = QStringLiteral("Impresora");
    s.table = QStringLiteral("Impresora");
    s.keyColumn = QStringLiteral("ID_Impresora");
    s.newKey = NewKey::Database;
    s.duplicateText = QStringLiteral("Ya existe el nombre de la impresora");
    s.keepEditingOnFailedUpdate = true;
    // The labels of the lists name no column to search.
    s.findFromTextBoxOnly = true;
    s.filterTable = QStringLiteral("Impresora WHERE");
    // Each entry is a label, what the list selects and the stored column. For Modo and Estado the
    // second member is a CASE that turns the letter into a name while the third stays the raw
    // column, so a stored 'E' shows as Epson.
    s.filterFields = {
        {QStringLiteral("Id Impresora"), QStringLiteral("ID_Impresora"), QStringLiteral("ID_Impresora")},
        {QStringLiteral("Nombre"), QStringLiteral("Nombre_Impresora"), QStringLiteral("Nombre_Impresora")},
        {QStringLiteral("Puerto"), QStringLiteral("Puerto"), QStringLiteral("Puerto")},
        {QStringLiteral("Modo"),
         QStringLiteral("CASE Modo WHEN 'E' THEN 'Epson' WHEN 'C' THEN 'Citizen' WHEN 'S' THEN 'Star' END AS Modo"),
         QStringLiteral("Modo")},
        {QStringLiteral("Estado"),
         QStringLiteral("CASE Estado_Impresora WHEN 'A' THEN 'Activa' WHEN 'R' THEN 'Reparación' "
                        "WHEN 'D' THEN 'Descompuesta' WHEN 'V' THEN 'Virtual' WHEN 'L' THEN 'Virtual' "
                        "WHEN 'P' THEN 'Sin Papel' WHEN 'F' THEN 'Fuera de linea' WHEN 'N' THEN 'No activa' "
                        "END AS Estado"),
         QStringLiteral("Estado_Impresora")},
        {QStringLiteral("Comentario"), QStringLiteral("Comentario"), QStringLiteral("Comentario")},
        {QStringLiteral("ID_Terminal"), QStringLiteral("ID_Terminal"), QStringLiteral("ID_Terminal")},
        {QStringLiteral("Redirigido"), QStringLiteral("Redirigido"), QStringLiteral("Redirigido")},
    };
    return s;
}

}  // namespace

CfgImpresora::CfgImpresora(QWidget* parent) : RecordForm(impresoraSettings(), parent) {
    setObjectName(QStringLiteral("CfgImpresora"));
    auto* frame = new QGroupBox(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    auto* grid = new QGridLayout(frame);

    // crearListaClaves returns the visible list, the hidden key box and the KeyCombo pair. The
    // pair is kept in respaldo_ so that asignaciones can ask it for the key as SQL.
    const auto respaldo = crearListaClaves(QStringLiteral("cmbRespaldo"), QStringLiteral("txtRespaldo"), kImpresoras,
                                           QString());
    cmbRespaldo = respaldo.lista;
    txtRespaldo = respaldo.clave;
    respaldo_ = respaldo.par;
    const auto redirigido = crearListaClaves(QStringLiteral("cmbRedirigido"), QStringLiteral("txtRedirigido"),
                                             kImpresoras, QString());
    cmbRedirigido = redirigido.lista;
    txtRedirigido = redirigido.clave;
    redirigido_ = redirigido.par;
    cmbPuerto = new QComboBox(this);
    cmbPuerto->setObjectName(QStringLiteral("cmbPuerto"));
    cmbPuerto->setEditable(true);   // shows a stored port that is not in the list
    // The line is read-only and the list disabled, so the shown port changes only through
    // setEditText from txtPuerto. txtPuerto is the hidden box that is bound to Puerto and saved.
    cmbPuerto->lineEdit()->setReadOnly(true);
    cmbPuerto->addItems({QStringLiteral("COM1"), QStringLiteral("COM2"), QStringLiteral("COM3"),
                         QStringLiteral("COM4"), QStringLiteral("LPT1"), QStringLiteral("LPT2")});
    cmbPuerto->setEnabled(false);
    txtPuerto = crearTexto(QStringLiteral("txtPuerto"), QString(), 0, QString());
    txtPuerto->setVisible(false);
    const auto modo = crearListaCodigos(QStringLiteral("cmbModo"), QStringLiteral("txtModo"),
                                        {{QStringLiteral("C"), QStringLiteral("Citizen")},
                                         {QStringLiteral("E"), QStringLiteral("Epson")},
                                         {QStringLiteral("S"), QStringLiteral("Star")}},
                                        QString());
    cmbModo = modo.lista;
    txtModo = modo.codigo;
    const auto terminal = crearListaClaves(QStringLiteral("cmbTerminal"), QStringLiteral("txtTerminal"),
                                           QStringLiteral("SELECT Nombre_Terminal,ID_Terminal FROM Terminal "
                                                          "ORDER BY Nombre_Terminal"),
                                           QString());
    cmbTerminal = terminal.lista;
    txtTerminal = terminal.clave;
    terminal_ = terminal.par;
    TxtNombre = crearTexto(QStringLiteral("TxtNombre"), QStringLiteral("NoVacioMayusculas"), 25,
                           QStringLiteral("Nombre de la impresora"));
    // A stored "L" shows as "Virtual" too; choosing "Virtual" writes "V".
    const auto estado = crearListaCodigos(QStringLiteral("cmbEstado"), QStringLiteral("txtEstado"),
                                          {{QStringLiteral("A"), QStringLiteral("Activa")},
                                           {QStringLiteral("R"), QStringLiteral("Reparación")},
                                           {QStringLiteral("D"), QStringLiteral("Descompuesta")},
                                           {QStringLiteral("V"), QStringLiteral("Virtual")},
                                           {QStringLiteral("P"), QStringLiteral("Sin Papel")},
                                           {QStringLiteral("F"), QStringLiteral("Fuera de linea")},
                                           {QStringLiteral("N"), QStringLiteral("Inactiva")},
                                           {QStringLiteral("L"), QStringLiteral("Virtual")}},
                                          QStringLiteral("Indica el estado de la impresora"));
    cmbEstado = estado.lista;
    txtEstado = estado.codigo;
    // Tagging the five lists NoVacio, as TxtNombre is tagged NoVacioMayusculas, puts each one in
    // the required-field walk that camposCompletos runs through
    // Formas.Revisar_Campos_Obligatorios.
    for (QComboBox* lista : {cmbRespaldo, cmbRedirigido, cmbModo, cmbTerminal, cmbEstado})
        setTag(lista, QStringLiteral("NoVacio"));
    crearTxtId(QStringLiteral("Identificador de la impresora"));
    chkEsDeCheques = crearCasilla(QStringLiteral("chkEsDeCheques"), QStringLiteral("Es de cheques"), QString());
    txtComentario = crearTexto(QStringLiteral("txtComentario"), QString(), 255, QString());

    // A chosen entry is copied into the bound txtPuerto. An empty entry leaves the stored port as
    // it was.
    connect(cmbPuerto, &QComboBox::activated, this, [this] {
        if (!cmbPuerto->currentText().isEmpty()) txtPuerto->setText(cmbPuerto->currentText());
    });
    // This is the reverse link: any change to txtPuerto, whether loaded or copied from the list,
    // is shown in the list's line.
    connect(txtPuerto, &QLineEdit::textChanged, this, [this](const QString& puerto) { cmbPuerto->setEditText(puerto); });

    // Listed in the window's control order (the required-field walk's order: the make, the
    // terminal, then the name), each at its row on screen.
    const struct {
        int row;
        const char* name;
        const char* caption;
        const char* forControl;
        QWidget* control;
    } filas[] = {
        {7, "Label8", "Respaldo:", "", cmbRespaldo},
        {6, "Label7", "Redirigido:", "", cmbRedirigido},
        {4, "Label5", "Puerto:", "txtPuerto", cmbPuerto},
        {5, "Label6", "Modo:", "cmbModo", cmbModo},
        {3, "Label4", "Terminal:", "cmbTerminal", cmbTerminal},
        {1, "Label2", "Nombre:", "TxtNombre", TxtNombre},
        {2, "Label3", "Estado:", "", cmbEstado},
        {0, "Label1", "Id Impresora:", "txtId", txtId},
        {8, "Label9", "Comentario:", "txtComentario", txtComentario},
    };
    // Placement comes from f.row, not from the array's order. For example, cmbRespaldo is first in
    // the array yet lands on row 7, and the id box is eighth yet lands on row 0. Each label is
    // tied to the control named in forControl, and three labels have none.
    for (const auto& f : filas) {
        grid->addWidget(f.control, f.row, 1);
        grid->addWidget(crearEtiqueta(QString::fromLatin1(f.name), QString::fromUtf8(f.caption),
                                      QString::fromLatin1(f.forControl)),
                        f.row, 0);
    }
    // Rows 0 to 8 hold the listed controls. The check box takes row 9 across both columns, and the
    // six hidden boxes all share the cell at row 10, column 1.
    int row = 9;
    grid->addWidget(chkEsDeCheques, row++, 0, 1, 2, Qt::AlignLeft);
    for (QLineEdit* oculto : {txtEstado, txtTerminal, txtPuerto, txtModo, txtRedirigido, txtRespaldo})
        grid->addWidget(oculto, row, 1);
    txtId->setMaximumWidth(90);
    TxtNombre->setMinimumWidth(260);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    bindField(txtPuerto, QStringLiteral("Puerto"));
    bindField(txtRespaldo, QStringLiteral("Id_Impresora_Respaldo"));
    bindField(txtComentario, QStringLiteral("Comentario"));
    bindField(txtTerminal, QStringLiteral("ID_Terminal"));
    bindField(txtRedirigido, QStringLiteral("Redirigido"));
    bindField(txtModo, QStringLiteral("Modo"));
    bindField(txtId, QStringLiteral("ID_Impresora"));
    bindField(TxtNombre, QStringLiteral("Nombre_Impresora"));
    bindField(txtEstado, QStringLiteral("Estado_Impresora"));
    bindField(chkEsDeCheques, QStringLiteral("EsDeCheques"));
}

// A failed base load returns false before the combo is touched. textChanged does not fire when the
// loaded port equals the text already in txtPuerto, so this copy makes the combo show the loaded
// port in every case.
bool CfgImpresora::leer() {
    if (!RecordForm::leer()) return false;
    cmbPuerto->setEditText(txtPuerto->text());
    return true;
}

bool CfgImpresora::camposCompletos() { return Formas.Revisar_Campos_Obligatorios(); }

// Text and letters go through sqlText. The terminal, redirect and backup keys come from their
// KeyCombo pairs, and the cheque flag comes from banderaSql.
QString CfgImpresora::asignaciones() {
    using data::sqlText;
    return QStringLiteral("Nombre_Impresora=") + sqlText(TxtNombre->text()) + QStringLiteral(",Puerto=") +
           sqlText(txtPuerto->text()) + QStringLiteral(",Modo=") + sqlText(txtModo->text()) +
           QStringLiteral(",Estado_Impresora=") + sqlText(txtEstado->text()) + QStringLiteral(",Comentario=") +
           sqlText(txtComentario->text()) + QStringLiteral(",ID_Terminal=") + terminal_->sql() +
           QStringLiteral(",Redirigido=") + redirigido_->sql() + QStringLiteral(",EsDeCheques=") +
           banderaSql(chkEsDeCheques) + QStringLiteral(",Id_Impresora_Respaldo=") + respaldo_->sql();
}

// The update covers the whole table, not only the saved row, and the key and new-record arguments
// are unused. If the update fails, deshacerGuardado is called on the save just made.
void CfgImpresora::guardarVinculos(qint32 /*clave*/, bool /*nuevo*/) {
    // Every printer without a redirect target takes its own output.
    if (!data::Acceso_Datos().Modificar(nullptr, QStringLiteral("Impresora"), QStringLiteral("Redirigido=ID_Impresora"),
                                        QStringLiteral("Redirigido IS NULL"), false))
        deshacerGuardado();
}

}  // namespace admin
