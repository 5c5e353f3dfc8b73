#pragma once
// The preparation-modes window: maintains Modo_Preparacion (name and the mark kitchen tickets
// print). The database gives a new mode its key, which the window shows once the row is saved.
#include "forms/framework/RecordForm.h"

namespace catalog {
using namespace forms;

class OpModoPreparacion : public RecordForm {
    Q_OBJECT
public:
    explicit OpModoPreparacion(QWidget* parent = nullptr);

    QLineEdit* TxtNombre = nullptr;
    QLineEdit* txtIndicador = nullptr;

protected:
    bool camposCompletos() override;
    QString asignaciones() override;
};

}  // namespace catalog
