/*
 * Edits the site's parameters, each one a row of Parametros picked by its key, through a fixed
 * sheet of boxes plus a company list. cargar reads every value with retries and records each row
 * as shown; BotonNuevoModificar reads again and enables the boxes; BotonAceptar checks the changed
 * boxes and calls guardar. guardar writes only the values the person changed, in one transaction.
 * If another station changed one of those values since the read, guardar undoes the transaction,
 * warns the person and reloads the sheet with their changes laid over it. Window events drive the
 * toolbar, the Edit menu and the keys F6, F5, Esc and F12.
 */
#include "admin/cfgParametros.h"
#include "centraldb/FieldValues.h"
#include "forms/framework/Lecturas.h"

#include "data/ClsAdo.h"
#include "data/Routines.h"
#include "data/SiteParameters.h"
#include "data/TerminalNames.h"
#include "forms/framework/Controls.h"
#include "forms/framework/DigitsBox.h"
#include "forms/framework/MainWindowPort.h"
#include "forms/framework/RecordForm.h"
#include "platform/MessageBox.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QFormLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <functional>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace admin {

using forms::RecordForm;
using platform::MsgBox;
using platform::MsgButtons;
using platform::MsgIcon;

namespace {

// The company is not among the boxes: its value is a CveEmpresa of Empresas, shown through
// cmbEmpresa and written by asignacionEmpresa.
const QString kCompania = QStringLiteral("CVEEMPRESA");
const QString kTabla = QStringLiteral("Parametros");
// Each parameter is one row of Parametros, chosen by its key quoted through data::sqlText.
QString condicion(const QString& key) { return QStringLiteral("ID_Parametro=") + data::sqlText(key); }

// The sheet's boxes are disabled in browse, not locked.
QLineEdit* caja(QWidget* parent, const QString& name, int limit) {
    QLineEdit* box = forms::crearTexto(parent, name, QString(), limit, QString());
    box->setReadOnly(false);
    return box;
}

QComboBox* lista(QWidget* parent, const QString& name) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->setEditable(false);
    combo->setMinimumWidth(200);
    return combo;
}

// A whole number of digits only, or nothing.
std::optional<qint64> entero(const QString& text) {
    // At most 18 digits, so every accepted text fits a qint64, since 999999999999999999 is below
    // 2^63−1. Surrounding spaces are trimmed first, so " 42 " gives 42, while "-4", "4.5" and a
    // 19-digit text give nothing.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,18}$"));
    if (!digits.match(text.trimmed()).hasMatch()) return std::nullopt;
    return text.trimmed().toLongLong();
}

}  // namespace

