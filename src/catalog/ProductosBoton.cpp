/*
 * Converts a product button caption between its stored single-string form, split by a literal
 * backslash-n marker, and its two edited lines or its two-line display.
 */
#include "catalog/ProductosBoton.h"

namespace catalog {

LineasBoton separaBoton(const QString& guardado) {
    for (qsizetype i = 0; i + 1 < guardado.size(); ++i) {
        if (guardado[i] == u'\\' && (guardado[i + 1] == u'n' || guardado[i + 1] == u'N'))
            return {guardado.left(i), guardado.mid(i + 2)};
    }
    return {guardado, QString()};
}

QString unirBoton(const QString& linea1, const QString& linea2) {
    if (linea2.isEmpty()) return linea1;
    return linea1 + QStringLiteral("\\n") + linea2;
}

QString vistaBoton(const QString& linea1, const QString& linea2) {
    if (linea2.isEmpty()) return linea1;
    return linea1 + u'\n' + linea2;
}

}  // namespace catalog
