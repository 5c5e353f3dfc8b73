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
// First, as a person meets them after starting the program: a fresh program (a process of its
// own, its own connection, the main window maximised on a 1366x768 screen with its neighbours
// maximised) opens "&Ventas" or "C&uentas", searches once (then again, for comparison), and the
// orders report opens an order's items, an order's bill list and a bill's items by double click
// (then, those windows closed, again: "items2", "bills2", "bill2");
// and "&Productos" and "&Promociones", maximised, save a changed name (then save it back). Each
// is timed from the click to the filled and painted window, five programs each, the median
// and the slowest; on the demo
// database (its twelve days) and on the busy month, with the sales sheet's days kept already and
// with nothing kept. Goal: each under 0.5 s.
//
// Needs a running cluster (eval "$(scripts/pg env)") and the template database named by
// KAVRO_TEMPLATE (default kavro_template). The rows live in a scratch database dropped at the end.
// Usage: QT_QPA_PLATFORM=offscreen report_windows_bench [--demo | --fresh]
// (--demo: the fresh programs on the demo only; --fresh: the fresh programs, on the demo and on the
// busy month, without the windows' own lines.)
#include "bench_support.h"
#include "catalog/Register.h"
#include "data/ClsAdo.h"
#include "forms/framework/WindowProtocol.h"
#include "rules/Register.h"
#include "reports/sales/Register.h"
#include "reports/staff/Register.h"
#include "shell/MDIPrincipal.h"
#include "shell/WindowRegistry.h"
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
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QSqlQuery>
#include <QToolButton>
#include <cstdio>
#include <functional>
#include <map>
#include <string_view>
#include <vector>
#include <sys/resource.h>

