#pragma once
// The terminal command queue: a command row in Transacciones and one row per target terminal in
// TransaccionesXTerminal, written in one transaction of the shared connection; Escribiendo becomes
// 0 once every target row is in. The targets are the active terminals but this station's own
// (Parametros TERMINAL). With no target, nothing is written.
#include <QList>
#include <QString>
#include <functional>

namespace centraldb { class DbConnection; }

namespace dayclose {

struct Broadcast {
    bool ok = true;
    QString message;   // why the command was not queued ("" when it was)
};

// Queues "!OFF " (stop; five characters, the last a blank) or "!ON" (start). Shows nothing: a
// failure leaves nothing of the command written and says why, as the failure's number
// immediately followed by its description; a lost connection raises centraldb::DbException. Not
// to be called inside an open transaction.
// `alongside` writes what must be committed together with the command (or not at all), before the
// targets are read. "!ON" goes to no terminal an end of day left stopped (table Fin_Dia_Pendiente).
Broadcast Apaga_Terminales();
Broadcast Enciende_Terminales(const std::function<void(centraldb::DbConnection&)>& alongside = {});
// "!ON" for these terminals alone (those of them an end of day still leaves stopped excepted).
Broadcast Enciende_Terminales(const QList<int>& terminals,
                              const std::function<void(centraldb::DbConnection&)>& alongside = {});

}  // namespace dayclose
