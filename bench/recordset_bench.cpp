// Time to open and walk 10,000 and 100,000 rows through Recordset and through a bare QSqlQuery.
// Needs a running cluster (eval "$(scripts/pg env)"); the rows live in a temporary table of the
// session, so nothing is left behind. Usage: recordset_bench [database] (default: postgres).
// The table has the shape of a catalog table (numbers, texts, money). Date-time columns cost the
// driver's own conversion (about 3 microseconds a value) on both sides.
#include "centraldb/DbConnection.h"
#include "centraldb/Recordset.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cstdio>

using centraldb::DbConnection;
using centraldb::Recordset;

namespace {

double walkRecordset(DbConnection& con, const QString& sql, int& rows) {
    QElapsedTimer t;
    t.start();
    Recordset rs(&con);
    rs.open(sql);
    const int fields = rs.fieldCount();
    rows = 0;
    qint64 touched = 0;
    for (; !rs.eof(); rs.moveNext()) {
        for (int i = 0; i < fields; ++i) touched += rs.value(i).isNull() ? 0 : 1;
        ++rows;
    }
    const double ms = double(t.nsecsElapsed()) / 1e6;
    return touched >= 0 ? ms : -1;
}

double walkQuery(DbConnection& con, const QString& sql, int& rows) {
    QElapsedTimer t;
    t.start();
    QSqlQuery q(con.database());
    q.setForwardOnly(true);
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    q.exec(sql);
    const int fields = q.record().count();
    rows = 0;
    qint64 touched = 0;
    while (q.next()) {
        for (int i = 0; i < fields; ++i) touched += q.value(i).isNull() ? 0 : 1;
        ++rows;
    }
    const double ms = double(t.nsecsElapsed()) / 1e6;
    return touched >= 0 ? ms : -1;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString database = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("postgres");
    DbConnection con(QStringLiteral("bench"));
    try {
        con.open(qEnvironmentVariable("PGHOST"), database, qEnvironmentVariable("PGUSER", QStringLiteral("postgres")),
                 QString());
        con.execute(QStringLiteral(
            "CREATE TEMP TABLE Producto_Bench (ID_Producto int PRIMARY KEY, Nombre text, Nombre_Boton text, "
            "Precio numeric(19,4), ID_Categoria int, ID_Grupo_Impresoras int, Activo smallint)"));
        con.execute(QStringLiteral(
            "INSERT INTO Producto_Bench SELECT g, 'Producto ' || g, 'PROD' || g, (g % 1000) / 7.0, g % 40, g % 5, "
            "g % 2 FROM generate_series(1, 100000) g"));
        con.execute(QStringLiteral("ANALYZE Producto_Bench"));
    } catch (const centraldb::DbException& e) {
        std::fprintf(stderr, "cannot prepare the rows: %s\n", qPrintable(e.error().description));
        return 1;
    }
    std::printf("%-8s %14s %14s\n", "rows", "Recordset ms", "QSqlQuery ms");
    for (int n : {10000, 100000}) {
        const QString where = QStringLiteral(" WHERE ID_Producto <= %1").arg(n);
        double best[2] = {1e9, 1e9};
        int rows[2] = {0, 0};
        for (int run = 0; run < 5; ++run) {
            best[0] = std::min(best[0], walkRecordset(con, QStringLiteral("SELECT * FROM Producto_Bench") + where, rows[0]));
            best[1] = std::min(best[1], walkQuery(con, QStringLiteral("SELECT * FROM Producto_Bench") + where +
                                                           QStringLiteral(" ORDER BY ID_Producto"), rows[1]));
        }
        std::printf("%-8d %14.1f %14.1f\n", rows[0], best[0], best[1]);
        if (rows[0] != rows[1]) std::fprintf(stderr, "row counts differ: %d / %d\n", rows[0], rows[1]);
    }
    return 0;
}
