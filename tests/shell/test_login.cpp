// The login window: the user check with its count of wrong passwords, the lights, the key
// component, and the load that connects with the command-line words.
#include "ShellFixture.h"

#include "data/ClsAdo.h"
#include "data/Routines.h"
#include "platform/System.h"
#include "shell/MDIPrincipal.h"
#include "shell/ProveedorClaves.h"
#include "shell/frmLogin.h"
#include "support/Scripted.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <atomic>
#include <chrono>
#include <thread>

using namespace shelltest;
using platform::MsgIcon;
using testsupport::boxes;

namespace {

// The texts of the login refusals, compared exactly with the boxes shown.
const QString kInvalid = QStringLiteral("¡Contraseña invalida!");
const QString kSuspended = QStringLiteral("Usuario suspendido, contacte al administrador");
const QString kUnknown = QStringLiteral("El usuario es incorrecto, intente de nuevo");
const QString kFormer = QStringLiteral("El usuario ya no labora en la empresa, contacte al administrador");

class LoginTest : public ShellDbTest {
protected:
    // Types into the two boxes as a person would and presses Enter in the password box.
    void attempt(shell::frmLogin& login, const QString& user, const QString& password) {
        login.txtUserName->clear();
        login.txtPassword->clear();
        typeInto(login.txtUserName, user);
        typeInto(login.txtPassword, password);
        login.txtPassword->setFocus();
        QTest::keyClick(login.txtPassword, Qt::Key_Return);
    }
    // These read the employee's row directly, apart from the login window.
    QString estado(int id) { return scalar(QStringLiteral("SELECT Estado_Empleado FROM Empleado WHERE Id_Empleado=%1").arg(id)).toString(); }
    int intentos(int id) { return scalar(QStringLiteral("SELECT Intentos FROM Empleado WHERE Id_Empleado=%1").arg(id)).toInt(); }
};

// One row of the user-check table. It gives the row to store, what is typed, the boxes expected,
// and the Intentos and Estado_Empleado expected afterwards.
struct LoginCase {
    const char* what;
    const char* user;
    const char* storedPassword;   // nullptr: NULL in the table
    const char* estado;
    int intentosBefore;
    const char* typedUser;
    const char* typedPassword;
    QStringList boxes;
    int intentosAfter;
    const char* estadoAfter;
    bool loggedIn;
};

}  // namespace

// Worked cases: a right password sets Intentos from 2 back to 0. A fourth wrong one only counts,
// from 3 to 4. A fifth goes from 4 to 5, sets the state to "S" and adds the suspension box after
// kInvalid. An empty or NULL stored password with an empty typed one is refused and counted.
TEST_F(LoginTest, UserCheckTable) {
    const QList<LoginCase> cases = {
        {"right password", "Ana", "Clave-1", "A", 2, "ana", "Clave-1", {}, 0, "A", true},
        {"user name in other capitals", "Ana", "Clave-1", "A", 0, "ANA", "Clave-1", {}, 0, "A", true},
        {"any other state letter logs in", "Ana", "Clave-1", "X", 0, "ana", "Clave-1", {}, 0, "X", true},
        {"wrong password counts", "Ana", "Clave-1", "A", 0, "ana", "clave-1", {kInvalid}, 1, "A", false},
        {"fourth wrong password only counts", "Ana", "Clave-1", "A", 3, "ana", "otra", {kInvalid}, 4, "A", false},
        {"fifth wrong password suspends", "Ana", "Clave-1", "A", 4, "ana", "otra", {kInvalid, kSuspended}, 5, "S", false},
        {"suspended, right password", "Ana", "Clave-1", "S", 5, "ana", "Clave-1", {kSuspended}, 5, "S", false},
        {"former employee", "Ana", "Clave-1", "N", 0, "ana", "Clave-1", {kFormer}, 0, "N", false},
        {"unknown user", "Ana", "Clave-1", "A", 0, "nadie", "Clave-1", {kUnknown}, 0, "A", false},
        {"empty stored password, empty typed", "Ana", "", "A", 0, "ana", "", {kInvalid}, 1, "A", false},
        {"NULL stored password, empty typed", "Ana", nullptr, "A", 0, "ana", "", {kInvalid}, 1, "A", false},
        {"quote in the user name", "O'Hara", "Clave-1", "A", 0, "o'hara", "Clave-1", {}, 0, "A", true},
    };
    for (const LoginCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty Empleado table, a reset login state and no boxes.
        exec(QStringLiteral("DELETE FROM Empleado"));
        addEmployee(1, QString::fromUtf8(c.user), c.storedPassword ? std::optional<QString>(QString::fromUtf8(c.storedPassword)) : std::nullopt,
                    QString::fromUtf8(c.estado), c.intentosBefore, 1);
        data::resetLoginState();
        boxes().clear();

        shell::frmLogin login;
        login.show();
        attempt(login, QString::fromUtf8(c.typedUser), QString::fromUtf8(c.typedPassword));

        EXPECT_EQ(boxes().texts(), c.boxes);
        EXPECT_EQ(intentos(1), c.intentosAfter);
        EXPECT_EQ(estado(1), QString::fromUtf8(c.estadoAfter));
        // A main form exists only after a successful login.
        EXPECT_EQ(shell::mainForm() != nullptr, c.loggedIn);
        if (c.loggedIn) {
            EXPECT_EQ(data::loginState().ID_Empleado_Actual, 1);
            EXPECT_TRUE(data::loginState().Admin_Usuarios_Actual);
            EXPECT_TRUE(login.isHidden());
            // The green light is shown after a successful login.
            EXPECT_FALSE(login.PicVerde->isHidden());
        } else {
            EXPECT_EQ(data::loginState().ID_Empleado_Actual, 0);
            EXPECT_FALSE(login.isHidden());
        }
        // Closing all windows means the next case starts with no main form.
        closeAllWindows();
    }
}

