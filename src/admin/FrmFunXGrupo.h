#pragma once
// The permissions window "Permisos X Grupo": its records are the work groups (key and name only);
// for the group shown, two grids list the permission names the group does not grant
// ("Permisos disponibles") and those it grants ("Permisos asignadas"). After "Modificar" the user
// moves permissions between them; the save writes the permissions moved (each row added or
// removed, held against the lists as shown: a permission another station moved too refuses it),
// all or nothing. Groups are added and deleted in the work groups window, so new and
// delete only say that they are not offered here.
#include "forms/framework/RecordWindow.h"

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace grid { class Grid; }
namespace forms { class GridMover; }

namespace admin {

class FrmFunXGrupo : public forms::RecordWindow {
    Q_OBJECT
public:
    explicit FrmFunXGrupo(QWidget* parent = nullptr);
    ~FrmFunXGrupo() override;

    // The groups read (the second step of the window's opening).
    bool leer() override;

    Q_INVOKABLE void BotonNuevoModificar(bool PbNuevo);
    Q_INVOKABLE void BotonAceptar();
    Q_INVOKABLE void BotonCancelar();
    Q_INVOKABLE void BotonBorrar();
    Q_INVOKABLE void BotonBuscar();
    Q_INVOKABLE void BotonPrimerRegistro();
    Q_INVOKABLE void BotonRegistroAnterior();
    Q_INVOKABLE void BotonRegistroSiguiente();
    Q_INVOKABLE void BotonUltimoRegistro();
    Q_INVOKABLE void BotonFiltro();

    // The group shown (nothing when there is none).
    std::optional<qint32> grupo() const;

    QLineEdit* txtGrupoId = nullptr;
    QLineEdit* txtGrupos = nullptr;
    grid::Grid* sprFunciones = nullptr;
    grid::Grid* sprFuncionesXGrupo = nullptr;
    QPushButton* cmdAgregar = nullptr;
    QPushButton* cmdQuitar = nullptr;

protected:
    void Form_Activate(bool primera) override;

private:
    // Both grids from what the database holds for the group shown.
    void recargar();
    // "Nuevo" and "Borrar" are not offered here: their toolbar buttons and menu items go off.
    void sinAltasNiBajas();
    void noDisponible();
    void terminarEdicion();
    bool guardar(qint32 clave);
    // After a refused save: the lists as stored now, the person's moves laid over them.
    void ponerAlDia();
    void mover(const QString& direction);

    forms::GridMover* permisos_ = nullptr;
};

}  // namespace admin
