#pragma once
// The way into the program: the splash window, then the login window, which connects with the
// command line's server and database words and opens the main window after a correct login.
#include <QApplication>
#include <QStringList>

class QTranslator;

namespace shell {

// The program's application object. A database error that no window handled is shown by the
// error translator (and an unexpected failure by its text), and the program goes on instead of
// ending inside the event loop.
class Application : public QApplication {
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Installs Qt's own Spanish texts for the standard buttons and dialogs ("Aceptar", "Sí", the file
// dialog); the translator belongs to `app`. nullptr when the translations are not installed: those
// texts then stay in English.
QTranslator* installSpanishTranslations(QCoreApplication& app);

// Runs the program: Spanish standard texts, the splash, the event loop, and a clean end (every
// window and the database connection released while the application object still lives).
// Returns the exit code.
int runProgram(QApplication& app);

// Shows the splash window; the login window follows it and connects with `words` (server,
// database). runProgram does this and then runs the event loop.
class frmInicio;
frmInicio* startProgram(const QStringList& words);

// The command-line words after the program's name (server, database, ...), kept for the run.
const QStringList& Argumentos_Linea();

}  // namespace shell
