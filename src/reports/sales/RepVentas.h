#pragma once
// The sales report: the sales summary of a range of work dates on one sheet. Net and gross sales;
// guests and bills per part of the day; the category table; sales per category and part of the
// day; payments not made in cash, courtesies, promotions, voids and taxes; the cash block.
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
    void disenoHoja();
    void llenar(const QDate& desde, const QDate& hasta);
    void ventasNetasYBrutas(const QString& ventas);
    void partesDelDia(const QString& desde, const QString& hasta);
    void ventasPorCategoria(const QString& ventas);
    void partesDelDiaPorCategoria(const QString& lineas);
    void seccionesListadas(const QString& lineas, const QString& ventas, const QString& periodo, const QString& desde,
                           const QString& hasta);
    void bloqueEfectivo(const QString& periodo);
};

}  // namespace reports
