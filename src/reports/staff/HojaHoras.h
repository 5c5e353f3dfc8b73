#pragma once
// The window of the hours summary and the time sheet: a period and its search over one designed
// sheet (7 columns and 5 rows, without column and row headers). A search writes the sheet's title
// and its top rows (horas::filasTotales) below the designed rows, then the report's own sections.
#include "forms/framework/ReportWindow.h"
#include "reports/staff/Horas.h"

class QDateEdit;
class QToolButton;

namespace reports {

class HojaHoras : public forms::ReportWindow {
    Q_OBJECT
public:
    QDateEdit* dtpFecha = nullptr;      // first work date
    QDateEdit* dtpFechaFin = nullptr;   // last work date
    QToolButton* cmbBuscar = nullptr;

    // The search (click of cmbBuscar): builds the sheet below its designed rows.
    void Buscar();

protected:
    // `titulo` goes into row 1, the period into `filaPeriodo`.
    HojaHoras(const forms::ReportSettings& settings, const QString& titulo, int filaPeriodo, QWidget* parent);
    // The report's sections below the top rows: `periodo` is the period's condition on the
    // entries `horas` (HorasXEmpleado), `totales` what the shares divide by.
    virtual void secciones(const QString& periodo, const horas::Totales& totales) = 0;

private:
    void llenar(const QDate& desde, const QDate& hasta);

    QString titulo_;
    int filaPeriodo_;
};

}  // namespace reports
