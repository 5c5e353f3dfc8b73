/*
 * Sets up the fixed restaurant-day fixtures and the test bases that load them. Each fixture is an
 * array of SQL statements run in order on the test's database. The bills base first does the spool
 * setup, then loads the sales day, then the bills day, because the bills statements update and
 * extend rows the sales day inserts. The spool helpers read back the spooled ticket files in name
 * order and read a bill's print count from the database.
 */
#include "SalesDay.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <gtest/gtest.h>
#include <iterator>

namespace salestest {

namespace {

// The statements run in array order, and later rows refer by id to earlier ones: products to
// categories, prices to menus and products, bills to orders, lines to bills, and payments to
// bills. A doubled quote stores one quote, so 'POSTRE''S' is POSTRE'S. Orders 4 and 5 open on 6
// March but carry the work date 05032007. The two DESAYUNO rows share a name with different hours.
const char* const kFixture[] = {
    "INSERT INTO Categoria (ID_Categoria, Nombre_Categoria, Tipo_Categoria) VALUES"
    " (1, 'BEBIDAS', 'V'), (2, 'PLATILLOS', 'V'), (3, 'POSTRE''S', 'V')",
    "INSERT INTO Producto (ID_Producto, Nombre_Completo, Nombre_Cuenta, ID_Categoria, Estado, Especial) VALUES"
    " (10, 'REFRESCO', 'REFRESCO', 1, 'A', 0), (20, 'TACOS', 'TACOS', 2, 'A', 1), (30, 'PAY', 'PAY', 3, 'A', 1),"
    " (40, 'AGUA', 'AGUA', 1, 'A', 0), (50, 'CAFE', 'CAFE', 1, 'S', 0)",
    "INSERT INTO Menu (ID_Menu, Nombre_Menu) VALUES (1, 'GENERAL'), (2, 'TERRAZA')",
    "INSERT INTO PreciosXMenu (ID_Menu, ID_Producto, Precio) VALUES"
    " (1, 10, 20), (1, 20, 50), (1, 30, 30), (1, 40, 10.005), (1, 50, 25), (2, 20, 55)",
    "INSERT INTO Tipos_Impuesto (ID_Tipo_Impuesto, Nombre_Tipo_Impuesto, Tipo_Imp_Activo) VALUES"
    " (1, 'IVA', 1), (2, 'IEPS', 1), (3, 'ISH', 0)",
    "INSERT INTO PorcentajeXTipo_Impuesto (ID_Tipo_Impuesto, Fecha_Inicio_Impuesto, Fecha_Fin_Impuesto, Porcentaje)"
    " VALUES (1, '1990-01-01', '1999-12-31', 0.15), (1, '2000-01-01', NULL, 0.16),"
    " (2, '2000-01-01', '2099-12-31', 0.08), (3, '2000-01-01', NULL, 0.02)",
    "INSERT INTO ImpuestosXProducto (ID_Tipo_Impuesto, ID_Producto) VALUES (1, 10), (2, 10), (1, 20), (1, 30), (3, 30)",
    "INSERT INTO Tipo_Pago (ID_Tipo_Pago, Nombre_Tipo_Pago, Clase) VALUES"
    " (1, 'EFECTIVO', 'E'), (2, 'TARJETA DE CREDITO', 'T'), (3, 'VALE', 'O')",
    "INSERT INTO Tipo_Cortesia (ID_Tipo_Cortesia, Nombre_Tipo_Cortesia) VALUES (1, 'CORTESIA GERENCIA'), (2, 'CUMPLEAÑOS')",
    "INSERT INTO Tipos_Anulacion (ID_Tipo_Anulacion, Nombre_Tipos_Anulacion) VALUES (1, 'ERROR')",
    "INSERT INTO Promocion (ID_Promocion, Nombre_Promocion) VALUES (1, 'PROMO 2X1')",
    "INSERT INTO Tipo_Modificador (ID_Tipo_Modificador, Nombre_Tipo_Modificador) VALUES (1, 'EXTRA HIELO')",
    "INSERT INTO Seccion_dia (Nombre, Hora_inicio, Hora_Fin) VALUES"
    " ('DESAYUNO', '1900-01-01 07:00:00', '1900-01-01 11:59:59'),"
    " ('COMIDA', '1900-01-01 12:00:00', '1900-01-01 17:00:00'),"
    " ('TARDE', '1900-01-01 17:00:00', '1900-01-01 19:59:59'),"
    " ('NOCHE''S', '1900-01-01 20:00:00', '1900-01-01 02:00:00'),"
    " ('DESAYUNO', '1900-01-01 06:00:00', '1900-01-01 06:59:59')",
    "INSERT INTO Comanda (ID_Comanda, Fecha_Apertura, Fecha_Trabajo, Control, CantHuespedes) VALUES"
    " (1, '2007-03-05 08:30:00', '05032007', 1, 2), (2, '2007-03-05 13:00:00', '05032007', 1, 4),"
    " (3, '2007-03-05 17:00:00', '05032007', 1, 1), (4, '2007-03-06 00:00:00', '05032007', 1, 3),"
    " (5, '2007-03-06 01:30:00', '05032007', 1, 2), (6, '2007-03-04 12:00:00', '04032007', 1, 9),"
    " (7, '2007-03-05 06:30:00', '05032007', 1, 1), (8, '2007-03-07 14:00:00', '07032007', 1, 1)",
    "INSERT INTO Cuenta (ID_Comanda, Num_Cuenta, Total, Control) VALUES"
    " (1, 1, 70, 1), (2, 1, 50, 1), (2, 2, 30, 1), (3, 1, 10, 1), (4, 1, 15, 1), (5, 1, 50, 1), (6, 1, 50, 1),"
    " (7, 1, 20, 1), (8, 1, 30.01, 1)",
    "INSERT INTO ProductosXCuenta (ID_ProductosXCuenta, ID_Comanda, Num_Cuenta, ID_Producto, Precio_Venta,"
    " Precio_Original, ID_Tipo_Anulacion, ID_Promocion, Control) VALUES"
    " (101, 1, 1, 10, 20, 20, NULL, NULL, 1), (102, 1, 1, 20, 50, 50, NULL, NULL, 1),"
    " (201, 2, 1, 20, 50, 60, NULL, 1, 1), (202, 2, 2, 30, 30, 30, NULL, NULL, 1),"
    " (203, 2, 2, 10, 20, 20, 1, 1, 1), (301, 3, 1, 40, 10, 10, NULL, NULL, 1),"
    " (401, 4, 1, 30, 30, 30, NULL, NULL, 1), (501, 5, 1, 20, 50, 50, NULL, NULL, 1),"
    " (601, 6, 1, 20, 50, 50, NULL, NULL, 1), (701, 7, 1, 10, 20, 20, NULL, NULL, 1),"
    " (801, 8, 1, 40, 10, 10, NULL, NULL, 1), (802, 8, 1, 40, 10, 10, NULL, NULL, 1),"
    " (803, 8, 1, 40, 10.01, 10.01, NULL, NULL, 1)",
    "INSERT INTO Modificador (ID_ProductosXCuenta, ID_Tipo_Modificador, Precio_Modificador, Impuesto_Modificador)"
    " VALUES (101, 1, 5, 0.50), (203, 1, 5, 0.50)",
    "INSERT INTO ImpuestosXCuenta (ID_ProductosXCuenta, ID_Tipo_Impuesto, Monto_ImpuestosXCuenta) VALUES"
    " (101, 1, 2), (101, 2, 1), (102, 1, 6), (201, 1, 6), (202, 1, 3), (203, 1, 2), (203, 2, 1), (401, 1, 3),"
    " (501, 1, 6), (601, 1, 6), (701, 1, 2), (701, 2, 1)",
    "INSERT INTO Cortesia (ID_ProductosXCuenta, ID_Tipo_Cortesia, Monto) VALUES (102, 1, 50), (203, 1, 20), (401, 2, 15)",
    "INSERT INTO Pago (ID_Pago, ID_comanda, Num_Cuenta, ID_Tipo_Pago, Monto_Pago, Propina, Control) VALUES"
    " (1, 1, 1, 1, 70, 7, 1), (2, 2, 1, 2, 50, NULL, 1), (3, 2, 2, 1, 30, 3, 1), (4, 3, 1, 3, 10, 0, 1),"
    " (5, 4, 1, 1, 15, 1.50, 1), (6, 5, 1, 2, 50, 5, 1), (7, 6, 1, 1, 50, 9, 1), (8, 7, 1, 1, 20, NULL, 1),"
    " (9, 8, 1, 1, 30.01, 0, 1)",
};

const char* const kBills[] = {
    "INSERT INTO Empleado (Id_Empleado, Usuario, Nombre_Empleado, Apellido_Paterno, Apellido_Materno) VALUES"
    " (1, 'juan', 'JUAN', 'PEREZ', 'LOPEZ'), (2, 'ana', 'ANA', 'RUIZ', 'DIAZ')",
    "UPDATE Comanda SET ID_Empleado = 1, Num_Mesa = ID_Comanda + 10, Fecha_Cierre = Fecha_Apertura + interval '45 minutes'",
    "UPDATE Comanda SET ID_Empleado = 2, Fecha_Cierre = NULL WHERE ID_Comanda = 2",
    "INSERT INTO Modificador (ID_ProductosXCuenta, ID_Tipo_Modificador, Precio_Modificador, Impuesto_Modificador)"
    " VALUES (101, 2, 3, 0.30)",
    "INSERT INTO Producto (ID_Producto, Nombre_Completo, Nombre_Cuenta, ID_Categoria, Estado, Especial) VALUES"
    " (60, 'HAMBURGUESA DOBLE', 'HAMBURGUESA DOBLE CON QUESO Y TOCINO', 2, 'A', 0)",
    "INSERT INTO Comanda (ID_Comanda, ID_Empleado, Num_Mesa, Fecha_Apertura, Fecha_Cierre, Fecha_Trabajo, Control,"
    " CantHuespedes) VALUES (9, 1, 12, '2007-03-05 20:00:00', '2007-03-05 21:45:00', '05032007', 3, 3)",
    "INSERT INTO Cuenta (ID_Comanda, Num_Cuenta, Total, Control) VALUES (9, 1, 152.50, 3)",
    "INSERT INTO ProductosXCuenta (ID_ProductosXCuenta, ID_Comanda, Num_Cuenta, ID_Producto, Precio_Venta,"
    " Precio_Original, ID_Tipo_Anulacion, Control) VALUES"
    " (901, 9, 1, 20, 43.10, 60, NULL, 3), (902, 9, 1, 20, 43.10, 60, NULL, 3), (903, 9, 1, 60, 30, 40, NULL, 3),"
    " (904, 9, 1, 40, 10.005, 10.005, NULL, 3), (905, 9, 1, 10, 20, 20, 1, 3)",
    "INSERT INTO Modificador (ID_ProductosXCuenta, ID_Tipo_Modificador, Precio_Modificador, Impuesto_Modificador)"
    " VALUES (903, 1, 5, 0.50), (903, 2, 2.50, 0.25)",
    "INSERT INTO ImpuestosXCuenta (ID_ProductosXCuenta, ID_Tipo_Impuesto, Monto_ImpuestosXCuenta) VALUES"
    " (901, 1, 6.90), (902, 1, 6.90), (903, 1, 5), (905, 1, 3.20)",
    "INSERT INTO Terminal (ID_Terminal, Nombre_Terminal, ID_Menu, Servidor) VALUES (1, 'CAJA01', 1, 1), (2, 'BARRA01', 1, 0)",
    "INSERT INTO Impresora (ID_Impresora, Nombre_Impresora, Modo, ID_Terminal, EsDeCheques) VALUES"
    " (1, 'COCINA', 'E', 1, 0), (2, 'TICKETS', 'E', 1, 1), (3, 'BARRA', 'E', 2, 1)",
    "INSERT INTO Empresas (CveEmpresa, NombreCorto, RazonSocial, Calle, Colonia, DelMunicipio, Estado, CP, RFC,"
    " Telefono1) VALUES (1, 'BAJIO', 'RESTAURANTES Y CAFETERIAS DEL BAJIO SA DE CV', 'BLVD. LOPEZ MATEOS 1520',"
    " 'COL. JARDINES DEL MORAL', 'LEON', 'GUANAJUATO', '37160', 'RCB990101AB1', '4777123456')",
    "UPDATE Parametros SET Valor_Num = 1 WHERE ID_Parametro = 'CVEEMPRESA'",
    "UPDATE Parametros SET Valor_Num = 11 WHERE ID_Parametro = 'TC_US'",
    "UPDATE Parametros SET Valor_Cad = CASE ID_Parametro WHEN 'SUCURSAL' THEN 'SUCURSAL MORAL'"
    " WHEN 'DIRECCIONCALLE' THEN 'PLAZA MAYOR LOCAL 12' WHEN 'DIRECCIONCALLE2' THEN 'BLVD. DEL MORAL 3001'"
    " WHEN 'DIRECCIONCOL' THEN 'COL. JARDINES DEL MORAL' WHEN 'DIRECCIONDEL' THEN 'LEON' WHEN 'DIRECCIONEYC'"
    " THEN 'LEON, GTO.' WHEN 'DIRECCIONCP' THEN '37160' WHEN 'RFC' THEN 'RCB990101AB1' WHEN 'SERIE' THEN 'A' END"
    " WHERE ID_Parametro IN ('SUCURSAL', 'DIRECCIONCALLE', 'DIRECCIONCALLE2', 'DIRECCIONCOL', 'DIRECCIONDEL',"
    " 'DIRECCIONEYC', 'DIRECCIONCP', 'RFC', 'SERIE')",
};

// Each statement gets its own query on the given connection. ASSERT_TRUE in this void function
// returns on the first failure, so the statements after it are not run. The failure message
// carries the statement and the driver's error text.
void run(const QSqlDatabase& db, const char* const* statements, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QString::fromUtf8(statements[i]))) << statements[i] << "\n" << q.lastError().text().toStdString();
    }
}

}  // namespace

