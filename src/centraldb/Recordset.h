#pragma once
// A recordset: a static snapshot of a statement's rows held in memory, with a current row,
// BOF/EOF, moves, bookmarks (the row's key), client-side find, requery, and edits written
// back to the base table by its primary key. Controls are bound to its fields by forms'
// FieldBinding, through RecordsetView. Its parts: StatementShape (the base table from the
// statement's text), FindCriterion, RowStore (the rows in memory), RowReader (libpq or the driver).
//
// Failures raise centraldb::DbException with the numbers of DbError.h (3021 for a move or a
// field access with no current row). A move, requery or close with a pending edit first saves
// it (Update), as a bound recordset does.
#include "centraldb/DbError.h"
#include "centraldb/FieldValues.h"

#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>

namespace centraldb {

class DbConnection;

// Something that shows a recordset's current row, told of each change before the recordset's
// currentChanged and fieldChanged signals go out (their receivers see it shown already).
class RecordsetView {
public:
    virtual ~RecordsetView() = default;
    // The current row changed (field -1: a move, an open, a requery, an edit saved or dropped) or
    // one field of it did.
    virtual void showField(int field) = 0;
    // The recordset was opened on a statement: its fields may stand at other indexes.
    virtual void fieldsChanged() = 0;
};

class Recordset : public QObject {
    Q_OBJECT
public:
    enum class EditMode { None, Edit, Add };
    enum class Direction { Forward, Backward };
    enum class FindStart { Current, First, Last };

    explicit Recordset(DbConnection* connection = nullptr, QObject* parent = nullptr);
    ~Recordset() override;

    void setConnection(DbConnection* connection);
    // The connection; nullptr once that connection object has been destroyed.
    DbConnection* connection() const;

    // Opens the statement into a snapshot. On failure the recordset stays closed (every read of
    // a closed recordset is safe: RecordCount -1, BOF and EOF true) and DbException is raised.
    // Base table and primary key are discovered when the statement reads one table
    // ("SELECT ... FROM one_table [WHERE ...] [ORDER BY ...]"); when there is no ORDER BY and the
    // select list names columns only (no DISTINCT, no function) the rows come ordered by that key.
    // A statement that returns no rows leaves the recordset closed without an error. A text of
    // several statements opens on the last one's result, as DbConnection::select() answers it (the
    // first that fails raises its error; with bound values the server refuses several).
    void open(const QString& sql, const QVariantList& params = {});   // params: see DbConnection::select
    bool isOpen() const { return open_; }
    void close();
    QString source() const { return sql_; }
    // Runs the statement again; the current row becomes the first one.
    void requery();

    int recordCount() const;           // -1 when closed
    bool bof() const;
    bool eof() const;
    int absolutePosition() const;      // 1-based; 0 at BOF/EOF
    void setAbsolutePosition(int position);

    void moveFirst();
    void moveLast();
    void moveNext();                   // 3021 when already at EOF
    void movePrevious();               // 3021 when already at BOF

    // The current row's key (base table's primary key values; the row number when there is none).
    QVariant bookmark() const;
    void setBookmark(const QVariant& bookmark);   // 3021 when that row is gone

    // Client-side find with the criterion forms of FindCriterion.h: "col = 'text'", "col = 12", "col LIKE 'ab*'"
    // ("*" or "%" as wildcard at the end, or at both ends), also "<", ">", "<=", ">=", "<>".
    // Starts at the current row (skipRecords rows further), or at the first/last row; moves to the
    // matching row or leaves the recordset at EOF (forward) or BOF (backward). Returns true when found.
    bool find(const QString& criterion, int skipRecords = 0, Direction direction = Direction::Forward,
              FindStart start = FindStart::Current);

    int fieldCount() const;
    QString fieldName(int index) const;
    int fieldIndex(const QString& name) const;     // case-insensitive; -1 when absent
    QMetaType fieldType(int index) const;
    // Values as the driver gives them, with one exception: NUMERIC (money) comes as its exact
    // decimal text without trailing zeros ("12.5", "3"), while fieldType says Double.
    QVariant value(int index) const;               // null QVariant for NULL
    QVariant value(const QString& name) const;     // unknown name raises DbException
    void setValue(const QString& name, const QVariant& value);  // starts Edit when no edit is pending
    void setValue(int index, const QVariant& value);

    void addNew();          // a blank row at the end, current; EditMode::Add until Update/CancelUpdate
    void update();          // writes the pending row (INSERT ... RETURNING / UPDATE by key with an optimistic check)
    void cancelUpdate();    // drops the pending edit or new row
    void deleteCurrent();   // DELETE by key; the row stays current, marked deleted, until a move
    EditMode editMode() const { return editMode_; }

    QString baseTable() const { return baseTable_; }
    QStringList keyFields() const { return keyFields_; }   // spelled as the result names them

    // True when there is a current row to read and write (open, not at BOF/EOF, not deleted).
    bool hasCurrent() const;
    // What shows the current row (the controls bound to fields: forms/framework/FieldBinding.h);
    // not owned. One at a time; nullptr: none.
    void setView(RecordsetView* view);
    RecordsetView* view() const { return view_; }

Q_SIGNALS:
    void currentChanged();                     // after a move, requery, AddNew, delete, CancelUpdate
    void fieldChanged(const QString& field);   // a field's value changed (only when it really changed)

private:
    void showField(int field);   // -1: the whole row
    bool onDeletedRow() const;
    struct Impl;
    std::unique_ptr<Impl> d;
    DbConnection* connection_ = nullptr;
    bool open_ = false;
    QString sql_;
    QString baseTable_;
    QStringList keyFields_;
    EditMode editMode_ = EditMode::None;
    RecordsetView* view_ = nullptr;
};

// Shared ownership (a dialog may keep a window's recordset after the window is gone): own a
// recordset through RecordsetPtr or through a QObject parent, never both.
using RecordsetPtr = std::shared_ptr<Recordset>;

}  // namespace centraldb
