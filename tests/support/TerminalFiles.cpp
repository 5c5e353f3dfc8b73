/*
 * Prepares SQLite terminal files for tests and works on them. TerminalShares builds a temporary
 * tree with a shares root and a data folder, copies the template there and points the program's
 * settings at both; its path methods return where a terminal's live, fetched and working files
 * lie. TerminalFile copies the template to a path, then writes and reads it through a fresh
 * connection per call, opened and closed by withFile. TerminalProcess keeps a separate sqlite3
 * shell on a file for concurrency cases, and ReadOnlyFile takes write access from a file for its
 * lifetime.
 */
#include "support/TerminalFiles.h"

#include "platform/System.h"

#include <QAtomicInt>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <functional>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace testsupport {

namespace {

// Atomic, so each withFile call gets a connection name not used before: test_terminal_0,
// test_terminal_1 and so on.
QAtomicInt counter;

// Runs `work` on a connection of its own to the file, closed afterwards.
void withFile(const QString& path, const std::function<void(QSqlDatabase&)>& work) {
    const QString name = QStringLiteral("test_terminal_%1").arg(counter.fetchAndAddRelaxed(1));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open()) ADD_FAILURE() << "cannot open " << path.toStdString();
        else work(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// Values are bound by position; a failing statement is a non-fatal failure, and the caller's work
// goes on.
void run(QSqlDatabase& db, const QString& sql, const QVariantList& values = {}) {
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant& v : values) q.addBindValue(v);
    if (!q.exec()) ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
}

}  // namespace

// The template's path is fixed when the tests are compiled.
QString terminalTemplate() { return QStringLiteral(KAVRO_TERMINAL_TEMPLATE); }