// std::size gives the array's element count, so a statement added to kBills is run without
// touching this call.
void loadBillsDay(const QSqlDatabase& db) { run(db, kBills, std::size(kBills)); }

void loadSalesDay(const QSqlDatabase& db) { run(db, kFixture, std::size(kFixture)); }

// The base setup runs before the fixture is loaded through db().
void SalesTest::SetUp() {
    ReportTest::SetUp();
    loadSalesDay(db());
}

// The spool folder setting is written after the base setup and before any test body runs.
void SpoolTest::SetUp() {
    ReportTest::SetUp();
    setSetting(QStringLiteral("Printing/SpoolFolder"), spoolFolder());
}

// Runs SpoolTest::SetUp, which itself runs ReportTest::SetUp, then the two days in the order
// kBills needs.
void BillsTest::SetUp() {
    SpoolTest::SetUp();
    loadSalesDay(db());
    loadBillsDay(db());
}

// The ticket folder is "tickets" beside the log folder, reached through "..".
QString SpoolTest::spoolFolder() const { return logFolder() + QStringLiteral("/../tickets"); }

// Only regular *.txt files are read, sorted by file name. A file that cannot be opened records a
// test failure but still adds an entry, since readAll on an unopened file gives no bytes. The list
// therefore keeps one entry per file.
QStringList SpoolTest::tickets() const {
    QDir dir(spoolFolder());
    QStringList out;
    for (const QString& name : dir.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        out << QString::fromUtf8(f.readAll());
    }
    return out;
}

// Reads Num_Impresiones of the one bill named by order and bill number; both are ints inserted
// with arg, so no quoting is needed.
int SpoolTest::printCount(int comanda, int cuenta) const {
    return scalar(QStringLiteral("SELECT Num_Impresiones FROM Cuenta WHERE ID_Comanda = %1 AND Num_Cuenta = %2")
                      .arg(comanda)
                      .arg(cuenta))
        .toInt();
}

}  // namespace salestest
