/*
 * Fills the control reports' database with a fixed day of orders, and gives the tests a way to
 * replace what an id box holds. ControlTest::SetUp runs the base report setup and then
 * loadControlDay, which executes the kFixture statements one after another on the test connection.
 * ids drives an id box through the keyboard, as a user would.
 */
#include "ControlDay.h"

#include "forms/framework/IdListBox.h"

#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace controltest {

namespace {

// Statements in the order they are run, each inserting whole rows with explicit ids, one multi-row
// INSERT per table. There is no order 5. Order 4 names waiter 99 and cancelling employee 98, and
// no Empleado row has either id. Order 7 has a bill but no lines or payments.
const char* const kFixture[] = {
    "INSERT INTO Empleado (Id_Empleado, Usuario, Nombre_Empleado, Apellido_Paterno, Apellido_Materno) VALUES"
    " (1, 'lucia', 'LUCIA', 'ARREDONDO', 'VELASCO'), (2, 'tomas', 'TOMAS', 'QUIROGA', 'IBARRA'),"
    " (3, 'marisol', 'MARISOL', 'GARCILASO', NULL), (4, 'rita', 'RITA', 'MESA', 'LUNA'),"
    " (5, 'rita2', 'RITA', 'MESA', 'LUNA')",
    "INSERT INTO Categoria (ID_Categoria, Nombre_Categoria, Tipo_Categoria) VALUES (1, 'GENERAL', 'V')",
    "INSERT INTO Producto (ID_Producto, Nombre_Completo, Nombre_Cuenta, ID_Categoria, Estado) VALUES"
    " (10, 'REFRESCO', 'REFRESCO', 1, 'A'), (20, 'TACOS', 'TACOS', 1, 'A')",
    "INSERT INTO Tipo_Pago (ID_Tipo_Pago, Nombre_Tipo_Pago, Clase) VALUES (1, 'EFECTIVO', 'E'), (2, 'TARJETA', 'T')",
    "INSERT INTO Tipo_Cortesia (ID_Tipo_Cortesia, Nombre_Tipo_Cortesia) VALUES (1, 'CORTESIA GERENCIA'), (2, 'CUMPLEAÑOS')",
    "INSERT INTO Tipos_Anulacion (ID_Tipo_Anulacion, Nombre_Tipos_Anulacion) VALUES (1, 'ERROR'), (2, 'CLIENTE SE RETIRO')",
    "INSERT INTO Comanda (ID_Comanda, ID_Empleado, Fecha_Apertura, Fecha_Trabajo, Control) VALUES"
    " (1, 2, '2007-03-05 09:00', '05032007', 1), (2, 4, '2007-03-05 12:30', '05032007', 1),"
    " (3, 2, '2007-02-28 19:30', '28022007', 1), (4, 99, '2007-03-06 21:00', '06032007', 1),"
    " (6, 5, '2007-03-05 14:00', '05032007', 1), (7, 5, '2007-03-05 15:00', '05032007', 1)",
    "INSERT INTO Cuenta (ID_Comanda, Num_Cuenta, Total, Control) VALUES"
    " (1, 1, 70, 1), (2, 1, 40, 1), (3, 1, -100, 1), (4, 1, 0, 1), (6, 1, 0, 1), (7, 1, 500, 1)",
    "INSERT INTO ProductosXCuenta (ID_ProductosXCuenta, ID_Comanda, Num_Cuenta, ID_Producto, Precio_Venta,"
    " Precio_Original, ID_Tipo_Anulacion, Empleado_Anulacion, Hora_Anulacion, Control) VALUES"
    " (101, 1, 1, 20, 50, 50, NULL, NULL, NULL, 1), (102, 1, 1, 10, 20, 20, NULL, NULL, NULL, 1),"
    " (103, 1, 1, 10, 20, 20, 1, 1, '2007-03-05 09:15:00', 1), (104, 1, 1, 10, 20, 20, 1, 1, '2007-03-05 09:15:00', 1),"
    " (201, 2, 1, 20, 50, 50, NULL, NULL, NULL, 1), (202, 2, 1, 20, 50, 50, 2, 3, '2007-03-05 13:00:00', 1),"
    " (301, 3, 1, 10, 20, 20, 2, 3, '2007-02-28 20:00:00', 1), (302, 3, 1, 20, 50, 50, NULL, NULL, NULL, 1),"
    " (401, 4, 1, 20, 50, 50, 1, 98, '2007-03-06 21:30:00', 1), (601, 6, 1, 20, 30, 30, NULL, NULL, NULL, 1)",
    "INSERT INTO ImpuestosXCuenta (ID_ProductosXCuenta, ID_Tipo_Impuesto, Monto_ImpuestosXCuenta) VALUES"
    " (103, 1, 2), (104, 1, 2)",
    "INSERT INTO Modificador (ID_ProductosXCuenta, ID_Tipo_Modificador, Precio_Modificador, Impuesto_Modificador)"
    " VALUES (601, 1, 5, 0.50)",
    "INSERT INTO Cortesia (ID_ProductosXCuenta, ID_Tipo_Cortesia, Monto) VALUES"
    " (101, 1, 50), (102, 2, 20), (103, 2, 20), (201, 1, 50)",
    "INSERT INTO Cortesia_Autorizacion (ID_ProductosXCuenta, ID_Tipo_Cortesia, ID_Gerente, Comentario) VALUES"
    " (101, 1, 1, 'CLIENTE FRECUENTE'), (201, 1, 3, 'QUEJA')",
    "INSERT INTO Pago (ID_Pago, ID_comanda, Num_Cuenta, ID_Tipo_Pago, Monto_Pago, Propina, Control) VALUES"
    " (1, 1, 1, 1, 70, 7, 1), (2, 2, 1, 2, 50, 10, 1), (3, 3, 1, 1, 50, 5, 1), (4, 4, 1, 1, 0, NULL, 1),"
    " (5, 6, 1, 1, 34.50, 3, 1)",
    "INSERT INTO Cliente (CveCliente, NombreCliente, IdTipoCliente) VALUES (1, 'ANA', 2), (2, 'BETO', 2), (3, 'CLUB', 1)",
    "INSERT INTO ClienteXCuenta (ID_Comanda, Num_Cuenta, CveCliente, ID_Gerente) VALUES"
    " (1, 1, 1, 1), (3, 1, 1, 3), (6, 1, 2, NULL), (2, 1, 2, 1), (7, 1, 3, 1)",
};

}  // namespace

// Runs the statements in array order. A failing statement ends the loop there, because ASSERT_TRUE
// returns from this function. Its message carries the SQL and the driver's error text.
void loadControlDay(const QSqlDatabase& db) {
    for (const char* sql : kFixture) {
        // A new query for each statement, so no result or error of the previous statement carries
        // over.
        QSqlQuery q(db);
        // fromUtf8 keeps non-ASCII names such as CUMPLEAÑOS intact when the literal becomes a
        // QString.
        ASSERT_TRUE(q.exec(QString::fromUtf8(sql))) << sql << "\n" << q.lastError().text().toStdString();
    }
}

void ControlTest::SetUp() {
    // The base setup comes first and the fixture is loaded through db() afterwards, so every test
    // body starts with these rows in place.
    ReportTest::SetUp();
    loadControlDay(db());
}

// Selecting everything and then pressing Delete empties the box whatever it held, so the typed
// text replaces the old contents rather than joining them. A box holding "1,3" that is given "2"
// ends up holding "2".
void ControlTest::ids(forms::IdListBox* box, const QString& text) {
    box->box()->selectAll();
    key(box->box(), Qt::Key_Delete);
    type(box->box(), text);
}

}  // namespace controltest
