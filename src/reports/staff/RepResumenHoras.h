#pragma once
// The hours summary: the labour of a range of work dates on one sheet. Total cost, hours and
// clock-in entries; one row per department and one per employee with hours, average cost per
// hour, cost and shares of all hours and cost (employees also their productivity: minutes as a
// share of an 8-hour day); each section closes with its totals.
#include "forms/framework/ReportWindow.h"

class QDateEdit;
class QToolButton;

namespace reports {

class RepResumenHoras : public forms::ReportWindow {
    Q_OBJECT
public:
    explicit RepResumenHoras(QWidget* parent = nullptr);

    QDateEdit* dtpFecha = nullptr;      // first work date
    QDateEdit* dtpFechaFin = nullptr;   // last work date
    QToolButton* cmbBuscar = nullptr;

    // The search (click of cmbBuscar): builds the sheet below its designed rows.
    void Buscar();

private:
    void disenoHoja();
    void llenar(const QDate& desde, const QDate& hasta);
};

}  // namespace reports
