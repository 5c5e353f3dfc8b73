#pragma once
// The modifiers window: maintains Tipo_Modificador (name, state and price of each modifier).
// The price box takes digits and "." only, shows the price as currency when it loses the focus,
// and its text reaches SQL only as a number the window parsed.
#include "forms/framework/RecordForm.h"

class QComboBox;

namespace forms {
class PriceBox;
}

namespace catalog {
using namespace forms;


class OpTipoModificador : public RecordForm {
    Q_OBJECT
public:
    explicit OpTipoModificador(QWidget* parent = nullptr);

    // The load, then the window's own step after it.
    bool leer() override;

    QLineEdit* TxtNombre = nullptr;
    PriceBox* MskPrecio = nullptr;
    QComboBox* CmbEstado = nullptr;
    QLineEdit* TxtEstado = nullptr;   // hidden: the state letter

    // The characters of PsValor that are a digit or ".", in order.
    static QString Quitar_Formato(const QString& PsValor);
    // A price as the box shows it: "$1,234.50", "($3.00)" for a negative one, up to four decimals.
    static QString formatoPrecio(const QString& plain);

    void Ligar_Campos(bool PbLigar) override;

protected:
    bool camposCompletos() override;
    bool valoresValidos() override;
    QString asignaciones() override;
    void prepararEdicion(bool nuevo) override;
    void antesDeInsertar() override;

private:
    void mostrarPrecio();

    bool ligado_ = true;
};

}  // namespace catalog