// ana at 4 tries with a wrong password gets two critical boxes titled "Login": invalid, then
// suspended. beto, already suspended, gets a single information box titled with the program's
// title.
TEST_F(LoginTest, MessagesOfEachRefusal) {
    addEmployee(1, QStringLiteral("ana"), QStringLiteral("Clave-1"), QStringLiteral("A"), 4);
    addEmployee(2, QStringLiteral("beto"), QStringLiteral("Clave-2"), QStringLiteral("S"), 5);
    shell::frmLogin login;
    login.show();

    attempt(login, QStringLiteral("ana"), QStringLiteral("mala"));
    ASSERT_EQ(boxes().shown().size(), 2);
    EXPECT_EQ(boxes().shown()[0].icon, MsgIcon::Critical);
    EXPECT_EQ(boxes().shown()[0].title, QStringLiteral("Login"));
    EXPECT_EQ(boxes().shown()[1].icon, MsgIcon::Critical);
    EXPECT_EQ(boxes().shown()[1].title, QStringLiteral("Login"));
    // After a wrong password the user name stays, the password is selected for retyping.
    EXPECT_EQ(login.txtUserName->text(), QStringLiteral("ana"));
    EXPECT_EQ(login.txtPassword->selectedText(), QStringLiteral("mala"));
    EXPECT_FALSE(login.PicAmarillo->isHidden());
    EXPECT_TRUE(login.PicRojo->isHidden());

    boxes().clear();
    attempt(login, QStringLiteral("beto"), QStringLiteral("Clave-2"));
    ASSERT_EQ(boxes().shown().size(), 1);
    EXPECT_EQ(boxes().shown()[0].icon, MsgIcon::Information);
    EXPECT_EQ(boxes().shown()[0].title, platform::applicationTitle());
    // A refused user empties both boxes.
    EXPECT_TRUE(login.txtUserName->text().isEmpty());
    EXPECT_TRUE(login.txtPassword->text().isEmpty());
}

// beto's four wrong passwords count up to 4 and leave him active, while ana's five suspend her.
// Counts are kept per employee, and beto's right password afterwards resets his count to 0 and
// logs him in.
TEST_F(LoginTest, FiveWrongPasswordsSuspendAndFourThenRightResets) {
    addEmployee(1, QStringLiteral("ana"), QStringLiteral("Clave-1"));
    addEmployee(2, QStringLiteral("beto"), QStringLiteral("Clave-2"));
    shell::frmLogin login;
    login.show();

    for (int i = 1; i <= 4; ++i) attempt(login, QStringLiteral("beto"), QStringLiteral("x"));
    EXPECT_EQ(intentos(2), 4);
    EXPECT_EQ(estado(2), QStringLiteral("A"));

    for (int i = 1; i <= 5; ++i) attempt(login, QStringLiteral("ana"), QStringLiteral("x"));
    EXPECT_EQ(intentos(1), 5);
    EXPECT_EQ(estado(1), QStringLiteral("S"));
    boxes().clear();
    attempt(login, QStringLiteral("ana"), QStringLiteral("Clave-1"));
    // A suspended employee is refused even with the right password.
    EXPECT_EQ(boxes().texts(), QStringList{kSuspended});
    EXPECT_EQ(shell::mainForm(), nullptr);

    boxes().clear();
    attempt(login, QStringLiteral("beto"), QStringLiteral("Clave-2"));
    EXPECT_TRUE(boxes().texts().isEmpty());
    EXPECT_EQ(intentos(2), 0);
    EXPECT_NE(shell::mainForm(), nullptr);
}

