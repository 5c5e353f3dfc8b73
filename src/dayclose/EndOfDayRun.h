#pragma once
// The end-of-day run inside (EndOfDay.h tells what it does), one class whose phases live in files of
// their own:
//   EndOfDay.cpp          the run from its start to its outcome, the menu item
//   EndOfDayCollect.cpp   collecting the terminals' files (and one terminal again, on its own)
//   EndOfDayClose.cpp     the day's import, the new work date and the run's state, in one transaction
//   EndOfDayServe.cpp     the terminals' new databases, "!ON" and the run's end; the terminals an
//                         earlier run left stopped, served alone
// Its own record in the central database goes through DayRecord.
#include "dayclose/DayImport.h"
#include "dayclose/DayRecord.h"
#include "dayclose/EndOfDay.h"
#include "dayclose/NumberBook.h"
#include "dayclose/ReadAhead.h"
#include "dayclose/TerminalLocations.h"
#include "dayclose/frmFinDia.h"
#include "platform/System.h"
#include "terminalfiles/TerminalFiles.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>
#include <optional>
#include <utility>

namespace centraldb { class DbConnection; }

namespace dayclose::endofday {

// The lines of a notice its box shows; the rest are counted there, and the whole list written to a
// file of the log folder that the box names.
inline constexpr int kShownNoticeLines = 20;
// Why a terminal whose day was not imported is left stopped (the notice says more).
inline const QString kNotImportedWhy = QStringLiteral("no se importaron sus ventas (vea el aviso)");

// Ends the run with its message (the failure rule's last case).
struct RunFailure {
    QString message;
};
// The user answered Abort.
struct RunAborted {};

void log(const QVariantList& items);
// A work date "ddmmyyyy" as shown: "dd/mm/yyyy".
QString shownDate(const QString& workDate);

struct Terminal {
    int id = 0;
    QString name;
    QByteArray content;   // the fetched content's digest
    qint64 folio = 0;     // the next running number of its sold lines
    QString day;          // the work day its file sells on (its FECHA_TRABAJO), "" when it names none
};

class Run {
public:
    explicit Run(const EndOfDayOptions& options);

    EndOfDayOutcome run();

private:
    // What settling the numbers of staged terminals leaves to do: the terminals to stage again
    // (their sales took new numbers), and those left stopped.
    struct Settled {
        QSet<int> again;
        QSet<int> left;
        bool done() const { return again.isEmpty() && left.isEmpty(); }
    };

    // EndOfDay.cpp: the run's frame.
    QString unfinishedMessage() const;
    QString abortedMessage();
    void end();
    void waitWithoutBound(bool on);
    bool lock();
    void reached(RunStep step);
    void tell(const QString& text, platform::MsgIcon icon = platform::MsgIcon::None, const QString& title = QString());
    void readLocations();
    void leave(const Terminal& t, const QString& why);
    void recordNotices();
    void recordLeft(const QString& closed);

    // EndOfDayClose.cpp
    void closeDay();
    QSet<int> importAll(DayImport& import, const QList<Terminal>& terminals);

    // EndOfDayCollect.cpp
    void collect(DayImport& import, QList<Terminal>& collected);
    bool stage(DayImport& import, Terminal& t, CopyRead& read, qint64& rows);
    bool fetch(Terminal& t, bool first, const terminalfiles::FetchResult* firstTry = nullptr);
    std::optional<ServedTerminal> collectOne(int id, const QString& name, const QString& mark, QString& why,
                                             bool changed);
    bool waitQuiet(const Terminal& t);
    Settled settleNumbers(DayImport& import, const QList<Terminal>& terminals, bool mayRenumber);
    void readNewNumbers();
    // An order row deleted alone by hand (central bills, lines or payments still naming it) of a
    // database a terminal still has, as it was imported of it: back, named (the same as reading that
    // database again does; this for one not read again, unchanged since).
    void restoreOrderRows();
    QString apartDay(const Terminal& t) const;
    CopyRead readFetched(const Terminal& t);
    void recordNewNumbers(const QSet<int>& imported, const DayImport* import);
    QSet<int> refused(DayImport& import, const QMap<int, QString>& names);

    // EndOfDayServe.cpp
    static QString noticeText(const QString& heading, const QStringList& lines);
    void showNotices();
    QMap<int, QString> distribute(const QList<ServedTerminal>& served, const QString& mark, bool pending,
                                  const std::function<void(const TerminalDelivery&)>& onServed);
    void handOutNumbers(const QMap<int, QString>& served);
    QList<ServedTerminal> collectHeld(const QMap<int, std::pair<QString, QString>>& held, const QString& mark,
                                      const QSet<int>& skip);
    bool serveHeld();
    void finish(const QString& closed, bool resumed = false);

    const EndOfDayOptions& options_;
    centraldb::DbConnection& central_;
    DayRecord record_;
    EndOfDayOutcome outcome_;
    std::optional<platform::BusyCursor> busy_;
    std::unique_ptr<frmFinDia> progress_;
    bool locked_ = false;
    bool unbounded_ = false;
    std::optional<FileLocations> locations_;
    QStringList notImported_;
    QList<std::pair<int, QString>> overwritten_;   // rows both a terminal and the central database changed
    // Per terminal, the notice's lines on its sales changed by hand centrally in what it never changes
    // that it has as imported (kept as the central database has them), told with its import.
    QMap<int, QStringList> changesKept_;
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
    // The work day of the file of each terminal collected on its own (its FECHA_TRABAJO): the day of
    // the sales it was served with, whatever day it was left stopped on (its file may have been
    // replaced already by a run stopped before recording it).
    QMap<int, QString> fileDays_;
    QString servedDay(int id, const QString& leftOn) const { return fileDays_.value(id, leftOn); }
    // The new numbers the terminals' sales go by and the orders they brought (kept centrally, and
    // given by this run: recorded with the terminal's import, and named then), and the highest
    // numbers the rows staged in this run name.
    NumberBook numbers_;
    // The day a close imports into (rows that come in apart from a file that names no work day go
    // on it), and the day each terminal left stopped sold on (the same for it, served alone).
    QString closing_;
    QMap<int, QString> heldDays_;
};

}  // namespace dayclose::endofday
