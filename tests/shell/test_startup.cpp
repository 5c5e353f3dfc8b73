// The program from its start: splash, login window, and the main window of the demo
// administrator with the whole menu tree.
#include "ShellFixture.h"

#include "data/ClsAdo.h"
#include "shell/MDIPrincipal.h"
#include "shell/MenuTree.h"
#include "shell/Startup.h"
#include "shell/frmInicio.h"
#include "shell/frmLogin.h"
#include "support/Screenshot.h"
#include "support/ScopedEnv.h"
#include "support/Scripted.h"
#include "platform/MessageBox.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <clocale>
#include <locale.h>

using namespace shelltest;

namespace {

// Returns the first visible top-level widget whose object name is frmLogin, or nullptr. The cast
// relies on that object name being given only to the login window.
shell::frmLogin* visibleLogin() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frmLogin") && w->isVisible()) return static_cast<shell::frmLogin*>(w);
    return nullptr;
}

// Adds nothing to ShellDbTest and only groups the startup tests under one name.
class StartupTest : public ShellDbTest {};

}  // namespace

// Loads the demo data, starts the program and clicks past the splash, then logs in as the demo
// administrator. It then checks the main window and its whole menu tree.
TEST_F(StartupTest, DemoAdministratorReachesTheWholeMenuTree) {
    QFile demo(QStringLiteral(KAVRO_CENTRAL_DIR "/demo.sql"));
    ASSERT_TRUE(demo.open(QIODevice::ReadOnly));
    const QDate today = QDate::currentDate();   // the demo's work date is the day it is loaded
    exec(QString::fromUtf8(demo.readAll()));
    // The demo's admin password is what gets typed. The row receives the form stored() makes of
    // it, so the typed password and the stored one belong together.
    const QString password = demoPassword(QStringLiteral("admin"));
    ASSERT_FALSE(password.isEmpty());
    exec(QStringLiteral("UPDATE Empleado SET Contraseña = '%1' WHERE Usuario = 'admin'").arg(stored(password)));
    // Reset before startProgram, so the open connection checked after the splash is the one the
    // started program made.
    data::resetAccesoDatos();

    // The program is given the test server's host and this test's database and hands back its
    // splash window.
    shell::frmInicio* splash = shell::startProgram({testsupport::pgHost(), dbName()});
    ASSERT_TRUE(splash->isVisible());
    testsupport::snap(splash, QStringLiteral("frmInicio"));
    // A click on the splash moves on to the login window, which visibleLogin must then find.
    QTest::mouseClick(splash, Qt::LeftButton);

    shell::frmLogin* login = visibleLogin();
    ASSERT_NE(login, nullptr);
    EXPECT_TRUE(data::Acceso_Datos().Conexion().isOpen());
    // The user is typed in capitals while the row holds 'admin'. The login is still expected to
    // succeed with no message box.
    typeInto(login->txtUserName, QStringLiteral("ADMIN"));
    typeInto(login->txtPassword, password);
    testsupport::snap(login, QStringLiteral("frmLogin"));
    QTest::mouseClick(login->cmdOK, Qt::LeftButton);
    // On failure every message text is printed, joined by " | ".
    EXPECT_TRUE(testsupport::boxes().texts().isEmpty()) << testsupport::boxes().texts().join(" | ").toStdString();

    shell::MDIPrincipal* main = shell::mainForm();
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Servidor Kavro"));
    // Maximised; where nothing maximises it (a display without a window manager), at the screen's
    // available size all the same.
    EXPECT_TRUE(main->isMaximized());
    EXPECT_EQ(main->normalGeometry().size(), main->screen()->availableGeometry().size());
    EXPECT_EQ(visibleLogin(), nullptr);
    // Status panel 3 must show the day the demo was loaded, the demo's work date.
    EXPECT_TRUE(showsDay(main->statusPanel(3), today)) << main->statusPanel(3).toStdString();

    // Every group of the menu bar, and every item that a permission can show.
    QStringList groups;
    // Only menu-bar groups left visible count, in their on-screen order.
    for (QAction* a : main->menuBar()->actions())
        if (a->isVisible()) groups << a->text();
    EXPECT_EQ(groups, (QStringList{"&Archivo", "&Operación", "&Reportes", "&Ventana", "&Utilerias", "&Ayuda"}));
    // Items that no permission ever shows, so they drop out of the expected set.
    QSet<QString> neverShown;
    for (const char* n : {"mnuArImprimir", "mnuArcPreview", "mnuArCerrar", "mnuEditar", "mnuEdRegistro",
                          "mnuUtlContraseña", "mnuBorrarDia"})
        neverShown.insert(QString::fromUtf8(n));
    // Every menu item minus those never shown must be reachable once the administrator's
    // permissions apply.
    EXPECT_EQ(reachableItems(*main), allMenuItems() - neverShown);
    testsupport::snap(main, QStringLiteral("MDIPrincipal"));
    // Each group pops up at a fixed point for its screenshot. It is hidden afterwards so the next
    // popup is shot alone.
    for (const char* group : {"mnuOperacion", "mnuProRep", "mnuUtilerias"}) {
        QMenu* m = main->menu(QString::fromLatin1(group));
        m->popup(main->mapToGlobal(QPoint(40, 40)));
        testsupport::snap(m, QStringLiteral("MDIPrincipal_") + QString::fromLatin1(group));
        m->hide();
    }
}

