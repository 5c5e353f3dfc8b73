#include "reports/staff/Register.h"

#include "reports/staff/RepArticulosXEmpleado.h"
#include "reports/staff/RepCompCategoria.h"
#include "reports/staff/RepCompEmpleado.h"
#include "reports/staff/RepHoras.h"
#include "reports/staff/RepOficialHoras.h"
#include "reports/staff/RepResumenHoras.h"

namespace reports {

void registerStaffWindows(const std::function<void(const QString& name, WindowFactory factory)>& reg) {
    reg(QStringLiteral("RepHoras"), [] { return new RepHoras; });
    reg(QStringLiteral("RepResumenHoras"), [] { return new RepResumenHoras; });
    reg(QStringLiteral("RepOficialHoras"), [] { return new RepOficialHoras; });
    reg(QStringLiteral("RepCompEmpleado"), [] { return new RepCompEmpleado; });
    reg(QStringLiteral("RepCompCategoria"), [] { return new RepCompCategoria; });
    reg(QStringLiteral("RepArticulosXEmpleado"), [] { return new RepArticulosXEmpleado; });
}

}  // namespace reports
