#pragma once
// The names that become paths of terminal files, checked before they do: a terminal's network name
// (`Nombre_Terminal`) and the terminal-folder parameter DIRTERMBD. Pure functions.
#include <QString>
#include <optional>

namespace data {

// A host name: 1 to 63 letters (A-Z, a-z), digits and '-', neither first nor last a '-'. So no
// separator, no '.', no drive and nothing a path could climb out with.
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
