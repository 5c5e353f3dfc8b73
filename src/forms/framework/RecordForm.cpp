#include "forms/framework/RecordForm.h"
#include "forms/framework/FieldBinding.h"
#include "platform/TypingLimit.h"

#include "data/ClsAdo.h"
#include "forms/framework/CodeCombo.h"
#include "forms/framework/Controls.h"
#include "forms/framework/DateBox.h"
#include "forms/framework/LinkGrids.h"
#include "forms/framework/MainWindowPort.h"
#include "forms/framework/MultiLineBox.h"
#include "platform/MessageBox.h"
#include "centraldb/FieldValues.h"
#include "grid/Grid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <tuple>

namespace forms {

using platform::MsgBox;
using platform::MsgButtons;
using platform::MsgIcon;

namespace {
const QString kNoGuardado = QStringLiteral(
    "Se perdió la conexión con el servidor y los cambios no se guardaron. Siguen en la ventana: "
    "guárdelos de nuevo.");
const QString kNadaGuardadoComoEsta =
    QStringLiteral("No se guardó nada; la ventana muestra el registro como está guardado.");
}  // namespace

std::optional<qint32> Nueva_Clave(const QString& table, const QString& keyColumn) {
    data::ClsAdo& ado = data::Acceso_Datos();
    auto rs = std::make_shared<centraldb::Recordset>(&ado.Conexion());
    try {
        rs->open(QStringLiteral("SELECT COALESCE(MAX(%1),0)+1 AS Clave FROM %2").arg(keyColumn, table));
    } catch (const centraldb::DbException& e) {
        ado.Maneja_Error(e.error());   // the user sees why the save stopped
        return std::nullopt;
    }
    if (!rs->isOpen() || rs->eof()) return 1;
    bool ok = false;
    const qlonglong value = rs->value(0).toLongLong(&ok);
    if (!ok || value < 1 || value > std::numeric_limits<qint32>::max()) {
        platform::MsgBox(QStringLiteral("No es posible obtener una clave nueva para ") + table,
                         platform::MsgButtons::Ok, platform::MsgIcon::Critical);
        return std::nullopt;
    }
    return qint32(value);
}

BusyPointer::BusyPointer(QWidget* window) : window_(window) {
    if (window_) window_->setCursor(Qt::BusyCursor);
}

BusyPointer::~BusyPointer() {
    if (window_) window_->unsetCursor();
}

RecordForm::RecordForm(Settings settings, QWidget* parent)
    : forms::RecordWindow(parent), settings_(std::move(settings)) {
    setWindowTitle(settings_.caption);
}

RecordForm::~RecordForm() = default;

QLineEdit* RecordForm::crearTxtId(const QString& tooltip) {
    txtId = new QLineEdit(this);
    txtId->setObjectName(QStringLiteral("txtId"));
    txtId->setReadOnly(true);
    txtId->setToolTip(tooltip);
    QFont f = txtId->font();
    f.setBold(true);
    txtId->setFont(f);
    QPalette p = txtId->palette();
    p.setColor(QPalette::Base, p.color(QPalette::Button));
    txtId->setPalette(p);
    return txtId;
}

QLabel* crearEtiqueta(QWidget* parent, const QString& name, const QString& caption, const QString& forControl) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(name);
    if (!forControl.isEmpty()) forms::setTag(label, forControl);
    return label;
}

QLineEdit* crearTexto(QWidget* parent, const QString& name, const QString& tag, int maxLength, const QString& tooltip) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    if (!tag.isEmpty()) forms::setTag(box, tag);
    platform::setTypingLimit(box, maxLength);
    if (!tooltip.isEmpty()) box->setToolTip(tooltip);
    box->setReadOnly(true);
    return box;
}

QCheckBox* crearCasilla(QWidget* parent, const QString& name, const QString& caption, const QString& tooltip) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    box->setLayoutDirection(Qt::RightToLeft);   // caption on the left of the box
    if (!tooltip.isEmpty()) box->setToolTip(tooltip);
    box->setEnabled(false);
    return box;
}

