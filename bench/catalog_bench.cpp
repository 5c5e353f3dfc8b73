// Time to open the products window on 10,000 products with their prices on 2 menus (load: the
// window recordset, the combo lists, the grids' lists, the first fill of the tax and price grids)
// and to move to the next product (the move and the refill of both grids). Each should stay
// under 100 ms.
//
// Needs a running cluster (eval "$(scripts/pg env)") and the template database named by
// KAVRO_TEMPLATE (default kavro_template, made by scripts/dbtemplate). The rows live in a scratch
// database cloned from the template and dropped at the end.
// Usage: QT_QPA_PLATFORM=offscreen catalog_bench
#include "catalog/OpProductos.h"
#include "data/ClsAdo.h"
#include "centraldb/DbConnection.h"
#include "platform/MessageBox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kProducts = 10000;
constexpr int kMoves = 200;

QString host() { return qEnvironmentVariable("PGHOST"); }
QString user() { return qEnvironmentVariable("PGUSER", QStringLiteral("postgres")); }

// Boxes (such as "No hay mas registros") would wait for a person: the bench answers them.
class Quiet : public platform::MessageService {
public:
    platform::MsgAnswer show(const platform::MsgBoxRequest&) override { return platform::MsgAnswer::Ok; }
};

double ms(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

void fill(centraldb::DbConnection& con) {
    con.execute(QStringLiteral("INSERT INTO Categoria VALUES (1,'BEBIDAS','V'),(2,'ALIMENTOS','V')"));
    con.execute(QStringLiteral("INSERT INTO Grupo_Impresoras VALUES (1,'COCINA'),(2,'BARRA')"));
    con.execute(QStringLiteral("INSERT INTO Grupo_Modificadores (ID_Grupo_Modificadores,Nombre_Grupo_Modificadores) "
                               "VALUES (1,'TERMINOS')"));
    con.execute(QStringLiteral("INSERT INTO Tipos_Impuesto (ID_Tipo_Impuesto,Nombre_Tipo_Impuesto) VALUES (1,'IVA')"));
    con.execute(QStringLiteral("INSERT INTO Menu (ID_Menu,Nombre_Menu) VALUES (1,'NORMAL'),(2,'HAPPY HOUR')"));
    con.execute(QStringLiteral(
                    "INSERT INTO Producto (ID_Producto,Nombre_Completo,Nombre_Boton,Nombre_Cuenta,Existencia,Estado,"
                    "ID_Categoria,ID_Grupo_Impresoras,ID_Grupo_Modificadores) "
                    "SELECT g, 'PRODUCTO ' || g, 'PROD\\n' || g, 'PROD ' || g, g % 100, 'A', 1 + g % 2, "
                    "CASE WHEN g % 3 = 0 THEN NULL ELSE 1 + g % 2 END, CASE WHEN g % 2 = 0 THEN 1 END "
                    "FROM generate_series(1, %1) g")
                    .arg(kProducts));
    con.execute(QStringLiteral("INSERT INTO PreciosXMenu SELECT m, g, (g % 1000) + m / 4.0 "
                               "FROM generate_series(1, %1) g, generate_series(1, 2) m")
                    .arg(kProducts));
    con.execute(QStringLiteral("INSERT INTO ImpuestosXProducto SELECT 1, g, g % 2 FROM generate_series(1, %1) g")
                    .arg(kProducts));
    con.execute(QStringLiteral("ANALYZE"));
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    platform::setMessageService(std::make_unique<Quiet>());
    const QString scratch = QStringLiteral("catalog_bench_%1").arg(QCoreApplication::applicationPid());
    const QString templ = qEnvironmentVariable("KAVRO_TEMPLATE", QStringLiteral("kavro_template"));
    centraldb::DbConnection admin(QStringLiteral("bench_admin"));
    try {
        admin.open(host(), QStringLiteral("postgres"), user(), QString());
        admin.execute(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(scratch, templ));
    } catch (const centraldb::DbException& e) {
        std::fprintf(stderr, "cannot make the scratch database: %s\n", qPrintable(e.error().description));
        return 1;
    }
    int rc = 0;
    {
        data::ClsAdo& ado = data::Acceso_Datos();
        try {
            ado.Conexion().open(host(), scratch, user(), QString());
            fill(ado.Conexion());
        } catch (const centraldb::DbException& e) {
            std::fprintf(stderr, "cannot prepare the rows: %s\n", qPrintable(e.error().description));
            rc = 1;
        }
        if (rc == 0) {
            std::vector<double> opens;
            std::vector<double> moves;
            for (int run = 0; run < 5; ++run) {
                QElapsedTimer t;
                t.start();
                auto* w = new catalog::OpProductos;
                w->show();
                // What the first activation does: the tax and price grids of the product shown.
                w->Llenar_Impuestos();
                w->Llenar_Menus();
                QCoreApplication::processEvents();
                opens.push_back(ms(t));
                if (run == 0) {
                    for (int i = 0; i < kMoves; ++i) {
                        t.restart();
                        QMetaObject::invokeMethod(w, "BotonRegistroSiguiente");
                        QCoreApplication::processEvents();
                        moves.push_back(ms(t));
                    }
                    std::printf("after %d moves the window shows product %s\n", kMoves, qPrintable(w->txtId->text()));
                }
                delete w;
                QCoreApplication::processEvents();
            }
            std::sort(opens.begin(), opens.end());
            std::sort(moves.begin(), moves.end());
            std::printf("open \"Productos\" with %d products: best %.1f ms, median %.1f ms, worst %.1f ms\n", kProducts,
                        opens.front(), opens[opens.size() / 2], opens.back());
            std::printf("next record (%d moves): median %.2f ms, 95th %.2f ms, worst %.2f ms\n", kMoves,
                        moves[moves.size() / 2], moves[moves.size() * 95 / 100], moves.back());
            if (opens[opens.size() / 2] >= 100 || moves[moves.size() * 95 / 100] >= 100) rc = 2;
        }
        data::resetAccesoDatos();
    }
    try {
        admin.execute(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(scratch));
    } catch (const centraldb::DbException& e) {
        std::fprintf(stderr, "cannot drop %s: %s\n", qPrintable(scratch), qPrintable(e.error().description));
    }
    return rc;
}
