/*
 * Inserts rows for database tests into a PostgreSQL database, reading each table's columns from
 * information_schema. columns() reads and caches each table's column list, and tryInsert() uses it
 * to fill every NOT NULL column the row leaves out, run one parameterized INSERT, and move the
 * sequence of each identity column given a value. insert() turns an error into a non-fatal test
 * failure and returns the object, so calls chain. The per-table helpers only name the columns and
 * pass them to insert(). counter_ is shared by all inserts of one Rows object, which keeps
 * filled-in texts distinct.
 */
#include "support/Rows.h"

#include <QDate>
#include <QDateTime>
#include <QSqlQuery>
#include <QStringList>
#include <gtest/gtest.h>

namespace testsupport {

Rows::Rows(QSqlDatabase db) : db_(std::move(db)) {}

// The cache key is the lower-cased name, and the same key is bound as table_name, so "Producto"
// and "producto" share one entry. The third selected value is the required flag: NOT NULL, no
// default and not an identity.
const QList<Rows::ColumnInfo>& Rows::columns(const QString& table) {
    const QString key = table.toLower();
    auto it = columns_.find(key);
    if (it != columns_.end()) return *it;
    QList<ColumnInfo> list;
    QSqlQuery q(db_);
    q.prepare(QStringLiteral(
        "SELECT column_name, data_type, is_nullable = 'NO' AND column_default IS NULL AND is_identity = 'NO',"
        " is_identity = 'YES' FROM information_schema.columns"
        " WHERE table_schema = current_schema() AND table_name = ? ORDER BY ordinal_position"));
    q.addBindValue(key);
    if (!q.exec()) ADD_FAILURE() << "columns of " << table.toStdString() << ": " << q.lastError().text().toStdString();
    while (q.next())
        list.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toBool(), q.value(3).toBool()});
    // An empty list is cached too, so an unknown table is queried and reported once per Rows
    // object.
    if (list.isEmpty()) ADD_FAILURE() << "no table " << table.toStdString();
    return *columns_.insert(key, list);
}

// Given names are lower-cased so they compare with the server's lower-case column names:
// {"ID_Producto", 10} becomes "id_producto".
QSqlError Rows::tryInsert(const QString& table, const QList<Column>& values) {
    QStringList names;
    QVariantList params;
    QStringList identities;
    for (const Column& v : values) {
        names << v.first.toLower();
        params << v.second;
    }
    for (const ColumnInfo& c : columns(table)) {
        // Only an identity column the caller set is collected; one left to the database needs no
        // sequence move.
        if (c.identity && names.contains(c.name)) identities << c.name;
        // Optional columns and columns the row already gives keep what the row says.
        if (!c.required || names.contains(c.name)) continue;
        QVariant value;
        // Type-based filler: numeric types get 0; "character" (fixed-length) gets today as
        // ddMMyyyy, an 8-character text; timestamp types get now; any other type gets the
        // upper-cased column name and the next counter, e.g. "NOMBRE_BOTON 3".
        if (c.type == QLatin1String("integer") || c.type == QLatin1String("smallint") ||
            c.type == QLatin1String("bigint") || c.type == QLatin1String("numeric"))
            value = 0;
        else if (c.type == QLatin1String("character"))
            value = QDate::currentDate().toString(QStringLiteral("ddMMyyyy"));
        else if (c.type.startsWith(QLatin1String("timestamp")))
            value = QDateTime::currentDateTime();
        else
            value = QStringLiteral("%1 %2").arg(c.name.toUpper()).arg(++counter_);
        names << c.name;
        params << value;
    }
    QStringList marks;
    // One "?" per name, in the same order as params, since the values are bound by position below.
    for (qsizetype i = 0; i < names.size(); ++i) marks << QStringLiteral("?");
    QSqlQuery q(db_);
    q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(table, names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
    for (const QVariant& p : params) q.addBindValue(p);
    if (!q.exec()) return q.lastError();
    // Runs only after the INSERT succeeded. setval to the column's MAX means a row given id 5 in
    // an empty table leaves the sequence at 5, so the next database-chosen key is 6. A failing
    // setval returns its error although the row stays inserted.
    for (const QString& col : identities) {
        QSqlQuery s(db_);
        if (!s.exec(QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', '%2'), (SELECT MAX(%2) FROM %1))")
                        .arg(table.toLower(), col)))
            return s.lastError();
    }
    return {};
}

// The failure is non-fatal (ADD_FAILURE), and the object is returned even then so a chain keeps
// going.
Rows& Rows::insert(const QString& table, const QList<Column>& values) {
    const QSqlError e = tryInsert(table, values);
    if (e.isValid()) ADD_FAILURE() << "insert into " << table.toStdString() << ": " << e.text().toStdString();
    return *this;
}

Rows& Rows::categoria(int id, const QString& nombre, const QString& tipo) {
    return insert(QStringLiteral("Categoria"),
                  {{"ID_Categoria", id}, {"Nombre_Categoria", nombre}, {"Tipo_Categoria", tipo}});
}

// The short names are cut from the full one: "COCA COLA LIGHT 600ML" gives Nombre_Boton "COCA COLA
// " and Nombre_Cuenta "COCA COLA LIGHT 600M".
Rows& Rows::producto(int id, const QString& nombre, int idCategoria) {
    return insert(QStringLiteral("Producto"), {{"ID_Producto", id},
                                               {"Nombre_Completo", nombre},
                                               {"Nombre_Boton", nombre.left(10)},
                                               {"Nombre_Cuenta", nombre.left(20)},
                                               {"ID_Categoria", idCategoria}});
}

Rows& Rows::menu(int id, const QString& nombre) {
    return insert(QStringLiteral("Menu"), {{"ID_Menu", id}, {"Nombre_Menu", nombre}});
}

Rows& Rows::precio(int idMenu, int idProducto, const QString& precio) {
    return insert(QStringLiteral("PreciosXMenu"),
                  {{"ID_Menu", idMenu}, {"ID_Producto", idProducto}, {"Precio", precio}});
}

// Nombre_Empleado is the user name upper-cased; both surnames are fixed texts.
Rows& Rows::empleado(int id, const QString& usuario) {
    return insert(QStringLiteral("Empleado"), {{"Id_Empleado", id},
                                               {"Usuario", usuario},
                                               {"Nombre_Empleado", usuario.toUpper()},
                                               {"Apellido_Paterno", QStringLiteral("PATERNO")},
                                               {"Apellido_Materno", QStringLiteral("MATERNO")}});
}

Rows& Rows::comanda(int id, const QString& fechaTrabajo, int idEmpleado) {
    return insert(QStringLiteral("Comanda"),
                  {{"ID_Comanda", id}, {"ID_Empleado", idEmpleado}, {"Fecha_Trabajo", fechaTrabajo}});
}

// Each sold item goes to account 1, with precio as both sale and original price.
Rows& Rows::vendido(qint64 id, int idComanda, int idProducto, const QString& precio) {
    return insert(QStringLiteral("ProductosXCuenta"), {{"ID_ProductosXCuenta", id},
                                                       {"ID_Comanda", idComanda},
                                                       {"Num_Cuenta", 1},
                                                       {"ID_Producto", idProducto},
                                                       {"Precio_Venta", precio},
                                                       {"Precio_Original", precio}});
}

}  // namespace testsupport