namespace {
// A list disabled as in the browse state and the hidden box it stands for.
std::pair<QComboBox*, QLineEdit*> listaYOculto(QWidget* parent, const QString& listName, const QString& boxName,
                                               const QString& tooltip) {
    auto* lista = new QComboBox(parent);
    lista->setObjectName(listName);
    lista->setEditable(false);
    if (!tooltip.isEmpty()) lista->setToolTip(tooltip);
    lista->setEnabled(false);
    auto* oculto = new QLineEdit(parent);
    oculto->setObjectName(boxName);
    oculto->setReadOnly(true);
    oculto->setVisible(false);
    return {lista, oculto};
}
}  // namespace

ListaCodigos crearListaCodigos(QWidget* parent, const QString& listName, const QString& codeName,
                               const QList<CodeText>& codes, const QString& tooltip) {
    ListaCodigos pair;
    std::tie(pair.lista, pair.codigo) = listaYOculto(parent, listName, codeName, tooltip);
    new CodeCombo(pair.lista, pair.codigo, codes, parent);
    return pair;
}

ListaClaves crearListaClaves(QWidget* parent, const QString& listName, const QString& keyName, const QString& sql,
                             const QString& tooltip) {
    ListaClaves pair;
    std::tie(pair.lista, pair.clave) = listaYOculto(parent, listName, keyName, tooltip);
    pair.par = new KeyCombo(pair.lista, pair.clave, parent);
    if (!sql.isEmpty()) pair.par->fill(sql);
    return pair;
}

QLabel* RecordForm::crearEtiqueta(const QString& name, const QString& caption, const QString& forControl) {
    return forms::crearEtiqueta(this, name, caption, forControl);
}

QLineEdit* RecordForm::crearTexto(const QString& name, const QString& tag, int maxLength, const QString& tooltip) {
    return forms::crearTexto(this, name, tag, maxLength, tooltip);
}

MultiLineBox* RecordForm::crearTextoMultilinea(const QString& name, const QString& tag, int maxLength,
                                               const QString& tooltip) {
    auto* box = new MultiLineBox(this);
    box->setObjectName(name);
    if (!tag.isEmpty()) forms::setTag(box, tag);
    box->setMaxLength(maxLength);
    if (!tooltip.isEmpty()) box->setToolTip(tooltip);
    box->setReadOnly(true);
    return box;
}

QCheckBox* RecordForm::crearCasilla(const QString& name, const QString& caption, const QString& tooltip) {
    return forms::crearCasilla(this, name, caption, tooltip);
}

ListaCodigos RecordForm::crearListaCodigos(const QString& listName, const QString& codeName,
                                           const QList<CodeText>& codes, const QString& tooltip) {
    return forms::crearListaCodigos(this, listName, codeName, codes, tooltip);
}

ListaClaves RecordForm::crearListaClaves(const QString& listName, const QString& keyName, const QString& sql,
                                         const QString& tooltip) {
    ListaClaves pair = forms::crearListaClaves(this, listName, keyName, QString(), tooltip);
    listaDeVentana([par = pair.par, sql] { par->reload(sql); }, pair.lista);
    return pair;
}

QDateEdit* RecordForm::crearFecha(const QString& name) {
    auto* picker = new DateBox(QStringLiteral("dd/MM/yyyy"), this);
    picker->setObjectName(name);
    picker->setMinimumDate(QDate(1900, 1, 1));
    picker->setSpecialValueText(QStringLiteral(" "));   // the minimum stands for no date
    picker->setDate(QDate::currentDate());
    picker->setEnabled(false);
    return picker;
}

QVariant RecordForm::fechaValor(const QDateEdit* picker) {
    if (picker->date() == picker->minimumDate()) return QVariant(QMetaType(QMetaType::QDate));
    return picker->date();
}

QString RecordForm::fechaSql(const QDateEdit* picker) {
    const QVariant v = fechaValor(picker);
    if (v.isNull()) return QStringLiteral("NULL");
    return u'\'' + v.toDate().toString(QStringLiteral("d/M/yyyy")) + u'\'';
}

QString RecordForm::banderaSql(const QCheckBox* box) {
    return box->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
}

void RecordForm::bindField(QWidget* control, const QString& column) { bound_.append(Bound{control, column}); }

void RecordForm::listaDeVentana(std::function<void()> llenar, QWidget* parte) {
    listas_.append(Lista{std::move(llenar), parte});
}

