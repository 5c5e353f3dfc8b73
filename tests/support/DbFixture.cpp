/*
 * Reads the cluster's connection settings from PGHOST, PGPORT and PGUSER, falling back to
 * defaults. An administrator connection on the postgres database creates and drops one database
 * per test. Each ScratchDatabase and OtherSession opens a named QSqlDatabase connection whose name
 * joins the process id and a shared counter, so names differ across tests and processes. DbTest
 * makes a ScratchDatabase in SetUp and drops it in TearDown, and runs exec, scalar and count
 * through that database's connection. Errors are reported with ADD_FAILURE, which is non-fatal, so
 * the test runs on after a failed statement.
 */
#include "support/DbFixture.h"

#include "support/Scripted.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <unistd.h>

namespace testsupport {

QString pgHost() {
    const QString h = qEnvironmentVariable("PGHOST");
    return h.isEmpty() ? QStringLiteral("localhost") : h;
}
int pgPort() {
    bool ok = false;
    // toInt leaves ok false for an unset or non-numeric PGPORT, which then falls back to 5432.
    const int p = qEnvironmentVariable("PGPORT").toInt(&ok);
    return ok ? p : 5432;
}
QString pgUser() {
    const QString u = qEnvironmentVariable("PGUSER");
    return u.isEmpty() ? QStringLiteral("postgres") : u;
}

namespace {
QSqlDatabase adminDb() {
    const QString name = QStringLiteral("test_admin");
    // The first call adds and opens one administrator connection; each later call returns it by
    // name for the rest of the process.
    if (QSqlDatabase::contains(name)) return QSqlDatabase::database(name);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    db.setHostName(pgHost());
    db.setPort(pgPort());
    db.setUserName(pgUser());
    db.setDatabaseName(QStringLiteral("postgres"));
    if (!db.open()) ADD_FAILURE() << "cannot reach the test cluster: " << db.lastError().text().toStdString();
    return db;
}

// Supplies the numeric suffix for both ScratchDatabase and OtherSession names; fetchAndAddRelaxed
// still gives each caller a distinct value.
QAtomicInt counter;

// A connection of the test's own, named `name`, on `database` of the test cluster.
QSqlDatabase openConnection(const QString& name, const QString& database) {
    QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    d.setHostName(pgHost());
    d.setPort(pgPort());
    d.setUserName(pgUser());
    d.setDatabaseName(database);
    if (!d.open()) ADD_FAILURE() << "cannot open " << database.toStdString() << ": " << d.lastError().text().toStdString();
    return d;
}

void closeConnection(const QString& name) {
    {
        // Passing false fetches the handle without reopening a connection that is already closed.
        QSqlDatabase d = QSqlDatabase::database(name, false);
        d.close();
    }
    // The handle above lives in its own block so that no copy of the connection is alive when
    // removeDatabase runs.
    QSqlDatabase::removeDatabase(name);
}
}  // namespace

void adminExec(const QString& sql) {
    QSqlQuery q(adminDb());
    if (!q.exec(sql)) ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
}

ScratchDatabase::ScratchDatabase(const QString& templateName) {
    // For example, the third database made by process 4711 is t_4711_2, and its connection is
    // test_t_4711_2.
    name_ = QStringLiteral("t_%1_%2").arg(getpid()).arg(counter.fetchAndAddRelaxed(1));
    connName_ = QStringLiteral("test_") + name_;
    // An explicit templateName wins; otherwise the KAVRO_TEMPLATE environment variable is used,
    // and otherwise the default name.
    const QString tmpl = templateName.isEmpty()
                             ? qEnvironmentVariable("KAVRO_TEMPLATE", QStringLiteral("kavro_template"))
                             : templateName;
    adminExec(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(name_, tmpl));
    // The DMY date style is set only on the test's own session, so dates the test writes as text
    // are read day first there.
    QSqlQuery(openConnection(connName_, name_)).exec(QStringLiteral("SET DateStyle = 'ISO, DMY'"));
}

ScratchDatabase::~ScratchDatabase() {
    closeConnection(connName_);
    // FORCE ends the sessions still connected to the database, such as the program's connection,
    // which would otherwise block the drop.
    adminExec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name_));
}

QSqlDatabase ScratchDatabase::db() const { return QSqlDatabase::database(connName_); }

OtherSession::OtherSession(const QString& database) {
    name_ = QStringLiteral("other_%1_%2").arg(getpid()).arg(counter.fetchAndAddRelaxed(1));
    openConnection(name_, database);
}

OtherSession::~OtherSession() { closeConnection(name_); }   // an open transaction is rolled back

void OtherSession::exec(const QString& sql) {
    QSqlQuery q(QSqlDatabase::database(name_, false));
    // The first statement opens a transaction and later ones join it, so their locks stay held
    // until end() or destruction.
    if (!open_) {
        if (!q.exec(QStringLiteral("BEGIN"))) ADD_FAILURE() << "BEGIN: " << q.lastError().text().toStdString();
        open_ = true;
    }
    if (!q.exec(sql)) ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
}

QVariant OtherSession::scalar(const QString& sql) {
    // scalar does not begin a transaction; it runs inside one only if exec has already opened it.
    QSqlQuery q(QSqlDatabase::database(name_, false));
    if (!q.exec(sql)) ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
    return q.next() ? q.value(0) : QVariant();
}

bool OtherSession::holdsUpAnother() {
    // pg_locks is read anew at each call (pg_stat_activity would stay as the transaction first saw it).
    return scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM pg_locks WHERE NOT granted AND "
                                 "pg_backend_pid() = ANY (pg_blocking_pids(pid)))"))
        .toBool();
}

void OtherSession::end() {
    // With no transaction begun there is nothing to commit. After a commit, the next exec begins a
    // fresh transaction.
    if (!open_) return;
    QSqlQuery q(QSqlDatabase::database(name_, false));
    if (!q.exec(QStringLiteral("COMMIT"))) ADD_FAILURE() << "COMMIT: " << q.lastError().text().toStdString();
    open_ = false;
}

void DbTest::SetUp() {
    boxes().clear();
    files().clear();
    // The recorded boxes() and files() left by an earlier test are cleared before the database is
    // cloned.
    scratch_ = std::make_unique<ScratchDatabase>();
}

void DbTest::TearDown() {
    // Destroying the scratch database closes the test's connection and then drops the database.
    scratch_.reset();
}

void DbTest::exec(const QString& sql) const {
    QSqlQuery q(db());
    if (!q.exec(sql)) ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
}

QVariant DbTest::scalar(const QString& sql) const {
    QSqlQuery q(db());
    // HighPrecision returns numeric columns as exact text rather than double, so a numeric(19,4)
    // value compares without rounding.
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!q.exec(sql)) {
        ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
        return {};
    }
    return q.next() ? q.value(0) : QVariant();
}

int DbTest::count(const QString& table, const QString& where) const {
    // For example, count("Categoria", "Activo = 1") runs SELECT COUNT(*) FROM Categoria WHERE
    // Activo = 1, while an empty where counts every row.
    return scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table +
                  (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where)).toInt();
}

}  // namespace testsupport
