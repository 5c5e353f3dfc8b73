#pragma once
// Small operating-system services: settings, user name, busy pointer, ending the program.
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

class QSettings;
class QWidget;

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

// The operating-system user name ("" when it cannot be read).
QString osUserName();

// Folder of the log files: setting Paths/LogFolder, else the platform's application-data folder.
QString logFolder();

// The arrow-and-hourglass pointer for as long as the guard lives; restored on every way out.
class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// Ends the program at once (lost connection, F12). Tests replace the handler to observe it;
// the default handler quits the process with the given code without unloading anything.
using ExitHandler = std::function<void(int code)>;
void endProgram(int code = 0);
ExitHandler setExitHandler(ExitHandler handler);  // returns the previous one; nullptr = default

}  // namespace platform