bool RecordForm::leerDatos() {
    data::ClsAdo& ado = data::Acceso_Datos();
    const int apertura = ado.Conexion().openings();
    const QString titulo = windowTitle();
    bool todo = true;
    for (const Lista& lista : listas_)
        if (todo) todo = lista.parte ? leerParte(lista.parte, lista.llenar) : leerConReintento(lista.llenar, titulo);
    // The combo lists of the window's link grids.
    for (RowStateLinkGrid* grid : findChildren<RowStateLinkGrid*>())
        if (todo)
            todo = leerParte(grid->grid(), [grid] {
                if (!grid->loadCombo()) raiseLastError();
            });
    if (todo && (!rsConsulta || !rsConsulta->isOpen())) {
        // The window recordset opens quietly (Establece_consulta): its failure is said here.
        const QString sql = QStringLiteral("SELECT * FROM ") + settings_.table;
        todo = leerConReintento(
            [&] {
                if (!ado.Establece_consulta(rsConsulta, sql)) raiseLastError();
            },
            titulo);
        Ligar_Campos(true);
    }
    // A Reintentar met on the way opened the connection anew: what was read before it is read again.
    if (todo && ado.Conexion().openings() != apertura) return leerDatos();
    leidos_ = todo;
    aperturaLeida_ = ado.Conexion().openings();
    return todo;
}

bool RecordForm::datosLeidos() {
    if (leidos_ && aperturaLeida_ == data::Acceso_Datos().Conexion().openings() && rsConsulta &&
        rsConsulta->isOpen())
        return true;
    return leerDatos();
}

bool RecordForm::consultaLeida() { return (rsConsulta && rsConsulta->isOpen()) || datosLeidos(); }

bool RecordForm::leer() {
    if (!leerDatos()) return false;
    Formas.Asigna(this);
    llenarAlActivar_ = true;
    return true;
}

QWidget* RecordForm::primerCampo() const { return findChild<QWidget*>(QStringLiteral("TxtNombre")); }

std::optional<qint32> RecordForm::claveActual() const {
    return txtId ? parseKey(txtId->text()) : std::nullopt;
}

QString RecordForm::condicionClave(qint32 clave) const {
    return settings_.keyColumn + u'=' + QString::number(clave);
}

void RecordForm::escribirCuenta() {
    if (auto* main = forms::mainWindow()) {
        const int count = rsConsulta ? rsConsulta->recordCount() : 0;
        main->setStatusPanel(1, QStringLiteral("Registros: ") + QString::number(std::max(0, count)));
    }
}

bool RecordForm::falta(QWidget* control, const QString& field) {
    return advertir(control, QStringLiteral("Falta el campo ") + QStringLiteral("de ") + field);
}

bool RecordForm::advertir(QWidget* control, const QString& text) {
    platform::MsgBoxAbout(control, text);   // the field named has the keyboard after it
    return false;
}

bool RecordForm::fechasEnOrden(QDateEdit* inicio, QDateEdit* final) {
    const QVariant desde = fechaValor(inicio), hasta = fechaValor(final);
    if (desde.isNull() || hasta.isNull() || hasta.toDate() >= desde.toDate()) return true;
    return advertir(inicio, QStringLiteral("La fecha final no puede ser menor a la inicial"));
}

void RecordForm::Ligar_Campos(bool PbLigar) {
    if (!rsConsulta) return;
    if (!PbLigar) {
        forms::unbindFields(*rsConsulta);
        return;
    }
    for (const Bound& b : bound_) {
        if (!b.control) continue;
        try {
            forms::bindField(*rsConsulta, b.control, b.column);
        } catch (const centraldb::DbException&) {
            // the recordset could not be opened: the control stays unbound
        }
    }
}

void RecordForm::refrescarVinculos() {
    if (!settings_.hasLinks) return;
    llenarAlActivar_ = false;
    llenadoPara_ = txtId ? txtId->text() : QString();
    llenarVinculos(claveActual());
}

void RecordForm::Form_Activate(bool /*primera*/) {
    // The connection was opened anew while another window was active: the lists are read again.
    if (leidos_ && !Formas.Edicion() && aperturaLeida_ != data::Acceso_Datos().Conexion().openings()) leerDatos();
    escribirCuenta();
    // The grids belong to the record shown: the find dialog may have moved the recordset while
    // another window was active.
    if (settings_.hasLinks && !Formas.Edicion() &&
        (llenarAlActivar_ || !llenadoPara_ || *llenadoPara_ != txtId->text()))
        refrescarVinculos();
}