cfgParametros::cfgParametros(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("cfgParametros"));
    setWindowTitle(QStringLiteral("Parametros"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Key preview: the window takes the focus itself while its boxes are disabled, so that F6, F5
    // and Esc reach it; a fixed border, with no minimise or maximise box.
    setFocusPolicy(Qt::StrongFocus);
    forms::setFixedBorder(this);

    auto* general = new QGroupBox(this);
    general->setObjectName(QStringLiteral("Frame1"));
    auto* terminales = new QGroupBox(this);
    terminales->setObjectName(QStringLiteral("Frame2"));
    auto* sucursal = new QGroupBox(QStringLiteral("Datos de la Sucursal"), this);
    sucursal->setObjectName(QStringLiteral("Frame3"));
    auto* formGeneral = new QFormLayout(general);
    auto* formTerminales = new QFormLayout(terminales);
    auto* formSucursal = new QFormLayout(sucursal);

    txtFecha = caja(general, QStringLiteral("txtFecha"), 8);
    txtBDTerm = caja(general, QStringLiteral("txtBDTerm"), 50);
    txtTerminal = caja(general, QStringLiteral("txtTerminal"), 2);
    cmbEmpresa = lista(general, QStringLiteral("cmbEmpresa"));
    txtImp = caja(terminales, QStringLiteral("txtImp"), 50);
    txtTiempos = caja(terminales, QStringLiteral("txtTiempos"), 50);
    txtFolio = caja(terminales, QStringLiteral("txtFolio"), 50);
    txtProp = caja(terminales, QStringLiteral("txtProp"), 2);
    cmbFont = lista(terminales, QStringLiteral("cmbFont"));
    // cargar picks the item whose text equals the stored FONTSIZE_COM; a stored value other than
    // 1, 2 or 3 leaves the list with no selection.
    cmbFont->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    cmbFont->setMinimumWidth(60);
    txtSucursal = caja(sucursal, QStringLiteral("txtSucursal"), 0);
    txtCalle = caja(sucursal, QStringLiteral("txtCalle"), 33);
    txtCalle2 = caja(sucursal, QStringLiteral("txtCalle2"), 33);
    txtColonia = caja(sucursal, QStringLiteral("txtColonia"), 30);
    // A digits box of five; when it was changed, forms::digitosCompletos checks it before the
    // save.
    mskCP = forms::crearCajaDigitos(sucursal, QStringLiteral("mskCP"), 5);
    txtDelegacion = caja(sucursal, QStringLiteral("txtDelegacion"), 30);
    txtCiudad = caja(sucursal, QStringLiteral("txtCiudad"), 30);
    txtRFC = caja(sucursal, QStringLiteral("txtRFC"), 30);
    txtSerie = caja(sucursal, QStringLiteral("txtSerie"), 30);

    formGeneral->addRow(QStringLiteral("Fecha de Trabajo:"), txtFecha);
    formGeneral->addRow(QStringLiteral("Dir. BD Term:"), txtBDTerm);
    formGeneral->addRow(QStringLiteral("Terminal local:"), txtTerminal);
    formGeneral->addRow(QStringLiteral("Empresa:"), cmbEmpresa);
    formTerminales->addRow(QStringLiteral("No. Impresiones:"), txtImp);
    formTerminales->addRow(QStringLiteral("No. Tiempos:"), txtTiempos);
    formTerminales->addRow(QStringLiteral("No. Folio:"), txtFolio);
    formTerminales->addRow(QStringLiteral("Porcentaje Propina Repartida:"), txtProp);
    formTerminales->addRow(QStringLiteral("Tamaño de letra en Comandas:"), cmbFont);
    formSucursal->addRow(QStringLiteral("Sucursal:"), txtSucursal);
    formSucursal->addRow(QStringLiteral("Dirección 1:"), txtCalle);
    formSucursal->addRow(QStringLiteral("Dirección 2:"), txtCalle2);
    formSucursal->addRow(QStringLiteral("Dirección 3:"), txtColonia);
    formSucursal->addRow(QStringLiteral("C.P.:"), mskCP);
    formSucursal->addRow(QStringLiteral("Delegación"), txtDelegacion);
    formSucursal->addRow(QStringLiteral("Edo. y ciudad:"), txtCiudad);
    formSucursal->addRow(QStringLiteral("R.F.C.:"), txtRFC);
    formSucursal->addRow(QStringLiteral("Serie:"), txtSerie);
    txtFecha->setFixedWidth(90);
    txtTerminal->setFixedWidth(40);
    txtProp->setFixedWidth(40);
    mskCP->setFixedWidth(70);
    txtBDTerm->setMinimumWidth(260);
    txtSucursal->setMinimumWidth(260);

    auto* columnas = new QHBoxLayout;
    auto* izquierda = new QVBoxLayout;
    izquierda->addWidget(general);
    izquierda->addWidget(terminales);
    izquierda->addStretch(1);
    columnas->addLayout(izquierda);
    columnas->addWidget(sucursal);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columnas);
    // The window takes the size its layout asks for and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Each entry gives the key, its box, the form that decides how the value is read, written and
    // checked, and the caption used in messages. Plain text entries have no caption because they
    // are never checked. The order matters: cargar and guardar index the values, rows and changed
    // entries by position in claves_.
    const auto T = Forma::Texto, N = Forma::Numero;
    claves_ = {
        {QStringLiteral("DIRTERMBD"), txtBDTerm, Forma::Carpeta, QStringLiteral("Dir. BD Term"), {}, {}},
        {QStringLiteral("FECHA_TRABAJO"), txtFecha, Forma::Fecha, QStringLiteral("Fecha de Trabajo"), {}, {}},
        {QStringLiteral("TERMINAL"), txtTerminal, N, QStringLiteral("Terminal local"), {}, {}},
        {QStringLiteral("SUCURSAL"), txtSucursal, T, {}, {}, {}},
        {QStringLiteral("DIRECCIONCALLE"), txtCalle, T, {}, {}, {}},
        {QStringLiteral("DIRECCIONCALLE2"), txtCalle2, T, {}, {}, {}},
        {QStringLiteral("DIRECCIONCOL"), txtColonia, T, {}, {}, {}},
        {QStringLiteral("DIRECCIONCP"), mskCP, Forma::Digitos, QStringLiteral("C.P."), {}, {}},
        {QStringLiteral("DIRECCIONDEL"), txtDelegacion, T, {}, {}, {}},
        {QStringLiteral("DIRECCIONEYC"), txtCiudad, T, {}, {}, {}},
        {QStringLiteral("RFC"), txtRFC, T, {}, {}, {}},
        {QStringLiteral("SERIE"), txtSerie, T, {}, {}, {}},
        {QStringLiteral("FOLIOCOMANDA"), txtFolio, N, QStringLiteral("No. Folio"), {}, {}},
        {QStringLiteral("NUM_IMPRESIONES"), txtImp, N, QStringLiteral("No. Impresiones"), {}, {}},
        {QStringLiteral("NUM_TIEMPOS"), txtTiempos, N, QStringLiteral("No. Tiempos"), {}, {}},
        {QStringLiteral("PORPROPINA"), txtProp, N, QStringLiteral("Porcentaje Propina Repartida"), {}, {}},
    };

    // The three frames that cargar marks as not read when a read fails.
    hojas_ = {general, terminales, sucursal};
    habilitar(false);
    // habilitar never touches the font list, so it is disabled here on its own and stays so in
    // editing.
    cmbFont->setEnabled(false);

    // Deactivation and unloading share one handler, and both give the toolbar and menu commands
    // back.
    connect(&eventos_, &forms::WindowEvents::activated, this, &cfgParametros::activar);
    connect(&eventos_, &forms::WindowEvents::deactivated, this, &cfgParametros::desactivar);
    connect(&eventos_, &forms::WindowEvents::unloading, this, &cfgParametros::desactivar);
    connect(&eventos_, &forms::WindowEvents::keyPressed, this, &cfgParametros::tecla);
    eventos_.attach(this);
}

