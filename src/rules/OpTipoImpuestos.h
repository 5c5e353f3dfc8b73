#pragma once
// The tax types window: maintains Tipos_Impuesto and, in a row-state grid, each type's rates by
// validity period (PorcentajeXTipo_Impuesto, a row per start date). The grid's pop-up menu
// ("&Nuevo", "&Borrar") adds and removes periods while editing.
#include "forms/framework/RecordForm.h"

class QCheckBox;

namespace grid { class Grid; }
namespace forms { class RowStateLinkGrid; }

namespace rules {

class OpTipoImpuestos : public forms::RecordForm {
    Q_OBJECT
public:
    explicit OpTipoImpuestos(QWidget* parent = nullptr);

    // Fills the period grid for the type shown.
    Q_INVOKABLE void Llenar_Spread();
    // The grid pop-up protocol: add a period, remove the active one (while editing).
    Q_INVOKABLE void SpreadNuevo();
    Q_INVOKABLE void SpreadBorrar();

    QLineEdit* TxtNombre = nullptr;
    QCheckBox* chkActivo = nullptr;
    grid::Grid* sprPorcentajes = nullptr;

protected:
    bool camposCompletos() override;
    bool valoresValidos() override;
    QString asignaciones() override;
    void prepararNuevo() override;
    void prepararEdicion(bool nuevo) override;
    void llenarVinculos(std::optional<qint32> clave) override;
    void guardarVinculos(qint32 clave, bool nuevo) override;
    void borrarVinculos(qint32 clave) override;
    void terminarEdicion() override;

private:
    forms::RowStateLinkGrid* periodos_ = nullptr;
};

}  // namespace rules
