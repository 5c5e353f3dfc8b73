/*
 * Registers each staff and site administration window under its class name, with a factory that
 * builds a new instance on every call. The caller's `reg` decides what is done with each name and
 * factory pair.
 */
#include "admin/Register.h"

#include "admin/CfgEmpresas.h"
#include "admin/CfgImpresora.h"
#include "admin/cfgParametros.h"
#include "admin/CfgTerminal.h"
#include "admin/FrmFunciones.h"
#include "admin/FrmFunXGrupo.h"
#include "admin/FrmGrupos.h"
#include "admin/FrmUsuarios.h"

namespace admin {

void registerWindows(const std::function<void(const QString& name, WindowFactory factory)>& reg) {
    reg(QStringLiteral("FrmUsuarios"), [] { return new FrmUsuarios; });
    reg(QStringLiteral("FrmFunXGrupo"), [] { return new FrmFunXGrupo; });
    reg(QStringLiteral("cfgParametros"), [] { return new cfgParametros; });
    reg(QStringLiteral("CfgTerminal"), [] { return new CfgTerminal; });
    reg(QStringLiteral("CfgImpresora"), [] { return new CfgImpresora; });
    reg(QStringLiteral("CfgEmpresas"), [] { return new CfgEmpresas; });
    // One class serves two names: the catalog argument picks whether the window built keeps groups
    // or departments.
    reg(QStringLiteral("FrmGrupos"), [] { return new FrmGrupos(FrmGrupos::Catalogo::Grupos); });
    reg(QStringLiteral("FrmDepartamentos"), [] { return new FrmGrupos(FrmGrupos::Catalogo::Departamentos); });
    reg(QStringLiteral("FrmFunciones"), [] { return new FrmFunciones; });
}

}  // namespace admin
