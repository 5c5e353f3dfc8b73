#pragma once
// What the sales comparisons by employee and by category share: the period's sold lines of
// proComparacionVenta, and their modifiers, in temporary tables of the window. The period's lines
// are gathered once per search: the modifiers are those of the lines already gathered.
#include <QDate>

namespace forms { class TempTable; }

namespace reports::comparacion {

// (Re)creates `lineas` and fills it with the sold lines of the period: ID_ProductosXCuenta,
// ID_Empleado, ID_Comanda, ID_Categoria, ID_Producto, Nombre_Completo, Precio_Venta,
// NumHuespedes. Raises platform::DbException.
void llenarLineas(forms::TempTable& lineas, const QDate& desde, const QDate& hasta);
// (Re)creates `modificadores` and fills it with the modifiers of the lines `lineas` holds (filled
// by llenarLineas): one row per modifier row of a line, ID_ProductosXCuenta, ID_Tipo_Modificador,
// Precio_Modificador, Nombre_Tipo_Modificador. Raises platform::DbException.
void llenarModificadores(forms::TempTable& modificadores, const forms::TempTable& lineas);

}  // namespace reports::comparacion
