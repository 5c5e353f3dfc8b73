/*
 * Starts and ends the program: the application object that catches errors escaping event delivery,
 * the Spanish Qt texts, the splash followed by the login, and the ordered release after the event
 * loop. The command-line words are kept in one static list that startProgram fills and
 * Argumentos_Linea reads.
 */
#include "shell/Startup.h"

#include "data/ClsAdo.h"
#include "data/ClsBitacora.h"
#include "centraldb/DbError.h"
#include "platform/MessageBox.h"
#include "shell/frmInicio.h"
#include "shell/frmLogin.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QStringList>
#include <QTranslator>

namespace shell {

namespace {
QStringList& words() {
    // A function-local static, built on first use whatever order the program's static objects
    // start in.
    static QStringList w;
    return w;
}
}  // namespace

const QStringList& Argumentos_Linea() { return words(); }

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("KAVRO"));
    setApplicationVersion(QStringLiteral(KAVRO_VERSION));
}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const centraldb::DbException& e) {
        data::Acceso_Datos().Maneja_Error(e.error());
    } catch (const std::exception& e) {
        platform::MsgBox(QString::fromUtf8(e.what()), platform::MsgButtons::Ok, platform::MsgIcon::Critical);
    }
    // Reached only after an error was shown; the event counts as not handled.
    return false;
}

QTranslator* installSpanishTranslations(QCoreApplication& app) {
    // Parented to app so it dies with it; when loading fails, it is deleted here at once.
    auto* translator = new QTranslator(&app);
    // With the Spanish locale, the "qtbase" prefix and "_", this looks for a file such as
    // qtbase_es.qm in Qt's translations folder.
    if (!translator->load(QLocale(QLocale::Spanish), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return nullptr;
    }
    QCoreApplication::installTranslator(translator);
    return translator;
}

frmInicio* startProgram(const QStringList& commandWords) {
    words() = commandWords;
    auto* splash = new frmInicio;
    splash->setAttribute(Qt::WA_DeleteOnClose);
    // Runs when the splash closes. If the login's Form_Load returns false, the login window is
    // deleted unseen and nothing else opens.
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
    installSpanishTranslations(app);
    startProgram(QApplication::arguments().mid(1));
    const int code = app.exec();
    // Windows go first (they hold recordsets on the shared connection), then the connection, while
    // the application object and the database drivers are still there.
    QList<QPointer<QWidget>> windows;
    // Only windows without a parent are deleted, because a child goes with its parent. QPointer
    // turns into null for a window that an earlier deletion already took with it.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (!w->parentWidget()) windows << w;
    for (const QPointer<QWidget>& w : windows) delete w.data();
    data::resetAccesoDatos();
    data::resetBitacoraSistema();
    return code;
}

}  // namespace shell
