#include "shell/Startup.h"

#include "shell/frmInicio.h"
#include "shell/frmLogin.h"

#include <QApplication>
#include <QStringList>

namespace shell {

namespace {
QStringList& words() {
    static QStringList w;
    return w;
}
}  // namespace

const QStringList& Argumentos_Linea() { return words(); }

frmInicio* startProgram(const QStringList& commandWords) {
    words() = commandWords;
    auto* splash = new frmInicio;
    splash->setAttribute(Qt::WA_DeleteOnClose);
    splash->setOnClosed([] {
        auto* login = new frmLogin;
        login->setAttribute(Qt::WA_DeleteOnClose);
        if (!login->Form_Load(Argumentos_Linea())) {
            login->deleteLater();
            return;
        }
        login->show();
        login->raise();
        login->activateWindow();
    });
    splash->show();
    return splash;
}

int runProgram(QApplication& app) {
    startProgram(QApplication::arguments().mid(1));
    return app.exec();
}

}  // namespace shell
