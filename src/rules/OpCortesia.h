#pragma once
// The courtesy types window: maintains Tipo_Cortesia (kind, amount, maximum, validity, flags)
// and, on its second tab, the products each type applies to (ProductoXTipo_Cortesia, a
// replace-all link grid).
#include "forms/framework/RecordForm.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QTabWidget;

namespace grid { class Grid; }
namespace forms { class ReplaceAllLinkGrid; }

namespace rules {

class OpCortesia : public forms::RecordForm {
    Q_OBJECT
public:
    explicit OpCortesia(QWidget* parent = nullptr);

    // Fills the product grid for the courtesy type shown.
    Q_INVOKABLE void Llenar_Spread();

    QTabWidget* sstFolder = nullptr;
    QLineEdit* TxtNombre = nullptr;
    QComboBox* CmbTipo = nullptr;
    QLineEdit* TxtTipo = nullptr;    // hidden: the kind letter
    QLineEdit* txtCantidad = nullptr;
    QLineEdit* txtMaximo = nullptr;
    QDateEdit* DTPInicio = nullptr;
    QDateEdit* DTPFinal = nullptr;
    QCheckBox* chkSeleccionar = nullptr;
    QCheckBox* chkActivo = nullptr;
    grid::Grid* sprProductos = nullptr;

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
    forms::ReplaceAllLinkGrid* productos_ = nullptr;
};

}  // namespace rules
