#pragma once
// The data-access object: the program's one connection to the central database, the statement
// builders (Alta, Modificar, Borrar), record navigation (Desplazar), commits of bound record
// windows (ActualizaADO), stored routines (dbExecStored), transactions, and the one error
// translator that turns every database error into a message box, log lines, a silent return or
// the end of the program.
#include "centraldb/DbConnection.h"
#include "centraldb/Recordset.h"
#include "data/LlaveRepetida.h"

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>
#include <optional>

namespace data {

class ClsBitacora;
}  // namespace data

namespace platform {
class HeldMessages;
}

namespace data {

class ClsAdo {
public:
    ClsAdo();
    ~ClsAdo();

    // Public fields.
    ClsBitacora* CClsBitacora = nullptr;     // receives every log line
    QString CpsTitulo;                       // title of this class's boxes when no window is in use
    QString CsError;                         // last error text kept by the translator
    bool CbNoMensaje = false;                // quiet mode

    // The shared connection (created empty when there is none).
    centraldb::DbConnection& Conexion();
    // Gives the connection the program's wait hook, platform::showLockWait (Conexion() gives it
    // when it creates the connection; tests that replaced it put it back). What may happen while a
    // statement waits, and why: platform/LockWait.h.
    void restoreWaitHook();

    // Opens the shared connection. A failure with the generic code 0x80004005 is retried once
    // with the fallback login named in the settings (when there is one); then uid and pwd hold
    // the fallback values.
    bool Conectar(const QString& PsNom_servidor, const QString& PsBase_de_datos, QString& PsUID,
                  QString& PsPasswd);
    void Cerrar();

    // PaLlave: what a refused duplicate key shows (Alta, Modificar, ActualizaADO, Maneja_Error).
    bool Alta(const QString& PsTabla, const QString& PsCampos, const QString& PsValores,
              const LlaveRepetida& PaLlave = {});
    // PlnFilas given: receives the number of rows the update changed.
    bool Modificar(centraldb::Recordset* PrdrConsulta, const QString& PsTabla,
                   const QString& PsActualizacion, const QString& PsCondicion,
                   bool PbReposicionar = true, int* PlnFilas = nullptr, const LlaveRepetida& PaLlave = {});
    // PsMensaje given: asks "¿Esta seguro de borrar " + PsMensaje first. PlnFilas given: receives
    // the number of rows deleted.
    bool Borrar(centraldb::Recordset* PrdrConsulta, const QString& PsTabla,
                const std::optional<QString>& PsMensaje = std::nullopt,
                const QString& PsCondicion = QString(), bool PbPosicionar = true, int* PlnFilas = nullptr);
    // Replaces PrdrVariable with a new recordset opened on the statement. Reports failure by
    // its result alone (no box, no log line); the connection's error list stays readable.
    bool Establece_consulta(centraldb::RecordsetPtr& PrdrVariable, const QString& PsConsulta);
    // "SIGUIENTE", "ANTERIOR", "PRIMERO", "ULTIMO" in any letter case.
    bool Desplazar(centraldb::Recordset* PrdrVariable, const QString& PsDireccion,
                   int* PlnPosicion = nullptr);
    // "EXEC Name 'a', 1" runs "SELECT * FROM Name('a', 1)"; returns 1, -1, the first field of
    // the first row (Par true, PbDevolver false) or an invalid QVariant (PbDevolver true, the
    // rows handed over in PAdoRecordset). Also with Par false the call is a SELECT, whose rows
    // are ignored: the server routines called this way are functions (RETURNS void or a set),
    // not procedures. A text that does not begin with EXEC runs nothing and gives 1. Pending
    // events other than user input run once before the call.
    QVariant dbExecStored(const QString& PwQuery, bool Par = false,
                          centraldb::RecordsetPtr* PAdoRecordset = nullptr, bool PbDevolver = false);
    // Begins the transaction; false when it could not begin (reported through the translator):
    // the connection is lost, or a transaction is open already (transactions do not nest, and the
    // open one is left to its owner). The caller does nothing of the transaction then.
    [[nodiscard]] bool Inicia_Transaccion();
    // Until the transaction ends, the translator's boxes (and every other box that only tells)
    // wait: they show once it is committed or rolled back (platform::HeldMessages).
    // True when the transaction was committed; a commit that fails (the connection lost on the
    // way) is reported through the translator. A COMMIT whose answer was lost with the connection
    // is asked after on the connection opened again (the translator's Reintentar): the server
    // told it was saved, said so and true; it told it was not, false; it could not tell, said so
    // and false, with Guardado_Desconocido() true until the next transaction begins (the caller
    // shows the record as it is stored).
    bool Termina_Transaccion();
    bool Guardado_Desconocido();
    // Rolls the transaction back. When its ROLLBACK does not go through, the connection is given
    // up (the server rolls the transaction back) and the translator says so: nothing is left open.
    void Cancela_Transaccion();
    // Commits (or deletes, PbBorrar) the current row of a bound window recordset.
    bool ActualizaADO(centraldb::Recordset* PAdo, bool PbNuevo, bool PbBorrar = false,
                      const LlaveRepetida& PaLlave = {});

