// The end of day's last phase: the terminal database built and given to the terminals, "!ON" and the
// run's end; and the terminals an earlier run left stopped, served alone.
#include "dayclose/EndOfDayRun.h"
#include "dayclose/TerminalCommands.h"
#include "centraldb/DbConnection.h"
#include "centraldb/Transaction.h"
#include "platform/MessageBox.h"
#include "terminalfiles/ContentDigest.h"
#include "terminalfiles/Sqlite.h"
#include "data/TerminalNames.h"
#include "data/SiteParameters.h"
#include "data/ClsBitacora.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

namespace dayclose::endofday {

using centraldb::DbException;
using platform::MsgBox;
using platform::MsgButtons;
using platform::MsgIcon;

namespace {

// The end of a run that left terminals stopped on their old database; `servedAny`: the run gave
// some other terminal its new database.
QString heldMessage(const QString& closed, const QStringList& held, bool servedAny) {
    return (servedAny ? QStringLiteral("El fin de día del %1 quedó cerrado para las demás terminales, pero estas "
                                       "terminales no se atendieron y")
                      : QStringLiteral("El fin de día del %1 quedó cerrado, pero no se atendió ninguna terminal: estas"))
                   .arg(shownDate(closed)) +
           QStringLiteral(" quedaron detenidas con su base de datos anterior (no se les avisó que continúen, para que no "
                          "vendan en un día ya cerrado):\r\n") +
           held.join(QStringLiteral("\r\n")) +
           QStringLiteral("\r\nNo se perdió ninguna venta. Para atenderlas, vuelva a ejecutar el fin de día cuando la "
                          "terminal esté disponible: ese fin de día solo las atiende (recoge e importa sus ventas, les da "
                          "su base de datos nueva y les avisa que continúen), sin cerrar ningún día ni cambiar la fecha de "
                          "trabajo; el día se cierra al ejecutarlo otra vez.");
}

}  // namespace

// A notice's lines under its heading: on a busy day the box shows the first kShownNoticeLines and
// how many more there are, and names the file of the log folder that holds them all (the system log
// may write nothing: the login starts it without its file). Every line goes to the system log too.
QString Run::noticeText(const QString& heading, const QStringList& lines) {
    for (const QString& line : lines) log({QStringLiteral("Fin de día: "), line});
    const QString all = heading + QStringLiteral("\r\n") + lines.join(QStringLiteral("\r\n"));
    if (lines.size() <= kShownNoticeLines) return all;
    const QString file = data::logFilePath(
        QStringLiteral("FinDia%1.log").arg(QDate::currentDate().toString(QStringLiteral("ddMMyyyy"))));
    data::Crea_Directorio(QFileInfo(file).path());
    QFile out(file);
    const QByteArray text = (QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss ")) + all +
                             QStringLiteral("\r\n\r\n"))
                                .toUtf8();
    // Written whole, or the box shows every line: the list is never only in a file that is not there.
    // Made with the rights of the system log beside it.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Append, data::kLogFilePermissions) || out.write(text) != text.size() ||
        !out.flush()) {
        log({QStringLiteral("Fin de día: no se pudo escribir "), file, out.errorString()});
        return all;
    }
    return heading + QStringLiteral("\r\n") + lines.first(kShownNoticeLines).join(QStringLiteral("\r\n")) +
           QStringLiteral("\r\n… y %1 más (la lista completa quedó en el archivo %2).")
               .arg(lines.size() - kShownNoticeLines)
               .arg(QDir::toNativeSeparators(file));
}

