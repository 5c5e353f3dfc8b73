/*
 * Registers each rule window's factory with the caller's reg function, under the window's object
 * name. Each factory builds a new window with no parent every time it is called.
 */
#include "rules/Register.h"

#include "rules/OpCortesia.h"
#include "rules/OpGpoPromocional.h"
#include "rules/OpPromociones.h"
#include "rules/OpTipoImpuestos.h"
#include "rules/OpTipoPago.h"
#include "rules/OpTiposAnulacion.h"
#include "rules/UtlMensajes.h"

namespace rules {

void registerWindows(const std::function<void(const QString& name, WindowFactory factory)>& reg) {
    reg(QStringLiteral("OpTipoPago"), [] { return new OpTipoPago; });
    reg(QStringLiteral("OpTiposAnulacion"), [] { return new OpTiposAnulacion; });
    reg(QStringLiteral("UtlMensajes"), [] { return new UtlMensajes; });
    reg(QStringLiteral("OpCortesia"), [] { return new OpCortesia; });
    // One class serves two windows: the promotional and gift group entries differ only in the
    // Grupo passed in.
    reg(QStringLiteral("OpGpoPromocional"), [] { return new OpGpoPromocional(OpGpoPromocional::Grupo::Promocional); });
    reg(QStringLiteral("OpGpoObsequios"), [] { return new OpGpoPromocional(OpGpoPromocional::Grupo::Obsequios); });
    reg(QStringLiteral("OpPromociones"), [] { return new OpPromociones; });
    reg(QStringLiteral("OpTipoImpuestos"), [] { return new OpTipoImpuestos; });
}

}  // namespace rules