namespace {

constexpr int kEmployees = 200;

// What the report windows read besides the sales: employees, departments and their costs, two
// clock-ins a day per employee, gold-card customers on every 40th bill, the courtesies'
// authorisations, the voided lines' reasons, a menu with its prices and taxes, the tips' share.
void fillStaff(centraldb::DbConnection& con) {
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
        // Every third order split into two bills (the orders report's bill list).
        "INSERT INTO Cuenta (ID_Comanda, Num_Cuenta, Pagada, Total, Control) SELECT ID_Comanda, 2, 1, 0, 1 FROM Cuenta"
        " WHERE ID_Comanda % 3 = 0",
        "UPDATE ProductosXCuenta SET Num_Cuenta = 2 WHERE ID_Comanda % 3 = 0 AND ID_ProductosXCuenta % 10 >= 5",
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


// ------------------------------------------------------------------ a fresh program's first use

const char* const kScreen = "{\"screens\": [{\"name\": \"1366x768\", \"x\": 0, \"y\": 0, \"width\": 1366,"
                            " \"height\": 728, \"logicalDpi\": 96, \"dpr\": 1}]}";

// Lets the window's events run (the fill, the layout of a shown or maximised window, its paint).
void settle(QWidget* w) {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    if (w) w->repaint();
}

// The record windows whose save is timed: the text box of the name each save changes, and the
// statement that finds the saved name.
struct Saved {
    const char* box;
    const char* check;
};
const std::map<std::string, Saved> kSavedWindows = {
    {"OpProductos", {"TxtCompleto", "SELECT COUNT(*) FROM Producto WHERE Nombre_Completo = ?"}},
    {"OpPromociones", {"TxtNombre", "SELECT COUNT(*) FROM Promocion WHERE Nombre_Promocion = ?"}}};

// The program's child process: the main window maximised, one report searched once, then (orders
// report) the drill-downs; or a record window saved twice. Prints "<what> <seconds>" lines.
int freshProgram(const QString& database, const QString& window, const QDate& first, const QDate& last) {
    data::ClsAdo& ado = data::Acceso_Datos();
    try {
        ado.Conexion().open(bench::host(), database, bench::user(), QString());
    } catch (const centraldb::DbException& e) {
        std::fprintf(stderr, "cannot connect: %s\n", qPrintable(e.error().description));
        return 1;
    }
    reports::registerSalesWindows(shell::registerWindow);
    reports::registerStaffWindows(shell::registerWindow);
    catalog::registerWindows(shell::registerWindow);
    rules::registerWindows(shell::registerWindow);
    auto* main = new shell::MDIPrincipal;
    // The windows, then the connection, go before the application does.
    struct End {
        shell::MDIPrincipal* main;
        ~End() {
            main->area()->closeAllSubWindows();
            delete main;
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            data::resetAccesoDatos();
        }
    } end{main};
    main->Form_Load();
    main->showOpened();
    settle(main);
    auto timed = [](const char* what, const std::function<QWidget*()>& step) {
        QElapsedTimer t;
        t.start();
        QWidget* w = step();
        settle(w);
        std::printf("%s %.3f\n", what, double(t.nsecsElapsed()) / 1e9);
        std::fflush(stdout);
        return w;
    };
    if (const auto saved = kSavedWindows.find(window.toStdString()); saved != kSavedWindows.end()) {
        // A record window, maximised: Modificar, the name changed, Aceptar (then the name back).
        QWidget* w = shell::openWindow(window);
        if (!w) return 1;
        settle(w);
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) sub->showMaximized();
        settle(w);
        auto* name = w->findChild<QLineEdit*>(QString::fromLatin1(saved->second.box));
        if (!name || name->text().isEmpty()) return 1;
        const QString original = name->text();
        for (const char* what : {"save", "again"}) {
            forms::callMember(w, "BotonNuevoModificar", false);
            settle(w);
            name->setText(name->text() == original ? original.left(name->maxLength() - 1) + QLatin1Char('B') : original);
            timed(what, [&] {
                forms::callMember(w, "BotonAceptar");
                return w;
            });
            // A save that wrote nothing is no save to time.
            QSqlQuery q = ado.Conexion().select(QString::fromLatin1(saved->second.check), {name->text()});
            if (!q.next() || q.value(0).toInt() == 0) {
                std::fprintf(stderr, "%s: the name was not saved\n", what);
                return 1;
            }
        }
        return name->text() == original ? 0 : 1;
    }
    auto* report = qobject_cast<forms::ReportWindow*>(shell::openWindow(window));
    if (!report) return 1;
    settle(report);
    if (auto* sub = qobject_cast<QMdiSubWindow*>(report->parentWidget())) sub->showMaximized();
    settle(report);
    auto* from = report->findChild<QDateEdit*>(QStringLiteral("dtpFecha"));
    auto* to = report->findChild<QDateEdit*>(QStringLiteral("dtpFechaFin"));
    auto* search = report->findChild<QToolButton*>(window == QLatin1String("RepVentas") ? QStringLiteral("cmbBuscar")
                                                                                          : QStringLiteral("cmdBuscar"));
    if (!from || !to || !search) return 1;
    setPeriod(from, to, first, last);
    timed("search", [&] {
        search->click();
        return report;
    });
    timed("again", [&] {   // the same search again, for comparison
        search->click();
        return report;
    });
    if (window != QLatin1String("RepCuentas")) return 0;

    // The first order of one bill and the first of several, by their bills.
    std::map<int, int> bills;   // order -> bills
    QSqlQuery q = ado.Conexion().select(QStringLiteral("SELECT ID_Comanda, COUNT(*) FROM Cuenta GROUP BY ID_Comanda"));
    while (q.next()) bills[q.value(0).toInt()] = q.value(1).toInt();
    grid::Grid* g = report->grid();
    int one = 0, several = 0;
    for (int r = 8; r <= g->maxRows() && (!one || !several); ++r) {
        const int n = bills[g->text(1, r).toInt()];
        if (n == 1 && !one) one = r;
        if (n > 1 && !several) several = r;
    }
    auto opened = [main] { return main->activeChild(); };
    // Each drill-down twice: the first of the program, and a later one (the windows of the first
    // closed in between, the orders report active again).
    for (const char* later : {"", "2"}) {
        const auto step = [later](const char* what) { return std::string(what) + later; };
        if (one) timed(step("items").c_str(), [&] {
            Q_EMIT g->doubleClicked(1, one);
            return opened();
        });
        if (several) {
            QWidget* list = timed(step("bills").c_str(), [&] {
                Q_EMIT g->doubleClicked(1, several);
                return opened();
            });
            if (auto* r = qobject_cast<forms::ReportWindow*>(list))
                timed(step("bill").c_str(), [&] {
                    Q_EMIT r->grid()->doubleClicked(1, 1);
                    return opened();
                });
        }
        for (QMdiSubWindow* sub : main->area()->subWindowList())
            if (sub->widget() != report) sub->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (auto* sub = qobject_cast<QMdiSubWindow*>(report->parentWidget())) main->area()->setActiveSubWindow(sub);
        settle(report);
    }
    return 0;
}

// Runs `runs` fresh programs on `database`; prints per step the median and the slowest (unless
// `print` is false). With `forget`, the sales sheet's kept days are forgotten before each program.
void freshPrograms(const char* label, const QString& database, const QString& window, const QDate& first,
                   const QDate& last, bool forget, int runs = 5, bool print = true) {
    std::map<std::string, std::vector<double>> times;
    for (int i = 0; i < runs; ++i) {
        if (forget) {
            QProcess psql;
            psql.start(QStringLiteral("psql"), {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-d"), database,
                                                QStringLiteral("-c"), QStringLiteral("SELECT Ventas_Dias_Olvidar(NULL)")});
            psql.waitForFinished(60000);
        }
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + qEnvironmentVariable("KAVRO_BENCH_SCREEN"));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--program"), database, window, first.toString(Qt::ISODate), last.toString(Qt::ISODate)});
        if (!child.waitForFinished(120000) || child.exitCode() != 0) {
            std::fprintf(stderr, "%s: the program failed: %s\n", label, child.readAllStandardError().constData());
            return;
        }
        for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> parts = line.trimmed().split(' ');
            if (parts.size() == 2) times[parts[0].toStdString()].push_back(parts[1].toDouble());
        }
    }
    for (const char* step : {"search", "save", "again", "items", "bills", "bill", "items2", "bills2", "bill2"}) {
        if (!print) break;
        const auto it = times.find(step);
        if (it == times.end()) continue;
        std::printf("fresh %-40s %-7s %7.3f s  (slowest %.3f s)\n", label, step, bench::median(it->second),
                    *std::max_element(it->second.begin(), it->second.end()));
    }
    std::fflush(stdout);
}

