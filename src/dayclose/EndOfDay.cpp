#include "dayclose/EndOfDay.h"

#include "data/ClsAdo.h"
#include "data/ClsBitacora.h"
#include "data/SiteParameters.h"
#include "data/TerminalNames.h"
#include "dayclose/DayImport.h"
#include "dayclose/DayTables.h"
#include "dayclose/DayUtilities.h"
#include "dayclose/TerminalCommands.h"
#include "dayclose/TerminalLocations.h"
#include "dayclose/WorkDate.h"
#include "dayclose/frmFinDia.h"
#include "centraldb/DbConnection.h"
#include "platform/MessageBox.h"
#include "terminalfiles/Sqlite.h"
#include "platform/System.h"
#include "terminalfiles/TerminalFiles.h"

#include <QApplication>
#include <QSet>
#include <QSqlQuery>
#include <algorithm>
#include <future>
#include <optional>

namespace dayclose {

using platform::DbException;
using platform::FetchResult;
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
                          "perdió ninguna venta; la terminal las conserva.")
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
                          "terminal esté disponible: antes de cerrar el día siguiente recoge e importa sus ventas, les da "
                          "su base de datos nueva y les avisa que continúen.");
}

struct Terminal {
    int id = 0;
    QString name;
    QByteArray content;   // the fetched content's digest
    qint64 folio = 0;     // the next running number of its sold lines
};

// What a terminal's fetched copy gives before the central database hears of it: the copy opened
// checked (else why not: it is removed), its day tables being read, its next sold-line number and
// its content's digest (empty: it could not be read). File work alone, on whatever thread.
struct CopyRead {
    QString problem;
    std::optional<DayTablesRead> tables;
    qint64 folio = 0;
    QString folioProblem;
    QByteArray content;
};

CopyRead readCopy(const platform::FileLocation& copy, int id, const QString& name) {
    CopyRead r;
    // The content's digest is worked out from the copy while its day is read.
    std::future<QByteArray> content =
        std::async(std::launch::async, [path = copy.path()] { return platform::contentDigest(path); });
    platform::Sqlite terminal;
    r.problem = openFetchedCopy(terminal, copy, name);
    if (r.problem.isEmpty()) {
        r.tables.emplace(terminal.fileName(), id, name);
        // What the distribution gives the terminal is recorded with the day, so any station finishes.
        try {
            r.folio = nextSoldLineFolio(terminal, id);
        } catch (const DbException& e) {
            r.folioProblem = QStringLiteral("La base de datos de la terminal %1 no se puede leer: %2").arg(name, e.error().description);
        }
    }
    terminal.close();
    r.content = content.get();
    return r;
}

// A terminal's first fetch and, when it brought the file, what its copy gives: worked out on a
// thread of its own ahead of the terminal's turn, while the terminals before it are staged.
struct Gathered {
    FetchResult fetched;
    std::optional<CopyRead> read;
};

Gathered gather(const platform::FileLocation& live, const platform::FileLocation& copy, int waitMs, int id,
                const QString& name) {
    Gathered g;
    g.fetched = platform::fetchFile(live, copy, waitMs, false);
    if (g.fetched.status == FetchResult::Status::Fetched) g.read = readCopy(copy, id, name);
    return g;
}

