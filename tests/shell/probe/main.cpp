// One run of the program from its start to its end, driven from inside as a person would: a click
// on the splash, the user and password (words 3 and 4 of the command line) typed into the login
// window, a window opened that holds a recordset on the shared connection, then "&Salir". Prints
// "cerrado <code>" when the program's run is over; the exit status tells whether the end was clean.
#include "data/ClsAdo.h"
#include "shell/MDIPrincipal.h"
#include "shell/Startup.h"
#include "shell/WindowRegistry.h"
#include "shell/frmInicio.h"
#include "shell/frmLogin.h"

#include <QAction>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

namespace {

// A child window that keeps a recordset open on the shared connection, as record windows do.
class Sonda : public QWidget {
public:
    Sonda() { data::Acceso_Datos().Establece_consulta(rs_, QStringLiteral("SELECT * FROM Parametros")); }

private:
    centraldb::RecordsetPtr rs_;
};

}  // namespace

int main(int argc, char** argv) {
    shell::Application app(argc, argv);
    shell::registerWindow(QStringLiteral("Sonda"), [] { return new Sonda; });
    const QStringList words = QApplication::arguments();
    const QString user = words.value(3), password = words.value(4);

    QElapsedTimer clock;
    clock.start();
    int step = 0;
    QTimer driver;
    driver.setInterval(20);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        if (clock.elapsed() > 30000) {
            std::fprintf(stderr, "sonda: el programa no avanzó del paso %d\n", step);
            std::_Exit(3);
        }
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible()) continue;
            if (auto* splash = qobject_cast<shell::frmInicio*>(w); splash && step == 0) {
                QTest::mouseClick(splash, Qt::LeftButton);
                step = 1;
                return;
            }
            if (auto* login = qobject_cast<shell::frmLogin*>(w); login && step == 1) {
                QTest::keyClicks(login->txtUserName, user);
                QTest::keyClicks(login->txtPassword, password);
                QTest::mouseClick(login->cmdOK, Qt::LeftButton);
                step = 2;
                return;
            }
        }
        if (step == 2 && shell::mainForm() && shell::mainForm()->isVisible()) {
            step = 3;
            shell::openWindow(QStringLiteral("Sonda"));
            shell::mainForm()->item(QStringLiteral("mnuArSalir"))->trigger();
        }
    });
    driver.start();
    const int code = shell::runProgram(app);
    std::printf("cerrado %d\n", code);
    std::fflush(stdout);
    return code;
}
