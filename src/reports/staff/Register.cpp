#include "reports/staff/Register.h"

#include "reports/staff/RepCortesias.h"
#include "reports/staff/RepDetGoldCard.h"
#include "reports/staff/RepGoldCard.h"
#include "reports/staff/RepInfoAnulacion.h"
#include "reports/staff/RepPropinas.h"

namespace reports {

void registerStaffWindows(const std::function<void(const QString& name, WindowFactory factory)>& reg) {
    reg(QStringLiteral("RepCortesias"), [] { return new RepCortesias; });
    reg(QStringLiteral("RepDetGoldCard"), [] { return new RepDetGoldCard; });
    reg(QStringLiteral("RepGoldCard"), [] { return new RepGoldCard; });   // no menu item opens it
    reg(QStringLiteral("RepInfoAnulacion"), [] { return new RepInfoAnulacion; });
    reg(QStringLiteral("RepPropinas"), [] { return new RepPropinas; });
}

}  // namespace reports
