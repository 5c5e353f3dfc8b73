#include "dayclose/DayUtilities.h"

#include "data/ClsAdo.h"
#include "data/Routines.h"
#include "centraldb/Transaction.h"
#include "platform/MessageBox.h"
#include "platform/System.h"

#include <functional>

namespace dayclose {

using platform::MsgAnswer;
using platform::MsgBox;
using platform::MsgButtons;

namespace {

// The first question (Yes / No) and, when given, the second (OK / Cancel); no icon, no title.
// No and Cancel are the default buttons: Enter, Enter changes nothing.
bool confirmed(const QString& question, const QString& warning = QString()) {
    if (platform::ConfirmBox(question, MsgButtons::YesNo) != MsgAnswer::Yes) return false;
    return warning.isEmpty() || platform::ConfirmBox(warning, MsgButtons::OkCancel) == MsgAnswer::Ok;
}

// Runs the work in one transaction of the shared connection. The data-access object shows why a
// statement failed; then nothing of the work stays, and the user is told so.
void allOrNothing(const std::function<bool(data::ClsAdo&)>& work) {
    data::ClsAdo& ado = data::Acceso_Datos();
    platform::BusyCursor busy;
    bool done = false;
    try {
        centraldb::Transaction transaction(ado.Conexion());
        if (work(ado)) {
            transaction.commit();
            done = true;
        } else {
            transaction.rollback();
        }
    } catch (const centraldb::DbException& e) {
        // The transaction is rolled back as its scope is left.
        ado.Maneja_Error(e.error());
    }
    if (!done)
        MsgBox(QStringLiteral("La operación no se completó; no se modificó ningún dato."), MsgButtons::Ok,
               platform::MsgIcon::Critical);
}

}  // namespace

void mnuBorrarCola_Click() {
    if (!permitido(QStringLiteral("OPERACION")) ||
        !confirmed(QStringLiteral("En verdad desea eliminar los datos de la cola de impresión?"),
                   QStringLiteral("Esta operacion eliminara todas las impresiones de cocina!")))
        return;
    allOrNothing([](data::ClsAdo& ado) {
        return ado.Borrar(nullptr, QStringLiteral("Detallecolaimpresion"), std::nullopt, QString(), false) &&
               ado.Borrar(nullptr, QStringLiteral("ColaImpresion"), std::nullopt, QString(), false);
    });
}

void mnuDesfirmar_Click() {
    if (!permitido(QStringLiteral("ADMIN")) ||
        !confirmed(QStringLiteral("En verdad desea desfirmar a todos los empleados del sistema?")))
        return;
    allOrNothing([](data::ClsAdo& ado) {
        return ado.Modificar(nullptr, QStringLiteral("Empleado"), QStringLiteral("Id_Terminal=0"),
                             QStringLiteral("Id_Terminal<>0"), false);
    });
}

void mnuBorrarDatos_Click() {
    if (!permitido(QStringLiteral("OPERACION")) ||
        !confirmed(QStringLiteral("En verdad desea eliminar los datos?"),
                   QStringLiteral("Esta operacion eliminara todas las ventas!")))
        return;
    allOrNothing([](data::ClsAdo& ado) {
        return ado.dbExecStored(QStringLiteral("EXEC Borrar_Comanda '010106',1")).toInt() != -1;
    });
}

bool permitido(const QString& permission) {
    if (data::Tiene_Permiso(permission)) return true;
    MsgBox(QStringLiteral("No tiene permiso para esta operación"), MsgButtons::Ok, platform::MsgIcon::Exclamation);
    return false;
}

}  // namespace dayclose
