/*
 * Edits one row of Terminal on top of RecordForm. The constructor builds the name, address, menu
 * key list, state letter list and the two server flags, and binds each one to its column.
 * valoresValidos checks the name with the terminal-name rules and the address only when it is
 * filled, then settles the server flag. If another terminal holds that flag, the user either moves
 * it, which stores that terminal's key in servidorAnterior_, or unchecks it here. After the save,
 * guardarVinculos clears the flag on the stored key, so it relies on valoresValidos having run for
 * the same save.
 */
#include "admin/CfgTerminal.h"

#include "data/ClsAdo.h"
#include "data/Routines.h"
#include "data/TerminalNames.h"
#include "forms/framework/Clstxt_valida.h"
#include "platform/MessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace admin {
using namespace forms;
using platform::MsgBox;

namespace {
RecordForm::Settings terminalSettings() {
    RecordForm::Settings s;
    s.caption = QStringLiteral("Terminales");
    s.table = QStringLiteral("Terminal");
    s.keyColumn = QStringLiteral("ID_Terminal");
    s.newKey = NewKey::Database;
    s.duplicateText = QStringLiteral("Ya existe la terminal");
    s.keepEditingOnFailedUpdate = true;
    s.filterTable = QStringLiteral("Terminal WHERE");
    // The four filter entries select the raw columns, so the state shows as its stored letter.
    s.filterFields = {
        {QStringLiteral("Id Terminal"), QStringLiteral("ID_Terminal"), QStringLiteral("ID_Terminal")},
        {QStringLiteral("Nombre"), QStringLiteral("Nombre_Terminal"), QStringLiteral("Nombre_Terminal")},
        {QStringLiteral("IP"), QStringLiteral("Direccion_IP"), QStringLiteral("Direccion_IP")},
        {QStringLiteral("Estado"), QStringLiteral("Estado_Terminal"), QStringLiteral("Estado_Terminal")},
    };
    return s;
}
}  // namespace

