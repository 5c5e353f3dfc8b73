#pragma once
// What report windows read and write on the shared connection: statements that raise their
// failure (the search shows it through the error translator, see ReportWindow::runSearch), the
// work-date range condition, the dates written into calls of server routines, the catalogue
// combos with their "TODOS"/"TODAS" item, and the temporary-table guard.
#include "forms/framework/ReportRows.h"
#include "centraldb/Recordset.h"

#include <QDate>
#include <QString>
#include <optional>

class QComboBox;

namespace forms {

// Opens a statement on the shared connection into a static recordset; a failure raises
// centraldb::DbException.
centraldb::RecordsetPtr abrirConsulta(const QString& sql);
// Runs a statement that returns no rows on the shared connection; a failure raises
// centraldb::DbException.
void ejecutar(const QString& sql);

// The rows of a statement as entries of a listed section: the caption from the first column
// (NULL as empty text), the amount from the second (NULL as 0). A failure raises
// centraldb::DbException.
QList<ListedEntry> entradasListadas(const QString& sql);

// The condition "the work date held in `column` ("ddmmyyyy" text) lies between the two dates,
// both included": the column's text in year-month-day order compared with the period's bounds,
// the form the work-date indexes of the day tables serve. A start after the end matches nothing.
QString workDateCondition(const QString& column, const QDate& from, const QDate& to);
// A date as the quoted text "'dd/mm/yyyy'" the server routines of the reports take.
QString sqlDate(const QDate& date);
// A date as the quoted text "'yyyy.mm.dd'", the work date of the courtesy views, whose text order
// is the date order.
QString sqlDiaConPuntos(const QDate& date);
// A date in the system's short date form, and a period as the two joined by " - ", as the
// report sheets show them.
QString fechaCorta(const QDate& date);
QString textoPeriodo(const QDate& desde, const QDate& hasta);

// Fills a catalogue combo afresh from a two-column query (name, key; Llena_Combo2) and appends
// `allItem` ("TODOS" or "TODAS") as its last item, selected when `selectAll`. A failure raises
// centraldb::DbException (a window reads its combos at its load through leerAlAbrir).
void llenaComboCatalogo(QComboBox* combo, const QString& sql, const QString& allItem, bool selectAll = true);
// The key of the chosen item; nothing when the combo's text is exactly `allItem` (no filter) or
// nothing is chosen.
std::optional<int> claveElegida(const QComboBox* combo, const QString& allItem);

// A temporary table of the shared connection under a name no other temporary table of this run
// carries (`base`, "_" and a number), so two report windows never meet each other's tables; its
// name() is written with its schema (pg_temp.), so that no table of the schema public of that
// name, which the session's search path finds first, is ever read or written in its place. It
// is dropped before it is created and on every way out: when the guard goes (also while a
// failure unwinds) or when drop() is called.
class TempTable {
public:
    explicit TempTable(const QString& base);
    ~TempTable();
    TempTable(const TempTable&) = delete;
    TempTable& operator=(const TempTable&) = delete;

    const QString& name() const { return name_; }
    // Drops a table of this name, then creates it: "CREATE TEMP TABLE <name> " + `definition`
    // (the column list in parentheses). Raises centraldb::DbException.
    void create(const QString& definition);
    // Drops the table when it exists; never raises (an error is dropped with it).
    void drop() noexcept;

private:
    QString name_;
    bool created_ = false;
};

}  // namespace forms
