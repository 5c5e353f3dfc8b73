#pragma once
// The site parameters: table Parametros, one row per key (`ID_Parametro`, matched in any letter
// case); a text key keeps its value in `Valor_Cad`, a numeric key in `Valor_Num`. The program never
// creates or deletes a row: a key whose row is missing reads as empty, and writing it changes
// nothing and says so.
//
// Everything runs on the shared connection of data::Acceso_Datos(), inside whatever transaction
// it has open.
#include <QString>
#include <optional>

namespace data {

// Valor_Cad of the key; "" when the row is missing or the value is NULL. A failed statement
// raises centraldb::DbException.
QString parameterText(const QString& key);
// Valor_Num of the key as its exact decimal text ("17.25", "3"); "" when the row is missing or
// the value is NULL. A failed statement raises centraldb::DbException.
QString parameterNumber(const QString& key);
// Valor_Num as a whole number; nullopt when the row is missing, the value NULL or not whole.
std::optional<qint64> parameterInteger(const QString& key);

enum class ParameterWrite {
    Written,   // the key's row holds the new value
    NoRow,     // no row has the key: nothing was written
    Failed,    // the statement failed; the data-access object has shown why
};
// Writes one key's value column through ClsAdo::Modificar (logged like every update); a number
// left out stores NULL.
[[nodiscard]] ParameterWrite setParameterText(const QString& key, const QString& value);
[[nodiscard]] ParameterWrite setParameterInteger(const QString& key, std::optional<qint64> value);
// "No existe el parámetro " + key: what a caller shows for ParameterWrite::NoRow.
QString missingParameterMessage(const QString& key);

}  // namespace data
