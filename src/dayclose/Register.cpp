/*
 * Hands the caller one window factory and four menu commands through its two callbacks. Each
 * factory call makes a new frmBorrarDia, and each menu item name is paired with its click handler.
 */
#include "dayclose/Register.h"

#include "dayclose/DayUtilities.h"
#include "dayclose/EndOfDay.h"
#include "dayclose/frmBorrarDia.h"

namespace dayclose {

void registerWindows(const std::function<void(const QString& name, WindowFactory factory)>& windows,
                     const std::function<void(const QString& menuItem, CommandHandler handler)>& commands) {
    windows(QStringLiteral("frmBorrarDia"), [] { return new frmBorrarDia; });
    commands(QStringLiteral("mnuUtlProcFin"), mnuUtlProcFin_Click);
    commands(QStringLiteral("mnuBorrarCola"), mnuBorrarCola_Click);
    commands(QStringLiteral("mnuDesfirmar"), mnuDesfirmar_Click);
    commands(QStringLiteral("mnuBorrarDatos"), mnuBorrarDatos_Click);
}

}  // namespace dayclose
