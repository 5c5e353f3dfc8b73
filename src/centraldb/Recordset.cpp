/*
 * Holds a statement's whole result in memory as rows with a current position, and writes edits
 * back to the statement's base table one INSERT, UPDATE or DELETE at a time. open() looks up the
 * base table's columns and primary key, may order the statement by that key, and fetches the rows.
 * Moves, finds and bookmarks then work only on the rows held. An edit starts with setValue() or
 * addNew() and is written by update(), which moves, requery and close call first. A deleted row
 * stays current, though not counted, until the next move purges it.
 */
#include "centraldb/Recordset.h"

#include "centraldb/DbConnection.h"
#include "centraldb/FieldValues.h"
#include "centraldb/FindCriterion.h"
#include "centraldb/RowReader.h"
#include "centraldb/StatementShape.h"

#include <QHash>
#include <QMap>
#include <QSqlQuery>
#include <QSqlRecord>

#include <memory>
#include <utility>

namespace centraldb {

using namespace recordset;

namespace {

DbException error(long number, const QString& description) {
    return DbException(DbError{number, description, QStringLiteral("Recordset")});
}

[[noreturn]] void raiseNoCurrent() {
    throw error(dberr::NoCurrentRecord,
                QStringLiteral("No hay registro actual: BOF o EOF es verdadero, o el registro actual se eliminó"));
}

// Decides whether setValue() changes anything and whether cancelUpdate() must signal a field. NULL
// and invalid equal only each other, dates and datetimes compare as datetimes, and everything else
// compares as display text. So the double 12.5 equals the string "12.5".
bool sameValue(const QVariant& a, const QVariant& b) {
    const bool an = !a.isValid() || a.isNull(), bn = !b.isValid() || b.isNull();
    if (an || bn) return an == bn;
    const int ta = a.typeId(), tb = b.typeId();
    auto isDate = [](int t) { return t == QMetaType::QDate || t == QMetaType::QDateTime; };
    if (isDate(ta) && isDate(tb)) return a.toDateTime() == b.toDateTime();
    // A float NaN is the same as NaN, however it is written ("NaN", "nan").
    if (ta == QMetaType::Double || tb == QMetaType::Double) {
        bool okA = false, okB = false;
        const double x = a.toDouble(&okA), y = b.toDouble(&okB);
        // This decides only when a side is NaN; other numbers fall through to the text comparison.
        if (okA && okB && (qIsNaN(x) || qIsNaN(y))) return qIsNaN(x) && qIsNaN(y);
    }
    return displayText(a) == displayText(b);
}

// Single quotes are doubled: O'Brien becomes 'O''Brien'.
QString quoted(QString text) {
    text.replace(u'\'', QLatin1String("''"));
    return u'\'' + text + u'\'';
}

// A value written into a statement: always a literal the program formats itself.
QString literal(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return QStringLiteral("NULL");
    switch (v.typeId()) {
        // Booleans are written as 1 and 0, as displayText shows them.
        case QMetaType::Bool: return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
        case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
        case QMetaType::Short: case QMetaType::UShort:
            return v.toString();
        // Floating values go as quoted text, which the server casts to the column's type.
        case QMetaType::Double: case QMetaType::Float: return quoted(v.toString());
        case QMetaType::QDate: return quoted(v.toDate().toString(QStringLiteral("yyyy-MM-dd")));
        // An invalid date-time raises DbException from stampText.
        case QMetaType::QDateTime: return quoted(QString::fromLatin1(stampText(v.toDateTime())));
        case QMetaType::QTime: return quoted(v.toTime().toString(QStringLiteral("HH:mm:ss.zzz")));
        case QMetaType::QByteArray:
            // Byte arrays become a hex bytea literal: a backslash, x, then two hex digits per
            // byte.
            return QStringLiteral("'\\x") + QString::fromLatin1(v.toByteArray().toHex()) + u'\'';
        default: return quoted(v.toString());
    }
}

// Columns whose read-back value may differ from the stored one (fractions of a second, binary
// floating point) take no part in the optimistic check.
bool comparable(QMetaType t) {
    return t.id() != QMetaType::QDateTime && t.id() != QMetaType::QTime && t.id() != QMetaType::Float;
}

// For setBookmark's comparison, NULL gets a control character, so a NULL key does not equal an
// empty string.
QString keyText(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return QStringLiteral("\x01");
    return displayText(v);
}

}  // namespace

// The recordset's state: fields, rows, current position and pending edit. names, types, isColumn
// and asWritten run parallel, with one entry per field.
struct Recordset::Impl {
    // Checked before each use of the connection, so an expired token reads as a closed connection.
    std::weak_ptr<int> alive;
    QString execSql;
    QVariantList params;
    QStringList names;
    QVector<QMetaType> types;
    QHash<QString, int> index;      // lower-case name -> field
    QVector<bool> isColumn;         // a column of the base table
    QVector<bool> asWritten;        // an unconstrained numeric, kept as the server wrote it (Fetched)
    QVector<int> keyIdx;            // fields of the key, in key order
    bool keyComplete = false;       // every key column is in the result
    Rows rows;
    int cur = -1;
    int deleted = -1;               // the row deleted and still current
    int prevCur = -1;               // current row before AddNew
    // original and dirty are filled only while an edit is pending and are cleared when it ends.
    QVector<QVariant> original;     // row before the pending edit
    QVector<bool> dirty;

