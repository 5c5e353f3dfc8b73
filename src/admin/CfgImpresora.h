#pragma once
// The printers window: maintains Impresora, the printers of the site, each attached to a
// terminal, with its port, make, state, the printer that takes over its output (redirect), a
// backup printer and whether it prints the bills.
#include "forms/framework/RecordForm.h"

class QCheckBox;
class QComboBox;

namespace admin {

class CfgImpresora : public forms::RecordForm {
    Q_OBJECT
public:
    explicit CfgImpresora(QWidget* parent = nullptr);

    // The load, then the window's own step after it.
    bool leer() override;

    QLineEdit* TxtNombre = nullptr;
    QComboBox* cmbEstado = nullptr;
    QLineEdit* txtEstado = nullptr;       // hidden: the state letter
    QComboBox* cmbTerminal = nullptr;
    QLineEdit* txtTerminal = nullptr;     // hidden: the terminal's key
    QComboBox* cmbPuerto = nullptr;
    QLineEdit* txtPuerto = nullptr;       // hidden: the port as stored
    QComboBox* cmbModo = nullptr;
    QLineEdit* txtModo = nullptr;         // hidden: the make letter
    QComboBox* cmbRedirigido = nullptr;
    QLineEdit* txtRedirigido = nullptr;   // hidden: the redirect printer's key
    QComboBox* cmbRespaldo = nullptr;
    QLineEdit* txtRespaldo = nullptr;     // hidden: the backup printer's key
    QCheckBox* chkEsDeCheques = nullptr;
    QLineEdit* txtComentario = nullptr;

protected:
    bool camposCompletos() override;
    QString asignaciones() override;
    void guardarVinculos(qint32 clave, bool nuevo) override;

private:
    forms::KeyCombo* terminal_ = nullptr;
    forms::KeyCombo* redirigido_ = nullptr;
    forms::KeyCombo* respaldo_ = nullptr;
};

}  // namespace admin
