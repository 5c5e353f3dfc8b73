#include "dayclose/EndOfDay.h"

#include "data/ClsAdo.h"
#include "data/ClsBitacora.h"
#include "data/SiteParameters.h"
#include "dayclose/DayImportParts.h"
#include "dayclose/DayUtilities.h"
#include "dayclose/EndOfDayRun.h"
#include "dayclose/WorkDate.h"
#include "centraldb/DbConnection.h"
#include "platform/MessageBox.h"

#include <QApplication>
#include <QSqlQuery>
#include <algorithm>

namespace dayclose {

using platform::MsgAnswer;
using platform::MsgBox;
using platform::MsgButtons;
using platform::MsgIcon;

namespace endofday {

using centraldb::DbException;

namespace {

// The advisory lock of the central database that one end of day holds while it runs.
constexpr qint64 kRunLock = 0x4b41564f46494e44;   // "KAVOFIND"

}  // namespace

void log(const QVariantList& items) { data::Bitacora_Sistema().Manda_Log(items); }

QString shownDate(const QString& workDate) {
    return workDate.left(2) + u'/' + workDate.mid(2, 2) + u'/' + workDate.mid(4);
}

Run::Run(const EndOfDayOptions& options)
    : options_(options), central_(data::Acceso_Datos().Conexion()), record_(central_) {}

EndOfDayOutcome Run::run() {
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
            tell(QStringLiteral("El fin de día ya se está ejecutando en otra estación; espere a que termine."),
                 MsgIcon::Exclamation);
            return std::move(outcome_);
        }
        const std::optional<QString> unfinishedDay = record_.unfinishedDay();
        const bool unfinished = unfinishedDay.has_value();
        // The day the user confirmed, closed by another station meanwhile: nothing else is closed.
        const QString due = unfinished ? *unfinishedDay : data::parameterText(QStringLiteral("FECHA_TRABAJO")).trimmed();
        if (!options_.day.isEmpty() && options_.day != due) {
            end();
            tell(QStringLiteral("El fin de día del %1 ya lo ejecutó otra estación; no se cerró ningún otro día.")
                     .arg(parseWorkDate(options_.day) ? shownDate(options_.day) : options_.day),
                 MsgIcon::Information);
            return std::move(outcome_);
        }
        // What is kept of the terminals' numbers, read first by every kind of run: the groups the
        // versions up to 41d41ad left without an order get theirs, and those the versions up to
        // b921206 left without times or bills get them.
        readNewNumbers();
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
        tell(text, MsgIcon::Information);
    } catch (const RunFailure& f) {
        end();
        tell(f.message);
    } catch (const DbException& e) {
        end();
        if (e.error().number == centraldb::dberr::ConnectionClosed) {
            // Whatever the answer to the lost connection, the run is over: the user learns where
            // it stopped before that question.
            tell(unfinishedMessage(), MsgIcon::Critical, QStringLiteral("Error fin día"));
            outcome_.lostConnection = e.error();
        } else {
            tell(QString::number(e.error().number) + u' ' + e.error().description);
        }
    }
    end();
    return std::move(outcome_);
}

