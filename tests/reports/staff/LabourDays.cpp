/*
 * Loads the labour reports' fixture: departments, employees with hourly costs per department,
 * clock entries over the work days 31 March to 2 April 2007, and orders with their lines and
 * modifiers. LabourTest::SetUp runs the base report setup and then loadLabourDays, which executes
 * the kFixture statements in order on the test connection.
 */
#include "LabourDays.h"

#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace labourtest {

namespace {

const char* const kFixture[] = {
    "INSERT INTO Departamentos (ID_Departamento, Nombre, Activo) VALUES"
    " (1, 'COCINA', 1), (2, 'SERVICIO', 1), (3, 'LIMPIEZA', 0), (4, 'CAJA', 1)",
    "INSERT INTO Empleado (Id_Empleado, Usuario, Nombre_Empleado, Apellido_Paterno, Apellido_Materno) VALUES"
    " (1, 'ana', 'ANA', 'LOPEZ', 'RUIZ'), (2, 'juan', 'JUAN', 'PEREZ', 'SOLIS'),"
    " (3, 'juan2', 'JUAN', 'PEREZ', 'SOLIS'), (4, 'beto', 'ALBERTO', 'ZAMORA', 'DIAZ')",
    "INSERT INTO CostosXEmpleado (ID_Empleado, ID_Departamento, Costo_Hora) VALUES"
    " (1, 1, 60), (2, 2, 50), (3, 2, 40), (3, 3, 30)",
    "INSERT INTO HorasXEmpleado (ID_Entrada, Id_Empleado, ID_Departamento, Fecha_Trabajo, Hora_Inicio, Hora_Final,"
    " Minutos, Costo) VALUES"
    " (101, 1, 1, '31032007', '2007-03-31 08:00:00', '2007-03-31 12:00:00', 240, 240),"
    " (102, 1, 1, '31032007', '2007-03-31 13:00:00', '2007-03-31 15:00:00', 120, 120),"
    " (103, 2, 2, '31032007', '2007-03-31 09:00:00', '2007-03-31 17:00:00', 480, 400),"
    " (104, 3, 2, '01042007', '2007-04-01 10:00:00', NULL, NULL, NULL),"
    " (105, 3, 3, '01042007', '2007-04-01 18:00:00', '2007-04-01 18:00:00', 0, 0),"
    " (106, 2, 2, '01042007', '2007-04-01 09:00:00', '2007-04-01 13:00:00', 240, 200),"
    " (107, 1, 1, '02042007', '2007-04-02 08:00:00', '2007-04-02 10:00:00', 120, 120)",
    "INSERT INTO Categoria (ID_Categoria, Nombre_Categoria, Tipo_Categoria) VALUES (1, 'BEBIDAS', 'V'), (2, 'PLATILLOS', 'V')",
    "INSERT INTO Producto (ID_Producto, Nombre_Completo, Nombre_Cuenta, ID_Categoria) VALUES"
    " (10, 'REFRESCO', 'REFRESCO', 1), (20, 'TACOS', 'TACOS', 2), (30, 'SOPA', 'SOPA', 2)",
    "INSERT INTO Tipo_Modificador (ID_Tipo_Modificador, Nombre_Tipo_Modificador) VALUES"
    " (1, 'EXTRA QUESO'), (2, 'SIN CEBOLLA')",
    "INSERT INTO Comanda (ID_Comanda, ID_Empleado, Fecha_Trabajo, Control, CantHuespedes) VALUES"
    " (1, 1, '31032007', 1, 2), (2, 2, '31032007', 1, 3), (3, 3, '01042007', 1, 0), (4, 4, '01042007', 1, NULL),"
    " (5, 1, '02042007', 1, 1)",
    "INSERT INTO ProductosXCuenta (ID_ProductosXCuenta, ID_Comanda, Num_Cuenta, ID_Producto, Precio_Venta,"
    " Precio_Original, ID_Tipo_Anulacion, Control) VALUES"
    " (101, 1, 1, 10, 20, 20, NULL, 1), (102, 1, 1, 20, 50, 50, NULL, 1), (103, 1, 1, 10, 20, 20, NULL, 1),"
    " (201, 2, 1, 30, 40, 40, NULL, 1), (202, 2, 1, 10, 20, 20, 1, 1), (301, 3, 1, 20, 50, 50, NULL, 1),"
    " (401, 4, 1, 10, 20, 20, NULL, 1), (501, 5, 1, 20, 50, 50, NULL, 1)",
    "INSERT INTO Modificador (ID_ProductosXCuenta, ID_Tipo_Modificador, Precio_Modificador) VALUES"
    " (102, 1, 10), (102, 2, 0), (202, 2, 5), (301, 1, 10)",
};

}  // namespace

// Stops at the first failing statement, because ASSERT_TRUE returns from this function, and
// reports the SQL together with the driver's error.
void loadLabourDays(const QSqlDatabase& db) {
    for (const char* sql : kFixture) {
        QSqlQuery q(db);
        // fromUtf8 turns each literal into a QString, and a new query per statement keeps earlier
        // errors out of the message.
        ASSERT_TRUE(q.exec(QString::fromUtf8(sql))) << sql << "\n" << q.lastError().text().toStdString();
    }
}

void LabourTest::SetUp() {
    // The base setup comes first and then the fixture, so each test body starts with these rows in
    // place.
    ReportTest::SetUp();
    loadLabourDays(db());
}

}  // namespace labourtest
