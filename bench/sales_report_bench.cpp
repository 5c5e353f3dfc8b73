// Time of the sales report ("&Ventas") for one month on a database holding a year of sales:
// about 100,000 orders with 1,000,000 sold lines, their taxes, modifiers, courtesies, bills and
// payments. The search should answer in under 0.2 s. The first search sums the month's days and
// keeps them; the next ones read them back (the line "first search" tells the first apart).
//
// Needs a running cluster (eval "$(scripts/pg env)") and the template database named by
// KAVRO_TEMPLATE (default kavro_template, made by scripts/dbtemplate). The rows live in a scratch
// database cloned from the template and dropped at the end.
// Usage: QT_QPA_PLATFORM=offscreen sales_report_bench
#include "bench_support.h"
#include "data/ClsAdo.h"
#include "centraldb/DbConnection.h"
#include "grid/Grid.h"
#include "reports/sales/RepVentas.h"

#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    bench::Printed* printed = bench::printBoxes();
    bench::ScratchDatabase scratch(QStringLiteral("sales_bench"));
    if (!scratch.ok()) return 1;
    int rc = 0;
    {
        data::ClsAdo& ado = data::Acceso_Datos();
        long lines = 0;
        try {
            ado.Conexion().open(bench::host(), scratch.name(), bench::user(), QString());
            QElapsedTimer t;
            t.start();
            bench::fillYearOfSales(ado.Conexion());
            bench::analyze(ado.Conexion());
            QSqlQuery q = ado.Conexion().select(QStringLiteral("SELECT COUNT(*) FROM ProductosXCuenta"));
            if (q.next()) lines = q.value(0).toLongLong();
            std::printf("a year of sales (%ld sold lines) made in %.1f s\n", lines, double(t.elapsed()) / 1000.0);
        } catch (const centraldb::DbException& e) {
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
            std::printf("first search: %.3f s\n", runs.front());
            std::sort(runs.begin(), runs.end());
            std::printf("runs: best %.3f s, worst %.3f s\n", runs.front(), runs.back());
            std::printf("sales report month over %ld sold lines: %.3f s\n", lines, runs[runs.size() / 2]);
            if (printed->shown > 0) rc = 3;
            else if (runs[runs.size() / 2] >= 0.2) rc = 2;
            delete w;
        }
        data::resetAccesoDatos();
    }
    return rc;
}
