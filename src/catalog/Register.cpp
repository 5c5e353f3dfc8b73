/*
 * Registers each catalog window under its class name with a factory that makes a new instance on
 * each call. The instances are made without a parent, so what reg does with the name and the
 * factory decides how windows are found and who owns them.
 */
#include "catalog/Register.h"

#include "catalog/OpCategoria.h"
#include "catalog/OpGpoImpresoras.h"
#include "catalog/OpGpoModificadores.h"
#include "catalog/OpMenu.h"
#include "catalog/OpModoPreparacion.h"
#include "catalog/OpPaquete.h"
#include "catalog/OpProductos.h"
#include "catalog/OpSubmenu.h"
#include "catalog/OpTipoModificador.h"

namespace catalog {

// Nine windows are registered; adding a window needs its header included above and one more call
// here.
void registerWindows(const std::function<void(const QString& name, WindowFactory factory)>& reg) {
    reg(QStringLiteral("OpCategoria"), [] { return new OpCategoria; });
    reg(QStringLiteral("OpModoPreparacion"), [] { return new OpModoPreparacion; });
    reg(QStringLiteral("OpMenu"), [] { return new OpMenu; });
    reg(QStringLiteral("OpTipoModificador"), [] { return new OpTipoModificador; });
    reg(QStringLiteral("OpGpoModificadores"), [] { return new OpGpoModificadores; });
    reg(QStringLiteral("OpGpoImpresoras"), [] { return new OpGpoImpresoras; });
    reg(QStringLiteral("OpProductos"), [] { return new OpProductos; });
    reg(QStringLiteral("OpSubmenu"), [] { return new OpSubmenu; });
    reg(QStringLiteral("OpPaquete"), [] { return new OpPaquete; });
}

}  // namespace catalog