void cfgParametros::cargar() {
    // Nothing can be changed on a sheet not read; a Reintentar that opens the connection again
    // reads it again. The boxes show the values only once every one was read: a sheet not read
    // says so over its frames (never empty boxes shown as the values), and refuses F5.
    QStringList valores;
    QList<forms::Renglon> renglones;
    std::optional<forms::Renglon> empresa;
    QString fuente;
    // The lambda runs again on each retry, so it first clears what a failed attempt collected.
    // leido_ holds whether some attempt completed.
    leido_ = forms::leerConReintento(
        [&] {
            valores.clear();
            renglones.clear();
            for (const Clave& c : claves_) {
                // Number parameters are read through parameterNumber; every other form is read as
                // text.
                valores << (c.forma == Forma::Numero ? data::parameterNumber(c.key) : data::parameterText(c.key));
                // A key with no row is recorded as an empty row.
                renglones << forms::leerRenglon(kTabla, condicion(c.key), false).value_or(forms::Renglon());
            }
            empresa = forms::leerRenglon(kTabla, condicion(kCompania), false);
            fuente = data::parameterNumber(QStringLiteral("FONTSIZE_COM"));
            cmbEmpresa->clear();
            data::Llena_Combo(cmbEmpresa,
                              QStringLiteral("SELECT NombreCorto,CveEmpresa FROM Empresas ORDER BY NombreCorto"));
            // This local shadows the row read above: it is the stored company key. A key that is
            // absent or not found in Empresas leaves the list with no selection, because findData
            // returns -1.
            const auto empresa = data::parameterInteger(kCompania);
            cmbEmpresa->setCurrentIndex(empresa ? cmbEmpresa->findData(int(*empresa)) : -1);
        },
        windowTitle());
    apertura_ = data::Acceso_Datos().Conexion().openings();
    for (QWidget* hoja : hojas_) forms::marcarNoLeida(hoja, !leido_);
    if (!leido_) return;
    for (int i = 0; i < claves_.size(); ++i) {
        Clave& c = claves_[i];
        c.box->setText(valores.at(i));
        c.cargado = c.box->text();   // as the box shows it (a masked box may show less)
        // The stored row and the assignment the box now gives are recorded together. guardar later
        // uses them to tell which columns the person changed (cambiadas) and which ones
        // mostrado.ajenas reports.
        c.mostrado.mostrar(renglones.at(i), asignacion(c));
    }
    empresa_.mostrar(empresa.value_or(forms::Renglon()), asignacionEmpresa());
    cmbFont->setCurrentIndex(cmbFont->findText(fuente));
}

