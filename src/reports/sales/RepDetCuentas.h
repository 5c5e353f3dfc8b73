#pragma once
// The items of one bill with their amounts, opened from the orders report or from the bill list of
// an order. Its print command reprints the bill's ticket and, when the ticket went out, counts the
// reprint on the bill.
#include "forms/framework/ReportWindow.h"

class QLabel;

namespace reports { class CtlColaImpresion; }

namespace reports {

class RepDetCuentas : public forms::ReportWindow {
    Q_OBJECT
public:
    explicit RepDetCuentas(QWidget* parent = nullptr);

    QLabel* lblComanda = nullptr;
    reports::CtlColaImpresion* CtlColaImpresion1 = nullptr;

    // The bill the window shows and reprints.
    void setComanda(qint32 comanda) { comanda_ = comanda; }
    void setControl(qint32 control) { control_ = control; }
    void setCuenta(qint16 cuenta) { cuenta_ = cuenta; }

    // Fills the window with the only bill of an order: each line's price with its taxes, rounded,
    // and its modifiers. The label shows the order. A voided line is marked so, with no amount.
    void cargarCuentaUnica(qint32 comanda, qint32 control, qint16 cuenta);
    // Fills the window with one bill of an order's bill list: each line's price with its modifiers,
    // less its courtesies. The label shows the bill number. A voided line is marked so, with no
    // amount.
    void cargarCuenta(qint32 comanda, qint32 control, qint16 cuenta);

    // Reprints the ticket of the bill (bill 1 when none was given) and counts the reprint.
    Q_INVOKABLE void BotonImprimir() override;

private:
    void llenar(const QString& sql, const QVariantList& params);

    qint32 comanda_ = 0;
    qint32 control_ = 0;
    qint16 cuenta_ = 0;
};

}  // namespace reports
