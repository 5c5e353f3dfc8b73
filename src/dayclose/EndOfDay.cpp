#include "dayclose/EndOfDay.h"

#include "data/ClsAdo.h"
#include "data/ClsBitacora.h"
#include "data/SiteParameters.h"
#include "data/TerminalNames.h"
#include "dayclose/DayImport.h"
#include "dayclose/DayTables.h"
#include "dayclose/DayUtilities.h"
#include "dayclose/ReadAhead.h"
#include "dayclose/TerminalCommands.h"
#include "dayclose/TerminalLocations.h"
#include "dayclose/WorkDate.h"
#include "dayclose/frmFinDia.h"
#include "centraldb/DbConnection.h"
#include "centraldb/Transaction.h"
#include "platform/MessageBox.h"
#include "terminalfiles/ContentDigest.h"
#include "terminalfiles/Sqlite.h"
#include "platform/System.h"
#include "terminalfiles/TerminalFiles.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QSet>
#include <QSqlQuery>
#include <algorithm>
#include <future>
#include <optional>
#include <sys/stat.h>

namespace dayclose {

using centraldb::DbException;
using terminalfiles::FetchResult;
using platform::MsgAnswer;
using platform::MsgBox;
using platform::MsgButtons;
using platform::MsgIcon;

namespace {

// The advisory lock of the central database that one end of day holds while it runs.
constexpr qint64 kRunLock = 0x4b41564f46494e44;   // "KAVOFIND"
const QString kImported = QStringLiteral("IMPORTADO");
const QString kFinished = QStringLiteral("TERMINADO");
// The kinds of notice a run records (table Fin_Dia_Aviso).
const QString kOverwritten = QStringLiteral("SOBRESCRITO");
const QString kNotImported = QStringLiteral("NO_IMPORTADO");
// Why a terminal whose day was not imported is left stopped (the notice says more).
const QString kNotImportedWhy = QStringLiteral("no se importaron sus ventas (vea el aviso)");

// Ends the run with its message (the failure rule's last case).
struct RunFailure {
    QString message;
};
// The user answered Abort.
struct RunAborted {};

void log(const QVariantList& items) { data::Bitacora_Sistema().Manda_Log(items); }

QString shownDate(const QString& workDate) {
    return workDate.left(2) + u'/' + workDate.mid(2, 2) + u'/' + workDate.mid(4);
}

QString describe(const DayMeasures& m) {
    QStringList parts;
    for (int i = 0; i < int(std::size(kDayTables)); ++i) {
        QString part = QStringLiteral("%1 %2").arg(QLatin1String(kDayTables[i].name)).arg(m.rows[i]);
        if (kDayTables[i].summed) part += QStringLiteral(" (%1)").arg(m.sums[i]);
        parts << part;
    }
    parts << QStringLiteral("anulados %1").arg(m.cancelled);
    return parts.join(QStringLiteral(", "));
}

// A live file refused for its encoding: nothing of it read or written.
QString encodingMessage(const QString& terminal, const QString& file, const QString& encoding) {
    return QStringLiteral("La base de datos de la terminal %1 (%2) está en %3, y el fin de día solo lee y reemplaza bases "
                          "de datos en UTF-8: no se leyó ni se cambió nada de ella ni de sus archivos auxiliares y no se "
                          "perdió ninguna venta; la terminal las conserva. Para importarlas, su base de datos tiene que "
                          "convertirse a UTF-8 en la terminal; luego vuelva a ejecutar el fin de día.")
        .arg(terminal, file, encoding);
}

// The end of a run that left terminals stopped on their old database.
QString heldMessage(const QString& closed, const QStringList& held) {
    return QStringLiteral("El fin de día del %1 quedó cerrado para las demás terminales, pero estas terminales no se "
                          "atendieron y quedaron detenidas con su base de datos anterior (no se les avisó que continúen, "
                          "para que no vendan en un día ya cerrado):\r\n")
               .arg(shownDate(closed)) +
           held.join(QStringLiteral("\r\n")) +
           QStringLiteral("\r\nNo se perdió ninguna venta. Para atenderlas, vuelva a ejecutar el fin de día cuando la "
                          "terminal esté disponible: ese fin de día solo las atiende (recoge e importa sus ventas, les da "
                          "su base de datos nueva y les avisa que continúen), sin cerrar ningún día ni cambiar la fecha de "
                          "trabajo; el día se cierra al ejecutarlo otra vez.");
}

// What the file system tells of a live file and its side files (size, time of change): it changes
// with every write a terminal makes.
QList<qint64> fileStamp(const QString& path) {
    QList<qint64> stamp;
    for (const char* side : {"", "-wal", "-journal"}) {
        struct stat st {};
        if (::lstat(QFile::encodeName(path + QLatin1String(side)).constData(), &st) != 0) {
            stamp << -1 << 0 << 0;
            continue;
        }
        stamp << qint64(st.st_size) << qint64(st.st_mtim.tv_sec) << qint64(st.st_mtim.tv_nsec);
    }
    return stamp;
}

struct Terminal {
    int id = 0;
    QString name;
    QByteArray content;   // the fetched content's digest
    qint64 folio = 0;     // the next running number of its sold lines
};


class Run {
public:
    explicit Run(const EndOfDayOptions& options)
        : options_(options), central_(data::Acceso_Datos().Conexion()) {}

    void run() {
        busy_.emplace();
        progress_ = std::make_unique<frmFinDia>(QApplication::activeWindow());
        progress_->show();
        progress_->setPhase(QStringLiteral("Comenzando"));
        try {
            waitWithoutBound(true);
            if (!lock()) {
                waitWithoutBound(false);
                progress_.reset();
                busy_.reset();
                MsgBox(QStringLiteral("El fin de día ya se está ejecutando en otra estación; espere a que termine."),
                       MsgButtons::Ok, MsgIcon::Exclamation);
                return;
            }
            QSqlQuery state = central_.select(
                QStringLiteral("SELECT Dia_Cerrado,Fase FROM Fin_Dia WHERE ID_Fin_Dia=1"));
            const bool unfinished =
                state.next() && state.value(1).toString().compare(kImported, Qt::CaseInsensitive) == 0;
            // The day the user confirmed, closed by another station meanwhile: nothing else is closed.
            const QString due = unfinished ? state.value(0).toString().trimmed()
                                           : data::parameterText(QStringLiteral("FECHA_TRABAJO")).trimmed();
            if (!options_.day.isEmpty() && options_.day != due) {
                end();
                MsgBox(QStringLiteral("El fin de día del %1 ya lo ejecutó otra estación; no se cerró ningún otro día.")
                           .arg(parseWorkDate(options_.day) ? shownDate(options_.day) : options_.day),
                       MsgButtons::Ok, MsgIcon::Information);
                return;
            }
            if (unfinished) {
                const QString closed = due;
                MsgBox(QStringLiteral("El fin de día del %1 quedó sin terminar: ahora se termina (la base de datos "
                                      "de las terminales y el aviso de continuar), sin volver a avanzar la fecha de "
                                      "trabajo.")
                           .arg(shownDate(closed)),
                       MsgButtons::Ok, MsgIcon::Information);
                stopQueued_ = committed_ = true;
                closed_ = closed;
                finish(closed, true);
            } else if (!serveHeld()) {
                closeDay();
            }
        } catch (const RunAborted&) {
            const QString text = abortedMessage();
            end();
            MsgBox(text, MsgButtons::Ok, MsgIcon::Information);
        } catch (const RunFailure& f) {
            end();
            MsgBox(f.message);
        } catch (const DbException& e) {
            end();
            if (e.error().number == centraldb::dberr::ConnectionClosed) {
                // Whatever the answer to the lost connection, the run is over: the user learns where
                // it stopped before that question.
                MsgBox(unfinishedMessage(), MsgButtons::Ok, MsgIcon::Critical, QStringLiteral("Error fin día"));
                data::Acceso_Datos().Maneja_Error(e.error());
            } else {
                MsgBox(QString::number(e.error().number) + u' ' + e.error().description);
            }
        }
        end();
    }

private:
    // Where a run stopped by a lost connection left the day and the terminals.
    QString unfinishedMessage() const {
        QString state;
        if (releasing_)
            return QStringLiteral("El fin de día no terminó: se perdió la conexión con el servidor mientras se avisaba a "
                                  "las terminales que continúen; puede que el aviso se haya dado o que no.\r\nVuelva a "
                                  "ejecutar el fin de día: si pregunta por el día ya cerrado, lo termina; si pregunta por el "
                                  "día siguiente, el aviso se dio y el fin de día está terminado (responda No).");
        if (distributed_)
            state = QStringLiteral("Las ventas del día ya se importaron, la fecha de trabajo avanzó y las terminales tienen "
                                   "su base de datos nueva, pero quedaron detenidas: no se les pudo avisar que continúen.");
        else if (committing_ && !committed_)
            state = QStringLiteral("Se perdió mientras se confirmaba la importación: puede que las ventas del día se "
                                   "hayan importado y la fecha de trabajo haya avanzado, o que no; las terminales "
                                   "quedaron detenidas. Al volver a ejecutarlo, el fin de día averigua cuál fue y lo "
                                   "termina.");
        else if (committed_)
            state = QStringLiteral("Las ventas del día ya se importaron y la fecha de trabajo avanzó, pero las terminales "
                                   "quedaron detenidas y puede que no todas tengan su base de datos nueva.");
        else if (stopQueued_)
            state = QStringLiteral("No se importó nada y la fecha de trabajo no avanzó; las terminales quedaron "
                                   "detenidas (se les avisó que se detuvieran y aún no que continúen).");
        else
            state = QStringLiteral("No se importó nada y la fecha de trabajo no avanzó; las terminales no recibieron "
                                   "ningún aviso.");
        return QStringLiteral("El fin de día no terminó: se perdió la conexión con el servidor.\r\n") + state +
               QStringLiteral("\r\nVuelva a ejecutar el fin de día para terminarlo.");
    }

