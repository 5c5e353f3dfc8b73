// The end of day's collection: each terminal's live file fetched, read and staged; one terminal
// collected again on its own (waited for while its file is still written), its numbers renumbered
// when the user says so.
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
// the next numbers moved past its rows and what the distribution needs of it recorded. A day
// refused because order or payment numbers of it stand centrally for sales of another day is
// imported with new numbers when the user says so. Nothing when it cannot be (left stopped,
// with why).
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
bool Run::waitQuiet(const terminalfiles::FileLocation& live) {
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

Run::NumberClash Run::numberClash(const Terminal& t) {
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

qint64 Run::lowestCentral(const QString& table, const QString& key) {
    QSqlQuery q = central_.select(QStringLiteral("SELECT COALESCE(MIN(%2),0) FROM %1").arg(table, key));
    return q.next() ? std::min<qint64>(0, q.value(0).toLongLong()) : 0;
}

bool Run::askRenumber(const Terminal& t, const NumberClash& clash) {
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

QString Run::renumberAdvice(const QString& name) {
    return QStringLiteral("La terminal %1 trae comandas o pagos con números que en la base central ya son de otras "
                          "ventas: para importarlas, vuelva a ejecutar el fin de día y responda Sí cuando pregunte si "
                          "les da números nuevos.")
        .arg(name);
}

// The clashing orders and payments get their new numbers in the fetched copy (every table of it
// that names them), which then becomes the live file's content, only while the live file is
// still what was fetched; "" or why not.
QString Run::renumber(const Terminal& t, const NumberClash& clash) {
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

}  // namespace dayclose::endofday
