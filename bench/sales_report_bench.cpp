// Time of the sales report ("&Ventas") for one month on a database holding a year of sales:
// about 100,000 orders with 1,000,000 sold lines, their taxes, modifiers, courtesies, bills and
// payments. The search should answer in under 0.5 s.
//
// Needs a running cluster (eval "$(scripts/pg env)") and the template database named by
// KAVRO_TEMPLATE (default kavro_template, made by scripts/dbtemplate). The rows live in a scratch
// database cloned from the template and dropped at the end.
// Usage: QT_QPA_PLATFORM=offscreen sales_report_bench
#include "data/ClsAdo.h"
#include "platform/DbConnection.h"
#include "platform/Grid.h"
#include "platform/MessageBox.h"
#include "reports/sales/RepVentas.h"

#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kDays = 365;
constexpr int kOrdersPerDay = 274;
constexpr int kLinesPerOrder = 10;
const QDate kFirstDay(2023, 1, 1);

QString host() { return qEnvironmentVariable("PGHOST"); }
QString user() { return qEnvironmentVariable("PGUSER", QStringLiteral("postgres")); }

// A failed search shows its error in a box: the bench prints it instead.
class Printed : public platform::MessageService {
public:
    platform::MsgAnswer show(const platform::MsgBoxRequest& r) override {
        std::fprintf(stderr, "box: %s\n", qPrintable(r.text));
        ++shown;
        return platform::MsgAnswer::Ok;
    }
    int shown = 0;
};

// A year of sales. Order o opens on day (o - 1) / kOrdersPerDay at a time spread over the day
// (some past midnight); line l belongs to order (l - 1) / kLinesPerOrder + 1.
void fill(platform::DbConnection& con) {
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
            .arg(kFirstDay.toString(Qt::ISODate)).arg(kOrdersPerDay).arg(kDays * kOrdersPerDay),
        QStringLiteral("INSERT INTO Cuenta (ID_Comanda, Num_Cuenta, Pagada, Total, Control)"
                       " SELECT o, 1, 1, 500, 1 FROM generate_series(1, %1) o").arg(kDays * kOrdersPerDay),
        QStringLiteral("INSERT INTO Pago (ID_Pago, ID_comanda, Num_Cuenta, ID_Tipo_Pago, Monto_Pago, Propina, Control)"
                       " SELECT o, o, 1, 1 + o % 3, 500, CASE WHEN o % 4 = 0 THEN NULL ELSE 50 END, 1"
                       " FROM generate_series(1, %1) o").arg(kDays * kOrdersPerDay),
        QStringLiteral("INSERT INTO ProductosXCuenta (ID_ProductosXCuenta, ID_Comanda, Num_Cuenta, ID_Producto,"
                       " Precio_Venta, Precio_Original, ID_Tipo_Anulacion, ID_Promocion, Control)"
                       " SELECT l, (l - 1) / %1 + 1, 1, 1 + (l * 7) % 300, 20 + (l % 13) * 5, 25 + (l % 13) * 5,"
                       " CASE WHEN l % 50 = 0 THEN 1 END, CASE WHEN l % 30 = 0 THEN 1 END, 1"
                       " FROM generate_series(1, %2) l").arg(kLinesPerOrder).arg(kDays * kOrdersPerDay * kLinesPerOrder),
        "INSERT INTO ImpuestosXCuenta SELECT ID_ProductosXCuenta, 1, round(Precio_Venta * 0.16 / 1.16, 4)"
        " FROM ProductosXCuenta",
        "INSERT INTO ImpuestosXCuenta SELECT ID_ProductosXCuenta, 2, round(Precio_Venta * 0.08 / 1.16, 4)"
        " FROM ProductosXCuenta WHERE ID_ProductosXCuenta % 5 = 0",
        "INSERT INTO Modificador SELECT ID_ProductosXCuenta, 1, 10, 1.3793 FROM ProductosXCuenta"
        " WHERE ID_ProductosXCuenta % 5 = 1",
        "INSERT INTO Cortesia SELECT ID_ProductosXCuenta, 1 + ID_ProductosXCuenta % 2, Precio_Venta FROM ProductosXCuenta"
        " WHERE ID_ProductosXCuenta % 97 = 0",
    };
    for (const QString& sql : statements) con.execute(sql);
    // As the server's autovacuum leaves day tables between ends of day.
    con.execute(QStringLiteral("VACUUM ANALYZE"));
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    auto boxes = std::make_unique<Printed>();
    Printed* printed = boxes.get();
    platform::setMessageService(std::move(boxes));
    const QString scratch = QStringLiteral("sales_bench_%1").arg(QCoreApplication::applicationPid());
    const QString templ = qEnvironmentVariable("KAVRO_TEMPLATE", QStringLiteral("kavro_template"));
    platform::DbConnection admin(QStringLiteral("bench_admin"));
    try {
        admin.open(host(), QStringLiteral("postgres"), user(), QString());
        admin.execute(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(scratch, templ));
    } catch (const platform::DbException& e) {
        std::fprintf(stderr, "cannot make the scratch database: %s\n", qPrintable(e.error().description));
        return 1;
    }
    int rc = 0;
    {
        data::ClsAdo& ado = data::Acceso_Datos();
        long lines = 0;
        try {
            ado.Conexion().open(host(), scratch, user(), QString());
            QElapsedTimer t;
            t.start();
            fill(ado.Conexion());
            QSqlQuery q = ado.Conexion().select(QStringLiteral("SELECT COUNT(*) FROM ProductosXCuenta"));
            if (q.next()) lines = q.value(0).toLongLong();
            std::printf("a year of sales (%ld sold lines) made in %.1f s\n", lines, double(t.elapsed()) / 1000.0);
        } catch (const platform::DbException& e) {
            std::fprintf(stderr, "cannot prepare the rows: %s\n", qPrintable(e.error().description));
            rc = 1;
        }
        if (rc == 0) {
            auto* w = new reports::RepVentas;
            w->show();
            w->dtpFecha->setDate(QDate(2023, 6, 1));
            w->dtpFechaFin->setDate(QDate(2023, 6, 30));
            std::vector<double> runs;
            for (int run = 0; run < 5; ++run) {
                QElapsedTimer t;
                t.start();
                w->Buscar();
                QCoreApplication::processEvents();
                runs.push_back(double(t.nsecsElapsed()) / 1e9);
            }
            std::printf("sheet rows: %d, VENTAS NETAS %s\n", w->grid()->maxRows(), qPrintable(w->grid()->text(2, 5)));
            std::sort(runs.begin(), runs.end());
            std::printf("runs: best %.3f s, worst %.3f s\n", runs.front(), runs.back());
            std::printf("sales report month over %ld sold lines: %.3f s\n", lines, runs[runs.size() / 2]);
            if (printed->shown > 0) rc = 3;
            else if (runs[runs.size() / 2] >= 0.5) rc = 2;
            delete w;
        }
        data::resetAccesoDatos();
    }
    try {
        admin.execute(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(scratch));
    } catch (const platform::DbException& e) {
        std::fprintf(stderr, "cannot drop %s: %s\n", qPrintable(scratch), qPrintable(e.error().description));
    }
    return rc;
}
