#pragma once
// Small shared routines and the login state.
#include <QString>
#include <QtGlobal>

class QComboBox;

namespace data {

// Login state, set at login and when the main window starts.
struct LoginState {
    qint32 ID_Empleado_Actual = 0;
    bool Admin_Usuarios_Actual = false;
    QString Permisos_Actuales;     // "|NAME|NAME|", empty before Carga_Permisos
};
LoginState& loginState();
void resetLoginState();

// Doubles every single quote (the argument is changed the same way). With
// standard_conforming_strings on, a backslash needs nothing.
QString Escapa_Comillas(QString& texto);
QString Escapa_Comillas(const QString& texto);
// A quoted SQL literal of a text: "'" + Escapa_Comillas(text) + "'".
QString sqlText(const QString& texto);
// "*" -> "%" (the argument is changed the same way).
QString Comodines_SQL(QString& texto);
// Escapes LIKE's own wildcards (% _ \) in a user's text so it matches literally.
QString escapeLike(const QString& texto);

// Fills a combo from a two-column statement (text, whole number as item data); not cleared first.
void Llena_Combo(QComboBox* combo, const QString& sql);
void Llena_Combo2(QComboBox* combo, const QString& sql);
// One value of a one-row query as text ("" for no row or NULL). Raises centraldb::DbException
// when the statement fails.
QString Busca_Valor(const QString& tabla, const QString& campo, const QString& condicion);

void Carga_Permisos();
bool Tiene_Permiso(const QString& permiso);

}  // namespace data
