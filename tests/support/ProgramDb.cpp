/*
 * Gives each test its own settings file and log folder in a temporary directory, an exit handler
 * that records codes, freshly reset program-wide data objects and a connection to the scratch
 * database. TearDown undoes these in reverse order. The helpers write settings to disk and
 * reconnect the program. They also end the program's server session from the test's own
 * connection, to play a server that went away.
 */
#include "support/ProgramDb.h"

#include "data/ClsAdo.h"
#include "data/ClsBitacora.h"
#include "data/Routines.h"
#include "platform/System.h"

#include <QFile>
#include <QSettings>
#include <QSqlQuery>

namespace testsupport {

void ProgramDbTest::SetUp() {
    DbTest::SetUp();
    // Cleared before the handler below is installed, so exitCodes() holds only this test's ends.
    exits_.clear();
    dir_ = std::make_unique<QTemporaryDir>();
    settingsFile_ = std::make_unique<ScopedEnv>("KAVRO_SETTINGS", dir_->filePath("kavro.ini").toLocal8Bit());
    setSetting("Paths/LogFolder", dir_->filePath("logs"));
    // The handler captures this; TearDown removes it before the fixture goes away.
    platform::setExitHandler([this](int code) { exits_.append(code); });

    data::resetAccesoDatos();
    data::resetBitacoraSistema();
    data::resetLoginState();
    data::Bitacora_Sistema().inciar_log("KAVRO.log", "KAVRO", QVariant(), QVariant(), "Desconocido", false, true,
                                        false, false);
    // The log object is started before it is handed over, so it is in place when the connection
    // opens next.
    data::Acceso_Datos().CClsBitacora = &data::Bitacora_Sistema();
    try {
        // A failed connection becomes a test failure rather than an exception leaving SetUp, so
        // the test still runs to TearDown with the objects set up.
        data::Acceso_Datos().Conexion().open(pgHost(), dbName(), pgUser(), QString());
    } catch (const centraldb::DbException& e) {
        ADD_FAILURE() << "cannot connect the program to " << dbName().toStdString() << ": "
                      << e.error().description.toStdString();
    }
}

void ProgramDbTest::TearDown() {
    data::resetAccesoDatos();
    data::resetBitacoraSistema();
    data::resetLoginState();
    platform::setExitHandler(nullptr);
    // The settings file and its folder go only after the program objects are reset, and the base
    // fixture's TearDown comes last, mirroring SetUp.
    settingsFile_.reset();
    dir_.reset();
    DbTest::TearDown();
}

void ProgramDbTest::setSetting(const QString& key, const QVariant& value) {
    {
        // The inner scope destroys the QSettings object so the key is written to the file before
        // its permissions are set.
        QSettings s(dir_->filePath("kavro.ini"), QSettings::IniFormat);
        s.setValue(key, value);
    }
    // As the program requires of its settings file: nobody but its owner reads or writes it.
    QFile::setPermissions(dir_->filePath("kavro.ini"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void ProgramDbTest::setLockWait(const QString& seconds) {
    setSetting(QStringLiteral("Database/LockTimeout"), seconds);
    try {
        // A failed reconnect is recorded as a test failure and the test goes on.
        data::Acceso_Datos().Conexion().reconnect();
    } catch (const centraldb::DbException& e) {
        ADD_FAILURE() << "cannot connect the program again: " << e.error().description.toStdString();
    }
}

void ProgramDbTest::serverGone(bool down) {
    // New sessions are refused first, so the program cannot simply connect again once its session
    // is terminated.
    if (down) adminExec(QStringLiteral("ALTER DATABASE %1 ALLOW_CONNECTIONS false").arg(dbName()));
    // The pid is read over the program's own connection, so it names exactly the session to end;
    // the termination itself runs on the test's connection.
    QSqlQuery pid = data::Acceso_Datos().Conexion().select(QStringLiteral("SELECT pg_backend_pid()"));
    ASSERT_TRUE(pid.next());
    // Waits until the session is gone.
    exec(QStringLiteral("SELECT pg_terminate_backend(%1, 10000)").arg(pid.value(0).toInt()));
}

void ProgramDbTest::serverBack() {
    adminExec(QStringLiteral("ALTER DATABASE %1 ALLOW_CONNECTIONS true").arg(dbName()));
}

QString ProgramDbTest::logFolder() const { return dir_->filePath("logs"); }

QStringList ProgramDbTest::logLines() const {
    QFile f(dir_->filePath("logs/KAVRO.log"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    QStringList lines = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"));
    // The file ends with CR LF, which leaves one empty element after the split, and that element
    // is dropped. A missing log gives an empty list.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

}  // namespace testsupport
