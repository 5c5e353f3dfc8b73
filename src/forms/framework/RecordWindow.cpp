#include "forms/framework/RecordWindow.h"

#include "data/ClsAdo.h"

namespace forms {

bool leerConReintento(const std::function<void()>& leer, const QString& titulo) {
    data::ClsAdo& ado = data::Acceso_Datos();
    const data::TituloDeVentana ventana(titulo);
    for (;;) {
        const int apertura = ado.Conexion().openings();
        try {
            leer();
            return true;
        } catch (const centraldb::DbException& e) {
            ado.Maneja_Error(e.error());
            if (ado.Conexion().openings() == apertura) return false;
        }
    }
}

void RecordWindow::raiseLastError() {
    const auto& errors = data::Acceso_Datos().Conexion().errors();
    if (errors.isEmpty())
        throw centraldb::DbException(centraldb::DbError{centraldb::dberr::Unspecified,
                                                      QStringLiteral("No se pudo leer la lista"), QString()});
    const centraldb::DbErrorEntry& e = errors.first();
    throw centraldb::DbException(centraldb::DbError::of(e));
}

bool RecordWindow::abrirConsulta(const QString& sql) {
    // Establece_consulta fails quietly: its error is said here, once.
    const bool leida = leerConReintento(
        [&] {
            if (!data::Acceso_Datos().Establece_consulta(rsConsulta, sql)) raiseLastError();
        },
        windowTitle());
    if (!leida) lecturaDetenida_ = true;
    return leida;
}

RecordWindow::RecordWindow(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_DeleteOnClose);
    connect(&Formas, &ClsFormas::activated, this, [this] {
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
    return !Formas.Edicion();
}

}  // namespace forms
