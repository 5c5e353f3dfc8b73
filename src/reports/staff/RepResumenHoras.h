#pragma once
// The hours summary: the labour of a range of work dates on one sheet. Total cost, hours and
// clock-in entries; one row per department and one per employee with hours, average cost per
// hour, cost and shares of all hours and cost (employees also their productivity: minutes as a
// share of an 8-hour day); each section closes with its totals.
#include "reports/staff/HojaHoras.h"

namespace reports {

class RepResumenHoras : public HojaHoras {
    Q_OBJECT
public:
    explicit RepResumenHoras(QWidget* parent = nullptr);

protected:
    void secciones(const QString& periodo, const horas::Totales& totales) override;
};

}  // namespace reports
