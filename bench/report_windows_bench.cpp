// Time of every report window of the Reportes menu on a busy restaurant's year: the sales year of
// bench_support (1,000,100 sold lines with their taxes, modifiers, courtesies, bills, payments and
// tips, voided lines), plus 200 employees with two clock-ins a day, gold-card customers on bills,
// the authorisations of the courtesies and the tips' share parameter. Each window is opened
// offscreen and searched for one month (the sales sheet, product mix and payments for the whole
// year too), timed as a person waits for it: from the click of its search button until the sheet
// is filled and painted. Each search runs three times; a line gives the median, and the first of
// the three apart (the sales sheet sums a period's days on its first search and reads them back
// kept afterwards). Then the peak memory of the process, and a last line with the slowest month.
// Goals: a month under 0.5 s (the sales sheet under 0.2 s); the year's sales sheet, product mix
// and payments under 2 s. (The bare grid's fill: grid_bench.)
//
// Needs a running cluster (eval "$(scripts/pg env)") and the template database named by
// KAVRO_TEMPLATE (default kavro_template). The rows live in a scratch database dropped at the end.
// Usage: QT_QPA_PLATFORM=offscreen report_windows_bench
#include "bench_support.h"
#include "data/ClsAdo.h"
#include "forms/framework/ReportWindow.h"
#include "centraldb/DbConnection.h"
#include "grid/Grid.h"
#include "reports/sales/RepCuentas.h"
#include "reports/sales/RepEspeciales.h"
#include "reports/sales/RepListaPagos.h"
#include "reports/sales/RepListadePrecios.h"
#include "reports/sales/RepPMIX.h"
#include "reports/sales/RepPagos.h"
#include "reports/sales/RepVentas.h"
#include "reports/staff/RepArticulosXEmpleado.h"
#include "reports/staff/RepCompCategoria.h"
#include "reports/staff/RepCompEmpleado.h"
#include "reports/staff/RepCortesias.h"
#include "reports/staff/RepDetGoldCard.h"
#include "reports/staff/RepHoras.h"
#include "reports/staff/RepInfoAnulacion.h"
#include "reports/staff/RepOficialHoras.h"
#include "reports/staff/RepPropinas.h"
#include "reports/staff/RepResumenHoras.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QToolButton>
#include <cstdio>
#include <functional>
#include <string_view>
#include <vector>
#include <sys/resource.h>

