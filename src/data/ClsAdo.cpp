/*
 * Gives the program one data-access object, made on demand by Acceso_Datos, that owns a lazily
 * created database connection. Insert, update and delete statements are built from the caller's
 * SQL text, stored-procedure calls become parameterised SELECTs, and recordsets are opened, moved
 * and saved through this object. Every database failure ends in Maneja_Error, which picks a
 * message box, a log line, a lock-wait count or the lost-connection retry loop from the error
 * number and the connection's error list. Transactions hold message boxes until they end, and
 * StopMark and TituloDeVentana read and set shared state around a window's work.
 */
#include "data/ClsAdo.h"

#include "data/ClsBitacora.h"
#include "platform/LockWait.h"
#include "platform/MessageBox.h"
#include "platform/System.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QRegularExpression>

namespace data {

using centraldb::DbError;
using centraldb::DbException;
using platform::MsgBox;
using platform::MsgButtons;
using platform::MsgIcon;
namespace dberr = centraldb::dberr;

namespace {

// Exit status passed to endProgram when the user gives up a lost connection, or when a login fails
// other than by refusal.
constexpr int kLostConnectionExitCode = 1;

// The central tables as the schema spells them (the server reports names folded to lower case).
const QStringList& centralTableNames() {
    // Built once on first call; each connection made by Conexion is given these names.
    static const QStringList names = {
        "Categoria", "Producto", "ImpuestosXProducto", "PreciosXMenu", "Menu", "SubMenu", "SubMenuXMenu",
        "ProductosXSubmenu", "Secciones_Paquete", "ProductosXSeccion", "Tipo_Modificador", "Grupo_Modificadores",
        "TiposXGrupo_Modificadores", "Modo_Preparacion", "Grupo_Impresoras", "ImpresorasXGrupo", "Tipo_Pago",
        "Tipos_Anulacion", "Mensajes", "Tipos_Impuesto", "PorcentajeXTipo_Impuesto", "Tipo_Cortesia",
        "ProductoXTipo_Cortesia", "Grupo_Promocional", "Detalle_Gpo_Promocional", "Grupo_Obsequios",
        "Detalle_Gpo_Obsequios", "Promocion", "Detalle_Promocion", "Empleado", "Departamentos", "CostosXEmpleado",
        "Grupo_Trabajo", "EmpleadosXGrupo", "Permisos", "PermisosXGrupo_Trabajo", "Parametros", "Empresas",
        "Funciones", "Terminal", "Impresora", "Comanda", "Cuenta", "ProductosXCuenta", "Cortesia",
        "ImpuestosXCuenta", "Modificador", "Pago", "Control_Paquetes", "Transacciones", "TransaccionesXTerminal",
        "ColaImpresion", "Detallecolaimpresion", "HorasXEmpleado", "Seccion_dia"};
    return names;
}

std::unique_ptr<ClsAdo>& instance() {
    // Process-wide holder: filled by Acceso_Datos on first use and emptied by resetAccesoDatos.
    static std::unique_ptr<ClsAdo> ado;
    return ado;
}

// The caption of the window that is reading (TituloDeVentana); empty when none.
QString& tituloLeyendo() {
    // Set by TituloDeVentana for the length of its scope and read first by tituloVentana.
    static QString titulo;
    return titulo;
}

}  // namespace

// Shown and logged for a duplicate key when the caller's LlaveRepetida has no text.
const QString kLlaveRepetidaPredeterminada = QStringLiteral("Ya existe un registro con esa clave");

bool isStoredCall(const QString& PwQuery) {
    // Leading spaces and letter case are ignored, so both exec and EXECUTE calls count.
    // dbExecStored returns 1 for any other text without running it.
    return PwQuery.trimmed().startsWith(QLatin1String("EXEC"), Qt::CaseInsensitive);
}

std::optional<StoredCall> parseStoredCall(const QString& PwQuery) {
    // Each argument must be a quoted text or a plain number, separated by commas, with only spaces
    // and semicolons after the last one. For EXEC dbo.Alta 'O''Hara', 12, 3.5; the result is
    // SELECT * FROM Alta(?, ?, ?) with the arguments O'Hara, the integer 12 and the text 3.5. A
    // named parameter, a bare word or a trailing comma gives nullopt.
    if (!isStoredCall(PwQuery)) return std::nullopt;
    // The name starts with a letter or underscore and any dbo. prefix is dropped. The lookahead
    // rejects a name that runs straight into another character, such as a parenthesis.
    static const QRegularExpression head(
        QStringLiteral("^\\s*EXEC(?:UTE)?\\s+(?:dbo\\.)?([\\p{L}_][\\p{L}\\p{N}_]*)(?=\\s|;|$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    // \G ties each piece to the current position so that no text is skipped; a doubled quote
    // inside the text stands for one quote.
    static const QRegularExpression text(QStringLiteral("\\G\\s*'((?:[^']|'')*)'\\s*"));
    // Accepts forms such as 7, -3, 4. and .5; a number with an exponent does not match.
    static const QRegularExpression number(QStringLiteral("\\G\\s*([+-]?(?:\\d+(?:\\.\\d*)?|\\.\\d+))\\s*"));
    static const QRegularExpression comma(QStringLiteral("\\G,"));
    static const QRegularExpression end(QStringLiteral("\\G[\\s;]*$"));

    const auto m = head.match(PwQuery);
    if (!m.hasMatch()) return std::nullopt;
    StoredCall call;
    QStringList marks;
    qsizetype at = m.capturedEnd(0);
    // With no arguments the loop is skipped and the call becomes name() with an empty argument
    // list.
    if (!end.match(PwQuery, at, QRegularExpression::NormalMatch).hasMatch()) {
        for (;;) {
            if (const auto t = text.match(PwQuery, at); t.hasMatch()) {
                call.args << t.captured(1).replace(QStringLiteral("''"), QStringLiteral("'"));
                at = t.capturedEnd(0);
            } else if (const auto n = number.match(PwQuery, at); n.hasMatch()) {
                const QString digits = n.captured(1);
                bool whole = false;
                // Decimals, and integers outside the qlonglong range, fail toLongLong and are
                // bound as their text.
                const qlonglong v = digits.toLongLong(&whole);
                call.args << (whole ? QVariant(v) : QVariant(digits));
                at = n.capturedEnd(0);
            } else {
                return std::nullopt;
            }
            marks << QStringLiteral("?");
            if (const auto c = comma.match(PwQuery, at); c.hasMatch()) {
                at = c.capturedEnd(0);
                continue;
            }
            if (end.match(PwQuery, at).hasMatch()) break;
            return std::nullopt;
        }
    }
    call.sql = QStringLiteral("SELECT * FROM ") + m.captured(1) + u'(' + marks.join(QStringLiteral(", ")) + u')';
    return call;
}

centraldb::DbErrorEntry ClsAdo::entradaDe(const DbError& error) {
    // A zero native error is recorded as NativeUnlisted; the table, constraint and column are
    // carried into the entry.
    centraldb::DbErrorEntry entry(error.number, error.nativeError ? error.nativeError : dberr::NativeUnlisted,
                                  error.description, error.source, error.sqlState);
    entry.table = error.table;
    entry.constraint = error.constraint;
    entry.column = error.column;
    return entry;
}

bool ClsAdo::listado(const DbError& error) {
    // True when the list has entries and either the error has no SQLSTATE or the first entry's
    // state equals it, that is, when the list is taken to describe this error.
    const auto& list = Conexion().errors();
    return !list.isEmpty() && (error.sqlState.isEmpty() || list.first().sqlState == error.sqlState);
}

ClsAdo::ClsAdo() = default;
ClsAdo::~ClsAdo() = default;

centraldb::DbConnection& ClsAdo::Conexion() {
    // Made on first use and then kept; Cerrar only closes an existing connection and never makes
    // one.
    if (!connection_) {
        connection_ = std::make_unique<centraldb::DbConnection>(QStringLiteral("kavro"));
        connection_->setTableNames(centralTableNames());
        restoreWaitHook();
    }
    return *connection_;
}

void ClsAdo::restoreWaitHook() {
    // The windows' statements: while one waits, the program as platform/LockWait.h says.
    Conexion().setLockWaitHook([](bool waiting, int waitedMs) {
        return platform::showLockWait(waiting, waitedMs);
    });
}

void ClsAdo::log(const QVariantList& items) {
    // Nothing is written while CClsBitacora is null.
    if (CClsBitacora) CClsBitacora->Manda_Log(items);
}

bool ClsAdo::Conectar(const QString& PsNom_servidor, const QString& PsBase_de_datos, QString& PsUID,
                      QString& PsPasswd) {
    // One attempt; a failure is written to the daily log with what was tried and the server's
    // answer (never the password), so that the administrator can tell why.
    const auto attempt = [&]() -> std::optional<DbError> {
        try {
            Conexion().open(PsNom_servidor, PsBase_de_datos, PsUID, PsPasswd);
            return std::nullopt;
        } catch (const DbException& e) {
            Escribe_Bitacora(QStringLiteral(" No se pudo conectar a la base de datos: servidor \"%1\", puerto %2, "
                                            "base de datos \"%3\", usuario \"%4\": %5")
                                 .arg(PsNom_servidor, QString::number(centraldb::DbConnection::centralPort()),
                                      PsBase_de_datos, PsUID, e.error().description));
            return e.error();
        }
    };
    // PsUID and PsPasswd are references because the fallback writes its login into them, so the
    // caller sees the login that was tried last.
    std::optional<DbError> failure = attempt();
    if (!failure) return true;
    // The fallback login is for a server that could not be reached, never for a refused login.
    const QString fallbackUser = platform::secretSetting(QStringLiteral("Database/FallbackUser")).toString();
    // A second try happens only for an Unspecified failure with a fallback user set; a refused
    // login keeps its own error.
    if (failure->number == dberr::Unspecified && !fallbackUser.isEmpty()) {
        PsUID = fallbackUser;
        PsPasswd = platform::secretSetting(QStringLiteral("Database/FallbackPassword")).toString();
        failure = attempt();
        if (!failure) return true;
    }
    // Maneja_Error shows nothing for Unspecified, so an unreachable server leaves only the log
    // lines written by attempt.
    Maneja_Error(*failure);
    return false;
}

void ClsAdo::Cerrar() {
    if (connection_) connection_->close();
}

bool ClsAdo::Alta(const QString& PsTabla, const QString& PsCampos, const QString& PsValores,
                  const LlaveRepetida& PaLlave) {
    try {
        // The SQL text is joined from the pieces as given. The log line, with password values
        // masked, is written only after the insert succeeds.
        Conexion().execute(QStringLiteral("INSERT INTO ") + PsTabla + QStringLiteral(" (") + PsCampos +
                           QStringLiteral(") VALUES (") + PsValores + u')');
        log({QStringLiteral("Valor insertado en "), PsTabla, QStringLiteral(" campos: "), PsCampos,
             QStringLiteral(" valores: "), maskPasswordValues(PsCampos, PsValores)});
        return true;
    } catch (const DbException& e) {
        Maneja_Error(e.error(), PaLlave);
        return false;
    }
}

bool ClsAdo::Modificar(centraldb::Recordset* PrdrConsulta, const QString& PsTabla, const QString& PsActualizacion,
                       const QString& PsCondicion, bool PbReposicionar, int* PlnFilas,
                       const LlaveRepetida& PaLlave) {
    try {
        const int filas = Conexion().execute(QStringLiteral("UPDATE ") + PsTabla + QStringLiteral(" SET ") +
                                             PsActualizacion + QStringLiteral(" WHERE ") + PsCondicion);
        // The row count is written only on success.
        if (PlnFilas) *PlnFilas = filas;
        if (PbReposicionar && PrdrConsulta) {
            // Bookmark, requery, then restore: the recordset shows the updated values and stays on
            // the same record.
            const QVariant mark = PrdrConsulta->bookmark();
            PrdrConsulta->requery();
            PrdrConsulta->setBookmark(mark);
        }
        log({QStringLiteral("Modificacion en "), PsTabla, QStringLiteral(" Valor: "),
             maskPasswordAssignments(PsActualizacion)});
        return true;
    } catch (const DbException& e) {
        Maneja_Error(e.error(), PaLlave);
        return false;
    }
}

bool ClsAdo::Borrar(centraldb::Recordset* PrdrConsulta, const QString& PsTabla, const std::optional<QString>& PsMensaje,
                    const QString& PsCondicion, bool PbPosicionar, int* PlnFilas) {
    // Without PsMensaje no confirmation is asked. Any answer other than Yes returns false and
    // nothing is sent to the server.
    if (PsMensaje) {
        if (platform::ConfirmBox(QStringLiteral("¿Esta seguro de borrar ") + *PsMensaje, MsgButtons::YesNo,
                                 MsgIcon::Question, tituloVentana()) != platform::MsgAnswer::Yes)
            return false;
    }
    try {
        QString sql = QStringLiteral("DELETE FROM ") + PsTabla;
        // An empty condition sends DELETE with no WHERE, which removes every row of the table.
        if (!PsCondicion.isEmpty()) sql += QStringLiteral(" WHERE ") + PsCondicion;
        const int filas = Conexion().execute(sql);
        if (PlnFilas) *PlnFilas = filas;
        log({QStringLiteral("Valor borrado en "), PsTabla, QStringLiteral(" condicion: "),
             maskPasswordAssignments(PsCondicion)});
        if (PbPosicionar && PrdrConsulta) PrdrConsulta->requery();
        return true;
    } catch (const DbException& e) {
        Maneja_Error(e.error());
        return false;
    }
}

bool ClsAdo::Establece_consulta(centraldb::RecordsetPtr& PrdrVariable, const QString& PsConsulta) {
    // The caller's pointer is replaced before the open, so after a failure it holds a recordset
    // that is not open.
    PrdrVariable = std::make_shared<centraldb::Recordset>(&Conexion());
    try {
        PrdrVariable->open(PsConsulta);
        return true;
    } catch (const DbException& e) {
        // The list says why this open failed (never an earlier statement's error, never nothing).
        if (!listado(e.error())) Conexion().setErrors({entradaDe(e.error())});
        return false;
    }
}

bool ClsAdo::Desplazar(centraldb::Recordset* PrdrVariable, const QString& PsDireccion, int* PlnPosicion) {
    try {
        if (!PrdrVariable)
            throw DbException(DbError{91, QStringLiteral("Variable de objeto no establecida"), QStringLiteral("ClsRdo")});
        // Directions are matched without regard to letter case. Any other word raises error 1,
        // which Maneja_Error shows as its description alone.
        const QString direction = PsDireccion.toUpper();
        // A move past the last or before the first record stays on it (its fields and link
        // lists shown together while the message is up).
        const int position = PrdrVariable->absolutePosition();
        if (direction == QLatin1String("SIGUIENTE")) {
            if (PlnPosicion) ++*PlnPosicion;
            // The count test applies only to a positive position; otherwise moveNext and the eof
            // check find the end and move back to the last record.
            if (position > 0 && position >= PrdrVariable->recordCount()) {
                MsgBox(QStringLiteral("No hay mas registros"), MsgButtons::Ok, MsgIcon::Information);
                return true;
            }
            PrdrVariable->moveNext();
            if (PrdrVariable->eof()) {
                MsgBox(QStringLiteral("No hay mas registros"), MsgButtons::Ok, MsgIcon::Information);
                PrdrVariable->moveLast();
            }
        } else if (direction == QLatin1String("ANTERIOR")) {
            if (PlnPosicion) --*PlnPosicion;
            // Position 1 is the first record: the message is shown and nothing moves.
            if (position == 1) {
                MsgBox(QStringLiteral("No hay mas registros"), MsgButtons::Ok, MsgIcon::Information);
                return true;
            }
            PrdrVariable->movePrevious();
            if (PrdrVariable->bof()) {
                MsgBox(QStringLiteral("No hay mas registros"), MsgButtons::Ok, MsgIcon::Information);
                PrdrVariable->moveFirst();
            }
        } else if (direction == QLatin1String("PRIMERO")) {
            PrdrVariable->moveFirst();
            if (PlnPosicion) *PlnPosicion = 1;
        } else if (direction == QLatin1String("ULTIMO")) {
            PrdrVariable->moveLast();
            // The position counter becomes the record count, which is the last record's number.
            if (PlnPosicion) *PlnPosicion = PrdrVariable->recordCount();
        } else {
            throw DbException(DbError{1, QStringLiteral("No existe ese desplazamiento"), QStringLiteral("ClsRdo")});
        }
        return true;
    } catch (const DbException& e) {
        Maneja_Error(e.error());
        return false;
    }
}

QVariant ClsAdo::dbExecStored(const QString& PwQuery, bool Par, centraldb::RecordsetPtr* PAdoRecordset,
                              bool PbDevolver) {
    // Pending window events run once; clicks and keys wait (they would run a second command
    // inside this one).
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // Text that is not an EXEC call is not run and gives 1. The whole text is logged before
    // parsing.
    if (!isStoredCall(PwQuery)) return 1;
    log({PwQuery});
    try {
        const auto call = parseStoredCall(PwQuery);
        if (!call) {
            Conexion().clearErrors();   // the failure is this text's, not an earlier statement's
            throw DbException(DbError{dberr::CommandError,
                                      QStringLiteral("No es una llamada a un procedimiento: ") + PwQuery,
                                      QStringLiteral("ClsRdo")});
        }
        // Results: 1 after execute when Par is false. When Par is true, a null value with the
        // recordset handed out if PbDevolver is set, otherwise the first column of the first row.
        // Any failure gives -1.
        if (!Par) {
            Conexion().execute(call->sql, call->args);
            return 1;
        }
        auto rs = std::make_shared<centraldb::Recordset>(&Conexion());
        rs->open(call->sql, call->args);
        if (PbDevolver) {
            if (PAdoRecordset) *PAdoRecordset = rs;
            return QVariant();
        }
        return rs->value(0);
    } catch (const DbException& e) {
        Maneja_Error(e.error());
        // Cleared after handling so that the next statement's listado does not take this error for
        // its own.
        Conexion().clearErrors();
        return -1;
    }
}

bool ClsAdo::Inicia_Transaccion() {
    try {
        Conexion().beginTransaction();
        // Made only after BEGIN succeeds. Termina_Transaccion and Cancela_Transaccion move it into
        // a local, so it goes away when they return.
        retenidos_ = std::make_unique<platform::HeldMessages>();
        return true;
    } catch (const DbException& e) {
        Maneja_Error(e.error());
        return false;
    }
}

bool ClsAdo::Termina_Transaccion() {
    const auto alTerminar = std::move(retenidos_);   // the held boxes show once it has ended
    try {
        Conexion().commitTransaction();
        return true;
    } catch (const DbException& e) {
        Maneja_Error(e.error());   // a lost connection: opened again (or the program ends)
    }
    using Outcome = centraldb::DbConnection::CommitOutcome;
    const auto perdido = Conexion().lostCommit();
    if (perdido == Outcome::Saved) {
        MsgBox(QStringLiteral("Se perdió la conexión con el servidor mientras se guardaban los cambios, pero el "
                              "servidor confirma que quedaron guardados."),
               MsgButtons::Ok, MsgIcon::Information, tituloVentana());
        return true;
    }
    if (perdido == Outcome::NotKnown) {
        MsgBox(QStringLiteral("Se perdió la conexión con el servidor mientras se guardaban los cambios y el servidor "
                              "no pudo decir si quedaron guardados: revise el registro antes de guardarlo de "
                              "nuevo."),
               MsgButtons::Ok, MsgIcon::Exclamation, tituloVentana());
    }
    return false;
}

bool ClsAdo::Guardado_Desconocido() {
    // True only when the outcome of a lost commit could not be learned.
    return Conexion().lostCommit() == centraldb::DbConnection::CommitOutcome::NotKnown;
}

void ClsAdo::Cancela_Transaccion() {
    const auto alTerminar = std::move(retenidos_);   // the held boxes show once it has ended
    try {
        Conexion().endTransaction();
    } catch (const DbException& e) {
        // Ended all the same: the connection given up (its ROLLBACK did not go through, or could
        // not go while another statement waits), and the server rolls the transaction back.
        Maneja_Error(e.error());
    }
}

bool ClsAdo::ActualizaADO(centraldb::Recordset* PAdo, bool PbNuevo, bool PbBorrar, const LlaveRepetida& PaLlave) {
    if (!PAdo) return false;
    try {
        // After a delete the recordset moves to the previous row. If that leaves it before the
        // first row, it is requeried and placed on the first row when any rows remain.
        if (PbBorrar) {
            PAdo->deleteCurrent();
            PAdo->movePrevious();
            if (PAdo->bof()) {
                PAdo->requery();
                if (PAdo->recordCount() > 0) PAdo->moveFirst();
            }
        } else if (PbNuevo) {
            PAdo->moveLast();   // saves the pending new row
        } else {
            PAdo->moveNext();   // saves the pending edit
            PAdo->movePrevious();
        }
        return true;
    } catch (const DbException& e) {
        // A pending new row counts as a row, so a failed save of the first row of an empty
        // recordset comes here too and is reported as the failure it is.
        if (PbBorrar) PAdo->cancelUpdate();
        Maneja_Error(e.error(), PaLlave);
        return false;
    }
}

StopMark::StopMark()
    : esperas_(Acceso_Datos().esperasAgotadas()), aperturas_(Acceso_Datos().Conexion().openings()) {}

bool StopMark::stopped() const {
    ClsAdo& ado = Acceso_Datos();
    // Stopped once a lock wait has failed, the openings count has changed, or the connection is
    // closed since the mark was made.
    return ado.esperasAgotadas() != esperas_ || ado.Conexion().openings() != aperturas_ || !ado.Conexion().isOpen();
}

// The previous caption is kept and restored by the destructor, so nested scopes unwind back to the
// outer caption.
TituloDeVentana::TituloDeVentana(const QString& titulo) : anterior_(tituloLeyendo()) { tituloLeyendo() = titulo; }
TituloDeVentana::~TituloDeVentana() { tituloLeyendo() = anterior_; }

QString ClsAdo::tituloVentana(const QString& dado) const {
    // Order of choice: the reading window's caption, the window title in use, the given title,
    // then CpsTitulo.
    if (!tituloLeyendo().isEmpty()) return tituloLeyendo();
    const QString inUse = platform::windowTitleInUse();
    return !inUse.isEmpty() ? inUse : !dado.isEmpty() ? dado : CpsTitulo;
}

void ClsAdo::Maneja_Error(const DbError& error, const LlaveRepetida& PaLlave) {
    // Errors are sorted first by number. Most are handled here at once; CommandError and
    // IntegrityError go on to the server's list below.
    switch (error.number) {
        case 1:
            MsgBox(error.description);
            return;
        case dberr::NoCurrentRecord:
            MsgBox(QStringLiteral("no hay registros"), MsgButtons::Ok, MsgIcon::Information);
            return;
        case dberr::Unspecified:
            return;
        case dberr::ConnectionClosed:
            connectionLost(error);
            return;
        case dberr::LoginFailed: {
            const auto entries = Conexion().errors();
            // A refused login (SQLSTATE 28000) returns quietly. Any other login failure logs every
            // entry and ends the program.
            if (!entries.isEmpty() && entries.first().sqlState == QLatin1String("28000")) return;
            for (const auto& entry : entries) {
                log({QStringLiteral("Descripcion ") + entry.description});
                log({QStringLiteral("Number ") + QString::number(entry.number)});
                log({QStringLiteral("Source ") + entry.source});
                log({QStringLiteral("Sqlstate ") + entry.sqlState});
            }
            platform::endProgram(kLostConnectionExitCode);
            return;
        }
        case dberr::CommandError:
        case dberr::IntegrityError:
            break;
        default: {
            // A recordset closed because the connection is gone is the lost connection, said as such.
            if (error.number == dberr::ObjectClosed &&
                (!Conexion().isOpen() ||
                 (!Conexion().errors().isEmpty() && Conexion().errors().first().number == dberr::ConnectionClosed))) {
                connectionLost(error);
                return;
            }
            const QString number = QString::number(error.number);
            MsgBox(QStringLiteral("Error no controlado en BD ") + number + QStringLiteral("    ") + error.description);
            log({QStringLiteral("Error no controlado en BD "), number, QStringLiteral("    "), error.description});
            return;
        }
    }

    // Errors the server reported: by the native error of the first entry of the list. An error
    // with no entry (raised by the program itself), or one the list does not hold (the list still
    // speaks of an earlier statement), is handled by its own facts.
    const centraldb::DbErrorEntry first = listado(error) ? Conexion().errors().first() : entradaDe(error);
    const QString& description = first.description;
    const QString rdo = QStringLiteral("ClsRdo_Error");
    if (first.sqlState == QLatin1String("55006")) {
        // Refused because the connection waits for another statement's answer: said as such, for
        // the window in use, and the waiting statement's error list left to it.
        MsgBox(description, MsgButtons::Ok, MsgIcon::Exclamation, tituloVentana());
        log({description, rdo});
        return;
    }
    // The caller's duplicate-key text, or kLlaveRepetidaPredeterminada when the caller gives none.
    const QString llave = PaLlave.texto.isEmpty() ? kLlaveRepetidaPredeterminada : PaLlave.texto;
    switch (first.nativeError) {
        case dberr::NativeForeignKey:
            // CsError gets the referencing table even when CbNoMensaje silences the box.
            CsError = first.table;
            if (!CbNoMensaje)
                MsgBox(QStringLiteral("No se puede borrar este registro por estar en uso en la tabla ") + CsError,
                       MsgButtons::Ok, MsgIcon::Critical);
            log({description, rdo});
            break;
        case dberr::NativeDuplicateIndex:
            // Unlike the duplicate key below, a duplicate index shows its box even with
            // CbNoMensaje set.
            MsgBox(llave, MsgButtons::Ok, MsgIcon::Exclamation, tituloVentana(PaLlave.titulo));
            log({llave, rdo});
            log({description, rdo});
            break;
        case dberr::NativeDuplicateKey:
            if (!CbNoMensaje) MsgBox(llave, MsgButtons::Ok, MsgIcon::Exclamation, tituloVentana(PaLlave.titulo));
            log({llave, rdo});
            break;
        case dberr::NativeLockTimeout:
        case dberr::NativeDeadlock:
        case dberr::NativeCanceled:
            // Another session held the rows (past the wait, in a deadlock, or the person stopped
            // the wait): what the user did stays as it is, to try again.
            ++esperasAgotadas_;
            if (!CbNoMensaje) MsgBox(description, MsgButtons::Ok, MsgIcon::Exclamation, tituloVentana());
            else CsError = description;
            log({description, rdo});
            break;
        case dberr::NativeRaised:
            // PostgreSQL sends the raised text alone: it is shown whole.
            MsgBox(description, MsgButtons::Ok, MsgIcon::Exclamation);
            log({description, 48, rdo});
            break;
        default:
            // With CbNoMensaje set, the text goes to CsError instead of a box.
            if (!CbNoMensaje) MsgBox(description);
            else CsError = description;
            log({description, rdo});
            break;
    }
    // Cleared so that the next statement's listado does not see this error; the 55006 case above
    // returns before reaching this line.
    Conexion().clearErrors();
}

void ClsAdo::connectionLost(const DbError& error) {
    const QString text = QStringLiteral("Se perdio la conexión con el servidor");
    QString cause = error.description;
    // Repeats until a reconnect succeeds or the user picks anything but Retry. Each failed
    // reconnect's description becomes the cause logged on the next round.
    for (;;) {
        log({text, QStringLiteral("Fatal"), QStringLiteral("ClsRdo_Error"), cause});
        // The program's log writer may be switched off: the operator's console still learns of it.
        qCritical("%s: %s", qUtf8Printable(text), qUtf8Printable(cause));
        platform::MsgBoxRequest box;
        box.text = text;
        box.buttons = MsgButtons::RetryCancel;
        box.icon = MsgIcon::Critical;
        box.title = tituloVentana();
        // Cancelar ends the program: the box says so before the user chooses.
        box.detail = QStringLiteral("Reintentar: conectar de nuevo con el servidor. Cancelar: el programa se "
                                    "cerrará y lo que no se haya guardado se perderá.");
        if (MsgBox(box) != platform::MsgAnswer::Retry) {
            platform::endProgram(kLostConnectionExitCode);
            return;
        }
        try {
            Conexion().reconnect();
            Conexion().clearErrors();
            return;
        } catch (const DbException& e) {
            cause = e.error().description;
        }
    }
}

ClsAdo& Acceso_Datos() {
    auto& ado = instance();
    // Made on first use; after resetAccesoDatos, the next call makes a fresh object with no
    // connection.
    if (!ado) ado = std::make_unique<ClsAdo>();
    return *ado;
}

void resetAccesoDatos() { instance().reset(); }

}  // namespace data