    // Where an Abort left the day and the terminals.
    QString abortedMessage() {
        QStringList stopped;
        try {
            QSqlQuery q = central_.select(
                committed_ ? QStringLiteral("SELECT Nombre_Terminal FROM Terminal WHERE Estado_Terminal='A' ORDER BY ID_Terminal")
                           : QStringLiteral("SELECT Nombre_Terminal FROM Fin_Dia_Pendiente ORDER BY ID_Terminal"));
            while (q.next()) stopped << q.value(0).toString();
        } catch (const DbException&) {
        }
        if (committed_)
            return QStringLiteral("Abortado. El fin de día del %1 quedó cerrado: sus ventas se importaron y la fecha de trabajo "
                                  "avanzó, pero no terminó: estas terminales quedaron detenidas (no se les avisó que "
                                  "continúen, y puede que no todas tengan su base de datos nueva): %2.\r\nNo se perdió "
                                  "ninguna venta. Vuelva a ejecutar el fin de día para terminarlo: da su base de datos nueva "
                                  "a las que les falte y les avisa que continúen, sin volver a avanzar la fecha de trabajo.")
                .arg(shownDate(closed_), stopped.join(QStringLiteral(", ")));
        if (servingHeld_)
            return QStringLiteral("Abortado. No se cerró ningún día ni cambió la fecha de trabajo; estas terminales siguen "
                                  "detenidas: %1.\r\nVuelva a ejecutar el fin de día para atenderlas.")
                .arg(stopped.join(QStringLiteral(", ")));
        return QStringLiteral("Abortado");
    }

    // The pointer back to the default, the progress window closed, the lock released.
    void end() {
        progress_.reset();
        busy_.reset();
        waitWithoutBound(false);
        if (!locked_) return;
        locked_ = false;
        try {
            central_.select(QStringLiteral("SELECT pg_advisory_unlock(?)"), {kRunLock});
        } catch (const DbException&) {
            // A lock of a lost session is already gone.
        }
    }

    // The run waits for the locks it needs as long as it takes (a window's statement waits a bounded
    // time, DbConnection::lockWaitMs): a session holding a table delays the day, never cuts it.
    // Set for the session, outside any transaction; back to the bound when the run ends.
    void waitWithoutBound(bool on) {
        if (on == unbounded_) return;
        unbounded_ = on;
        try {
            central_.execute(on ? QStringLiteral("SET lock_timeout = 0") : QStringLiteral("RESET lock_timeout"));
        } catch (const DbException&) {
            // A lost session: the next one has the bound of its own.
        }
    }

    bool lock() {
        QSqlQuery q = central_.select(QStringLiteral("SELECT pg_try_advisory_lock(?)"), {kRunLock});
        locked_ = q.next() && q.value(0).toBool();
        return locked_;
    }

    void reached(RunStep step) {
        if (options_.reached) options_.reached(step);
    }

    void closeDay() {
        progress_->setPhase(QStringLiteral("Vaciando la cola de comandos de las terminales"));
        data::ClsAdo& ado = data::Acceso_Datos();
        for (const char* table : {"TransaccionesXTerminal", "Transacciones", "Control_Paquetes"})
            ado.Borrar(nullptr, QString::fromLatin1(table), std::nullopt, QString(), false);
        reached(RunStep::QueueEmptied);

        QSqlQuery date = central_.select(QStringLiteral("SELECT Valor_Cad FROM Parametros WHERE ID_Parametro='FECHA_TRABAJO'"));
        if (!date.next()) throw RunFailure{data::missingParameterMessage(QStringLiteral("FECHA_TRABAJO"))};
        const QString closed = date.value(0).toString().trimmed();
        const std::optional<WorkDay> day = parseWorkDate(closed);
        if (!day)
            throw RunFailure{QStringLiteral("La fecha de trabajo (parámetro FECHA_TRABAJO) \"%1\" no es una fecha "
                                            "ddmmaaaa; el fin de día no continuó.")
                                 .arg(closed)};
        const QString next = formatWorkDate(nextWorkDay(*day));
        readLocations();

        progress_->setPhase(QStringLiteral("Avisando a las terminales que se detengan"));
        const Broadcast stop = Apaga_Terminales();
        if (!stop.ok)
            throw RunFailure{stop.message + QStringLiteral("\r\nNo se pudo avisar a las terminales que se detengan; el "
                                                           "fin de día no continuó.")};
        stopQueued_ = true;
        reached(RunStep::StopQueued);

        DayImport import(central_);
        QList<Terminal> collected;
        collect(import, collected);
        reached(RunStep::Collected);

        progress_->setPhase(QStringLiteral("Conciliando"));
        QMap<int, QString> names;
        for (const Terminal& t : std::as_const(collected)) names.insert(t.id, t.name);
        const QMap<int, DayMeasures> measures = import.recordMeasures(names);
        log({QStringLiteral("Fin de día "), closed, QStringLiteral(" base central: "),
             describe(import.centralMeasures(closed))});
        reached(RunStep::Measured);

        // The terminals of a conflict stay out.
        QSet<int> blocked;
        for (const DayConflict& c : import.conflicts(names)) {
            notImported_ << c.text;
            for (int id : c.terminals) blocked.insert(id);
        }
        for (const Terminal& t : std::as_const(collected)) {
            if (!blocked.contains(t.id)) continue;
            leave(t, kNotImportedWhy);
            // Numbers given again: the run that serves the terminal gives them new ones if told to.
            if (!numberClash(t).empty()) notImported_ << renumberAdvice(t.name);
        }

        progress_->setPhase(QStringLiteral("Importando las ventas del día"));
        QList<Terminal> importable;
        for (const Terminal& t : std::as_const(collected)) {
            if (blocked.contains(t.id)) continue;
            importable << t;
            log({QStringLiteral("Fin de día "), closed, QStringLiteral(" terminal "), t.name, QStringLiteral(": "),
                 describe(measures.value(t.id))});
        }
        QSet<int> imported;
        {
            centraldb::Transaction transaction(central_);
            imported = importAll(import, importable);
            if (central_.execute(QStringLiteral("UPDATE Parametros SET Valor_Cad=? WHERE ID_Parametro='FECHA_TRABAJO'"),
                                 {next}) != 1)
                throw RunFailure{data::missingParameterMessage(QStringLiteral("FECHA_TRABAJO"))};
            resetFolios(central_);
            recordState(closed, next, collected, imported);
            // What the run has to tell and the terminals it leaves stopped, with what they report.
            recordNotices();
            recordLeft(closed);
            central_.execute(QStringLiteral("DELETE FROM Fin_Dia_Pendiente WHERE ID_Terminal NOT IN (SELECT ID_Terminal "
                                            "FROM Terminal WHERE Estado_Terminal='A')"));
            reached(RunStep::Imported);
            // Lost inside the commit, the outcome is unknown until the next run reads Fin_Dia.
            committing_ = true;
            transaction.commit();
        }
        committed_ = true;
        closed_ = closed;
        log({QStringLiteral("Fin de día "), closed, QStringLiteral(" importado; fecha de trabajo "), next});
        reached(RunStep::Committed);

        finish(closed);
    }

