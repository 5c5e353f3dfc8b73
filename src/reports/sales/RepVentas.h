#pragma once
// The sales report: the sales summary of a range of work dates on one sheet. Net and gross sales;
// guests and bills per part of the day; the category table; sales per category and part of the
// day; payments not made in cash, courtesies, promotions, voids and taxes; the cash block.
#include "forms/framework/ReportRows.h"
#include "forms/framework/ReportWindow.h"

class QDateEdit;
class QToolButton;

namespace reports {

class RepVentas : public forms::ReportWindow {
    Q_OBJECT
public:
    explicit RepVentas(QWidget* parent = nullptr);

    QDateEdit* dtpFecha = nullptr;      // first work date of the period
    QDateEdit* dtpFechaFin = nullptr;   // last work date of the period
    QToolButton* cmbBuscar = nullptr;

    // The search (click of cmbBuscar): builds the sheet below its designed rows.
    void Buscar();

private:
    struct Pagos {
        QList<forms::ListedEntry> noEfectivo;   // per payment type not of the cash class
        data::Money efectivo;                    // payments of the cash class
        data::Money propinas;                    // tips of every payment
    };

    void disenoHoja();
    void llenar(const QDate& desde, const QDate& hasta);
    void ventasNetasYBrutas(const QString& ventas);
    void partesDelDia(const QString& desde, const QString& hasta);
    void ventasPorCategoria(const QString& ventas);
    void partesDelDiaPorCategoria(const QString& ventas);
    Pagos pagosDelPeriodo(const QString& desde, const QString& hasta);
    void seccionesListadas(const QString& ventas, const QList<forms::ListedEntry>& noEfectivo);
    void bloqueEfectivo(const Pagos& pagos);
};

}  // namespace reports
