// The end of day's close: the queue emptied, the terminals stopped and collected, their day imported
// with the new work date and the run's state in one transaction, then the rest of the run.
#include "data/ClsAdo.h"
#include "data/SiteParameters.h"
#include "dayclose/DayTables.h"
#include "dayclose/EndOfDayRun.h"
#include "dayclose/TerminalCommands.h"
#include "dayclose/WorkDate.h"
#include "centraldb/DbConnection.h"
#include "centraldb/Transaction.h"

#include <QSqlQuery>

namespace dayclose::endofday {

using centraldb::DbException;

namespace {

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

}  // namespace

void Run::closeDay() {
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
    closing_ = closed;
    readLocations();

    progress_->setPhase(QStringLiteral("Avisando a las terminales que se detengan"));
    const Broadcast stop = Apaga_Terminales();
    if (!stop.ok)
        throw RunFailure{stop.message + QStringLiteral("\r\nNo se pudo avisar a las terminales que se detengan; el "
                                                       "fin de día no continuó.")};
    stopQueued_ = true;
    reached(RunStep::StopQueued);

    std::optional<DayImport> import(std::in_place, central_);
    QList<Terminal> collected;
    collect(*import, collected);
    // Orders, payments and sold lines whose numbers stand for other sales (of another terminal of
    // the run, or central) take new numbers; the terminals are then staged again from the copies
    // fetched, their sales by those numbers (nothing is written into a terminal's file).
    for (int round = 1;; ++round) {
        const Settled settled = settleNumbers(*import, collected, round <= kCollections);
        if (settled.done()) break;
        progress_->setPhase(QStringLiteral("Leyendo de nuevo las ventas con números nuevos"));
        import.reset();
        import.emplace(central_);
        QList<Terminal> staged;
        qint64 rows = 0;
        for (Terminal t : std::as_const(collected)) {
            if (settled.left.contains(t.id)) continue;
            CopyRead read = readFetched(t);
            if (stage(*import, t, read, rows))
                staged << t;
            else
                leave(t, kNotImportedWhy);
        }
        collected = staged;
    }
    reached(RunStep::Collected);

    progress_->setPhase(QStringLiteral("Conciliando"));
    QMap<int, QString> names;
    for (const Terminal& t : std::as_const(collected)) names.insert(t.id, t.name);
    const QMap<int, DayMeasures> measures = import->recordMeasures(names);
    log({QStringLiteral("Fin de día "), closed, QStringLiteral(" base central: "),
         describe(import->centralMeasures(closed))});
    reached(RunStep::Measured);

    // The terminals of a conflict stay out.
    const QSet<int> blocked = refused(*import, names);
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
        centraldb::Transaction transaction(central_);
        imported = importAll(*import, importable);
        // The new numbers the imported terminals' sales took, named with the import.
        recordNewNumbers(imported, &*import);
        if (central_.execute(QStringLiteral("UPDATE Parametros SET Valor_Cad=? WHERE ID_Parametro='FECHA_TRABAJO'"),
                             {next}) != 1)
            throw RunFailure{data::missingParameterMessage(QStringLiteral("FECHA_TRABAJO"))};
        resetFolios(central_, numbers_.stagedHighest());
        QList<DayRecord::Collected> recorded;
        for (const Terminal& t : std::as_const(collected))
            recorded << DayRecord::Collected{t.id, t.name, imported.contains(t.id), t.content, t.folio};
        record_.recordImport(closed, next, recorded);
        // What the run has to tell and the terminals it leaves stopped, with what they report.
        recordNotices();
        recordLeft(closed);
        record_.releaseInactive();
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

// The terminals' rows, each terminal all or nothing: all at once, or, when the central
// database refuses a row, each terminal on its own so that only the terminal with that row
// stays out (reported). The terminals imported.
QSet<int> Run::importAll(DayImport& import, const QList<Terminal>& terminals) {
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

}  // namespace dayclose::endofday