// The notices recorded by the run (or by the run it finishes), shown before it ends.
void Run::showNotices() {
    const auto [overwritten, notImported, renumbered, kept] = record_.notices();
    if (!renumbered.isEmpty())
        tell(noticeText(QStringLiteral("Estas ventas llegaron con números que ya eran de otras ventas; no se perdió ni se "
                                       "duplicó ninguna venta: se importaron con números nuevos, con todo lo que su "
                                       "terminal registre de ellas (la terminal las sigue viendo con sus números "
                                       "hasta que recibe su base de datos nueva):"),
                        renumbered),
             MsgIcon::Information, QStringLiteral("Fin día"));
    if (!kept.isEmpty())
        tell(noticeText(QStringLiteral("Estas ventas se cambiaron a mano en la base central (el día de una comanda, "
                                       "la cuenta de un pago o de un renglón), y la terminal las trae como se "
                                       "importaron: se importaron con el cambio de la base central y con lo que la "
                                       "terminal registró de ellas después; no se perdió ni se duplicó nada:"),
                        kept),
             MsgIcon::Information, QStringLiteral("Fin día"));
    if (!overwritten.isEmpty())
        tell(noticeText(QStringLiteral("Estos registros se corrigieron en la base central y la terminal también los "
                                       "cambió después; quedaron como los trae la terminal:"),
                        overwritten),
             MsgIcon::Exclamation, QStringLiteral("Fin día"));
    if (!notImported.isEmpty())
        tell(noticeText(QStringLiteral("No se importaron las ventas de estas terminales; no se perdió ninguna: cada "
                                       "terminal las conserva en su base de datos y quedó detenida. Se importan al "
                                       "volver a ejecutar el fin de día, una vez corregido lo que dice su renglón:"),
                        notImported),
             MsgIcon::Critical, QStringLiteral("Error fin día"));
}