// Where a run stopped by a lost connection left the day and the terminals.
QString Run::unfinishedMessage() const {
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
QString Run::abortedMessage() {
    QStringList stopped;
    try {
        if (committed_) {
            QSqlQuery q = central_.select(
                QStringLiteral("SELECT Nombre_Terminal FROM Terminal WHERE Estado_Terminal='A' ORDER BY ID_Terminal"));
            while (q.next()) stopped << q.value(0).toString();
        } else {
            for (const DayRecord::Left& l : record_.left()) stopped << l.name;
        }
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
void Run::end() {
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
void Run::waitWithoutBound(bool on) {
    if (on == unbounded_) return;
    unbounded_ = on;
    try {
        central_.execute(on ? QStringLiteral("SET lock_timeout = 0") : QStringLiteral("RESET lock_timeout"));
    } catch (const DbException&) {
        // A lost session: the next one has the bound of its own.
    }
}

bool Run::lock() {
    QSqlQuery q = central_.select(QStringLiteral("SELECT pg_try_advisory_lock(?)"), {kRunLock});
    locked_ = q.next() && q.value(0).toBool();
    return locked_;
}

void Run::reached(RunStep step) {
    if (options_.reached) options_.reached(step);
}

void Run::tell(const QString& text, MsgIcon icon, const QString& title) { outcome_.messages << RunMessage{text, icon, title}; }

// The share root, the data folder and the terminal folder, checked before any terminal is
// told to stop.
void Run::readLocations() {
    QString problem;
    locations_ = fileLocations(&problem);
    if (!locations_) throw RunFailure{problem};
}

// The terminal stays stopped on its old database: why, for the run's end and the next run.
void Run::leave(const Terminal& t, const QString& why) {
    if (!left_.contains(t.id)) left_.insert(t.id, {t.name, why});
}

// The notices of the run, recorded in the transaction of what they report.
void Run::recordNotices() {
    for (const auto& [id, row] : std::as_const(overwritten_))
        record_.addOverwritten(names_.value(id, QString::number(id)) + QStringLiteral(": ") + row);
    for (const QString& text : std::as_const(notImported_))
        record_.addNotImported(text);
    overwritten_.clear();
    notImported_.clear();
}

// The terminals left stopped, recorded with the day their file sold on (kept from an earlier run
// that left them) and why.
void Run::recordLeft(const QString& closed) {
    for (auto it = left_.cbegin(); it != left_.cend(); ++it)
        record_.recordLeft(it.key(), it->first, closed, it->second);
    left_.clear();
}

}  // namespace endofday

QList<std::pair<QString, qint64>> nextNumbers(centraldb::DbConnection& central, std::pair<qint64, qint64> staged) {
    // Past every order number a central row still names (an order, or a bill, line or payment whose
    // order row was deleted by hand) and every payment. New numbers given to sales that came with
    // numbers in use are negative: never a next number. Past the numbers kept for any terminal too:
    // those under which its sales took new ones and the orders it brought, which it may still write
    // under, whatever was deleted centrally since; and past the numbers staged rows name (of a
    // terminal left stopped, which still holds them).
    QSqlQuery q = central.select(
        QStringLiteral("SELECT GREATEST(0,%1)+1,GREATEST(0,(SELECT MAX(ID_Pago) FROM Pago))+1")
            .arg(importparts::eachOrderNaming(QStringLiteral("(SELECT MAX(%2) FROM %1)"))));
    if (!q.next()) return {};
    const auto [orders, payments] = DayRecord(central).highestKept();
    return {{QStringLiteral("FOLIOCOMANDA"), std::max({q.value(0).toLongLong(), orders + 1, staged.first + 1})},
            {QStringLiteral("FOLIOPAGO"), std::max({q.value(1).toLongLong(), payments + 1, staged.second + 1})}};
}

void resetFolios(centraldb::DbConnection& central, std::pair<qint64, qint64> staged) {
    for (const auto& [parameter, value] : nextNumbers(central, staged))
        central.execute(QStringLiteral("UPDATE Parametros SET Valor_Num=? WHERE ID_Parametro=?"), {value, parameter});
}

EndOfDayOutcome runEndOfDay(const EndOfDayOptions& options) { return endofday::Run(options).run(); }

void showOutcome(const EndOfDayOutcome& outcome) {
    for (const RunMessage& m : outcome.messages) MsgBox(m.text, MsgButtons::Ok, m.icon, m.title);
    // Whatever the answer to the lost connection, the run is over: the user learned where it stopped.
    if (outcome.lostConnection) data::Acceso_Datos().Maneja_Error(*outcome.lostConnection);
}

void mnuUtlProcFin_Click() {
    // The permission that shows the item, checked again when it is chosen.
    if (!permitido(QStringLiteral("OPERACION"))) return;
    // A click stops every terminal: the user confirms the day to close first (the work date, or the
    // day of a run left unfinished, which this run finishes); No does nothing.
    DayRecord record(data::Acceso_Datos().Conexion());
    const std::optional<QString> unfinished = record.unfinishedDay();
    const bool finishing = unfinished.has_value();
    const QString day = finishing ? *unfinished : data::parameterText(QStringLiteral("FECHA_TRABAJO")).trimmed();
    // Terminals an earlier run left stopped: a run that finishes a day serves them too; any other
    // serves them alone, closing no day.
    const QStringList held = record.heldNames();
    const QString shown = parseWorkDate(day) ? endofday::shownDate(day) : day;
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
    showOutcome(runEndOfDay(options));
}

}  // namespace dayclose
