/*
 * Pure checks that turn a terminal name and the DIRTERMBD parameter into path pieces that cannot
 * leave their share. Each check is paired with the Spanish message a caller shows when it refuses
 * a value.
 */
#include "data/TerminalNames.h"

#include <QStringList>

namespace data {

bool isValidTerminalName(const QString& name) {
    // The limit counts UTF-8 bytes, so "ñ" counts as two.
    if (name.isEmpty() || name.toUtf8().size() > 255 || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name)
        if (c == u'/' || c == u'\\' || c == u':' || c.category() == QChar::Other_Control) return false;
    return true;
}

QString invalidTerminalNameMessage(const QString& name) {
    return QStringLiteral("El nombre de terminal \"%1\" no es válido: es el nombre de su carpeta en los "
                          "recursos compartidos, de 1 a 255 caracteres, sin /, \\, : ni caracteres de control, y no "
                          "puede ser . ni ..")
        .arg(name);
}

std::optional<QString> terminalFolder(const QString& parameter) {
    QString text = parameter.trimmed();
    // Backslashes are made "/" first, so "KAVRO\BD\" becomes "KAVRO/BD/" and then "KAVRO/BD" after
    // the chop.
    text.replace(u'\\', u'/');
    if (text.endsWith(u'/')) text.chop(1);
    if (text.isEmpty() || text.contains(u':')) return std::nullopt;   // a drive ("C:") or a device name
    // A leading separator ("/KAVRO") or a doubled one ("A//B", or "A//" after the chop) leaves an
    // empty part, which is refused.
    const QStringList parts = text.split(u'/');
    for (const QString& part : parts)
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..")) return std::nullopt;
    return parts.join(u'/');
}

QString invalidTerminalFolderMessage(const QString& parameter) {
    return QStringLiteral("La carpeta de la base de las terminales (DIRTERMBD) \"%1\" no es válida: debe ser "
                          "una carpeta dentro del recurso compartido de cada terminal, sin unidad, sin "
                          "separador al principio y sin \"..\"")
        .arg(parameter);
}

}  // namespace data