// The terminal database built and given to the terminals to serve (one whose file changed since
// it was collected is collected and imported again first), with the messages of what went
// wrong; a terminal it was to serve and did not is left stopped. `pending`: a served terminal
// stays recorded as left stopped until its "!ON" is queued (a run serving terminals left stopped).
// The terminals served, by id: their names.
QMap<int, QString> Run::distribute(const QList<ServedTerminal>& served, const QString& mark, bool pending,
                                   const std::function<void(const TerminalDelivery&)>& onServed) {
    progress_->setPhase(QStringLiteral("Preparando y enviando la base de datos de las terminales"));
    int done = 0;
    QMap<int, QString> out;
    DistributionHooks hooks;
    hooks.delivered = [&](const TerminalDelivery& d) {
        out.insert(d.id, d.name);
        progress_->setTerminal(d.name);
        progress_->setTerminals(++done, int(served.size()));
        try {
            centraldb::Transaction transaction(central_);
            record_.servedNewFile(d.id);
            record_.recordServed(d.id);
            if (!pending) record_.release(d.id);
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
            record_.recordFresh(d.id, fresh);
        };
    hooks.collectAgain = [&](const TerminalDelivery& d, QString& why) { return collectOne(d.id, d.name, mark, why, true); };
    hooks.numbers = [this] { return nextNumbers(central_, numbers_.stagedHighest()); };
    if (options_.replacing)
        hooks.replacing = [&](const TerminalDelivery& d, terminalfiles::ReplaceStep step) { options_.replacing(d.name, step); };
    const BuildReport report = buildAndDistribute(served, options_.retry, hooks);
    for (const QString& name : report.notClosed())
        tell(QStringLiteral("La terminal ") + name + QStringLiteral(" no se cerro"), MsgIcon::Critical);
    if (!report.ok())
        throw RunFailure{report.dbError.isError()
                             ? QString::number(report.dbError.number) + u' ' + report.dbError.description
                             : report.failure};
    distributed_ = true;
    reached(RunStep::Distributed);

    if (!report.foliosExhausted().isEmpty())
        tell(QStringLiteral("Estas terminales ya no tienen números de renglón vendido válidos (su siguiente número "
                            "pasa de %1, o con su número de terminal delante pasa de %2); sus renglones nuevos "
                            "pueden coincidir con los de otra terminal:")
                     .arg(kLastSoldLineFolio)
                     .arg(kLastSoldLineKey) +
                 QStringLiteral("\r\n") + report.foliosExhausted().join(QStringLiteral("\r\n")),
             MsgIcon::Critical, QStringLiteral("Error fin día"));
    // A terminal refused is named once, in the notice of terminals not imported.
    const QString sErroresComunicacion = report.communicationErrors(kNotImportedWhy);
    if (!sErroresComunicacion.isEmpty())
        tell(QStringLiteral("Error de comunicación con terminales:") + sErroresComunicacion, MsgIcon::Critical,
             QStringLiteral("Error fin día"));
    // A terminal this run was to serve and did not stays stopped on its old database.
    QSet<int> servable;
    for (const ServedTerminal& t : served) servable.insert(t.id);
    for (const TerminalDelivery& d : report.deliveries)
        if (servable.contains(d.id) && d.result != TerminalDelivery::Result::Served)
            leave({d.id, d.name, {}, 0, {}}, d.description);
    showNotices();
    return out;
}

// Just before "!ON", while the terminals are stopped: each served terminal's database holds next
// order and payment numbers past every central row now (sales imported after its database was
// prepared, collected again later in the run, count), and past its own (sold on it since). A file
// that cannot be reached now keeps the numbers it was given (logged); numbers that then meet
// another sale's are given new ones by the close that imports them.
void Run::handOutNumbers(const QMap<int, QString>& served) {
    if (served.isEmpty()) return;
    progress_->setPhase(QStringLiteral("Dando a las terminales sus siguientes números"));
    const QList<std::pair<QString, qint64>> numbers = nextNumbers(central_, numbers_.stagedHighest());
    // Each number's highest in the terminal's own file.
    const QMap<QString, QString> own = {{QStringLiteral("FOLIOCOMANDA"), QStringLiteral("SELECT MAX(ID_Comanda) FROM Comanda")},
                                        {QStringLiteral("FOLIOPAGO"), QStringLiteral("SELECT MAX(ID_Pago) FROM Pago")}};
    for (auto it = served.cbegin(); it != served.cend(); ++it) {
        auto raise = [&](terminalfiles::Sqlite& file) {
            for (const auto& [parameter, next] : numbers) {
                // Never lowered: a file whose number is past already is not written.
                const QString value = QStringLiteral("MAX(?,COALESCE((%1),0)+1)").arg(own.value(parameter));
                if (!file.exec(QStringLiteral("UPDATE Parametros SET Valor_Num=%1 WHERE ID_Parametro=? COLLATE NOCASE AND "
                                              "(Valor_Num IS NULL OR Valor_Num<%1)")
                                   .arg(value),
                               {next, parameter, next}))
                    return false;
            }
            return true;
        };
        const terminalfiles::FileOutcome o =
            terminalfiles::updateLiveFile(locations_->liveFile(it.value()), raise, options_.retry.waitMs);
        if (!o.ok())
            log({QStringLiteral("Fin de día: no se dieron los siguientes números a la terminal "), it.value(), o.description});
    }
}

// Each terminal left stopped that this station reaches is collected now, alone: what is new of it
// imported into the day it sold on.
QList<ServedTerminal> Run::collectHeld(const QMap<int, std::pair<QString, QString>>& held, const QString& mark,
                                  const QSet<int>& skip) {
    QList<ServedTerminal> out;
    for (auto it = held.cbegin(); it != held.cend(); ++it) {
        if (skip.contains(it.key())) continue;
        heldDays_.insert(it.key(), it->second);
        progress_->setTerminal(it->first);
        QString why;
        if (!data::isValidTerminalName(it->first)) {
            why = data::invalidTerminalNameMessage(it->first);
        } else if (std::optional<ServedTerminal> t = collectOne(it.key(), it->first, mark, why, false)) {
            out << *t;
            continue;
        }
        triedHeld_.insert(it.key(), why);
        leave({it.key(), it->first, {}, 0, {}}, why);
    }
    return out;
}

// A run that finds terminals left stopped by an earlier run serves those it can reach first and
// alone: collects them, imports what is new of them (to the day they sold on), gives them the
// current work day's database and "!ON", and ends, closing no day. False when it could serve none
// of them: the run goes on to close the day for the others.
bool Run::serveHeld() {
    const QMap<int, std::pair<QString, QString>> held = record_.held();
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
    handOutNumbers(distribute(served, mark, true, [&](const TerminalDelivery& d) {
        ids << d.id;
        servedHeld << QStringLiteral("%1 (ventas del %2)").arg(d.name, shownDate(servedDay(d.id, held.value(d.id).second)));
    }));
    busy_.reset();
    progress_->setPhase(QStringLiteral("Avisando a las terminales que continúen"));
    // "!ON" for those served, committed together with their leaving the terminals left stopped.
    QStringList still;
    const Broadcast start = Enciende_Terminales(ids, [&](centraldb::DbConnection& c) {
        DayRecord record(c);
        for (int id : std::as_const(ids)) record.release(id);
        for (auto it = left_.cbegin(); it != left_.cend(); ++it) record.setLeftWhy(it.key(), it->second);
        record.clearNotices();
        for (const DayRecord::Left& l : record.left()) still << l.name + QStringLiteral(": ") + l.why;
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
    tell(text, MsgIcon::Information, QStringLiteral("Fin día"));
    return true;
}

// The rest of a run whose import is committed: the terminals imported and not yet served get
// the new database (one whose file changed since it was collected is collected and imported
// again first), "!ON" is queued for every terminal but those left stopped, and the run is over.
// `resumed`: a run an earlier one left unfinished, which also collects and serves the terminals
// left stopped that it reaches.
void Run::finish(const QString& closed, bool resumed) {
    if (!locations_) readLocations();
    closing_ = closed;
    // The run, as its new databases name it: the day it closed and the instant its import was recorded.
    const QString mark = record_.runMark();
    // The terminals an earlier run left stopped: this run says which it serves.
    const QMap<int, std::pair<QString, QString>> heldBefore = record_.held(closed);
    QList<ServedTerminal> served;
    QSet<int> inRun;
    for (const DayRecord::ToServe& row : record_.toServe()) {
        ServedTerminal t;
        t.id = row.id;
        t.folio = row.folio;
        t.run = mark;
        t.fetched = row.content;
        // A run an earlier version left unfinished recorded no content: its fetched copy tells it.
        if (t.fetched.isEmpty()) t.fetched = terminalfiles::contentDigest(locations_->fetchedFile(row.name).path());
        // Recorded just before a replace this run began: the new content it was putting in place.
        if (row.fresh) t.fresh << *row.fresh;
        served << t;
        inRun.insert(t.id);
    }
    if (resumed) {
        const QMap<int, QString> kept = record_.recordedNames();
        for (auto it = kept.cbegin(); it != kept.cend(); ++it) names_.insert(it.key(), it.value());
        // Every terminal left stopped, by this run or an earlier one, that this station reaches now.
        const QMap<int, std::pair<QString, QString>> held = record_.held();
        for (auto it = held.cbegin(); it != held.cend(); ++it) names_.insert(it.key(), it->first);
        QSet<int> skip = inRun;
        served << collectHeld(held, mark, skip);
    }

    QStringList servedHeld;
    QMap<int, QString> servedNow = distribute(served, mark, false, [&](const TerminalDelivery& d) {
        if (heldBefore.contains(d.id))
            servedHeld << QStringLiteral("%1 (ventas del %2)")
                              .arg(d.name, shownDate(servedDay(d.id, heldBefore.value(d.id).second)));
    });
    // With those an interrupted attempt of this run served.
    servedNow.insert(record_.served());
    const bool servedAny = !servedNow.isEmpty();
    handOutNumbers(servedNow);
    busy_.reset();

    progress_->setPhase(QStringLiteral("Avisando a las terminales que continúen"));
    // The run is over when "!ON" is queued: both are committed together, with the terminals left
    // stopped (which get no "!ON") and the notices shown.
    QStringList held;
    const Broadcast start = Enciende_Terminales([&](centraldb::DbConnection& c) {
        recordLeft(closed);
        DayRecord record(c);
        record.clearNotices();
        record.recordFinished();
        for (const DayRecord::Left& l : record.left())
            held << l.name + (l.day == closed ? QString() : QStringLiteral(" (ventas del %1)").arg(shownDate(l.day))) +
                        QStringLiteral(": ") + l.why;
        releasing_ = true;
    });
    if (!start.ok)
        throw RunFailure{start.message + QStringLiteral("\r\nNo se pudo avisar a las terminales que continúen: quedaron "
                                                        "detenidas. Vuelva a ejecutar el fin de día para terminarlo.")};
    log({QStringLiteral("Fin de día "), closed, QStringLiteral(" terminado")});
    end();
    if (!servedHeld.isEmpty())
        tell(QStringLiteral("Estas terminales, detenidas desde un fin de día anterior, ya se atendieron: sus ventas "
                            "nuevas se importaron al día en que se hicieron, tienen su base de datos nueva y se "
                            "les avisó que continúen:\r\n") +
                 servedHeld.join(QStringLiteral("\r\n")),
             MsgIcon::Information, QStringLiteral("Fin día"));
    if (!held.isEmpty()) {
        log({QStringLiteral("Fin de día "), closed, QStringLiteral(" terminales detenidas: "), held.join(QStringLiteral("; "))});
        tell(heldMessage(closed, held, servedAny), MsgIcon::Critical, QStringLiteral("Error fin día"));
        return;
    }
    tell(QStringLiteral("Proceso terminado"), MsgIcon::Information);
}

}  // namespace dayclose::endofday
