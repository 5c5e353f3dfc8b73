#pragma once
// The packages window: browses the products that are packages, one at a time, lists the
// current package's sections and shows the products of the selected section. Its new, modify
// and delete commands act on the sections (the dialog OpModifPaq creates and edits one); it
// never edits a package itself, so it has no accept or cancel command.
#include "forms/framework/RecordWindow.h"

#include <optional>

class QLabel;
class QLineEdit;
class QListWidget;

namespace grid { class Grid; }

namespace catalog {
using namespace forms;

class OpPaquete : public forms::RecordWindow {
    Q_OBJECT
public:
    explicit OpPaquete(QWidget* parent = nullptr);
    ~OpPaquete() override;

    // The packages read (the second step of the window's opening).
    bool leer() override;

    Q_INVOKABLE void BotonBorrar();
    Q_INVOKABLE void BotonBuscar();
    Q_INVOKABLE void BotonNuevoModificar(bool PbNuevo);
    Q_INVOKABLE void BotonPrimerRegistro();
    Q_INVOKABLE void BotonRegistroAnterior();
    Q_INVOKABLE void BotonRegistroSiguiente();
    Q_INVOKABLE void BotonUltimoRegistro();
    Q_INVOKABLE void BotonFiltro();

    // The package shown (nothing when there is none).
    std::optional<qint32> paquete() const;

    QLabel* Label1 = nullptr;
    QLineEdit* lblid = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* lblproducto = nullptr;
    QListWidget* lstSecciones = nullptr;
    grid::Grid* sprProductos = nullptr;

protected:
    void Form_Activate(bool primera) override;

private:
    // The Change of lblid: the sections of the package shown, the first one selected. A reading
    // that could not be done is said under the window's caption (leerConReintento): false.
    bool cargarSecciones();
    // The Click of lstSecciones: the products of the selected section; false as cargarSecciones.
    bool mostrarProductos();
    void escribirCuenta();
    void mover(const QString& direction);
};

}  // namespace catalog
