#pragma once
// The common base of record windows: a child window with its recordset (the one its controls
// are bound to and the find dialog searches) and its controller.
//
// A record window derives from it, builds its controls, opens `rsConsulta` (abrirConsulta; a
// window whose rows could not be read goes no further: it is closed instead of shown), binds the
// controls and ends its load with `Formas.Asigna(this)`. It declares the record-window commands it
// offers as Q_INVOKABLE members (BotonNuevoModificar(bool), BotonAceptar, BotonCancelar,
// BotonBorrar, BotonBuscar, BotonPrimerRegistro, BotonRegistroAnterior, BotonRegistroSiguiente,
// BotonUltimoRegistro, BotonFiltro); the main window and the keyboard call them by name and
// skip those it lacks.
#include "forms/framework/ClsFormas.h"
#include "forms/framework/WindowProtocol.h"
#include "centraldb/Recordset.h"

#include <QWidget>
#include <functional>

namespace forms {

// Runs a read of a window's data. A failure goes to the translator, its boxes under the window's
// caption `titulo`: another session's lock says so; a lost connection shows "Se perdio la
// conexión con el servidor", and when the user's Reintentar opened the connection again the read
// runs again. False when the read failed.
bool leerConReintento(const std::function<void()>& leer, const QString& titulo);

class RecordWindow : public QWidget, public SearchableWindow, public UnsavedWork, public FirstReading {
    Q_OBJECT
public:
    explicit RecordWindow(QWidget* parent = nullptr);
    ~RecordWindow() override;

    centraldb::Recordset* Recordset_de_Busqueda() override { return rsConsulta.get(); }
    ClsFormas& formas() { return Formas; }

    // Unsaved work: the edit state, but a new record nothing was typed in is none. Saving calls
    // the window's BotonAceptar (what a cell holds typed is put in first); it was saved when the
    // window left the edit state.
    bool hasUnsavedWork() const override { return Formas.cambiosSinGuardar(); }
    bool saveUnsavedWork() override;
    void newRecordStarted() override { Formas.registroNuevo(); }

    // The window's reading at its load was stopped: it is closed instead of shown (showChild).
    bool lecturaDetenida() const override { return lecturaDetenida_; }

protected:
    // Raises the connection's latest error (a read that failed quietly).
    [[noreturn]] static void raiseLastError();
    // Opens the window recordset on `sql` at the window's load (leerConReintento); false when it
    // could not be read: the reading at the load stopped, and the window is not shown.
    bool abrirConsulta(const QString& sql);
    // A read of the window's load other than its recordset could not be done.
    void detenerLectura() { lecturaDetenida_ = true; }

    // Runs on every activation of the window, after the controller has put the toolbar, the
    // Edit menu and the key hints in the window's state. `primera` is true the first time.
    virtual void Form_Activate(bool primera);

    centraldb::RecordsetPtr rsConsulta;   // the window's recordset
    ClsFormas Formas;                     // the controller, attached by Formas.Asigna(this)

private:
    bool primeraActivacion_ = true;
    bool lecturaDetenida_ = false;
};

}  // namespace forms
