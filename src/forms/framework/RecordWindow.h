#pragma once
// The common base of record windows: a child window with its recordset (the one its controls
// are bound to and the find dialog searches) and its controller.
//
// A record window derives from it and builds its controls in its constructor, which reads
// nothing. Its opener then calls leer() (abrirVentana): the window opens `rsConsulta`
// (abrirConsulta), binds the controls and ends its load with `Formas.Asigna(this)`; a window
// whose rows could not be read returns false and is deleted instead of shown. It declares the record-window commands it
// offers as Q_INVOKABLE members (BotonNuevoModificar(bool), BotonAceptar, BotonCancelar,
// BotonBorrar, BotonBuscar, BotonPrimerRegistro, BotonRegistroAnterior, BotonRegistroSiguiente,
// BotonUltimoRegistro, BotonFiltro); the main window and the keyboard call them by name and
// skip those it lacks.
#include "forms/framework/ClsFormas.h"
#include "forms/framework/Lecturas.h"
#include "forms/framework/WindowProtocol.h"
#include "centraldb/Recordset.h"

#include <QWidget>
#include <functional>

namespace forms {

class RecordWindow : public QWidget, public SearchableWindow, public UnsavedWork, public LecturaAlAbrir {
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

    // The window's load (the second step of its opening): reads what it shows; false when a
    // reading failed (said under its caption): the opener deletes it.
    bool leer() override { return true; }

protected:
    // Raises the connection's latest error (a read that failed quietly).
    [[noreturn]] static void raiseLastError();
    // Opens the window recordset on `sql` at the window's load (leerConReintento); false when it
    // could not be read (leer then returns false).
    bool abrirConsulta(const QString& sql);

    // Runs on every activation of the window, after the controller has put the toolbar, the
    // Edit menu and the key hints in the window's state. `primera` is true the first time.
    virtual void Form_Activate(bool primera);

    centraldb::RecordsetPtr rsConsulta;   // the window's recordset
    ClsFormas Formas;                     // the controller, attached by Formas.Asigna(this)

private:
    bool primeraActivacion_ = true;
};

}  // namespace forms
