#pragma once
// A test on a fresh central database reached through the program-wide objects: SetUp connects
// data::Acceso_Datos() to the scratch database (the cluster's own user, no password), starts
// data::Bitacora_Sistema() with file output into a temporary log folder (no message boxes) and
// hands it to Acceso_Datos, points the program's settings (KAVRO_SETTINGS) at a temporary file
// and records every platform::endProgram call instead of ending. TearDown resets Acceso_Datos,
// Bitacora_Sistema and the login state.
#include "support/DbFixture.h"
#include "support/ScopedEnv.h"

#include <QList>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace testsupport {

class ProgramDbTest : public DbTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The exit codes the program asked to end with, in order (empty: it did not end).
    const QList<int>& exitCodes() const { return exits_; }
    bool programEnded() const { return !exits_.isEmpty(); }

    // The server goes away under the program: its session is ended (as a restart of the server
    // ends it). `down` true: the database lets no new session in either, until serverBack().
    void serverGone(bool down);
    void serverBack();

    // Writes a key of the program's settings file for this test (the file stays private to its owner).
    void setSetting(const QString& key, const QVariant& value);
    // The program's statements wait at most `seconds` for another session's locks (the setting
    // Database/LockTimeout; the program's connection is opened again with it).
    void setLockWait(const QString& seconds);
    QString logFolder() const;
    // The lines of the log writer's file (KAVRO.log) so far, without their CR LF.
    QStringList logLines() const;

private:
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<ScopedEnv> settingsFile_;
    QList<int> exits_;
};

}  // namespace testsupport
