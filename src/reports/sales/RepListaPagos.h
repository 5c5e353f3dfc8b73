#pragma once
// The payments of a range of work dates, optionally of one payment type, one row per payment in
// order of the orders: order, bill, payment type, amount, tip and reference.
#include "forms/framework/ReportWindow.h"

class QComboBox;
class QDateEdit;
class QToolButton;

namespace reports {

class RepListaPagos : public forms::ReportWindow {
    Q_OBJECT
public:
    explicit RepListaPagos(QWidget* parent = nullptr);

    QDateEdit* dtpFechaIni = nullptr;
    QDateEdit* dtpFechaFin = nullptr;
    QComboBox* cmbTipo = nullptr;
    QToolButton* cmbBuscar = nullptr;

    // The search (click of cmbBuscar).
    void Buscar();

private:
    void disenoHoja();
    void llenar(const QDate& desde, const QDate& hasta);
};

}  // namespace reports
