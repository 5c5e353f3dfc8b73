/*
 * Controller that ties a record window to the main window's commands. Asigna stores the window,
 * attaches validators, hooks its grids and hands the window to a WindowEvents. Its activation,
 * deactivation, unload and key signals drive onActivate, onDeactivate, onUnload and onKey.
 * edicion_ is the shared state: ModoEdicion sets it, and with it the toolbar, the Edit items, the
 * control locks and the status hint. onKey and onActivate read it to pick what a key does and
 * which buttons are on. The window's own Boton* members are invoked by name through callMember.
 */
#include "forms/framework/ClsFormas.h"

#include "forms/framework/Controls.h"
#include "forms/framework/FrmBusqueda.h"
#include "forms/framework/MainWindowPort.h"
#include "forms/framework/MultiLineBox.h"
#include "forms/framework/WindowProtocol.h"
#include "grid/Grid.h"
#include "platform/MessageBox.h"
#include "platform/System.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>

namespace forms {

namespace {

const QString kHintBrowse = QStringLiteral("INS=Nuevo,F6=Modificar,DEL=Borrar");
const QString kHintEdit = QStringLiteral("F5=Aceptar ESC=Cancelar");

}  // namespace

// The lambdas run with this controller as context, so they stop firing when it is destroyed.
ClsFormas::ClsFormas(QObject* parent) : QObject(parent) {
    connect(&events_, &WindowEvents::activated, this, [this] { onActivate(); });
    connect(&events_, &WindowEvents::deactivated, this, [this] { onDeactivate(); });
    connect(&events_, &WindowEvents::unloading, this, [this] { onUnload(); });
    connect(&events_, &WindowEvents::keyPressed, this, [this](QKeyEvent* event) { onKey(event); });
}

ClsFormas::~ClsFormas() = default;

void ClsFormas::Asigna(QWidget* PfrmForma, const QString& /*PsFuncion*/) {
    if (!PfrmForma) return;
    form_ = PfrmForma;
    // validators_ is emptied only on the first call; a later call appends a further validator for
    // each text box.
    if (!haveValidators_) {
        validators_.clear();
        haveValidators_ = true;
    }
    AsignacionTextBox(form_, validators_);
    // Every grid of the window shows its headings and texts whole.
    for (grid::Grid* grid : form_->findChildren<grid::Grid*>()) {
        connect(grid, &grid::Grid::needsWidth, this, [this] { hacerLugar(); });
        grid->setKeepTextsWhole(true);
    }
    ActivarAceptarCancelar(false);
    events_.attach(form_);
}

void ClsFormas::hacerLugar() {
    // The window's own minimum size stands over what its layout asks: widen it to the layout's
    // minimum, which now holds the grid's (its frame in the MDI area follows).
    QLayout* layout = form_ ? form_->layout() : nullptr;
    if (!layout) return;
    // Pending layout requests are delivered and the cached layout dropped first; otherwise
    // totalMinimumSize would still give the width from before the grid grew.
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);   // the grid's new minimum reaches it
    layout->invalidate();
    const int need = layout->totalMinimumSize().width();
    // The window only ever widens here; a smaller need leaves its minimum as it is.
    if (need > form_->minimumWidth()) form_->setMinimumWidth(need);
    // Its frame in the MDI area widens with it (a maximised one fills the area as it is).
    if (auto* sub = qobject_cast<QMdiSubWindow*>(form_->parentWidget()))
        if (!sub->isMaximized() && sub->width() < sub->minimumSizeHint().width()) {
            sub->resize(sub->minimumSizeHint().width(), sub->height());
            keepInArea(sub);   // still inside the area, or maximised where it has no room
        }
}

void ClsFormas::LimpiarControles() {
    for (QWidget* w : controlsOf(form_)) {
        if (kindOf(w) == ControlKind::TextBox)
            setTextBoxText(w, QString());
        else if (auto* check = qobject_cast<QCheckBox*>(w))
            check->setCheckState(Qt::Unchecked);
    }
}

void ClsFormas::Enabled_Controls(bool Pbflag) {
    for (QWidget* w : controlsOf(form_)) {
        switch (kindOf(w)) {
        case ControlKind::TextBox: setTextBoxLocked(w, !Pbflag); break;
        case ControlKind::Label:
        case ControlKind::Frame: w->setEnabled(true); break;
        case ControlKind::Other: w->setEnabled(Pbflag); break;
        }
    }
}

void ClsFormas::AsignacionTextBox(QWidget* Forma, ValidatorCollection& colValidaTexto) {
    for (QWidget* w : controlsOf(Forma)) {
        if (kindOf(w) != ControlKind::TextBox) continue;
        auto v = std::make_unique<Clstxt_valida>();
        if (auto* multi = qobject_cast<MultiLineBox*>(w)) v->Asigna(multi);
        else v->Asigna(static_cast<QLineEdit*>(w));
        colValidaTexto.push_back(std::move(v));
    }
}

