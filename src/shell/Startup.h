#pragma once
// The way into the program: the splash window, then the login window, which connects with the
// command line's server and database words and opens the main window after a correct login.
#include <QStringList>

class QApplication;

namespace shell {

// Runs the program; returns its exit code.
int runProgram(QApplication& app);

// Shows the splash window; the login window follows it and connects with `words` (server,
// database). runProgram does this and then runs the event loop.
class frmInicio;
frmInicio* startProgram(const QStringList& words);

// The command-line words after the program's name (server, database, ...), kept for the run.
const QStringList& Argumentos_Linea();

}  // namespace shell
