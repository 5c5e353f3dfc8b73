#pragma once
// The two kinds of link grid: a grid beside a record window's fields holding the rows of a link
// table that belong to the record shown (the master). The grid is a working copy: nothing typed
// into it reaches the database before the window's save, which writes the grid back:
//
// - ReplaceAllLinkGrid deletes the link rows the person removed and inserts those added
//   (columns: 1 the linked key, 2 its name, 3 a button cell opening the pick list);
// - RowStateLinkGrid keeps a row-state column (" " as loaded, "N" new, "M" modified, "B"
//   deleted and hidden) and turns each marked row into one insert, update or delete. Its rows
//   are the master's links to other records (a linked key and one value), or rows with a key of
//   their own and several typed cells and combo cells.
//
// Key cells are parsed as whole numbers before they reach a statement; a key cell that is not a
// number is treated as a key that names no record. The window decides when to fill (always for
// the record it shows) and when to save (inside its save, after the master row).
#include "data/LlaveRepetida.h"
#include "forms/framework/Dialogs.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVector>

#include "grid/Grid.h"
#include <functional>
#include <optional>

namespace centraldb {
class Recordset;
}

namespace forms {

// One statement of a grid's save, run through the data-access object (Alta, Modificar, Borrar),
// which reports a refusal and lets the save go on (runPlan says when it does not).
struct LinkStatement {
    enum class Kind { Insert, Update, Delete };
    Kind kind = Kind::Insert;
    QString table;
    QString columns;        // Insert: the column list; Update: the assignment
    QString values;         // Insert: the values
    QString condition;      // Update, Delete
    QString duplicateText;  // the duplicate-key text of this statement (empty: the save's own)

    QString sql() const;    // the statement as sent
    bool operator==(const LinkStatement&) const = default;
};
using SavePlan = QList<LinkStatement>;

// Fills the grid with the rows of a statement (its recordset attached and detached at once: the
// rows stay in the grid as a working copy). A statement that fails raises centraldb::DbException
// and leaves the grid as it was.
void fillFrom(grid::Grid* grid, const QString& sql);
// What fillFrom read into a grid is kept with it, as read and as shown: a save compares the rows
// the person touched with the rows the statement reads at the save, so that it never overwrites a
// change made by another station meanwhile that the window did not read.
//
// A link grid names the column that tells its rows apart (identificarFilas): the person's
// changes are then the rows added, removed (or marked "B" in `stateCol`) and changed since the
// grid showed them, and only those are written and compared.
void identificarFilas(grid::Grid* grid, int idCol, int stateCol = 0);
// The rows of a list the person touched whose stored row another station changed, added or
// removed since the grid read it, each as "<list>: <row as stored now>" (empty: none; raises
// DbException when the rows cannot be read again). A grid without identified rows compares its
// whole list (any change of another station is one, said as "<list>"). A grid holding no read has none.
QStringList cambiosAjenos(grid::Grid* grid);
// The grid filled again with its rows as stored now, the person's additions, removals and changes
// laid over them (the read now becomes what a second save compares with). Raises DbException.
void ponerAlDia(grid::Grid* grid);
// The person's changes of an identified grid: the ids of the rows as shown that are gone, and
// the rows (grid row numbers) added or changed.
struct CambiosDeLista {
    QStringList quitadas;
    QList<int> agregadas;
    QList<int> cambiadas;
};
CambiosDeLista cambiosDeLista(const grid::Grid* grid);
// The cells of the row of `id` as the grid showed it (empty: no such row shown).
QStringList celdasMostradas(const grid::Grid* grid, const QString& id);
// The grid holds no read (emptied for no master, or for a new one).
void olvidarLectura(grid::Grid* grid);
// A list of a window read into a grid (leerParte): the grid emptied and filled with the rows of
// the statement. One that cannot be read is said under the window's caption and marked as not
// read (shown as such, never as an empty list, and never written back); false then.
bool leerLista(grid::Grid* grid, const QString& sql);

// Runs the statements in order; each refusal is reported by the data-access object and the
// next statement runs, unless the statement was stopped by another session or the person, or
// the connection was lost (data::StopMark): the plan ends there, and its caller rolls the whole
// save back. Returns the number of statements that failed. `llave`: what a duplicate
// key shows for a statement that has no text of its own, and the title of its box.
int runPlan(const SavePlan& plan, centraldb::Recordset* windowRecordset, const data::LlaveRepetida& llave = {});
// All or nothing: runs the statements until one fails, which ends the run; an update that
// touches no row fails too, shown as `untouchedText` (a delete that finds its row gone is done). True when every statement did its work.
bool runWholePlan(const SavePlan& plan, centraldb::Recordset* windowRecordset, const QString& untouchedText,
                  const data::LlaveRepetida& llave = {});

// --------------------------------------------------------------------------------------------

class ReplaceAllLinkGrid : public QObject {
    Q_OBJECT
public:
    struct Settings {
        QString fillQuery;        // the master key is appended
        QString insertTable;      // "ImpresorasXGrupo"
        QString insertColumns;    // "ID_Impresora,ID_Grupo_Impresoras"
        bool masterFirst = false; // values: master "," linked (else linked "," master)
        QString deleteTable;      // as the delete names it
        QString masterColumn;     // the delete's condition column
        QString lookupTable;      // key check on leaving a cell
        QString lookupName;
        QString lookupKey;        // condition column: lookupKey "=" the key
        QString notFound;         // warning for a key that names no record
        PickMode pickMode = PickMode::Products;
        QString duplicateText;
    };

