#pragma once
// The end-of-day run: the day's sales of every terminal into the central database, the work date
// one day on, and a fresh terminal database for every terminal, losing and doubling nothing
// whatever fails and wherever the run stops.
//
//   1. The command queue is emptied; the work date read (the closed day); the terminals are told
//      to stop ("!OFF "): a run whose stop command cannot be queued goes no further.
//   2. Each active terminal's database is fetched into the data folder as one consistent snapshot
//      (a file locked by a writer is tried again for a few seconds; a share that cannot be reached
//      asks "Falla de comunicación con ..." Abort / Retry / Ignore), opened checked, and its day
//      tables read and staged (DayImport). The fetch and the reading of the next few terminals go
//      ahead on threads of their own and are taken up in the terminals' order; a terminal whose
//      early fetch failed is fetched again in its turn, so its messages come as they always did.
//   3. Orders, payments and sold lines whose numbers stand for other sales (another terminal's in
//      the run, or a central one) take new numbers, kept centrally for that terminal until its file
//      is replaced (never written into its live file) and applied to every reading of its fetched
//      copy, so whatever it writes under its own numbers later comes with its own sale; the
//      terminal is staged again with them, and they are recorded and named with its import. The
//      reconciliation measures are recorded; keys that
//      would still overwrite another version of a sale (a central row changed by hand) are reported
//      and their terminals left out.
//   4. In one transaction: every terminal's rows (each terminal all or nothing), the work date
//      advanced, the order and payment folios, and the run's state (table Fin_Dia). Killed or
//      failed before this commit, the central data and the work date are as they were.
//   5. The terminal database is built and given to the terminals whose rows were imported: each
//      live file's content is replaced inside one SQLite transaction on the file, only while it is
//      still the content fetched (each recorded as served at once); a file that changed since is
//      collected and imported again first (a few times at most). Each served file's next order and
//      payment numbers are then raised past every central row; the notices recorded with the
//      import are shown; "!ON" is queued and the state becomes TERMINADO in one transaction;
//      "Proceso terminado".
//
// A terminal the run cannot serve (its share out of reach from this station, its file in use, still
// changing, refused, or its day not imported) gets no "!ON": it stays stopped on its old database,
// so that nothing is sold on the day just closed, and is recorded (table Fin_Dia_Pendiente) with
// why; the run's end names each one, why, and what to do, instead of "Proceso terminado". The next
// run, from any station, serves those it reaches alone: collects them, imports what is new of them
// (to the day they sold on), gives them the current work day's database and "!ON", and ends without
// closing a day; only when it can serve none of them does it close the day for the others. A run that
// finishes an interrupted close also serves those it reaches. The three kinds of run settle numbers
// that stand for other sales in one and the same way (step 3), asking nothing. Every terminal a run
// served holds, when it is told "!ON", next order and payment numbers past every central row.
//
// A run that finds the state of a run stopped after step 4 finishes that run (step 5) without
// advancing the work date again, from any station: what step 5 needs of each terminal (the fetched
// content's digest, its next sold-line number) is recorded with the day. A failure of this station
// in step 5 stops the run there, the terminals not released. A run confirmed for a day that another
// station closed meanwhile closes nothing. One run at a time: a second one is refused with a
// message. A connection to the central database lost once the import began (or while the terminals
// are released) ends the run with what is true of the day (imported or not, or unknown when it was
// lost inside the commit); the next run finds out and finishes.
#include "dayclose/TerminalBuild.h"
#include "platform/MessageBox.h"

#include <QList>
#include <functional>
#include <optional>
#include <utility>

namespace centraldb { class DbConnection; }

namespace dayclose {

// The points of the run a caller can follow (and a test can stop the run at, as if the program
// were killed there).
enum class RunStep {
    QueueEmptied,   // the command queue is empty
    StopQueued,     // "!OFF " is queued
    Collected,      // every terminal fetched and staged
    Measured,       // the reconciliation measures are recorded
    Imported,       // every terminal imported, work date and folios written, not yet committed
    Committed,      // all of that committed
    Served,         // the first terminal has its new database
    Distributed,    // the distribution is over; "!ON" and the run's end come next, together
};

// A terminal whose file changed after it was collected (it went on writing after "!OFF "): the run
// collects it again once the file stayed as it was through a pause, the first pause doubling with
// each change seen up to the longest; still changing after the bound, the terminal is left stopped.
inline constexpr int kQuietFirstMs = 200;
inline constexpr int kQuietLongestMs = 800;
inline constexpr int kQuietBoundMs = 6000;

struct EndOfDayOptions {
    RetryPolicy retry;                          // a live file in use: tries and the wait between
    std::function<void(RunStep)> reached;       // hears each step as the run passes it
    // Hears each step inside the replace of a terminal's live file.
    std::function<void(const QString& terminal, terminalfiles::ReplaceStep)> replacing;
    // The day the user confirmed ("ddmmyyyy"): when another station closed it meanwhile, the run
    // closes nothing and says so. "": the day that is due.
    QString day;
    // Hears each terminal's live file fetched (collected, or collected again).
    std::function<void(const QString& terminal)> fetched;
    // Hears each look at a terminal's live file while the run waits for it to be quiet, with how
    // long it has waited.
    std::function<void(const QString& terminal, qint64 waitedMs)> waiting;
};

// A message the run has for the user at its end (it asks its questions while it runs).
struct RunMessage {
    QString text;
    platform::MsgIcon icon = platform::MsgIcon::None;
    QString title;   // "": the application's title
};

// What the run has to tell, in order: how it ended, the notices of the day, the terminals left
// stopped. A connection lost on the way is handed to the data-access object after the messages.
struct EndOfDayOutcome {
    QList<RunMessage> messages;
    std::optional<centraldb::DbError> lostConnection;
};

// The whole run on the shared central connection and the files of the settings, with its progress
// window and its questions.
EndOfDayOutcome runEndOfDay(const EndOfDayOptions& options = {});

// The outcome's messages in boxes, one after the other; then the lost connection, if any.
void showOutcome(const EndOfDayOutcome& outcome);

// "&Fin día" of the main window's "P&rocesos" menu.
void mnuUtlProcFin_Click();

// The next order and payment numbers, past every number a row still names: FOLIOCOMANDA and
// FOLIOPAGO (parameter, value), each the highest number plus one, 1 when there is none above 0. The
// numbers named: central orders, and the orders central bills, lines and payments name; central
// payments; those kept for any terminal (its numbers that took new ones, the orders it brought) and
// `staged`, the highest order and payment numbers staged rows name.
QList<std::pair<QString, qint64>> nextNumbers(centraldb::DbConnection& central, std::pair<qint64, qint64> staged = {});
// The folios the terminals continue from: FOLIOCOMANDA and FOLIOPAGO of the central database become
// nextNumbers.
void resetFolios(centraldb::DbConnection& central, std::pair<qint64, qint64> staged = {});

}  // namespace dayclose
