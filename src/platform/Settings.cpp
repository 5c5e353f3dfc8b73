/*
 * Builds a QSettings object on each call, either from the INI file named in KAVRO_SETTINGS or from
 * per-user INI storage, and reads values from it. Secrets are returned only when that file grants
 * no group or other access, and the log folder falls back to the platform data location.
 */
#include "platform/Settings.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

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
    // A missing file counts as private.
    if (!info.exists()) return true;
    const auto p = QFile::permissions(file);
    // Mode 0600 passes; 0640 fails because ReadGroup is set.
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
    // Unlike programSettings, this fallback uses the platform's native format, not INI.
    return std::make_unique<QSettings>(QStringLiteral("KAVRO"), QStringLiteral("KAVRO"));
}

QString logFolder() {
    const QString folder = setting(QStringLiteral("Paths/LogFolder")).toString();
    if (!folder.isEmpty()) return folder;
    // Used only when Paths/LogFolder is unset or empty.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/KAVRO");
}

}  // namespace platform