// The terminals gathered ahead of the one being staged.
constexpr int kGatheredAhead = 4;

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
                finish(closed);
            } else {
                closeDay();
            }
        } catch (const RunAborted&) {
            end();
            MsgBox(QStringLiteral("Abortado"), MsgButtons::Ok, MsgIcon::Information);
        } catch (const RunFailure& f) {
            end();
            MsgBox(f.message);
        } catch (const DbException& e) {
            end();
            if (e.error().number == platform::dberr::ConnectionClosed) {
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
        for (const Terminal& t : std::as_const(collected))
            if (blocked.contains(t.id)) leave(t, kNotImportedWhy);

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
            Transaction transaction(central_);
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
            if (i >= active.size() || !data::isValidTerminalName(active[i].name)) return;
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
        const platform::FileLocation live = locations_->liveFile(t.name);
        const platform::FileLocation copy = locations_->fetchedFile(t.name);
        for (int attempt = 1;;) {
            const FetchResult f = firstTry ? *firstTry : platform::fetchFile(live, copy, options_.retry.waitMs, false);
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
            if (f.outcome.failure == platform::FileFailure::InUse) {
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
            if (e.error().number == platform::dberr::ConnectionClosed) throw;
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
                if (e.error().number == platform::dberr::ConnectionClosed) throw;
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

    // A terminal whose live file changed after it was collected: collected, staged and imported
    // again (its rows the way a file imported before comes: a central correction or deletion of a
    // row it left alone stays), with what the distribution needs of it recorded in the same
    // transaction. Nothing when it cannot be (left stopped, with why).
    std::optional<ServedTerminal> collectAgain(const TerminalDelivery& d, const QString& mark, QString& why) {
        progress_->setPhase(QStringLiteral("Recogiendo de nuevo la base de datos de ") + d.name);
        Terminal t{d.id, d.name, {}, 0};
        auto notLeft = [&](const QString& reason) -> std::optional<ServedTerminal> {
            why = left_.contains(t.id) ? left_.value(t.id).second : reason;
            left_.remove(t.id);
            // The notices are recorded at once; the terminal left, with the run's end.
            Transaction transaction(central_);
            recordNotices();
            transaction.commit();
            return std::nullopt;
        };
        if (!fetch(t, false)) return notLeft(kNotImportedWhy);
        DayImport import(central_);
        CopyRead read = readCopy(locations_->fetchedFile(t.name), t.id, t.name);
        qint64 rows = 0;
        if (!stage(import, t, read, rows)) return notLeft(kNotImportedWhy);
        QList<DayConflict> conflicts = import.conflicts({{t.id, t.name}});
        if (!conflicts.isEmpty()) {
            for (const DayConflict& c : std::as_const(conflicts)) notImported_ << c.text;
            return notLeft(kNotImportedWhy);
        }
        {
            Transaction transaction(central_);
            DayImport::Refusal refusal;
            try {
                import.importTerminals({t.id}, &refusal, {}, &overwritten_);
            } catch (const DbException& e) {
                if (e.error().number == platform::dberr::ConnectionClosed) throw;
                transaction.rollback();
                overwritten_.clear();
                notImported_ << QStringLiteral("La base central no aceptó de la terminal %1 el registro de %2 (%3): %4")
                                    .arg(t.name, refusal.table, refusal.key, refusal.reason);
                return notLeft(kNotImportedWhy);
            }
            central_.execute(QStringLiteral("UPDATE Fin_Dia_Terminal SET Contenido=?,Contenido_Nuevo=NULL,"
                                            "Siguiente_Renglon=? WHERE ID_Terminal=?"),
                             {QString::fromLatin1(t.content), t.folio, t.id});
            recordNotices();
            transaction.commit();
        }
        log({QStringLiteral("Fin de día: terminal recogida e importada de nuevo "), t.name});
        ServedTerminal again;
        again.id = t.id;
        again.fetched = t.content;
        again.folio = t.folio;
        again.run = mark;
        return again;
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
            MsgBox(QStringLiteral("No se importaron las ventas de estas terminales; conservan su base de datos y se "
                                  "importarán en un fin de día siguiente:") +
                       QStringLiteral("\r\n") + notImported.join(QStringLiteral("\r\n")),
                   MsgButtons::Ok, MsgIcon::Critical, QStringLiteral("Error fin día"));
    }

    // The rest of a run whose import is committed: the terminals imported and not yet served get
    // the new database (one whose file changed since it was collected is collected and imported
    // again first), "!ON" is queued for every terminal but those left stopped, and the run is over.
    void finish(const QString& closed) {
        if (!locations_) readLocations();
        // The run, as its new databases name it: the day it closed and the instant its import was recorded.
        QSqlQuery thisRun = central_.select(
            QStringLiteral("SELECT Dia_Cerrado || ' ' || to_char(Inicio, 'YYYY-MM-DD HH24:MI:SS.US') FROM Fin_Dia "
                           "WHERE ID_Fin_Dia=1"));
        const QString mark = thisRun.next() ? thisRun.value(0).toString() : QString();
        // The terminals an earlier run left stopped: this run says which it serves.
        QMap<int, std::pair<QString, QString>> heldBefore;   // id -> name, the day its file sold on
        {
            QSqlQuery held = central_.select(QStringLiteral(
                "SELECT ID_Terminal,Nombre_Terminal,Dia_Cerrado FROM Fin_Dia_Pendiente WHERE Dia_Cerrado<>? ORDER BY "
                "ID_Terminal"), {closed});
            while (held.next())
                heldBefore.insert(held.value(0).toInt(), {held.value(1).toString(), held.value(2).toString().trimmed()});
        }
        QList<ServedTerminal> served;
        QSqlQuery rows = central_.select(QStringLiteral(
            "SELECT ID_Terminal,Nombre_Terminal,Contenido,Contenido_Nuevo,Siguiente_Renglon FROM Fin_Dia_Terminal WHERE "
            "Importada=1 AND Servida=0 ORDER BY ID_Terminal"));
        while (rows.next()) {
            ServedTerminal t;
            t.id = rows.value(0).toInt();
            t.folio = rows.value(4).toLongLong();
            t.run = mark;
            t.fetched = rows.value(2).toString().toLatin1();
            // A run an earlier version left unfinished recorded no content: its fetched copy tells it.
            if (t.fetched.isEmpty())
                t.fetched = platform::contentDigest(locations_->fetchedFile(rows.value(1).toString()).path());
            // Recorded just before a replace this run began: the new content it was putting in place.
            if (!rows.value(3).isNull()) t.fresh << rows.value(3).toString().toLatin1();
            served << t;
        }

        progress_->setPhase(QStringLiteral("Preparando y enviando la base de datos de las terminales"));
        int done = 0;
        QStringList servedHeld;
        DistributionHooks hooks;
        hooks.delivered = [&](const TerminalDelivery& d) {
            progress_->setTerminal(d.name);
            progress_->setTerminals(++done, int(served.size()));
            try {
                Transaction transaction(central_);
                DayImport::forgetImported(central_, d.id);
                central_.execute(QStringLiteral("UPDATE Fin_Dia_Terminal SET Servida=1 WHERE ID_Terminal=?"), {d.id});
                central_.execute(QStringLiteral("DELETE FROM Fin_Dia_Pendiente WHERE ID_Terminal=?"), {d.id});
                transaction.commit();
            } catch (const DbException& e) {
                if (e.error().number == platform::dberr::ConnectionClosed) throw;
                // Not recorded: a resumed run knows the new content by the digest recorded before it.
                log({QStringLiteral("Fin de día: no se registró la terminal servida "), d.name, e.error().description});
            }
            if (heldBefore.contains(d.id))
                servedHeld << QStringLiteral("%1 (ventas del %2)").arg(d.name, shownDate(heldBefore.value(d.id).second));
            if (done == 1) reached(RunStep::Served);
        };
        // Recorded before the live file is written, so that a run stopped after the replace's commit
        // is resumed knowing the new content as its own.
        hooks.recording = [&](const TerminalDelivery& d, const QByteArray& fresh) {
            central_.execute(QStringLiteral("UPDATE Fin_Dia_Terminal SET Contenido_Nuevo=? WHERE ID_Terminal=?"),
                             {QString::fromLatin1(fresh), d.id});
        };
        hooks.collectAgain = [&](const TerminalDelivery& d, QString& why) { return collectAgain(d, mark, why); };
        if (options_.replacing)
            hooks.replacing = [&](const TerminalDelivery& d, platform::ReplaceStep step) { options_.replacing(d.name, step); };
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
        for (const ServedTerminal& t : std::as_const(served)) servable.insert(t.id);
        for (const TerminalDelivery& d : report.deliveries)
            if (servable.contains(d.id) && d.result != TerminalDelivery::Result::Served)
                leave({d.id, d.name, {}, 0}, d.description);
        showNotices();
        busy_.reset();

        progress_->setPhase(QStringLiteral("Avisando a las terminales que continúen"));
        // The run is over when "!ON" is queued: both are committed together, with the terminals left
        // stopped (which get no "!ON") and the notices shown.
        QStringList held;
        const Broadcast start = Enciende_Terminales([&](platform::DbConnection& c) {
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

    // The run's transaction: rolled back unless committed.
    class Transaction {
    public:
        explicit Transaction(platform::DbConnection& c) : c_(c) { c_.beginTransaction(); }
        ~Transaction() {
            if (!c_.inTransaction()) return;
            try {
                c_.rollbackTransaction();
            } catch (const DbException&) {
            }
        }
        void commit() { c_.commitTransaction(); }
        void rollback() {
            if (c_.inTransaction()) c_.rollbackTransaction();
        }

    private:
        platform::DbConnection& c_;
    };

    const EndOfDayOptions& options_;
    platform::DbConnection& central_;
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
};

}  // namespace

void resetFolios(platform::DbConnection& central) {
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
    if (unfinished.next()) day = unfinished.value(0).toString().trimmed();
    // Terminals an earlier run left stopped: this run serves them first.
    QStringList held;
    QSqlQuery pending = data::Acceso_Datos().Conexion().select(
        QStringLiteral("SELECT Nombre_Terminal FROM Fin_Dia_Pendiente ORDER BY ID_Terminal"));
    while (pending.next()) held << pending.value(0).toString();
    const QString first = held.isEmpty() ? QString()
                                         : QStringLiteral("Estas terminales quedaron detenidas en un fin de día anterior; "
                                                          "este fin de día las atiende primero: %1.\r\n")
                                               .arg(held.join(QStringLiteral(", ")));
    if (MsgBox(first + QStringLiteral("¿Desea ejecutar el fin de día del %1?").arg(parseWorkDate(day) ? shownDate(day) : day),
               MsgButtons::YesNo, MsgIcon::Question, QString(), 1) != MsgAnswer::Yes)
        return;
    EndOfDayOptions options;
    options.day = day;
    runEndOfDay(options);
}

}  // namespace dayclose