void RecordForm::BotonNuevoModificar(bool PbNuevo) {
    if (Formas.Edicion() || !rsConsulta) return;
    // Nothing is edited against lists or a recordset that could not be read.
    if (!datosLeidos()) return;
    if (!PbNuevo) {
        // The record as it is stored now, with its link lists: not the copy read earlier.
        const auto clave = claveActual();
        if (!clave || *clave == 0) return;
        const Fila fila = releerFila(*clave);
        if (fila == Fila::Borrada) avisarBorrado(windowTitle());
        refrescarVinculos();
        escribirCuenta();
        if (fila != Fila::Leida || parteNoLeida(this)) return;
    }
    if (PbNuevo) {
        nuevo_ = true;
        try {
            rsConsulta->addNew();
        } catch (const centraldb::DbException& e) {
            data::Acceso_Datos().Maneja_Error(e.error());
            return;
        }
        prepararNuevo();
    } else {
        nuevo_ = false;
        Ligar_Campos(false);
    }
    Formas.ModoEdicion(true);
    txtId->setReadOnly(true);
    prepararEdicion(PbNuevo);
    if (!PbNuevo) mostrar();
    if (QWidget* first = primerCampo()) first->setFocus();
}

RecordForm::Fila RecordForm::releerFila(qint32 clave) {
    const int apertura = data::Acceso_Datos().Conexion().openings();
    if (!leerConReintento([this] { rsConsulta->requery(); }, windowTitle())) return Fila::NoLeida;
    // A Reintentar on the way opened the connection anew: the window's lists are read again too.
    if (data::Acceso_Datos().Conexion().openings() != apertura && !datosLeidos()) return Fila::NoLeida;
    buscarClave(clave);
    if (rsConsulta->eof() || rsConsulta->bof() || rsConsulta->value(settings_.keyColumn).toLongLong() != clave) {
        if (rsConsulta->recordCount() > 0) rsConsulta->moveFirst();
        return Fila::Borrada;
    }
    return Fila::Leida;
}

void RecordForm::mostrar() {
    Renglon leido;
    for (int f = 0; f < rsConsulta->fieldCount(); ++f) leido.insert(rsConsulta->fieldName(f).toLower(), rsConsulta->value(f));
    mostrado_.mostrar(leido, asignaciones());
    estados_.clear();
    for (const Bound& b : bound_)
        if (b.control) estados_.insert(b.control, controlState(b.control));
}

QString RecordForm::asignacionesCambiadas(QStringList* columnas) { return mostrado_.cambiadas(asignaciones(), columnas); }

namespace {

// The list of a code or key pair whose hidden box is `control` (the control itself otherwise):
// what the person sees and chooses.
QWidget* controlVisible(QWidget* window, QWidget* control) {
    for (CodeCombo* pair : window->findChildren<CodeCombo*>())
        if (pair->hidden() == control) return pair->combo();
    for (KeyCombo* pair : window->findChildren<KeyCombo*>())
        if (pair->hidden() == control) return pair->combo();
    return control;
}

QString textoMostrado(QWidget* control) {
    if (auto* combo = qobject_cast<QComboBox*>(control)) return combo->currentText();
    if (auto* box = qobject_cast<QCheckBox*>(control)) return box->isChecked() ? QStringLiteral("Sí") : QStringLiteral("No");
    if (auto* date = qobject_cast<QDateEdit*>(control)) return date->text().trimmed();
    return controlState(control).toString();
}

}  // namespace

QString RecordForm::campoComoSeMuestra(const QString& columna, const QVariant& valor) {
    for (const Bound& b : bound_) {
        if (!b.control || b.column.compare(columna, Qt::CaseInsensitive) != 0) continue;
        QWidget* visible = controlVisible(this, b.control);
        QString nombre = leyendaDe(this, visible);
        if (nombre.isEmpty()) nombre = leyendaDe(this, b.control);
        if (nombre.isEmpty()) nombre = columna;
        // The value as the control shows it, the control left as it was.
        const QVariant typed = controlState(b.control);
        showFieldValue(b.control, valor);
        const QString shown = textoMostrado(visible);
        setControlState(b.control, typed);
        return nombre + QStringLiteral(": ") + shown;
    }
    return columna + QStringLiteral(": ") + centraldb::displayText(valor);
}