    // The share root, the data folder and the terminal folder, checked before any terminal is
    // told to stop.
    void readLocations() {
        QString problem;
        locations_ = fileLocations(&problem);
        if (!locations_) throw RunFailure{problem};
    }

    void collect(DayImport& import, QList<Terminal>& collected) {
        progress_->setPhase(QStringLiteral("Recogiendo las bases de datos de las terminales"));
        QList<Terminal> active;
        QSqlQuery list = central_.select(QStringLiteral(
            "SELECT ID_Terminal,Nombre_Terminal FROM Terminal WHERE Estado_Terminal='A' ORDER BY ID_Terminal"));
        while (list.next()) active.append({list.value(0).toInt(), list.value(1).toString(), {}, 0});
        for (const Terminal& t : std::as_const(active)) names_.insert(t.id, t.name);
        // Each terminal's fetch and the reading of its copy go ahead of its turn, a few terminals at a
        // time; what they found is taken up in the terminals' order, as if each were done in its turn.
        std::vector<std::future<Gathered>> ahead(size_t(active.size()));
        auto gatherAhead = [&](int i) {
            if (i >= active.size() || !data::isValidTerminalName(active[i].name) || triedHeld_.contains(active[i].id)) return;
            const Terminal& t = active[i];
            ahead[size_t(i)] = std::async(std::launch::async, gather, locations_->liveFile(t.name),
                                          locations_->fetchedFile(t.name), options_.retry.waitMs, t.id, t.name);
        };
        for (int i = 0; i < kGatheredAhead; ++i) gatherAhead(i);
        qint64 rows = 0;
        for (int i = 0; i < active.size(); ++i) {
            gatherAhead(i + kGatheredAhead);
            Terminal& t = active[i];
            progress_->setTerminals(i, int(active.size()));
            progress_->setTerminal(t.name);
            if (triedHeld_.contains(t.id)) {   // left stopped, and tried already by this run
                leave(t, triedHeld_.value(t.id));
                continue;
            }
            if (!data::isValidTerminalName(t.name)) {
                notImported_ << data::invalidTerminalNameMessage(t.name);
                leave(t, kNotImportedWhy);
                continue;
            }
            // A file fetched ahead is taken; anything else is tried again in its turn (the user may
            // have mended a share since, while answering about an earlier terminal).
            Gathered g = ahead[size_t(i)].get();
            const bool early = g.fetched.status == FetchResult::Status::Fetched;
            if (fetch(t, true, early ? &g.fetched : nullptr)) {
                CopyRead read = early ? std::move(*g.read) : readCopy(locations_->fetchedFile(t.name), t.id, t.name);
                if (stage(import, t, read, rows))
                    collected << t;
                else
                    leave(t, kNotImportedWhy);
            }
        }
        progress_->setTerminals(int(active.size()), int(active.size()));
    }

    // Stages what was read of a fetched copy; false (reported) when it cannot be imported.
    bool stage(DayImport& import, Terminal& t, CopyRead& read, qint64& rows) {
        QString problem = read.problem;
        qint64 staged = 0;
        if (problem.isEmpty())
            problem = import.stage(std::move(*read.tables), t.id, [&](qint64 n) {
                staged = n;
                progress_->setRows(rows + n);
            });
        if (problem.isEmpty()) problem = read.folioProblem;
        if (problem.isEmpty() && read.content.isEmpty())
            problem = QStringLiteral("La base de datos de la terminal %1 no se puede leer: no se pudo leer su contenido")
                          .arg(t.name);
        if (!problem.isEmpty()) {
            notImported_ << problem;
            return false;
        }
        t.folio = read.folio;
        t.content = read.content;
        rows += staged;
        return true;
    }

    // The terminal's live file into its fetched copy; false when the terminal is left out (left
    // unserved with why, but for a terminal without a database).
    // `firstTry`: the first try's result, when it was made already.
    bool fetch(Terminal& t, bool first, const FetchResult* firstTry = nullptr) {
        const terminalfiles::FileLocation live = locations_->liveFile(t.name);
        const terminalfiles::FileLocation copy = locations_->fetchedFile(t.name);
        for (int attempt = 1;;) {
            const FetchResult f = firstTry ? *firstTry : terminalfiles::fetchFile(live, copy, options_.retry.waitMs, false);
            firstTry = nullptr;
            if (f.status == FetchResult::Status::Fetched) {
                if (options_.fetched) options_.fetched(t.name);
                return true;
            }
            if (f.status == FetchResult::Status::NoFile) {   // a terminal without a database
                if (!first) leave(t, QStringLiteral("su base de datos ya no está en su carpeta"));
                return false;
            }
            if (f.status == FetchResult::Status::Unreadable) {
                notImported_ << QStringLiteral("La base de datos de la terminal %1 no se puede leer: no es una base de "
                                               "datos legible (%2)")
                                    .arg(t.name, f.outcome.description);
                leave(t, kNotImportedWhy);
                return false;
            }
            if (f.status == FetchResult::Status::Refused) {
                notImported_ << encodingMessage(t.name, live.path(), f.encoding);
                leave(t, QStringLiteral("su base de datos %1 está en %2 (no en UTF-8); no se leyó ni se cambió nada de "
                                        "ella")
                             .arg(live.path(), f.encoding));
                return false;
            }
            if (f.outcome.failure == terminalfiles::FileFailure::InUse) {
                // Each try has waited for the lock as long as the policy says.
                if (attempt++ < options_.retry.attempts) {
                    progress_->refresh();
                    continue;
                }
                MsgBox(QStringLiteral("La terminal ") + t.name + QStringLiteral(" no se cerro"), MsgButtons::Ok,
                       MsgIcon::Critical);
                leave(t, QStringLiteral("su base de datos siguió en uso y no se pudo recoger"));
                return false;
            }
            // The data folder full: nothing more can be fetched; the next run finishes.
            if (f.outcome.diskFull) throw RunFailure{diskFullMessage(locations_->data)};
            QString text = QStringLiteral("Falla de comunicación con ") + t.name;
            if (f.outcome.link) text += QStringLiteral("\r\n") + f.outcome.description;
            const MsgAnswer answer = MsgBox(text, MsgButtons::AbortRetryIgnore, MsgIcon::Exclamation);
            if (answer == MsgAnswer::Abort) throw RunAborted{};
            if (answer != MsgAnswer::Retry) {
                leave(t, QStringLiteral("no se pudo llegar a su base de datos desde esta estación (%1)")
                             .arg(f.outcome.description));
                return false;
            }
            attempt = 1;
        }
    }

