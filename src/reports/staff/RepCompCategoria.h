#pragma once
// The sales comparison by category: every article sold in a range of work dates, grouped by
// employee and order, each article with its modifiers under it and each order with its total;
// all categories or one.
#include "forms/framework/ReportWindow.h"

class QComboBox;
class QDateEdit;
class QToolButton;

namespace reports {

class RepCompCategoria : public forms::ReportWindow {
    Q_OBJECT
public:
    explicit RepCompCategoria(QWidget* parent = nullptr);

    QComboBox* cboCategoria = nullptr;   // the categories by name and "TODOS"
    QDateEdit* dtpFechaIni = nullptr;    // first work date
    QDateEdit* dtpFechaFin = nullptr;    // last work date
    QToolButton* cmbBuscar = nullptr;

    // The search (click of cmbBuscar): the order rows below the designed rows.
    void Buscar();

protected:
    void Form_Activate() override;

private:
    void disenoHoja();
    void llenar(const QDate& desde, const QDate& hasta);
};

}  // namespace reports