RecordForm::Ajenos RecordForm::sinCambiosAjenos(qint32 clave, const QStringList& columnas) {
    data::ClsAdo& ado = data::Acceso_Datos();
    QStringList campos, filas;
    std::optional<Renglon> ahora;
    try {
        ahora = leerRenglon(settings_.table, condicionClave(clave), true);
        if (ahora) {
            for (const QString& columna : mostrado_.ajenas(*ahora, columnas))
                campos << campoComoSeMuestra(columna, ahora->value(columna.toLower()));
            for (grid::Grid* grid : findChildren<grid::Grid*>()) filas << cambiosAjenos(grid);
        }
    } catch (const centraldb::DbException& e) {
        ado.Maneja_Error(e.error());
        return Ajenos::Fallo;
    }
    if (!ahora) {
        avisarBorrado(windowTitle());
        return Ajenos::Fallo;
    }
    if (campos.isEmpty() && filas.isEmpty()) return Ajenos::Ninguno;
    avisarCambiosAjenos(windowTitle(), campos, filas);
    return Ajenos::Cambios;
}

void RecordForm::ponerAlDia() {
    // What the person changed, control by control, to lay over the record as stored now.
    QHash<QWidget*, QVariant> suyos;
    for (const Bound& b : bound_) {
        if (!b.control) continue;
        const QVariant state = controlState(b.control);
        if (state != estados_.value(b.control)) suyos.insert(b.control, state);
    }
    for (const Bound& b : bound_)
        if (b.control && rsConsulta->fieldIndex(b.column) >= 0) showFieldValue(b.control, rsConsulta->value(b.column));
    mostrar();
    for (auto it = suyos.cbegin(); it != suyos.cend(); ++it) setControlState(it.key(), it.value());
    try {
        for (ReplaceAllLinkGrid* grid : findChildren<ReplaceAllLinkGrid*>()) grid->ponerAlDia();
        for (RowStateLinkGrid* grid : findChildren<RowStateLinkGrid*>()) grid->ponerAlDia();
    } catch (const centraldb::DbException& e) {
        data::Acceso_Datos().Maneja_Error(e.error());
    }
}

void RecordForm::BotonAceptar() {
    guardado_ = false;
    if (!Formas.Edicion() || !rsConsulta) return;
    // Nothing the window could not read is written back (callMember refuses it first).
    if (!lecturaCompleta(this)) return;
    BusyPointer busy(this);
    if (!camposCompletos() || !valoresValidos()) return;
    // What the save says is said once its transaction has ended, so that no other station waits
    // on its rows while the message is on the screen; a save that stored nothing says so, and
    // what the window keeps.
    platform::HeldMessages mensajes;
    data::ClsAdo& ado = data::Acceso_Datos();
    const int apertura = ado.Conexion().openings();
    guardar();
    if (ado.Conexion().inTransaction()) ado.Cancela_Transaccion();   // never left open by a failed save
    const bool perdido = ado.Conexion().openings() != apertura || !ado.Conexion().isOpen();   // said so already
    if (!guardado_ && !perdido)
        mensajes.addDetail(Formas.Edicion() ? nadaGuardadoSigue() : kNadaGuardadoComoEsta);
}

