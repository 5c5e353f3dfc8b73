#pragma once
// Compact rows for database tests: a test states the rows it needs in a few lines.
//
//   testsupport::Rows(db()).categoria(1, "BEBIDAS").producto(10, "COCA", 1).precio(1, 10, "25.50");
//   testsupport::Rows(db()).insert("Tipo_Pago", {{"ID_Tipo_Pago", 3}, {"Nombre_Tipo_Pago", "VALE"}});
//
// Column names match in any letter case. A NOT NULL column without a default that the row does not
// give gets a value of its type: 0 for numbers, "<COLUMN> <n>" (unique within the Rows object) for
// text, today as "ddmmyyyy" for a work date, now for a date-time. References are not invented: give
// them. Giving a value to an identity column moves its sequence past it, so later inserts that
// leave the key to the database do not collide. A failed insert fails the running test; tryInsert
// returns the error instead.
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QVariant>
#include <utility>

namespace testsupport {

using Column = std::pair<QString, QVariant>;

class Rows {
public:
    explicit Rows(QSqlDatabase db);

    Rows& insert(const QString& table, const QList<Column>& values);
    QSqlError tryInsert(const QString& table, const QList<Column>& values);

    // Catalog
    Rows& categoria(int id, const QString& nombre, const QString& tipo = QStringLiteral("V"));
    Rows& producto(int id, const QString& nombre, int idCategoria);
    Rows& menu(int id, const QString& nombre);
    Rows& precio(int idMenu, int idProducto, const QString& precio);
    // Staff
    Rows& empleado(int id, const QString& usuario);
    // Day tables (no references are checked there)
    Rows& comanda(int id, const QString& fechaTrabajo, int idEmpleado = 0);
    Rows& vendido(qint64 id, int idComanda, int idProducto, const QString& precio = QStringLiteral("0"));

private:
    struct ColumnInfo {
        QString name;       // lower case, as the server keeps it
        QString type;       // information_schema data_type
        bool required = false;  // NOT NULL without a default and not an identity
        bool identity = false;
    };
    const QList<ColumnInfo>& columns(const QString& table);

    QSqlDatabase db_;
    QHash<QString, QList<ColumnInfo>> columns_;
    int counter_ = 0;
};

}  // namespace testsupport
