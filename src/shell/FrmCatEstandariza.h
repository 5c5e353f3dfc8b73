#pragma once
// The script window "Ejecutar Script": runs the statement typed or loaded into txtScript on the
// program's shared connection and shows the server's error texts, or a success text and the rows
// the statement returned. A transaction that the statement leaves open or aborted is rolled back
// afterwards, so the program's connection always goes on clean.
#include <QDialog>

class QLineEdit;
class QPushButton;
class QTableWidget;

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
    QTableWidget* sprResultados = nullptr;

    void CmdEjecutar_Click();
};

// Reads a script file as it stands (UTF-8, or else the Windows ANSI code page). False when the
// file cannot be read.
bool readScriptFile(const QString& path, QString& script);

}  // namespace shell
