#pragma once
// The payment types window: maintains Tipo_Pago (name, class of payment, whether the terminal
// opens the cash drawer).
#include "forms/framework/RecordForm.h"

class QCheckBox;
class QComboBox;

namespace rules {

class OpTipoPago : public forms::RecordForm {
    Q_OBJECT
public:
    explicit OpTipoPago(QWidget* parent = nullptr);

    QLineEdit* TxtNombre = nullptr;
    QComboBox* CmbClase = nullptr;
    QLineEdit* TxtClase = nullptr;   // hidden: the class letter
    QCheckBox* chkAbrir = nullptr;

protected:
    bool camposCompletos() override;
    QString asignaciones() override;
    void prepararNuevo() override;
};

}  // namespace rules
