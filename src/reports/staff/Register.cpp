/*
 * Hands the window registry one call per report window class, eleven in all. Each call pairs the
 * class name with a lambda that builds a new window with its default constructor every time it is
 * called. The window comes back as a bare QWidget pointer to whoever calls the factory.
 */
#include "reports/staff/Register.h"

#include "reports/staff/RepArticulosXEmpleado.h"
#include "reports/staff/RepCompCategoria.h"
#include "reports/staff/RepCompEmpleado.h"
#include "reports/staff/RepCortesias.h"
#include "reports/staff/RepDetGoldCard.h"
#include "reports/staff/RepGoldCard.h"
#include "reports/staff/RepHoras.h"
#include "reports/staff/RepInfoAnulacion.h"
#include "reports/staff/RepOficialHoras.h"
#include "reports/staff/RepPropinas.h"
#include "reports/staff/RepResumenHoras.h"

namespace reports {

void registerStaffWindows(const std::function<void(const QString& name, WindowFactory factory)>& reg) {
    // The name strings are the registry's keys, spelled as the class names. A misspelt name
    // registers a window that no lookup by class name finds.
    reg(QStringLiteral("RepHoras"), [] { return new RepHoras; });
    reg(QStringLiteral("RepResumenHoras"), [] { return new RepResumenHoras; });
    reg(QStringLiteral("RepOficialHoras"), [] { return new RepOficialHoras; });
    reg(QStringLiteral("RepCompEmpleado"), [] { return new RepCompEmpleado; });
    reg(QStringLiteral("RepCompCategoria"), [] { return new RepCompCategoria; });
    reg(QStringLiteral("RepArticulosXEmpleado"), [] { return new RepArticulosXEmpleado; });
    reg(QStringLiteral("RepCortesias"), [] { return new RepCortesias; });
    reg(QStringLiteral("RepDetGoldCard"), [] { return new RepDetGoldCard; });
    reg(QStringLiteral("RepGoldCard"), [] { return new RepGoldCard; });   // no menu item opens it
    reg(QStringLiteral("RepInfoAnulacion"), [] { return new RepInfoAnulacion; });
    reg(QStringLiteral("RepPropinas"), [] { return new RepPropinas; });
}

}  // namespace reports
