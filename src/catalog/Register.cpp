#include "catalog/Register.h"

#include "catalog/OpCategoria.h"

namespace catalog {

void registerWindows(const std::function<void(const QString& name, WindowFactory factory)>& reg) {
    reg(QStringLiteral("OpCategoria"), [] { return new OpCategoria; });
    // Products, sub-menus and packages (OpProductos, OpSubmenu, OpPaquete) are added here.
}

}  // namespace catalog
