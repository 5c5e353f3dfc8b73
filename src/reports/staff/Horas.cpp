/*
 * Helpers shared by the labour-hour reports. filasTotales runs one aggregate query over
 * Vw_DetalleHoras for the period and writes the real sums into three appended rows. It returns
 * divisors that are never NULL, for the share columns the sheets' sections compute. titulo and
 * encabezados format a sheet's title rows and heading rows.
 */
#include "reports/staff/Horas.h"

#include "forms/framework/ReportData.h"
#include "forms/framework/ReportRows.h"
#include "grid/Grid.h"
#include "centraldb/Recordset.h"

namespace reports::horas {

using data::Money;
using grid::GridRange;

qint64 minutos(const QVariant& value) { return value.isNull() ? 0 : value.toLongLong(); }

// For example, 90 minutes give 90 × 1 / 60 = 1.5 hours.
Money deMinutos(qint64 minutos) { return Money::fromWhole(minutos).scaled(1, 60); }

Money porcentajeSobre(const Money& part, const Money& total) {
    return total.isZero() ? part * 100 : Money::percent(part, total);
}

QString periodo(const QDate& desde, const QDate& hasta, const QString& columna) {
    return forms::workDateCondition(columna, desde, hasta);
}

Totales filasTotales(grid::Grid* grid, const QDate& desde, const QDate& hasta) {
    const centraldb::RecordsetPtr rs = forms::abrirConsulta(
        QStringLiteral("SELECT SUM(Minutos) AS Minutos, SUM(Costo) AS Costo, COUNT(*) AS Empleados"
                       " FROM Vw_DetalleHoras WHERE ") + periodo(desde, hasta));
    const QVariant sumaMinutos = rs->value(0), sumaCosto = rs->value(1);
    Totales t;
    t.costo = sumaCosto.isNull() ? Money::fromWhole(1) : Money::fromVariant(sumaCosto);
    // With no minutes at all the divisor is 1 minute: 1/60 = 0.0167, rounded to 0.02 hours. A sum
    // that is 0 but not NULL stays a divisor of 0.
    t.horas = deMinutos(sumaMinutos.isNull() ? 1 : minutos(sumaMinutos)).rounded(2);

    // The rows show the sums themselves (0 when no entry has a cost or minutes, as an entry still
    // open): they total what the rows below them list. The stand-ins serve only as divisors.
    int row = forms::AgregaRenglonMonto(grid, QStringLiteral("COSTO TOTAL"));
    forms::writeAmount(grid, 2, row, Money::fromVariant(sumaCosto));
    row = forms::AgregaRenglonMonto(grid, QStringLiteral("TOTAL HORAS"));
    forms::writeAmount(grid, 2, row, deMinutos(minutos(sumaMinutos)).rounded(2), forms::AmountCell::Decimal);
    row = forms::AgregaRenglonMonto(grid, QStringLiteral("EMPLEADOS QUE CHECARON"));
    forms::writeAmount(grid, 2, row, Money::fromWhole(rs->value(2).toLongLong()), forms::AmountCell::Number);
    return t;
}

void encabezados(grid::Grid* grid, const QStringList& texts, int lastColumn) {
    const int row = forms::appendRow(grid);
    // Texts past lastColumn are still written but not centred or bolded; fewer texts leave the
    // remaining formatted cells empty.
    for (int c = 1; c <= int(texts.size()); ++c) grid->setText(c, row, texts[c - 1]);
    const GridRange range = GridRange::block(1, row, lastColumn, row);
    grid->setAlignment(range, grid::GridAlign::Center);
    grid->setBold(range, true);
}

void titulo(grid::Grid* grid, int col, int row, const QString& text, int periodRow, const QDate& desde,
            const QDate& hasta) {
    grid->setText(col, row, text);
    grid->setText(col, periodRow, QStringLiteral("     ") + forms::textoPeriodo(desde, hasta));
    for (int r : {row, periodRow}) {
        grid->setBold(GridRange::cell(col, r), true);
        // Any span already on the cell is removed before the new one over columns col to col+2 is
        // set.
        grid->removeSpan(col, r);
        grid->addSpan(col, r, 3, 1);
    }
}

}  // namespace reports::horas
