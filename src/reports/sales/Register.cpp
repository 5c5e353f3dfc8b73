/*
 * Ties each sales report window to the name it is registered under, so a caller can create any of
 * the seven windows from a name.
 */
#include "reports/sales/Register.h"

#include "reports/sales/RepCuentas.h"
#include "reports/sales/RepEspeciales.h"
#include "reports/sales/RepListaPagos.h"
#include "reports/sales/RepListadePrecios.h"
#include "reports/sales/RepPMIX.h"
#include "reports/sales/RepPagos.h"
#include "reports/sales/RepVentas.h"

namespace reports {

// Each lambda builds a new window every time it is called. Nothing is created here, only the
// factories are handed over. Registering the same name twice is left to whatever `reg` does with
// duplicates.
void registerSalesWindows(const std::function<void(const QString& name, WindowFactory factory)>& reg) {
    reg(QStringLiteral("RepVentas"), [] { return new RepVentas; });
    reg(QStringLiteral("RepPMIX"), [] { return new RepPMIX; });
    reg(QStringLiteral("RepListadePrecios"), [] { return new RepListadePrecios; });
    reg(QStringLiteral("RepEspeciales"), [] { return new RepEspeciales; });
    reg(QStringLiteral("RepCuentas"), [] { return new RepCuentas; });
    reg(QStringLiteral("RepPagos"), [] { return new RepPagos; });
    reg(QStringLiteral("RepListaPagos"), [] { return new RepListaPagos; });
}

}  // namespace reports
