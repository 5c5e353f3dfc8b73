#pragma once
// The section dialog of the packages window ("Alta Sección"): the name of one section of the
// package shown in the packages window, how many of its articles may be chosen, and its products in a
// replace-all link grid. Accept saves the section and its products in one transaction; the
// products are written only under the key of the section row just saved.
#include "data/LlaveRepetida.h"

#include "forms/framework/RenglonMostrado.h"

#include <QDialog>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace forms { class Clstxt_valida; }
namespace grid { class Grid; }

namespace forms {
class ReplaceAllLinkGrid;
}

namespace catalog {
using namespace forms;

class OpModifPaq : public QDialog {
    Q_OBJECT
public:
    // A dialog for a new section of package `paquete` (fill it with cargarSeccion to edit an
    // existing one).
    OpModifPaq(QWidget* parent, qint32 paquete);
    ~OpModifPaq() override;

    // Shows section `seccion`: its key, its name, its count and its products.
    // False when the section could not be read (said under the package window's caption): the
    // dialog is then not shown.
    bool cargarSeccion(qint32 seccion, const QString& nombre);

    QLabel* lblId = nullptr;
    QLineEdit* txtNombre = nullptr;
    QLineEdit* txtOrdenados = nullptr;
    grid::Grid* sprProductos = nullptr;
    QPushButton* CmdAceptar = nullptr;
    QPushButton* CmdCancelar = nullptr;

    ReplaceAllLinkGrid* productos() const { return productos_; }

private:
    void aceptar();
    // The section and its products written in one transaction; false when nothing was stored.
    bool guardar(qint32 numero);
    // The section row: inserted under a new key (nothing when refused) or updated.
    data::LlaveRepetida llaveRepetida() const;
    std::optional<qint32> guardarSeccion(qint32 paquete, qint32 numero);
    // The section row's assignments as the boxes give them.
    QString asignaciones() const;
    // After a refused save: the section as stored now (`ahora_`), the person's changes over it.
    void ponerAlDia();

    qint32 paquete_;
    forms::RenglonMostrado mostrado_;     // the section as the dialog showed it
    std::optional<forms::Renglon> ahora_; // the section as a refused save read it
    ReplaceAllLinkGrid* productos_ = nullptr;
    std::unique_ptr<forms::Clstxt_valida> validaNombre_;
    std::unique_ptr<forms::Clstxt_valida> validaOrdenados_;
};

}  // namespace catalog
