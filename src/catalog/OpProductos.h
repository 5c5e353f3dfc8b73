#pragma once
// The products window: one product at a time with its names, its two-line button caption, its
// stock, flags, state, category, printer group and modifier group, and on a second tab its
// taxes and its price on each menu (two row-state link grids). One save writes the product row
// and then its tax and price rows; the delete removes all three.
#include "forms/framework/RecordForm.h"

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;

namespace grid { class Grid; }

namespace forms {
class RowStateLinkGrid;
}

namespace catalog {
using namespace forms;


class OpProductos : public RecordForm {
    Q_OBJECT
public:
    explicit OpProductos(QWidget* parent = nullptr);
    ~OpProductos() override;

    // Refill the tax grid and the price grid for the product shown.
    Q_INVOKABLE void Llenar_Impuestos();
    Q_INVOKABLE void Llenar_Menus();

    QLineEdit* TxtCompleto = nullptr;
    QTabWidget* TabProductos = nullptr;
    std::array<QLineEdit*, 2> txtBotonU{};   // the control array txtBotonU(0), txtBotonU(1)
    QLineEdit* txtBoton = nullptr;           // hidden: the stored caption
    QPushButton* cmdBoton = nullptr;         // preview of the terminal's button
    QLineEdit* txtCuenta = nullptr;
    QComboBox* cmbCategoria = nullptr;
    QLineEdit* txtCategoria = nullptr;       // hidden
    QLineEdit* txtExistencia = nullptr;
    QCheckBox* chkAbierto = nullptr;
    QComboBox* cmbImpresoras = nullptr;
    QLineEdit* txtImpresoras = nullptr;      // hidden
    QComboBox* cmbModificadores = nullptr;
    QLineEdit* txtModificador = nullptr;     // hidden
    QComboBox* CmbEstado = nullptr;
    QLineEdit* TxtEstado = nullptr;          // hidden
    QCheckBox* chkPaquete = nullptr;
    QCheckBox* chkEspecial = nullptr;
    grid::Grid* sprImpuestos = nullptr;
    grid::Grid* sprMenus = nullptr;

    RowStateLinkGrid* impuestos() const { return impuestos_; }
    RowStateLinkGrid* menus() const { return menus_; }
    // The stored form of the caption the two lines make (kept in the tag of txtBoton).
    QString botonGuardado() const;

protected:
    bool camposCompletos() override;
    bool valoresValidos() override;
    QString asignaciones() override;
    void prepararNuevo() override;
    void prepararEdicion(bool nuevo) override;
    void antesDeInsertar() override;
    QWidget* primerCampo() const override;
    void llenarVinculos(std::optional<qint32> clave) override;
    void guardarVinculos(qint32 clave, bool nuevo) override;
    void borrarVinculos(qint32 clave) override;
    void terminarEdicion() override;

private:
    void crearGenerales(QWidget* page);
    void crearImpuestosYPrecios(QWidget* page);
    // Click of a group combo, Change of its hidden box.
    void grupoElegido(QComboBox* combo, QLineEdit* hidden, const QString& ninguno);
    void grupoMostrado(QComboBox* combo, const QString& value, const QString& ninguno);
    void botonGuardadoCambio(const QString& guardado);
    void lineaCambio();

    RowStateLinkGrid* impuestos_ = nullptr;
    RowStateLinkGrid* menus_ = nullptr;
};

}  // namespace catalog