    // `editing`: whether Insert and Delete act (the window's edit state, or always).
    ReplaceAllLinkGrid(grid::Grid* grid, Settings settings, std::function<bool()> editing,
                       QObject* parent = nullptr);

    grid::Grid* grid() const { return grid_; }
    const Settings& settings() const { return settings_; }

    // Empties the grid and loads the master's link rows (nothing for no master) through
    // leerLista; false when they could not be read (the grid is marked as not read).
    bool fill(std::optional<qint32> master);
    // The save: the rows removed since the grid showed them deleted, then the rows added
    // inserted (`deleteOld` false, a new master: one insert per row with a key). A grid not read
    // writes nothing.
    SavePlan savePlan(qint32 master, bool deleteOld) const;

    // Edit state: a new master starts with an empty grid; every cell is editable.
    void startEdit(bool newMaster);
    // After a refused save: the rows as stored now, the person's changes laid over them (ponerAlDia).
    void ponerAlDia();
    // Browse state: enabled (rows can be scrolled and read) and protected.
    void endEdit();

    // The handlers of the grid's events (connected by the constructor).
    void keyDown(int key);
    void leaveCell(int row);
    void buttonClicked(int row);

private:
    void appendRow(qint32 key, const QString& name);

    QPointer<grid::Grid> grid_;
    Settings settings_;
    std::function<bool()> editing_;
};

// --------------------------------------------------------------------------------------------

class RowStateLinkGrid : public QObject {
    Q_OBJECT
public:
    enum class ValueKind { Integer, Flag, Money, Decimal, Date };

    // A typed cell of a row with a key of its own, written into `column` by inserts and
    // updates: a whole number, an exact decimal of at most `decimals` digits (stored divided by
    // 10^`shift`: a percentage cell holding a fraction), or a date of the cell's range. An empty
    // cell is NULL.
    struct ValueCell {
        int col = 0;
        QString column;
        ValueKind kind = ValueKind::Integer;
        int decimals = 0;
        int shift = 0;
    };
    // A combo cell offering the names of `query` (key, name ordered by name); choosing one
    // writes its key into the cell `keyCol`.
    struct ComboCell {
        int nameCol = 0;
        int keyCol = 0;
        QString query;
    };
    enum class RowKey { Integer, Timestamp };

    struct Settings {
        QString fillQuery;        // selects the columns in grid order, a constant ' ' for the state;
                                  // "%1" stands for the master key (else the key is appended)
        int keyCol = 1;           // the linked key (read first by the save)
        int nameCol = 3;          // combo cell (comboQuery) or plain name cell
        int stateCol = 5;         // the row state
        int valueCol = 0;         // the value an update writes (0: none)
        int buttonCol = 0;        // button cell opening the pick list (0: none)
        QString comboQuery;       // key, name of every linked row ordered by name ("" no combo)
        QString table;            // the link table
        QString masterColumn;     // "ID_Producto"
        QString linkedColumn;     // "ID_Tipo_Impuesto"
        QString insertColumns;    // linked key, master key[, value] in this order
        QString valueColumn;      // "Incluir_en_precio" ("" : "M" rows are left alone)
        ValueKind valueKind = ValueKind::Integer;
        QString valueDefault;     // what Insert puts into the value cell ("" none)
        QList<int> insertUnlocks; // cells a row added while modifying unlocks
        QList<int> editUnlocks;   // cells of the loaded rows unlocked when modifying
        // Key check on leaving a cell (grids without a combo): lookupTable "" for none.
        QString lookupTable, lookupName, lookupKey, notFound;
        PickMode pickMode = PickMode::Products;
        // Deletes run before inserts (rows taken in the state order " ", "B", "M", "N").
        bool deletesFirst = false;
        QString duplicateText;
        // Warning for a row with a value typed but no item chosen (%1: the row).
        QString missingKeyText = QStringLiteral("Falta el dato del renglón %1");