namespace {

constexpr int kEmployees = 200;

// What the report windows read besides the sales: employees, departments and their costs, two
// clock-ins a day per employee, gold-card customers on every 40th bill, the courtesies'
// authorisations, the voided lines' reasons, a menu with its prices and taxes, the tips' share.
void fillStaff(platform::DbConnection& con) {
    const QString lastDay = bench::kFirstDay.addDays(bench::kDays - 1).toString(Qt::ISODate);
    const QStringList statements = {
        QStringLiteral("INSERT INTO Empleado (Id_Empleado, Usuario, Nombre_Empleado, Apellido_Paterno, Apellido_Materno)"
                       " SELECT g, 'emp' || g, 'NOMBRE ' || g, 'PATERNO ' || g % 37, 'MATERNO ' || g % 11"
                       " FROM generate_series(1, %1) g").arg(kEmployees),
        "INSERT INTO Departamentos (ID_Departamento, Nombre) SELECT g, 'DEPARTAMENTO ' || g FROM generate_series(1, 5) g",
        QStringLiteral("INSERT INTO CostosXEmpleado SELECT g, 1 + g % 5, 40 + g % 20 FROM generate_series(1, %1) g")
            .arg(kEmployees),
        // Two shifts a day of six hours each; every 97th entry has no clock-out yet.
        QStringLiteral("INSERT INTO HorasXEmpleado (Id_Empleado, ID_Departamento, Fecha_Trabajo, Hora_Inicio, Hora_Final,"
                       " Minutos, Costo)"
                       " SELECT e, 1 + e % 5, to_char(d, 'DDMMYYYY'), d + s * interval '7 hours' + time '07:00',"
                       " CASE WHEN (e + s) % 97 <> 0 THEN d + s * interval '7 hours' + time '13:00' END,"
                       " CASE WHEN (e + s) % 97 <> 0 THEN 360 END, CASE WHEN (e + s) % 97 <> 0 THEN 6 * (40 + e % 20) END"
                       " FROM generate_series(DATE '%1', DATE '%2', interval '1 day') d,"
                       " generate_series(1, %3) e, generate_series(0, 1) s")
            .arg(bench::kFirstDay.toString(Qt::ISODate), lastDay).arg(kEmployees),
        "INSERT INTO Cliente SELECT g, 'CLIENTE ' || g, CASE WHEN g % 5 = 0 THEN 1 ELSE 2 END FROM generate_series(1, 60) g",
        "INSERT INTO ClienteXCuenta SELECT ID_Comanda, Num_Cuenta, 1 + ID_Comanda % 60, 1 + ID_Comanda % 7 FROM Cuenta"
        " WHERE ID_Comanda % 40 = 0",
        "INSERT INTO Cortesia_Autorizacion SELECT ID_ProductosXCuenta, ID_Tipo_Cortesia, 1 + ID_ProductosXCuenta % 7,"
        " 'AUTORIZADA' FROM Cortesia",
        "INSERT INTO Tipos_Anulacion (ID_Tipo_Anulacion, Nombre_Tipos_Anulacion) VALUES (1, 'ERROR DE CAPTURA')",
        "UPDATE ProductosXCuenta SET Empleado_Anulacion = 1 + ID_ProductosXCuenta % 7,"
        " Hora_Anulacion = (SELECT Fecha_Apertura FROM Comanda c WHERE c.ID_Comanda = ProductosXCuenta.ID_Comanda)"
        " WHERE ID_Tipo_Anulacion IS NOT NULL",
        "INSERT INTO Menu (ID_Menu, Nombre_Menu) VALUES (1, 'CARTA')",
        "INSERT INTO PreciosXMenu SELECT 1, ID_Producto, 20 + ID_Producto % 13 * 5 FROM Producto",
        "INSERT INTO PorcentajeXTipo_Impuesto VALUES (1, '2020-01-01', NULL, 0.16), (2, '2020-01-01', NULL, 0.08)",
        "INSERT INTO ImpuestosXProducto SELECT 1, ID_Producto, 1 FROM Producto",
        "INSERT INTO ImpuestosXProducto SELECT 2, ID_Producto, 1 FROM Producto WHERE ID_Producto % 5 = 0",
        "UPDATE Parametros SET Valor_Num = 10 WHERE ID_Parametro = 'PORPROPINA'",
    };
    for (const QString& sql : statements) con.execute(sql);
}

// A window ready to search, and the button a person clicks.
struct Opened {
    forms::ReportWindow* window;
    QToolButton* search;
};

void setPeriod(QDateEdit* from, QDateEdit* to, const QDate& first, const QDate& last) {
    from->setDate(first);
    to->setDate(last);
}

// The last item of a catalogue combo: "TODOS" / "TODAS".
void chooseAll(QComboBox* combo) { combo->setCurrentIndex(combo->count() - 1); }

struct Case {
    const char* name;
    std::function<Opened(const QDate&, const QDate&)> open;
};

template <typename W>
W* shown() {
    auto* w = new W;
    w->show();
    QCoreApplication::processEvents();
    return w;
}

const std::vector<Case>& cases() {
    static const std::vector<Case> list = {
        {"RepVentas", [](const QDate& a, const QDate& b) {
             auto* w = shown<reports::RepVentas>();
             setPeriod(w->dtpFecha, w->dtpFechaFin, a, b);
             return Opened{w, w->cmbBuscar};
         }},
        {"RepPMIX", [](const QDate& a, const QDate& b) {
             auto* w = shown<reports::RepPMIX>();
             setPeriod(w->dtpFecha, w->dtpFechaFin, a, b);
             chooseAll(w->cmbCategoria);
             return Opened{w, w->cmdBuscar};
         }},
        {"RepPagos", [](const QDate& a, const QDate& b) {
             auto* w = shown<reports::RepPagos>();
             setPeriod(w->dtpFecha, w->dtpFechaFin, a, b);
             return Opened{w, w->cmbBuscar};
         }},
        {"RepListaPagos", [](const QDate& a, const QDate& b) {
             auto* w = shown<reports::RepListaPagos>();
             setPeriod(w->dtpFechaIni, w->dtpFechaFin, a, b);
             chooseAll(w->cmbTipo);
             return Opened{w, w->cmbBuscar};
         }},
        {"RepCuentas", [](const QDate& a, const QDate& b) {
             auto* w = shown<reports::RepCuentas>();
             setPeriod(w->dtpFecha, w->dtpFechaFin, a, b);
             return Opened{w, w->cmdBuscar};
         }},
        {"RepEspeciales", [](const QDate& a, const QDate&) {
             auto* w = shown<reports::RepEspeciales>();
             w->dtpFecha->setDate(a);
             return Opened{w, w->cmdBuscar};
         }},
        {"RepListadePrecios", [](const QDate&, const QDate&) {
             auto* w = shown<reports::RepListadePrecios>();
             w->cmbMenu->setCurrentIndex(0);
             chooseAll(w->cmbCategoria);
             return Opened{w, w->cmbBuscar};
         }},
        {"RepHoras", [](const QDate& a, const QDate& b) {
             auto* w = shown<reports::RepHoras>();
             setPeriod(w->dtpFecha, w->dtpFechaFin, a, b);
             chooseAll(w->cmbCategoria);
             return Opened{w, w->cmdBuscar};
         }},
        {"RepResumenHoras", [](const QDate& a, const QDate& b) {
             auto* w = shown<reports::RepResumenHoras>();
             setPeriod(w->dtpFecha, w->dtpFechaFin, a, b);
             return Opened{w, w->cmbBuscar};
         }},
        {"RepOficialHoras", [](const QDate& a, const QDate& b) {
             auto* w = shown<reports::RepOficialHoras>();
             setPeriod(w->dtpFecha, w->dtpFechaFin, a, b);
             return Opened{w, w->cmbBuscar};
         }},
        {"RepCompEmpleado", [](const QDate& a, const QDate& b) {
             auto* w = shown<reports::RepCompEmpleado>();
             setPeriod(w->dtpFechaIni, w->dtpFechaFin, a, b);
             return Opened{w, w->cmbBuscar};
         }},
        {"RepCompCategoria", [](const QDate& a, const QDate& b) {
             auto* w = shown<reports::RepCompCategoria>();
             setPeriod(w->dtpFechaIni, w->dtpFechaFin, a, b);
             chooseAll(w->cboCategoria);
             return Opened{w, w->cmbBuscar};
         }},
        {"RepArticulosXEmpleado", [](const QDate& a, const QDate& b) {
             auto* w = shown<reports::RepArticulosXEmpleado>();
             setPeriod(w->dtpFechaIni, w->dtpFechaFin, a, b);
             return Opened{w, w->cmbBuscar};
         }},
        {"RepCortesias", [](const QDate& a, const QDate& b) {
             auto* w = shown<reports::RepCortesias>();
             setPeriod(w->dtpFechaIni, w->dtpFechaFin, a, b);
             chooseAll(w->cmbCortesia);
             return Opened{w, w->cmbBuscar};
         }},
        {"RepDetGoldCard", [](const QDate& a, const QDate& b) {
             auto* w = shown<reports::RepDetGoldCard>();
             setPeriod(w->dtpFecha, w->dtpFechaFin, a, b);
             return Opened{w, w->cmbBuscar};
         }},
        {"RepInfoAnulacion", [](const QDate& a, const QDate& b) {
             auto* w = shown<reports::RepInfoAnulacion>();
             setPeriod(w->dtpFecha, w->dtpFechaFin, a, b);
             chooseAll(w->cmbRazon);
             return Opened{w, w->cmdBuscar};
         }},
        {"RepPropinas", [](const QDate& a, const QDate& b) {
             auto* w = shown<reports::RepPropinas>();
             setPeriod(w->dtpFecha, w->dtpFechaFin, a, b);
             return Opened{w, w->cmbBuscar};
         }},
    };
    return list;
}

// Median of three searches of a window: click, then the events that fill and paint the sheet.
// `firstRun` gets the time of the first of them.
double timeSearch(const Case& c, const QDate& first, const QDate& last, int& rows, double& firstRun) {
    const Opened o = c.open(first, last);
    std::vector<double> runs;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer t;
        t.start();
        o.search->click();
        QCoreApplication::processEvents();
        o.window->grid()->repaint();
        runs.push_back(double(t.nsecsElapsed()) / 1e9);
    }
    rows = o.window->grid()->maxRows();
    firstRun = runs.front();
    delete o.window;
    QCoreApplication::processEvents();
    return bench::median(runs);
}

long peakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    bench::Printed* printed = bench::printBoxes();
    bench::ScratchDatabase scratch(QStringLiteral("report_windows_bench"));
    if (!scratch.ok()) return 1;
    int rc = 0;
    {
        data::ClsAdo& ado = data::Acceso_Datos();
        long lines = 0, monthLines = 0;
        const QDate first(2023, 6, 1), last(2023, 6, 30);
        try {
            ado.Conexion().open(bench::host(), scratch.name(), bench::user(), QString());
            QElapsedTimer t;
            t.start();
            bench::fillYearOfSales(ado.Conexion());
            fillStaff(ado.Conexion());
            bench::analyze(ado.Conexion());
            QSqlQuery q = ado.Conexion().select(QStringLiteral("SELECT COUNT(*) FROM ProductosXCuenta"));
            if (q.next()) lines = q.value(0).toLongLong();
            q = ado.Conexion().select(
                QStringLiteral("SELECT COUNT(*) FROM ProductosXCuenta l JOIN Comanda c ON c.ID_Comanda = l.ID_Comanda"
                               " WHERE c.Fecha_Trabajo LIKE '__062023'"));
            if (q.next()) monthLines = q.value(0).toLongLong();
            std::printf("a busy year (%ld sold lines) made in %.1f s\n", lines, double(t.elapsed()) / 1000.0);
        } catch (const platform::DbException& e) {
            std::fprintf(stderr, "cannot prepare the rows: %s\n", qPrintable(e.error().description));
            rc = 1;
        }
        if (rc == 0) {
            const char* slowest = "";
            double worst = 0;
            auto line = [&](const Case& c, const QDate& a, const QDate& b, const char* span) {
                int rows = 0;
                const int boxes = printed->shown;
                double firstRun = 0;
                const double s = timeSearch(c, a, b, rows, firstRun);
                std::printf("%-22s %-5s %7.3f s  (first %.3f s)  %7d sheet rows%s\n", c.name, span, s, firstRun, rows,
                            printed->shown > boxes ? "  (showed a message)" : "");
                std::fflush(stdout);
                if (std::string_view(span) == "month" && s > worst) {
                    worst = s;
                    slowest = c.name;
                }
            };
            for (const Case& c : cases()) line(c, first, last, "month");
            for (const Case& c : cases()) {
                const std::string_view name(c.name);
                if (name == "RepVentas" || name == "RepPMIX" || name == "RepPagos")
                    line(c, bench::kFirstDay, bench::kFirstDay.addDays(bench::kDays - 1), "year");
            }
            std::printf("peak memory: %.0f MB\n", double(peakKilobytes()) / 1024.0);
            std::printf("report windows: slowest %s %.3f s, month over %ld sold lines\n", slowest, worst, monthLines);
        }
        data::resetAccesoDatos();
    }
    return rc;
}
