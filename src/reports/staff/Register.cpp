#include "reports/staff/Register.h"

#include "reports/staff/RepHoras.h"

namespace reports {

void registerStaffWindows(const std::function<void(const QString& name, WindowFactory factory)>& reg) {
    reg(QStringLiteral("RepHoras"), [] { return new RepHoras; });
}

}  // namespace reports
