#pragma once
// What the shell's tests share: private settings files (program and per-user) with the cipher
// key and the database login, a connected program database, employees with stored passwords and
// permissions, and a way to act on a modal dialog while it runs.
#include "support/ProgramDb.h"
#include "support/WindowTest.h"   // readable texts in failures, and the window-driving helpers

#include <QDate>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <optional>

#include <ostream>

class QWidget;
namespace shell { class MDIPrincipal; }

namespace shelltest {

inline const QString kKey = QStringLiteral("LLAVE-DE-PRUEBA");

// The program's settings with the cipher key and the database login, readable by their owner only:
// the given settings file, or (none given) a file of its own that KAVRO_SETTINGS names for the
// object's life. KAVRO_USER_SETTINGS names a file in a temporary folder.
class TestSettings {
public:
    explicit TestSettings(const QString& file = QString());
    ~TestSettings();
    void set(const QString& key, const QVariant& value);
    void remove(const QString& key);
    void makeReadableByOthers();
    QString folder() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    QString file_;
    bool ownFile_ = false;
};

// The stored form of a password under the test key.
QString stored(const QString& password);
// The demo user's password as the demo set-up gives it ("" for an unknown user).
QString demoPassword(const QString& user);

// Types a text into a control key by key, as a person would (any character, not only ASCII).
void typeInto(QWidget* control, const QString& text);

// Runs `action` on the modal dialog that the code under test opens next (polled from the event
// loop of that dialog). Fails the test if none opens within a few seconds; a dialog that `action`
// leaves open (a failed assertion inside it) is rejected.
void onModal(std::function<void(QWidget*)> action);

// Whether a date panel shows, as "dd/MM/yyyy", the day read before the code under test ran, or
// today's when midnight has passed since.
bool showsDay(const QString& shown, const QDate& before);

// Every menu group and item of the main window by name (separators and Edit > Registro items left out).
QSet<QString> allMenuItems();
// The groups and items a user can reach: visible, in menus that are all visible.
QSet<QString> reachableItems(shell::MDIPrincipal& main);

// Deletes the main window, closes the windows the program made for itself, hides the rest.
void closeAllWindows();

class ShellDbTest : public testsupport::ProgramDbTest {
protected:
    void SetUp() override;
    void TearDown() override;

    void addEmployee(int id, const QString& user, const std::optional<QString>& password,
                     const QString& estado = QStringLiteral("A"), int intentos = 0, int admin = 0);
    // A work group of its own for the employee, granting the named permissions.
    void grant(int idEmpleado, const QStringList& permissions);

    std::unique_ptr<TestSettings> settings;
};

}  // namespace shelltest