    // The terminals' rows, each terminal all or nothing: all at once, or, when the central
    // database refuses a row, each terminal on its own so that only the terminal with that row
    // stays out (reported). The terminals imported.
    QSet<int> importAll(DayImport& import, const QList<Terminal>& terminals) {
        QSet<int> imported;
        if (terminals.isEmpty()) return imported;
        auto progress = [this](qint64 rows) { progress_->setRows(rows); };
        QList<int> ids;
        for (const Terminal& t : terminals) ids << t.id;
        const QString all = QStringLiteral("fin_dia_todas");
        central_.savepoint(all);
        try {
            QList<std::pair<int, QString>> overwritten;
            const qint64 rows = import.importTerminals(ids, nullptr, progress, &overwritten);
            central_.releaseSavepoint(all);
            overwritten_ << overwritten;
            log({QStringLiteral("Fin de día: filas escritas "), rows});
            return QSet<int>(ids.cbegin(), ids.cend());
        } catch (const DbException& e) {
            if (e.error().number == centraldb::dberr::ConnectionClosed) throw;
            central_.rollbackToSavepoint(all);
        }
        const QString one = QStringLiteral("fin_dia_terminal");
        for (const Terminal& t : terminals) {
            progress_->setTerminal(t.name);
            central_.savepoint(one);
            DayImport::Refusal refusal;
            try {
                QList<std::pair<int, QString>> overwritten;
                import.importTerminals({t.id}, &refusal, progress, &overwritten);
                central_.releaseSavepoint(one);
                imported.insert(t.id);
                overwritten_ << overwritten;
            } catch (const DbException& e) {
                if (e.error().number == centraldb::dberr::ConnectionClosed) throw;
                central_.rollbackToSavepoint(one);
                notImported_ << QStringLiteral("La base central no aceptó de la terminal %1 el registro de %2 (%3): %4")
                                    .arg(t.name, refusal.table, refusal.key, refusal.reason);
                leave(t, kNotImportedWhy);
            }
        }
        return imported;
    }

    void recordState(const QString& closed, const QString& next, const QList<Terminal>& collected,
                     const QSet<int>& imported) {
        central_.execute(QStringLiteral("INSERT INTO Fin_Dia (ID_Fin_Dia,Dia_Cerrado,Fecha_Trabajo,Fase,Inicio,Fin) "
                                        "VALUES (1,?,?,?,LOCALTIMESTAMP,NULL) ON CONFLICT (ID_Fin_Dia) DO UPDATE SET "
                                        "Dia_Cerrado=EXCLUDED.Dia_Cerrado,Fecha_Trabajo=EXCLUDED.Fecha_Trabajo,"
                                        "Fase=EXCLUDED.Fase,Inicio=EXCLUDED.Inicio,Fin=NULL"),
                         {closed, next, kImported});
        central_.execute(QStringLiteral("DELETE FROM Fin_Dia_Terminal"));
        for (const Terminal& t : collected) {
            central_.execute(QStringLiteral("INSERT INTO Fin_Dia_Terminal (ID_Terminal,Nombre_Terminal,Importada,Servida,"
                                            "Contenido,Siguiente_Renglon) VALUES (?,?,?,0,?,?)"),
                             {t.id, t.name, imported.contains(t.id) ? 1 : 0, QString::fromLatin1(t.content), t.folio});
        }
    }

    // The terminal stays stopped on its old database: why, for the run's end and the next run.
    void leave(const Terminal& t, const QString& why) {
        if (!left_.contains(t.id)) left_.insert(t.id, {t.name, why});
    }

    // The notices of the run, recorded in the transaction of what they report.
    void recordNotices() {
        for (const auto& [id, row] : std::as_const(overwritten_))
            central_.execute(QStringLiteral("INSERT INTO Fin_Dia_Aviso (Clase,Texto) VALUES (?,?)"),
                             {kOverwritten, names_.value(id, QString::number(id)) + QStringLiteral(": ") + row});
        for (const QString& text : std::as_const(notImported_))
            central_.execute(QStringLiteral("INSERT INTO Fin_Dia_Aviso (Clase,Texto) VALUES (?,?)"), {kNotImported, text});
        overwritten_.clear();
        notImported_.clear();
    }

    // The terminals left stopped, recorded with the day their file sold on (kept from an earlier run
    // that left them) and why.
    void recordLeft(const QString& closed) {
        for (auto it = left_.cbegin(); it != left_.cend(); ++it)
            central_.execute(QStringLiteral("INSERT INTO Fin_Dia_Pendiente (ID_Terminal,Nombre_Terminal,Dia_Cerrado,Motivo) "
                                            "VALUES (?,?,?,?) ON CONFLICT (ID_Terminal) DO UPDATE SET "
                                            "Nombre_Terminal=EXCLUDED.Nombre_Terminal,Motivo=EXCLUDED.Motivo"),
                             {it.key(), it->first, closed, it->second});
        left_.clear();
    }

    // A terminal collected on its own, after the day's import: one whose live file changed after it
    // was collected (`changed`: first waited for until its file is quiet), or one an earlier run left
    // stopped. Collected, staged and imported in its own transaction (its rows the way a file
    // imported before comes: a central correction or deletion of a row it left alone stays), with
    // the next numbers moved past its rows and what the distribution needs of it recorded. A day
    // refused because order or payment numbers of it stand centrally for sales of another day is
    // imported with new numbers when the user says so. Nothing when it cannot be (left stopped,
    // with why).
    std::optional<ServedTerminal> collectOne(int id, const QString& name, const QString& mark, QString& why,
                                             bool changed) {
        progress_->setPhase(QStringLiteral("Recogiendo de nuevo la base de datos de ") + name);
        Terminal t{id, name, {}, 0};
        auto notLeft = [&](const QString& reason) -> std::optional<ServedTerminal> {
            why = left_.contains(t.id) ? left_.value(t.id).second : reason;
            left_.remove(t.id);
            // The notices are recorded at once; the terminal left, with the run's end.
            centraldb::Transaction transaction(central_);
            recordNotices();
            transaction.commit();
            return std::nullopt;
        };
        if (changed && !waitQuiet(locations_->liveFile(t.name)))
            return notLeft(QStringLiteral("su base de datos siguió cambiando después de recogerse (la terminal siguió "
                                          "escribiendo %1 segundos después de que se le avisó que se detuviera); no se "
                                          "reemplazó")
                               .arg(kQuietBoundMs / 1000));
        for (bool renumbered = false;;) {
            if (!fetch(t, false)) return notLeft(kNotImportedWhy);
            DayImport import(central_);
            CopyRead read = readCopy(locations_->fetchedFile(t.name), t.id, t.name);
            qint64 rows = 0;
            if (!stage(import, t, read, rows)) return notLeft(kNotImportedWhy);
            QList<DayConflict> conflicts = import.conflicts({{t.id, t.name}});
            if (!conflicts.isEmpty()) {
                const NumberClash clash = numberClash(t);
                if (!renumbered && !clash.empty() && askRenumber(t, clash)) {
                    const QString problem = renumber(t, clash);
                    if (problem.isEmpty()) {
                        renumbered = true;
                        continue;
                    }
                    notImported_ << problem;
                    return notLeft(kNotImportedWhy);
                }
                for (const DayConflict& c : std::as_const(conflicts)) notImported_ << c.text;
                if (!clash.empty()) notImported_ << renumberAdvice(t.name);
                return notLeft(kNotImportedWhy);
            }
            centraldb::Transaction transaction(central_);
            DayImport::Refusal refusal;
            try {
                import.importTerminals({t.id}, &refusal, {}, &overwritten_);
            } catch (const DbException& e) {
                if (e.error().number == centraldb::dberr::ConnectionClosed) throw;
                transaction.rollback();
                overwritten_.clear();
                notImported_ << QStringLiteral("La base central no aceptó de la terminal %1 el registro de %2 (%3): %4")
                                    .arg(t.name, refusal.table, refusal.key, refusal.reason);
                return notLeft(kNotImportedWhy);
            }
            // The next numbers past what came in (the terminals' files take them as each is prepared).
            resetFolios(central_);
            central_.execute(QStringLiteral("UPDATE Fin_Dia_Terminal SET Contenido=?,Contenido_Nuevo=NULL,"
                                            "Siguiente_Renglon=? WHERE ID_Terminal=?"),
                             {QString::fromLatin1(t.content), t.folio, t.id});
            recordNotices();
            transaction.commit();
            break;
        }
        log({QStringLiteral("Fin de día: terminal recogida e importada de nuevo "), t.name});
        ServedTerminal again;
        again.id = t.id;
        again.fetched = t.content;
        again.folio = t.folio;
        again.run = mark;
        return again;
    }

