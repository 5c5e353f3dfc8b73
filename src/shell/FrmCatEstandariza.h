#pragma once
// The script window "Ejecutar Script": runs the statements typed or loaded into txtScript, one
// after the other, on the program's shared connection and shows the server's error texts (the
// first failing statement ends the run), or a success text and the rows of the last statement
// that returned rows. Only an employee with the permission OPERACION runs scripts. A transaction
// that the script leaves open or aborted is rolled back afterwards, and the session's role, search
// path and settings are put back, so the program's connection always goes on clean.
#include <QDialog>

class QLineEdit;
class QPushButton;
namespace grid { class Grid; }

namespace shell {

class FrmCatEstandariza : public QDialog {
    Q_OBJECT
public:
    explicit FrmCatEstandariza(QWidget* parent = nullptr);

    void setScript(const QString& script);

    QLineEdit* txtScript = nullptr;
    QPushButton* CmdEjecutar = nullptr;
    QPushButton* CmdCerrar = nullptr;
    QLineEdit* txtResult = nullptr;
    grid::Grid* sprResultados = nullptr;

    void CmdEjecutar_Click();
};

// True when the logged-in employee may run scripts (permission OPERACION); otherwise shows the
// refusal and gives false.
bool scriptsAllowed();

// Reads a script file as it stands (UTF-8, or else the Windows ANSI code page). False when the
// file cannot be read.
bool readScriptFile(const QString& path, QString& script);

}  // namespace shell
