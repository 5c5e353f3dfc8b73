#pragma once
// The payment summary of a range of work dates: per payment type the number of payments, the
// amounts, the tips, their total and its share of the grand total, with a totals row; below, per
// courtesy type the number of courtesies, their rounded amount and its share, with a totals row.
#include "forms/framework/ReportWindow.h"

class QDateEdit;
class QToolButton;

namespace reports {

class RepPagos : public forms::ReportWindow {
    Q_OBJECT
public:
    explicit RepPagos(QWidget* parent = nullptr);

    QDateEdit* dtpFecha = nullptr;
    QDateEdit* dtpFechaFin = nullptr;
    QToolButton* cmbBuscar = nullptr;

    // The search (click of cmbBuscar).
    void Buscar();

private:
    void disenoHoja();
    void llenar(const QDate& desde, const QDate& hasta);
    void pagos(const QString& periodo);
    void cortesias(const QString& periodo);
};

}  // namespace reports
