#pragma once
// The terminals window: maintains Terminal, the point-of-sale terminals of the site (network
// name, menu, address, state, and the one terminal that acts as server).
#include "forms/framework/RecordForm.h"

#include <optional>

class QCheckBox;
class QComboBox;

namespace admin {

class CfgTerminal : public forms::RecordForm {
    Q_OBJECT
public:
    explicit CfgTerminal(QWidget* parent = nullptr);

    QLineEdit* TxtNombre = nullptr;
    QLineEdit* MskIP = nullptr;
    QComboBox* CmbMenu = nullptr;
    QLineEdit* TxtMenu = nullptr;     // hidden: the menu's key
    QComboBox* cmbEstado = nullptr;
    QLineEdit* txtEstado = nullptr;   // hidden: the state letter
    QCheckBox* chkServidor = nullptr;
    QCheckBox* chkServidorBack = nullptr;

protected:
    bool camposCompletos() override;
    bool valoresValidos() override;
    QString asignaciones() override;
    void prepararNuevo() override;
    void guardarVinculos(qint32 clave, bool nuevo) override;

private:
    forms::KeyCombo* menu_ = nullptr;
    // The terminal that gives up the server flag to the one being saved.
    std::optional<qint32> servidorAnterior_;
};

}  // namespace admin
