#pragma once
// The employee's full name as the staff reports write it in SQL (citext, so that it sorts and
// compares as the names do), a missing part as empty text; the name of orders without a waiter.
#include <QString>

namespace reports {

// Paternal surname, maternal surname and given name joined by single blanks; `alias` names the
// Empleado table in the statement.
inline QString nombreApellidos(const QString& alias) {
    return QStringLiteral("CAST(COALESCE(%1.Apellido_Paterno, '') || ' ' || COALESCE(%1.Apellido_Materno, '') || ' ' || "
                          "COALESCE(%1.Nombre_Empleado, '') AS citext)").arg(alias);
}

// The name under which the sales comparisons show the lines of orders without a waiter (an order the
// end of day made for rows that came in apart, when nothing says who served it).
inline const QString kSinMesero = QStringLiteral("(SIN MESERO)");

// Given name, paternal surname and maternal surname joined by single blanks.
inline QString nombreDePila(const QString& alias) {
    return QStringLiteral("CAST(COALESCE(%1.Nombre_Empleado, '') || ' ' || COALESCE(%1.Apellido_Paterno, '') || ' ' || "
                          "COALESCE(%1.Apellido_Materno, '') AS citext)").arg(alias);
}

}  // namespace reports
