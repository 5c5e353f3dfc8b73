#include "platform/System.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace platform {

std::unique_ptr<QSettings> programSettings() {
    const QString file = qEnvironmentVariable("KAVRO_SETTINGS");
    if (!file.isEmpty()) return std::make_unique<QSettings>(file, QSettings::IniFormat);
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                       QStringLiteral("KAVRO"), QStringLiteral("KAVRO"));
}

QVariant setting(const QString& key, const QVariant& defaultValue) {
    return programSettings()->value(key, defaultValue);
}

bool settingsFileIsPrivate() {
    const QString file = programSettings()->fileName();
    QFileInfo info(file);
    if (!info.exists()) return true;
    const auto p = QFile::permissions(file);
    return !(p & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                  QFileDevice::WriteOther));
}

QVariant secretSetting(const QString& key) {
    if (!settingsFileIsPrivate()) return QVariant();
    return setting(key);
}

std::unique_ptr<QSettings> userSettings() {
    const QString file = qEnvironmentVariable("KAVRO_USER_SETTINGS");
    if (!file.isEmpty()) return std::make_unique<QSettings>(file, QSettings::IniFormat);
    return std::make_unique<QSettings>(QStringLiteral("KAVRO"), QStringLiteral("KAVRO"));
}

QString osUserName() {
    if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name) return QString::fromLocal8Bit(pw->pw_name);
    return qEnvironmentVariable("USER");
}

QString logFolder() {
    const QString folder = setting(QStringLiteral("Paths/LogFolder")).toString();
    if (!folder.isEmpty()) return folder;
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/KAVRO");
}

BusyCursor::BusyCursor() {
    if (qApp) QApplication::setOverrideCursor(Qt::BusyCursor);
}
BusyCursor::~BusyCursor() {
    if (qApp) QApplication::restoreOverrideCursor();
}

namespace {
ExitHandler& exitSlot() {
    static ExitHandler h;
    return h;
}
}  // namespace

void endProgram(int code) {
    if (exitSlot()) {
        exitSlot()(code);
        return;
    }
    std::_Exit(code);
}

ExitHandler setExitHandler(ExitHandler handler) {
    ExitHandler old = std::move(exitSlot());
    exitSlot() = std::move(handler);
    return old;
}

}  // namespace platform