// Every form except Numero is written to Valor_Cad as typed. Numbers go to Valor_Num, where an
// empty box or a text that entero refuses becomes NULL: "15" gives Valor_Num=15, and "" gives
// Valor_Num=NULL.
QString cfgParametros::asignacion(const Clave& c) {
    const QString text = c.box->text();
    if (c.forma != Forma::Numero) return QStringLiteral("Valor_Cad=") + data::sqlText(text);
    const auto n = text.isEmpty() ? std::nullopt : entero(text);
    return QStringLiteral("Valor_Num=") + (n ? QString::number(*n) : QStringLiteral("NULL"));
}

// With no company selected, NULL is written.
QString cfgParametros::asignacionEmpresa() const {
    return QStringLiteral("Valor_Num=") + (cmbEmpresa->currentIndex() >= 0
                                               ? QString::number(cmbEmpresa->currentData().toInt())
                                               : QStringLiteral("NULL"));
}

void cfgParametros::habilitar(bool editando) {
    for (const Clave& c : claves_) c.box->setEnabled(editando);
    cmbEmpresa->setEnabled(editando);
}

// --- Commands --------------------------------------------------------------------------------

void cfgParametros::BotonNuevoModificar(bool /*PbNuevo*/) {
    // What could not be read at the load, or was read on a connection since lost, is read first.
    // The values as stored now are edited, not those read earlier.
    if (editando_) return;
    cargar();
    if (!leido_) return;
    // The editing flag is set only after a complete read; a failed read leaves the window
    // browsing.
    editando_ = true;
    habilitar(true);
    // The keyboard goes to the first value, unless the person is in one already (until now the
    // window itself had it, its values disabled).
    const QWidget* focus = QApplication::focusWidget();
    if (!focus || focus == this || !isAncestorOf(focus) || !focus->isEnabled()) txtFecha->setFocus(Qt::OtherFocusReason);
    mostrarEstado();
}

// A refusal returns whatever RecordForm::advertir returns for the box and its message. Text is
// always accepted.
bool cfgParametros::valorValido(const Clave& c) const {
    const QString text = c.box->text();
    switch (c.forma) {
    case Forma::Texto:
        return true;
    case Forma::Numero:
        if (text.isEmpty() || entero(text)) return true;
        return RecordForm::advertir(c.box, QStringLiteral("El campo %1 debe ser un número entero").arg(c.caption));
    case Forma::Fecha: {
        static const QRegularExpression eight(QStringLiteral("^[0-9]{8}$"));
        // Exactly eight digits read as day, month and four-digit year, and the date must exist.
        // 29022024 passes, while 30022024 and 2902024 fail.
        if (eight.match(text).hasMatch() && QDate::fromString(text, QStringLiteral("ddMMyyyy")).isValid()) return true;
        return RecordForm::advertir(c.box, QStringLiteral("La fecha de trabajo debe ser una fecha válida con la "
                                                          "forma ddmmaaaa (día, mes y año de cuatro cifras)"));
    }
    case Forma::Carpeta:
        // The folder is accepted when data::terminalFolder takes it; otherwise
        // data::invalidTerminalFolderMessage explains why.
        if (data::terminalFolder(text)) return true;
        return RecordForm::advertir(c.box, data::invalidTerminalFolderMessage(text));
    case Forma::Digitos:
        return forms::digitosCompletos(c.box, c.caption);
    }
    return true;
}

