#include "data/TerminalNames.h"

#include <QStringList>

namespace data {

namespace {
bool asciiLetterOrDigit(QChar c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
}
}  // namespace

bool isValidTerminalName(const QString& name) {
    if (name.isEmpty() || name.size() > 63 || name.startsWith(u'-') || name.endsWith(u'-')) return false;
    for (const QChar c : name)
        if (!asciiLetterOrDigit(c) && c != u'-') return false;
    return true;
}

QString invalidTerminalNameMessage(const QString& name) {
    return QStringLiteral("El nombre de terminal \"%1\" no es válido: solo puede llevar letras, números y "
                          "guiones, como el nombre de un equipo de la red")
        .arg(name);
}

std::optional<QString> terminalFolder(const QString& parameter) {
    QString text = parameter.trimmed();
    text.replace(u'\\', u'/');
    if (text.endsWith(u'/')) text.chop(1);
    if (text.isEmpty() || text.contains(u':')) return std::nullopt;   // a drive ("C:") or a device name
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
