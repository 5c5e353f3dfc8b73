#pragma once
// The labour-hours detail: the clock-in entries of a range of work dates (optionally of one
// department), each with its employee, department, times, cost per hour, hours, cost and shares of
// all hours and cost. The entry times can be corrected in the grid: a double click on a start or
// end time opens it for typing, and the time typed is written back to the entry (HorasXEmpleado)
// with its minutes and cost worked out again; Esc drops a time still being typed (a second Esc
// closes the window).
#include "forms/framework/ReportWindow.h"

class QComboBox;
class QDateEdit;
class QToolButton;

namespace reports {

class RepHoras : public forms::ReportWindow {
    Q_OBJECT
public:
    explicit RepHoras(QWidget* parent = nullptr);

    QDateEdit* dtpFecha = nullptr;       // first work date
    QDateEdit* dtpFechaFin = nullptr;    // last work date
    QComboBox* cmbCategoria = nullptr;   // the active departments and "TODAS"
    QToolButton* cmdBuscar = nullptr;

    // The search (click of cmdBuscar): the entries below the title rows.
    void Buscar();

private:
    void disenoHoja();
    void llenar();
    void dobleClic(int col, int row);
    void corregirHora(int col, int row);
    void horaNoValida();
};

}  // namespace reports
