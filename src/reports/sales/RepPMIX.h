#pragma once
// The product mix of a range of work dates: per product the units sold, the average and original
// price, the amount, cost and margin and the shares of cost and sales; optionally of one
// category, by default only the products that sold.
#include "forms/framework/ReportWindow.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QToolButton;

namespace reports {

class RepPMIX : public forms::ReportWindow {
    Q_OBJECT
public:
    explicit RepPMIX(QWidget* parent = nullptr);

    QDateEdit* dtpFecha = nullptr;
    QDateEdit* dtpFechaFin = nullptr;
    QComboBox* cmbCategoria = nullptr;
    QCheckBox* chkVenta = nullptr;
    QToolButton* cmdBuscar = nullptr;

    // The search (click of cmdBuscar).
    void Buscar();

private:
    void disenoHoja();
    int llenar(const QDate& desde, const QDate& hasta);
};

}  // namespace reports
