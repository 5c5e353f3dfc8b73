#include "dayclose/TerminalBuild.h"

#include "data/ClsAdo.h"
#include "data/SiteParameters.h"
#include "dayclose/CopyList.h"
#include "dayclose/TerminalCopy.h"
#include "dayclose/TerminalLocations.h"
#include "centraldb/DbConnection.h"
#include "terminalfiles/Sqlite.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QSqlQuery>

namespace dayclose {

using terminalfiles::FileFailure;
using terminalfiles::FileOutcome;
using terminalfiles::Sqlite;
using terminalfiles::SqliteError;
using Result = TerminalDelivery::Result;

namespace {

const char* const kPerTerminalKeys[] = {"TERMINAL", "FOLIOPRODUCTOSX"};

}  // namespace

QString diskFullMessage(const QString& folder) {
    return QStringLiteral("No queda espacio en el disco de la carpeta %1; el fin de día se detuvo sin perder nada: "
                          "libere espacio y vuelva a ejecutarlo.")
        .arg(folder);
}

namespace {

QString menuFile(const QString& data, int menu) {
    return QDir::cleanPath(data + QStringLiteral("/Kavro_Terminal_menu%1.mdb").arg(menu));
}

QString preparationFailure(const QString& why) {
    return QStringLiteral("No se pudo preparar la base de datos de las terminales: ") + why;
}

// A failure of SQLite on one of the build's own files, which stops the build.
struct ScratchFailure {
    SqliteError error;
};

QString preparationFailure(const SqliteError& e) {
    return e.kind == SqliteError::Kind::Full ? diskFullMessage(terminalfiles::shares::dataFolder()) : preparationFailure(e.message);
}

// Runs a statement on a file of the build; raises ScratchFailure when it fails.
void execute(Sqlite& file, const QString& sql, const QVariantList& values = {}) {
    if (!file.exec(sql, values)) throw ScratchFailure{file.error()};
}

QString copyFailure(const QString& table, const QString& error) {
    return QStringLiteral("No se pudo copiar la tabla %1 a la base de datos de las terminales: %2").arg(table, error);
}

// The working copy and the menus' copies are the program's own scratch files, rebuilt by every
// run: written in one file (no side file) and without waiting for the disk. What a terminal
// receives is flushed when it replaces the terminal's live file.
// Raises ScratchFailure.
void openScratch(Sqlite& terminal, const QString& file) {
    if (!terminal.open(file, Sqlite::ReadWrite | Sqlite::FollowLinks, 5000)) throw ScratchFailure{terminal.error()};
    execute(terminal, QStringLiteral("PRAGMA journal_mode = DELETE"));
    execute(terminal, QStringLiteral("PRAGMA synchronous = OFF"));
}

// One copy of the list into the open terminal file, reported; false (with the failure set) when
// it failed.
bool copyInto(Sqlite& terminal, const TerminalCopy& copy, const QString& condition, int menu, BuildReport& r) {
    const CopyResult c = Copia_A_Terminal(terminal, QString::fromUtf8(copy.source), QString::fromUtf8(copy.table),
                                          QString::fromUtf8(copy.columns), condition);
    r.copies.append({QString::fromUtf8(copy.table), c.copied, c.duplicates, menu});
    if (c.ok()) return true;
    r.failure = copyFailure(QString::fromUtf8(copy.table), c.error);
    return false;
}

// The template copied to the working copy and filled by the build copy list.
bool buildWorkingCopy(Sqlite& terminal, const QString& templateFile, const QString& working, BuildReport& r) {
    const FileOutcome copied = terminalfiles::replaceFile(templateFile, working, false);
    if (copied.diskFull) {
        r.failure = diskFullMessage(QFileInfo(working).path());
        return false;
    }
    if (!copied.ok()) {
        r.failure = QStringLiteral("No se pudo copiar la plantilla de la base de datos de las terminales a %1: %2")
                        .arg(working, copied.description);
        return false;
    }
    openScratch(terminal, working);
    for (const TerminalCopy& copy : kBuildCopies)
        if (!copyInto(terminal, copy, QString::fromUtf8(copy.condition), 0, r)) return false;
    // Each terminal's own rows are written into these; the copy of Parametros must bring them.
    for (const char* key : kPerTerminalKeys) {
        const std::optional<qint64> rows = terminal.integer(
            QStringLiteral("SELECT COUNT(*) FROM Parametros WHERE ID_Parametro = ? COLLATE NOCASE"), {QString::fromLatin1(key)});
        if (!rows) throw ScratchFailure{terminal.error()};
        if (*rows == 0) {
            r.failure = data::missingParameterMessage(QString::fromLatin1(key));
            return false;
        }
    }
    terminal.close();
    return true;
}

// A copy of the working copy with the menu's sub-menus and prices.
bool buildMenuCopy(Sqlite& terminal, const QString& working, const QString& file, int menu, BuildReport& r) {
    const FileOutcome copied = terminalfiles::replaceFile(working, file, false);
    if (copied.diskFull) {
        r.failure = diskFullMessage(QFileInfo(file).path());
        return false;
    }
    if (!copied.ok()) {
        r.failure = QStringLiteral("No se pudo preparar la base de datos del menú %1 en %2: %3")
                        .arg(menu).arg(file, copied.description);
        return false;
    }
    openScratch(terminal, file);
    execute(terminal, QStringLiteral("DELETE FROM ProductosXSubmenu"));
    execute(terminal, QStringLiteral("DELETE FROM Submenu"));
    if (!copyInto(terminal, kSubmenuCopy, QString::fromUtf8(kSubmenuCopy.condition) + QString::number(menu), menu, r) ||
        !copyInto(terminal, kProductosXSubmenuCopy, QString(), menu, r))
        return false;
    // Every product starts again without a price, so a product the menu does not price has none.
    QSqlQuery prices = data::Acceso_Datos().Conexion().select(
        QStringLiteral("SELECT ID_Producto,Precio FROM PreciosXMenu WHERE ID_Menu=") + QString::number(menu) +
        QStringLiteral(" AND Precio IS NOT NULL"));
    terminalfiles::SqliteTransaction write(terminal);
    if (!write.ok()) throw ScratchFailure{terminal.error()};
    execute(terminal, QStringLiteral("UPDATE Producto SET Precio_Producto=0"));
    terminalfiles::SqliteStatement price(terminal, QStringLiteral("UPDATE Producto SET Precio_Producto=? WHERE ID_Producto=?"));
    while (prices.next()) {
        price.bind(1, prices.value(1));
        price.bind(2, prices.value(0));
        if (!price.run()) throw ScratchFailure{terminal.error()};
    }
    if (!write.commit()) throw ScratchFailure{terminal.error()};
    terminal.close();
    return true;
}

// The terminal's own database in the working copy: its menu's copy with its number and folio.
FileOutcome prepareFor(const TerminalDelivery& d, const QString& run, const QString& menuCopy, const QString& working,
                       const QList<std::pair<QString, qint64>>& numbers) {
    const FileOutcome copied = terminalfiles::replaceFile(menuCopy, working, false);
    if (!copied.ok()) return copied;
    Sqlite terminal;
    try {
        openScratch(terminal, working);
        terminalfiles::SqliteTransaction write(terminal);
        if (!write.ok()) throw ScratchFailure{terminal.error()};
        const qint64 values[] = {d.id, d.folio};
        for (int i = 0; i < 2; ++i)
            execute(terminal, QStringLiteral("UPDATE Parametros SET Valor_Num=? WHERE ID_Parametro=? COLLATE NOCASE"),
                    {values[i], QString::fromLatin1(kPerTerminalKeys[i])});
        for (const auto& [key, value] : numbers)
            execute(terminal, QStringLiteral("UPDATE Parametros SET Valor_Num=? WHERE ID_Parametro=? COLLATE NOCASE"),
                    {value, key});
        if (!run.isEmpty()) {
            const QString table = terminalfiles::shares::kServedByTable;
            execute(terminal, QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (Ejecucion TEXT)").arg(table));
            execute(terminal, QStringLiteral("DELETE FROM %1").arg(table));
            execute(terminal, QStringLiteral("INSERT INTO %1 (Ejecucion) VALUES (?)").arg(table), {run});
        }
        if (!write.commit()) throw ScratchFailure{terminal.error()};
        terminal.close();
    } catch (const ScratchFailure& f) {
        FileOutcome o = FileOutcome::failed(FileFailure::AccessError, f.error.message);
        o.diskFull = f.error.kind == SqliteError::Kind::Full;
        return o;
    }
    return {};
}

}  // namespace

qint64 nextSoldLineFolio(Sqlite& copy, int terminalId) {
    const QString digits = QString::number(terminalId);
    qint64 next = kFirstSoldLineFolio;
    // The highest of the terminal's lines; a value that is no whole number is no line number.
    QVariant highest;
    if (!copy.each(QStringLiteral("SELECT MAX(ID_ProductosXCuenta) FROM ProductosXCuenta WHERE typeof(ID_ProductosXCuenta) = "
                                  "'integer' AND ID_ProductosXCuenta > 0 AND CAST(ID_ProductosXCuenta AS TEXT) LIKE ?"),
                   {digits + u'%'}, [&highest](const terminalfiles::SqliteStatement& row) {
                       highest = row.value(0);
                       return false;
                   }))
        throw centraldb::DbException(
            centraldb::DbError{centraldb::dberr::CommandError, copy.error().message, QStringLiteral("SQLite")});
    if (!highest.isNull()) next = qMax(next, highest.toString().mid(digits.size()).toLongLong() + 1);
    // A copy without the parameter row (or the table) counts by its lines alone.
    copy.each(QStringLiteral("SELECT Valor_Num FROM Parametros WHERE ID_Parametro = ? COLLATE NOCASE"),
              {QStringLiteral("FOLIOPRODUCTOSX")}, [&next](const terminalfiles::SqliteStatement& row) {
                  bool whole = false;
                  const qint64 given = row.text(0).toLongLong(&whole);
                  if (whole && given > next) next = given;
                  return false;
              });
    return next;
}

namespace {

// A failure of this station while a terminal's database is prepared: the distribution stops.
bool stationFailure(BuildReport& r, const TerminalDelivery& d, const QString& why) {
    r.failure = QStringLiteral("No se pudo preparar en esta estación la base de datos de la terminal %1: %2\r\nLas "
                               "terminales quedaron detenidas; vuelva a ejecutar el fin de día para terminarlo.")
                    .arg(d.name, why);
    return false;
}

bool deliver(TerminalDelivery& d, const ServedTerminal& served, const FileLocations& locations,
             const QString& menuCopy, const QString& working, const RetryPolicy& retry, const DistributionHooks& hooks,
             BuildReport& r) {
    auto failed = [&d](Result result, FileFailure failure, const QString& description) {
        d.result = result;
        d.failure = failure;
        d.description = description;
        return true;
    };
    const terminalfiles::FileLocation live = locations.liveFile(d.name);
    if (live.isEmpty()) return failed(Result::FileFailure, FileFailure::BadName, terminalfiles::fileFailureText(FileFailure::BadName));

    d.folio = served.folio;
    if (d.folio <= 0) {
        // Recorded without its folio: the fetched copy in this station's data folder tells it.
        Sqlite copy;
        const QString problem = openFetchedCopy(copy, locations.fetchedFile(d.name), d.name);
        if (!problem.isEmpty()) return stationFailure(r, d, problem);
        try {
            d.folio = nextSoldLineFolio(copy, d.id);
        } catch (const centraldb::DbException& e) {
            return stationFailure(r, d, e.error().description);
        }
    }

    terminalfiles::LiveFileState state;
    state.fetched = served.fetched;
    state.fresh = served.fresh;
    state.servedBy = served.run;
    terminalfiles::ReplaceHooks replaceHooks;
    if (hooks.recording) replaceHooks.recording = [&](const QByteArray& fresh) { hooks.recording(d, fresh); };
    if (hooks.replacing) replaceHooks.reached = [&](terminalfiles::ReplaceStep step) { hooks.replacing(d, step); };
    for (int collected = 1;; ++collected) {
        const FileOutcome prepared =
            prepareFor(d, served.run, menuCopy, working, hooks.numbers ? hooks.numbers() : QList<std::pair<QString, qint64>>());
        if (prepared.diskFull) {
            r.failure = diskFullMessage(locations.data);
            return false;
        }
        if (!prepared.ok()) return stationFailure(r, d, prepared.description);
        // A terminal's write waits while the live file is locked: each try waits for the lock as long
        // as the policy says.
        bool changed = false;
        for (int attempt = 1; !changed; ++attempt) {
            const terminalfiles::ReplaceResult o = terminalfiles::replaceLiveFile(working, live, state, replaceHooks, retry.waitMs);
            switch (o.status) {
                case terminalfiles::ReplaceResult::Status::Replaced:
                case terminalfiles::ReplaceResult::Status::AlreadyNew:
                    d.result = Result::Served;
                    return true;
                case terminalfiles::ReplaceResult::Status::Changed: changed = true; continue;
                case terminalfiles::ReplaceResult::Status::Failed: break;
            }
            if (o.sourceFailed) return stationFailure(r, d, o.outcome.description);
            if (o.outcome.diskFull)
                return failed(Result::FileFailure, o.outcome.failure, QStringLiteral("no queda espacio en su disco"));
            if (o.outcome.failure != FileFailure::InUse)
                return failed(Result::FileFailure, o.outcome.failure, o.outcome.description);
            if (attempt >= retry.attempts)
                return failed(Result::InUse, o.outcome.failure, QStringLiteral("su base de datos siguió en uso"));
        }
        // The terminal went on selling after it was fetched: its new sales belong to the day being
        // closed, so it is collected and imported again before its file is replaced.
        if (!hooks.collectAgain)
            return failed(Result::Changed, FileFailure::None,
                          QStringLiteral("su base de datos cambió después de recogerse y no se reemplazó"));
        if (collected >= kCollections)
            return failed(Result::Changed, FileFailure::None,
                          QStringLiteral("su base de datos siguió cambiando después de recogerse (la terminal siguió "
                                         "vendiendo); no se reemplazó"));
        QString why;
        const std::optional<ServedTerminal> again = hooks.collectAgain(d, why);
        if (!again) return failed(Result::Changed, FileFailure::None, why);
        state.fetched = again->fetched;
        state.fresh.clear();
        if (again->folio > 0) d.folio = again->folio;
    }
}

// The working copy and the copy of each menu (menu -> file); false, with the failure set, when
// any of them could not be built whole.
bool buildAll(const QString& templateFile, const QString& working, const QMap<int, QString>& menus, BuildReport& r) {
    Sqlite terminal;
    try {
        if (!buildWorkingCopy(terminal, templateFile, working, r)) return false;
        for (auto it = menus.cbegin(); it != menus.cend(); ++it)
            if (!buildMenuCopy(terminal, working, it.value(), it.key(), r)) return false;
        return true;
    } catch (const ScratchFailure& f) {
        r.failure = preparationFailure(f.error);
        return false;
    } catch (const centraldb::DbException& e) {
        if (e.error().number == centraldb::dberr::ConnectionClosed) throw;
        r.failure = preparationFailure(e.error().description);
        r.dbError = e.error();
        return false;
    }
}

void run(BuildReport& r, const QList<ServedTerminal>& served, const RetryPolicy& retry, const DistributionHooks& hooks) {
    QString problem;
    const std::optional<FileLocations> locations = fileLocations(&problem);
    if (!locations) {
        r.failure = problem;
        return;
    }
    const QString templateFile = terminalfiles::shares::templateFile(locations->data);
    const QString working = terminalfiles::shares::workingFile(locations->data);
    if (!QFileInfo(templateFile).isFile()) {
        r.failure = QStringLiteral("No se encontró la plantilla de la base de datos de las terminales: ") + templateFile;
        return;
    }

    // The active terminals in menu order, and what is known of the files of those the caller lets us serve.
    QList<TerminalDelivery> deliveries;
    QMap<int, ServedTerminal> servable;
    QMap<int, QString> menus;   // menu -> its copy, for the menus of the terminals served
    {
        QSqlQuery q = data::Acceso_Datos().Conexion().select(QStringLiteral(
            "SELECT ID_Terminal,Nombre_Terminal,ID_Menu FROM Terminal WHERE Estado_Terminal='A' ORDER BY ID_Menu,ID_Terminal"));
        while (q.next()) {
            TerminalDelivery d;
            d.id = q.value(0).toInt();
            d.name = q.value(1).toString();
            d.menu = q.value(2).toInt();
            for (const ServedTerminal& s : served) {
                if (s.id != d.id) continue;
                servable.insert(d.id, s);
                menus.insert(d.menu, menuFile(locations->data, d.menu));
            }
            deliveries << d;
        }
    }

    if (buildAll(templateFile, working, menus, r)) {
        for (TerminalDelivery& d : deliveries) {
            if (servable.contains(d.id) &&
                !deliver(d, servable.value(d.id), *locations, menus.value(d.menu), working, retry, hooks, r))
                break;   // this station failed: the next run goes on
            r.deliveries << d;
            if (d.result == Result::Served && hooks.delivered) hooks.delivered(d);
        }
    }
    for (const QString& file : std::as_const(menus)) terminalfiles::removeWithSideFiles(file);
}

}  // namespace

QStringList BuildReport::notClosed() const {
    QStringList names;
    for (const TerminalDelivery& d : deliveries)
        if (d.result == Result::InUse) names << d.name;
    return names;
}

QStringList BuildReport::foliosExhausted() const {
    QStringList names;
    for (const TerminalDelivery& d : deliveries)
        if (d.result == Result::Served &&
            (d.folio > kLastSoldLineFolio || qint64(d.id) * (kLastSoldLineFolio + 1) + d.folio > kLastSoldLineKey))
            names << d.name;
    return names;
}

QString BuildReport::communicationErrors(const QString& toldElsewhere) const {
    QString text;
    for (const TerminalDelivery& d : deliveries)
        if ((d.result == Result::FileFailure || d.result == Result::Changed) &&
            (toldElsewhere.isEmpty() || d.description != toldElsewhere))
            text += QStringLiteral("\r\n") + d.name + u' ' + d.description;
    return text;
}

BuildReport buildAndDistribute(const QList<ServedTerminal>& served, const RetryPolicy& retry,
                               const DistributionHooks& hooks) {
    BuildReport r;
    try {
        run(r, served, retry, hooks);
    } catch (const centraldb::DbException& e) {
        // The connection lost: the caller tells where the run stopped.
        if (e.error().number == centraldb::dberr::ConnectionClosed) throw;
        // The central database could not be read before the build: nothing has been distributed.
        r.failure = preparationFailure(e.error().description);
        r.dbError = e.error();
    }
    // A working copy that is not this run's whole build is never left to be given to a terminal.
    if (!r.ok()) terminalfiles::removeWithSideFiles(terminalfiles::shares::workingFile(terminalfiles::shares::dataFolder()));
    return r;
}

}  // namespace dayclose
