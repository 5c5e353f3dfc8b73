#pragma once
// The seven day tables as the end of day reads them from a terminal file and writes them into the
// central database: every column the terminals record, the form its value takes, and its part in
// the import. Kept once here: the checked open of a terminal file, the import and the tests use it.
#include <span>

namespace dayclose {

// The form of a value read from a terminal file (see DayValues.h).
enum class ValueForm {
    Int16,      // whole number (SMALLINT)
    Int32,      // whole number (INTEGER)
    Int64,      // whole number (BIGINT)
    Amount,     // money, four decimals
    Flag,       // 1 when true, 0 otherwise
    Text,
    DateTime,
    WorkDate,   // "ddmmyyyy"
};

enum class ColumnRole {
    Key,        // the row's key: the import finds the central row by the key alone
    Identity,   // written on insert and never changed: a central row under the same key with
                // another value here is another sale, which the import does not overwrite
    Kept,       // written on insert, kept as the central database holds it afterwards
    Updated,    // written on insert and on every update
};

struct DayColumn {
    const char* name;
    ValueForm form;
    ColumnRole role;
};

struct DayTable {
    const char* name;
    std::span<const DayColumn> columns;
    const char* summed;   // the amount the reconciliation sums (nullptr: rows are only counted)
};

namespace daycolumns {
using F = ValueForm;
using R = ColumnRole;
inline constexpr DayColumn kComanda[] = {
    {"ID_Comanda", F::Int32, R::Key},           {"ID_Empleado", F::Int32, R::Updated},
    {"Num_Mesa", F::Int32, R::Updated},         {"Abierta", F::Flag, R::Updated},
    {"Fecha_Apertura", F::DateTime, R::Kept},   {"Fecha_Cierre", F::DateTime, R::Updated},
    {"Tipo", F::Text, R::Updated},              {"Fecha_Trabajo", F::WorkDate, R::Identity},
    {"Control", F::Int32, R::Updated},          {"CantHuespedes", F::Int32, R::Updated},
};
inline constexpr DayColumn kCuenta[] = {
    {"ID_Comanda", F::Int32, R::Key},           {"Num_Cuenta", F::Int16, R::Key},
    {"Pagada", F::Flag, R::Updated},            {"Num_Impresiones", F::Int32, R::Updated},
    {"Total", F::Amount, R::Updated},           {"Control", F::Int32, R::Updated},
};
inline constexpr DayColumn kProductosXCuenta[] = {
    {"ID_ProductosXCuenta", F::Int64, R::Key},  {"ID_Comanda", F::Int32, R::Identity},
    {"Num_Cuenta", F::Int16, R::Identity},      {"ID_Producto", F::Int32, R::Kept},
    {"Comentario", F::Text, R::Updated},        {"Preparado", F::Flag, R::Updated},
    {"Precio_Venta", F::Amount, R::Updated},    {"Precio_Original", F::Amount, R::Updated},
    {"ID_Tipo_Anulacion", F::Int32, R::Updated}, {"ID_Modo_Preparacion", F::Int32, R::Updated},
    {"ID_Promocion", F::Int32, R::Updated},     {"ID_Paquete", F::Int32, R::Kept},
    {"Empleado_Anulacion", F::Int32, R::Updated}, {"Hora_Anulacion", F::DateTime, R::Updated},
    {"Control", F::Int32, R::Updated},
};
inline constexpr DayColumn kCortesia[] = {
    {"ID_ProductosXCuenta", F::Int64, R::Key},  {"ID_Tipo_Cortesia", F::Int32, R::Key},
    {"Monto", F::Amount, R::Updated},
};
inline constexpr DayColumn kImpuestosXCuenta[] = {
    {"ID_ProductosXCuenta", F::Int64, R::Key},  {"ID_Tipo_Impuesto", F::Int32, R::Key},
    {"Monto_ImpuestosXCuenta", F::Amount, R::Updated},
};
inline constexpr DayColumn kModificador[] = {
    {"ID_ProductosXCuenta", F::Int64, R::Key},  {"ID_Tipo_Modificador", F::Int32, R::Key},
    {"Precio_Modificador", F::Amount, R::Updated}, {"Impuesto_Modificador", F::Amount, R::Updated},
};
inline constexpr DayColumn kPago[] = {
    {"ID_Pago", F::Int32, R::Key},              {"ID_comanda", F::Int32, R::Identity},
    {"Num_Cuenta", F::Int16, R::Identity},      {"ID_Tipo_Pago", F::Int32, R::Updated},
    {"Monto_Pago", F::Amount, R::Updated},      {"Propina", F::Amount, R::Updated},
    {"Referencia", F::Text, R::Updated},        {"Control", F::Int32, R::Updated},
};
}  // namespace daycolumns

// The day tables whose rows name an order, and the column naming it: the orders themselves, their
// bills, sold lines and payments. An order's number is named wherever a row of these names it.
struct OrderNaming {
    const char* table;
    const char* column;
};
inline constexpr OrderNaming kOrderNaming[] = {
    {"Comanda", "ID_Comanda"}, {"Cuenta", "ID_Comanda"}, {"ProductosXCuenta", "ID_Comanda"}, {"Pago", "ID_comanda"}};

// In the order of the import: orders, bills, sold lines, courtesies, taxes, modifiers, payments.
inline constexpr DayTable kDayTables[] = {
    {"Comanda", daycolumns::kComanda, nullptr},
    {"Cuenta", daycolumns::kCuenta, "Total"},
    {"ProductosXCuenta", daycolumns::kProductosXCuenta, "Precio_Venta"},
    {"Cortesia", daycolumns::kCortesia, "Monto"},
    {"ImpuestosXCuenta", daycolumns::kImpuestosXCuenta, "Monto_ImpuestosXCuenta"},
    {"Modificador", daycolumns::kModificador, "Precio_Modificador"},
    {"Pago", daycolumns::kPago, "Monto_Pago"},
};

}  // namespace dayclose
