#pragma once
// The messages window: maintains Mensajes (texts for the terminals, each active or not).
#include "forms/framework/RecordForm.h"

class QCheckBox;

namespace forms { class MultiLineBox; }

namespace rules {

class UtlMensajes : public forms::RecordForm {
    Q_OBJECT
public:
    explicit UtlMensajes(QWidget* parent = nullptr);

    forms::MultiLineBox* TxtMensaje = nullptr;
    QCheckBox* chkActivo = nullptr;

protected:
    bool camposCompletos() override;
    QString asignaciones() override;
    void prepararNuevo() override;
    QWidget* primerCampo() const override;
};

}  // namespace rules
