#pragma once
// The price list: the active products with a price on one menu (optionally of one category), with
// that price, the tax on it and the sale price with tax, rounded.
#include "forms/framework/ReportWindow.h"

class QComboBox;
class QToolButton;

namespace reports {

class RepListadePrecios : public forms::ReportWindow {
    Q_OBJECT
public:
    explicit RepListadePrecios(QWidget* parent = nullptr);

    QComboBox* cmbMenu = nullptr;
    QComboBox* cmbCategoria = nullptr;
    QToolButton* cmbBuscar = nullptr;

    // The search (click of cmbBuscar).
    void Buscar();

private:
    void disenoHoja();
    void llenar(int menu);
};

}  // namespace reports
