/*
 * Provides the helpers the benchmarks share: the cluster host and user from the environment, a
 * message service that prints and counts boxes, a scratch database made from a template, a year of
 * generated sales, a statistics refresh and a median. ScratchDatabase opens its own admin
 * connection in the constructor and keeps it for the object's life, so the destructor can drop the
 * database through the same connection. fillYearOfSales runs its statements in list order, and its
 * last four statements read the ProductosXCuenta rows the earlier ones inserted.
 */
#include "bench_support.h"

#include "centraldb/DbConnection.h"

#include <QCoreApplication>
#include <QStringList>
#include <algorithm>
#include <cstdio>

namespace bench {

// PGHOST is returned as set, with no default of its own.
QString host() { return qEnvironmentVariable("PGHOST"); }
QString user() { return qEnvironmentVariable("PGUSER", QStringLiteral("postgres")); }

// Every box gets Ok, whatever buttons the request offers, and adds one to shown.
platform::MsgAnswer Printed::show(const platform::MsgBoxRequest& r) {
    std::fprintf(stderr, "box: %s\n", qPrintable(r.text));
    ++shown;
    return platform::MsgAnswer::Ok;
}

// The raw pointer is taken before the move, because the unique_ptr is empty once setMessageService
// has taken it.
Printed* printBoxes() {
    auto boxes = std::make_unique<Printed>();
    Printed* printed = boxes.get();
    platform::setMessageService(std::move(boxes));
    return printed;
}

// The name is prefix and process id, for example prefix "sales" with pid 4242 gives sales_4242, so
// two benchmarks running at once get different databases.
ScratchDatabase::ScratchDatabase(const QString& prefix)
    : admin_(std::make_unique<centraldb::DbConnection>(QStringLiteral("bench_admin"))),
      name_(QStringLiteral("%1_%2").arg(prefix).arg(QCoreApplication::applicationPid())) {
    const QString templ = qEnvironmentVariable("KAVRO_TEMPLATE", QStringLiteral("kavro_template"));
    try {
        // The admin connection goes to the postgres database, because the scratch database does
        // not exist yet and cannot be dropped from a session connected to it.
        admin_->open(host(), QStringLiteral("postgres"), user(), QString());
        admin_->execute(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(name_, templ));
        // ok_ becomes true only after CREATE succeeds; if open or execute throws, it stays false
        // and the destructor drops nothing.
        ok_ = true;
    } catch (const centraldb::DbException& e) {
        // The error is printed and not rethrown, so callers must check ok() before using the
        // database.
        std::fprintf(stderr, "cannot make the scratch database: %s\n", qPrintable(e.error().description));
    }
}

ScratchDatabase::~ScratchDatabase() {
    if (!ok_) return;
    if (qEnvironmentVariableIsSet("KAVRO_BENCH_KEEP")) {
        std::fprintf(stderr, "kept database %s\n", qPrintable(name_));
        return;
    }
    try {
        // WITH (FORCE) ends other sessions still connected to the scratch database, which would
        // otherwise block the drop; errors are caught because a destructor must not throw.
        admin_->execute(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name_));
    } catch (const centraldb::DbException& e) {
        std::fprintf(stderr, "cannot drop %s: %s\n", qPrintable(name_), qPrintable(e.error().description));
    }
}

