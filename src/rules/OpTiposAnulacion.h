#pragma once
// The cancellation types window: maintains Tipos_Anulacion (the reasons a terminal offers when a
// sold item is cancelled, and whether the item's stock comes back).
#include "forms/framework/RecordForm.h"

class QCheckBox;

namespace rules {

class OpTiposAnulacion : public forms::RecordForm {
    Q_OBJECT
public:
    explicit OpTiposAnulacion(QWidget* parent = nullptr);

    QLineEdit* TxtNombre = nullptr;
    QCheckBox* chkRegresar = nullptr;

protected:
    bool camposCompletos() override;
    QString asignaciones() override;
    void prepararNuevo() override;
};

}  // namespace rules
