#pragma once
// The employee's full name as the staff reports write it in SQL (citext, so that it sorts and
// compares as the names do), a missing part as empty text.
#include <QString>

namespace reports {

// Paternal surname, maternal surname and given name joined by single blanks; `alias` names the
// Empleado table in the statement.
inline QString nombreApellidos(const QString& alias) {
    return QStringLiteral("CAST(COALESCE(%1.Apellido_Paterno, '') || ' ' || COALESCE(%1.Apellido_Materno, '') || ' ' || "
                          "COALESCE(%1.Nombre_Empleado, '') AS citext)").arg(alias);
}

// Given name, paternal surname and maternal surname joined by single blanks.
inline QString nombreDePila(const QString& alias) {
    return QStringLiteral("CAST(COALESCE(%1.Nombre_Empleado, '') || ' ' || COALESCE(%1.Apellido_Paterno, '') || ' ' || "
                          "COALESCE(%1.Apellido_Materno, '') AS citext)").arg(alias);
}

}  // namespace reports
