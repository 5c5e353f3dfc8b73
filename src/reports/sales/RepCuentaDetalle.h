#pragma once
// The bills of one order with two or more bills: per bill its number of sold lines and its amount
// (prices and modifiers less courtesies, without taxes). A double click on a bill opens its items.
#include "forms/framework/ReportWindow.h"

#include <QVector>

class QLabel;

namespace reports {

class RepCuentaDetalle : public forms::ReportWindow {
    Q_OBJECT
public:
    explicit RepCuentaDetalle(QWidget* parent = nullptr);

    QLabel* lblComanda = nullptr;

    // Fills the window with the bills of the order that carry its control number.
    void cargar(qint32 comanda, qint32 control);
    // The drill-down (double click on a bill's row): a new window with the bill's items.
    void abrirCuenta(int row);

protected:
    void Form_Activate() override;

private:
    qint32 comanda_ = 0;
    qint32 control_ = 0;
    QVector<qint16> cuentas_;   // the bill of each grid row
};

}  // namespace reports