// The red light is on at the start, and yellow after a wrong password. Typing again turns it back
// to red.
TEST_F(LoginTest, TypingAfterAWrongPasswordTurnsTheLightRed) {
    addEmployee(1, QStringLiteral("ana"), QStringLiteral("Clave-1"));
    shell::frmLogin login;
    login.show();
    EXPECT_FALSE(login.PicRojo->isHidden());
    EXPECT_TRUE(login.PicVerde->isHidden());
    EXPECT_TRUE(login.PicAmarillo->isHidden());
    attempt(login, QStringLiteral("ana"), QStringLiteral("x"));
    EXPECT_FALSE(login.PicAmarillo->isHidden());
    typeInto(login.txtPassword, QStringLiteral("y"));
    EXPECT_TRUE(login.PicAmarillo->isHidden());
    EXPECT_FALSE(login.PicRojo->isHidden());
    // The password shows one "*" per character.
    EXPECT_EQ(login.txtPassword->displayText(), QString(login.txtPassword->text().size(), QLatin1Char('*')));
}

// Each case spoils the keys in its own way, and the login must then be refused before the password
// is checked, so Intentos stays 0.
TEST_F(LoginTest, WithoutAUsableKeyNobodyLogsIn) {
    addEmployee(1, QStringLiteral("ana"), QStringLiteral("Clave-1"));
    struct KeyCase {
        const char* what;
        std::function<void(TestSettings&)> spoil;
        QString message;
    };
    const QList<KeyCase> cases = {
        {"key missing", [](TestSettings& s) { s.remove(QStringLiteral("Keys/LlaveCifrado")); }, shell::missingKeyMessage()},
        {"settings readable by others", [](TestSettings& s) { s.makeReadableByOthers(); }, shell::openSettingsMessage()},
    };
    // A settings file others can read gives none of its keys.
    const QString file = qEnvironmentVariable("KAVRO_SETTINGS");
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The old settings object is destroyed before a new one is made on the same file, so two
        // never work on it at once.
        settings.reset();
        settings = std::make_unique<TestSettings>(file);
        c.spoil(*settings);
        // The encryption key reads as empty under either spoiling.
        EXPECT_TRUE(shell::Claves_Sistema().LlaveCifrado().isEmpty());
        boxes().clear();
        shell::frmLogin login;
        login.show();
        attempt(login, QStringLiteral("ana"), QStringLiteral("Clave-1"));
        EXPECT_EQ(boxes().texts(), QStringList{c.message});
        EXPECT_EQ(shell::mainForm(), nullptr);
        EXPECT_EQ(intentos(1), 0);
    }
    // After the last case, the file readable by others, the terminal login and password read as
    // empty too.
    EXPECT_TRUE(shell::Claves_Sistema().UsuarioBDTerminal().isEmpty());
    EXPECT_TRUE(shell::Claves_Sistema().ClaveBDTerminal().isEmpty());
    // A fresh settings object on the file gives back all three keys.
    settings.reset();
    settings = std::make_unique<TestSettings>(file);
    EXPECT_EQ(shell::Claves_Sistema().LlaveCifrado(), kKey);
    EXPECT_EQ(shell::Claves_Sistema().UsuarioBDTerminal(), QStringLiteral("terminal"));
    EXPECT_EQ(shell::Claves_Sistema().ClaveBDTerminal(), QStringLiteral("clave-terminal"));
}

