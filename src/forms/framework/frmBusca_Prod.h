#pragma once
// The item pick list: products (the default), modifier types or printers. The caller creates it,
// optionally switches the mode, shows it modally, reads bCancelado, then takes the picked rows
// with Dar_Siguiente / Dar_Nombre (or idsSeleccionados) and destroys it.
#include "forms/framework/PickList.h"

#include <QString>

namespace forms {

class frmBusca_Prod : public PickList {
    Q_OBJECT
public:
    explicit frmBusca_Prod(QWidget* parent = nullptr);

    QComboBox* cmbCategoria = nullptr;   // category names, ID_Categoria as item data

    // The id of the next selected row at or after the row pointer (the pointer moves past it);
    // -1 when no selected row remains.
    qint32 Dar_Siguiente();
    // Starts Dar_Siguiente again from the first row.
    void Reiniciar_Seleccionados();
    // Column 2 of the row Dar_Siguiente returned last.
    QString Dar_Nombre() const;
    void Tipos_Modificadores();
    void Impresoras();

    QString modo() const { return modo_; }

protected:
    void buscar() override;

private:
    QString modo_;      // "", "Tipo_Modificador" or "Impresora"
    int fila_ = 1;      // the row Dar_Siguiente goes on from
};

}  // namespace forms