    // Waits while the terminal's live file (or a side file of it) is still being written: done once it
    // stayed as it was for a while (kQuietFirstMs, the pause doubling with each change seen, up to
    // kQuietLongestMs); false when it was still changing after kQuietBoundMs. A file last written
    // longer ago than the first pause costs nothing.
    bool waitQuiet(const terminalfiles::FileLocation& live) {
        QList<qint64> last = fileStamp(live.path());
        qint64 newest = 0;
        for (int i = 0; i + 2 < last.size(); i += 3)
            if (last[i] >= 0) newest = std::max(newest, last[i + 1] * 1000 + last[i + 2] / 1000000);
        if (QDateTime::currentMSecsSinceEpoch() - newest >= kQuietFirstMs) return true;
        QElapsedTimer clock;
        clock.start();
        qint64 changed = 0;   // when it was last seen changing
        int pause = kQuietFirstMs;
        while (clock.elapsed() < kQuietBoundMs) {
            progress_->refresh();
            QThread::msleep(20);
            const QList<qint64> now = fileStamp(live.path());
            if (now != last) {
                last = now;
                changed = clock.elapsed();
                pause = std::min(pause * 2, kQuietLongestMs);
            } else if (clock.elapsed() - changed >= pause) {
                return true;
            }
        }
        return false;
    }

    // Order and payment numbers of a terminal's fetched copy that stand centrally for other sales of
    // another day (old number -> new one, below every number given out).
    struct NumberClash {
        QMap<qint64, qint64> orders;
        QMap<qint64, qint64> payments;
        QString first;   // the first clash, told
        bool empty() const { return orders.isEmpty() && payments.isEmpty(); }
    };

    NumberClash numberClash(const Terminal& t) {
        NumberClash clash;
        terminalfiles::Sqlite copy;
        if (!openFetchedCopy(copy, locations_->fetchedFile(t.name), t.name).isEmpty()) return clash;
        QStringList orderIds, orderDays, orderOpened, payIds, payOrders, payBills;
        // An element of an array's text form: NULL, or the text quoted (only digits, dates and times
        // are compared; a quote or backslash inside cannot match them anyway).
        auto element = [](const terminalfiles::SqliteStatement& row, int column) {
            if (row.isNull(column)) return QStringLiteral("NULL");
            return QStringLiteral("\"%1\"").arg(row.text(column).trimmed().remove(u'"').remove(u'\\'));
        };
        qint64 lowest = 0;
        copy.each(QStringLiteral("SELECT ID_Comanda,Fecha_Trabajo,Fecha_Apertura FROM Comanda WHERE "
                                 "typeof(ID_Comanda)='integer'"),
                  {}, [&](const terminalfiles::SqliteStatement& row) {
                      orderIds << QString::number(row.integer(0));
                      orderDays << element(row, 1);
                      orderOpened << element(row, 2);
                      lowest = std::min(lowest, row.integer(0));
                      return true;
                  });
        // Another sale: another work date, and not opened at the same instant (the same sale whose work
        // date was changed centrally stays refused).
        QSqlQuery orders = central_.select(
            QStringLiteral("SELECT t.id,t.dia,c.Fecha_Trabajo FROM unnest(?::integer[],?::text[],?::text[]) AS "
                           "t(id,dia,apertura) JOIN Comanda c ON c.ID_Comanda=t.id WHERE btrim(c.Fecha_Trabajo::text) IS "
                           "DISTINCT FROM t.dia AND (c.Fecha_Apertura IS NULL OR t.apertura IS NULL OR "
                           "to_char(c.Fecha_Apertura,'YYYY-MM-DD HH24:MI:SS')<>left(replace(t.apertura,'T',' '),19)) "
                           "ORDER BY t.id"),
            {u'{' + orderIds.join(u',') + u'}', u'{' + orderDays.join(u',') + u'}', u'{' + orderOpened.join(u',') + u'}'});
        qint64 next = std::min(lowest, lowestCentral(QStringLiteral("Comanda"), QStringLiteral("ID_Comanda"))) - 1;
        while (orders.next()) {
            if (clash.first.isEmpty())
                clash.first = QStringLiteral("la comanda %1 del %2, que en la base central es del %3")
                                  .arg(orders.value(0).toString(), shownDate(orders.value(1).toString()),
                                       shownDate(orders.value(2).toString().trimmed()));
            clash.orders.insert(orders.value(0).toLongLong(), next--);
        }
        lowest = 0;
        copy.each(QStringLiteral("SELECT ID_Pago,ID_comanda,Num_Cuenta FROM Pago WHERE typeof(ID_Pago)='integer'"), {},
                  [&](const terminalfiles::SqliteStatement& row) {
                      payIds << QString::number(row.integer(0));
                      const qint64 order = row.integer(1);
                      payOrders << (row.isNull(1) ? QStringLiteral("NULL")
                                                  : QString::number(clash.orders.value(order, order)));
                      payBills << (row.isNull(2) ? QStringLiteral("NULL") : QString::number(row.integer(2)));
                      lowest = std::min(lowest, row.integer(0));
                      return true;
                  });
        QSqlQuery payments = central_.select(
            QStringLiteral("SELECT t.id FROM unnest(?::integer[],?::integer[],?::integer[]) AS t(id,comanda,cuenta) JOIN "
                           "Pago p ON p.ID_Pago=t.id WHERE (p.ID_comanda,p.Num_Cuenta) IS DISTINCT FROM (t.comanda,t.cuenta) "
                           "ORDER BY t.id"),
            {u'{' + payIds.join(u',') + u'}', u'{' + payOrders.join(u',') + u'}', u'{' + payBills.join(u',') + u'}'});
        next = std::min(lowest, lowestCentral(QStringLiteral("Pago"), QStringLiteral("ID_Pago"))) - 1;
        while (payments.next()) {
            if (clash.first.isEmpty())
                clash.first = QStringLiteral("el pago %1, que en la base central es de otra cuenta").arg(payments.value(0).toString());
            clash.payments.insert(payments.value(0).toLongLong(), next--);
        }
        return clash;
    }

    qint64 lowestCentral(const QString& table, const QString& key) {
        QSqlQuery q = central_.select(QStringLiteral("SELECT COALESCE(MIN(%2),0) FROM %1").arg(table, key));
        return q.next() ? std::min<qint64>(0, q.value(0).toLongLong()) : 0;
    }

    bool askRenumber(const Terminal& t, const NumberClash& clash) {
        return MsgBox(QStringLiteral("La terminal %1 trae %2 comandas y %3 pagos con números que en la base central ya son "
                                     "de otras ventas (%4): son ventas distintas, que la terminal hizo con números ya "
                                     "dados.\r\n¿Desea darles números nuevos en la terminal (negativos, que las terminales "
                                     "nunca dan) e importarlas? No se pierde ni se duplica ninguna venta. Si responde No, la "
                                     "terminal queda detenida sin importar sus ventas.")
                          .arg(t.name)
                          .arg(clash.orders.size())
                          .arg(clash.payments.size())
                          .arg(clash.first),
                      MsgButtons::YesNo, MsgIcon::Question, QStringLiteral("Fin día"), 1) == MsgAnswer::Yes;
    }

    static QString renumberAdvice(const QString& name) {
        return QStringLiteral("La terminal %1 trae comandas o pagos con números que en la base central ya son de otras "
                              "ventas: para importarlas, vuelva a ejecutar el fin de día y responda Sí cuando pregunte si "
                              "les da números nuevos.")
            .arg(name);
    }

