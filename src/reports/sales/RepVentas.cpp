#include "reports/sales/RepVentas.h"

#include "data/Money.h"
#include "forms/framework/ReportData.h"
#include "forms/framework/ReportRows.h"
#include "grid/Grid.h"

#include <QDateEdit>
#include <QToolButton>
#include <map>
#include <vector>

namespace reports {

using data::Money;
using forms::AmountCell;
using grid::GridAlign;
using grid::GridRange;

namespace {

constexpr int kColumns = 20;
constexpr int kDesignedRows = 4;

Money money(const QVariant& v) { return Money::fromVariant(v); }

}  // namespace

RepVentas::RepVentas(QWidget* parent)
    : ReportWindow(forms::ReportSettings::sheet(QStringLiteral("RepVentas"),
                                                QStringLiteral("Reporte de ventas")),
                   parent) {
    std::tie(dtpFecha, dtpFechaFin) = addPeriod(QStringLiteral("dtpFecha"));
    cmbBuscar = endFiltersWithSearch(QStringLiteral("cmbBuscar"), [this] { Buscar(); });
    disenoHoja();
}

// The designed sheet: 20 columns and 4 rows, without column and row headers.
void RepVentas::disenoHoja() {
    grid::Grid* g = grid();
    std::vector<double> widths = {21.5, 13.75, 9.62, 10.12, 11.75, 12.75, 10.37};
    widths.resize(kColumns, 11.5);
    forms::startSheet(g, kColumns, kDesignedRows, widths, forms::SheetFont::BaseOnWhite);
    g->setRowHeight(1, 17.81);
    g->setText(3, 1, QStringLiteral("INFORME DE VENTAS"));
    g->setFontSize(GridRange::block(3, 1, 5, 1), 14.25);
    g->setBold(GridRange::block(3, 1, 5, 1), true);
    g->setBold(GridRange::cell(4, 2), true);
    g->setFontSize(GridRange::cell(4, 2), 9.75);
    g->setBackColor(GridRange::block(1, 3, kColumns, 3), QColor(192, 192, 192));
}

void RepVentas::Buscar() {
    const QDate desde = dtpFecha->date(), hasta = dtpFechaFin->date();
    // A failed search leaves no half-built sheet behind: only the designed rows stay.
    if (!runSearch([&] { llenar(desde, hasta); })) grid()->setMaxRows(kDesignedRows);
}

void RepVentas::llenar(const QDate& desde, const QDate& hasta) {
    grid::Grid* g = grid();
    g->setMaxRows(kDesignedRows);
    g->setMaxCols(kColumns);
    g->setText(4, 2, forms::textoPeriodo(desde, hasta));
    g->setBold(GridRange::cell(4, 2), true);
    g->removeSpan(4, 2);
    g->addSpan(4, 2, 2, 1);

    const QString d1 = forms::sqlDate(desde), d2 = forms::sqlDate(hasta);

    // The server's figures per category and their breakdowns by part of the day, courtesy type and
    // promotion, tax type and part of the day, in a table of this window: one pass of the server
    // over the period's lines serves every section but the guests and the payments (the server
    // keeps these figures per work day, so a period already searched is read back, not summed
    // again). The headline rows and the voids are totals of the category figures: the routine
    // counts by the same rules. Rows without a category (lines whose product is gone) count in the
    // headline rows, the courtesies and the promotions; the category tables list categories only.
    // The table's figures are the columns of the server's type Ventas_Cifras, in its order, then the
    // category's name: the routine's rows go in whole, each figure under its own name.
    forms::TempTable ventas(QStringLiteral("tmp_ventas"));
    ventas.create(QStringLiteral(
        "(LIKE Ventas_Cifras, Nombre citext, Ventas_Brutas NUMERIC"
        " GENERATED ALWAYS AS (COALESCE(Ventas_Netas,0)+COALESCE(Cortesias,0)+COALESCE(Promociones,0)"
        "+COALESCE(Impuestos,0)) STORED)"));
    forms::ejecutar(QStringLiteral("INSERT INTO %1 SELECT v.*, c.Nombre_Categoria FROM Reporte_Ventas(%2, %3) v"
                                   " LEFT JOIN Categoria c ON c.ID_Categoria = v.ID_Categoria")
                        .arg(ventas.name(), d1, d2));

    const Pagos pagos = pagosDelPeriodo(d1, d2);

    ventasNetasYBrutas(ventas.name());
    partesDelDia(d1, d2);
    ventasPorCategoria(ventas.name());
    partesDelDiaPorCategoria(ventas.name());
    seccionesListadas(ventas.name(), pagos.noEfectivo);
    bloqueEfectivo(pagos);

    // The closing line, after one blank row.
    const int last = g->maxRows() + 2;
    g->setMaxRows(last);
    g->addSpan(1, last, 3, 1);
    g->setBold(GridRange::cell(1, last), true);
    g->setText(1, last, QStringLiteral("   ******** Fin de Informe ********   "));
}

// VENTAS NETAS and VENTAS BRUTAS: net sales, and net sales with the courtesies and taxes
// (modifiers at full price), of every line of the period not voided, also of a product since
// deleted (a row without category).
void RepVentas::ventasNetasYBrutas(const QString& ventas) {
    const centraldb::RecordsetPtr rs = forms::abrirConsulta(QStringLiteral(
        "SELECT SUM(COALESCE(Ventas_Netas,0)) AS TotalVenta,"
        " SUM(COALESCE(Ventas_Netas,0) + COALESCE(Cortesias,0) + COALESCE(Impuestos,0)) AS Bruto"
        " FROM %1").arg(ventas));
    grid::Grid* g = grid();
    int row = forms::AgregaRenglonMonto(g, QStringLiteral("VENTAS NETAS"));
    forms::writeAmount(g, 2, row, rs->eof() ? Money() : money(rs->value(0)));
    row = forms::AgregaRenglonMonto(g, QStringLiteral("VENTAS BRUTAS"));
    forms::writeAmount(g, 2, row, rs->eof() ? Money() : money(rs->value(1)));
    forms::appendRow(g);
}

// Guests and bills per part of the day, as the server counts them (the orders opened within no part
// in a row of their own, last).
void RepVentas::partesDelDia(const QString& desde, const QString& hasta) {
    const centraldb::RecordsetPtr rs = forms::abrirConsulta(
        QStringLiteral("SELECT Nombre, Invitados, Cuentas FROM Invitados_X_SeccionDia(%1, %2)").arg(desde, hasta));
    QList<forms::ListedEntry> invitados, cuentas;
    for (; !rs->eof(); rs->moveNext()) {
        const QString nombre = centraldb::displayText(rs->value(0));
        invitados.append({nombre, money(rs->value(1))});
        cuentas.append({nombre, money(rs->value(2))});
    }
    forms::AgregaSeccionListada(grid(), QStringLiteral("Número de invitados por parte del Día"), invitados,
                                AmountCell::Number, 3);
    forms::AgregaSeccionListada(grid(), QStringLiteral("Cuentas por Parte del Día"), cuentas, AmountCell::Number, 2);
}

// The category table: the server's figures per category, gathered by category.
void RepVentas::ventasPorCategoria(const QString& ventas) {
    grid::Grid* g = grid();
    const int title = forms::AgregaTituloSeccion(g, QStringLiteral("Ventas por Categoría"));
    g->addSpan(1, title, 3, 1);

    const int heading = forms::appendRow(g);
    const char* const headings[] = {"Ventas Netas", "Cortesías", "Promociones", "Anulaciones", "Impuestos",
                                    "Ventas Brutas"};
    for (int c = 2; c <= 7; ++c) {
        g->setText(c, heading, QString::fromUtf8(headings[c - 2]));
        g->setAlignment(GridRange::cell(c, heading), GridAlign::Right);
        g->setBold(GridRange::cell(c, heading), true);
    }

    const centraldb::RecordsetPtr rs = forms::abrirConsulta(
        QStringLiteral("SELECT ID_Categoria, Nombre, SUM(COALESCE(Ventas_Netas,0)), SUM(COALESCE(Cortesias,0)),"
                       " SUM(COALESCE(Promociones,0)), SUM(COALESCE(Anulaciones,0)), SUM(COALESCE(Impuestos,0))"
                       " FROM %1 WHERE ID_Categoria IS NOT NULL GROUP BY ID_Categoria, Nombre ORDER BY Nombre, ID_Categoria")
            .arg(ventas));
    for (; !rs->eof(); rs->moveNext()) {
        const int row = forms::AgregaRenglonMonto(g, centraldb::displayText(rs->value(1)));
        Money bruto;
        for (int c = 2; c <= 6; ++c) {
            const Money m = money(rs->value(c));
            forms::writeAmount(g, c, row, m);
            if (c != 5) bruto += m;   // voids are no part of the gross sales
        }
        forms::writeAmount(g, 7, row, bruto);
    }

    const centraldb::RecordsetPtr tot = forms::abrirConsulta(
        QStringLiteral("SELECT SUM(COALESCE(Ventas_Netas,0)), SUM(COALESCE(Cortesias,0)), SUM(COALESCE(Promociones,0)),"
                       " SUM(COALESCE(Anulaciones,0)), SUM(COALESCE(Impuestos,0)), SUM(COALESCE(Ventas_Brutas,0))"
                       " FROM %1 WHERE ID_Categoria IS NOT NULL").arg(ventas));
    const int row = forms::AgregaRenglonMonto(g, QStringLiteral("TOTAL"));
    forms::dashedTop(g, row, 2, 7);
    for (int c = 2; c <= 7; ++c) forms::writeAmount(g, c, row, tot->eof() ? Money() : money(tot->value(c - 2)));
    forms::appendRow(g);
}

// Sales per category (rows) and part of the day (columns). The parts take the heading columns in
// the order they first appear (categories in name order, parts in name order within each, the orders
// opened within no part last, "(FUERA DE LAS PARTES DEL DÍA)"); two parts of one name share a column. A category is listed when one of its amounts is positive;
// the TOTAL row holds every category's amounts.
void RepVentas::partesDelDiaPorCategoria(const QString& ventas) {
    grid::Grid* g = grid();
    const int title = forms::AgregaTituloSeccion(g, QStringLiteral("Ventas Parte del Día por Categoria"));
    g->addSpan(1, title, 2, 1);

    struct Amount {
        QString categoria, seccion;
        Money monto;
    };
    std::vector<Amount> amounts;   // one per category and part of the day, categories in name order
    const centraldb::RecordsetPtr rs = forms::abrirConsulta(
        QStringLiteral("SELECT v.Nombre, COALESCE(s.Nombre, '(FUERA DE LAS PARTES DEL DÍA)'), SUM(v.Venta_Seccion) FROM %1 v"
                       " LEFT JOIN Seccion_dia s ON s.ID_Seccion_dia = v.ID_Seccion_Dia WHERE v.ID_Categoria IS NOT NULL"
                       " AND v.ID_Seccion_Dia IS NOT NULL GROUP BY v.Nombre, v.ID_Seccion_Dia, s.Nombre"
                       " ORDER BY v.Nombre, v.ID_Seccion_Dia = 0, s.Nombre, v.ID_Seccion_Dia")
            .arg(ventas));
    for (; !rs->eof(); rs->moveNext())
        amounts.push_back({centraldb::displayText(rs->value(0)), centraldb::displayText(rs->value(1)), money(rs->value(2))});

    const int heading = forms::appendRow(g);
    QStringList columns;   // heading of column 2, 3, ...
    const auto columnOf = [&](const QString& seccion) {
        int i = int(columns.indexOf(seccion));
        if (i < 0) {
            columns.append(seccion);
            i = int(columns.size()) - 1;
            const int col = i + 2;
            if (col > g->maxCols()) g->setMaxCols(col);
            g->setText(col, heading, seccion);
            g->setAlignment(GridRange::cell(col, heading), GridAlign::Right);
            g->setBold(GridRange::cell(col, heading), true);
        }
        return i + 2;
    };

    for (size_t i = 0; i < amounts.size();) {
        size_t end = i;
        bool positive = false;
        while (end < amounts.size() && amounts[end].categoria == amounts[i].categoria) {
            positive = positive || amounts[end].monto > Money();
            ++end;
        }
        if (positive) {
            const int row = forms::appendRow(g);
            g->setText(1, row, amounts[i].categoria);
            g->setBold(GridRange::cell(1, row), true);
            std::map<int, Money> cells;
            for (size_t k = i; k < end; ++k) cells[columnOf(amounts[k].seccion)] += amounts[k].monto;
            for (const auto& [col, monto] : cells) forms::writeAmount(g, col, row, monto);
        }
        i = end;
    }

    const int total = forms::AgregaRenglonMonto(g, QStringLiteral("TOTAL"));
    forms::setAmountCell(g, 2, total, AmountCell::Number);
    forms::dashedTop(g, total, 2, 2);
    if (amounts.empty()) {
        forms::writeAmount(g, 2, total, Money());
    } else {
        for (int i = 0; i < columns.size(); ++i) {
            Money sum;
            for (const Amount& a : amounts)
                if (a.seccion == columns[i]) sum += a.monto;
            forms::writeAmount(g, i + 2, total, sum);
        }
    }
    forms::appendRow(g);
}

// The payments of the period's orders, read once for the list of payments not made in cash and the
// cash block. Per payment type (in name order): the payments of the order's control number and the
// tips of every payment. A type of cash class ("E") adds to TOTAL EFECTIVO, a type of another class
// is listed when it has payments, a type of no class or unknown adds its tips only.
RepVentas::Pagos RepVentas::pagosDelPeriodo(const QString& desde, const QString& hasta) {
    const centraldb::RecordsetPtr rs = forms::abrirConsulta(
        QStringLiteral("SELECT Nombre, Efectivo, Monto, Propinas FROM Reporte_Ventas_Pagos(%1, %2)").arg(desde, hasta));
    Pagos pagos;
    for (; !rs->eof(); rs->moveNext()) {
        const QVariant efectivo = rs->value(1), monto = rs->value(2);
        pagos.propinas += money(rs->value(3));
        if (efectivo.isNull() || monto.isNull()) continue;
        if (efectivo.toBool())
            pagos.efectivo += money(monto);
        else
            pagos.noEfectivo.append({centraldb::displayText(rs->value(0)), money(monto)});
    }
    return pagos;
}

void RepVentas::seccionesListadas(const QString& ventas, const QList<forms::ListedEntry>& noEfectivo) {
    grid::Grid* g = grid();
    forms::AgregaSeccionListada(g, QStringLiteral("Pagos no hechos en efectivo"), noEfectivo);
    // Courtesies (of lines not voided of their order's control number) per courtesy type.
    forms::AgregaSeccionListada(
        g, QStringLiteral("Cortesias"),
        forms::entradasListadas(QStringLiteral(
            "SELECT TC.Nombre_Tipo_Cortesia, SUM(v.Cortesias) AS Monto FROM %1 v"
            " JOIN Tipo_Cortesia TC ON TC.ID_Tipo_Cortesia = v.ID_Tipo_Cortesia"
            " GROUP BY TC.Nombre_Tipo_Cortesia ORDER BY TC.Nombre_Tipo_Cortesia").arg(ventas)));
    // Promotions: the selling prices of every line sold under one, voided lines included.
    forms::AgregaSeccionListada(
        g, QStringLiteral("Promociones"),
        forms::entradasListadas(QStringLiteral(
            "SELECT PR.Nombre_Promocion, SUM(v.Venta_Promocion) AS Monto FROM %1 v"
            " JOIN Promocion PR ON PR.ID_Promocion = v.ID_Promocion"
            " GROUP BY PR.Nombre_Promocion ORDER BY PR.Nombre_Promocion").arg(ventas)));
    // Voids: each voided line once, with its modifiers at full price and all its taxes.
    forms::AgregaSeccionListada(
        g, QStringLiteral("Anulaciones"),
        forms::entradasListadas(QStringLiteral(
            "SELECT Nombre, SUM(Anulaciones) AS Monto FROM %1 WHERE ID_Categoria IS NOT NULL GROUP BY Nombre"
            " HAVING SUM(Anulaciones) <> 0 ORDER BY Nombre").arg(ventas)));
    // Taxes (of lines not voided of their order's control number) per tax type, in name order, a type
    // listed when it has such a tax; then the tax the modifiers of lines not voided contain, when
    // it is not 0.
    forms::AgregaSeccionListada(
        g, QStringLiteral("Impuestos"),
        forms::entradasListadas(QStringLiteral(
            "SELECT Nombre, Monto FROM (SELECT 0 AS Orden, TI.Nombre_Tipo_Impuesto AS Nombre, SUM(v.Impuestos) AS Monto"
            " FROM %1 v JOIN Tipos_Impuesto TI ON TI.ID_Tipo_Impuesto = v.ID_Tipo_Impuesto WHERE v.Impuestos IS NOT NULL"
            " GROUP BY TI.ID_Tipo_Impuesto, TI.Nombre_Tipo_Impuesto"
            " UNION ALL SELECT 1, CAST('IMPUESTOS DE MODIFICADORES' AS citext), SUM(Impuesto_Modificadores) FROM %1"
            " HAVING SUM(Impuesto_Modificadores) <> 0) t ORDER BY Orden, Nombre").arg(ventas)));
}

// TOTAL EFECTIVO (cash-class payments of the period's orders), TOTAL PROPINAS (tips of every
// payment on those orders; none counts as 0) and their difference.
void RepVentas::bloqueEfectivo(const Pagos& pagos) {
    grid::Grid* g = grid();
    forms::writeAmount(g, 2, forms::AgregaRenglonMonto(g, QStringLiteral("TOTAL EFECTIVO")), pagos.efectivo);
    forms::writeAmount(g, 2, forms::AgregaRenglonMonto(g, QStringLiteral("TOTAL PROPINAS")), pagos.propinas);
    forms::writeAmount(g, 2, forms::AgregaRenglonMonto(g, QStringLiteral("BALANCE DE EFECTIVO")),
                       pagos.efectivo - pagos.propinas);
}

}  // namespace reports
