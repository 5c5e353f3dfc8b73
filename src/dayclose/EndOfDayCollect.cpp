// The end of day's collection: each terminal's live file fetched, read and staged; orders and
// payments whose numbers stand for other sales given new numbers in their terminal's file; one
// terminal collected again on its own (waited for while its file is still written).
#include "data/TerminalNames.h"
#include "dayclose/EndOfDayRun.h"
#include "centraldb/DbConnection.h"
#include "centraldb/Transaction.h"
#include "platform/MessageBox.h"
#include "terminalfiles/Sqlite.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QThread>
#include <algorithm>
#include <future>
#include <sys/stat.h>

namespace dayclose::endofday {

using centraldb::DbException;
using terminalfiles::FetchResult;
using platform::MsgAnswer;
using platform::MsgBox;
using platform::MsgButtons;
using platform::MsgIcon;

namespace {

// A live file refused for its encoding: nothing of it read or written.
QString encodingMessage(const QString& terminal, const QString& file, const QString& encoding) {
    return QStringLiteral("La base de datos de la terminal %1 (%2) está en %3, y el fin de día solo lee y reemplaza bases "
                          "de datos en UTF-8: no se leyó ni se cambió nada de ella ni de sus archivos auxiliares y no se "
                          "perdió ninguna venta; la terminal las conserva. Para importarlas, su base de datos tiene que "
                          "convertirse a UTF-8 en la terminal; luego vuelva a ejecutar el fin de día.")
        .arg(terminal, file, encoding);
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

}  // namespace

void Run::collect(DayImport& import, QList<Terminal>& collected) {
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
bool Run::stage(DayImport& import, Terminal& t, CopyRead& read, qint64& rows) {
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
bool Run::fetch(Terminal& t, bool first, const FetchResult* firstTry) {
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
        if (f.outcome.link || f.outcome.readOnly) text += QStringLiteral("\r\n") + f.outcome.description;
        const MsgAnswer answer = MsgBox(text, MsgButtons::AbortRetryIgnore, MsgIcon::Exclamation);
        if (answer == MsgAnswer::Abort) throw RunAborted{};
        if (answer != MsgAnswer::Retry) {
            // Its share reached, but not writable: the folder's rights, not the network.
            leave(t, f.outcome.readOnly ? f.outcome.description
                                        : QStringLiteral("no se pudo llegar a su base de datos desde esta estación (%1)")
                                              .arg(f.outcome.description));
            return false;
        }
        attempt = 1;
    }
}

// A terminal collected on its own, after the day's import: one whose live file changed after it
// was collected (`changed`: first waited for until its file is quiet), or one an earlier run left
// stopped. Collected, staged and imported in its own transaction (its rows the way a file
// imported before comes: a central correction or deletion of a row it left alone stays), with
// the next numbers moved past its rows and what the distribution needs of it recorded. Orders and
// payments of it whose numbers stand centrally for other sales get new numbers in its file first
// (settleNumbers), as in the close. Nothing when it cannot be (left stopped, with why).
std::optional<ServedTerminal> Run::collectOne(int id, const QString& name, const QString& mark, QString& why,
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
    if (changed && !waitQuiet(t))
        return notLeft(QStringLiteral("su base de datos siguió cambiando después de recogerse (la terminal siguió "
                                      "escribiendo %1 segundos después de que se le avisó que se detuviera); no se "
                                      "reemplazó")
                           .arg(kQuietBoundMs / 1000));
    for (int round = 1;; ++round) {
        if (!fetch(t, false)) return notLeft(kNotImportedWhy);
        DayImport import(central_);
        CopyRead read = readCopy(locations_->fetchedFile(t.name), t.id, t.name);
        qint64 rows = 0;
        if (!stage(import, t, read, rows)) return notLeft(kNotImportedWhy);
        const Settled settled = settleNumbers(import, {t}, round <= kCollections);
        if (!settled.left.isEmpty()) return notLeft(kNotImportedWhy);
        if (!settled.again.isEmpty()) continue;   // its file holds new numbers: collected again
        const QList<DayConflict> conflicts = import.conflicts({{t.id, t.name}});
        if (!conflicts.isEmpty()) {
            refused(conflicts, {{t.id, t.name}});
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
        record_.recordCollectedAgain(t.id, t.content, t.folio);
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
bool Run::waitQuiet(const Terminal& t) {
    const QString live = locations_->liveFile(t.name).path();
    QElapsedTimer clock;
    clock.start();
    auto look = [&] {
        if (options_.waiting) options_.waiting(t.name, clock.elapsed());
        return fileStamp(live);
    };
    QList<qint64> last = look();
    qint64 newest = 0;
    for (int i = 0; i + 2 < last.size(); i += 3)
        if (last[i] >= 0) newest = std::max(newest, last[i + 1] * 1000 + last[i + 2] / 1000000);
    if (QDateTime::currentMSecsSinceEpoch() - newest >= kQuietFirstMs) return true;
    qint64 changed = 0;   // when it was last seen changing
    int pause = kQuietFirstMs;
    while (clock.elapsed() < kQuietBoundMs) {
        progress_->refresh();
        QThread::msleep(20);
        const QList<qint64> now = look();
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

// The orders and payments of the staged terminals whose numbers stand for other sales
// (DayImport::numberClashes) get their new numbers in each terminal's file. A terminal whose file
// could not take them is left stopped (why recorded); with `mayRenumber` false (the tries spent on
// a file that kept changing) so is every terminal that still needs them.
Run::Settled Run::settleNumbers(DayImport& import, const QList<Terminal>& terminals, bool mayRenumber) {
    Settled settled;
    const QMap<int, NewNumbers> clashes = import.numberClashes();
    for (const Terminal& t : terminals) {
        const NewNumbers numbers = clashes.value(t.id);
        if (numbers.empty()) continue;
        if (!mayRenumber) {
            leave(t, QStringLiteral("su base de datos siguió cambiando mientras se daban números nuevos a sus ventas"));
            settled.left.insert(t.id);
            continue;
        }
        QString problem;
        switch (renumber(t, numbers, problem)) {
            case Renumbered::Done:
            case Renumbered::Changed: settled.again.insert(t.id); break;
            case Renumbered::Failed:
                notImported_ << problem;
                leave(t, kNotImportedWhy);
                settled.left.insert(t.id);
                break;
        }
    }
    return settled;
}

// The orders and payments get their new numbers in the fetched copy (every table of it that names
// them), which then becomes the live file's content, only while the live file is still what was
// fetched (Changed: it is not); the new numbers are recorded at once, to be named at the run's end.
Run::Renumbered Run::renumber(const Terminal& t, const NewNumbers& numbers, QString& problem) {
    const terminalfiles::FileLocation copyAt = locations_->fetchedFile(t.name);
    auto failed = [&] {
        problem = QStringLiteral("No se pudieron dar números nuevos a las ventas de la terminal %1: no se pudo escribir "
                                 "su copia en la carpeta de datos de esta estación (%2)")
                      .arg(t.name, copyAt.path());
        return Renumbered::Failed;
    };
    {
        terminalfiles::Sqlite copy;
        if (!copy.open(copyAt.path(), terminalfiles::Sqlite::ReadWrite | terminalfiles::Sqlite::FollowLinks,
                       options_.retry.waitMs))
            return failed();
        QStringList tables;
        if (const std::optional<QStringList> names =
                copy.texts(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table'")))
            tables = *names;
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
                {QStringLiteral("ID_Comanda"), &numbers.orders}, {QStringLiteral("ID_Pago"), &numbers.payments}};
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
    terminalfiles::LiveFileState state;
    state.fetched = t.content;
    for (int attempt = 1;; ++attempt) {
        const terminalfiles::ReplaceResult r =
            terminalfiles::replaceLiveFile(copyAt.path(), locations_->liveFile(t.name), state, {}, options_.retry.waitMs);
        switch (r.status) {
            case terminalfiles::ReplaceResult::Status::Replaced: break;
            case terminalfiles::ReplaceResult::Status::Changed:
            case terminalfiles::ReplaceResult::Status::AlreadyNew: return Renumbered::Changed;
            case terminalfiles::ReplaceResult::Status::Failed:
                if (r.outcome.failure == terminalfiles::FileFailure::InUse && attempt < options_.retry.attempts) continue;
                problem = QStringLiteral("No se pudieron dar números nuevos a las ventas de la terminal %1: %2")
                              .arg(t.name, r.outcome.description);
                return Renumbered::Failed;
        }
        break;
    }
    QStringList told;
    for (auto it = numbers.orders.cbegin(); it != numbers.orders.cend(); ++it)
        told << QStringLiteral("%1: comanda %2, ahora %3").arg(t.name).arg(it.key()).arg(it.value());
    for (auto it = numbers.payments.cbegin(); it != numbers.payments.cend(); ++it)
        told << QStringLiteral("%1: pago %2, ahora %3").arg(t.name).arg(it.key()).arg(it.value());
    centraldb::Transaction transaction(central_);
    for (const QString& text : std::as_const(told)) record_.addRenumbered(text);
    transaction.commit();
    log({QStringLiteral("Fin de día: números nuevos a las ventas de la terminal "), t.name, told.join(QStringLiteral("; "))});
    return Renumbered::Done;
}

// The conflicts that leave their terminals out, for the run's notice; an order or payment whose
// central row is the terminal's own sale changed there by hand (what never changes: an order's
// day, a payment's bill) says what to do.
void Run::refused(const QList<DayConflict>& conflicts, const QMap<int, QString>& names) {
    QSet<int> advised;
    for (const DayConflict& c : conflicts) {
        notImported_ << c.text;
        if (!c.central || (c.table != QLatin1String("Comanda") && c.table != QLatin1String("Pago"))) continue;
        for (int id : c.terminals) {
            if (advised.contains(id)) continue;
            advised.insert(id);
            notImported_ << QStringLiteral("La terminal %1 trae ventas que la base central ya tiene, pero cambiadas a mano "
                                           "en lo que la terminal no cambia (el día de una comanda, la cuenta de un "
                                           "pago): no se importaron, para no duplicarlas ni perder ese cambio. Para "
                                           "importarlas, deje esos registros de la base central como los trae la "
                                           "terminal y vuelva a ejecutar el fin de día.")
                                .arg(names.value(id, QString::number(id)));
        }
    }
}

}  // namespace dayclose::endofday
