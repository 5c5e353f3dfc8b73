/*
 * Writes the detail section of the gold-card report. GoldCardReport's search calls seccion after
 * the period's total. It adds a section title and column headings, then reads the period's bills
 * from the view in customer-name order. Each bill is written on a new row, with a named row
 * opening each customer and subtotal closing it. The total passed in is not used here.
 */
#include "reports/staff/RepDetGoldCard.h"

#include "data/Money.h"
#include "forms/framework/ReportData.h"
#include "forms/framework/ReportRows.h"
#include "grid/Grid.h"

namespace reports {

using data::Money;
using grid::GridAlign;
using grid::GridCellType;
using grid::GridRange;

RepDetGoldCard::RepDetGoldCard(QWidget* parent)
    : GoldCardReport(QStringLiteral("RepDetGoldCard"), true, {19.12, 8.37, 12, 18.25, 19.25, 9.25, 16}, parent) {}

// The bills of each customer (grouped by the customer's name) in work-date order. A customer's
// subtotal closes at every change of customer and after the last one, whatever its sign.
void RepDetGoldCard::seccion(const QString& periodo, const Money&) {
    grid::Grid* g = grid();
    // The section title spans three columns from column 1.
    g->addSpan(1, forms::AgregaTituloSeccion(g, QStringLiteral("Detalle de consumos de gold card")), 3, 1);
    const centraldb::RecordsetPtr rs = forms::abrirConsulta(
        QStringLiteral("select cvecliente as Clave, id_comanda, nombrecliente as Nombre,fechaTrabajo,id_Comanda,"
                       "Total as Monto, Gerente, Empleado, num_cuenta  from Vw_ReporteCortesiasEspeciales%1"
                       " order by nombrecliente,fechatrabajo,id_comanda,num_cuenta").arg(periodo));
    encabezados({QStringLiteral("Usuario"), QStringLiteral("Folio"), QStringLiteral("Fecha"), QStringLiteral("Autorizo"),
                 QStringLiteral("Vendedor"), QStringLiteral("Monto")});

    const auto texto = [](int col, int row, GridAlign align, const QString& value, grid::Grid* grid) {
        grid->setCellType(GridRange::cell(col, row), GridCellType::StaticText);
        grid->setAlignment(GridRange::cell(col, row), align);
        grid->setText(col, row, value);
    };

    bool primero = true;
    QString anterior;
    Money suma;
    for (; !rs->eof(); rs->moveNext()) {
        const QString nombre = centraldb::displayText(rs->value(2));
        // Every bill first appends a row with an empty name; when the customer changes, that row
        // stays blank above the previous customer's subtotal, and the bill goes on the new named
        // row instead.
        int row = filaConNombre(QString());
        if (primero || nombre != anterior) {
            if (!primero) {
                subtotal(QStringLiteral("Total (") + anterior + QStringLiteral("):"), suma);
                // The sum starts again at zero for the new customer.
                suma = Money();
            }
            forms::appendRow(g);
            row = filaConNombre(nombre);
            anterior = nombre;
            primero = false;
        }
        texto(2, row, GridAlign::Right, centraldb::displayText(rs->value(1)), g);
        // The view's work date comes as dotted text; dots become slashes, so "yyyy.mm.dd" shows as
        // "yyyy/mm/dd".
        texto(3, row, GridAlign::Left, centraldb::displayText(rs->value(3)).replace(u'.', u'/'), g);
        texto(4, row, GridAlign::Left, centraldb::displayText(rs->value(6)), g);
        texto(5, row, GridAlign::Left, centraldb::displayText(rs->value(7)), g);
        const Money m = Money::fromVariant(rs->value(5));
        forms::writeAmount(g, 6, row, m);
        suma += m;
    }
    forms::appendRow(g);
    // With no bills at all, no subtotal row is written; otherwise the last customer is closed
    // after a blank row.
    if (!primero) subtotal(QStringLiteral("Total(") + anterior + QStringLiteral("):"), suma);
}

// A customer's subtotal row: the caption in column 1, a dashed line over columns 2 to 6 and the
// amount in column 6.
void RepDetGoldCard::subtotal(const QString& caption, const Money& amount) {
    const int row = forms::AgregaRenglonMonto(grid(), caption);
    forms::dashedTop(grid(), row, 2, 6);
    forms::writeAmount(grid(), 6, row, amount);
}

}  // namespace reports
