#pragma once
// What the labour-hour reports share: hours from minutes, shares, the period condition on the
// clock-in entries and the top rows of the hours summary and the time sheet.
#include "data/Money.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace grid { class Grid; }

namespace reports::horas {

// Minutes read from the database (NULL as 0).
qint64 minutos(const QVariant& value);
// Hours: minutes divided by 60 (four decimals).
data::Money deMinutos(qint64 minutos);
// `part` x 100 / `total`, dividing by 1 when the total is 0.
data::Money porcentajeSobre(const data::Money& part, const data::Money& total);

// The clock-in entries (of HorasXEmpleado or Vw_DetalleHoras, whose work date column is
// `columna`) of the period.
QString periodo(const QDate& desde, const QDate& hasta, const QString& columna = QStringLiteral("Fecha_Trabajo"));

// The figures the share columns divide by.
struct Totales {
    data::Money costo;   // the total cost, 1 when no entry has a cost
    data::Money horas;   // the total hours (1 minute when no entry has minutes), rounded to two decimals
};

// The top rows of the hours summary and the time sheet, appended below what the grid holds:
// "COSTO TOTAL", "TOTAL HORAS" and "EMPLEADOS QUE CHECARON" (the number of clock-in entries) of
// the period; an empty sum shows 0. Raises centraldb::DbException.
Totales filasTotales(grid::Grid* grid, const QDate& desde, const QDate& hasta);

// A heading row appended below what the grid holds: the texts from column 1 on, columns 1 to
// `lastColumn` centred and bold.
void encabezados(grid::Grid* grid, const QStringList& texts, int lastColumn);

// The title of a sheet in `col` of `row` (bold, over three columns), and the period
// (five blanks and the two dates, bold, over three columns) in `col` of `periodRow`.
void titulo(grid::Grid* grid, int col, int row, const QString& text, int periodRow, const QDate& desde,
            const QDate& hasta);

}  // namespace reports::horas
