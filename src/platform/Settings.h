#pragma once
// The program's settings and the folder of its log files. Qt Core only (library kavro_settings):
// the central-database and terminal-file libraries read their settings here without taking in
// the widgets.
#include <QString>
#include <QVariant>
#include <memory>

class QSettings;

namespace platform {

// The program's settings. When the environment names a file in KAVRO_SETTINGS, that INI file;
// otherwise the per-user settings of organisation and application "KAVRO".
std::unique_ptr<QSettings> programSettings();
QVariant setting(const QString& key, const QVariant& defaultValue = QVariant());
// True when the settings are a file that only its owner can read or write (or no file at all).
bool settingsFileIsPrivate();
// A setting that is a secret, or names a program to start: read only from a private settings
// file (an invalid QVariant otherwise).
QVariant secretSetting(const QString& key);

// The per-user settings of the program ("KAVRO" application settings: wallpaper and the like).
std::unique_ptr<QSettings> userSettings();

// Folder of the log files: setting Paths/LogFolder, else the platform's application-data folder.
QString logFolder();

}  // namespace platform
