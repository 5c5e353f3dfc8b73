// The end of day of 20 terminals with 2,000 orders each (with their bills, sold lines, taxes,
// modifiers, courtesies and payments: some 550,000 day rows) closed by the real run on real
// terminal files, and a bare PostgreSQL COPY of the same rows into the same tables of a second
// database, side by side. The run should take at most one and a half times the COPY (the median
// of five runs on a quiet machine). Before the run, one terminal file of that size is fetched and
// its content replaced (through SQLite, as the run does) beside a plain copy of the file.
//
// Needs a running cluster (eval "$(scripts/pg env)") and the template database named by
// KAVRO_TEMPLATE (default kavro_template, made by scripts/dbtemplate). The two scratch databases
// and the temporary folders are removed at the end.
// Usage: QT_QPA_PLATFORM=offscreen dayclose_bench
#include "data/ClsAdo.h"
#include "data/ClsBitacora.h"
#include "dayclose/DayTables.h"
#include "dayclose/EndOfDay.h"
#include "centraldb/DbConnection.h"
#include "platform/MessageBox.h"
#include "terminalfiles/ContentDigest.h"
#include "terminalfiles/TerminalFiles.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <libpq-fe.h>

namespace {

// The terminal count is shared by the terminal files, the Terminal rows in prepareCentral and the
// COPY text, so all three describe the same terminals.
constexpr int kTerminals = 20;
constexpr int kOrders = 2000;
// The work date uses the DDMMYYYY form; it goes into every order row and into the FECHA_TRABAJO
// parameter, so the central side and the terminal files agree on it.
const QString kWorkDate = QStringLiteral("01022026");

QString host() { return qEnvironmentVariable("PGHOST"); }
QString user() { return qEnvironmentVariable("PGUSER", QStringLiteral("postgres")); }

// Boxes would wait for a person: the bench answers them and keeps their texts.
class Quiet : public platform::MessageService {
public:
    // Every text is kept for main to check, and an Abort/Retry/Ignore box is answered Ignore, any
    // other Ok.
    platform::MsgAnswer show(const platform::MsgBoxRequest& request) override {
        texts << request.text;
        return request.buttons == platform::MsgButtons::AbortRetryIgnore ? platform::MsgAnswer::Ignore
                                                                          : platform::MsgAnswer::Ok;
    }
    // After the run main expects exactly one text, "Proceso terminado"; any other box makes the
    // bench fail.
    QStringList texts;
};

// Cents become text with four decimals: 2550 gives "25" + "." + "50" + "00" = "25.5000", and 207
// gives "2.0700".
QString amount(qint64 cents) { return QString::number(cents / 100) + u'.' + QString::number(cents % 100).rightJustified(2, u'0') + QStringLiteral("00"); }

// The day rows of one terminal, table by table (index in kDayTables), every value in its column's
// order; the same rows for the terminal file and for COPY.
void dayOf(int terminal, const std::function<void(int table, const QVariantList& row)>& row) {
    // This null QVariant is bound as NULL in SQLite and written as \N in the COPY text.
    const QVariant null;
    // Each order has 4 lines, so 2,000 orders use 100001 to 108000, always six digits; terminal 3
    // gets ids like 3100001 and terminal 12 gets 12100001, and the fixed width means no two
    // terminals can produce the same id.
    qint64 running = 100000;   // the same number of digits for every line: no two terminals share a number
    // Each terminal yields 2,000 orders, 2,500 bills, 8,000 lines, 8,000 taxes, 4,000 modifiers,
    // 300 courtesies and 2,500 payments, 27,300 rows, so 20 terminals give 546,000.
    for (int o = 0; o < kOrders; ++o) {
        // Order numbers run on across terminals: terminal 2, o = 0 gives 2001.
        const int order = (terminal - 1) * kOrders + o + 1;
        // Every fourth order is split into two bills of two lines, and the others have one bill of
        // four lines, so 4 / bills always gives 4 lines per order.
        const int bills = o % 4 == 0 ? 2 : 1;
        const QString opened = QStringLiteral("2026-02-01 %1:%2:00").arg(12 + o % 10, 2, 10, QLatin1Char('0'))
                                   .arg(o % 60, 2, 10, QLatin1Char('0'));
        row(0, {order, 1 + o % 7, 1 + o % 30, 0, opened, opened, QStringLiteral("M"), kWorkDate, order, 1 + o % 5});
        for (int b = 1; b <= bills; ++b) {
            qint64 total = 0;
            for (int l = 0; l < 4 / bills; ++l) {
                const qint64 id = QString::number(terminal).append(QString::number(++running)).toLongLong();
                // Prices in cents go from 2550 to 2550 + 39 * 100 = 6450.
                const qint64 price = 2550 + (o + l) % 40 * 100;
                total += price;
                // The second line of every ninth order is cancelled and carries the opening time
                // as its cancel time.
                const bool cancelled = l == 1 && o % 9 == 0;
                row(2, {id, order, b, 1 + (o + l) % 50, l == 0 ? QVariant(QStringLiteral("sin hielo")) : null, 1,
                        amount(price), amount(price), cancelled ? QVariant(1) : null, null, null, null,
                        cancelled ? QVariant(1) : null, cancelled ? QVariant(opened) : null, order});
                // The tax is the integer-cent share 16/116 of the price: 2550 * 16 / 116 = 351,
                // written "3.5100".
                row(4, {id, 1, amount(price * 16 / 116)});
                if (l % 2 == 0) row(5, {id, 1 + l, amount(1500), amount(207)});
                // The first line of each bill in every tenth order gets a courtesy, so 100 of
                // those orders have two bills and give two rows.
                if (l == 0 && o % 10 == 0) row(3, {id, 1, amount(price)});
            }
            row(1, {order, b, 1, 0, amount(total), order});
            // Payment ids leave two slots per order, one for each possible bill: terminal 1, o =
            // 5, bill 2 gives 12, and terminal 2 starts at 4001. The tip is a tenth of the bill in
            // integer cents.
            row(6, {(terminal - 1) * kOrders * 2 + o * 2 + b, order, b, 1, amount(total), amount(total / 10),
                    o % 3 == 0 ? QVariant(QStringLiteral("VISA")) : null, order});
        }
    }
}

// The column names and the ? marks follow kDayTables, and bindValue binds by position, so the
// values from dayOf must be listed in that column order.
QString insertFor(int table) {
    const dayclose::DayTable& t = dayclose::kDayTables[table];
    QStringList names, marks;
    for (const dayclose::DayColumn& c : t.columns) {
        names << QString::fromLatin1(c.name);
        marks << QStringLiteral("?");
    }
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(QLatin1String(t.name), names.join(u','), marks.join(u','));
}

// A terminal's live file: the template with the terminal's day.
qint64 writeTerminalFile(const QString& path, int terminal) {
    QDir().mkpath(QFileInfo(path).path());
    // The old file is removed first because QFile::copy does not overwrite an existing file.
    QFile::remove(path);
    QFile::copy(QStringLiteral(KAVRO_TERMINAL_TEMPLATE), path);
    // Owner read and write is set so SQLite can write into the copy whatever mode the template
    // file had.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    qint64 rows = 0;
    // Each terminal has its own connection name; the inner scope ends the database and query
    // objects before removeDatabase, which Qt needs so the connection is not still in use.
    const QString name = QStringLiteral("bench_terminal_%1").arg(terminal);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.open();
        // All the terminal's rows go in one SQLite transaction instead of one commit per insert.
        db.transaction();
        // There is one prepared query per table, indexed by the table number dayOf passes.
        QList<QSqlQuery> inserts;
        for (int t = 0; t < int(std::size(dayclose::kDayTables)); ++t) {
            inserts << QSqlQuery(db);
            inserts.last().prepare(insertFor(t));
        }
        dayOf(terminal, [&](int table, const QVariantList& values) {
            QSqlQuery& q = inserts[table];
            for (int i = 0; i < values.size(); ++i) q.bindValue(i, values[i]);
            // An insert error is printed, and the other rows are still written.
            if (!q.exec()) std::fprintf(stderr, "terminal %d: %s\n", terminal, qPrintable(q.lastError().text()));
            ++rows;
        });
        // The prepared queries are released before the commit and close.
        inserts.clear();
        db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return rows;
}

// The same rows in COPY's text form, one buffer per table.
QList<QByteArray> copyText() {
    // The buffers are indexed like kDayTables, and every terminal's rows are appended to the
    // buffer of their table.
    QList<QByteArray> out(int(std::size(dayclose::kDayTables)));
    for (int terminal = 1; terminal <= kTerminals; ++terminal)
        dayOf(terminal, [&](int table, const QVariantList& values) {
            QByteArray& b = out[table];
            for (int i = 0; i < values.size(); ++i) {
                if (i) b += '\t';
                // Values are separated by tabs and NULL is written \N; none of the generated
                // values contain a tab, a newline or a backslash, which COPY's text form would
                // need escaped.
                b += values[i].isNull() ? QByteArray("\\N") : values[i].toString().toUtf8();
            }
            b += '\n';
        });
    return out;
}

double seconds(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e9; }

// COPY of every table through libpq; the seconds it took, or -1.
double copyInto(const QString& database, const QList<QByteArray>& text) {
    // The connection uses the same PGHOST and PGUSER as the rest of the bench and PGPORT, or 5432
    // when it is not set.
    const QByteArray conninfo = QStringLiteral("host=%1 port=%2 dbname=%3 user=%4")
                                    .arg(host(), qEnvironmentVariable("PGPORT", QStringLiteral("5432")), database, user())
                                    .toUtf8();
    PGconn* conn = PQconnectdb(conninfo.constData());
    // PQconnectdb returns a connection object even when it fails, so it is still passed to
    // PQfinish.
    if (PQstatus(conn) != CONNECTION_OK) {
        std::fprintf(stderr, "COPY: %s", PQerrorMessage(conn));
        PQfinish(conn);
        return -1;
    }
    // Only the COPY commands are timed, not connecting.
    QElapsedTimer t;
    t.start();
    bool ok = true;
    for (int table = 0; table < text.size() && ok; ++table) {
        QStringList names;
        for (const dayclose::DayColumn& c : dayclose::kDayTables[table].columns) names << QString::fromLatin1(c.name);
        const QByteArray sql = QStringLiteral("COPY %1 (%2) FROM STDIN")
                                   .arg(QLatin1String(dayclose::kDayTables[table].name), names.join(u','))
                                   .toUtf8();
        // COPY FROM STDIN must answer PGRES_COPY_IN before data is sent; the whole table then goes
        // in one PQputCopyData, PQputCopyEnd ends it, and PQgetResult gives the command's final
        // status.
        PGresult* r = PQexec(conn, sql.constData());
        ok = PQresultStatus(r) == PGRES_COPY_IN;
        PQclear(r);
        ok = ok && PQputCopyData(conn, text[table].constData(), int(text[table].size())) == 1 &&
             PQputCopyEnd(conn, nullptr) == 1;
        r = PQgetResult(conn);
        ok = ok && PQresultStatus(r) == PGRES_COMMAND_OK;
        if (!ok) std::fprintf(stderr, "COPY %s: %s", dayclose::kDayTables[table].name, PQerrorMessage(conn));
        PQclear(r);
        while ((r = PQgetResult(conn)) != nullptr) PQclear(r);
    }
    const double s = seconds(t);
    PQfinish(conn);
    // A failure of any table gives -1, which main treats as a failed bench.
    return ok ? s : -1;
}

// The central rows match the generated day: products 1 to 50 match 1 + (o + l) % 50, Terminal
// names T01 to T20 match the folders main writes, DIRTERMBD matches the KAVRO folder in each path,
// and FECHA_TRABAJO matches kWorkDate.
void prepareCentral(centraldb::DbConnection& c) {
    c.execute(QStringLiteral("INSERT INTO Menu (ID_Menu,Nombre_Menu) VALUES (1,'GENERAL')"));
    c.execute(QStringLiteral("INSERT INTO Categoria VALUES (1,'ALIMENTOS','V')"));
    c.execute(QStringLiteral("INSERT INTO Producto (ID_Producto,Nombre_Completo,Nombre_Cuenta,ID_Categoria) "
                             "SELECT g, 'PRODUCTO ' || g, 'PROD ' || g, 1 FROM generate_series(1, 50) g"));
    c.execute(QStringLiteral("INSERT INTO PreciosXMenu SELECT 1, g, 25.5 + g FROM generate_series(1, 50) g"));
    c.execute(QStringLiteral("INSERT INTO Terminal (ID_Terminal,Nombre_Terminal,ID_Menu) "
                             "SELECT g, 'T' || lpad(g::text, 2, '0'), 1 FROM generate_series(1, %1) g").arg(kTerminals));
    c.execute(QStringLiteral("UPDATE Parametros SET Valor_Cad='KAVRO' WHERE ID_Parametro='DIRTERMBD'"));
    c.execute(QStringLiteral("UPDATE Parametros SET Valor_Cad=? WHERE ID_Parametro='FECHA_TRABAJO'"), {kWorkDate});
    // The sales sheet keeps an earlier day's figures, as on a site where it has been searched: each
    // import then looks up the work days it touches, to forget them.
    c.execute(QStringLiteral("INSERT INTO Ventas_Dia_Resumido (Dia) VALUES ('20000101')"));
}

}  // namespace