// The demo database (db/central/demo.sql) in a scratch database; false when it could not be loaded.
bool loadDemo(const QString& database) {
    QProcess psql;
    psql.start(QStringLiteral("psql"), {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                                        QStringLiteral("-d"), database, QStringLiteral("-f"),
                                        QStringLiteral(KAVRO_CENTRAL_DIR "/demo.sql")});
    if (!psql.waitForFinished(120000) || psql.exitCode() != 0) {
        std::fprintf(stderr, "cannot load the demo: %s\n", psql.readAllStandardError().constData());
        return false;
    }
    return true;
}

// The fresh programs of "&Ventas" and "C&uentas" over a period of `database`.
void freshReports(const char* where, const QString& database, const QDate& first, const QDate& last) {
    const std::string w(where);
    // One program first, untimed, so that the programs of "days kept" find the period's days kept.
    freshPrograms(where, database, QStringLiteral("RepVentas"), first, last, false, 1, false);
    freshPrograms((w + ", RepVentas, days kept").c_str(), database, QStringLiteral("RepVentas"), first, last, false);
    freshPrograms((w + ", RepVentas, nothing kept").c_str(), database, QStringLiteral("RepVentas"), first, last, true);
    freshPrograms((w + ", RepCuentas").c_str(), database, QStringLiteral("RepCuentas"), first, last, false);
    for (const auto& [window, name] : kSavedWindows)
        freshPrograms((w + ", " + window).c_str(), database, QString::fromStdString(window), first, last, false);
}

}  // namespace

int main(int argc, char** argv) {
    const QStringList args = [&] {
        QStringList a;
        for (int i = 1; i < argc; ++i) a << QString::fromLocal8Bit(argv[i]);
        return a;
    }();
    if (args.value(0) == QLatin1String("--program") && args.size() == 5) {
        QApplication app(argc, argv);
        bench::printBoxes();
        return freshProgram(args[1], args[2], QDate::fromString(args[3], Qt::ISODate), QDate::fromString(args[4], Qt::ISODate));
    }
    QApplication app(argc, argv);
    bench::Printed* printed = bench::printBoxes();
    // The fresh programs see a 1366x768 screen.
    QFile screen(QDir::temp().filePath(QStringLiteral("report_windows_bench_screen_%1.json").arg(QCoreApplication::applicationPid())));
    if (screen.open(QIODevice::WriteOnly)) screen.write(kScreen);
    screen.close();
    qputenv("KAVRO_BENCH_SCREEN", screen.fileName().toLocal8Bit());
    {
        bench::ScratchDatabase demo(QStringLiteral("report_windows_bench_demo"));
        if (demo.ok() && loadDemo(demo.name()))
            freshReports("demo, twelve days", demo.name(), QDate::currentDate().addDays(-11), QDate::currentDate());
    }
    const bool freshOnly = args.value(0) == QLatin1String("--fresh");
    if (args.value(0) == QLatin1String("--demo")) {
        screen.remove();
        return 0;
    }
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
        } catch (const centraldb::DbException& e) {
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
            freshReports("busy month", scratch.name(), first, last);
            if (freshOnly) {
                data::resetAccesoDatos();
                screen.remove();
                return 0;
            }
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
    screen.remove();
    return rc;
}