// Form_Load takes the command-line words as host and database, and any further words are ignored.
// On failure it shows a critical box, records one more entry in exitCodes(), and leaves the
// connection closed.
TEST_F(LoginTest, LoadConnectsWithTheCommandLineWordsOrEndsTheProgram) {
    const QString refused = QStringLiteral("No es posible validar la seguridad, favor de contactar al administrador");
    struct LoadCase {
        const char* what;
        QStringList words;
        bool connects;
    };
    const QList<LoadCase> cases = {
        {"server and database, further words ignored", {testsupport::pgHost(), dbName(), QStringLiteral("extra")}, true},
        {"empty database word (two blanks in a row)", {testsupport::pgHost(), QString(), dbName()}, false},
        {"one word only", {testsupport::pgHost()}, false},
        {"database that does not exist", {testsupport::pgHost(), QStringLiteral("no_existe_kavro")}, false},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The data access is reset so that each case opens its own connection.
        data::resetAccesoDatos();
        boxes().clear();
        const auto endsBefore = exitCodes().size();
        shell::frmLogin login;
        EXPECT_EQ(login.Form_Load(c.words), c.connects);
        EXPECT_EQ(data::Acceso_Datos().Conexion().isOpen(), c.connects);
        if (c.connects) {
            EXPECT_TRUE(boxes().texts().isEmpty());
            EXPECT_EQ(exitCodes().size(), endsBefore);
        } else {
            EXPECT_EQ(boxes().texts(), QStringList{refused});
            EXPECT_EQ(boxes().shown().value(0).icon, MsgIcon::Critical);
            EXPECT_EQ(exitCodes().size(), endsBefore + 1);
        }
    }

    // Esc presses "Cancelar", which ends the program whatever was typed.
    const auto endsBefore = exitCodes().size();
    // Escape ends the program with code 0, even with a user name typed.
    shell::frmLogin login;
    login.show();
    typeInto(login.txtUserName, QStringLiteral("ana"));
    QTest::keyClick(login.txtUserName, Qt::Key_Escape);
    ASSERT_EQ(exitCodes().size(), endsBefore + 1);
    EXPECT_EQ(exitCodes().last(), 0);
}

TEST_F(LoginTest, AStoredPasswordThatDeciphersToNothingNeverLogsIn) {
    // The column is then overwritten with the stored form of an empty text. The ASSERT shows that
    // form is not itself empty.
    addEmployee(1, QStringLiteral("ana"), std::nullopt);
    const QString empty = stored(QString());
    ASSERT_FALSE(empty.isEmpty());
    exec(QStringLiteral("UPDATE Empleado SET Contraseña = %1 WHERE Id_Empleado = 1").arg(data::sqlText(empty)));
    shell::frmLogin login;
    login.show();
    // An empty password and "x" are both refused as invalid. Each counts, so Intentos ends at 2.
    for (const QString& typed : {QString(), QStringLiteral("x")}) {
        boxes().clear();
        attempt(login, QStringLiteral("ana"), typed);
        EXPECT_EQ(boxes().texts(), QStringList{kInvalid});
        EXPECT_EQ(shell::mainForm(), nullptr);
    }
    EXPECT_EQ(intentos(1), 2);
}

TEST_F(LoginTest, AnEmployeeIdAbove32767GetsItsOwnPermissions) {
    // 40000 read as a 16-bit number would be -25536: that employee has other permissions.
    addEmployee(40000, QStringLiteral("ana"), QStringLiteral("Clave-1"));
    grant(40000, {QStringLiteral("OPERACION")});
    addEmployee(-25536, QStringLiteral("otro"), QStringLiteral("Clave-2"));
    grant(-25536, {QStringLiteral("REPORTES")});
    shell::frmLogin login;
    login.show();
    attempt(login, QStringLiteral("ana"), QStringLiteral("Clave-1"));
    ASSERT_NE(shell::mainForm(), nullptr) << boxes().texts().join(" | ").toStdString();
    EXPECT_EQ(data::loginState().ID_Empleado_Actual, 40000);
    EXPECT_EQ(data::loginState().Permisos_Actuales, QStringLiteral("|OPERACION|"));
    // The OPERACION permission shows the "mnuEjecutar" item.
    EXPECT_TRUE(shell::mainForm()->item(QStringLiteral("mnuEjecutar"))->isVisible());
}

TEST_F(LoginTest, ASuspensionWrittenDuringTheCheckIsHonoured) {
    addEmployee(1, QStringLiteral("ana"), QStringLiteral("Clave-1"));
    // Another session (an administrator) holds the employee's row while it suspends her. The
    // session says when it holds the row, or that it could not: the test never waits for a
    // lock that will not come.
    enum : int { Waiting, Locked, Failed };
    // Waiting until the thread reports Locked once its UPDATE holds the row, or Failed if it could
    // not.
    std::atomic<int> state = Waiting;
    std::thread admin([&] {
        const QString name = QStringLiteral("admin_session");
        {
            // The thread opens its own named connection, because a Qt database connection is used
            // from the thread that made it.
            QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
            d.setHostName(testsupport::pgHost());
            d.setPort(testsupport::pgPort());
            d.setUserName(testsupport::pgUser());
            d.setDatabaseName(dbName());
            const bool opened = d.open();
            QSqlQuery q(d);
            if (opened && q.exec(QStringLiteral("BEGIN")) &&
                q.exec(QStringLiteral("UPDATE Empleado SET Estado_Empleado = 'S' WHERE Id_Empleado = 1"))) {
                state = Locked;
                // The row stays held for 400 ms. The login's check meets the lock, waits, and then
                // reads the committed "S".
                std::this_thread::sleep_for(std::chrono::milliseconds(400));
                q.exec(QStringLiteral("COMMIT"));
            } else {
                state = Failed;
            }
            d.close();
        }
        // removeDatabase is called after d and q have left scope, since Qt requires that no
        // QSqlDatabase object using the name still exists.
        QSqlDatabase::removeDatabase(name);
    });
    while (state == Waiting) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // If the row could not be held, the thread is joined before FAIL ends the test.
    if (state == Failed) {
        admin.join();
        FAIL() << "the administrator's session could not hold the row";
    }
    shell::frmLogin login;
    login.show();
    attempt(login, QStringLiteral("ana"), QStringLiteral("Clave-1"));
    admin.join();
    EXPECT_EQ(boxes().texts(), QStringList{kSuspended});
    EXPECT_EQ(shell::mainForm(), nullptr);
    EXPECT_EQ(estado(1), QStringLiteral("S"));
}

