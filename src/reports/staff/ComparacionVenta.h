#pragma once
// The period's sold lines of proComparacionVenta in a temporary table of the window, gathered
// once per search (the sales comparison by employee reads them several times).
#include <QDate>

namespace forms { class TempTable; }

namespace reports::comparacion {

// (Re)creates `lineas` and fills it with the sold lines of the period: ID_ProductosXCuenta,
// ID_Empleado, ID_Comanda, ID_Categoria, ID_Producto, Nombre_Completo, Precio_Venta,
// NumHuespedes. Raises centraldb::DbException.
void llenarLineas(forms::TempTable& lineas, const QDate& desde, const QDate& hasta);

}  // namespace reports::comparacion