void RecordForm::guardar() {
    data::ClsAdo& ado = data::Acceso_Datos();
    const data::LlaveRepetida llave = llaveRepetida();

    // The master row and its link rows are saved together: a refused statement is undone alone
    // (statement savepoints) and the save goes on, but nothing is kept when the save cannot end.
    const int apertura = ado.Conexion().openings();
    // Another session holding the rows past the wait: nothing is kept, the edit stays as typed
    // (the translator said why).
    const int esperas = ado.esperasAgotadas();
    const auto detenido = [&] {
        if (ado.esperasAgotadas() == esperas) return false;
        ado.Cancela_Transaccion();
        return true;
    };
    if (!ado.Inicia_Transaccion()) {   // refused or lost (said): nothing stored, the edit kept as typed
        guardadoPerdido(this, apertura);
        return;
    }
    deshacer_ = false;
    if (nuevo_) {
        if (settings_.newKey == NewKey::MaxPlusOne) {
            const auto clave = Nueva_Clave(settings_.table, settings_.keyColumn);
            if (!clave) {
                ado.Cancela_Transaccion();
                guardadoPerdido(this, apertura);
                return;
            }
            txtId->setText(QString::number(*clave));
        }
        antesDeInsertar();
        if (!ado.ActualizaADO(rsConsulta.get(), true, false, llave)) {
            ado.Cancela_Transaccion();
            guardadoPerdido(this, apertura);
            return;   // still editing the pending row, with what was typed
        }
        const auto clave = claveActual();
        if (clave) guardarVinculos(*clave, true);
        if (guardadoPerdido(this, apertura) || detenido()) {
            reabrirNuevo();
            return;
        }
        if (deshacer_) {
            ado.Cancela_Transaccion();
            reabrirNuevo();
            return;
        }
        if (!ado.Termina_Transaccion()) {
            guardadoPerdido(this, apertura);
            // Whether it was kept the server could not tell (said): the window shows what is stored.
            if (ado.Guardado_Desconocido()) return mostrarGuardado(clave);
            reabrirNuevo();   // nothing was kept: the typed record is still to be saved
            return;
        }
        guardado_ = true;
    } else {
        const auto clave = claveActual();
        if (!clave) {
            ado.Cancela_Transaccion();
            return;
        }
        // Only what the person changed is written, and only over what the window showed: a
        // change of another station to the same field or link row refuses the save, and the
        // window then shows the record as it is now with the person's changes over it.
        QStringList columnas;
        const QString cambios = asignacionesCambiadas(&columnas);
        if (const Ajenos ajenos = sinCambiosAjenos(*clave, columnas); ajenos != Ajenos::Ninguno) {
            ado.Cancela_Transaccion();
            if (!guardadoPerdido(this, apertura) && releerFila(*clave) == Fila::Leida && ajenos == Ajenos::Cambios)
                ponerAlDia();
            return;
        }
        const bool updated = cambios.isEmpty() ||
                             ado.Modificar(rsConsulta.get(), settings_.table, cambios, condicionClave(*clave), false,
                                           nullptr, llave);
        guardado_ = updated;
        // Lost on the way: nothing was stored; the edit stays as typed, to be saved again.
        if (guardadoPerdido(this, apertura) || detenido()) {
            guardado_ = false;
            return;
        }
        if (!updated && settings_.cancelOnFailedUpdate) {
            ado.Termina_Transaccion();
            BotonCancelar();
            escribirCuenta();
            return;
        }
        if (!updated && settings_.keepEditingOnFailedUpdate) {
            ado.Cancela_Transaccion();
            return;   // still editing, with what was typed
        }
        guardarVinculos(*clave, false);
        if (guardadoPerdido(this, apertura) || detenido()) {
            guardado_ = false;
            return;
        }
        if (deshacer_) {
            guardado_ = false;
            ado.Cancela_Transaccion();
            return;
        }
        if (!ado.Termina_Transaccion()) {
            guardado_ = false;
            guardadoPerdido(this, apertura);
            // Whether it was kept the server could not tell (said): the window shows what is stored.
            if (ado.Guardado_Desconocido()) return mostrarGuardado(clave);
            return;   // nothing was kept: still editing what was typed
        }
        return mostrarGuardado(clave);
    }
    Formas.ModoEdicion(false);
    terminarEdicion();
    refrescarVinculos();
    escribirCuenta();
}

void RecordForm::mostrarGuardado(std::optional<qint32> clave) {
    data::ClsAdo& ado = data::Acceso_Datos();
    try {
        if (nuevo_ && !guardado_) rsConsulta->cancelUpdate();
        rsConsulta->requery();
    } catch (const centraldb::DbException& e) {
        ado.Maneja_Error(e.error());
    }
    buscarClave(clave);
    Ligar_Campos(true);
    Formas.ModoEdicion(false);
    terminarEdicion();
    refrescarVinculos();
    escribirCuenta();
}

bool guardadoPerdido(const QWidget* window, int apertura) {
    data::ClsAdo& ado = data::Acceso_Datos();
    if (ado.Conexion().openings() == apertura && ado.Conexion().isOpen()) return false;
    ado.Cancela_Transaccion();
    // A COMMIT whose outcome the server could not tell was said so already (ClsAdo::Termina_Transaccion).
    if (!ado.Guardado_Desconocido())
        MsgBox(kNoGuardado, MsgButtons::Ok, MsgIcon::Exclamation, window ? window->windowTitle() : QString());
    return true;
}

