#pragma once
// The promotions window: maintains Promocion (kind, quantity per table, validity, active flag)
// and, on its second tab, the rules of each promotion (Detalle_Promocion) in a row-state grid:
// each rule names a promotional group and a gift group, chosen in two combo cells.
#include "forms/framework/RecordForm.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QTabWidget;

namespace grid { class Grid; }
namespace forms { class RowStateLinkGrid; }

namespace rules {

class OpPromociones : public forms::RecordForm {
    Q_OBJECT
public:
    explicit OpPromociones(QWidget* parent = nullptr);

    // Fills the rule grid for the promotion shown.
    Q_INVOKABLE void Llenar_Spread();

    QTabWidget* sstFolder = nullptr;
    QLineEdit* TxtNombre = nullptr;
    QComboBox* cmbTipo = nullptr;
    QLineEdit* TxtTipo = nullptr;    // hidden: the kind letter
    QLineEdit* txtCantidadXMesa = nullptr;
    QDateEdit* dtpInicio = nullptr;
    QDateEdit* dtpFinal = nullptr;
    QCheckBox* chkActivo = nullptr;
    grid::Grid* sprDetalle = nullptr;

    forms::RowStateLinkGrid* reglas() const { return reglas_; }

protected:
    bool camposCompletos() override;
    bool valoresValidos() override;
    QString asignaciones() override;
    void prepararNuevo() override;
    void prepararEdicion(bool nuevo) override;
    void antesDeInsertar() override;
    void llenarVinculos(std::optional<qint32> clave) override;
    void guardarVinculos(qint32 clave, bool nuevo) override;
    void borrarVinculos(qint32 clave) override;
    void terminarEdicion() override;

private:
    forms::RowStateLinkGrid* reglas_ = nullptr;
};

}  // namespace rules
