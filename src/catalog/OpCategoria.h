#pragma once
// The categories window: maintains Categoria (name and kind of each category).
#include "forms/framework/RecordForm.h"

class QComboBox;

namespace catalog {
using namespace forms;


class OpCategoria : public RecordForm {
    Q_OBJECT
public:
    explicit OpCategoria(QWidget* parent = nullptr);

    QLineEdit* TxtNombre = nullptr;
    QComboBox* cmbTipo = nullptr;
    QLineEdit* TxtTipo = nullptr;   // hidden: the one-letter code

protected:
    bool camposCompletos() override;
    QString asignaciones() override;
    void prepararEdicion(bool nuevo) override;
};

}  // namespace catalog