void ClsFormas::ActivarAceptarCancelar(bool PbAccion) {
    MainWindowPort* mw = mainWindow();
    if (!mw) return;
    // Example with PbAccion true: buttons 1-18 go off, then 5 and 6 come on; Edit items 0-10 go
    // off except 4 and 7, which are left as they were, and 12 and 13 come on. Item 11 is never
    // touched.
    for (int i = 1; i <= 18; ++i) mw->setToolButtonEnabled(i, !PbAccion);
    mw->setToolButtonEnabled(5, PbAccion);
    mw->setToolButtonEnabled(6, PbAccion);
    for (int i = 0; i <= 10; ++i)
        if (i != 4 && i != 7) mw->setEditItemEnabled(i, !PbAccion);
    mw->setEditItemEnabled(12, PbAccion);
    mw->setEditItemEnabled(13, PbAccion);
}

void ClsFormas::MostrarBotones(bool PbAccion) {
    MainWindowPort* mw = mainWindow();
    if (!mw) return;
    for (int i = 1; i <= 18; ++i) mw->setToolButtonVisible(i, PbAccion);
    mw->setCloseItemVisible(PbAccion);
    mw->setEditMenuVisible(PbAccion);
}

void ClsFormas::statusHint() {
    if (MainWindowPort* mw = mainWindow()) mw->setStatusPanel(2, edicion_ ? kHintEdit : kHintBrowse);
}

void ClsFormas::registroNuevo() {
    // Called outside the edit state, it keeps nothing.
    if (edicion_) nuevoEnBlanco_ = contenido();
}

bool ClsFormas::cambiosSinGuardar() const {
    if (!edicion_) return false;
    // In the edit state with no snapshot (ModoEdicion clears it), the work always counts as
    // unsaved.
    return !nuevoEnBlanco_ || contenido() != *nuevoEnBlanco_;
}

QStringList ClsFormas::contenido() const {
    QStringList out;
    if (!form_) return out;
    // Entries follow findChildren order, so two snapshots of an unchanged window line up entry for
    // entry; each entry is the object name, '=' and the value.
    for (QWidget* w : form_->findChildren<QWidget*>()) {
        const QString name = w->objectName() + u'=';
        if (auto* line = qobject_cast<QLineEdit*>(w)) {
            out << name + line->text();
        } else if (auto* text = qobject_cast<QTextEdit*>(w)) {
            out << name + text->toPlainText();
        } else if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
            out << name + plain->toPlainText();
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            // Index and text are both kept, so "2:abc" changes if either the choice or the list's
            // text at that index changes.
            out << name + QString::number(combo->currentIndex()) + u':' + combo->currentText();
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            // Only checkable buttons carry state; plain push buttons add nothing.
            if (button->isCheckable()) out << name + (button->isChecked() ? u'1' : u'0');
        } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(w)) {
            out << name + spin->text();
        } else if (auto* view = qobject_cast<QAbstractItemView*>(w)) {
            const QAbstractItemModel* model = view->model();
            if (!model) continue;
            // A view gives its size as "3x2", then one "display|check" line per cell, row by row.
            out << name + QString::number(model->rowCount()) + u'x' + QString::number(model->columnCount());
            for (int r = 0; r < model->rowCount(); ++r)
                for (int c = 0; c < model->columnCount(); ++c) {
                    const QModelIndex i = model->index(r, c);
                    out << i.data(Qt::DisplayRole).toString() + u'|' + i.data(Qt::CheckStateRole).toString();
                }
        }
    }
    return out;
}

void ClsFormas::ModoEdicion(bool PbEditar) {
    // Any change of state forgets the new-record snapshot before the toolbar and the controls
    // follow the new state.
    nuevoEnBlanco_.reset();
    edicion_ = PbEditar;
    ActivarAceptarCancelar(PbEditar);
    Enabled_Controls(PbEditar);
    statusHint();
}

void ClsFormas::Busqueda(centraldb::Recordset* /*PrdrConsulta*/, bool /*PbFuncion*/) {
    if (!form_) return;
    // The focused control (an inner part of a control stands for the control).
    QWidget* focused = form_->focusWidget();
    // Climbs past unnamed parts and parts named with the qt_ prefix, such as the editor inside a
    // spin box, to the named control that owns them.
    while (focused && focused != form_ &&
           (focused->objectName().isEmpty() || focused->objectName().startsWith(QLatin1String("qt_"))))
        focused = focused->parentWidget();
    if (!focused || focused == form_) return;
    QLabel* label = labelFor(form_, focused->objectName(), false);
    // A control that no label names has no caption for the dialog, so the find command does
    // nothing.
    if (!label) return;

    bool loaded = false;
    FrmBusqueda* dialog = FrmBusqueda::cargar(&loaded);
    dialog->psCampo = dataFieldOf(focused);
    dialog->lblCampo->setText(captionOf(label));
    auto* searchable = dynamic_cast<SearchableWindow*>(form_.data());
    // A window that does not derive from SearchableWindow is searched with a null recordset.
    dialog->Buscar_en(searchable ? searchable->Recordset_de_Busqueda() : nullptr, form_);
    dialog->mostrar(loaded);
}