        // --- Rows with a key of their own (rowKeyCol > 0) ---
        // The cell holding the row's key as loaded (empty in a new row): updates and deletes
        // find the row by the master and this key, in the column `rowKeyColumn`. A Timestamp
        // key is the loaded date-time as "dd/mm/yyyy hh:mm:ss.ffffff". Every row is written, its
        // `cells` in order after the master (inserts), or as assignments (updates). The plan
        // runs the deletes, then the updates, then the inserts.
        int rowKeyCol = 0;
        QString rowKeyColumn;
        RowKey rowKeyKind = RowKey::Integer;
        // The date cell holding the key's new value (0: the key never changes). A modified row
        // whose date there is not the loaded key's day is deleted by its loaded key and inserted
        // again; otherwise its update leaves the key as loaded.
        int movedKeyCol = 0;
        QList<ValueCell> cells;
        QList<ComboCell> combos;          // besides comboQuery's combo
        int newRowCol = 0;                // the cell made active in a row Insert adds (0: none)
    };

    // `editing`: the window's edit state; `newMaster`: its new-record flag.
    RowStateLinkGrid(grid::Grid* grid, Settings settings, std::function<bool()> editing,
                     std::function<bool()> newMaster, QObject* parent = nullptr);

    grid::Grid* grid() const { return grid_; }
    const Settings& settings() const { return settings_; }

    // Reads the combo lists (names and ids) anew (the window's load does: RecordForm). False
    // when one of them could not be read (it is then empty; the connection's error list says why).
    bool loadCombo();
    // The names and ids of the combo of comboQuery (or of the first combo cell).
    const QStringList& comboNames() const;
    const QVector<qint32>& comboIds() const;

    // As ReplaceAllLinkGrid::fill.
    bool fill(std::optional<qint32> master);
    // Checks every value cell that the save would write: a warning naming the row and the
    // active cell on it when one is not a number, or when a row holds a value typed without its
    // item (the save could not write it); false then.
    bool checkValues();
    // The save of a new master (every row with a key inserted) or of an existing one (by state).
    // A grid not read writes nothing.
    SavePlan savePlan(qint32 master, bool newMaster) const;

    void startEdit(bool newMaster);
    void endEdit();
    // As ReplaceAllLinkGrid::ponerAlDia (rows removed hidden as "B", changed ones "M", added "N").
    void ponerAlDia();

    QString state(int row) const;
    // A cell of a row the person changed since the grid showed it (every cell of a new row).
    bool celdaCambiada(int col, int row) const;

    void keyDown(int key);
    void cellChanged(int col, int row);
    void comboChosen(int col, int row);
    void leaveCell(int row);
    void buttonClicked(int row);

    // The SQL form of a value cell (nothing when it is not a number of the grid's kind).
    std::optional<QString> valueSql(const QString& cell) const;
    // The SQL form of a typed cell of a row ("NULL" when empty; nothing when it is no value of
    // its kind).
    std::optional<QString> cellSql(const ValueCell& cell, int row) const;

private:
    struct Combo : ComboCell {
        QStringList names;
        QVector<qint32> ids;
    };
    void prepareNewRow(int row);
    void removeRow(int row);
    LinkStatement insertOf(int row, qint32 master, qint32 key) const;
    // Rows with a key of their own.
    SavePlan rowKeyPlan(qint32 master, bool newMaster) const;
    LinkStatement rowInsert(int row, const QString& master) const;
    std::optional<QString> loadedKeySql(int row) const;
    bool keyMoved(int row) const;

    QPointer<grid::Grid> grid_;
    Settings settings_;
    std::function<bool()> editing_;
    std::function<bool()> newMaster_;
    QList<Combo> combos_;
};

// An exact decimal with at most `decimals` digits after ".", as SQL text ("12.5", "0.1234");
// nothing for any other text. Accepts "12", "12.", ".5", a leading "-".
std::optional<QString> decimalSql(const QString& text, int decimals = 4);
// An exact decimal as decimalSql gives it, divided by 10^places ("16", 2 -> "0.16").
QString shiftDecimal(const QString& decimal, int places);

}  // namespace forms
