#pragma once
// The sub-menus window: a named group of products with its fixed flag, the menus that hold it
// and its products with their order, in two row-state link grids.
#include "forms/framework/RecordForm.h"

class QCheckBox;

namespace grid { class Grid; }

namespace forms {
class RowStateLinkGrid;
}

namespace catalog {
using namespace forms;


class OpSubmenu : public RecordForm {
    Q_OBJECT
public:
    explicit OpSubmenu(QWidget* parent = nullptr);
    ~OpSubmenu() override;

    // Refill the menu grid and the product grid for the sub-menu shown.
    Q_INVOKABLE void Llenar_Menus();
    Q_INVOKABLE void Llenar_Productos();

    QLineEdit* TxtNombre = nullptr;
    QCheckBox* chkFijo = nullptr;
    grid::Grid* sprMenus = nullptr;
    grid::Grid* sprProductos = nullptr;

    RowStateLinkGrid* menus() const { return menus_; }
    RowStateLinkGrid* productos() const { return productos_; }

protected:
    bool camposCompletos() override;
    bool valoresValidos() override;
    QString asignaciones() override;
    void prepararEdicion(bool nuevo) override;
    void llenarVinculos(std::optional<qint32> clave) override;
    void guardarVinculos(qint32 clave, bool nuevo) override;
    void borrarVinculos(qint32 clave) override;
    void terminarEdicion() override;

private:
    RowStateLinkGrid* menus_ = nullptr;
    RowStateLinkGrid* productos_ = nullptr;
};

}  // namespace catalog