bool ClsFormas::Revisar_Campos_Obligatorios(const QString& PsDe) {
    for (QWidget* w : controlsOf(form_)) {
        QString text;
        if (kindOf(w) == ControlKind::TextBox)
            text = textBoxText(w);
        else if (auto* combo = qobject_cast<QComboBox*>(w))
            text = combo->currentText();
        else
            continue;
        // Only a control tagged NoVacio and left empty stops the check; one with no label naming
        // it is passed over, and the first missing field ends the loop.
        if (!tagOf(w).contains(QLatin1String("NoVacio")) || !text.isEmpty()) continue;
        QLabel* label = labelFor(form_, w->objectName(), true);
        if (!label) continue;
        platform::MsgBoxAbout(w, QStringLiteral("Falta el campo ") + PsDe + captionOf(label));
        return false;
    }
    return true;
}

void ClsFormas::onActivate() {
    if (!lugarHecho_) {
        // Once shown, the window makes room for all its layout needs (what its controls asked
        // while it was being filled included).
        lugarHecho_ = true;
        // Deferred to the event loop so the activation finishes first; lugarHecho_ limits this to
        // the first activation.
        QTimer::singleShot(0, this, [this] { hacerLugar(); });
    }
    // The QPointer lets the callback run after this controller is destroyed without touching it.
    takeCommands(form_, [self = QPointer<ClsFormas>(this)] {
        if (self) self->MostrarBotones(false);
    });
    MostrarBotones(true);
    ActivarAceptarCancelar(edicion_);
    statusHint();
    Q_EMIT activated();
}

void ClsFormas::onDeactivate() {
    // The buttons are hidden only when this window held the commands.
    if (releaseCommands(form_)) MostrarBotones(false);
    Q_EMIT deactivated();
}

void ClsFormas::onUnload() {
    // Only the window that shows its commands takes them away (closing a window in the
    // background leaves the active one's toolbar and panels alone).
    if (releaseCommands(form_)) {
        MostrarBotones(false);
        if (MainWindowPort* mw = mainWindow()) {
            mw->setStatusPanel(1, QString());
            mw->setStatusPanel(2, QString());
        }
        // The toolbar goes back to the browse state only if the window was editing when it closed.
        if (edicion_) ActivarAceptarCancelar(false);
    }
    edicion_ = false;
    Q_EMIT unloading();
}

void ClsFormas::onKey(QKeyEvent* event) {
    MainWindowPort* mw = mainWindow();
    auto usable = [mw](int index) { return mw && mw->toolButtonUsable(index); };
    // Taken as a QPointer, which turns null if a called member deletes the window.
    QPointer<QWidget> form = form_;
    switch (event->key()) {
    case Qt::Key_F3:
        if (usable(8) && !edicion_) Busqueda();
        break;
    case Qt::Key_F5:
        if (usable(5) && edicion_) {
            callMember(form, "BotonAceptar");
            // Saved from a cell or a box that is now locked: F6 and the other keys go on working.
            keepKeyboard(form);
        }
        break;
    case Qt::Key_F6:
        if (usable(2) && !edicion_) callMember(form, "BotonNuevoModificar", false);
        break;
    case Qt::Key_Insert:
        if ((usable(1) || usable(2)) && !edicion_) callMember(form, "BotonNuevoModificar", true);
        break;
    case Qt::Key_Delete:
        // setNoKeyDown(true) turns off Delete alone; the other keys still work.
        if (!noKeyDown_ && usable(3) && !edicion_) callMember(form, "BotonBorrar");
        break;
    case Qt::Key_Home:
        if (usable(13) && !edicion_) callMember(form, "BotonPrimerRegistro");
        break;
    case Qt::Key_End:
        if (usable(16) && !edicion_) callMember(form, "BotonUltimoRegistro");
        break;
    case Qt::Key_PageUp:
    case Qt::Key_Up:
        // Up and PageUp call BotonRegistroSiguiente, and Down and PageDown call
        // BotonRegistroAnterior, each gated by its own toolbar button, 15 or 14.
        if (usable(15) && !edicion_) callMember(form, "BotonRegistroSiguiente");
        break;
    case Qt::Key_PageDown:
    case Qt::Key_Down:
        if (usable(14) && !edicion_) callMember(form, "BotonRegistroAnterior");
        break;
    case Qt::Key_Escape:
        // Escape cancels an edit and keeps the keyboard on the window; in the browse state it
        // closes the window.
        if (edicion_) {
            callMember(form, "BotonCancelar");
            keepKeyboard(form);
        } else
            unloadWindow(form);
        break;
    case Qt::Key_F12:
        // "Salir", as the menu's: unsaved work is asked about first.
        salirDelPrograma();
        break;
    default:
        break;
    }
}

}  // namespace forms
