/*
 * Keeps one login state for the whole process and provides quoting helpers for SQL literals and
 * LIKE patterns. It also runs statements on the shared Acceso_Datos connection to fill a combo,
 * read a single value or load the permission list. Every statement opens through openOrRaise, so a
 * failure reaches the caller as an exception. Carga_Permisos reads the employee from
 * ID_Empleado_Actual, so that field must be set first. Tiene_Permiso then searches the "|A|B|"
 * text that Carga_Permisos built.
 */
#include "data/Routines.h"

#include "data/ClsAdo.h"

#include <QComboBox>
#include <QDate>
#include <QDateTime>

namespace data {

namespace {

// A recordset on the shared connection; a statement that fails raises its error to the caller.
centraldb::RecordsetPtr openOrRaise(const QString& sql) {
    // A new recordset is made on each call, but all of them share the one connection.
    auto rs = std::make_shared<centraldb::Recordset>(&Acceso_Datos().Conexion());
    rs->open(sql);
    return rs;
}

[[noreturn]] void raiseNull() {
    throw centraldb::DbException(centraldb::DbError{94, QStringLiteral("Uso no válido de Null"), QStringLiteral("KAVRO")});
}

}  // namespace

LoginState& loginState() {
    // Created on first use and shared by every caller. resetLoginState puts the defaults back,
    // which empties Permisos_Actuales, so Tiene_Permiso then refuses everything.
    static LoginState state;
    return state;
}

void resetLoginState() { loginState() = LoginState(); }

QString Escapa_Comillas(QString& texto) {
    // For example, O'Brien becomes O''Brien.
    if (texto.contains(u'\'')) texto.replace(u'\'', QLatin1String("''"));
    return texto;
}

QString Escapa_Comillas(const QString& texto) {
    QString copy = texto;
    return Escapa_Comillas(copy);
}

// For example, it's becomes 'it''s', ready to drop into SQL text.
QString sqlText(const QString& texto) { return u'\'' + Escapa_Comillas(texto) + u'\''; }

QString Comodines_SQL(QString& texto) {
    texto.replace(u'*', u'%');
    return texto;
}

QString escapeLike(const QString& texto) {
    QString out;
    out.reserve(texto.size());
    for (const QChar c : texto) {
        // Each backslash, % and _ gets a backslash in front, so "50%_a" becomes "50\%\_a".
        if (c == u'\\' || c == u'%' || c == u'_') out += u'\\';
        out += c;
    }
    return out;
}

void Llena_Combo(QComboBox* combo, const QString& sql) {
    auto rs = openOrRaise(sql);
    for (; !rs->eof(); rs->moveNext()) {
        const QVariant text = rs->value(0), data = rs->value(1);
        // A NULL in either column stops the fill with an exception, and the items added before it
        // stay in the combo.
        if (text.isNull() || data.isNull()) raiseNull();
        // The data column goes through text to int, so text that is not a number becomes 0. With a
        // null combo the rows are still read, so a NULL still raises.
        if (combo) combo->addItem(centraldb::displayText(text), QVariant(data.toString().toInt()));
    }
    rs->close();
}

void Llena_Combo2(QComboBox* combo, const QString& sql) { Llena_Combo(combo, sql); }

QString Busca_Valor(const QString& tabla, const QString& campo, const QString& condicion) {
    QString expression = campo;
    QString column = campo;
    // The alias is replaced so the value can be read by a fixed name. For "SUM(x) AS total", as=6,
    // so left(7) gives "SUM(x) " plus " AS _RESULT".
    const int as = campo.toUpper().indexOf(QLatin1String(" AS"));
    if (as >= 0) {
        expression = campo.left(as + 1) + QStringLiteral(" AS _RESULT");
        column = QStringLiteral("_RESULT");
    } else if (campo.contains(u'.')) {
        expression = campo + QStringLiteral(" AS _RESULT");
        column = QStringLiteral("_RESULT");
    }
    QString sql = QStringLiteral("SELECT ") + expression;
    // With no table, only the expression is selected, for example "SELECT now()".
    if (!tabla.isEmpty()) sql += QStringLiteral(" FROM ") + tabla;
    if (!condicion.isEmpty()) sql += QStringLiteral(" WHERE ") + condicion;
    auto rs = openOrRaise(sql);
    QString result;
    // Only the first row counts; any further rows are ignored.
    if (!rs->eof()) result = centraldb::displayText(rs->value(column));
    rs->close();
    return result;
}

void Carga_Permisos() {
    // Until the list is read the employee has no permission (also when the statement fails).
    loginState().Permisos_Actuales = QStringLiteral("|");
    auto rs = openOrRaise(
        QStringLiteral("SELECT Nombre_Permiso FROM EmpleadosXGrupo,Grupo_Trabajo,PermisosXGrupo_Trabajo,Permisos "
                       "WHERE EmpleadosXGrupo.ID_Grupo_Trabajo=Grupo_Trabajo.ID_Grupo_Trabajo AND "
                       "EmpleadosXGrupo.ID_Grupo_Trabajo=PermisosXGrupo_Trabajo.ID_Grupo_Trabajo AND "
                       "PermisosXGrupo_Trabajo.ID_Permiso=Permisos.ID_Permiso AND Activo=1 AND ID_Empleado=") +
        QString::number(loginState().ID_Empleado_Actual));
    // The list is built locally and stored only after the loop. A read that fails midway therefore
    // leaves "|", which grants nothing.
    QString list = QStringLiteral("|");
    // For permissions A and B this builds "|A|B|".
    for (; !rs->eof(); rs->moveNext()) list += rs->value(0).toString() + u'|';
    rs->close();
    loginState().Permisos_Actuales = list;
}

bool Tiene_Permiso(const QString& permiso) {
    const QString& list = loginState().Permisos_Actuales;
    if (list.isEmpty()) return false;
    // The bars around the name stop "VER" from matching inside "|VER_TODO|".
    return list.contains(u'|' + permiso + u'|', Qt::CaseSensitive);
}

}  // namespace data