bool cfgParametros::guardar() {
    data::ClsAdo& ado = data::Acceso_Datos();
    // The connection's opening count before the transaction goes to forms::guardadoPerdido on
    // every failure path below.
    const int apertura = ado.Conexion().openings();
    if (!ado.Inicia_Transaccion()) {   // refused or lost (said): nothing written, the values stay as typed
        forms::guardadoPerdido(this, apertura);
        return false;
    }
    // Every failure ends here. A missing row is named by its key, then the transaction is
    // cancelled, guardadoPerdido is told, and the control takes the focus. It returns false so
    // that callers can return its result directly.
    auto falla = [&](QWidget* control, data::ParameterWrite result, const QString& key) {
        if (result == data::ParameterWrite::NoRow)
            MsgBox(data::missingParameterMessage(key), MsgButtons::Ok, MsgIcon::Exclamation);
        ado.Cancela_Transaccion();
        forms::guardadoPerdido(this, apertura);
        control->setFocus();
        return false;
    };
    // Only the values the person changed are written, each while it is still stored as the sheet
    // showed it; another station's change of any other value stays as stored.
    QStringList campos;
    QList<int> suyas;
    // For one parameter row: with nothing changed since it was shown, it does nothing. Otherwise
    // it reads the row again and lists each column that mostrado.ajenas reports, using the
    // control's caption and the stored value as the window would show it. The write happens only
    // while no conflict has been listed.
    const auto ajeno = [&](forms::RenglonMostrado& mostrado, const QString& key, const QString& asignacion,
                           QWidget* control, const std::function<QString(const QVariant&)>& comoSeMuestra,
                           bool* cambiado) {
        QStringList columnas;
        const QString cambios = mostrado.cambiadas(asignacion, &columnas);
        *cambiado = !cambios.isEmpty();
        if (cambios.isEmpty()) return true;
        const auto ahora = forms::leerRenglon(kTabla, condicion(key), true);
        if (!ahora) return falla(control, data::ParameterWrite::NoRow, key);
        for (const QString& columna : mostrado.ajenas(*ahora, columnas))
            campos << forms::leyendaDe(this, control) + QStringLiteral(": ") +
                          comoSeMuestra(ahora->value(columna.toLower()));
        if (!campos.isEmpty()) return true;   // refused below: the rest only checked
        int rows = 0;
        if (!ado.Modificar(nullptr, kTabla, cambios, condicion(key), false, &rows))
            return falla(control, data::ParameterWrite::Failed, key);
        // Zero rows updated is treated as a missing row.
        return rows > 0 || falla(control, data::ParameterWrite::NoRow, key);
    };
    try {
        for (int i = 0; i < claves_.size(); ++i) {
            Clave& c = claves_[i];
            bool cambiado = false;
            const auto texto = [&c](const QVariant& v) { return centraldb::displayText(v); };
            if (!ajeno(c.mostrado, c.key, asignacion(c), c.box, texto, &cambiado)) return false;
            // The positions of the person's own changes are kept, so that their typed text can be
            // laid again over a reload.
            if (cambiado) suyas << i;
        }
        bool empresaCambiada = false;
        // A conflicting company is shown by its name from the list, or as the raw value when the
        // list has no such key.
        const auto empresa = [this](const QVariant& v) {
            const int at = cmbEmpresa->findData(v.toInt());
            return at >= 0 ? cmbEmpresa->itemText(at) : centraldb::displayText(v);
        };
        if (!ajeno(empresa_, kCompania, asignacionEmpresa(), cmbEmpresa, empresa, &empresaCambiada)) return false;
        // The conflicts are gathered over all rows before refusing, so one warning lists every one
        // of them.
        if (!campos.isEmpty()) {
            ado.Cancela_Transaccion();
            forms::avisarCambiosAjenos(windowTitle(), campos, {});
            // The sheet as stored now, the person's changes over it.
            QList<QString> tecleado;
            for (const Clave& c : claves_) tecleado << c.box->text();
            const int elegida = cmbEmpresa->currentIndex();
            // cargar resets every box and its loaded text to the stored values. Only the boxes the
            // person changed get their typed text back, so every other box shows what is stored
            // now.
            cargar();
            for (int i : suyas) claves_[i].box->setText(tecleado.at(i));
            if (empresaCambiada) cmbEmpresa->setCurrentIndex(elegida);
            return false;
        }
    } catch (const centraldb::DbException& e) {
        ado.Maneja_Error(e.error());
        ado.Cancela_Transaccion();
        forms::guardadoPerdido(this, apertura);
        return false;
    }
    // A failed commit is reported as a lost save as well.
    if (ado.Termina_Transaccion()) return true;
    forms::guardadoPerdido(this, apertura);
    return false;
}

