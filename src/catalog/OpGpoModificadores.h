#pragma once
// The modifier-groups window: maintains Grupo_Modificadores and, in a replace-all link grid,
// the modifiers of each group (TiposXGrupo_Modificadores).
#include "forms/framework/RecordForm.h"

class QCheckBox;

namespace grid { class Grid; }

namespace forms {
class ReplaceAllLinkGrid;
}

namespace catalog {
using namespace forms;


class OpGpoModificadores : public RecordForm {
    Q_OBJECT
public:
    explicit OpGpoModificadores(QWidget* parent = nullptr);

    QLineEdit* TxtNombre = nullptr;
    QCheckBox* chkActivo = nullptr;
    QCheckBox* chkFluir = nullptr;
    grid::Grid* sprModificadores = nullptr;

    // Fills the grid for the group shown.
    Q_INVOKABLE void Llenar_Spread();

protected:
    bool camposCompletos() override;
    QString asignaciones() override;
    void prepararNuevo() override;
    void prepararEdicion(bool nuevo) override;
    void terminarEdicion() override;
    void llenarVinculos(std::optional<qint32> clave) override;
    void guardarVinculos(qint32 clave, bool nuevo) override;
    void borrarVinculos(qint32 clave) override;

private:
    ReplaceAllLinkGrid* link_ = nullptr;
};

}  // namespace catalog