// A database of another make-up than the program's (the previous version's, without the make-up's
// identity; or one whose functions were made from other files under the same version number) is
// refused at load, naming the script that brings it up to date (the connection is closed), and
// loads once that script ran.
TEST_F(LoginTest, ADatabaseOfAnotherMakeUpIsRefusedUntilUpgraded) {
    // The first change leaves a Version_Base returning 4 and drops Huella_Base. The second keeps
    // Huella_Base but makes it return 'otra'.
    const QStringList others = {
        "SET ROLE kavro_owner; CREATE OR REPLACE FUNCTION public.Version_Base() RETURNS integer LANGUAGE sql IMMUTABLE "
        "SET search_path = pg_catalog, pg_temp RETURN 4; DROP FUNCTION public.Huella_Base(); RESET ROLE",
        "SET ROLE kavro_owner; CREATE OR REPLACE FUNCTION public.Huella_Base() RETURNS text LANGUAGE sql IMMUTABLE "
        "SET search_path = pg_catalog, pg_temp RETURN 'otra'; RESET ROLE"};
    for (const QString& other : others) {
        SCOPED_TRACE(other.toStdString());
        exec(other);
        data::resetAccesoDatos();
        boxes().clear();
        const auto endsBefore = exitCodes().size();
        {
            shell::frmLogin login;
            // Loading is refused with the message that names scripts/dbupgrade. The exit is
            // recorded and the connection is left closed.
            EXPECT_FALSE(login.Form_Load({testsupport::pgHost(), dbName()}));
            EXPECT_EQ(boxes().texts(), QStringList{shell::outdatedDatabaseMessage()});
            EXPECT_TRUE(shell::outdatedDatabaseMessage().contains("scripts/dbupgrade"));
            EXPECT_EQ(exitCodes().size(), endsBefore + 1);
            EXPECT_FALSE(data::Acceso_Datos().Conexion().isOpen());
        }
        data::resetAccesoDatos();
        // The upgrade script runs under bash with a limit of 120000 ms, and a failure prints its
        // standard error.
        QProcess upgrade;
        upgrade.start(QStringLiteral("bash"), {QStringLiteral(KAVRO_CENTRAL_DIR "/../../scripts/dbupgrade"), dbName()});
        ASSERT_TRUE(upgrade.waitForFinished(120000));
        ASSERT_EQ(upgrade.exitCode(), 0) << upgrade.readAllStandardError().toStdString();
        boxes().clear();
        shell::frmLogin login;
        // After the upgrade the same load succeeds and shows no box.
        EXPECT_TRUE(login.Form_Load({testsupport::pgHost(), dbName()}));
        EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join(u'|').toStdString();
    }
}

TEST_F(LoginTest, ASettingsFileOthersCanReadOrChangeIsRefusedAtLoad) {
    const QString file = qEnvironmentVariable("KAVRO_SETTINGS");
    // Each of the four bits is added in turn to the owner's read and write. Any one of them alone
    // must make the load refuse.
    for (const auto open : {QFileDevice::ReadGroup, QFileDevice::ReadOther, QFileDevice::WriteGroup,
                            QFileDevice::WriteOther}) {
        SCOPED_TRACE(int(open));
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | open);
        data::resetAccesoDatos();
        boxes().clear();
        const auto endsBefore = exitCodes().size();
        shell::frmLogin login;
        EXPECT_FALSE(login.Form_Load({testsupport::pgHost(), dbName()}));
        EXPECT_EQ(boxes().texts(), QStringList{shell::openSettingsMessage()});
        EXPECT_EQ(exitCodes().size(), endsBefore + 1);
        EXPECT_FALSE(data::Acceso_Datos().Conexion().isOpen());
    }
}
