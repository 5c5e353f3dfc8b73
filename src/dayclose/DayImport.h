#pragma once
// The day's sales on their way from the terminals' files into the central database, on the shared
// central connection:
//
//   1. stage: each collected terminal's seven day tables are read from its fetched copy (straight
//      from the file, each table on a thread of its own), every value checked and turned into its
//      exact form (DayValues.h) in COPY's text form; staging keeps that text, notes each row's key
//      (a hash, and per terminal the range of the key's first column) and counts and sums each
//      terminal's rows. The text goes to a temporary staging table through COPY only when a
//      statement needs it there (a possible conflict, a key the central table may hold, a file
//      imported before, a row refused, a sum the server adds up);
//   2. renumber: the orders, payments and sold lines whose numbers stand for other sales (of another
//      terminal staged, or central) take new numbers (numberClashes), and so does the order a bill,
//      line or payment names that is not its terminal's own sale (those rows come in apart, their
//      group with an order of its own on a work day); the caller keeps them for the terminal and
//      stages it again, and every reading of its file applies them (DayTablesRead, which reads each
//      group's order as if the file held it), its live file keeping its own numbers;
//   3. the reconciliation measures: each terminal's counts and sums (as staging took them) are
//      recorded in the two reconciliation tables, and the closed day's counts and sums read from
//      the central tables;
//   4. conflicts: a key that two terminals deliver, or that one terminal delivers twice, is
//      reported, naming both; those terminals are not imported. A key whose central row differs in
//      what the terminal never changes (a sold line or payment of another order or bill, an order of
//      another work date) was changed by hand centrally: kept so when the terminal has the row as it
//      was imported, else a conflict too. The staged keys are grouped only when two of their hashes
//      are equal, and looked up in the central table only when a central key lies in a terminal's
//      range;
//   5. import, each table in a few statements: when no central key lies in the terminals' ranges,
//      every staged row is new and goes in by COPY of the text staging sent; otherwise each staged
//      row looks its key up in the central table; the rows the central database lacks are
//      inserted, and the others go through INSERT ... ON CONFLICT (key) DO UPDATE, which updates by
//      the key alone the rows whose values differ and leaves identical rows as they are. Nothing
//      is ever deleted.
//
// Every temporary table has a name of its own to this object, written with its schema (pg_temp.: the
// session's search path finds the schema public first), and is dropped when it goes.
// The parts live in files of their own: NewNumbers.cpp (the new numbers and their text),
// DayTablesRead.cpp (reading a terminal's day), DayStaging.cpp (staging, COPY and the reconciliation
// measures), DayConflicts.cpp (conflicts), DayClashes.cpp (number clashes: the questions of the rules
// in ClashRules.h), DayUpsert.cpp (writing the rows).
#include "centraldb/DbConnection.h"
#include "dayclose/NewNumbers.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace terminalfiles { class Sqlite; }

namespace dayclose {

// Counts and sums of the seven day tables, in the order of kDayTables; sums as exact text
// ("0.0000" over no row, "" for a table that is only counted); and the cancelled sold lines.
struct DayMeasures {
    qint64 rows[7] = {};
    QString sums[7];
    qint64 cancelled = 0;
};

// A row of a terminal's sale that the central database holds as that terminal's own (the clash rules
// took it so), whose central row differs from the terminal's in what the terminal never changes: an
// order's work day, the order and bill of a payment or of a sold line. Numbers as they go centrally;
// [0] as the central database has it, [1] as the terminal has it.
struct CentralChange {
    int terminal = 0;
    QString table;                     // "Comanda", "Pago" or "ProductosXCuenta"
    qint64 number = 0;                 // the order, payment or sold line
    std::optional<qint64> order[2];    // the order it is (of)
    QString bill[2];                   // the bill it is of ("" for an order, or none)
    QString day[2];                    // that order's work day, "ddmmyyyy" ("" when not known)
    QString amount;                    // an order's bills' total, a payment's amount, a line's price ("30.00")
    // The terminal's values are those imported of its file (now or before): the change was made
    // centrally, and the central row is kept as it is.
    bool asImported = false;
    // A payment or sold line the terminal moved to another bill or order since it was imported, its
    // central row as imported: the terminal's change, which the import writes (upsertStaged).
    bool movedByTerminal = false;
};

struct DayConflict {
    QList<int> terminals;   // the terminals involved, in id order
    QString text;           // what is wrong, naming the terminals, the table and the key
    QString table;
    // The key's central row differs from the terminal's in what never changes, and the terminal's is
    // not as imported (or nothing of it was recorded): the row, one conflict each.
    std::optional<CentralChange> central;
};

// A terminal's seven day tables being read from its file (a fetched copy opened checked), each
// table on a thread of its own from the moment this is made, on whatever thread; DayImport::stage
// takes them as they come. File work alone: the central database hears nothing of it.
class DayTablesRead {
public:
    // `numbers`: the new numbers the terminal's sales go by, applied to every row that carries them.
    DayTablesRead(const QString& file, int id, const QString& name, const NewNumbers& numbers = {});
    ~DayTablesRead();   // waits for the reads still going
    DayTablesRead(DayTablesRead&&) noexcept;
    DayTablesRead& operator=(DayTablesRead&&) noexcept;

private:
    friend class DayImport;
    struct Tables;
    std::unique_ptr<Tables> tables_;
};

class DayImport {
public:
    // Creates the staging and reconciliation tables. Raises centraldb::DbException.
    explicit DayImport(centraldb::DbConnection& central);
    ~DayImport();
    DayImport(const DayImport&) = delete;
    DayImport& operator=(const DayImport&) = delete;