// Main sets things up in order: the log and message service, a temporary folder with its ini file,
// the two databases and 20 terminal files. It then times one file, the end of day and the COPY,
// and finally drops the databases.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The program's log writer as the login starts it.
    data::Bitacora_Sistema().inciar_log(QStringLiteral("C:\\KAVRO.log"), QStringLiteral("KAVRO"), QStringLiteral("dayclose_bench"),
                                        QVariant(), QStringLiteral("Desconocido"), false, false, false, false);
    // The pointer is kept before the move so main can read the box texts after the run.
    auto quiet = std::make_unique<Quiet>();
    Quiet* boxes = quiet.get();
    platform::setMessageService(std::move(quiet));

    // QTemporaryDir removes the folder and everything in it when main returns.
    QTemporaryDir dir;
    const QString shares = dir.filePath(QStringLiteral("shares"));
    const QString data = dir.filePath(QStringLiteral("data"));
    QDir().mkpath(shares);
    QDir().mkpath(data);
    // Plantilla.mdb in the data folder is the template whose content replaceLiveFile copies in
    // further down.
    QFile::copy(QStringLiteral(KAVRO_TERMINAL_TEMPLATE), data + QStringLiteral("/Plantilla.mdb"));
    const QString ini = dir.filePath(QStringLiteral("kavro.ini"));
    {
        // QSettings is scoped so that it writes the ini file when it is destroyed, before the
        // permissions change and before the run.
        QSettings s(ini, QSettings::IniFormat);
        s.setValue(QStringLiteral("Paths/TerminalsRoot"), shares);
        s.setValue(QStringLiteral("Paths/DataFolder"), data);
        s.setValue(QStringLiteral("Paths/LogFolder"), dir.filePath(QStringLiteral("logs")));
    }
    QFile::setPermissions(ini, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // KAVRO_SETTINGS is set before anything is run, so code that reads it finds this ini with the
    // shares, data and log folders.
    qputenv("KAVRO_SETTINGS", ini.toLocal8Bit());

    const QString templ = qEnvironmentVariable("KAVRO_TEMPLATE", QStringLiteral("kavro_template"));
    const QString runDb = QStringLiteral("dayclose_bench_run_%1").arg(QCoreApplication::applicationPid());
    const QString copyDb = QStringLiteral("dayclose_bench_copy_%1").arg(QCoreApplication::applicationPid());
    centraldb::DbConnection admin(QStringLiteral("bench_admin"));
    try {
        admin.open(host(), QStringLiteral("postgres"), user(), QString());
        for (const QString& db : {runDb, copyDb}) admin.execute(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(db, templ));
    } catch (const centraldb::DbException& e) {
        std::fprintf(stderr, "cannot make the scratch databases: %s\n", qPrintable(e.error().description));
        return 1;
    }

    int rc = 0;
    qint64 rows = 0;
    for (int t = 1; t <= kTerminals; ++t)
        rows += writeTerminalFile(QStringLiteral("%1/T%2/KAVRO/Kavro_Terminal.mdb").arg(shares).arg(t, 2, 10, QLatin1Char('0')), t);
    std::printf("%d terminal files with %lld day rows\n", kTerminals, static_cast<long long>(rows));
    {
        // One terminal's file, in a share of its own: a plain copy of it, its fetch, and the replace
        // of its content by the template's.
        const QString live = dir.filePath(QStringLiteral("one/T01/KAVRO/Kavro_Terminal.mdb"));
        QDir().mkpath(QFileInfo(live).path());
        // The timed file is a copy in a share of its own, so fetching and replacing it leaves the
        // 20 files for the run unchanged.
        QFile::copy(QStringLiteral("%1/T01/KAVRO/Kavro_Terminal.mdb").arg(shares), live);
        QElapsedTimer t;
        t.start();
        // A plain file copy gives a baseline to compare the fetch and replace times against.
        QFile::copy(live, dir.filePath(QStringLiteral("one/plain.mdb")));
        const double plain = seconds(t);
        const terminalfiles::FileLocation at{dir.filePath(QStringLiteral("one/T01")), QStringLiteral("KAVRO"),
                                        terminalfiles::shares::kFileName};
        t.restart();
        const terminalfiles::FetchResult fetched =
            terminalfiles::fetchFile(at, {dir.filePath(QStringLiteral("one/data")), QStringLiteral("T01"), terminalfiles::shares::kFileName});
        const double fetch = seconds(t);
        t.restart();
        terminalfiles::contentDigest(dir.filePath(QStringLiteral("one/plain.mdb")));
        const double digest = seconds(t);
        t.restart();
        const terminalfiles::ReplaceResult replaced =
            terminalfiles::replaceLiveFile(data + QStringLiteral("/Plantilla.mdb"), at, {fetched.content, {}, {}});
        const double replace = seconds(t);
        // A fetch or replace that did not succeed fails the bench, but the timings are still
        // printed.
        if (fetched.status != terminalfiles::FetchResult::Status::Fetched ||
            replaced.status != terminalfiles::ReplaceResult::Status::Replaced)
            rc = 1;
        std::printf("one terminal file of %.1f MB: plain copy %.3f s, fetch %.3f s (its content's digest %.3f s), "
                    "replace %.3f s\n",
                    double(QFileInfo(dir.filePath(QStringLiteral("one/plain.mdb"))).size()) / 1e6, plain, fetch, digest,
                    replace);
    }

    double run = -1;
    {
        // The shared data access is opened on the run database and is reset before the databases
        // are dropped.
        data::ClsAdo& ado = data::Acceso_Datos();
        try {
            ado.Conexion().open(host(), runDb, user(), QString());
            prepareCentral(ado.Conexion());
            QElapsedTimer t;
            QStringList steps;
            dayclose::EndOfDayOptions options;
            // The callback records the seconds since t started each time a step is reached; names
            // is indexed by int(step), so its eight entries must follow RunStep's order.
            options.reached = [&](dayclose::RunStep step) {
                static const char* const names[] = {"queue emptied", "stop queued", "collected", "measured",
                                                    "imported",      "committed",   "first served", "distributed"};
                steps << QStringLiteral("%1 %2 s").arg(QLatin1String(names[int(step)])).arg(seconds(t), 0, 'f', 2);
            };
            t.start();
            dayclose::showOutcome(dayclose::runEndOfDay(options));
            run = seconds(t);
            std::printf("steps reached: %s\n", qPrintable(steps.join(QStringLiteral(", "))));
            // The sum covers the seven central day tables and is compared with the rows written to
            // the terminal files, 546,000 here.
            QSqlQuery q = ado.Conexion().select(QStringLiteral(
                "SELECT (SELECT COUNT(*) FROM Comanda)+(SELECT COUNT(*) FROM Cuenta)+(SELECT COUNT(*) FROM ProductosXCuenta)"
                "+(SELECT COUNT(*) FROM Cortesia)+(SELECT COUNT(*) FROM ImpuestosXCuenta)+(SELECT COUNT(*) FROM Modificador)"
                "+(SELECT COUNT(*) FROM Pago)"));
            const qint64 imported = q.next() ? q.value(0).toLongLong() : -1;
            std::printf("the run showed: %s\n", qPrintable(boxes->texts.join(QStringLiteral(" / "))));
            std::printf("central day rows after the run: %lld\n", static_cast<long long>(imported));
            // The run passes only when every written row arrived and the only box was "Proceso
            // terminado".
            if (imported != rows || boxes->texts != QStringList(QStringLiteral("Proceso terminado"))) rc = 1;
        } catch (const centraldb::DbException& e) {
            std::fprintf(stderr, "the run failed: %s\n", qPrintable(e.error().description));
            rc = 1;
        }
        data::resetAccesoDatos();
    }

    // The COPY text is built before copyInto, so building it is not timed.
    const QList<QByteArray> text = copyText();
    const double copy = copyInto(copyDb, text);
    if (copy < 0) rc = 1;

    try {
        for (const QString& db : {runDb, copyDb}) admin.execute(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(db));
    } catch (const centraldb::DbException& e) {
        std::fprintf(stderr, "cannot drop the scratch databases: %s\n", qPrintable(e.error().description));
    }
    // When COPY failed the ratio is 0 and rc is already 1; otherwise, for example, 12 s against 5
    // s gives 2.4.
    const double ratio = copy > 0 ? run / copy : 0;
    // Exit code 2 marks a slow run only when every other check passed.
    if (rc == 0 && ratio > 3) rc = 2;
    std::printf("end of day %lld rows: %.2f s, COPY: %.2f s, ratio %.2f\n", static_cast<long long>(rows), run, copy, ratio);
    return rc;
}
