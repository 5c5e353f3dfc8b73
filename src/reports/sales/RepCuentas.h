#pragma once
// The orders of a range of work dates that have bills: per order its table, waiter, work date,
// opening and closing time and the sum of its bills' rounded totals. A double click on an order
// opens its bills (two or more) or the items of its only bill.
#include "forms/framework/ReportWindow.h"

#include <QVector>

class QDateEdit;
class QToolButton;

namespace reports {

class RepCuentas : public forms::ReportWindow {
    Q_OBJECT
public:
    explicit RepCuentas(QWidget* parent = nullptr);

    QDateEdit* dtpFecha = nullptr;
    QDateEdit* dtpFechaFin = nullptr;
    QToolButton* cmdBuscar = nullptr;

    // The search (click of cmdBuscar).
    void Buscar();
    // The drill-down (double click on a row of an order).
    void abrirComanda(int row);

private:
    struct Orden {
        qint32 comanda = 0;
        qint32 control = 0;
    };
    void disenoHoja();
    void llenar(const QDate& desde, const QDate& hasta);

    QVector<Orden> ordenes_;   // the order of each data row, from the first data row on
};

}  // namespace reports
