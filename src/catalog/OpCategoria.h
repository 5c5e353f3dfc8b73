#pragma once
// The categories window: maintains Categoria (name and kind of each category).
#include "catalog/RecordForm.h"

class QComboBox;

namespace catalog {

class CodeCombo;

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

private:
    CodeCombo* tipo_ = nullptr;
};

}  // namespace catalog