    // The terminal's day tables as read into the staging tables. Returns "", or why the terminal's
    // rows cannot be imported (its name, the table, the row's key, the column and the value); then
    // nothing of the terminal stays staged. `progress` hears the rows read so far. Raises
    // centraldb::DbException when the central database fails.
    QString stage(DayTablesRead tables, int id, const std::function<void(qint64)>& progress = {});

    // The measures of each staged terminal, recorded as one row of each reconciliation table
    // (counts; sums) with its id and name. Call once, after the last terminal is staged.
    QMap<int, DayMeasures> recordMeasures(const QMap<int, QString>& names);
    // The closed day's measures in the central database, over every terminal.
    DayMeasures centralMeasures(const QString& closedDay);

    // The conflicts among the staged rows and between them and the central tables. A row the central
    // database holds as its terminal's own, changed there in what the terminal never changes, while the
    // terminal's is as imported (CentralChange::asImported), is no conflict: the central row is kept
    // (the import never writes those columns), and it goes into `kept`.
    QList<DayConflict> conflicts(const QMap<int, QString>& names, QList<CentralChange>* kept = nullptr);

    // The orders, payments and sold lines of the staged terminals whose numbers stand for other
    // sales, with the new numbers they are to take, per terminal, each under the number its file
    // holds (the staged rows read some numbers as new ones already: `reading`, per terminal, the
    // numbers its rows were read with). A sale is told apart from the same sale collected again by
    // what its terminal recorded, never by its number alone, by the digits of a key nor by when it
    // was opened. A staged order is the central order under its number when its terminal imported
    // it of the file it has now (Fin_Dia_Importado); a terminal's own orders are those and the ones
    // `kept` says it brought; a staged payment is the central one when its terminal imported it
    // before, or when both are of the same bill of an order of that terminal's own that keeps its
    // number (never a payment without an order); a staged sold line is the central one when its
    // terminal imported it before, or when the central line is of the terminal's own order that
    // keeps its number. Of the terminals staging one number, the one whose sale the central row is
    // keeps it (none when it is another sale), else the lowest terminal. A bill, line or payment
    // naming an order that is not in its terminal's file joins that order only when the terminal
    // brought it, its order row still stands centrally and no other terminal brought or stages an
    // order under that number; else it comes in apart: its order number takes a new number
    // (`apart`), its group an order on the terminal's day in `days` ("ddmmyyyy"). So do the rows
    // a terminal wrote or changed under an order it imported of its file now that was deleted
    // centrally whole since (nothing central names it), the order's own row left as imported: what
    // it left as imported stays deleted (importTerminals). Every other takes
    // a new number below every number named anywhere: central orders, bills, lines and payments (a
    // line's number in its courtesies, taxes and modifiers), staged or kept for any terminal
    // (`kept`, every terminal's, of both files kept: negative, the terminals never give those out).
    // Reads the central tables only when a staged number may be there or repeated.
    QMap<int, NewNumbers> numberClashes(const QMap<int, NewNumbers>& kept, const QMap<int, NewNumbers>& reading,
                                        const QMap<int, QString>& days);
    // The highest order and payment numbers any staged row names (0 at least).
    std::pair<qint64, qint64> highestNamed() const { return {highestNamed_[0], highestNamed_[1]}; }
    // The orders of the staged terminal, by the numbers they go by centrally.
    QList<qint64> stagedOrders(int id) const;

