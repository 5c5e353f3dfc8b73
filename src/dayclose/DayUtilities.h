#pragma once
// The day utilities of the main window's "P&rocesos" menu. Each asks for confirmation, then does
// its work on the central database in one transaction: all of it or, on a failure, nothing, with
// a message saying so. Each checks the permission that shows its menu item.
#include <QString>

namespace dayclose {

// "&Borrar Cola Impresion" (OPERACION): empties the kitchen print queue.
void mnuBorrarCola_Click();
// "&Desfirmar Empleados" (ADMIN): signs every employee out of the terminals.
void mnuDesfirmar_Click();
// "&Borrar Todos Los Datos" (OPERACION): deletes every sale (server function Borrar_Comanda).
void mnuBorrarDatos_Click();

// True when the logged-in employee holds the permission; otherwise says "No tiene permiso para esta
// operación" and is false.
bool permitido(const QString& permission);

}  // namespace dayclose
