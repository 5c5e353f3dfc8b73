#pragma once
// The feature switches window: every row of Funciones in one grid (id, name, description, on or
// off). It only modifies: the switches come with the database, and its save writes the cells the
// person changed, each row held against what the grid showed.
#include "forms/framework/RecordWindow.h"
#include "forms/framework/RenglonMostrado.h"

#include <QHash>

namespace grid { class Grid; }

namespace admin {

class FrmFunciones : public forms::RecordWindow {
    Q_OBJECT
public:
    explicit FrmFunciones(QWidget* parent = nullptr);

    // The switches read (the second step of the window's opening).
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

    grid::Grid* sprFunciones = nullptr;

protected:
    void Form_Activate(bool primera) override;

private:
    // Fills the grid from the window's recordset, read again; the grid is left read-only.
    void llenar();
    // "Función no disponible en este catálogo": the commands of new and delete stay off.
    void noDisponible();
    void soloModificar();
    // The update of a row's switch, name and description as the grid gives them.
    QString asignaciones(int row) const;

    QHash<qint32, forms::RenglonMostrado> mostradas_;   // each function as the grid showed it
};

}  // namespace admin