// The program started with a settings file it cannot use: its own message, naming the file or the
// setting (never the refused login's), written in the daily log of the log folder the settings
// name (Paths/LogFolder), or of the application-data folder when the file cannot be read; the
// program ends.
TEST_F(StartupTest, ASettingsFileThatCannotBeUsedIsSaidAsSuch) {
    QTemporaryDir dataHome;
    // Points the default application-data folder at a temporary folder, so the expected default
    // log folder is its KAVRO subfolder.
    const testsupport::ScopedEnv applicationData("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
    const QString defaultLogs = dataHome.filePath(QStringLiteral("KAVRO"));
    // The settings file the fixture already uses; the third case spoils this file.
    const QString file = qEnvironmentVariable("KAVRO_SETTINGS");
    // A folder with a file's name, so the path exists but cannot be read as a settings file.
    const QString folder = dataHome.filePath(QStringLiteral("carpeta.ini"));
    ASSERT_TRUE(QDir().mkpath(folder));
    struct Case {
        const char* what;
        QString settings;
        // Runs before the program starts to damage a usable settings file; the first two cases
        // need nothing.
        std::function<void()> spoil;
        QString message;
        // The folder where the message must be logged: the default one when the file cannot be
        // read, the settings' log folder when it can.
        QString logs;
    };
    const QList<Case> cases = {
        {"no such file", QStringLiteral("/no/such/kavro.ini"), [] {},
         QStringLiteral("No se encontró el archivo de configuración \"/no/such/kavro.ini\"; favor de contactar al "
                        "administrador"),
         defaultLogs},
        {"a folder where the file should be", folder, [] {},
         QStringLiteral("No se puede leer el archivo de configuración \"%1\"; favor de contactar al administrador")
             .arg(folder),
         defaultLogs},
        {"without Database/User", file, [this] { settings->remove(QStringLiteral("Database/User")); },
         QStringLiteral("El archivo de configuración \"%1\" no tiene el usuario de la base de datos (Database/User); "
                        "favor de contactar al administrador")
             .arg(file),
         logFolder()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const testsupport::ScopedEnv named("KAVRO_SETTINGS", c.settings.toLocal8Bit());
        c.spoil();
        data::resetAccesoDatos();
        testsupport::boxes().clear();
        // Taken before starting, so exactly one more exit code, equal to 1, must be recorded by
        // this case.
        const auto endsBefore = exitCodes().size();
        shell::frmInicio* splash = shell::startProgram({testsupport::pgHost(), dbName()});
        QTest::mouseClick(splash, Qt::LeftButton);
        const auto shown = testsupport::boxes().shown();
        EXPECT_EQ(testsupport::boxes().texts(), QStringList{c.message});
        // value(0) yields a default entry when no box was shown, so this check fails instead of
        // crashing.
        EXPECT_EQ(shown.value(0).icon, platform::MsgIcon::Critical);
        ASSERT_EQ(exitCodes().size(), endsBefore + 1);
        EXPECT_EQ(exitCodes().last(), 1);
        EXPECT_EQ(visibleLogin(), nullptr);
        EXPECT_FALSE(data::Acceso_Datos().Conexion().isOpen());
        // The daily log is KavroComTra followed by today's two-digit day, two-digit month and
        // four-digit year without separators, then .log.
        QFile log(QDir(c.logs).filePath(QStringLiteral("KavroComTra") +
                                        QDate::currentDate().toString(QStringLiteral("ddMMyyyy")) +
                                        QStringLiteral(".log")));
        ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << log.fileName().toStdString();
        EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains(c.message));
        // Closes the windows this case opened, so the next case starts with none.
        closeAllWindows();
    }
}

// Runs the program as a separate process, logging in as ana and leaving through Salir. It must
// exit normally with code 0 and print "cerrado 0".
TEST_F(StartupTest, TheProgramEndsCleanlyAfterSalir) {
    addEmployee(1, QStringLiteral("ana"), QStringLiteral("Clave-1"));
    QProcess program;
    program.start(QStringLiteral(KAVRO_PROGRAM_PROBE),
                  {testsupport::pgHost(), dbName(), QStringLiteral("ana"), QStringLiteral("Clave-1")});
    // Fails if the process has not finished within 60 seconds.
    ASSERT_TRUE(program.waitForFinished(60000));
    const QString err = QString::fromLocal8Bit(program.readAllStandardError());
    // The process's error output is printed with these failures to explain them.
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << err.toStdString();
    EXPECT_EQ(program.exitCode(), 0) << err.toStdString();
    EXPECT_EQ(QString::fromLocal8Bit(program.readAllStandardOutput()), QStringLiteral("cerrado 0\n"));
}

TEST(StandardTexts, MessageBoxButtonsSpeakSpanish) {
    QTranslator* spanish = shell::installSpanishTranslations(*qApp);
    ASSERT_NE(spanish, nullptr) << "Qt's Spanish translations are not installed";
    // Keeps the scripted service so it can be put back after the loop.
    auto scripted = platform::setMessageService(nullptr);   // the program's own QMessageBox service
    struct Case {
        platform::MsgButtons buttons;
        QStringList texts;
    };
    const QList<Case> cases = {
        {platform::MsgButtons::Ok, {"Aceptar"}},
        {platform::MsgButtons::YesNo, {"Sí", "No"}},
        {platform::MsgButtons::RetryCancel, {"Reintentar", "Cancelar"}},
    };
    for (const Case& c : cases) {
        QStringList shown;
        // When the box opens, its button texts are recorded without their '&' and its last button
        // is clicked. That click closes the box, so MsgBox below returns.
        onModal([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            ASSERT_NE(box, nullptr);
            testsupport::snap(box, QStringLiteral("QMessageBox_%1").arg(int(c.buttons)));
            for (QAbstractButton* b : box->buttons()) shown << b->text().remove(u'&');
            box->buttons().constLast()->click();
        });
        platform::MsgBox(QStringLiteral("Prueba"), c.buttons);
        // Both lists are sorted, so the order the box lays its buttons out in does not matter.
        shown.sort();
        QStringList expected = c.texts;
        expected.sort();
        EXPECT_EQ(shown, expected);
    }
    platform::setMessageService(std::move(scripted));
    // The translator is removed before it is deleted, so the application holds no pointer to a
    // deleted translator.
    QCoreApplication::removeTranslator(spanish);
    delete spanish;
}

// The demo runs in Spanish (scripts/run): its locale is on the machine (scripts/deps makes it),
// so that dates follow the system's language in Spanish and the program reads UTF-8.
TEST(DemoLocale, TheSpanishLocaleIsInstalled) {
    // newlocale returns a null locale when es_MX.UTF-8 is not installed. A locale it does return
    // is freed right after.
    const locale_t spanish = newlocale(LC_ALL_MASK, "es_MX.UTF-8", locale_t(nullptr));
    EXPECT_NE(spanish, locale_t(nullptr));
    if (spanish) freelocale(spanish);
}
