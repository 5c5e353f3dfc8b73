// The program: kavro <server> <database>
#include <QApplication>
#include <QMessageBox>
#ifdef KAVRO_HAVE_SHELL
#include "shell/Startup.h"
#include "shell/WindowRegistry.h"
#endif
#ifdef KAVRO_HAVE_CATALOG
#include "catalog/Register.h"
#endif

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KAVRO"));
    QApplication::setApplicationVersion(QStringLiteral(KAVRO_VERSION));
#ifdef KAVRO_HAVE_SHELL
    // Each subsystem hands its windows to the main window's menu items.
#ifdef KAVRO_HAVE_CATALOG
    catalog::registerWindows(shell::registerWindow);
#endif
    return shell::runProgram(app);
#else
    QMessageBox::information(nullptr, QStringLiteral("KAVRO"),
                             QStringLiteral("KAVRO %1").arg(QApplication::arguments().mid(1).join(' ')));
    return 0;
#endif
}