    struct Refusal {
        QString table;
        QString key;
        QString reason;
    };
    // Writes the staged rows of the terminals into the central tables (inside the caller's
    // transaction), a few statements per table; returns the rows inserted or changed, which
    // `progress` also hears table by table. A row the central database refuses raises
    // centraldb::DbException, and `refusal` then says which (table, key, the server's reason).
    // What is imported is recorded per terminal (table Fin_Dia_Importado): a terminal whose rows
    // come again (its file kept since) overwrites only the rows it changed since, so a correction
    // made centrally to a row the terminal left alone stays, a deletion too; so does a row its next
    // file writes again under a key its file before brought; which rows the central database lacks go
    // in is decided for each sale as a whole (comeBack). `overwritten` hears each row both the
    // terminal and the central database changed (or deleted), which takes the terminal's values (the
    // terminal's id, "<table> (<key>)", and ", borrado en la base central" for a deleted one).
    qint64 importTerminals(const QList<int>& ids, Refusal* refusal = nullptr,
                           const std::function<void(qint64)>& progress = {},
                           QList<std::pair<int, QString>>* overwritten = nullptr);

private:
    class Lookups;   // what the clash rules ask, answered by statements (DayClashes.cpp)
    void drop();
    // The staged rows of the table (orders, payments, sold lines) whose central row under their key
    // differs in what never changes (DayConflicts.cpp).
    QList<CentralChange> centralChanges(int table);
    qint64 importRows(const QList<int>& ids, Refusal* refusal, const std::function<void(qint64)>& progress,
                      QList<std::pair<int, QString>>* overwritten);
    // The four ways of writing one day table's staged rows of the terminals (`terminals`: their ids
    // as an array literal), each returning the rows written:
    // - rows all new (no central key in the terminals' ranges, nothing imported before): by COPY;
    qint64 copyNewRows(int table, const QList<int>& ids);
    // - rows whose key the central table may hold: each looks its key up; new keys are inserted,
    //   the others upserted (reimport: against the rows kept from the earlier import; `writingUnder`,
    //   not null when the terminals' files before have rows recorded: the terminals, as an array
    //   literal, writing under an order of their file before; the rows of those and of the terminals
    //   whose rows the central table holds are compared with the row their file before brought under
    //   the key, when this file brought none);
    //   `decided`: what comeBack returned for the table, when it ran;
    qint64 upsertStaged(int table, const QString& terminals, bool reimport, const QString& writingUnder,
                        const std::optional<QString>& decided, QList<std::pair<int, QString>>* overwritten);
    // Whether the central table holds each staged row's key (Existente), for the terminals.
    void markExisting(int table, const QString& terminals);
    // Of the terminals, those (as an array literal; empty: none, or `writingUnder` null) whose rows of
    // the table are compared with their file before: whose rows the central table holds already and
    // those writing under an order of their file before (`writingUnder`).
    QString earlierOf(int table, const QString& terminals, const QString& writingUnder);
    // A file imported again, or rows written under a key the terminal's file before brought: which
    // staged rows the central database lacks go in (Vuelve), decided for each sale as a whole. A row
    // the terminal wrote or changed since it was imported does, and brings its sale's rows along: a
    // line's courtesies, taxes and modifiers; the line whose courtesy, tax or modifier comes; the lines
    // of a bill deleted centrally that the terminal changed; the bill and order a row that comes
    // names; an order whose row alone was deleted by hand. The rest stays deleted. Returns, per
    // table, the terminals compared with their file before (earlierOf).
    std::vector<QString> comeBack(const QString& terminals, const QString& writingUnder);
    // Of the terminals, those whose staged rows hold or name an order their file before brought (a
    // sale still on its screen when it got its file), as kept centrally (DayRecord).
    QList<int> writingUnderEarlierFile(const QList<int>& ids);
    // - a file imported before, or a row written under a key its terminal's file before brought:
    //   the condition (" AND ...", on staged rows s) of a row the terminal changed since;
    //   `overwritten` hears the rows both changed (`earlierOf`: the terminals, as an array literal,
    //   whose file before counts);
    //   `decided`: comeBack ran, and the rows it brings back along with their sale are named too;
    QString changedSinceImported(int table, const QString& terminals, const QString& earlierOf, bool decided,
                                 QList<std::pair<int, QString>>* overwritten);
    // The condition (on staged rows s) of a row as it was imported: its row in `earlier`
    // (loadImported) under its key, with the same values.
    QString asImported(int table, const QString& earlier) const;
    // - the table's import failed: its rows one by one until the one the central database refuses,
    //   whose key and reason go into `refusal`.
    void findRefusedRow(int table, const QString& terminals, Refusal& refusal);
    // INSERT ... ON CONFLICT of the table's staged rows of the terminals that meet `rowCondition`.
    QString upsertStatement(int table, const QString& rowCondition) const;
    // The terminals' rows of the table recorded as imported before (DayRecord), in a temporary table
    // of the table's columns, Terminal_Origen and Anterior, whose name it returns; with those of the
    // files the terminals `earlierOf` (an array literal) had before (Anterior), under the keys their
    // file now brought no row under. A row of the file now under an order its rows are now read
    // apart under (groups_: a group that came in after that import; also when that order went by a
    // new number then) is under the group's number, and that order's own row is left out: the group's
    // order is read as its rows bring it.
    QString loadImported(int table, const QString& terminals, const QString& earlierOf = QString());
    // The terminals' rows of the table as read, recorded as imported (DayRecord).
    void recordImported(int table, const QString& terminals, bool reimport);
    // Every bill of the terminals' groups apart (groups_) totalled, once their rows are in, as what the
    // group's lines that the central database holds charge (groupBillTotal): a bill row of the file has
    // the terminal's total, which counts lines outside the group (lines deleted centrally that stay
    // deleted, or lines of its sale in the terminal's file before).
    void totalGroupBills(const QString& terminals);
    // The new numbers of the terminals' (an array literal) groups apart (groups_).
    QList<qint64> groupsOf(const QString& terminals) const;
    // The table's staged rows into its staging table (those not sent yet), for the statements that
    // read it.
    void sendStaged(int table);
    // Whether two staged rows of the table may share a key (false: surely none does).
    bool mayRepeat(int table);
    // Whether the central table may hold a key of the terminals' staged rows of the table (false:
    // surely none): each terminal's range of the key's first column looked up in the central key.
    bool centralMayHold(int table, const QList<int>& terminals);
    // The same, each terminal's range of the key's first column looked up in the central columns
    // `where` (table, column).
    bool centralMayName(int table, const QList<int>& terminals, const QList<std::pair<QString, QString>>& where);

