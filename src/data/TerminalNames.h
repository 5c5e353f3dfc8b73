#pragma once
// The names that become paths of terminal files, checked before they do: a terminal's network name
// (`Nombre_Terminal`) and the terminal-folder parameter DIRTERMBD. Pure functions.
#include <QString>
#include <optional>

namespace data {

// A name that can be the terminal's folder under the shares' root: 1 to 255 bytes (UTF-8), without
// '/', '\\', ':' or control characters, and neither "." nor "..". So nothing a path could climb
// out with or name a drive with; letters with accents, blanks, quotes and '_' are allowed.
bool isValidTerminalName(const QString& name);
// "El nombre de terminal \"<name>\" no es válido: ..." for a refused name.
QString invalidTerminalNameMessage(const QString& name);

// The folder parameter as a relative folder with '/' between its parts ("KAVRO", "KAVRO/BD" from
// "KAVRO\BD"); nullopt when it is empty, names a drive or begins with a separator, or has an empty,
// "." or ".." part. One separator at the end is allowed and dropped.
std::optional<QString> terminalFolder(const QString& parameter);
// "La carpeta de la base de las terminales (DIRTERMBD) \"<value>\" no es válida: ..." for a refused value.
QString invalidTerminalFolderMessage(const QString& parameter);

}  // namespace data
