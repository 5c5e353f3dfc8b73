/*
 * Gives the shell tests their shared helpers. TestSettings writes an owner-only INI file with the
 * cipher key and the logins, and points KAVRO_SETTINGS and KAVRO_USER_SETTINGS at files for as
 * long as it lives. The free functions encrypt passwords, type text, poll for modal dialogs, walk
 * the menu tree and close windows. ShellDbTest builds on ProgramDbTest: SetUp makes the settings
 * after the base is set up, and TearDown undoes this in reverse.
 */
#include "ShellFixture.h"

#include "cipher/clsDES.h"
#include "data/ClsAdo.h"
#include "data/Routines.h"
#include "shell/MDIPrincipal.h"
#include "shell/MenuTree.h"
#include "support/Scripted.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace shelltest {

TestSettings::TestSettings(const QString& file) : file_(file) {
    // An empty name makes the object own a file in its temporary folder. Only then does it set
    // KAVRO_SETTINGS, and later unset it; a given file leaves that variable alone.
    ownFile_ = file_.isEmpty();
    if (ownFile_) file_ = dir_.filePath(QStringLiteral("kavro.ini"));
    {
        // The inner scope destroys this QSettings, so its writes reach the disk before the
        // permissions change.
        QSettings s(file_, QSettings::IniFormat);
        s.setValue(QStringLiteral("Keys/LlaveCifrado"), kKey);
        s.setValue(QStringLiteral("Keys/UsuarioBDTerminal"), QStringLiteral("terminal"));
        s.setValue(QStringLiteral("Keys/ClaveBDTerminal"), QStringLiteral("clave-terminal"));
        s.setValue(QStringLiteral("Database/User"), testsupport::pgUser());
        s.setValue(QStringLiteral("Database/Password"), QString());
    }
    // This runs after the write, so the file exists; makeReadableByOthers later widens these bits.
    QFile::setPermissions(file_, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (ownFile_) qputenv("KAVRO_SETTINGS", file_.toLocal8Bit());
    qputenv("KAVRO_USER_SETTINGS", dir_.filePath(QStringLiteral("usuario.ini")).toLocal8Bit());
}

TestSettings::~TestSettings() {
    // Mirrors the constructor: KAVRO_SETTINGS is unset only if this object set it.
    if (ownFile_) qunsetenv("KAVRO_SETTINGS");
    qunsetenv("KAVRO_USER_SETTINGS");
}

void TestSettings::set(const QString& key, const QVariant& value) {
    QSettings s(file_, QSettings::IniFormat);
    s.setValue(key, value);
}

void TestSettings::remove(const QString& key) {
    QSettings s(file_, QSettings::IniFormat);
    s.remove(key);
}

void TestSettings::makeReadableByOthers() {
    QFile::setPermissions(file_, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                     QFileDevice::ReadOther);
}

QString stored(const QString& password) {
    cipher::clsDES des;
    // Encrypts under kKey, the same key written to Keys/LlaveCifrado, so the stored text and the
    // settings agree.
    const QString text = des.EncryptString(password, kKey, true);
    EXPECT_FALSE(des.failed());
    return text;
}

void typeInto(QWidget* control, const QString& text) {
    for (const QChar c : text) {
        // ASCII goes through keyClick by its Latin-1 code. Anything else, such as 'ñ' (241), is
        // sent as a Key_unknown event carrying the character as text.
        if (c.unicode() < 128) QTest::keyClick(control, c.toLatin1());
        else QTest::sendKeyEvent(QTest::Click, control, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

void onModal(std::function<void(QWidget*)> action) {
    // Both are on the heap because the lambda outlives this call. The tick that stops polling
    // frees them.
    auto* timer = new QTimer;
    auto* clock = new QElapsedTimer;
    clock->start();
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, clock, action] {
        QWidget* modal = QApplication::activeModalWidget();
        // Polls every 10 ms for up to 5000 ms; a dialog opening in that time is acted on.
        if (!modal && clock->elapsed() < 5000) return;
        timer->stop();
        timer->deleteLater();
        delete clock;
        if (!modal) {
            ADD_FAILURE() << "no modal dialog opened";
            return;
        }
        // A failed assertion inside `action` returns before the click that closes the dialog:
        // one still open afterwards is rejected, so the test fails instead of hanging.
        const QPointer<QWidget> dialog = modal;
        action(modal);
        if (dialog && QApplication::activeModalWidget() == dialog) {
            if (auto* d = qobject_cast<QDialog*>(dialog.data())) d->reject();
            else dialog->close();
        }
    });
    timer->start();
}

bool showsDay(const QString& shown, const QDate& before) {
    const QString format = QStringLiteral("dd/MM/yyyy");
    // Either day passes. For example, with before = 31/12, a panel reading 01/01 after midnight
    // still counts.
    return shown == before.toString(format) || shown == QDate::currentDate().toString(format);
}

QSet<QString> allMenuItems() {
    QSet<QString> names;
    for (const auto& e : shell::menutree::entries())
        if (e.kind != shell::menutree::Kind::Separator && e.kind != shell::menutree::Kind::EditItem)
            names.insert(QString::fromUtf8(e.name));
    return names;
}

QSet<QString> reachableItems(shell::MDIPrincipal& main) {
    QHash<QString, QString> parent;
    for (const auto& e : shell::menutree::entries())
        parent.insert(QString::fromUtf8(e.name), e.parent ? QString::fromUtf8(e.parent) : QString());
    QSet<QString> result;
    for (const QString& name : allMenuItems()) {
        bool shown = true;
        // Climbs from the item through its parents; a single hidden ancestor makes the item
        // unreachable.
        for (QString n = name; !n.isEmpty() && shown; n = parent.value(n)) shown = main.item(n)->isVisible();
        if (shown) result.insert(name);
    }
    return result;
}

void closeAllWindows() {
    if (shell::MDIPrincipal* main = shell::mainForm()) delete main;
    // Windows the program made for itself go; the tests' own windows are only hidden.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // Skips child widgets, so only parentless windows are closed or hidden.
        if (!w->isWindow() || w->parentWidget()) continue;
        if (w->testAttribute(Qt::WA_DeleteOnClose)) w->close();
        else w->hide();
    }
    QApplication::processEvents();
    // Runs pending deleteLater deletions now, so the next test starts without leftover windows.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void ShellDbTest::SetUp() {
    ProgramDbTest::SetUp();
    // Reuses the file KAVRO_SETTINGS already names; when none is set, TestSettings makes its own.
    settings = std::make_unique<TestSettings>(qEnvironmentVariable("KAVRO_SETTINGS"));
}

void ShellDbTest::TearDown() {
    // Windows close while the settings and the database are still in place.
    closeAllWindows();
    settings.reset();
    ProgramDbTest::TearDown();
}

void ShellDbTest::addEmployee(int id, const QString& user, const std::optional<QString>& password,
                              const QString& estado, int intentos, int admin) {
    QString passwordSql = QStringLiteral("NULL");
    // No password gives SQL NULL. An empty one is written as sqlText of an empty QString and is
    // not encrypted.
    if (password) passwordSql = data::sqlText(password->isEmpty() ? QString() : stored(*password));
    // %2 appears twice, so Usuario and Nombre_Empleado both get the user name.
    exec(QStringLiteral("INSERT INTO Empleado (Id_Empleado, Usuario, Nombre_Empleado, Estado_Empleado, Contraseña, "
                        "Intentos, Admin_Usuarios) VALUES (%1, %2, %2, %3, %4, %5, %6)")
             .arg(id)
             .arg(data::sqlText(user), data::sqlText(estado), passwordSql)
             .arg(intentos)
             .arg(admin));
}

void ShellDbTest::grant(int idEmpleado, const QStringList& permissions) {
    // The group id is derived from the employee, e.g. employee 7 gets group 107, named 'G107'.
    const int group = 100 + idEmpleado;
    exec(QStringLiteral("INSERT INTO Grupo_Trabajo (ID_Grupo_Trabajo, Nombre_Grupo_Trabajo, Activo) VALUES (%1, 'G%1', 1)")
             .arg(group));
    exec(QStringLiteral("INSERT INTO EmpleadosXGrupo (ID_Empleado, ID_Grupo_Trabajo) VALUES (%1, %2)").arg(idEmpleado).arg(group));
    for (const QString& p : permissions)
        exec(QStringLiteral("INSERT INTO PermisosXGrupo_Trabajo (ID_Grupo_Trabajo, ID_Permiso) SELECT %1, ID_Permiso "
                            "FROM Permisos WHERE Nombre_Permiso = %2")
                 .arg(group)
                 .arg(data::sqlText(p)));
}

QString demoPassword(const QString& user) {
    QFile f(QStringLiteral(KAVRO_CENTRAL_DIR "/demo-passwords.txt"));
    // A missing file gives an empty string, the same as an unknown user.
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    while (!f.atEnd()) {
        // Each line is expected as "user<TAB>password"; lines without exactly two fields are
        // skipped.
        const QStringList parts = QString::fromUtf8(f.readLine()).trimmed().split(QLatin1Char('\t'));
        if (parts.size() == 2 && parts[0] == user) return parts[1];
    }
    return {};
}

}  // namespace shelltest
