#pragma once
// The weekly specials: for seven days from a chosen date, one row per special product with its
// quantity on each day and over the week, and a totals row.
#include "forms/framework/ReportWindow.h"

class QDateEdit;
class QToolButton;

namespace reports {

class RepEspeciales : public forms::ReportWindow {
    Q_OBJECT
public:
    explicit RepEspeciales(QWidget* parent = nullptr);

    QDateEdit* dtpFecha = nullptr;
    QToolButton* cmdBuscar = nullptr;

    // The search (click of cmdBuscar).
    void Buscar();

private:
    void disenoHoja();
    void llenar(const QDate& fecha);
};

}  // namespace reports
