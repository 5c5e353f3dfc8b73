#pragma once
// The product groups that promotions work with, one window class in two settings:
// - the promotional groups (Grupo_Promocional, products in Detalle_Gpo_Promocional), window
//   "OpGpoPromocional";
// - the gift groups (Grupo_Obsequios, products in Detalle_Gpo_Obsequios), window "OpGpoObsequios".
// The products of a group are edited in a replace-all link grid.
#include "forms/framework/RecordForm.h"

namespace grid { class Grid; }
namespace forms { class ReplaceAllLinkGrid; }

namespace rules {

struct GrupoConfig;

class OpGpoPromocional : public forms::RecordForm {
    Q_OBJECT
public:
    enum class Grupo { Promocional, Obsequios };

    explicit OpGpoPromocional(Grupo grupo = Grupo::Promocional, QWidget* parent = nullptr);

    // Fills the product grid for the group shown.
    Q_INVOKABLE void Llenar_Spread();

    QLineEdit* TxtNombre = nullptr;
    grid::Grid* sprProductos = nullptr;

protected:
    bool camposCompletos() override;
    QString asignaciones() override;
    void prepararEdicion(bool nuevo) override;
    void llenarVinculos(std::optional<qint32> clave) override;
    void guardarVinculos(qint32 clave, bool nuevo) override;
    void borrarVinculos(qint32 clave) override;
    void terminarEdicion() override;

private:
    const GrupoConfig& config_;
    forms::ReplaceAllLinkGrid* productos_ = nullptr;
};

}  // namespace rules
