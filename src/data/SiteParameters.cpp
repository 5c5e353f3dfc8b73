/*
 * Reads and writes one value of one Parametros row on the shared connection. valueOf selects a
 * single column for a key, and the public readers turn a missing row or a NULL into "".
 * parameterInteger goes on to parse that numeric text. Writes go through Modificar, and its
 * affected-row count tells a missing key apart from a written one.
 */
#include "data/SiteParameters.h"

#include "data/ClsAdo.h"
#include "data/Routines.h"

#include <QSqlQuery>

namespace data {

namespace {

// The value column of the key's row: a null QVariant when the row is missing or the value NULL.
QVariant valueOf(const QString& column, const QString& key) {
    // The key is quoted through sqlText, but the column name is spliced in as given, so only the
    // fixed column names above pass here.
    QSqlQuery q = Acceso_Datos().Conexion().select(QStringLiteral("SELECT ") + column +
                                                   QStringLiteral(" FROM Parametros WHERE ID_Parametro=") +
                                                   sqlText(key));
    // Only the first matching row is read.
    return q.next() ? q.value(0) : QVariant();
}

ParameterWrite write(const QString& key, const QString& assignment) {
    int rows = 0;
    if (!Acceso_Datos().Modificar(nullptr, QStringLiteral("Parametros"), assignment,
                                  QStringLiteral("ID_Parametro=") + sqlText(key), false, &rows))
        return ParameterWrite::Failed;
    // Modificar succeeded: zero rows means no row has the key.
    return rows > 0 ? ParameterWrite::Written : ParameterWrite::NoRow;
}

}  // namespace

QString parameterText(const QString& key) {
    const QVariant v = valueOf(QStringLiteral("Valor_Cad"), key);
    return v.isNull() ? QString() : v.toString();
}

QString parameterNumber(const QString& key) {
    const QVariant v = valueOf(QStringLiteral("Valor_Num"), key);
    return v.isNull() ? QString() : v.toString();
}

std::optional<qint64> parameterInteger(const QString& key) {
    const QString text = parameterNumber(key);
    // "17.00" gives point 2 and whole "17", and every decimal is 0, so the result is 17. "17.25"
    // gives nullopt.
    const qsizetype point = text.indexOf(u'.');
    const QString whole = point < 0 ? text : text.left(point);
    // When there is no point, point>=0 is false and the loop does not run.
    for (qsizetype i = point + 1; point >= 0 && i < text.size(); ++i)
        if (text[i] != u'0') return std::nullopt;
    bool ok = false;
    // The empty text from a missing row or a NULL fails here, so it gives nullopt.
    const qint64 n = whole.toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

ParameterWrite setParameterText(const QString& key, const QString& value) {
    return write(key, QStringLiteral("Valor_Cad=") + sqlText(value));
}

ParameterWrite setParameterInteger(const QString& key, std::optional<qint64> value) {
    // nullopt writes SQL NULL into Valor_Num.
    return write(key, QStringLiteral("Valor_Num=") + (value ? QString::number(*value) : QStringLiteral("NULL")));
}

QString missingParameterMessage(const QString& key) { return QStringLiteral("No existe el parámetro ") + key; }

}  // namespace data
