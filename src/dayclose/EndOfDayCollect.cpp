// The end of day's collection: each terminal's live file fetched, read and staged; orders, payments
// and sold lines whose numbers stand for other sales given new numbers, kept centrally and applied
// to every reading of the terminal's fetched copy (its live file keeps its numbers); one terminal
// collected again on its own (waited for while its file is still written).
#include "data/SiteParameters.h"
#include "data/TerminalNames.h"
#include "dayclose/DayImportParts.h"
#include "dayclose/EndOfDayRun.h"
#include "dayclose/GroupOrders.h"
#include "dayclose/WorkDate.h"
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
using namespace dayclose::importparts;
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
    while (list.next()) active.append({list.value(0).toInt(), list.value(1).toString(), {}, 0, {}});
    for (const Terminal& t : std::as_const(active)) names_.insert(t.id, t.name);
    readNewNumbers();
    // Each terminal's fetch and the reading of its copy go ahead of its turn, a few terminals at a
    // time; what they found is taken up in the terminals' order, as if each were done in its turn.
    std::vector<std::future<Gathered>> ahead(size_t(active.size()));
    auto gatherAhead = [&](int i) {
        if (i >= active.size() || !data::isValidTerminalName(active[i].name) || triedHeld_.contains(active[i].id)) return;
        const Terminal& t = active[i];
        ahead[size_t(i)] = std::async(std::launch::async, gather, locations_->liveFile(t.name),
                                      locations_->fetchedFile(t.name), options_.retry.waitMs, t.id, t.name,
                                      numbers_.reading(t.id));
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
            CopyRead read = early ? std::move(*g.read) : readFetched(t);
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
    t.day = parseWorkDate(read.day) ? read.day : QString();
    numbers_.staged(import.highestNamed());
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
// the next numbers moved past its rows and what the distribution needs of it recorded. Its sales
// go by the new numbers they took before (in this run or an earlier one); those whose numbers
// stand centrally for other sales take new ones (settleNumbers), as in the close, recorded with
// its import. Nothing when it cannot be (left stopped, with why).
std::optional<ServedTerminal> Run::collectOne(int id, const QString& name, const QString& mark, QString& why,
                                         bool changed) {
    progress_->setPhase(QStringLiteral("Recogiendo de nuevo la base de datos de ") + name);
    Terminal t{id, name, {}, 0, {}};
    auto notLeft = [&](const QString& reason) -> std::optional<ServedTerminal> {
        why = left_.contains(t.id) ? left_.value(t.id).second : reason;
        left_.remove(t.id);
        // New numbers given and not imported are not kept: the next run gives them again.
        recordNewNumbers({}, nullptr);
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
    if (!fetch(t, false)) return notLeft(kNotImportedWhy);
    readNewNumbers();
    for (int round = 1;; ++round) {
        DayImport import(central_);
        CopyRead read = readFetched(t);
        if (parseWorkDate(read.day)) fileDays_.insert(t.id, read.day);
        qint64 rows = 0;
        if (!stage(import, t, read, rows)) return notLeft(kNotImportedWhy);
        const Settled settled = settleNumbers(import, {t}, round <= kCollections);
        if (!settled.left.isEmpty()) return notLeft(kNotImportedWhy);
        if (!settled.again.isEmpty()) continue;   // its sales took new numbers: staged again with them
        if (!refused(import, {{t.id, t.name}}).isEmpty()) return notLeft(kNotImportedWhy);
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
        resetFolios(central_, numbers_.stagedHighest());
        record_.recordCollectedAgain(t.id, t.content, t.folio);
        recordNewNumbers({t.id}, &import);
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

// The orders, payments and sold lines of the staged terminals whose numbers stand for other sales
// (DayImport::numberClashes) take new numbers, and so do the orders that rows coming in apart name
// (their group's order on the day of the file that brought them): kept for the terminal (numbers_), to
// be read with them when it is staged again. Nothing is written into a terminal's file. With
// `mayRenumber` false (rounds spent: it cannot happen, as new numbers never meet another sale's) a
// terminal that still needs them is left stopped.
Run::Settled Run::settleNumbers(DayImport& import, const QList<Terminal>& terminals, bool mayRenumber) {
    Settled settled;
    QMap<int, NewNumbers> reading;
    QMap<int, QString> days;
    for (const Terminal& t : terminals) {
        reading.insert(t.id, numbers_.reading(t.id));
        days.insert(t.id, apartDay(t));
    }
    const QMap<int, NewNumbers> clashes = import.numberClashes(numbers_.every(), reading, days);
    for (const Terminal& t : terminals) {
        NewNumbers numbers = clashes.value(t.id);
        if (numbers.empty()) continue;
        // A group apart's order carries what the order its terminal brought under that number says.
        addBroughtOrders(record_, t.id, numbers, reading.value(t.id));
        if (!mayRenumber) {
            leave(t, QStringLiteral("no se pudieron dar números nuevos a sus ventas"));
            settled.left.insert(t.id);
            continue;
        }
        numbers_.give(t.id, numbers);
        log({QStringLiteral("Fin de día: números nuevos a las ventas de la terminal "), t.name,
             numbers.told(t.name).join(QStringLiteral("; "))});
        settled.again.insert(t.id);
    }
    return settled;
}

// What is kept centrally of the terminals' numbers: of their files now and of the files they had
// before, which they may still write under.
void Run::readNewNumbers() {
    const QMap<int, DayRecord::KeptNumbers> recorded = record_.newNumbers();
    // The groups the versions before kept without an order get theirs, and those kept with an order
    // without times or bills get them, once.
    QMap<int, NewNumbers> now, before;
    for (auto it = recorded.cbegin(); it != recorded.cend(); ++it) {
        now.insert(it.key(), NewNumbers::fromText(it->now));
        before.insert(it.key(), NewNumbers::fromText(it->before));
    }
    const QSet<int> carried = carryUnmarkedGroups(central_, now, before);
    completeGroups(central_, now, before);
    restoreOrderRows();
    QMap<int, std::pair<QByteArray, QByteArray>> kept;
    for (auto it = recorded.cbegin(); it != recorded.cend(); ++it)
        kept.insert(it.key(), carried.contains(it.key()) ? std::pair(now.value(it.key()).text(), before.value(it.key()).text())
                                                         : std::pair(it->now, it->before));
    numbers_.setKept(kept);
}

void Run::restoreOrderRows() {
    QMap<int, QString> shown;
    QSqlQuery terminals = central_.select(QStringLiteral("SELECT ID_Terminal,Nombre_Terminal FROM Terminal"));
    while (terminals.next()) shown.insert(terminals.value(0).toInt(), terminals.value(1).toString());
    if (shown.isEmpty()) return;
    const QString orders = name(kDayTables[tableIndex("Comanda")].name);
    // Each order recorded, by its number: the terminal and its row as imported, of the file it has now
    // or, once a new file is served, of the one before, which it may still write under (the file now
    // read last, in its place).
    QHash<qint64, std::pair<int, QByteArray>> recorded;
    for (const bool earlierFile : {true, false})
        for (const QByteArray& text : record_.imported(arrayText(shown.keys()), orders, earlierFile))
            for (const QByteArray& row : text.split('\n')) {
                const qsizetype first = row.indexOf('\t'), second = row.indexOf('\t', first + 1);
                bool idOk = false, numberOk = false;
                const int id = row.left(first).toInt(&idOk);
                const qint64 number = row.mid(first + 1, second - first - 1).toLongLong(&numberOk);
                if (first > 0 && second > first && idOk && numberOk) recorded.insert(number, {id, row.mid(first + 1)});
            }
    if (recorded.isEmpty()) return;
    QSqlQuery gone = central_.select(
        QStringLiteral("SELECT o FROM unnest(?::bigint[]) o WHERE NOT EXISTS (SELECT 1 FROM Comanda c WHERE c.ID_Comanda=o) "
                       "AND (%1) ORDER BY o")
            .arg(eachOrderNaming(QStringLiteral("EXISTS (SELECT 1 FROM %1 c WHERE c.%2=o OFFSET 0)"), QStringLiteral(" OR "))),
        {arrayText(recorded.keys())});
    QList<qint64> back;
    while (gone.next()) back << gone.value(0).toLongLong();
    if (back.isEmpty()) return;
    centraldb::Transaction transaction(central_);
    {
        centraldb::DbConnection::Copy copy(central_, orders, columns(kDayTables[tableIndex("Comanda")]));
        for (const qint64 n : std::as_const(back)) copy.add(recorded.value(n).second + '\n');
        copy.finish();
    }
    for (const qint64 n : std::as_const(back))
        record_.addOverwritten(QStringLiteral("%1: %2 (ID_Comanda %3), borrado en la base central, vuelve con su venta como "
                                              "lo trae la terminal")
                                   .arg(shown.value(recorded.value(n).first), orders)
                                   .arg(n));
    transaction.commit();
}

// The day the rows of the terminal that come in apart go on: the work day of its file, or, when it
// names none, the day they are imported into (the day closed; for a terminal left stopped, the day
// it sold on).
QString Run::apartDay(const Terminal& t) const {
    if (!t.day.isEmpty()) return t.day;
    const QString held = heldDays_.value(t.id);
    if (parseWorkDate(held)) return held;
    if (parseWorkDate(closing_)) return closing_;
    return data::parameterText(QStringLiteral("FECHA_TRABAJO")).trimmed();
}

// The terminal's fetched copy read, its sales by the new numbers they go by.
CopyRead Run::readFetched(const Terminal& t) {
    return readCopy(locations_->fetchedFile(t.name), t.id, t.name, numbers_.reading(t.id));
}

// What is kept of the numbers of each terminal `imported` is recorded with its import (inside its
// transaction): the new numbers this run gave its sales, named in the run's notice, and the orders
// it brought (`import`), its own from now on. Its groups apart, given before, are named again: an
// import of their file again may bring more of their rows. Its sales changed by hand centrally that
// it has as imported are named too (kept as the central database has them). New numbers given to a
// terminal not imported are dropped (its sales are not central: the run that imports them gives them
// again), and so is what the notice was to say of its sales changed centrally.
void Run::recordNewNumbers(const QSet<int>& imported, const DayImport* import) {
    for (const int id : imported) {
        const NumberBook::Imported kept =
            numbers_.imported(id, import ? import->stagedOrders(id) : QList<qint64>(), names_.value(id, QString::number(id)));
        if (!kept.text.isEmpty()) record_.recordNewNumbers(id, kept.text);
        for (const QString& line : kept.told) record_.addRenumbered(line);
        for (const QString& line : changesKept_.value(id)) record_.addKept(line);
    }
    numbers_.dropGiven();
    changesKept_.clear();
}

namespace {

// A number of a terminal's sale as the terminal has it, and as the central database has it when the
// sale took a new number (`taken`: number in the file -> new number): "comanda 99500 (-1 en la base
// central)".
QString ownNumber(const QString& what, const QMap<qint64, qint64>& taken, qint64 central) {
    const qint64 own = taken.key(central, central);
    return own == central ? QStringLiteral("%1 %2").arg(what).arg(central)
                          : QStringLiteral("%1 %2 (%3 en la base central)").arg(what).arg(own).arg(central);
}

// A row of a sale changed centrally in what its terminal never changes, as the site finds it: what it
// is, with its amount; where it is as the terminal has it and as the central database has it; and the
// report that shows it.
struct ChangeShown {
    QString what, terminal, central, report;
};

ChangeShown shownChange(const CentralChange& c, const NewNumbers& reading) {
    const auto day = [](const QString& d) { return d.isEmpty() ? QStringLiteral("de un día que no se conoce")
                                                               : QStringLiteral("del ") + shownDate(d); };
    ChangeShown out;
    if (c.table == QLatin1String("Comanda")) {
        out.what = ownNumber(QStringLiteral("comanda"), reading.orders, c.number) +
                   (c.amount.isEmpty() ? QStringLiteral(", sin cuentas") : QStringLiteral(", cuentas por ") + c.amount);
        out.terminal = day(c.day[1]);
        out.central = day(c.day[0]);
        out.report = QStringLiteral("el reporte \"Cuentas\" %1").arg(day(c.day[0]));
        return out;
    }
    const bool payment = c.table == QLatin1String("Pago");
    out.what = (payment ? ownNumber(QStringLiteral("pago"), reading.payments, c.number)
                        : ownNumber(QStringLiteral("renglón"), reading.lines, c.number)) +
               QStringLiteral(" de ") + c.amount;
    // The terminal's order by its own number, the central one by the number the reports show.
    const auto place = [&](int side) {
        const QString bill = c.bill[side].isEmpty() ? QString() : QStringLiteral("de la cuenta %1 ").arg(c.bill[side]);
        if (!c.order[side]) return bill + QStringLiteral("sin comanda");
        const QString order = side == 1 ? ownNumber(QStringLiteral("comanda"), reading.orders, *c.order[side])
                                        : QStringLiteral("comanda %1").arg(*c.order[side]);
        return bill + QStringLiteral("de la ") + order + u' ' + day(c.day[side]);
    };
    out.terminal = place(1);
    out.central = place(0);
    out.report = payment ? QStringLiteral("la lista de pagos (Reportes, \"Det pagos\") %1").arg(day(c.day[0]))
                         : QStringLiteral("el reporte \"Cuentas\" %1, en la comanda %2")
                               .arg(day(c.day[0]))
                               .arg(c.order[0] ? QString::number(*c.order[0]) : QStringLiteral("que no existe"));
    return out;
}

}  // namespace

// The conflicts of the staged terminals, the same in every kind of run: those that leave their
// terminals out, for the run's notice, and the terminals left out. A sale the central database holds
// as the terminal's own, changed there by hand in what the terminal never changes (an order's day, the
// bill of a payment or line), is no conflict when the terminal has it as it was imported: the central
// row is kept, and the run's notice names it with the terminal's import (recordNewNumbers). When the
// terminal has it otherwise (or nothing of it was recorded), it is refused: the notice names the sale as
// the site finds it and a way out that loses nothing.
QSet<int> Run::refused(DayImport& import, const QMap<int, QString>& names) {
    QList<CentralChange> kept;
    const QList<DayConflict> conflicts = import.conflicts(names, &kept);
    for (const CentralChange& c : std::as_const(kept)) {
        const ChangeShown shown = shownChange(c, numbers_.reading(c.terminal));
        changesKept_[c.terminal] << QStringLiteral("%1: %2: en la terminal, %3; en la base central, %4, y así quedó; se ve "
                                                   "en %5")
                                        .arg(names.value(c.terminal, QString::number(c.terminal)), shown.what,
                                             shown.terminal, shown.central, shown.report);
    }
    QSet<int> out, advised;
    for (const DayConflict& c : conflicts) {
        for (int id : c.terminals) out.insert(id);
        if (!c.central) {
            notImported_ << c.text;
            continue;
        }
        const int id = c.central->terminal;
        const QString terminal = names.value(id, QString::number(id));
        const ChangeShown shown = shownChange(*c.central, numbers_.reading(id));
        notImported_ << QStringLiteral("La terminal %1 trae su %2: en la terminal, %3; en la base central, %4; se ve en %5")
                            .arg(terminal, shown.what, shown.terminal, shown.central, shown.report);
        if (advised.contains(id)) continue;
        advised.insert(id);
        notImported_ << QStringLiteral("La terminal %1 trae ventas que la base central tiene cambiadas (el día de "
                                       "una comanda, la cuenta de un pago o de un renglón) y que la terminal también "
                                       "cambió (o no quedó registrado cómo se importaron): no se sabe cuál vale, así "
                                       "que no se importaron, para no duplicarlas ni perder nada. Para importarlas "
                                       "sin perder nada: anote cómo está cada uno de esos registros en la base "
                                       "central y déjelo como lo trae la terminal (lo dice su renglón); vuelva a "
                                       "ejecutar el fin de día, que atiende a la terminal sola, sin cerrar ningún "
                                       "día; después vuelva a hacer en la base central los cambios anotados que "
                                       "sigan valiendo.")
                            .arg(terminal);
    }
    return out;
}

}  // namespace dayclose::endofday
