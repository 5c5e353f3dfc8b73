#pragma once
// The printer-groups window: maintains Grupo_Impresoras and, in a replace-all link grid, the
// printers of each group (ImpresorasXGrupo).
#include "forms/framework/RecordForm.h"

namespace grid { class Grid; }

namespace forms {
class ReplaceAllLinkGrid;
}

namespace catalog {
using namespace forms;


class OpGpoImpresoras : public RecordForm {
    Q_OBJECT
public:
    explicit OpGpoImpresoras(QWidget* parent = nullptr);

    QLineEdit* TxtNombre = nullptr;
    grid::Grid* sprImpresoras = nullptr;

    // Fills the grid for the group shown.
    Q_INVOKABLE void Llenar_Spread();

protected:
    bool camposCompletos() override;
    QString asignaciones() override;
    void prepararEdicion(bool nuevo) override;
    void terminarEdicion() override;
    void llenarVinculos(std::optional<qint32> clave) override;
    void guardarVinculos(qint32 clave, bool nuevo) override;

private:
    ReplaceAllLinkGrid* link_ = nullptr;
};

}  // namespace catalog
