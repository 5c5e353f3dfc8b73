#pragma once
// What the end of day records of itself in the central database, read and written here alone: the
// state of the run (Fin_Dia: the day closed, its phase), the terminals of that day (Fin_Dia_Terminal:
// imported, served, the content fetched and the next sold-line number), the rows of each terminal as
// they were imported and what is kept of its numbers, of its file now and of the one before
// (Fin_Dia_Importado), the notices the run that finishes shows (Fin_Dia_Aviso) and the terminals left
// stopped on their old database (Fin_Dia_Pendiente, with the day their file sold on and why). Statements on the given connection,
// inside whatever transaction the caller holds; failures raise centraldb::DbException.
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

namespace centraldb { class DbConnection; }

namespace dayclose {

class DayRecord {
public:
    explicit DayRecord(centraldb::DbConnection& central) : central_(central) {}

    // The day of a run stopped after its import was committed (phase IMPORTADO): it is to be finished.
    std::optional<QString> unfinishedDay();
    // A terminal of the day closed, as its import left it.
    struct Collected {
        int id = 0;
        QString name;
        bool imported = false;
        QByteArray content;   // the fetched content's digest
        qint64 folio = 0;     // the next running number of its sold lines
    };
    // The day `closed` imported (work date now `next`), with its terminals (those of an earlier day go).
    void recordImport(const QString& closed, const QString& next, const QList<Collected>& terminals);
    // The run as the terminals' new databases name it: the day closed and the instant of its import.
    QString runMark();
    // The run is over (phase TERMINADO).
    void recordFinished();

    // A terminal collected and imported again: its new content and next sold-line number.
    void recordCollectedAgain(int id, const QByteArray& content, qint64 folio);
    // The new content about to be put in place in a terminal's live file.
    void recordFresh(int id, const QByteArray& fresh);
    void recordServed(int id);
    // The terminals served, by id: their names.
    QMap<int, QString> served();
    // The terminals imported and not yet served, by id.
    struct ToServe {
        int id = 0;
        QString name;
        QByteArray content;
        std::optional<QByteArray> fresh;
        qint64 folio = 0;
    };
    QList<ToServe> toServe();
    // Every terminal of the day recorded: id -> name.
    QMap<int, QString> recordedNames();

    // Whether rows of any of the terminals (`terminals`: their ids as an array literal) are recorded as
    // imported (`earlierFile`: of the files they had before).
    bool importedBefore(const QString& terminals, bool earlierFile = false);
    // The rows of the terminals recorded as imported into `table`, in COPY's text form (`earlierFile`:
    // those of the files they had before).
    QList<QByteArray> imported(const QString& terminals, const QString& table, bool earlierFile = false);
    // The terminals' rows of `table` recorded as imported: those of the importer's table `read` (columns
    // ID_Terminal, Tabla, Filas), in place of those recorded before when `again`.
    void recordImported(const QString& terminals, const QString& table, const QString& read, bool again);
    // A terminal's file was replaced: what was imported of it (its rows, and what is kept of its
    // numbers: NewNumbers' text, the new numbers its sales took and the orders it brought) becomes
    // that of its file before, which it may still write under (a sale still on its screen: a row it
    // writes again is compared with the row imported of that file); that of the file before that goes.
    void servedNewFile(int id);
    // What is kept of the terminals' numbers, by terminal id: of their files now (not replaced since)
    // and of the files they had before.
    struct KeptNumbers {
        QByteArray now;
        QByteArray before;
    };
    QMap<int, KeptNumbers> newNumbers();
    // A terminal's, of its file now (`earlierFile`: of its file before), in place of those recorded
    // before (in the transaction of its import).
    void recordNewNumbers(int id, const QByteArray& numbers, bool earlierFile = false);
    // A row added to a terminal's rows of `table` recorded as imported of its file now (COPY's text
    // form, the terminal's id first, closed by a line feed).
    void addImported(int id, const QString& table, const QByteArray& row);
    // The highest order and payment numbers kept for any terminal, of its file now or before (0 when
    // none): the numbers its file held under which its sales took new numbers, and the orders it
    // brought; never to be given out again, as it may still write under them.
    std::pair<qint64, qint64> highestKept();

    // The notices: rows both changed (overwritten), terminals not imported, sales given new numbers
    // (renumbered, each text once) and sales changed centrally kept so (kept), in their order.
    void addOverwritten(const QString& text);
    void addNotImported(const QString& text);
    void addRenumbered(const QString& text);
    // A sale changed by hand centrally in what its terminal never changes, that the terminal has as
    // imported: kept as the central database has it (each text once).
    void addKept(const QString& text);
    struct Notices {
        QStringList overwritten;
        QStringList notImported;
        QStringList renumbered;
        QStringList kept;
    };
    Notices notices();
    void clearNotices();

    // A terminal left stopped: recorded with the day its file sold on (kept when it was left before).
    void recordLeft(int id, const QString& name, const QString& day, const QString& why);
    void setLeftWhy(int id, const QString& why);
    void release(int id);
    // Those of terminals no longer active go.
    void releaseInactive();
    // The active terminals left stopped on another day than `notOf` ("": any): id -> name, day.
    QMap<int, std::pair<QString, QString>> held(const QString& notOf = QString());
    // The active terminals left stopped, by id.
    QStringList heldNames();
    // Every terminal left stopped, by id: name, day, why.
    struct Left {
        QString name;
        QString day;
        QString why;
    };
    QList<Left> left();

private:
    void addOnce(const QString& kind, const QString& text);

    centraldb::DbConnection& central_;
};

}  // namespace dayclose
