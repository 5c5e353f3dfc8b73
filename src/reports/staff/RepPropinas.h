#pragma once
// The tips report: for a range of work dates one row per employee with the net sales, the tip
// shared out, the tip, the tip the employee keeps and the balance, then the totals and the end
// marker. The figures come from the view Vw_ControlPropina, per employee and work date.
#include "forms/framework/ReportWindow.h"

class QDateEdit;
class QToolButton;

namespace reports {

class RepPropinas : public forms::ReportWindow {
    Q_OBJECT
public:
    explicit RepPropinas(QWidget* parent = nullptr);

    QDateEdit* dtpFecha = nullptr;      // first work date of the period
    QDateEdit* dtpFechaFin = nullptr;   // last work date of the period
    QToolButton* cmbBuscar = nullptr;

    // The search (click of cmbBuscar): the employee rows from row 10 on.
    void Buscar();

private:
    void disenoHoja();
    void llenar(const QDate& desde, const QDate& hasta);
};

}  // namespace reports