bool RecordForm::saveUnsavedWork() {
    if (!Formas.Edicion()) return true;
    guardado_ = false;
    callMember(this, "BotonAceptar");
    return guardado_ && !Formas.Edicion();
}

void RecordForm::reabrirNuevo() {
    QList<QPair<QString, QVariant>> typed;
    for (const Bound& b : bound_)
        if (b.control && b.column.compare(settings_.keyColumn, Qt::CaseInsensitive) != 0)
            typed.append({b.column, rsConsulta->value(b.column)});
    try {
        rsConsulta->requery();
        rsConsulta->addNew();
        for (const auto& [column, value] : typed) rsConsulta->setValue(column, value);
        forms::refreshBoundFields(*rsConsulta);
    } catch (const centraldb::DbException& e) {
        data::Acceso_Datos().Maneja_Error(e.error());
    }
}

void RecordForm::BotonCancelar() {
    if (!rsConsulta) return;
    if (nuevo_) rsConsulta->cancelUpdate();
    else Ligar_Campos(true);
    Formas.ModoEdicion(false);
    terminarEdicion();
    refrescarVinculos();
}

void RecordForm::BotonBorrar() {
    if (Formas.Edicion() || !rsConsulta || !consultaLeida()) return;
    BusyPointer busy(this);
    const auto clave = claveActual();
    if (clave && *clave != 0 &&
        platform::ConfirmBox(QStringLiteral("¿Esta seguro de borrar el registro?"), MsgButtons::YesNo,
                             MsgIcon::Question) ==
            platform::MsgAnswer::Yes) {
        data::ClsAdo& ado = data::Acceso_Datos();
        if (!ado.Inicia_Transaccion()) return;
        const data::StopMark stop;
        if (settings_.hasLinks) borrarVinculos(*clave);
        // A link row another session held (said once) ends the delete: nothing of it is kept.
        if (stop.stopped() || !borrarActual()) {
            ado.Cancela_Transaccion();   // link rows removed above come back
            return;
        }
        ado.Termina_Transaccion();
        // txtId shows the row the delete moved to.
        const auto shown = claveActual();
        try {
            rsConsulta->requery();
        } catch (const centraldb::DbException& e) {
            ado.Maneja_Error(e.error());
        }
        if (rsConsulta->recordCount() > 0) buscarClave(shown);
    }
    refrescarVinculos();
    escribirCuenta();
}

data::LlaveRepetida RecordForm::llaveRepetida() const { return {settings_.duplicateText, windowTitle()}; }

bool RecordForm::borrarActual() {
    return data::Acceso_Datos().ActualizaADO(rsConsulta.get(), false, true);

}

void RecordForm::buscarClave(std::optional<qint32> clave) {
    if (!clave || !rsConsulta || rsConsulta->recordCount() <= 0) return;
    try {
        rsConsulta->find(condicionClave(*clave), 0, centraldb::Recordset::Direction::Forward,
                         centraldb::Recordset::FindStart::First);
    } catch (const centraldb::DbException& e) {
        data::Acceso_Datos().Maneja_Error(e.error());
    }
}

void RecordForm::moverA(const QString& direction) {
    if (Formas.Edicion() || !consultaLeida()) return;
    data::Acceso_Datos().Desplazar(rsConsulta.get(), direction);
    refrescarVinculos();
}

void RecordForm::BotonPrimerRegistro() { moverA(QStringLiteral("PRIMERO")); }
void RecordForm::BotonRegistroAnterior() { moverA(QStringLiteral("ANTERIOR")); }
void RecordForm::BotonRegistroSiguiente() { moverA(QStringLiteral("SIGUIENTE")); }
void RecordForm::BotonUltimoRegistro() { moverA(QStringLiteral("ULTIMO")); }

void RecordForm::BotonBuscar() {
    if (settings_.hasLinks) llenarAlActivar_ = true;
    if (settings_.findFromTextBoxOnly && !qobject_cast<QLineEdit*>(focusWidget())) return;
    Formas.Busqueda(rsConsulta.get(), false);
}

void RecordForm::BotonFiltro() {
    if (settings_.filterTable.isEmpty()) return;
    showFilter(this, settings_.filterTable, settings_.filterFields);
}

}  // namespace forms