void fillYearOfSales(centraldb::DbConnection& con) {
    // 365 days of 274 orders give 100,010 orders, and with 10 lines each there are 1,000,100
    // lines.
    const int orders = kDays * kOrdersPerDay;
    // For order o, the day is kFirstDay plus (o - 1) / 274, so order 275 falls on the second day,
    // and it opens at 07:30 plus (o * 37) % 1080 minutes, at most 1079 minutes later, which is
    // past midnight. Line l goes to order (l - 1) / 10 + 1, uses product 1 + (l * 7) % 300 and
    // costs 20 + (l % 13) * 5. The 16% tax is taken out of the price, so a price of 20 gives
    // round(20 * 0.16 / 1.16, 4) = 2.7586.
    const QStringList statements = {
        "INSERT INTO Categoria SELECT g, 'CATEGORIA ' || g, 'V' FROM generate_series(1, 12) g",
        "INSERT INTO Producto (ID_Producto, Nombre_Completo, Nombre_Cuenta, ID_Categoria, Especial)"
        " SELECT g, 'PRODUCTO ' || g, 'PROD ' || g, 1 + g % 12, CASE WHEN g % 25 = 0 THEN 1 ELSE 0 END"
        " FROM generate_series(1, 300) g",
        "INSERT INTO Tipos_Impuesto VALUES (1, 'IVA', 1), (2, 'IEPS', 1)",
        "INSERT INTO Tipo_Pago (ID_Tipo_Pago, Nombre_Tipo_Pago, Clase) VALUES (1, 'EFECTIVO', 'E'),"
        " (2, 'TARJETA', 'T'), (3, 'VALE', 'O')",
        "INSERT INTO Tipo_Cortesia (ID_Tipo_Cortesia, Nombre_Tipo_Cortesia) VALUES (1, 'GERENCIA'), (2, 'EMPLEADO')",
        "INSERT INTO Promocion (ID_Promocion, Nombre_Promocion) VALUES (1, '2X1')",
        "INSERT INTO Tipo_Modificador (ID_Tipo_Modificador, Nombre_Tipo_Modificador) VALUES (1, 'EXTRA')",
        "INSERT INTO Seccion_dia (Nombre, Hora_inicio, Hora_Fin) VALUES"
        " ('DESAYUNO', '1900-01-01 07:00', '1900-01-01 11:59:59'), ('COMIDA', '1900-01-01 12:00', '1900-01-01 17:59:59'),"
        " ('CENA', '1900-01-01 18:00', '1900-01-01 01:00')",
        QStringLiteral("INSERT INTO Comanda (ID_Comanda, ID_Empleado, Fecha_Apertura, Fecha_Trabajo, Control, CantHuespedes)"
                       " SELECT o, 1 + o % 20, d + time '07:30' + ((o * 37) % 1080) * interval '1 minute',"
                       " to_char(d, 'DDMMYYYY'), 1, 1 + o % 5"
                       " FROM (SELECT o, DATE '%1' + (o - 1) / %2 AS d FROM generate_series(1, %3) o) x")
            .arg(kFirstDay.toString(Qt::ISODate)).arg(kOrdersPerDay).arg(orders),
        QStringLiteral("INSERT INTO Cuenta (ID_Comanda, Num_Cuenta, Pagada, Total, Control)"
                       " SELECT o, 1, 1, 500, 1 FROM generate_series(1, %1) o").arg(orders),
        QStringLiteral("INSERT INTO Pago (ID_Pago, ID_comanda, Num_Cuenta, ID_Tipo_Pago, Monto_Pago, Propina, Control)"
                       " SELECT o, o, 1, 1 + o % 3, 500, CASE WHEN o % 4 = 0 THEN NULL ELSE 50 END, 1"
                       " FROM generate_series(1, %1) o").arg(orders),
        QStringLiteral("INSERT INTO ProductosXCuenta (ID_ProductosXCuenta, ID_Comanda, Num_Cuenta, ID_Producto,"
                       " Precio_Venta, Precio_Original, ID_Tipo_Anulacion, ID_Promocion, Control)"
                       " SELECT l, (l - 1) / %1 + 1, 1, 1 + (l * 7) % 300, 20 + (l % 13) * 5, 25 + (l % 13) * 5,"
                       " CASE WHEN l % 50 = 0 THEN 1 END, CASE WHEN l % 30 = 0 THEN 1 END, 1"
                       " FROM generate_series(1, %2) l").arg(kLinesPerOrder).arg(orders * kLinesPerOrder),
        "INSERT INTO ImpuestosXCuenta SELECT ID_ProductosXCuenta, 1, round(Precio_Venta * 0.16 / 1.16, 4)"
        " FROM ProductosXCuenta",
        "INSERT INTO ImpuestosXCuenta SELECT ID_ProductosXCuenta, 2, round(Precio_Venta * 0.08 / 1.16, 4)"
        " FROM ProductosXCuenta WHERE ID_ProductosXCuenta % 5 = 0",
        "INSERT INTO Modificador SELECT ID_ProductosXCuenta, 1, 10, 1.3793 FROM ProductosXCuenta"
        " WHERE ID_ProductosXCuenta % 5 = 1",
        "INSERT INTO Cortesia SELECT ID_ProductosXCuenta, 1 + ID_ProductosXCuenta % 2, Precio_Venta FROM ProductosXCuenta"
        " WHERE ID_ProductosXCuenta % 97 = 0",
    };
    // The statements run one at a time in list order, and the first one that throws stops the
    // rest.
    for (const QString& sql : statements) con.execute(sql);
}

// PostgreSQL refuses VACUUM inside a transaction block, so con must not have one open.
void analyze(centraldb::DbConnection& con) { con.execute(QStringLiteral("VACUUM ANALYZE")); }

// The vector is taken by value so the sort leaves the caller's order alone; for {4, 1, 3, 2} the
// sort gives {1, 2, 3, 4} and index 2 gives 3, and an empty set gives 0.
double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace bench
