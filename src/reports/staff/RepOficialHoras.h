#pragma once
// The time sheet: total cost, hours and clock-in entries of a range of work dates; the hours of
// every department; then per employee the hours of each work day, the employee's total and a
// line to sign.
#include "forms/framework/ReportWindow.h"

class QDateEdit;
class QToolButton;

namespace reports {

class RepOficialHoras : public forms::ReportWindow {
    Q_OBJECT
public:
    explicit RepOficialHoras(QWidget* parent = nullptr);

    QDateEdit* dtpFecha = nullptr;      // first work date
    QDateEdit* dtpFechaFin = nullptr;   // last work date
    QToolButton* cmbBuscar = nullptr;

    // The search (click of cmbBuscar): builds the sheet below its designed rows.
    void Buscar();

private:
    void disenoHoja();
    void llenar(const QDate& desde, const QDate& hasta);
    void departamentos(const QString& periodo);
    void empleados(const QString& periodo);
};

}  // namespace reports