    // The clashing orders and payments get their new numbers in the fetched copy (every table of it
    // that names them), which then becomes the live file's content, only while the live file is
    // still what was fetched; "" or why not.
    QString renumber(const Terminal& t, const NumberClash& clash) {
        const terminalfiles::FileLocation copyAt = locations_->fetchedFile(t.name);
        terminalfiles::Sqlite copy;
        auto failed = [&] {
            return QStringLiteral("No se pudieron dar números nuevos a las ventas de la terminal %1: no se pudo escribir su "
                                  "copia en la carpeta de datos de esta estación (%2)")
                .arg(t.name, copyAt.path());
        };
        if (!copy.open(copyAt.path(), terminalfiles::Sqlite::ReadWrite | terminalfiles::Sqlite::FollowLinks, options_.retry.waitMs))
            return failed();
        QStringList tables;
        if (const std::optional<QStringList> names =
                copy.texts(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table'")))
            tables = *names;
        {
            terminalfiles::SqliteTransaction write(copy);
            if (!write.ok()) return failed();
            for (const QString& table : std::as_const(tables)) {
                QStringList columns;
                copy.each(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table},
                          [&](const terminalfiles::SqliteStatement& row) {
                              columns << row.text(0);
                              return true;
                          });
                const std::pair<QString, const QMap<qint64, qint64>*> changes[] = {
                    {QStringLiteral("ID_Comanda"), &clash.orders}, {QStringLiteral("ID_Pago"), &clash.payments}};
                for (const auto& [key, map] : changes) {
                    const auto column = std::find_if(columns.cbegin(), columns.cend(), [&](const QString& c) {
                        return c.compare(key, Qt::CaseInsensitive) == 0;
                    });
                    if (column == columns.cend()) continue;
                    for (auto it = map->cbegin(); it != map->cend(); ++it)
                        if (!copy.exec(QStringLiteral("UPDATE %1 SET %2=? WHERE %2=?")
                                           .arg(terminalfiles::quoted(table), terminalfiles::quoted(*column)),
                                       {it.value(), it.key()}))
                            return failed();
                }
            }
            if (!write.commit()) return failed();
        }
        copy.close();
        terminalfiles::LiveFileState state;
        state.fetched = t.content;
        const terminalfiles::ReplaceResult r =
            terminalfiles::replaceLiveFile(copyAt.path(), locations_->liveFile(t.name), state, {}, options_.retry.waitMs);
        if (r.status == terminalfiles::ReplaceResult::Status::Replaced) {
            log({QStringLiteral("Fin de día: números nuevos a las ventas de la terminal "), t.name});
            return {};
        }
        return QStringLiteral("No se pudieron dar números nuevos a las ventas de la terminal %1: %2")
            .arg(t.name, r.status == terminalfiles::ReplaceResult::Status::Changed
                             ? QStringLiteral("su base de datos cambió mientras tanto")
                             : r.outcome.description);
    }

    // The notices recorded by the run (or by the run it finishes), shown before it ends.
    void showNotices() {
        QStringList overwritten, notImported;
        QSqlQuery q = central_.select(QStringLiteral("SELECT Clase,Texto FROM Fin_Dia_Aviso ORDER BY ID_Aviso"));
        while (q.next())
            (q.value(0).toString().compare(kOverwritten, Qt::CaseInsensitive) == 0 ? overwritten : notImported)
                << q.value(1).toString();
        if (!overwritten.isEmpty())
            MsgBox(QStringLiteral("Estos registros se corrigieron en la base central y la terminal también los cambió "
                                  "después; quedaron como los trae la terminal:\r\n") +
                       overwritten.join(QStringLiteral("\r\n")),
                   MsgButtons::Ok, MsgIcon::Exclamation, QStringLiteral("Fin día"));
        if (!notImported.isEmpty())
            MsgBox(QStringLiteral("No se importaron las ventas de estas terminales; no se perdió ninguna: cada terminal las "
                                  "conserva en su base de datos y quedó detenida. Se importan al volver a ejecutar el fin "
                                  "de día, una vez corregido lo que dice su renglón:") +
                       QStringLiteral("\r\n") + notImported.join(QStringLiteral("\r\n")),
                   MsgButtons::Ok, MsgIcon::Critical, QStringLiteral("Error fin día"));
    }

    // The next order and payment numbers, past every central row: each terminal's database takes
    // them as it is prepared, so sales imported since the day's import (collected again, or of a
    // terminal left stopped) count.
    QList<std::pair<QString, qint64>> nextNumbers() {
        QSqlQuery q = central_.select(QStringLiteral(
            "SELECT (SELECT COALESCE(MAX(ID_Comanda),0)+1 FROM Comanda),(SELECT COALESCE(MAX(ID_Pago),0)+1 FROM Pago)"));
        if (!q.next()) return {};
        return {{QStringLiteral("FOLIOCOMANDA"), q.value(0).toLongLong()}, {QStringLiteral("FOLIOPAGO"), q.value(1).toLongLong()}};
    }

    // The terminal database built and given to the terminals to serve (one whose file changed since
    // it was collected is collected and imported again first), with the messages of what went
    // wrong; a terminal it was to serve and did not is left stopped. `pending`: a served terminal
    // stays recorded as left stopped until its "!ON" is queued (a run serving terminals left stopped).
    void distribute(const QList<ServedTerminal>& served, const QString& mark, bool pending,
                    const std::function<void(const TerminalDelivery&)>& onServed) {
        progress_->setPhase(QStringLiteral("Preparando y enviando la base de datos de las terminales"));
        int done = 0;
        DistributionHooks hooks;
        hooks.delivered = [&](const TerminalDelivery& d) {
            progress_->setTerminal(d.name);
            progress_->setTerminals(++done, int(served.size()));
            try {
                centraldb::Transaction transaction(central_);
                DayImport::forgetImported(central_, d.id);
                central_.execute(QStringLiteral("UPDATE Fin_Dia_Terminal SET Servida=1 WHERE ID_Terminal=?"), {d.id});
                if (!pending) central_.execute(QStringLiteral("DELETE FROM Fin_Dia_Pendiente WHERE ID_Terminal=?"), {d.id});
                transaction.commit();
            } catch (const DbException& e) {
                if (e.error().number == centraldb::dberr::ConnectionClosed) throw;
                // Not recorded: a resumed run knows the new content by the digest recorded before it.
                log({QStringLiteral("Fin de día: no se registró la terminal servida "), d.name, e.error().description});
            }
            onServed(d);
            if (done == 1) reached(RunStep::Served);
        };
        // Recorded before the live file is written, so that a run stopped after the replace's commit
        // is resumed knowing the new content as its own.
        if (!pending)
            hooks.recording = [&](const TerminalDelivery& d, const QByteArray& fresh) {
                central_.execute(QStringLiteral("UPDATE Fin_Dia_Terminal SET Contenido_Nuevo=? WHERE ID_Terminal=?"),
                                 {QString::fromLatin1(fresh), d.id});
            };
        hooks.collectAgain = [&](const TerminalDelivery& d, QString& why) { return collectOne(d.id, d.name, mark, why, true); };
        hooks.numbers = [this] { return nextNumbers(); };
        if (options_.replacing)
            hooks.replacing = [&](const TerminalDelivery& d, terminalfiles::ReplaceStep step) { options_.replacing(d.name, step); };
        const BuildReport report = buildAndDistribute(served, options_.retry, hooks);
        for (const QString& name : report.notClosed())
            MsgBox(QStringLiteral("La terminal ") + name + QStringLiteral(" no se cerro"), MsgButtons::Ok, MsgIcon::Critical);
        if (!report.ok())
            throw RunFailure{report.dbError.isError()
                                 ? QString::number(report.dbError.number) + u' ' + report.dbError.description
                                 : report.failure};
        distributed_ = true;
        reached(RunStep::Distributed);

        if (!report.foliosExhausted().isEmpty())
            MsgBox(QStringLiteral("Estas terminales ya no tienen números de renglón vendido válidos (su siguiente número "
                                  "pasa de %1, o con su número de terminal delante pasa de %2); sus renglones nuevos "
                                  "pueden coincidir con los de otra terminal:")
                           .arg(kLastSoldLineFolio)
                           .arg(kLastSoldLineKey) +
                       QStringLiteral("\r\n") + report.foliosExhausted().join(QStringLiteral("\r\n")),
                   MsgButtons::Ok, MsgIcon::Critical, QStringLiteral("Error fin día"));
        const QString sErroresComunicacion = report.communicationErrors();
        if (!sErroresComunicacion.isEmpty())
            MsgBox(QStringLiteral("Error de comunicación con terminales:") + sErroresComunicacion, MsgButtons::Ok,
                   MsgIcon::Critical, QStringLiteral("Error fin día"));
        // A terminal this run was to serve and did not stays stopped on its old database.
        QSet<int> servable;
        for (const ServedTerminal& t : served) servable.insert(t.id);
        for (const TerminalDelivery& d : report.deliveries)
            if (servable.contains(d.id) && d.result != TerminalDelivery::Result::Served)
                leave({d.id, d.name, {}, 0}, d.description);
        showNotices();
    }

    // The terminals an earlier run left stopped, of the active ones: id -> name, the day its file sold on.
    QMap<int, std::pair<QString, QString>> heldTerminals(const QString& notOf = QString()) {
        QMap<int, std::pair<QString, QString>> out;
        QSqlQuery held = central_.select(
            QStringLiteral("SELECT p.ID_Terminal,p.Nombre_Terminal,p.Dia_Cerrado FROM Fin_Dia_Pendiente p JOIN Terminal t "
                           "USING (ID_Terminal) WHERE t.Estado_Terminal='A' AND p.Dia_Cerrado<>? ORDER BY p.ID_Terminal"),
            {notOf.isEmpty() ? QStringLiteral("-") : notOf});
        while (held.next())
            out.insert(held.value(0).toInt(), {held.value(1).toString(), held.value(2).toString().trimmed()});
        return out;
    }

    // Each terminal left stopped that this station reaches is collected now, alone: what is new of it
    // imported into the day it sold on.
    QList<ServedTerminal> collectHeld(const QMap<int, std::pair<QString, QString>>& held, const QString& mark,
                                      const QSet<int>& skip) {
        QList<ServedTerminal> out;
        for (auto it = held.cbegin(); it != held.cend(); ++it) {
            if (skip.contains(it.key())) continue;
            progress_->setTerminal(it->first);
            QString why;
            if (!data::isValidTerminalName(it->first)) {
                why = data::invalidTerminalNameMessage(it->first);
            } else if (std::optional<ServedTerminal> t = collectOne(it.key(), it->first, mark, why, false)) {
                out << *t;
                continue;
            }
            triedHeld_.insert(it.key(), why);
            leave({it.key(), it->first, {}, 0}, why);
        }
        return out;
    }

    // A run that finds terminals left stopped by an earlier run serves those it can reach first and
    // alone: collects them, imports what is new of them (to the day they sold on), gives them the
    // current work day's database and "!ON", and ends, closing no day. False when it could serve none
    // of them: the run goes on to close the day for the others.
    bool serveHeld() {
        const QMap<int, std::pair<QString, QString>> held = heldTerminals();
        if (held.isEmpty()) return false;
        const QString workDate = data::parameterText(QStringLiteral("FECHA_TRABAJO")).trimmed();
        readLocations();
        servingHeld_ = true;
        for (auto it = held.cbegin(); it != held.cend(); ++it) names_.insert(it.key(), it->first);
        // The run, as the new databases name it: never taken for the run of a day's close.
        const QString mark = QStringLiteral("%1 atendidas %2")
                                 .arg(workDate, QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
        progress_->setPhase(QStringLiteral("Recogiendo las terminales detenidas"));
        const QList<ServedTerminal> served = collectHeld(held, mark, {});
        if (served.isEmpty()) {
            QStringList named;
            for (auto it = triedHeld_.cbegin(); it != triedHeld_.cend(); ++it)
                named << held.value(it.key()).first + QStringLiteral(": ") + it.value();
            servingHeld_ = false;
            left_.clear();
            MsgBox(QStringLiteral("No se pudo atender ninguna de las terminales detenidas en un fin de día anterior; "
                                  "siguen detenidas:\r\n") +
                       named.join(QStringLiteral("\r\n")) +
                       QStringLiteral("\r\nEl fin de día sigue y cierra el día %1 para las demás terminales.")
                           .arg(shownDate(workDate)),
                   MsgButtons::Ok, MsgIcon::Exclamation, QStringLiteral("Fin día"));
            return false;
        }
        QStringList servedHeld;
        QList<int> ids;
        distribute(served, mark, true, [&](const TerminalDelivery& d) {
            ids << d.id;
            servedHeld << QStringLiteral("%1 (ventas del %2)").arg(d.name, shownDate(held.value(d.id).second));
        });
        busy_.reset();
        progress_->setPhase(QStringLiteral("Avisando a las terminales que continúen"));
        // "!ON" for those served, committed together with their leaving the terminals left stopped.
        QStringList still;
        const Broadcast start = Enciende_Terminales(ids, [&](centraldb::DbConnection& c) {
            for (int id : std::as_const(ids)) c.execute(QStringLiteral("DELETE FROM Fin_Dia_Pendiente WHERE ID_Terminal=?"), {id});
            for (auto it = left_.cbegin(); it != left_.cend(); ++it)
                c.execute(QStringLiteral("UPDATE Fin_Dia_Pendiente SET Motivo=? WHERE ID_Terminal=?"), {it->second, it.key()});
            c.execute(QStringLiteral("DELETE FROM Fin_Dia_Aviso"));
            QSqlQuery q = c.select(QStringLiteral("SELECT Nombre_Terminal,Motivo FROM Fin_Dia_Pendiente ORDER BY ID_Terminal"));
            while (q.next()) still << q.value(0).toString() + QStringLiteral(": ") + q.value(1).toString();
            releasing_ = true;
        });
        left_.clear();
        if (!start.ok)
            throw RunFailure{start.message + QStringLiteral("\r\nNo se pudo avisar a las terminales atendidas que continúen: "
                                                            "siguen detenidas. Vuelva a ejecutar el fin de día para "
                                                            "terminar de atenderlas.")};
        log({QStringLiteral("Fin de día: terminales detenidas atendidas "), servedHeld.join(QStringLiteral("; "))});
        end();
        // Collected, and then none served (its file kept changing, or out of reach meanwhile): only
        // those still stopped are named.
        QString text = servedHeld.isEmpty()
                           ? QStringLiteral("No se terminó de atender ninguna de las terminales detenidas desde un fin de "
                                            "día anterior.")
                           : QStringLiteral("Estas terminales, detenidas desde un fin de día anterior, ya se atendieron: sus "
                                            "ventas nuevas se importaron al día en que se hicieron, tienen la base de datos "
                                            "del día de trabajo %1 y se les avisó que continúen:\r\n")
                                     .arg(shownDate(workDate)) +
                                 servedHeld.join(QStringLiteral("\r\n"));
        if (!still.isEmpty())
            text += QStringLiteral("\r\nEstas siguen detenidas:\r\n") + still.join(QStringLiteral("\r\n"));
        text += QStringLiteral("\r\nNo se cerró ningún día y la fecha de trabajo sigue siendo el %1. Para cerrar el día, "
                               "vuelva a ejecutar el fin de día.")
                    .arg(shownDate(workDate));
        MsgBox(text, MsgButtons::Ok, MsgIcon::Information, QStringLiteral("Fin día"));
        return true;
    }

    // The rest of a run whose import is committed: the terminals imported and not yet served get
    // the new database (one whose file changed since it was collected is collected and imported
    // again first), "!ON" is queued for every terminal but those left stopped, and the run is over.
    // `resumed`: a run an earlier one left unfinished, which also collects and serves the terminals
    // left stopped that it reaches.
    void finish(const QString& closed, bool resumed = false) {
        if (!locations_) readLocations();
        // The run, as its new databases name it: the day it closed and the instant its import was recorded.
        QSqlQuery thisRun = central_.select(
            QStringLiteral("SELECT Dia_Cerrado || ' ' || to_char(Inicio, 'YYYY-MM-DD HH24:MI:SS.US') FROM Fin_Dia "
                           "WHERE ID_Fin_Dia=1"));
        const QString mark = thisRun.next() ? thisRun.value(0).toString() : QString();
        // The terminals an earlier run left stopped: this run says which it serves.
        const QMap<int, std::pair<QString, QString>> heldBefore = heldTerminals(closed);
        QList<ServedTerminal> served;
        QSqlQuery rows = central_.select(QStringLiteral(
            "SELECT ID_Terminal,Nombre_Terminal,Contenido,Contenido_Nuevo,Siguiente_Renglon FROM Fin_Dia_Terminal WHERE "
            "Importada=1 AND Servida=0 ORDER BY ID_Terminal"));
        QSet<int> inRun;
        while (rows.next()) {
            ServedTerminal t;
            t.id = rows.value(0).toInt();
            t.folio = rows.value(4).toLongLong();
            t.run = mark;
            t.fetched = rows.value(2).toString().toLatin1();
            // A run an earlier version left unfinished recorded no content: its fetched copy tells it.
            if (t.fetched.isEmpty())
                t.fetched = terminalfiles::contentDigest(locations_->fetchedFile(rows.value(1).toString()).path());
            // Recorded just before a replace this run began: the new content it was putting in place.
            if (!rows.value(3).isNull()) t.fresh << rows.value(3).toString().toLatin1();
            served << t;
            inRun.insert(t.id);
        }
        if (resumed) {
            QSqlQuery kept = central_.select(QStringLiteral("SELECT ID_Terminal,Nombre_Terminal FROM Fin_Dia_Terminal"));
            while (kept.next()) names_.insert(kept.value(0).toInt(), kept.value(1).toString());
            // Every terminal left stopped, by this run or an earlier one, that this station reaches now.
            const QMap<int, std::pair<QString, QString>> held = heldTerminals();
            for (auto it = held.cbegin(); it != held.cend(); ++it) names_.insert(it.key(), it->first);
            QSet<int> skip = inRun;
            served << collectHeld(held, mark, skip);
        }

        QStringList servedHeld;
        distribute(served, mark, false, [&](const TerminalDelivery& d) {
            if (heldBefore.contains(d.id))
                servedHeld << QStringLiteral("%1 (ventas del %2)").arg(d.name, shownDate(heldBefore.value(d.id).second));
        });
        busy_.reset();

        progress_->setPhase(QStringLiteral("Avisando a las terminales que continúen"));
        // The run is over when "!ON" is queued: both are committed together, with the terminals left
        // stopped (which get no "!ON") and the notices shown.
        QStringList held;
        const Broadcast start = Enciende_Terminales([&](centraldb::DbConnection& c) {
            recordLeft(closed);
            c.execute(QStringLiteral("DELETE FROM Fin_Dia_Aviso"));
            c.execute(QStringLiteral("UPDATE Fin_Dia SET Fase=?,Fin=LOCALTIMESTAMP WHERE ID_Fin_Dia=1"), {kFinished});
            QSqlQuery q = c.select(QStringLiteral("SELECT p.Nombre_Terminal,p.Dia_Cerrado,p.Motivo FROM Fin_Dia_Pendiente p "
                                                  "ORDER BY p.ID_Terminal"));
            while (q.next()) {
                const QString day = q.value(1).toString().trimmed();
                held << q.value(0).toString() +
                            (day == closed ? QString() : QStringLiteral(" (ventas del %1)").arg(shownDate(day))) +
                            QStringLiteral(": ") + q.value(2).toString();
            }
            releasing_ = true;
        });
        if (!start.ok)
            throw RunFailure{start.message + QStringLiteral("\r\nNo se pudo avisar a las terminales que continúen: quedaron "
                                                            "detenidas. Vuelva a ejecutar el fin de día para terminarlo.")};
        log({QStringLiteral("Fin de día "), closed, QStringLiteral(" terminado")});
        end();
        if (!servedHeld.isEmpty())
            MsgBox(QStringLiteral("Estas terminales, detenidas desde un fin de día anterior, ya se atendieron: sus ventas "
                                  "nuevas se importaron al día en que se hicieron, tienen su base de datos nueva y se "
                                  "les avisó que continúen:\r\n") +
                       servedHeld.join(QStringLiteral("\r\n")),
                   MsgButtons::Ok, MsgIcon::Information, QStringLiteral("Fin día"));
        if (!held.isEmpty()) {
            log({QStringLiteral("Fin de día "), closed, QStringLiteral(" terminales detenidas: "), held.join(QStringLiteral("; "))});
            MsgBox(heldMessage(closed, held), MsgButtons::Ok, MsgIcon::Critical, QStringLiteral("Error fin día"));
            return;
        }
        MsgBox(QStringLiteral("Proceso terminado"), MsgButtons::Ok, MsgIcon::Information);
    }

    const EndOfDayOptions& options_;
    centraldb::DbConnection& central_;
    std::optional<platform::BusyCursor> busy_;
    std::unique_ptr<frmFinDia> progress_;
    bool locked_ = false;
    bool unbounded_ = false;
    std::optional<FileLocations> locations_;
    QStringList notImported_;
    QList<std::pair<int, QString>> overwritten_;   // rows both a terminal and the central database changed
    QMap<int, QString> names_;                     // the active terminals' names
    QMap<int, std::pair<QString, QString>> left_;  // terminals left stopped: name, why
    bool stopQueued_ = false;   // "!OFF " is queued and "!ON" not yet
    bool committing_ = false;   // the commit of the day's import was sent
    bool committed_ = false;    // the day's import and the new work date are committed
    bool distributed_ = false;  // every terminal that could be served has its new database
    bool releasing_ = false;    // the commit of "!ON" and the run's end was sent
    bool servingHeld_ = false;  // serving the terminals an earlier run left stopped, alone
    QString closed_;            // the day closed, once its import is committed
    QMap<int, QString> triedHeld_;   // terminals left stopped that this run could not serve: why
};

}  // namespace

void resetFolios(centraldb::DbConnection& central) {
    central.execute(QStringLiteral("UPDATE Parametros SET Valor_Num=(SELECT COALESCE(MAX(ID_Pago),0)+1 FROM Pago) "
                                   "WHERE ID_Parametro='FOLIOPAGO'"));
    central.execute(QStringLiteral("UPDATE Parametros SET Valor_Num=(SELECT COALESCE(MAX(ID_Comanda),0)+1 FROM Comanda) "
                                   "WHERE ID_Parametro='FOLIOCOMANDA'"));
}

void runEndOfDay(const EndOfDayOptions& options) { Run(options).run(); }

void mnuUtlProcFin_Click() {
    // The permission that shows the item, checked again when it is chosen.
    if (!permitido(QStringLiteral("OPERACION"))) return;
    // A click stops every terminal: the user confirms the day to close first (the work date, or the
    // day of a run left unfinished, which this run finishes); No does nothing.
    QString day = data::parameterText(QStringLiteral("FECHA_TRABAJO")).trimmed();
    QSqlQuery unfinished = data::Acceso_Datos().Conexion().select(
        QStringLiteral("SELECT Dia_Cerrado FROM Fin_Dia WHERE ID_Fin_Dia=1 AND Fase=?"), {kImported});
    const bool finishing = unfinished.next();
    if (finishing) day = unfinished.value(0).toString().trimmed();
    // Terminals an earlier run left stopped: a run that finishes a day serves them too; any other
    // serves them alone, closing no day.
    QStringList held;
    QSqlQuery pending = data::Acceso_Datos().Conexion().select(QStringLiteral(
        "SELECT p.Nombre_Terminal FROM Fin_Dia_Pendiente p JOIN Terminal t USING (ID_Terminal) WHERE "
        "t.Estado_Terminal='A' ORDER BY p.ID_Terminal"));
    while (pending.next()) held << pending.value(0).toString();
    const QString shown = parseWorkDate(day) ? shownDate(day) : day;
    QString question;
    if (held.isEmpty())
        question = QStringLiteral("¿Desea ejecutar el fin de día del %1?").arg(shown);
    else if (finishing)
        question = QStringLiteral("Estas terminales quedaron detenidas en un fin de día anterior; este fin de día también "
                                  "atiende las que alcance: %1.\r\n¿Desea ejecutar el fin de día del %2?")
                       .arg(held.join(QStringLiteral(", ")), shown);
    else
        question = QStringLiteral("Estas terminales quedaron detenidas en un fin de día anterior: %1.\r\nEste fin de día solo "
                                  "las atiende: recoge sus ventas, las importa al día en que se hicieron, les da la base de "
                                  "datos del día de trabajo %2 y les avisa que continúen; no cierra ningún día ni cambia la "
                                  "fecha de trabajo (para cerrar el día, vuelva a ejecutar el fin de día después). Si no "
                                  "puede atender ninguna, cierra el día %2 para las demás terminales.\r\n¿Desea continuar?")
                       .arg(held.join(QStringLiteral(", ")), shown);
    if (MsgBox(question, MsgButtons::YesNo, MsgIcon::Question, QString(), 1) != MsgAnswer::Yes) return;
    EndOfDayOptions options;
    options.day = day;
    runEndOfDay(options);
}

}  // namespace dayclose
