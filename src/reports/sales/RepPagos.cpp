/*
 * Builds a payment and courtesy summary for a range of work dates on a portrait sheet. The design
 * lays out a nine-row heading area and an empty tenth row. Each search trims back to that layout,
 * writes the period, fills the payment block from row 10 and then the courtesy block below it.
 * Both blocks collect their rows first and write each row's share only after the loop, once the
 * grand total is known. Each block closes with a bold totals row whose share is the sum of the
 * written shares.
 */
#include "reports/sales/RepPagos.h"

#include "data/Money.h"
#include "forms/framework/ReportData.h"
#include "forms/framework/ReportRows.h"
#include "grid/Grid.h"

#include <QDateEdit>
#include <QToolButton>

namespace reports {

using data::Money;
using forms::AmountCell;
using grid::GridAlign;
using grid::GridRange;

namespace {

// The six columns are type, count, amount, tip, total and share.
constexpr int kColumns = 6;
// Rows 1 to 9 are the designed heading area, and payment rows begin at row 10.
constexpr int kDesignedRows = 9;

forms::ReportSettings ajustes() {
    auto s = forms::ReportSettings::listing(QStringLiteral("RepPagos"),
                                            QStringLiteral("Informe de Detalles de Pago(Pago)"));
    s.orientation = grid::GridOrientation::Portrait;
    s.previewAsPrint = false;
    s.bindEveryTime = true;
    s.previewBorder = false;
    return s;
}

Money money(const QVariant& v) { return Money::fromVariant(v); }

// centrado and derecha write text and align it. porcentaje types the cell as a percent and writes
// the share as Money text.
void centrado(grid::Grid* g, int col, int row, const QString& text) {
    g->setText(col, row, text);
    g->setAlignment(GridRange::cell(col, row), GridAlign::Center);
}

void derecha(grid::Grid* g, int col, int row, const QString& text) {
    g->setText(col, row, text);
    g->setAlignment(GridRange::cell(col, row), GridAlign::Right);
}

void porcentaje(grid::Grid* g, int col, int row, const Money& share) {
    g->setCellType(GridRange::cell(col, row), grid::GridCellType::Percent);
    g->setAlignment(GridRange::cell(col, row), GridAlign::Right);
    g->setValue(col, row, share.toString());
}

// Draws a bottom border across all six columns of one row.
void lineaInferior(grid::Grid* g, int row) {
    g->setBorder(GridRange::block(1, row, kColumns, row), grid::BorderBottom, grid::GridBorderStyle::Solid);
}

}  // namespace

RepPagos::RepPagos(QWidget* parent) : ReportWindow(ajustes(), parent) {
    std::tie(dtpFecha, dtpFechaFin) = addPeriod(QStringLiteral("dtpFecha"));
    cmbBuscar = endFiltersWithSearch(QStringLiteral("cmbBuscar"), [this] { Buscar(); });
    disenoHoja();
}

// The designed sheet: 6 columns and 9 rows above the payments, without column and row headers.
void RepPagos::disenoHoja() {
    grid::Grid* g = grid();
    // The sheet gets one row more than the designed area, so that row 10 exists for the first
    // payment; every column is 15 wide.
    forms::startSheet(g, kColumns, kDesignedRows + 1, std::vector<double>(kColumns, 15));
    g->addSpan(1, 1, 5, 1);
    g->setText(1, 1, QString(27, u' ') + QStringLiteral("INFORME DE DETALLES DE PAGO"));
    g->setFontName(GridRange::cell(1, 1), QStringLiteral("MS Sans Serif"));
    g->setFontSize(GridRange::cell(1, 1), 9.75);
    g->setBold(GridRange::cell(1, 1), true);
    g->setRowHeight(1, 14.88);
    g->addSpan(3, 2, 2, 1);
    g->setBackColor(GridRange::block(1, 4, kColumns, 4), QColor(128, 128, 128));
    g->setRowHeight(5, 10.5);
    centrado(g, 3, 6, QStringLiteral("********PAGOS********"));
    centrado(g, 3, 7, QStringLiteral("*******RESUMEN*******"));
    const char* const headings[] = {"Forma de Pago", "Cantidad", "Monto", "Propina", "Total", "%Total"};
    const GridRange headingRow = GridRange::block(1, 8, kColumns, 8);
    for (int c = 1; c <= kColumns; ++c) {
        g->setText(c, 8, QString::fromUtf8(headings[c - 1]));
        g->setAlignment(GridRange::cell(c, 8), c == 1 ? GridAlign::Left : GridAlign::Right);
    }
    g->setFontName(headingRow, QStringLiteral("MS Sans Serif"));
    g->setFontSize(headingRow, 8.25);
    g->setBold(headingRow, true);
    g->setBorder(headingRow, grid::BorderLeft | grid::BorderRight | grid::BorderTop | grid::BorderBottom,
                 grid::GridBorderStyle::Solid);
}

void RepPagos::Buscar() {
    const QDate desde = dtpFecha->date(), hasta = dtpFechaFin->date();
    // A failed search trims back to the designed area plus the empty row 10.
    if (!runSearch([&] { llenar(desde, hasta); })) grid()->setMaxRows(kDesignedRows + 1);
}

void RepPagos::llenar(const QDate& desde, const QDate& hasta) {
    grid::Grid* g = grid();
    // Trimming to the designed rows first drops the previous result, including row 10. Growing
    // again leaves an empty row 10 for pagos to start on.
    g->setMaxRows(kDesignedRows);
    g->setMaxRows(kDesignedRows + 1);
    g->setText(3, 2, QString(8, u' ') + forms::textoPeriodo(desde, hasta));
    g->setBold(GridRange::cell(3, 2), true);
    const QString periodo = forms::workDateCondition(QStringLiteral("Comanda.Fecha_Trabajo"), desde, hasta);
    // pagos has to run first, because cortesias places its block relative to the last row the
    // payment block used.
    pagos(periodo);
    showGridView();
    cortesias(periodo);
}

// One row per payment type (a payment without a tip counts a tip of 0), its share of the grand
// total, and the totals row.
void RepPagos::pagos(const QString& periodo) {
    const centraldb::RecordsetPtr rs = forms::abrirConsulta(QStringLiteral(
        "SELECT Nombre_Tipo_Pago, COUNT(Pago.ID_Tipo_Pago) AS ContID, SUM(Monto_Pago) AS SumaMontos,"
        " SUM(COALESCE(Propina, 0)) AS SumaPropinas, SUM(COALESCE(Propina, 0) + Monto_Pago) AS Total"
        " FROM Comanda JOIN Pago ON Comanda.ID_Comanda = Pago.ID_Comanda"
        " JOIN Tipo_Pago ON Pago.ID_Tipo_Pago = Tipo_Pago.ID_Tipo_Pago"
        " WHERE %1 GROUP BY Nombre_Tipo_Pago ORDER BY Nombre_Tipo_Pago").arg(periodo));
    grid::Grid* g = grid();
    struct Fila {
        int row;
        Money total;
    };
    QList<Fila> filas;
    qint64 pagos = 0;
    Money montos, propinas, total;
    // Each payment type is written on the current empty row. appendRow then adds the next row and
    // returns it, so after the loop row is an empty row below the last type.
    int row = kDesignedRows + 1;
    for (; !rs->eof(); rs->moveNext()) {
        g->setCellType(GridRange::cell(1, row), grid::GridCellType::StaticText);
        g->setText(1, row, centraldb::displayText(rs->value(0)));
        g->setCellType(GridRange::cell(2, row), grid::GridCellType::StaticText);
        derecha(g, 2, row, centraldb::displayText(rs->value(1)));
        forms::writeAmount(g, 3, row, money(rs->value(2)));
        forms::writeAmount(g, 4, row, money(rs->value(3)));
        forms::writeAmount(g, 5, row, money(rs->value(4)));
        // The row and its total are kept so the share can be written once the grand total is
        // known.
        filas.append({row, money(rs->value(4))});
        pagos += rs->value(1).toLongLong();
        montos += money(rs->value(2));
        propinas += money(rs->value(3));
        total += money(rs->value(4));
        row = forms::appendRow(g);
    }
    Money partes;
    for (const Fila& f : filas) {
        // Money::percent gives the part as a share of the whole; a type totalling 300 out of 1200
        // shows 25.
        const Money parte = Money::percent(f.total, total);
        porcentaje(g, 6, f.row, parte);
        // The totals row shows the sum of the written shares rather than a fixed figure.
        partes += parte;
    }

    // The bottom line goes on the empty row left by the loop, and the totals go on a new row under
    // it.
    lineaInferior(g, row);
    row = forms::appendRow(g);
    g->setText(1, row, QStringLiteral("Total de Pagos"));
    // With no payment types, the count, amount and tip cells stay blank, but the total and share
    // are still written.
    if (!filas.isEmpty()) {
        g->setCellType(GridRange::cell(2, row), grid::GridCellType::StaticText);
        derecha(g, 2, row, QString::number(pagos));
        forms::writeAmount(g, 3, row, montos);
        forms::writeAmount(g, 4, row, propinas);
        g->setLocked(GridRange::block(3, row, 4, row), true);
    }
    forms::writeAmount(g, 5, row, total);
    porcentaje(g, 6, row, partes);
    g->setBold(GridRange::block(1, row, kColumns, row), true);
}

// The courtesy heading, one row per courtesy type on sold lines not voided (each amount rounded
// before the sum) with its share, and the totals row.
void RepPagos::cortesias(const QString& periodo) {
    grid::Grid* g = grid();
    // Three rows are left between the payment totals and the courtesy heading.
    int row = g->maxRows() + 4;
    g->setMaxRows(row);
    centrado(g, 3, row, QStringLiteral("*****CORTESIAS******"));
    row = forms::appendRow(g);
    g->setCellType(GridRange::cell(3, row), grid::GridCellType::StaticText);
    centrado(g, 3, row, QStringLiteral("*****RESUMEN*******"));
    row = forms::appendRow(g);
    const char* const headings[] = {"Tipo de Cortesia", "Cantidad", "Monto", "%Total"};
    for (int c = 1; c <= 4; ++c) {
        g->setText(c, row, QString::fromUtf8(headings[c - 1]));
        if (c > 1) g->setAlignment(GridRange::cell(c, row), GridAlign::Right);
    }
    g->setBold(GridRange::block(1, row, 4, row), true);
    lineaInferior(g, row);
    // An empty row follows the headings, and each courtesy type then appends its own row below it.
    forms::appendRow(g);

    const centraldb::RecordsetPtr rs = forms::abrirConsulta(QStringLiteral(
        "SELECT Nombre_Tipo_Cortesia, COUNT(COR.ID_ProductosXCuenta) AS Cantidad, SUM(Redondear(Monto)) AS Monto"
        " FROM Cortesia COR JOIN Tipo_Cortesia TC ON COR.ID_Tipo_Cortesia = TC.ID_Tipo_Cortesia"
        " JOIN ProductosXCuenta PXC ON COR.ID_ProductosXCuenta = PXC.ID_ProductosXCuenta"
        " JOIN Comanda ON PXC.ID_Comanda = Comanda.ID_Comanda"
        " WHERE PXC.ID_Tipo_Anulacion IS NULL AND %1"
        " GROUP BY Nombre_Tipo_Cortesia ORDER BY Nombre_Tipo_Cortesia").arg(periodo));
    struct Fila {
        int row;
        Money monto;
    };
    QList<Fila> filas;
    qint64 cantidad = 0;
    Money total;
    for (; !rs->eof(); rs->moveNext()) {
        row = forms::appendRow(g);
        g->setText(1, row, centraldb::displayText(rs->value(0)));
        derecha(g, 2, row, centraldb::displayText(rs->value(1)));
        forms::writeAmount(g, 3, row, money(rs->value(2)));
        filas.append({row, money(rs->value(2))});
        cantidad += rs->value(1).toLongLong();
        total += money(rs->value(2));
    }
    Money partes;
    for (const Fila& f : filas) {
        // Shares work as in pagos: each type's amount divided by the total of all types.
        const Money parte = Money::percent(f.monto, total);
        porcentaje(g, 4, f.row, parte);
        partes += parte;
    }

    // After the last type, an empty row gets the bottom line and the totals go on the row under
    // it. Unlike pagos, the count and amount are written even when there are no types.
    row = forms::appendRow(g);
    lineaInferior(g, row);
    row = forms::appendRow(g);
    g->setText(1, row, QStringLiteral("Cortesias Totales"));
    derecha(g, 2, row, QString::number(cantidad));
    forms::writeAmount(g, 3, row, total);
    porcentaje(g, 4, row, partes);
    g->setBold(GridRange::block(1, row, 4, row), true);
}

}  // namespace reports