CfgTerminal::CfgTerminal(QWidget* parent) : RecordForm(terminalSettings(), parent) {
    setObjectName(QStringLiteral("CfgTerminal"));
    auto* frame = new QGroupBox(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    auto* grid = new QGridLayout(frame);
    auto* label1 = crearEtiqueta(QStringLiteral("Label1"), QStringLiteral("Id Terminal:"), QStringLiteral("txtId"));
    crearTxtId(QStringLiteral("Identificador de la terminal"));
    auto* label2 = crearEtiqueta(QStringLiteral("Label2"), QStringLiteral("Nombre:"), QStringLiteral("TxtNombre"));
    TxtNombre = crearTexto(QStringLiteral("TxtNombre"), QStringLiteral("NoVacioMayusculas"), 25, QString());
    auto* label3 = crearEtiqueta(QStringLiteral("Label3"), QStringLiteral("I.P."), QString());
    MskIP = crearTexto(QStringLiteral("MskIP"), QStringLiteral("IP"), 15, QString());
    auto* label4 = crearEtiqueta(QStringLiteral("Label4"), QStringLiteral("Menú:"), QString());
    const auto menu = crearListaClaves(QStringLiteral("CmbMenu"), QStringLiteral("TxtMenu"),
                                       QStringLiteral("SELECT Nombre_Menu,ID_Menu FROM Menu ORDER BY Nombre_Menu"),
                                       QString());
    CmbMenu = menu.lista;
    TxtMenu = menu.clave;
    menu_ = menu.par;
    auto* label5 = crearEtiqueta(QStringLiteral("Label5"), QStringLiteral("Estado:"), QString());
    const auto estado = crearListaCodigos(QStringLiteral("cmbEstado"), QStringLiteral("txtEstado"),
                                          {{QStringLiteral("A"), QStringLiteral("Activo")},
                                           {QStringLiteral("D"), QStringLiteral("Descompuesta")},
                                           {QStringLiteral("R"), QStringLiteral("Reparación")}},
                                          QString());
    cmbEstado = estado.lista;
    txtEstado = estado.codigo;
    chkServidor = crearCasilla(QStringLiteral("chkServidor"), QStringLiteral("Servidor"), QString());
    chkServidorBack = crearCasilla(QStringLiteral("chkServidorBack"), QStringLiteral("Puede ser servidor"), QString());

    // Rows 0 to 6 are visible. The hidden menu key and state letter boxes share row 7, column 1.
    grid->addWidget(label1, 0, 0);
    grid->addWidget(txtId, 0, 1, Qt::AlignLeft);
    grid->addWidget(label2, 1, 0);
    grid->addWidget(TxtNombre, 1, 1);
    grid->addWidget(label3, 2, 0);
    grid->addWidget(MskIP, 2, 1, Qt::AlignLeft);
    grid->addWidget(label4, 3, 0);
    grid->addWidget(CmbMenu, 3, 1);
    grid->addWidget(label5, 4, 0);
    grid->addWidget(cmbEstado, 4, 1);
    grid->addWidget(chkServidor, 5, 0, 1, 2, Qt::AlignLeft);
    grid->addWidget(chkServidorBack, 6, 0, 1, 2, Qt::AlignLeft);
    grid->addWidget(TxtMenu, 7, 1);
    grid->addWidget(txtEstado, 7, 1);
    txtId->setMaximumWidth(90);
    TxtNombre->setMinimumWidth(220);
    MskIP->setFixedWidth(130);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    bindField(txtId, QStringLiteral("ID_Terminal"));
    bindField(TxtNombre, QStringLiteral("Nombre_Terminal"));
    bindField(TxtMenu, QStringLiteral("ID_Menu"));
    bindField(txtEstado, QStringLiteral("Estado_Terminal"));
    bindField(chkServidor, QStringLiteral("Servidor"));
    bindField(chkServidorBack, QStringLiteral("Servidor_Backup"));
    bindField(MskIP, QStringLiteral("Direccion_IP"));
}

bool CfgTerminal::camposCompletos() {
    if (TxtNombre->text().isEmpty()) return falta(TxtNombre, QStringLiteral("Nombre"));
    // A currentIndex below 0 means no menu is chosen, so a terminal cannot be saved without a
    // menu.
    if (CmbMenu->currentIndex() < 0) return falta(CmbMenu, QStringLiteral("Menu"));
    return true;
}

bool CfgTerminal::valoresValidos() {
    // The end of day reaches the terminal's share under this name.
    if (!data::isValidTerminalName(TxtNombre->text()))
        return advertir(TxtNombre, data::invalidTerminalNameMessage(TxtNombre->text()));
    // A blank address passes. Only a filled address is checked with Clstxt_valida::ipValida.
    if (!MskIP->text().isEmpty() && !Clstxt_valida::ipValida(MskIP->text()))
        return advertir(MskIP, QStringLiteral("La dirección IP es incorrecta"));

    // The server flag: another terminal that holds it gives it up in this save, or this one
    // is saved without it.
    servidorAnterior_.reset();
    // servidorAnterior_ was reset just above, so a terminal picked in an earlier save is never
    // cleared by this one. Without the server flag there is nothing to settle.
    if (!chkServidor->isChecked()) return true;
    // A new record has no key yet, so the query binds 0 and leaves out only a terminal whose key
    // is 0.
    const auto propia = nuevoRegistro() ? std::nullopt : claveActual();
    std::optional<qint32> id;
    QString nombre;
    try {
        // Rows are ordered by key and only the first is read. With terminals 3 and 8 flagged while
        // saving 5, the question names 3, and only 3 would be cleared.
        QSqlQuery q = data::Acceso_Datos().Conexion().select(
            QStringLiteral("SELECT ID_Terminal,Nombre_Terminal FROM Terminal WHERE Servidor=1 AND ID_Terminal<>? "
                           "ORDER BY ID_Terminal"),
            {propia.value_or(0)});
        // No other terminal holds the flag, so this one keeps it without a question.
        if (!q.next()) return true;
        id = q.value(0).toInt();
        nombre = q.value(1).toString();
    } catch (const centraldb::DbException& e) {
        // A failed query is reported through Maneja_Error and stops the save.
        data::Acceso_Datos().Maneja_Error(e.error());
        return false;
    }
    // Either answer lets the save go on. Yes keeps the flag here and marks the other terminal to
    // lose it; No saves this terminal without the flag.
    if (MsgBox(nombre + QStringLiteral(" esta marcado como servidor,¿Desea cambiar el servidor?"),
               platform::MsgButtons::YesNo, platform::MsgIcon::Question) == platform::MsgAnswer::Yes)
        servidorAnterior_ = id;
    else
        chkServidor->setChecked(false);
    return true;
}

QString CfgTerminal::asignaciones() {
    using data::sqlText;
    return QStringLiteral("Nombre_Terminal=") + sqlText(TxtNombre->text()) + QStringLiteral(",ID_Menu=") +
           menu_->sql() + QStringLiteral(",Direccion_IP=") + sqlText(MskIP->text()) +
           QStringLiteral(",Estado_Terminal=") + sqlText(txtEstado->text()) + QStringLiteral(",Servidor=") +
           banderaSql(chkServidor) + QStringLiteral(",Servidor_Backup=") + banderaSql(chkServidorBack);
}

void CfgTerminal::prepararNuevo() {
    // A new terminal starts with a blank address and the state letter A in the hidden box.
    MskIP->clear();
    txtEstado->setText(QStringLiteral("A"));   // "Activo"
}

void CfgTerminal::guardarVinculos(qint32 /*clave*/, bool /*nuevo*/) {
    // Only the key noted by valoresValidos is cleared. A failed update calls deshacerGuardado on
    // the save just made.
    if (!servidorAnterior_) return;
    if (!data::Acceso_Datos().Modificar(nullptr, QStringLiteral("Terminal"), QStringLiteral("Servidor=0"),
                                        QStringLiteral("ID_Terminal=") + QString::number(*servidorAnterior_), false))
        deshacerGuardado();
}

}  // namespace admin
