#include "reports/staff/ComparacionVenta.h"

#include "forms/framework/ReportData.h"

namespace reports::comparacion {

namespace {

// A new temporary table has no statistics: the statements that join it would be planned for a
// guessed size (sorting both sides for a merge join). Its rows are counted once it is filled.
void contarFilas(const forms::TempTable& tabla) {
    forms::ejecutar(QStringLiteral("ANALYZE %1 (ID_ProductosXCuenta)").arg(tabla.name()));
}

}  // namespace

void llenarLineas(forms::TempTable& lineas, const QDate& desde, const QDate& hasta) {
    lineas.create(QStringLiteral("(ID_ProductosXCuenta BIGINT, ID_Empleado INTEGER, ID_Comanda INTEGER,"
                                 " ID_Categoria INTEGER, ID_Producto INTEGER, Nombre_Completo citext,"
                                 " Precio_Venta NUMERIC(19,4), NumHuespedes INTEGER)"));
    forms::ejecutar(QStringLiteral("INSERT INTO %1 SELECT * FROM proComparacionVenta(%2, %3)")
                        .arg(lineas.name(), forms::sqlDate(desde), forms::sqlDate(hasta)));
    contarFilas(lineas);
}

}  // namespace reports::comparacion
