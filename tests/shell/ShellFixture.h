#pragma once
// What the shell's tests share: private settings files (program and per-user) with the cipher
// key and the database login, a connected program database, employees with stored passwords and
// permissions, and a way to act on a modal dialog while it runs.
#include "support/DbFixture.h"

#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <optional>

#include <ostream>

class QWidget;

// Readable texts in test failures.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace shelltest {

inline const QString kKey = QStringLiteral("LLAVE-DE-PRUEBA");

// KAVRO_SETTINGS and KAVRO_USER_SETTINGS point into a temporary folder for the object's life.
class TestSettings {
public:
    TestSettings();
    ~TestSettings();
    void set(const QString& key, const QVariant& value);
    void remove(const QString& key);
    void makeReadableByOthers();
    QString folder() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    QString file_;
};

// The stored form of a password under the test key.
QString stored(const QString& password);

// Types a text into a control key by key, as a person would (any character, not only ASCII).
void typeInto(QWidget* control, const QString& text);

// Runs `action` on the modal dialog that the code under test opens next (polled from the event
// loop of that dialog). Fails the test if none opens within a few seconds.
void onModal(std::function<void(QWidget*)> action);

// Closes and deletes every top-level window left by a test, and the main window.
void closeAllWindows();

class ShellDbTest : public testsupport::DbTest {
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