    int count() const { return int(rows.size()); }
    // The deleted row is not current even though cur still points at it.
    bool hasCurrent() const { return cur >= 0 && cur < count() && cur != deleted; }
    // Removes the deleted row still held. cur is shifted back when it stood after that row, so it
    // keeps pointing at the same row. Moves call this before they change cur.
    void purge() {
        if (deleted < 0) return;
        rows.remove(deleted);
        if (cur > deleted) --cur;
        deleted = -1;
    }
    void clear() {
        names.clear(); types.clear(); index.clear(); isColumn.clear(); asWritten.clear(); keyIdx.clear();
        keyComplete = false; rows.reset({}); cur = -1; deleted = -1; prevCur = -1;
        original.clear(); dirty.clear();
    }
};

Recordset::Recordset(DbConnection* connection, QObject* parent) : QObject(parent), d(std::make_unique<Impl>()) {
    setConnection(connection);
}

Recordset::~Recordset() = default;

void Recordset::setConnection(DbConnection* connection) {
    connection_ = connection;
    d->alive = connection ? connection->lifetimeToken() : std::weak_ptr<int>();
}

DbConnection* Recordset::connection() const { return d->alive.expired() ? nullptr : connection_; }

// The connection, or the closed-connection error when it is gone.
static DbConnection& liveConnection(DbConnection* c, const std::weak_ptr<int>& alive) {
    if (!c || alive.expired())
        throw error(dberr::ConnectionClosed,
                    QStringLiteral("La conexión no se puede usar para esta operación: está cerrada o no es válida"));
    return *c;
}

void Recordset::open(const QString& sql, const QVariantList& params) {
    // Closing first writes any pending edit of the previous statement.
    if (open_) close();
    d->clear();
    sql_ = sql;
    baseTable_.clear();
    keyFields_.clear();
    editMode_ = EditMode::None;
    // State is already reset, so a closed connection leaves the recordset closed.
    DbConnection& con = liveConnection(connection_, d->alive);

    // Base table, its columns and its primary key.
    const StatementShape shape = shapeOf(sql);
    QStringList tableColumns;   // lower case
    QStringList keyColumns;     // lower case, in key order
    if (!shape.table.isEmpty()) {
        // A failed catalog lookup makes the recordset read-only instead of failing the open. The
        // connection's error list is put back as it was, unless the connection itself closed, in
        // which case the error goes on.
        const auto savedErrors = con.errors();
        try {
            // Lists the table's columns in order, each with its 1-based position in the primary
            // key, or 0 when it is not in it. For PRIMARY KEY (b, a), b gets 1 and a gets 2, so
            // keys.values() in map order gives b, a.
            QSqlQuery q = con.select(QStringLiteral(
                "SELECT a.attname::text, COALESCE(array_position(i.indkey::int2[], a.attnum) "
                "- array_lower(i.indkey::int2[], 1) + 1, 0) "
                "FROM pg_attribute a LEFT JOIN pg_index i ON i.indrelid = a.attrelid AND i.indisprimary "
                "WHERE a.attrelid = to_regclass(%1) AND a.attnum > 0 AND NOT a.attisdropped "
                "ORDER BY a.attnum").arg(quoted(shape.table)));
            QMap<int, QString> keys;
            while (q.next()) {
                const QString name = q.value(0).toString().toLower();
                tableColumns << name;
                if (const int k = q.value(1).toInt(); k > 0) keys.insert(k, name);
            }
            keyColumns = keys.values();
        } catch (const DbException&) {
            if (!con.isOpen()) throw;   // the connection's error list says why
            con.setErrors(savedErrors);
            tableColumns.clear();
            keyColumns.clear();
        }
        // When no columns are found (no such table, to_regclass giving NULL), there is no base
        // table and nothing can be written.
        if (!tableColumns.isEmpty()) baseTable_ = shape.table;
    }

    d->execSql = sql;
    d->params = params;
    // The key order is inserted only into a statement with no ORDER BY of its own and only plain
    // columns, at the point shapeOf gave. Example: SELECT * FROM t WHERE x = 1 with key id,
    // inserted at the end, runs as SELECT * FROM t WHERE x = 1 ORDER BY id.
    if (!baseTable_.isEmpty() && !shape.hasOrderBy && shape.plainColumns && !keyColumns.isEmpty()) {
        d->execSql = sql.left(shape.orderInsertAt) + QStringLiteral(" ORDER BY ") + keyColumns.join(QStringLiteral(", ")) +
                     u' ' + sql.mid(shape.orderInsertAt);
    }

    Fetched fetched = fetch(con, d->execSql, d->params);
    if (!fetched.hasRows) {  // a statement that returns no rows leaves the recordset closed
        d->clear();
        baseTable_.clear();
        return;
    }
    const int nf = int(fetched.names.size());
    for (int i = 0; i < nf; ++i) {
        const QString& name = fetched.names[i];
        d->names << name;
        d->types << fetched.types[i];
        d->asWritten << fetched.asWritten[i];
        const QString lower = name.toLower();
        // When two fields share a name, in any case, lookups by name find the first.
        if (!d->index.contains(lower)) d->index.insert(lower, i);
        // Only fields named like a base-table column are ever written back; computed fields stay
        // in memory.
        d->isColumn << tableColumns.contains(lower);
    }
    if (!baseTable_.isEmpty()) {
        // Every key column must be among the fields. If one is not, keyIdx is emptied, and rows
        // are then found by all their comparable columns and bookmarked by position.
        d->keyComplete = !keyColumns.isEmpty();
        for (const QString& k : keyColumns) {
            const int i = d->index.value(k, -1);
            if (i < 0) { d->keyComplete = false; continue; }
            d->keyIdx << i;
            keyFields_ << d->names[i];
        }
        if (!d->keyComplete) { d->keyIdx.clear(); keyFields_.clear(); }
    }
    d->rows = std::move(fetched.rows);
    open_ = true;
    // An empty result leaves cur at -1, so bof and eof are both true.
    d->cur = d->rows.isEmpty() ? -1 : 0;
    // What showed the fields before finds them again by name.
    if (view_) view_->fieldsChanged();
    showField(-1);
    Q_EMIT currentChanged();
}

void Recordset::close() {
    if (!open_) return;
    // A pending edit is written first; if update() throws, the recordset stays open with the edit
    // pending.
    if (editMode_ != EditMode::None) update();
    open_ = false;
    editMode_ = EditMode::None;
    d->clear();
}

// Reruns the same text and parameters as open(), including any added ORDER BY. The fields stay as
// they were, the deleted row goes with the old rows, and the first row becomes current.
void Recordset::requery() {
    if (!open_) throw error(dberr::ObjectClosed, QStringLiteral("La operación no está permitida si el objeto está cerrado"));
    if (editMode_ != EditMode::None) update();
    DbConnection& con = liveConnection(connection_, d->alive);
    d->rows = std::move(fetch(con, d->execSql, d->params).rows);
    d->deleted = -1;
    d->cur = d->rows.isEmpty() ? -1 : 0;
    showField(-1);
    Q_EMIT currentChanged();
}

// The deleted row is held until the next move but not counted: 5 rows with one deleted give 4.
int Recordset::recordCount() const {
    if (!open_) return -1;
    return d->count() - (d->deleted >= 0 ? 1 : 0);
}

bool Recordset::bof() const { return !open_ || recordCount() == 0 || d->cur < 0; }
// cur == count() is the after-last position, where find and moveNext can leave it.
bool Recordset::eof() const { return !open_ || recordCount() == 0 || d->cur >= d->count(); }

int Recordset::absolutePosition() const {
    if (!open_ || d->cur < 0 || d->cur >= d->count() || d->cur == d->deleted) return 0;
    // Positions count from 1 and skip the deleted row: with index 1 deleted, index 3 reports
    // position 3.
    return d->cur + 1 - ((d->deleted >= 0 && d->deleted < d->cur) ? 1 : 0);
}

void Recordset::setAbsolutePosition(int position) {
    if (!open_) throw error(dberr::ObjectClosed, QStringLiteral("La operación no está permitida si el objeto está cerrado"));
    // The position is checked against the count without the deleted row, and purge then removes
    // that row, so position - 1 indexes the rows left.
    if (position < 1 || position > recordCount()) raiseNoCurrent();
    if (editMode_ != EditMode::None) update();
    d->purge();
    d->cur = position - 1;
    showField(-1);
    Q_EMIT currentChanged();
}

void Recordset::moveFirst() {
    if (!open_ || recordCount() == 0) raiseNoCurrent();
    if (editMode_ != EditMode::None) update();
    d->purge();
    d->cur = d->rows.isEmpty() ? -1 : 0;
    showField(-1);
    Q_EMIT currentChanged();
}

void Recordset::moveLast() {
    if (!open_ || recordCount() == 0) raiseNoCurrent();
    if (editMode_ != EditMode::None) update();
    d->purge();
    d->cur = d->count() - 1;
    showField(-1);
    Q_EMIT currentChanged();
}

// A deleted row stays current until the next move, which may leave it even when it was the last one.
bool Recordset::onDeletedRow() const { return open_ && d->deleted >= 0 && d->cur == d->deleted; }

void Recordset::moveNext() {
    if (!onDeletedRow() && (!open_ || eof())) raiseNoCurrent();
    if (editMode_ != EditMode::None) update();
    const bool wasDeleted = d->cur == d->deleted;
    d->purge();
    // When the current row was the deleted one, purge has already moved the next row into its
    // index, so cur is not advanced. Deleting the 3rd of 5 rows and moving next lands on the old
    // 4th.
    if (!wasDeleted) ++d->cur;
    // Clamped to the after-last position, as when the deleted row was the last.
    if (d->cur > d->count()) d->cur = d->count();
    showField(-1);
    Q_EMIT currentChanged();
}

void Recordset::movePrevious() {
    if (!onDeletedRow() && (!open_ || bof())) raiseNoCurrent();
    if (editMode_ != EditMode::None) update();
    d->purge();
    --d->cur;
    // Clamped to the before-first position.
    if (d->cur < -1) d->cur = -1;
    showField(-1);
    Q_EMIT currentChanged();
}

QVariant Recordset::bookmark() const {
    if (!open_ || !d->hasCurrent()) raiseNoCurrent();
    const auto& row = d->rows[d->cur];
    // Without a complete key, the bookmark is the row's 1-based index. With a one-column key it is
    // that value, and otherwise a list of the key values in key order.
    if (d->keyIdx.isEmpty()) return QVariant(d->cur + 1);
    if (d->keyIdx.size() == 1) return row[d->keyIdx[0]];
    QVariantList key;
    for (int i : d->keyIdx) key << row[i];
    return key;
}

void Recordset::setBookmark(const QVariant& bookmark) {
    if (!open_) throw error(dberr::ObjectClosed, QStringLiteral("La operación no está permitida si el objeto está cerrado"));
    if (editMode_ != EditMode::None) update();
    d->purge();
    int found = -1;
    // A position bookmark out of range finds nothing.
    if (d->keyIdx.isEmpty()) {
        const int n = bookmark.toInt() - 1;
        if (n >= 0 && n < d->count()) found = n;
    } else {
        QStringList want;
        // Key values compare as keyText, so a value read back as another type with the same
        // display text still matches. A list of the wrong length matches no row.
        if (d->keyIdx.size() == 1) want << keyText(bookmark);
        else for (const QVariant& v : bookmark.toList()) want << keyText(v);
        for (int r = 0; r < d->count() && found < 0; ++r) {
            bool same = want.size() == d->keyIdx.size();
            for (int k = 0; same && k < d->keyIdx.size(); ++k)
                same = keyText(d->rows[r][d->keyIdx[k]]) == want[k];
            if (same) found = r;
        }
    }
    // A bookmark that finds no row raises no-current-record, with cur left where purge put it.
    if (found < 0) raiseNoCurrent();
    d->cur = found;
    showField(-1);
    Q_EMIT currentChanged();
}

bool Recordset::find(const QString& criterion, int skipRecords, Direction direction, FindStart start) {
    if (!open_) throw error(dberr::ObjectClosed, QStringLiteral("La operación no está permitida si el objeto está cerrado"));
    // The criterion and its field are checked before any pending edit is written, so a bad
    // criterion leaves the edit pending.
    const FindCriterion c = parseFindCriterion(criterion, [this](const QString& name) { return fieldIndex(name); });
    const bool numericField = isNumericType(d->types[c.field]);
    if (editMode_ != EditMode::None) update();
    const bool currentWasDeleted = d->cur >= 0 && d->cur == d->deleted;
    d->purge();
    const int n = d->count();
    const bool forward = direction == Direction::Forward;
    int i;
    switch (start) {
        // skipRecords rows are passed over before the first row tested. Backward from First, or
        // forward from Last, only a skip of 0 tests any row.
        case FindStart::First: i = forward ? skipRecords : -skipRecords; break;
        case FindStart::Last: i = forward ? n - 1 + skipRecords : n - 1 - skipRecords; break;
        default:
            // A deleted current row was purged, so its index now holds the next row, and a forward
            // skip of 1 tests that row. Example: with the 3rd of 5 rows deleted (cur 2), a forward
            // skip of 1 starts at index 2, the old 4th row.
            if (forward) i = (d->cur < 0 ? 0 : d->cur) + skipRecords - (currentWasDeleted && skipRecords > 0 ? 1 : 0);
            else i = (d->cur >= n ? n - 1 : d->cur - (currentWasDeleted ? 1 : 0)) - skipRecords;
            break;
    }
    for (; i >= 0 && i < n; i += forward ? 1 : -1) {
        if (c.matches(d->rows[i][c.field], numericField)) {
            d->cur = i;
            showField(-1);
            Q_EMIT currentChanged();
            return true;
        }
    }
    // No match leaves the recordset after the last row going forward, or before the first going
    // back, so eof or bof is true.
    d->cur = forward ? n : -1;
    showField(-1);
    Q_EMIT currentChanged();
    return false;
}

int Recordset::fieldCount() const { return open_ ? int(d->names.size()) : 0; }

QString Recordset::fieldName(int index) const {
    if (!open_ || index < 0 || index >= d->names.size())
        throw error(dberr::ItemNotFound, QStringLiteral("No se encontró el campo %1").arg(index));
    return d->names[index];
}

int Recordset::fieldIndex(const QString& name) const {
    if (!open_) return -1;
    return d->index.value(name.toLower(), -1);
}

QMetaType Recordset::fieldType(int index) const {
    if (!open_ || index < 0 || index >= d->types.size())
        throw error(dberr::ItemNotFound, QStringLiteral("No se encontró el campo %1").arg(index));
    return d->types[index];
}

QVariant Recordset::value(int index) const {
    if (!open_) throw error(dberr::ObjectClosed, QStringLiteral("La operación no está permitida si el objeto está cerrado"));
    if (index < 0 || index >= d->names.size())
        throw error(dberr::ItemNotFound, QStringLiteral("No se encontró el campo %1").arg(index));
    if (!d->hasCurrent()) raiseNoCurrent();
    return std::as_const(d->rows)[d->cur][index];
}

QVariant Recordset::value(const QString& name) const {
    const int i = fieldIndex(name);
    // fieldIndex gives -1 when closed, so the closed error is still raised ahead of the
    // unknown-field one.
    if (!open_) throw error(dberr::ObjectClosed, QStringLiteral("La operación no está permitida si el objeto está cerrado"));
    if (i < 0) throw error(dberr::ItemNotFound, QStringLiteral("No se encontró el campo ") + name);
    return value(i);
}

void Recordset::setValue(const QString& name, const QVariant& value) {
    const int i = fieldIndex(name);
    if (!open_) throw error(dberr::ObjectClosed, QStringLiteral("La operación no está permitida si el objeto está cerrado"));
    if (i < 0) throw error(dberr::ItemNotFound, QStringLiteral("No se encontró el campo ") + name);
    setValue(i, value);
}

void Recordset::setValue(int index, const QVariant& value) {
    if (!open_) throw error(dberr::ObjectClosed, QStringLiteral("La operación no está permitida si el objeto está cerrado"));
    if (index < 0 || index >= d->names.size())
        throw error(dberr::ItemNotFound, QStringLiteral("No se encontró el campo %1").arg(index));
    if (!d->hasCurrent()) raiseNoCurrent();
    // Setting a field to the value it already has, by sameValue, neither starts an edit nor
    // signals a change.
    if (sameValue(d->rows[d->cur][index], value)) return;
    // The first change starts an edit and snapshots the row; detach gives the snapshot its own
    // storage before the write below.
    if (editMode_ == EditMode::None) {
        editMode_ = EditMode::Edit;
        d->original = d->rows[d->cur];
        d->original.detach();
        d->dirty = QVector<bool>(d->names.size(), false);
    }
    d->rows[d->cur][index] = value;
    // A field that is not a base-table column is marked too, but update() never writes it.
    d->dirty[index] = true;
    // Controls bound to the same field follow (a control that already shows the value is left alone).
    showField(index);
    Q_EMIT fieldChanged(d->names[index]);
}

void Recordset::addNew() {
    if (!open_) throw error(dberr::ObjectClosed, QStringLiteral("La operación no está permitida si el objeto está cerrado"));
    // A result without a base table cannot take new rows.
    if (baseTable_.isEmpty())
        throw error(dberr::NotUpdatable, QStringLiteral("El recordset no admite agregar registros"));
    if (editMode_ != EditMode::None) update();
    d->purge();
    // Remembered so cancelUpdate can return to the row current before.
    d->prevCur = d->cur;
    d->rows.appendBlank();
    d->cur = d->count() - 1;
    // The blank row is the original only for cancelUpdate; only fields set afterwards go into the
    // INSERT.
    d->original = d->rows[d->cur];
    d->dirty = QVector<bool>(d->names.size(), false);
    editMode_ = EditMode::Add;
    showField(-1);
    Q_EMIT currentChanged();
}

void Recordset::update() {
    if (!open_) throw error(dberr::ObjectClosed, QStringLiteral("La operación no está permitida si el objeto está cerrado"));
    if (editMode_ == EditMode::None) return;
    if (baseTable_.isEmpty())
        throw error(dberr::NotUpdatable, QStringLiteral("El recordset no admite actualizaciones"));
    DbConnection& con = liveConnection(connection_, d->alive);
    const auto row = d->rows[d->cur];
    QStringList cols, vals;
    // Only changed fields that are base-table columns are written, each as a literal in the
    // statement text.
    for (int i = 0; i < d->names.size(); ++i) {
        if (!d->dirty[i] || !d->isColumn[i]) continue;
        cols << d->names[i];
        vals << literal(row[i]);
    }
    QString sql;
    if (editMode_ == EditMode::Add) {
        // With no fields set, the INSERT takes the table's defaults. RETURNING * brings back the
        // stored row, including defaults and generated keys.
        sql = cols.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES RETURNING *").arg(baseTable_)
                             : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING *")
                                   .arg(baseTable_, cols.join(QStringLiteral(", ")), vals.join(QStringLiteral(", ")));
    } else {
        // An edit that changed no writable column ends without sending anything.
        if (cols.isEmpty()) {
            editMode_ = EditMode::None;
            return;
        }
        QStringList set;
        for (int k = 0; k < cols.size(); ++k) set << cols[k] + QStringLiteral(" = ") + vals[k];
        QStringList where;
        const QString same = QStringLiteral(" IS NOT DISTINCT FROM ");
        // With a complete key, the row is found by its original key values plus each changed
        // non-key comparable column at its original value. Without a key, every comparable column
        // must still hold its original value. IS NOT DISTINCT FROM lets NULL match NULL. Example:
        // key id 7 with price changed from 10 to 12 gives SET price = '12' WHERE id = 7 AND price
        // IS NOT DISTINCT FROM '10'.
        if (d->keyComplete) {
            for (int i : d->keyIdx) where << d->names[i] + QStringLiteral(" = ") + literal(d->original[i]);
            for (int i = 0; i < d->names.size(); ++i)
                if (d->dirty[i] && d->isColumn[i] && !d->keyIdx.contains(i) && comparable(d->types[i]))
                    where << d->names[i] + same + literal(d->original[i]);
        } else {
            for (int i = 0; i < d->names.size(); ++i)
                if (d->isColumn[i] && comparable(d->types[i]))
                    where << d->names[i] + same + literal(d->original[i]);
        }
        // With no key and no comparable column, the row cannot be found, so the edit is refused
        // and stays pending.
        if (where.isEmpty()) throw error(dberr::NotUpdatable, QStringLiteral("El recordset no admite actualizaciones"));
        sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3 RETURNING *")
                  .arg(baseTable_, set.join(QStringLiteral(", ")), where.join(QStringLiteral(" AND ")));
    }
    QSqlQuery q = con.select(sql);
    // No returned row means the WHERE matched nothing, because the row changed or went away since
    // it was read. The edit stays pending.
    if (!q.next())
        throw error(dberr::RowChanged,
                    QStringLiteral("No se encontró la fila para actualizarla: sus valores cambiaron desde que se leyó"));
    const QSqlRecord rec = q.record();
    for (int c = 0; c < rec.count(); ++c) {
        // Returned columns are matched to fields by name; fields outside the base table keep their
        // values.
        const int i = fieldIndex(rec.fieldName(c));
        if (i < 0 || !d->isColumn[i]) continue;
        QVariant v = q.value(c);
        // A double the server returns as text loses its trailing zeros (12.5000 becomes 12.5),
        // unless the field keeps numbers as the server wrote them.
        if (d->types[i].id() == QMetaType::Double && v.typeId() == QMetaType::QString && !v.isNull() &&
            !d->asWritten[i])
            v = trimDecimal(v.toString());
        row[i] = v;
    }
    editMode_ = EditMode::None;
    d->dirty.clear();
    d->original.clear();
    showField(-1);
}

void Recordset::cancelUpdate() {
    if (!open_ || editMode_ == EditMode::None) return;
    // Cancelling an add drops the blank row and returns to the row current before, clamped to the
    // rows left, or -1 when none remain.
    if (editMode_ == EditMode::Add) {
        d->rows.removeLast();
        d->cur = d->prevCur;
        if (d->cur >= d->count()) d->cur = d->count() - 1;
        if (d->rows.isEmpty()) d->cur = -1;
        editMode_ = EditMode::None;
    } else {
        QStringList changed;
        // Only fields whose value differs from the original are signalled, after the row is
        // restored.
        for (int i = 0; i < d->names.size(); ++i)
            if (d->dirty[i] && !sameValue(d->rows[d->cur][i], d->original[i])) changed << d->names[i];
        d->rows[d->cur] = d->original;
        editMode_ = EditMode::None;
        for (const QString& f : changed) Q_EMIT fieldChanged(f);
    }
    d->dirty.clear();
    d->original.clear();
    showField(-1);
    Q_EMIT currentChanged();
}

void Recordset::deleteCurrent() {
    if (!open_) throw error(dberr::ObjectClosed, QStringLiteral("La operación no está permitida si el objeto está cerrado"));
    if (!d->hasCurrent()) raiseNoCurrent();
    // A row still being added is just cancelled, since nothing of it was written.
    if (editMode_ == EditMode::Add) {
        cancelUpdate();
        return;
    }
    if (baseTable_.isEmpty()) throw error(dberr::NotUpdatable, QStringLiteral("El recordset no admite borrar registros"));
    DbConnection& con = liveConnection(connection_, d->alive);
    // The row is found by its values as read, so a pending edit's changes play no part. With a key
    // only the key columns are compared; without one, every comparable column is.
    const QVector<QVariant> row = editMode_ == EditMode::Edit ? d->original : QVector<QVariant>(d->rows[d->cur]);
    QStringList where;
    if (d->keyComplete) {
        for (int i : d->keyIdx) where << d->names[i] + QStringLiteral(" = ") + literal(row[i]);
    } else {
        const QString same = QStringLiteral(" IS NOT DISTINCT FROM ");
        for (int i = 0; i < d->names.size(); ++i)
            if (d->isColumn[i] && comparable(d->types[i])) where << d->names[i] + same + literal(row[i]);
    }
    if (where.isEmpty()) throw error(dberr::NotUpdatable, QStringLiteral("El recordset no admite borrar registros"));
    const int n = con.execute(QStringLiteral("DELETE FROM %1 WHERE %2").arg(baseTable_, where.join(QStringLiteral(" AND "))));
    // Zero rows deleted means the row changed or went away since it was read.
    if (n == 0)
        throw error(dberr::RowChanged,
                    QStringLiteral("No se encontró la fila para borrarla: sus valores cambiaron desde que se leyó"));
    // A pending edit is discarded: the row goes back to its read values and stays current, marked
    // deleted, until the next move.
    if (editMode_ == EditMode::Edit) d->rows[d->cur] = d->original;
    editMode_ = EditMode::None;
    d->dirty.clear();
    d->original.clear();
    d->deleted = d->cur;
    Q_EMIT currentChanged();
}


// ---- what shows the row ---------------------------------------------------------------------

void Recordset::setView(RecordsetView* view) { view_ = view; }

bool Recordset::hasCurrent() const { return open_ && d->hasCurrent(); }

void Recordset::showField(int field) {
    if (view_) view_->showField(field);
}

}  // namespace centraldb