    // The translator, for callers that catch a DbException themselves. A lost connection is shown
    // and logged, and the user reconnects with the same login (Retry) or ends the program; the
    // failed operation stays failed. A refused login other than SQLState 28000 ends the program
    // through platform::endProgram.
    void Maneja_Error(const centraldb::DbError& error, const LlaveRepetida& PaLlave = {});
    // How many statements the translator has seen stopped by another session (a lock it held past
    // the wait, a deadlock with it, or a wait the person cancelled; each is said to the user once):
    // a save that saw one more undoes what it wrote and keeps the edit.
    int esperasAgotadas() const { return esperasAgotadas_; }

private:
    // The title of this class's boxes: the window that is reading (TituloDeVentana), else the
    // window the user is working in (the one the failed operation speaks for); when there is
    // none, `dado` (the title given with a save), else CpsTitulo.
    QString tituloVentana(const QString& dado = QString()) const;
    void log(const QVariantList& items);
    // Whether the connection's error list holds `error` (its first entry is of the same SQLSTATE,
    // or the error has none); else the list still speaks of an earlier statement.
    bool listado(const centraldb::DbError& error);
    // The error list's entry of an error the list does not hold.
    static centraldb::DbErrorEntry entradaDe(const centraldb::DbError& error);
    void connectionLost(const centraldb::DbError& error);
    std::unique_ptr<centraldb::DbConnection> connection_;
    int esperasAgotadas_ = 0;
    // While a transaction begun here is open, the boxes that only tell wait for its end: its rows
    // are never held from other stations while a message is on the screen.
    std::unique_ptr<platform::HeldMessages> retenidos_;
};

// Taken when an operation begins (a save, a delete): whether, since, one of its statements was
// stopped by another session or by the person (a lock held past the wait, a deadlock, a wait
// cancelled: the translator said it once) or the connection was lost. Such an operation ends
// there: nothing more of it runs and its transaction is rolled back whole. (An ordinary refusal,
// a duplicate key for one, is undone alone and the operation may go on.)
class StopMark {
public:
    StopMark();
    bool stopped() const;

private:
    int esperas_;
    int aperturas_;
};

// While one lives, the translator's boxes carry the caption `titulo` of the window that is reading:
// a window reads its rows at its load, before it is shown, and its messages speak for it, not for
// the window in front.
class TituloDeVentana {
public:
    explicit TituloDeVentana(const QString& titulo);
    ~TituloDeVentana();
    TituloDeVentana(const TituloDeVentana&) = delete;
    TituloDeVentana& operator=(const TituloDeVentana&) = delete;

private:
    QString anterior_;
};

// A text that dbExecStored runs: it begins with EXEC (any case) after its leading blanks.
bool isStoredCall(const QString& PwQuery);
// What dbExecStored sends for a call: "SELECT * FROM Name(?, ?)" (the word EXEC or EXECUTE and
// a "dbo." prefix dropped) and the arguments as bound values (quoted texts unquoted, numbers).
struct StoredCall {
    QString sql;
    QVariantList args;
};
// Nothing when the text is not a routine name (an identifier) followed by arguments that are
// each a quoted text or a number, separated by commas: anything else never reaches the server.
std::optional<StoredCall> parseStoredCall(const QString& PwQuery);

// The program-wide instance, created on first use.
ClsAdo& Acceso_Datos();
// Tests: drops the program-wide instance (its connection closes); the next use creates a new one.
void resetAccesoDatos();

}  // namespace data
