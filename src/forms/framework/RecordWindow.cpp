/*
 * Holds the record window's shared behaviour: it opens the window recordset with a retry and
 * raises the connection's error when a read fails quietly. It also tells Form_Activate which
 * activation is the first, and saves unsaved work through the window's own BotonAceptar.
 */
#include "forms/framework/RecordWindow.h"

#include "data/ClsAdo.h"

namespace forms {

void RecordWindow::raiseLastError() { forms::raiseLastError(); }

bool RecordWindow::abrirConsulta(const QString& sql) {
    // Establece_consulta fails quietly: its error is said here, once.
    return leerConReintento(
        [&] {
            if (!data::Acceso_Datos().Establece_consulta(rsConsulta, sql)) raiseLastError();
        },
        windowTitle());
}

RecordWindow::RecordWindow(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_DeleteOnClose);
    connect(&Formas, &ClsFormas::activated, this, [this] {
        // The flag is read and cleared before Form_Activate runs, so only the first activation the
        // controller signals passes true.
        const bool primera = primeraActivacion_;
        primeraActivacion_ = false;
        Form_Activate(primera);
    });
}

RecordWindow::~RecordWindow() = default;

void RecordWindow::Form_Activate(bool /*primera*/) {}

bool RecordWindow::saveUnsavedWork() {
    if (!Formas.Edicion()) return true;
    callMember(this, "BotonAceptar");
    // Success is judged only by whether the controller left the edit state, so a save that
    // BotonAceptar refuses, or a window without it, gives false.
    return !Formas.Edicion();
}

}  // namespace forms