    centraldb::DbConnection& central_;
    QStringList staging_;   // per day table
    QString read_;   // each terminal's rows of each table as read (ID_Terminal, Tabla, Filas)
    QString counts_;
    QString sums_;
    QStringList created_;
    // What staging saw of each day table's rows: a hash of each row's key; per terminal the lowest
    // and highest value of the key's first column, and its rows counted and summed (in units of
    // 1/10000 of the summed amount; not exact when the sum leaves 64 bits: then the server sums).
    struct Tally {
        qint64 rows = 0;
        qint64 units = 0;
        qint64 cancelled = 0;
        bool exact = true;
    };
    struct Staged {
        std::vector<std::vector<quint64>> keys;   // each terminal's, sorted
        QMap<int, std::pair<qint64, qint64>> ranges;
        QMap<int, Tally> tallies;
        QMap<int, QByteArray> texts;   // per terminal, its rows in COPY's text form, its number first
        QSet<int> sent;                 // the terminals whose rows are in the staging table
    };
    std::vector<Staged> staged_;
    // Per terminal: its orders; the orders its bills, lines and payments name that are not among
    // them. And the lowest order, payment and sold-line number any staged row names (0 or less), and
    // the highest (0 or more).
    QMap<int, std::vector<qint64>> orders_;
    QMap<int, QSet<qint64>> named_;
    // Per terminal, the groups apart its rows were read with: number in its file -> new number; and the
    // number the sale its terminal brought under that number went by centrally (a new number it took
    // before: the rows imported under it) -> new number.
    QMap<int, QMap<qint64, qint64>> groups_;
    qint64 lowestNamed_[3] = {0, 0, 0};
    qint64 highestNamed_[3] = {0, 0, 0};
};

}  // namespace dayclose
