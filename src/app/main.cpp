// The program: kavro <server> <database>
#include <QApplication>
#include <QMessageBox>
#ifdef KAVRO_HAVE_SHELL
#include "data/ClsAdo.h"
#include "platform/DbError.h"
#include "platform/MessageBox.h"
#include "shell/Startup.h"
#include "shell/WindowRegistry.h"
#endif
#ifdef KAVRO_HAVE_CATALOG
#include "catalog/Register.h"
#endif
#include "dayclose/Register.h"

#ifdef KAVRO_HAVE_SHELL
namespace {
// The last safety net: a database error no window handled is shown by the error translator, and
// the program goes on instead of ending inside the event loop.
class Application : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const platform::DbException& e) {
            data::Acceso_Datos().Maneja_Error(e.error());
        } catch (const std::exception& e) {
            platform::MsgBox(QString::fromUtf8(e.what()), platform::MsgButtons::Ok, platform::MsgIcon::Critical);
        }
        return false;
    }
};
}  // namespace
#else
using Application = QApplication;
#endif

int main(int argc, char** argv) {
    Application app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KAVRO"));
    QApplication::setApplicationVersion(QStringLiteral(KAVRO_VERSION));
#ifdef KAVRO_HAVE_SHELL
    // Each subsystem hands its windows to the main window's menu items.
#ifdef KAVRO_HAVE_CATALOG
    catalog::registerWindows(shell::registerWindow);
#endif
    dayclose::registerWindows(shell::registerWindow, shell::registerCommand);
    return shell::runProgram(app);
#else
    QMessageBox::information(nullptr, QStringLiteral("KAVRO"),
                             QStringLiteral("KAVRO %1").arg(QApplication::arguments().mid(1).join(' ')));
    return 0;
#endif
}
