#pragma once
// The time sheet: total cost, hours and clock-in entries of a range of work dates; the hours of
// every department; then per employee the hours of each work day, the employee's total and a
// line to sign.
#include "reports/staff/HojaHoras.h"

namespace reports {

class RepOficialHoras : public HojaHoras {
    Q_OBJECT
public:
    explicit RepOficialHoras(QWidget* parent = nullptr);

protected:
    void secciones(const QString& periodo, const horas::Totales& totales) override;

private:
    void departamentos(const QString& periodo);
    void empleados(const QString& periodo);
};

}  // namespace reports
