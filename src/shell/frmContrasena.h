#pragma once
// The password dialog "Cambio de contraseña". Collect mode (bCambio false): it only collects a
// confirmed password, which the caller reads with Contraseña() when bCancelar is false, then
// enciphers and stores itself. Change mode (bCambio true): the logged-in employee changes their
// own password; the dialog checks the current one and stores the new one.
#include <QDialog>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace shell {

class frmContraseña : public QDialog {
public:
    explicit frmContraseña(QWidget* parent = nullptr);

    QString sUsuario;        // the employee concerned; kept for the caller, not used here
    bool bCambio = true;     // true: change mode; false: collect mode
    bool bCancelar = true;   // true when the user left through "Cancelar" (or the close box)

    // The confirmed new password (collect mode, after the dialog returned with bCancelar false).
    QString Contraseña() const;
    // True once the dialog is done for good: the password was changed, or the close box closed it.
    bool unloaded() const { return unloaded_; }

    QLabel* lblLabels[3] = {};
    QLineEdit* txtContraseña = nullptr;
    QLineEdit* txtConfirma = nullptr;
    QLineEdit* txtActual = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    void cmdOK_Click();
    void cmdCancel_Click();

    // The refusal shown for a password with characters the stored form cannot hold.
    static QString unsupportedCharactersMessage();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;   // Esc presses "Aceptar", as Enter does

private:
    bool changePassword();
    QFrame* frame_ = nullptr;
    bool unloaded_ = false;
};

}  // namespace shell
