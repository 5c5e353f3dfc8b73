#include "admin/Register.h"

#include "admin/FrmFunXGrupo.h"
#include "admin/FrmUsuarios.h"

namespace admin {

void registerWindows(const std::function<void(const QString& name, WindowFactory factory)>& reg) {
    reg(QStringLiteral("FrmUsuarios"), [] { return new FrmUsuarios; });
    reg(QStringLiteral("FrmFunXGrupo"), [] { return new FrmFunXGrupo; });
}

}  // namespace admin
