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
#include "support/Scripted.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

using namespace shelltest;

namespace {

QString demoPassword(const QString& user) {
    QFile f(QStringLiteral(KAVRO_CENTRAL_DIR "/demo-passwords.txt"));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    while (!f.atEnd()) {
        const QStringList parts = QString::fromUtf8(f.readLine()).trimmed().split(QLatin1Char('\t'));
        if (parts.size() == 2 && parts[0] == user) return parts[1];
    }
    return {};
}

shell::frmLogin* visibleLogin() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frmLogin") && w->isVisible()) return static_cast<shell::frmLogin*>(w);
    return nullptr;
}

class StartupTest : public ShellDbTest {};

}  // namespace

TEST_F(StartupTest, DemoAdministratorReachesTheWholeMenuTree) {
    QFile demo(QStringLiteral(KAVRO_CENTRAL_DIR "/demo.sql"));
    ASSERT_TRUE(demo.open(QIODevice::ReadOnly));
    exec(QString::fromUtf8(demo.readAll()));
    const QString password = demoPassword(QStringLiteral("admin"));
    ASSERT_FALSE(password.isEmpty());
    exec(QStringLiteral("UPDATE Empleado SET Contraseña = '%1' WHERE Usuario = 'admin'").arg(stored(password)));
    data::resetAccesoDatos();

    shell::frmInicio* splash = shell::startProgram({testsupport::pgHost(), dbName()});
    ASSERT_TRUE(splash->isVisible());
    testsupport::snap(splash, QStringLiteral("frmInicio"));
    QTest::mouseClick(splash, Qt::LeftButton);

    shell::frmLogin* login = visibleLogin();
    ASSERT_NE(login, nullptr);
    EXPECT_TRUE(data::Acceso_Datos().Conexion().isOpen());
    typeInto(login->txtUserName, QStringLiteral("ADMIN"));
    typeInto(login->txtPassword, password);
    testsupport::snap(login, QStringLiteral("frmLogin"));
    QTest::mouseClick(login->cmdOK, Qt::LeftButton);
    EXPECT_TRUE(testsupport::boxes().texts().isEmpty()) << testsupport::boxes().texts().join(" | ").toStdString();

    shell::MDIPrincipal* main = shell::mainForm();
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Servidor Kavro"));
    EXPECT_EQ(visibleLogin(), nullptr);
    EXPECT_EQ(main->statusPanel(3), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));

    // Every group of the menu bar, and every item that a permission can show.
    QStringList groups;
    for (QAction* a : main->menuBar()->actions())
        if (a->isVisible()) groups << a->text();
    EXPECT_EQ(groups, (QStringList{"&Archivo", "&Operación", "&Reportes", "&Ventana", "&Utilerias", "&Ayuda"}));
    QSet<QString> neverShown;
    for (const char* n : {"mnuArImprimir", "mnuArcPreview", "mnuArCerrar", "mnuEditar", "mnuEdRegistro",
                          "mnuUtlContraseña", "mnuUtlProcFin", "mnuBorrarDia"})
        neverShown.insert(QString::fromUtf8(n));
    EXPECT_EQ(reachableItems(*main), allMenuItems() - neverShown);
    testsupport::snap(main, QStringLiteral("MDIPrincipal"));
    for (const char* group : {"mnuOperacion", "mnuProRep", "mnuUtilerias"}) {
        QMenu* m = main->menu(QString::fromLatin1(group));
        m->popup(main->mapToGlobal(QPoint(40, 40)));
        testsupport::snap(m, QStringLiteral("MDIPrincipal_") + QString::fromLatin1(group));
        m->hide();
    }
}
