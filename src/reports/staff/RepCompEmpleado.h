#pragma once
// The sales comparison by employee: per employee the articles sold in a range of work dates, the
// amount, the guests and the average amount per guest, optionally split by category. The sold
// lines of the last search stay in a table of the window until it closes; a double click on an
// employee's row opens a new detail window with that employee's articles and amount per category.
#include "forms/framework/ReportWindow.h"

#include <QHash>
#include <optional>
#include <memory>

class QCheckBox;
class QDateEdit;
class QLabel;
class QToolButton;

namespace forms { class TempTable; }

namespace reports {

class RepCompEmpleado : public forms::ReportWindow {
    Q_OBJECT
public:
    explicit RepCompEmpleado(QWidget* parent = nullptr);
    ~RepCompEmpleado() override;

    QDateEdit* dtpFechaIni = nullptr;   // first work date
    QDateEdit* dtpFechaFin = nullptr;   // last work date
    QCheckBox* chkCategoria = nullptr;  // "Por categoría"
    QToolButton* cmbBuscar = nullptr;

    // The search (click of cmbBuscar): the employee rows below the designed rows.
    void Buscar();
    // The drill-down (double click on a row): opens a new repDetCompEmpleado for its employee.
    void Detalle(int row);

protected:
    void Form_Unload() override;

private:
    void disenoHoja();
    void llenar(const QDate& desde, const QDate& hasta);

    std::unique_ptr<forms::TempTable> lineas_;   // the sold lines of the last search
    QHash<int, std::optional<qint32>> empleadoDeFila_;   // grid row -> employee id (none: without a waiter)
};

// One employee's articles and amount per category, filled by RepCompEmpleado.
class repDetCompEmpleado : public forms::ReportWindow {
    Q_OBJECT
public:
    explicit repDetCompEmpleado(QWidget* parent = nullptr);

    QLabel* lblNombre = nullptr;   // the employee's full name
};

}  // namespace reports