bool cfgParametros::leer() {
    // A single read with retries; the result says whether every value was read.
    cargar();
    return leido_;
}

void cfgParametros::BotonAceptar() {
    if (!forms::lecturaCompleta(this)) return;   // what was not read is never written
    forms::BusyPointer busy(this);
    // Only boxes changed since the load are checked, so an older stored value that a check would
    // refuse does not block saving the others.
    for (const Clave& c : claves_)
        if (c.box->text() != c.cargado && !valorValido(c)) return;
    // The save's messages show once its transaction has ended, saying when nothing was stored.
    platform::HeldMessages mensajes;
    const int apertura = data::Acceso_Datos().Conexion().openings();
    if (!guardar()) {
        // The nothing-saved detail is added only while the connection has not been reopened since
        // the save began and is still open.
        if (data::Acceso_Datos().Conexion().openings() == apertura && data::Acceso_Datos().Conexion().isOpen())
            mensajes.addDetail(forms::nadaGuardadoSigue());
        return;   // still editing, with what was typed
    }
    // The saved texts become the loaded ones, which later cancels and change checks start from.
    for (Clave& c : claves_) c.cargado = c.box->text();
    terminarEdicion();
}

bool cfgParametros::saveUnsavedWork() {
    // Nothing in editing counts as saved; otherwise the result is whether the save ended the edit.
    if (!editando_) return true;
    BotonAceptar();
    return !editando_;
}

void cfgParametros::BotonCancelar() {
    // Each box gets back the text of the last load or save.
    for (const Clave& c : claves_) c.box->setText(c.cargado);
    terminarEdicion();
}

void cfgParametros::terminarEdicion() {
    editando_ = false;
    habilitar(false);
    tomarFoco();
    mostrarEstado();
}

void cfgParametros::tomarFoco() { forms::keepKeyboard(this); }

// --- Toolbar, Edit menu and keys ---------------------------------------------------------------

void cfgParametros::activar() {
    tomarFoco();
    // The QPointer is null once the window is deleted, so the callback hides the commands only for
    // a window that still exists.
    forms::takeCommands(this, [self = QPointer<cfgParametros>(this)] {
        if (self) self->ocultarComandos();
    });
    forms::MainWindowPort* main = forms::mainWindow();
    if (!main) return;
    // ocultarComandos hides these same four buttons again.
    for (int i : {2, 5, 6, 10}) main->setToolButtonVisible(i, true);
    main->setToolButtonEnabled(10, true);
    main->setEditMenuVisible(true);
    for (int i : {0, 1, 2, 3, 5, 6, 8, 10}) main->setEditItemEnabled(i, false);
    mostrarEstado();
}

void cfgParametros::mostrarEstado() {
    forms::MainWindowPort* main = forms::mainWindow();
    // Nothing is done while the window is not the active one.
    if (!main || !eventos_.isActive()) return;
    // Button 2 and edit item 9 are enabled only while browsing; buttons 5 and 6 and items 12 and
    // 13 only while editing.
    main->setToolButtonEnabled(2, !editando_);
    main->setToolButtonEnabled(5, editando_);
    main->setToolButtonEnabled(6, editando_);
    main->setEditItemEnabled(9, !editando_);
    main->setEditItemEnabled(12, editando_);
    main->setEditItemEnabled(13, editando_);
}

void cfgParametros::desactivar() {
    // The commands are hidden only when releaseCommands says this window held them.
    if (forms::releaseCommands(this)) ocultarComandos();
}

void cfgParametros::ocultarComandos() {
    forms::MainWindowPort* main = forms::mainWindow();
    if (!main) return;
    for (int i : {2, 5, 6, 10}) main->setToolButtonVisible(i, false);
    main->setEditMenuVisible(false);
}

void cfgParametros::tecla(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Escape:
        // Esc cancels an edit in progress; while browsing, it unloads the window.
        if (editando_) BotonCancelar();
        else forms::unloadWindow(this);
        break;
    case Qt::Key_F6:
        BotonNuevoModificar(false);
        break;
    case Qt::Key_F5:
        BotonAceptar();
        break;
    case Qt::Key_F12:
        // "Salir", as in the record windows: the sheet in editing is asked about first.
        forms::salirDelPrograma();
        break;
    default:
        break;
    }
}

}  // namespace admin
