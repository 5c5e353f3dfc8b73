#pragma once
// The cancellations report: every cancelled article line of a range of work dates with its order,
// article, reason, authorising manager, time, waiter and amount, grouped by waiter and manager
// with a subtotal row after each group; optionally narrowed to one reason, a list of waiters and
// a list of managers. The server function proReporteAnulacion selects the lines.
#include "forms/framework/ReportWindow.h"

class QComboBox;
class QDateEdit;
class QToolButton;

namespace data { class Money; }
namespace forms { class IdListBox; }

namespace reports {

class RepInfoAnulacion : public forms::ReportWindow {
    Q_OBJECT
public:
    explicit RepInfoAnulacion(QWidget* parent = nullptr);

    QDateEdit* dtpFecha = nullptr;      // first work date of the period
    QDateEdit* dtpFechaFin = nullptr;   // last work date of the period
    forms::IdListBox* txtEmpleado = nullptr;   // waiters' ids, with cmdBuscarEmpleado
    forms::IdListBox* txtGerente = nullptr;    // managers' ids, with cmdBuscarGerente
    QComboBox* cmbRazon = nullptr;             // cancellation reasons, then "TODAS"
    QToolButton* cmdBuscar = nullptr;

    // The search (click of cmdBuscar): the lines from row 11 on.
    void Buscar();

protected:
    void Form_Activate() override;

private:
    void disenoHoja();
    void llenar(const QDate& desde, const QDate& hasta, const QString& filtros);
    void cierraGrupo(int row, const QString& empleado, const QString& gerente, const data::Money& monto);
};

}  // namespace reports
