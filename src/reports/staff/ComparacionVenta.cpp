#include "reports/staff/ComparacionVenta.h"

#include "forms/framework/ReportData.h"

namespace reports::comparacion {

void llenarLineas(forms::TempTable& lineas, const QDate& desde, const QDate& hasta) {
    lineas.create(QStringLiteral("(ID_ProductosXCuenta BIGINT, ID_Empleado INTEGER, ID_Comanda INTEGER,"
                                 " ID_Categoria INTEGER, ID_Producto INTEGER, Nombre_Completo citext,"
                                 " Precio_Venta NUMERIC(19,4), NumHuespedes INTEGER)"));
    forms::ejecutar(QStringLiteral("INSERT INTO %1 SELECT * FROM proComparacionVenta(%2, %3)")
                        .arg(lineas.name(), forms::sqlDate(desde), forms::sqlDate(hasta)));
}

void llenarModificadores(forms::TempTable& modificadores, const QDate& desde, const QDate& hasta) {
    modificadores.create(QStringLiteral("(ID_ProductosXCuenta BIGINT, ID_Tipo_Modificador INTEGER,"
                                        " Precio_Modificador NUMERIC(19,4), Nombre_Tipo_Modificador citext)"));
    forms::ejecutar(QStringLiteral("INSERT INTO %1 SELECT * FROM proComparacionVentaModificadores(%2, %3)")
                        .arg(modificadores.name(), forms::sqlDate(desde), forms::sqlDate(hasta)));
}

}  // namespace reports::comparacion
