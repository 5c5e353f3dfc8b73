#pragma once
// The record-window controller: one per record window. It keeps the window's browse and edit
// states in step with the main window's toolbar, Edit > Registro menu and status-bar hints,
// locks and unlocks the window's controls, runs the record windows' keyboard commands, checks
// required fields, opens the find dialog, and attaches a text-box validator to every text box.
//
// Toolbar buttons are addressed by index 1 to 18 (19 to 21 belong to report windows), Edit >
// Registro items by index 0 to 13, through forms::mainWindow().
#include "forms/framework/Clstxt_valida.h"
#include "forms/framework/WindowEvents.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

class QKeyEvent;
class QWidget;

namespace centraldb { class Recordset; }

namespace forms {

using ValidatorCollection = std::vector<std::unique_ptr<Clstxt_valida>>;

class ClsFormas : public QObject {
    Q_OBJECT
public:
    explicit ClsFormas(QObject* parent = nullptr);
    ~ClsFormas() override;

    // Binds the controller to the record window (called once, at the end of the window's load,
    // after it opened its recordset and bound its controls): from now on the window's
    // activation, deactivation, unload and keys reach the controller. Attaches the validators,
    // has every grid of the window keep its texts whole (Grid::setKeepTextsWhole) and puts the
    // toolbar and the Edit menu into the browse state. `PsFuncion` has no effect.
    void Asigna(QWidget* PfrmForma, const QString& PsFuncion = QString());
    QWidget* FrmForma() const { return form_; }

    // Empties every text box and unchecks every check box of the window.
    void LimpiarControles();
    // Text boxes locked = !Pbflag; frames and labels enabled; every other control enabled = Pbflag.
    void Enabled_Controls(bool Pbflag);
    // One validator per text box of `Forma`, added to `colValidaTexto`.
    void AsignacionTextBox(QWidget* Forma, ValidatorCollection& colValidaTexto);
    // Toolbar 1-18 and Edit > Registro 0-10 enabled in the browse state; 5, 6, 12, 13 in the edit state.
    void ActivarAceptarCancelar(bool PbAccion);
    // Toolbar 1-18, File > "&Cerrar" and the "&Editar" menu visible = PbAccion.
    void MostrarBotones(bool PbAccion);

    bool Edicion() const { return edicion_; }
    void setEdicion(bool PbEdicion) { edicion_ = PbEdicion; }
    // A new record has just been started (the window is in the edit state with its blank or
    // preset values): what its controls hold now is kept, and while they hold it the new record
    // is no unsaved work. Any change of the edit state forgets it.
    void registroNuevo();
    // The window holds work not saved: the edit state, except a new record nothing was typed,
    // chosen or ticked in since it began.
    bool cambiosSinGuardar() const;
    // Switches the window between the browse state (false) and the edit state (true).
    void ModoEdicion(bool PbEditar);
    // The find command for the window's focused control (both arguments are ignored: the
    // window's Recordset_de_Busqueda is searched).
    void Busqueda(centraldb::Recordset* PrdrConsulta = nullptr, bool PbFuncion = false);

    bool NoKeyDown() const { return noKeyDown_; }
    void setNoKeyDown(bool PbNoKeyDown) { noKeyDown_ = PbNoKeyDown; }

    // True when every required ("NoVacio") text box and combo box named by a label is filled;
    // otherwise shows "Falta el campo " + `PsDe` + "<caption>" ("Falta el campo  de Nombre", two
    // blanks, by default), focuses the control and returns false.
    bool Revisar_Campos_Obligatorios(const QString& PsDe = QStringLiteral(" de "));

    const ValidatorCollection& validadores() const { return validators_; }

Q_SIGNALS:
    // The window became the active child (after the controller set the toolbar), lost that
    // place to another child, or is being unloaded.
    void activated();
    void deactivated();
    void unloading();

private:
    void onActivate();
    void onDeactivate();
    void onUnload();
    void onKey(QKeyEvent* event);
    void statusHint();
    // What the window's controls hold: texts, choices, ticks, dates, the cells of its lists and grids.
    QStringList contenido() const;
    // Widens the window to what its grids need to show their texts whole.
    void hacerLugar();

    QPointer<QWidget> form_;
    WindowEvents events_;
    ValidatorCollection validators_;
    bool haveValidators_ = false;
    bool edicion_ = false;
    bool noKeyDown_ = false;
    bool lugarHecho_ = false;   // room made at the first activation
    std::optional<QStringList> nuevoEnBlanco_;   // the controls as the new record began
};

}  // namespace forms
