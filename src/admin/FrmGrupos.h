#pragma once
// The twin windows of work groups (Grupo_Trabajo, "Grupos de trabajo") and departments
// (Departamentos, "Departamentos"): a name, a description and whether the group or the department
// is in use. One class; the catalog it keeps is chosen when it is built.
#include "forms/framework/RecordForm.h"

class QCheckBox;

namespace forms { class MultiLineBox; }

namespace admin {

class FrmGrupos : public forms::RecordForm {
    Q_OBJECT
public:
    enum class Catalogo { Grupos, Departamentos };
    explicit FrmGrupos(Catalogo catalogo, QWidget* parent = nullptr);

    QLineEdit* TxtGrupos = nullptr;
    forms::MultiLineBox* txtDescripcion = nullptr;
    QCheckBox* chkActivo = nullptr;

protected:
    bool camposCompletos() override;
    QString asignaciones() override;
    void prepararNuevo() override;
    QWidget* primerCampo() const override;

private:
    struct Columnas {
        QString nombre;
        QString descripcion;
    };
    Columnas columnas_;
};

}  // namespace admin
