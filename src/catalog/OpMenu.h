#pragma once
// The menus window: maintains Menu (the price lists). A new menu starts active; a failed
// update of an existing menu drops the edit and shows the stored values.
#include "forms/framework/RecordForm.h"

class QCheckBox;

namespace catalog {
using namespace forms;

class OpMenu : public RecordForm {
    Q_OBJECT
public:
    explicit OpMenu(QWidget* parent = nullptr);

    QLineEdit* TxtNombre = nullptr;
    QLineEdit* txtDescripcion = nullptr;
    QCheckBox* chkActivo = nullptr;

protected:
    bool camposCompletos() override;
    QString asignaciones() override;
    void prepararNuevo() override;
};

}  // namespace catalog