// A file that cannot be opened gives the same empty array as an empty file.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// It writes the program's settings, so a fixture must have set KAVRO_SETTINGS first; without it
// the test fails but the tree is still built.
TerminalShares::TerminalShares(const QString& folder) : folder_(folder) {
    if (!qEnvironmentVariableIsSet("KAVRO_SETTINGS"))
        ADD_FAILURE() << "TerminalShares writes the program's settings: use it in a ProgramDbTest";
    QDir(dir_.path()).mkpath(QStringLiteral("shares"));
    QDir(dir_.path()).mkpath(QStringLiteral("data"));
    if (!QFile::copy(terminalTemplate(), data() + QStringLiteral("/Plantilla.mdb")))
        ADD_FAILURE() << "no template at " << terminalTemplate().toStdString();
    {
        auto settings = platform::programSettings();
        settings->setValue(QStringLiteral("Paths/TerminalsRoot"), root());
        settings->setValue(QStringLiteral("Paths/DataFolder"), data());
    }
    // As the program requires of its settings file: nobody but its owner reads or writes it.
    QFile::setPermissions(qEnvironmentVariable("KAVRO_SETTINGS"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

QString TerminalShares::root() const { return dir_.filePath(QStringLiteral("shares")); }
QString TerminalShares::data() const { return dir_.filePath(QStringLiteral("data")); }

// For terminal "T1": root/T1/<folder_>/Kavro_Terminal.mdb; fetched() gives
// data/T1/Kavro_Terminal.mdb and working() data/Kavro_Terminal.mdb.
QString TerminalShares::live(const QString& terminal) const {
    return root() + u'/' + terminal + u'/' + folder_ + QStringLiteral("/Kavro_Terminal.mdb");
}

QString TerminalShares::fetched(const QString& terminal) const {
    return data() + u'/' + terminal + QStringLiteral("/Kavro_Terminal.mdb");
}

// The same places as the program's own path builders give them for this root, terminal and folder.
terminalfiles::FileLocation TerminalShares::liveAt(const QString& terminal) const {
    return terminalfiles::shares::liveFile(root(), terminal, folder_);
}

terminalfiles::FileLocation TerminalShares::fetchedAt(const QString& terminal) const {
    return terminalfiles::shares::fetchedFile(data(), terminal);
}

QString TerminalShares::working() const { return data() + QStringLiteral("/Kavro_Terminal.mdb"); }

// Creates only the terminal's share folder; no file is put there.
void TerminalShares::share(const QString& terminal) const { QDir().mkpath(QFileInfo(live(terminal)).path()); }

TerminalFile::TerminalFile(const QString& path) : path_(path) {
    QDir().mkpath(QFileInfo(path).path());
    // QFile::copy does not overwrite, so an earlier file is removed first.
    QFile::remove(path);
    if (!QFile::copy(terminalTemplate(), path)) ADD_FAILURE() << "cannot copy the template to " << path.toStdString();
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

TerminalFile TerminalFile::read(const QString& path) { return TerminalFile(path, Existing{}); }

// Each call opens and closes its own connection, so every change is on disk before the next call
// and no connection stays open between calls.
TerminalFile& TerminalFile::exec(const QString& sql) {
    withFile(path_, [&](QSqlDatabase& db) { run(db, sql); });
    return *this;
}

// Names are used as given, and no filler values are added as Rows does: the row must satisfy the
// table itself.
TerminalFile& TerminalFile::insert(const QString& table, const QList<Column>& values) {
    QStringList names, marks;
    QVariantList bound;
    for (const Column& c : values) {
        names << c.first;
        marks << QStringLiteral("?");
        bound << c.second;
    }
    withFile(path_, [&](QSqlDatabase& db) {
        run(db, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, names.join(u','), marks.join(u',')), bound);
    });
    return *this;
}

// A closed order (Abierta 0) at table 1, with fixed opening and closing times.
TerminalFile& TerminalFile::comanda(int id, const QString& fechaTrabajo, int idEmpleado) {
    return insert(QStringLiteral("Comanda"), {{"ID_Comanda", id},
                                              {"ID_Empleado", idEmpleado},
                                              {"Num_Mesa", 1},
                                              {"Abierta", 0},
                                              {"Fecha_Apertura", QStringLiteral("2026-02-01 13:00:00")},
                                              {"Fecha_Cierre", QStringLiteral("2026-02-01 14:00:00")},
                                              {"Fecha_Trabajo", fechaTrabajo}});
}

TerminalFile& TerminalFile::cuenta(int idComanda, int numCuenta, const QString& total) {
    return insert(QStringLiteral("Cuenta"),
                  {{"ID_Comanda", idComanda}, {"Num_Cuenta", numCuenta}, {"Pagada", 1}, {"Total", total}});
}

TerminalFile& TerminalFile::vendido(qint64 id, int idComanda, int numCuenta, int idProducto, const QString& precio) {
    return insert(QStringLiteral("ProductosXCuenta"), {{"ID_ProductosXCuenta", id},
                                                       {"ID_Comanda", idComanda},
                                                       {"Num_Cuenta", numCuenta},
                                                       {"ID_Producto", idProducto},
                                                       {"Precio_Venta", precio},
                                                       {"Precio_Original", precio}});
}

TerminalFile& TerminalFile::pago(int id, int idComanda, int numCuenta, int idTipoPago, const QString& monto) {
    return insert(QStringLiteral("Pago"), {{"ID_Pago", id},
                                           {"ID_comanda", idComanda},
                                           {"Num_Cuenta", numCuenta},
                                           {"ID_Tipo_Pago", idTipoPago},
                                           {"Monto_Pago", monto}});
}

// INSERT OR REPLACE replaces a row that conflicts on a unique key instead of failing.
TerminalFile& TerminalFile::parametro(const QString& key, const QVariant& valorNum, const QVariant& valorCad) {
    withFile(path_, [&](QSqlDatabase& db) {
        run(db, QStringLiteral("INSERT OR REPLACE INTO Parametros (ID_Parametro, Valor_Num, Valor_Cad) VALUES (?, ?, ?)"),
            {key, valorNum, valorCad});
    });
    return *this;
}

// Leaves the statements' changes in the -wal side file, not folded into the main file. WAL mode
// with automatic checkpoints off keeps each commit in the side file; both files are copied while
// the connection is still open, and the copies replace the originals once it has closed.
TerminalFile& TerminalFile::inWal(const QStringList& statements) {
    const QString keep = path_ + QStringLiteral(".keep");
    withFile(path_, [&](QSqlDatabase& db) {
        run(db, QStringLiteral("PRAGMA journal_mode = WAL"));
        run(db, QStringLiteral("PRAGMA wal_autocheckpoint = 0"));
        for (const QString& s : statements) run(db, s);
        // The file and its side file as they stand now; closing the connection would fold the
        // side file into the file.
        QFile::remove(keep);
        QFile::remove(keep + QStringLiteral("-wal"));
        if (!QFile::copy(path_, keep) || !QFile::copy(path_ + QStringLiteral("-wal"), keep + QStringLiteral("-wal")))
            ADD_FAILURE() << "no -wal side file beside " << path_.toStdString();
    });
    // withFile has closed the connection by now, which folded the changes into path_; these
    // removals drop that state so the copies taken above can be renamed in.
    QFile::remove(path_);
    QFile::remove(path_ + QStringLiteral("-wal"));
    QFile::remove(path_ + QStringLiteral("-shm"));
    QFile::rename(keep, path_);
    QFile::rename(keep + QStringLiteral("-wal"), path_ + QStringLiteral("-wal"));
    return *this;
}

// Each row's values joined by "|": a row (1, 'A') gives "1|A", and NULL gives an empty cell.
QStringList TerminalFile::rows(const QString& sql) const {
    QStringList out;
    withFile(path_, [&](QSqlDatabase& db) {
        QSqlQuery q(db);
        if (!q.exec(sql)) ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < q.record().count(); ++i) cells << q.value(i).toString();
            out << cells.join(u'|');
        }
    });
    return out;
}

// The first value of the first row; an invalid QVariant when there is no row or the query fails.
QVariant TerminalFile::scalar(const QString& sql) const {
    QVariant v;
    withFile(path_, [&](QSqlDatabase& db) {
        QSqlQuery q(db);
        if (!q.exec(sql)) ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
        else if (q.next()) v = q.value(0);
    });
    return v;
}

TerminalProcess::TerminalProcess(const QString& file) {
    // A separate sqlite3 shell holds its own connection to the file while the test works through
    // others.
    process_.start(QStringLiteral("sqlite3"), {file});
    if (!process_.waitForStarted()) ADD_FAILURE() << "sqlite3 did not start";
    // .timeout 10000 lets the shell wait up to 10 s for a lock instead of failing, .bail off keeps
    // it running after an error, and the count makes it read the file now.
    say(QStringLiteral(".timeout 10000\n.bail off\nSELECT COUNT(*) FROM sqlite_master;"));
}

TerminalProcess::~TerminalProcess() {
    if (process_.state() == QProcess::NotRunning) return;
    // Closing its input lets the shell exit by itself; it is killed after 10 s.
    process_.closeWriteChannel();
    if (!process_.waitForFinished(10000)) process_.kill();
    process_.waitForFinished();
}

// sqlite3 runs statements in order, so the marker row printed by the trailing SELECT shows that
// every statement before it has run. Output is polled every 50 ms for up to 15 s, the marker is
// removed, and stderr is added to errors_.
QString TerminalProcess::say(const QString& statements) {
    process_.write((statements + QStringLiteral("\nSELECT 'hecho';\n")).toUtf8());
    QString out;
    QElapsedTimer clock;
    clock.start();
    while (!out.contains(QLatin1String("hecho\n")) && clock.elapsed() < 15000) {
        process_.waitForReadyRead(50);
        out += QString::fromUtf8(process_.readAllStandardOutput());
    }
    if (!out.contains(QLatin1String("hecho\n"))) ADD_FAILURE() << "the terminal did not finish: " << statements.toStdString();
    errors_ += QString::fromUtf8(process_.readAllStandardError());
    return out.remove(QStringLiteral("hecho\n"));
}

// Waits only until the text is written to the pipe, not for the statements to run.
void TerminalProcess::send(const QString& statements) {
    process_.write((statements + u'\n').toUtf8());
    process_.waitForBytesWritten();
}

// errors_ gathers stderr across calls, so each call returns everything read so far.
QString TerminalProcess::errors() {
    errors_ += QString::fromUtf8(process_.readAllStandardError());
    return errors_;
}

// Ends the shell without closing its input, so it gets no chance to finish its work.
void TerminalProcess::kill() {
    process_.kill();
    process_.waitForFinished();
}

namespace {

// Sets or clears the file's immutable flag; false when the file system or the process cannot.
bool setImmutable(const QString& path, bool on) {
    // A read-only descriptor is enough for the flag ioctls. The flags are read and changed in
    // place, so the file's other flags stay as they were.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

}  // namespace

// The old permissions are kept as an int for the destructor. If clearing the write bits fails, it
// returns at once and nothing else is set.
ReadOnlyFile::ReadOnlyFile(const QString& path) : path_(path), permissions_(int(QFile::permissions(path))) {
    if (!QFile::setPermissions(path, QFile::permissions(path) & ~(QFile::WriteOwner | QFile::WriteUser |
                                                                  QFile::WriteGroup | QFile::WriteOther)))
        return;
    // Permission bits do not stop root, so as root the immutable flag is set as well; ok_ then
    // records whether access() now refuses writing.
    if (::geteuid() == 0) immutable_ = setImmutable(path, true);
    ok_ = ::access(QFile::encodeName(path).constData(), W_OK) != 0;
}

ReadOnlyFile::~ReadOnlyFile() {
    // The immutable flag is cleared first, since the permissions of an immutable file cannot be
    // changed.
    if (immutable_) setImmutable(path_, false);
    QFile::setPermissions(path_, QFile::Permissions(permissions_));
}

}  // namespace testsupport
