/*
 * Implements a recordset: it runs a statement on a DbConnection, keeps the result as an in-memory
 * snapshot, moves a current row through it, and writes edits, additions and deletions back to a
 * single base table. open() reads the statement text (shapeOf) to find a lone base table. It then
 * asks the catalog for that table's columns and primary key, may add an ORDER BY on the key, and
 * fills a compact row store (Rows) either straight from libpq or through QSqlQuery. Edits stay
 * pending in the snapshot, with the original row and dirty flags kept in Impl, until update()
 * sends an INSERT or UPDATE ... RETURNING * and copies the returned row back. Any move, requery or
 * close calls update() first. Widgets bound to fields are repainted from the current row on every
 * move and write typed values back through setValue().
 */
#include "platform/Recordset.h"

#include "platform/DbConnection.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QWidget>
#include <libpq-fe.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>
#include <type_traits>

namespace platform {

namespace {

// Every error raised here carries "Recordset" as its source, next to the caller's number and text.
DbException error(long number, const QString& description) {
    return DbException(DbError{number, description, QStringLiteral("Recordset")});
}

// Raised by moves, reads and writes that need a current row when the position is BOF, EOF, or the
// row that deleteCurrent() removed.
[[noreturn]] void raiseNoCurrent() {
    throw error(dberr::NoCurrentRecord,
                QStringLiteral("No hay registro actual: BOF o EOF es verdadero, o el registro actual se eliminó"));
}

// ---- statement text -------------------------------------------------------------------------

// The statement with the contents of literals, quoted names, comments and parentheses blanked
// out (the parentheses themselves stay), so that keywords found in it are top-level ones.
QString topLevelMask(const QString& sql) {
    // The mask keeps the statement's length, so a position found in the mask is also a position in
    // the original text; open() relies on this when it splices ORDER BY into the real statement at
    // orderInsertAt.
    QString m = sql;
    int depth = 0;
    const int n = sql.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = sql[i];
        // A quoted literal or name runs to the next lone quote of the same kind; a doubled quote
        // ('' or "") is an escaped quote and does not end it. The whole span, quotes included,
        // becomes 'x' so that a keyword inside it cannot match.
        if (c == u'\'' || c == u'"') {
            int j = i + 1;
            while (j < n) {
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) { j += 2; continue; }
                    break;
                }
                ++j;
            }
            // An unterminated literal leaves j at n, and the k < n bound stops the blanking at the
            // end of the text.
            for (int k = i; k <= j && k < n; ++k) m[k] = u'x';
            i = j;
            continue;
        }
        // A line comment is blanked up to its newline. The newline itself stays, and i = j - 1
        // lets the loop's ++i land on it.
        if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            int j = i;
            while (j < n && sql[j] != u'\n') m[j++] = u' ';
            i = j - 1;
            continue;
        }
        if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            int j = sql.indexOf(QLatin1String("*/"), i + 2);
            j = j < 0 ? n : j + 2;
            for (int k = i; k < j; ++k) m[k] = u' ';
            i = j - 1;
            continue;
        }
        // Only the outermost parentheses survive: "SELECT f(a, g(b)) FROM t" masks to "SELECT f(
        // ) FROM t", so a '(' still shows that a call or subexpression is there.
        if (c == u'(') {
            if (depth++ > 0) m[i] = u' ';
            continue;
        }
        if (c == u')') {
            // A stray ')' would make depth negative; it is clamped to 0 so the text after it is
            // not taken as nested.
            if (--depth > 0) m[i] = u' ';
            if (depth < 0) depth = 0;
            continue;
        }
        if (depth > 0) m[i] = u' ';
    }
    return m;
}

// The result of shapeOf. A table left empty means the statement is not a plain single-table
// SELECT, and the recordset will then be read-only.
struct StatementShape {
    QString table;          // the one table read, or empty
    bool hasOrderBy = false;
    bool plainColumns = false;  // the select list holds names only (no DISTINCT, no function)
    // A position in the statement text, where open() inserts " ORDER BY key ". It is only
    // meaningful when table is set.
    int orderInsertAt = -1; // where a default ORDER BY goes
};

// Accepts only "SELECT list FROM name [[AS] alias]" followed by nothing, WHERE, ORDER BY, LIMIT or
// OFFSET at top level. Anything else (joins, set operations, grouping, several tables, a function
// in FROM) returns a default shape with no table. Every match runs against the mask, so keywords
// inside literals, comments or subqueries are ignored.
StatementShape shapeOf(const QString& sql) {
    StatementShape s;
    const QString m = topLevelMask(sql);
    static const QRegularExpression selectRe(QStringLiteral("^\\s*SELECT\\b"), QRegularExpression::CaseInsensitiveOption);
    if (!selectRe.match(m).hasMatch()) return s;
    static const QRegularExpression fromRe(QStringLiteral("\\bFROM\\b"), QRegularExpression::CaseInsensitiveOption);
    const auto from = fromRe.match(m);
    if (!from.hasMatch()) return s;
    static const QRegularExpression tableRe(
        QStringLiteral("\\G\\s+([\\p{L}_][\\p{L}\\p{N}_$]*(?:\\.[\\p{L}_][\\p{L}\\p{N}_$]*)?)"
                       "(?:\\s+(?:AS\\s+)?([\\p{L}_][\\p{L}\\p{N}_]*))?"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    // \G anchors the name right after FROM. The name may have a schema prefix, and an optional
    // alias may follow with or without AS.
    const auto t = tableRe.match(m, from.capturedEnd());
    if (!t.hasMatch()) return s;
    int tailAt = t.capturedEnd(1);
    static const QRegularExpression keyword(
        QStringLiteral("^(WHERE|ORDER|LIMIT|OFFSET|GROUP|HAVING|JOIN|INNER|LEFT|RIGHT|FULL|CROSS|NATURAL|UNION|"
                       "EXCEPT|INTERSECT|FOR|WINDOW)$"),
        QRegularExpression::CaseInsensitiveOption);
    // The alias group can swallow the next keyword: in "FROM t WHERE x = 1", "WHERE" would be read
    // as an alias. Such a capture is rejected, so the tail still starts at WHERE.
    if (t.capturedLength(2) > 0 && !keyword.match(t.captured(2)).hasMatch()) tailAt = t.capturedEnd(2);
    QString tail = m.mid(tailAt);
    // Trailing semicolon and blanks.
    static const QRegularExpression endRe(QStringLiteral("[\\s;]*$"));
    // endRe always matches, possibly with an empty match at the end. So end is the position just
    // before any trailing semicolons and blanks, and the tail excludes them.
    const int end = tailAt + endRe.match(tail).capturedStart();
    tail = m.mid(tailAt, end - tailAt);
    static const QRegularExpression okTail(QStringLiteral("^\\s*($|WHERE\\b|ORDER\\s+BY\\b|LIMIT\\b|OFFSET\\b)"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression badTail(
        QStringLiteral("\\b(JOIN|UNION|INTERSECT|EXCEPT|GROUP\\s+BY|HAVING|WINDOW)\\b|^\\s*,|\\(\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    // okTail fixes what may follow the table. badTail also rejects a join, a set operation or
    // grouping found anywhere later, a comma after the table (a second table), and a tail ending
    // in an open parenthesis.
    if (!okTail.match(tail).hasMatch() || badTail.match(tail).hasMatch()) return s;
    // For a name followed by parentheses, such as a set-returning function call, no table is
    // recorded.
    if (m.mid(tailAt).trimmed().startsWith(u'(')) return s;  // a function call, not a table
    s.table = t.captured(1);
    static const QRegularExpression distinctRe(QStringLiteral("\\bDISTINCT\\b"), QRegularExpression::CaseInsensitiveOption);
    // The select list is the masked text before FROM. Since any call or subexpression keeps its
    // outer '(', "SELECT count(*) FROM t" gives plainColumns = false, and so does "SELECT DISTINCT
    // a FROM t".
    const QString list = m.mid(0, from.capturedStart());
    s.plainColumns = !list.contains(u'(') && !distinctRe.match(list).hasMatch();
    static const QRegularExpression orderRe(QStringLiteral("\\bORDER\\s+BY\\b"), QRegularExpression::CaseInsensitiveOption);
    s.hasOrderBy = orderRe.match(tail).hasMatch();
    static const QRegularExpression limitRe(QStringLiteral("\\b(LIMIT|OFFSET|FOR\\s+UPDATE)\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    const auto lim = limitRe.match(tail);
    // The default ORDER BY must come before LIMIT, OFFSET or FOR UPDATE. Example: for "SELECT a
    // FROM t WHERE b = 1 LIMIT 5;" the insert point is the 'L' of LIMIT; without any of these it
    // is just before the trailing ';'.
    s.orderInsertAt = lim.hasMatch() ? tailAt + lim.capturedStart() : end;
    return s;
}

// ---- values ---------------------------------------------------------------------------------

bool isNumericType(QMetaType t) {
    // find() uses this to decide whether a field is compared as a number. Bool and Double fall on
    // opposite sides: Double is numeric, Bool is not.
    switch (t.id()) {
        case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
        case QMetaType::Double: case QMetaType::Float: case QMetaType::Short: case QMetaType::UShort:
            return true;
        default: return false;
    }
}

bool isStringType(QMetaType t) {
    // An invalid type counts as text, so asField() keeps an empty string for such a field instead
    // of turning it into NULL.
    return t.id() == QMetaType::QString || t.id() == QMetaType::QChar || !t.isValid();
}

// "12.5000" -> "12.5", "3.0000" -> "3", "-0.00" -> "0".
QString trimDecimal(QString s) {
    // Texts without a decimal point (an integer such as "100" keeps its zeros) and exponent forms
    // ("1.50e3") are returned unchanged.
    if (!s.contains(u'.') || s.contains(u'e') || s.contains(u'E')) return s;
    int e = s.size();
    while (e > 0 && s[e - 1] == u'0') --e;
    if (e > 0 && s[e - 1] == u'.') --e;
    s.truncate(e);
    // An all-zero fraction can leave "-0", or nothing at all for ".000"; both become "0".
    if (s == QLatin1String("-0") || s.isEmpty()) s = QStringLiteral("0");
    return s;
}

// Used to tell whether a write really changes a field. NULL and invalid equal only each other. A
// date and a date-time compare as date-times. Everything else compares by displayText, so int 5
// equals the text "5", and 12.5 equals the NUMERIC text "12.5".
bool sameValue(const QVariant& a, const QVariant& b) {
    const bool an = !a.isValid() || a.isNull(), bn = !b.isValid() || b.isNull();
    if (an || bn) return an == bn;
    const int ta = a.typeId(), tb = b.typeId();
    auto isDate = [](int t) { return t == QMetaType::QDate || t == QMetaType::QDateTime; };
    if (isDate(ta) && isDate(tb)) return a.toDateTime() == b.toDateTime();
    return displayText(a) == displayText(b);
}

QString quoted(QString text) {
    // Doubling each single quote keeps the value inside one SQL string literal: O'Hara becomes
    // 'O''Hara'.
    text.replace(u'\'', QLatin1String("''"));
    return u'\'' + text + u'\'';
}

// A value written into a statement: always a literal the program formats itself.
QString literal(const QVariant& v, bool postgres) {
    // Bools become 1 and 0 and integers go bare. Floating values are quoted so the server converts
    // the text itself. Dates and times use ISO forms with milliseconds. On PostgreSQL, bytes
    // become a '\x...' hex text; elsewhere they become an X'...' blob literal.
    if (!v.isValid() || v.isNull()) return QStringLiteral("NULL");
    switch (v.typeId()) {
        case QMetaType::Bool: return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
        case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
        case QMetaType::Short: case QMetaType::UShort:
            return v.toString();
        case QMetaType::Double: case QMetaType::Float: return quoted(v.toString());
        case QMetaType::QDate: return quoted(v.toDate().toString(QStringLiteral("yyyy-MM-dd")));
        case QMetaType::QDateTime:
            return quoted(v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
        case QMetaType::QTime: return quoted(v.toTime().toString(QStringLiteral("HH:mm:ss.zzz")));
        case QMetaType::QByteArray:
            if (postgres) return QStringLiteral("'\\x") + QString::fromLatin1(v.toByteArray().toHex()) + u'\'';
            return QStringLiteral("X'") + QString::fromLatin1(v.toByteArray().toHex()) + u'\'';
        default: return quoted(v.toString());
    }
}

// Columns whose read-back value may differ from the stored one (fractions of a second, binary
// floating point) take no part in the optimistic check.
bool comparable(QMetaType t) {
    // Double stays comparable; only Float, QTime and QDateTime are left out of the WHERE clauses
    // that update() and deleteCurrent() build.
    return t.id() != QMetaType::QDateTime && t.id() != QMetaType::QTime && t.id() != QMetaType::Float;
}

QString keyText(const QVariant& v) {
    // NULL maps to a control-character marker instead of the empty text displayText gives it, so a
    // NULL key part does not match an empty-text key part in setBookmark.
    if (!v.isValid() || v.isNull()) return QStringLiteral("\x01");
    return displayText(v);
}

// ---- find criterion -------------------------------------------------------------------------

struct Criterion {
    // The parsed form of a find() criterion: field is an index into the recordset's fields, and
    // kind chooses whether text, number or date is compared. For LIKE, the compiled pattern is in
    // like.
    int field = -1;
    QString op;            // = <> < > <= >= LIKE
    enum Kind { Text, Number, Date } kind = Text;
    QString text;
    double number = 0;
    QDate date;
    QRegularExpression like;
};

}  // namespace

// Gives the text a value shows in a control, and the text used by sameValue, keyText and find's
// LIKE and text comparisons. A NULL gives an empty text, and a date-time at exactly midnight shows
// its date alone.
QString displayText(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return QString();
    switch (v.typeId()) {
        case QMetaType::QDate: return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
        case QMetaType::QDateTime: {
            const QDateTime dt = v.toDateTime();
            if (dt.time() == QTime(0, 0)) return dt.date().toString(QStringLiteral("dd/MM/yyyy"));
            return dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
        }
        case QMetaType::QTime: return v.toTime().toString(QStringLiteral("HH:mm:ss"));
        case QMetaType::Bool: return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
        // A double is written with 10 fraction digits and then trimmed, e.g. 12.5 gives
        // "12.5000000000" and then "12.5", so exponent notation never appears.
        case QMetaType::Double: case QMetaType::Float: return trimDecimal(QString::number(v.toDouble(), 'f', 10));
        default: return v.toString();
    }
}

// ---- state ----------------------------------------------------------------------------------

namespace {

// The row store's memory of plain values: blocks of 64 KiB. The blocks of a snapshot that is
// dropped are kept (up to 16 MiB) for the next one, so an open or a requery after another writes
// into memory already mapped. Given back to the allocator, they often go back to the system (the
// allocator hands the free top of its heap back, and whether a snapshot's blocks end up there
// depends on the order of the program's other allocations); every page of the next snapshot is
// then mapped and cleared again by the kernel on its first write, a quarter or more of the time
// of a walk of 100,000 rows.
class BlockPool {
public:
    // One block is 64 KiB. Blocks<Slot, 13> and TextBlocks are sized so that each of their blocks
    // is exactly this size.
    static constexpr size_t kBytes = size_t(1) << 16;

    // The most recently kept block is reused first. When the pool is empty, a fresh block comes
    // from operator new. A reused block still holds its old bytes, and only trivial values are
    // stored in it.
    static void* take() {
        BlockPool& p = pool();
        {
            const std::lock_guard<std::mutex> lock(p.mutex_);
            if (p.count_ > 0) return p.kept_[--p.count_];
        }
        return ::operator new(kBytes);
    }
    // A null block is ignored. Once 256 blocks are kept, further ones go straight back to operator
    // delete.
    static void give(void* block) noexcept {
        if (!block) return;
        BlockPool& p = pool();
        {
            const std::lock_guard<std::mutex> lock(p.mutex_);
            if (p.count_ < kKept) {
                p.kept_[p.count_++] = block;
                return;
            }
        }
        ::operator delete(block);
    }
    // Hands a block back to the pool (a unique_ptr's deleter).
    struct Give {
        void operator()(void* block) const noexcept { give(block); }
    };

private:
    // 256 blocks of 64 KiB make up the 16 MiB ceiling.
    static constexpr size_t kKept = 256;   // 16 MiB
    // Never destroyed: recordsets of static objects may drop their rows after the end of main.
    static BlockPool& pool() {
        static BlockPool* const p = new BlockPool;
        return *p;
    }
    std::mutex mutex_;
    // kept_[0 .. count_) are the free blocks. The mutex makes take() and give() usable from
    // several threads.
    std::array<void*, kKept> kept_{};
    size_t count_ = 0;
};

// Values one after another in blocks of 2^Shift that never move as more come (a std::vector
// without the copies of its growth). Blocks of plain values of 64 KiB come from the pool.
template <typename T, int Shift>
class Blocks {
public:
    // kBlock is the number of values in a block, not a byte count: for Shift 13 it is 8192 values.
    static constexpr size_t kBlock = size_t(1) << Shift;
    size_t size() const { return size_; }
    void clear() {
        blocks_.clear();
        size_ = 0;
    }
    // The high bits of the index pick the block and the low bits the place in it: with Shift 13,
    // index 10000 is block 1, offset 10000 - 8192 = 1808.
    T& operator[](size_t i) { return blocks_[i >> Shift][i & (kBlock - 1)]; }
    const T& operator[](size_t i) const { return blocks_[i >> Shift][i & (kBlock - 1)]; }
    void push_back(T v) {
        // A new block is added only when every existing one is full, so earlier values and
        // references to them never move.
        if (size_ == blocks_.size() * kBlock) blocks_.push_back(newBlock());
        (*this)[size_++] = std::move(v);
    }
    // The n values from `first` taken out, the later ones moved down.
    void erase(size_t first, size_t n) {
        // Takes O(size) moves. Blocks are never released here, so the space at the end keeps
        // moved-from values until clear().
        for (size_t i = first; i + n < size_; ++i) (*this)[i] = std::move((*this)[i + n]);
        size_ -= n;
    }

private:
    // Only a trivial T whose block is exactly 64 KiB uses the pool: an 8-byte Slot times 8192
    // makes 65536 bytes. QVariant is not trivial, so its blocks come from new[] and are destroyed
    // with delete[].
    static constexpr bool kPooled = std::is_trivial_v<T> && sizeof(T) * kBlock == BlockPool::kBytes;
    struct Drop {
        void operator()(T* block) const noexcept {
            if constexpr (kPooled) BlockPool::give(block);
            else delete[] block;
        }
    };
    using Block = std::unique_ptr<T[], Drop>;
    static Block newBlock() {
        if constexpr (kPooled) return Block(static_cast<T*>(BlockPool::take()));
        else return Block(new T[kBlock]);
    }
    std::vector<Block> blocks_;
    size_t size_ = 0;
};

// Texts one after another in blocks of 64 KiB (from the pool) that never move as more come: a
// text's place is its block times the block size plus its offset in the block, and a text lies in
// one block.
class TextBlocks {
public:
    static constexpr int kShift = 16;
    static constexpr qint64 kBlock = qint64(1) << kShift;
    static_assert(size_t(kBlock) == BlockPool::kBytes);

    void clear() {
        blocks_.clear();
        // Setting used_ to a full block makes the next add() open a block, even when none exists
        // yet.
        used_ = kBlock;
    }
    // The text's place, or -1 when it is longer than a block or its place is beyond 32 bits.
    qint64 add(const char* text, int length) {
        // A text that does not fit in the rest of the last block starts a new one, and the tail of
        // the old block is left unused; texts are never split across blocks.
        const bool fresh = used_ + length > kBlock;
        // Example: with 2 blocks and used_ = 100, a 50-byte text fits, so its place is (2 - 1) *
        // 65536 + 100 = 65636. A text that does not fit goes to the new block at 2 * 65536 =
        // 131072.
        const qint64 place = (qint64(blocks_.size()) - (fresh ? 0 : 1)) * kBlock + (fresh ? 0 : used_);
        // A place must fit in the 32-bit Slot::at. The check runs before any block is taken, so a
        // refused text costs nothing; the caller stores it as a QVariant instead.
        if (length > kBlock || place + length > qint64(std::numeric_limits<quint32>::max())) return -1;
        if (fresh) {
            blocks_.push_back(Block(static_cast<char*>(BlockPool::take())));
            used_ = 0;
        }
        std::memcpy(blocks_.back().get() + used_, text, size_t(length));
        used_ += length;
        return place;
    }
    const char* at(quint32 place) const {
        const size_t block = place >> kShift;
        // The place splits like a Blocks index: high bits give the block, and the low 16 bits give
        // the byte offset.
        return block < blocks_.size() ? blocks_[block].get() + (place & (kBlock - 1)) : "";   // "": an empty text
    }

private:
    using Block = std::unique_ptr<char[], BlockPool::Give>;
    std::vector<Block> blocks_;
    qint64 used_ = kBlock;   // bytes used in the last block
};

// The snapshot's rows, one field after another in blocks (no allocation per row). Rows read
// straight from the central database keep their texts (and amounts) as the server's text in one
// buffer, converted when read, and their integers as numbers; other values, edited ones and those
// of a terminal file are kept as QVariants. A row is reached through a view of its fields; a view
// is valid until the next row is added or removed.
class Rows {
public:
    // A proxy for a writable field: reading it converts through Rows::value, and assigning a
    // QVariant goes through Rows::set. This lets rows[r][f] = v work although cells are not
    // QVariants.
    class Cell {
    public:
        Cell(Rows* rows, int row, int field) : rows_(rows), row_(row), field_(field) {}
        operator QVariant() const { return rows_->value(row_, field_); }
        const Cell& operator=(const QVariant& v) const {
            rows_->set(row_, field_, v);
            return *this;
        }

    private:
        Rows* rows_;
        int row_, field_;
    };

    template <typename R>
    class View {
    public:
        View(R* rows, int row) : rows_(rows), row_(row) {}
        // Through a const Rows the field comes back as a QVariant copy. Through a non-const one it
        // comes back as a Cell that can be assigned.
        auto operator[](int field) const {
            if constexpr (std::is_const_v<R>) return rows_->value(row_, field);
            else return Cell(rows_, row_, field);
        }
        // Converting a view copies every field into a vector; this is how Impl::original saves a
        // row before an edit.
        operator QVector<QVariant>() const {
            QVector<QVariant> values;
            values.reserve(rows_->width_);
            for (int i = 0; i < rows_->width_; ++i) values << rows_->value(row_, i);
            return values;
        }
        // Replaces the row's fields (a row of the same width).
        const View& operator=(const QVector<QVariant>& values) const
            requires(!std::is_const_v<R>)
        {
            for (int i = 0; i < rows_->width_; ++i) rows_->set(row_, i, values[i]);
            return *this;
        }

    private:
        R* rows_;
        int row_;
    };

    // The field types are kept so that a NULL cell can return a NULL of its field's type.
    void reset(const QVector<QMetaType>& types) {
        types_ = types;
        width_ = int(types.size());
        count_ = 0;
        cells_.clear();
        text_.clear();
        values_.clear();
    }
    int size() const { return count_; }
    bool isEmpty() const { return count_ == 0; }
    View<Rows> operator[](int row) { return {this, row}; }
    View<const Rows> operator[](int row) const { return {this, row}; }
    // A new row of empty fields at the end.
    void appendBlank() {
        // Blank cells read back as invalid QVariants (kEmpty), which addNew() relies on.
        for (int i = 0; i < width_; ++i) cells_.push_back(Slot{0, kEmpty});
        ++count_;
    }
    // A new row at the end whose fields the caller appends in order (exactly width() of them).
    void add(QVariant&& field) {
        // These calls add one cell each and do not count a row; after exactly width_ fields the
        // caller must call rowAdded(), or the row arithmetic in value() and set() goes wrong.
        cells_.push_back(Slot{quint32(values_.size()), kVariant});
        values_.push_back(std::move(field));
    }
    void addNull() { cells_.push_back(Slot{0, kNull}); }
    // The int's bits are stored as unsigned and read back with int(), so -5 is stored as
    // 4294967291 and returns as -5.
    void addInt(int n) { cells_.push_back(Slot{quint32(n), kInt}); }
    // A text read as QString::fromUtf8 (latin1: fromLatin1).
    void addText(const char* text, int length, bool latin1 = false) {
        const qint64 at = text_.add(text, length);
        // add() refuses texts longer than a block or beyond 32 bits of place; such a text is
        // decoded now and kept as a QVariant.
        if (at < 0) {   // beyond the blocks' reach
            add(latin1 ? QString::fromLatin1(text, length) : QString::fromUtf8(text, length));
            return;
        }
        // A Latin-1 text's length is stored as -length - 5, below every tag value (-1 to -4). A
        // 3-byte text is stored as -8, and value() gets -(-8) - 5 = 3 back.
        cells_.push_back(Slot{quint32(at), latin1 ? -length - kLatin1Base : length});
    }
    void rowAdded() { ++count_; }
    void remove(int row) {
        // Only the row's cells are erased. Any texts or QVariants the row pointed to stay in their
        // stores until the next reset().
        cells_.erase(size_t(qsizetype(row) * width_), size_t(width_));
        --count_;
    }
    void removeLast() { remove(count_ - 1); }

    QVariant value(int row, int field) const {
        const Slot& s = cells_[size_t(qsizetype(row) * width_ + field)];
        // A UTF-8 text is decoded on every read, not once, so that the whole snapshot does not
        // hold QStrings.
        if (s.length >= 0) return QString::fromUtf8(text_.at(s.at), s.length);
        switch (s.length) {
            case kVariant: return values_[s.at];
            // NULL comes back as a null QVariant of the field's type, not as an invalid one.
            case kNull: return QVariant(types_[field], nullptr);
            case kEmpty: return QVariant();
            case kInt: return int(s.at);
            default: return QString::fromLatin1(text_.at(s.at), -s.length - kLatin1Base);
        }
    }
    void set(int row, int field, const QVariant& v) {
        Slot& s = cells_[size_t(qsizetype(row) * width_ + field)];
        // A cell that is already a QVariant is overwritten in place. Any other kind of cell gets a
        // new values_ entry, and its old text bytes are left unused.
        if (s.length == kVariant) {
            values_[s.at] = v;
            return;
        }
        s = Slot{quint32(values_.size()), kVariant};
        values_.push_back(v);
    }

private:
    // A cell: a UTF-8 text in text_ (at, length >= 0), a Latin-1 one (at, -length - kLatin1Base),
    // values_[at] (kVariant), an int (at: its bits, kInt), NULL of the field's type (kNull), or an
    // empty QVariant (kEmpty: a new row's field).
    static constexpr qint32 kVariant = -1, kNull = -2, kEmpty = -3, kInt = -4, kLatin1Base = 5;
    struct Slot {
        quint32 at;
        qint32 length;
    };

    // All three grow by blocks and never move what they hold: a snapshot of many rows is not
    // copied as it grows.
    Blocks<Slot, 13> cells_;
    TextBlocks text_;
    Blocks<QVariant, 10> values_;
    QVector<QMetaType> types_;
    int width_ = 0;
    int count_ = 0;
};

// The rows of an executed statement, NUMERIC text without its trailing zeros (trimDecimal).
Rows readRows(QSqlQuery& q, const QVector<QMetaType>& types) {
    // Used on the QSqlQuery path: every field becomes a QVariant cell, and only the Double fields
    // that arrive as text are trimmed.
    const int nf = int(types.size());
    Rows rows;
    rows.reset(types);
    while (q.next()) {
        for (int i = 0; i < nf; ++i) {
            QVariant v = q.value(i);
            // Only a text that ends in a zero or a point changes (most amounts do not).
            if (types[i].id() == QMetaType::Double && v.typeId() == QMetaType::QString && !v.isNull()) {
                // The text is read in place through constData, without a copy, because most
                // amounts need no change.
                const QString* text = static_cast<const QString*>(v.constData());
                if (text->endsWith(u'0') || text->endsWith(u'.')) v = trimDecimal(*text);
            }
            rows.add(std::move(v));
        }
        rows.rowAdded();
    }
    return rows;
}

// ---- rows read straight from the server -----------------------------------------------------

// A field's type as the driver types the server's type.
QMetaType typeOfOid(Oid oid) {
    // Maps the server's type oids to the types the rest of this file expects; any oid not listed
    // becomes a text field.
    switch (oid) {
        case 16: return QMetaType(QMetaType::Bool);
        case 20: return QMetaType(QMetaType::LongLong);
        case 21: case 23: case 24: case 28: case 29: return QMetaType(QMetaType::Int);
        case 700: case 701: case 1700: return QMetaType(QMetaType::Double);
        case 702: case 703: case 1082: return QMetaType(QMetaType::QDate);
        case 1083: case 1266: return QMetaType(QMetaType::QTime);
        case 1114: case 1184: return QMetaType(QMetaType::QDateTime);
        case 17: return QMetaType(QMetaType::QByteArray);
        default: return QMetaType(QMetaType::QString);
    }
}

// An integer's text as atoi() reads it (the server writes integers as digits after an optional sign).
int toInt(const char* text, int length) {
    // The fast path handles an optional '-' and up to 18 digits, which fit in a qint64 without
    // overflow. An empty text, a longer one, a '+' or any other character falls back to atoi. The
    // result is cast to int. Example: "-42" gives -42.
    const char* p = text;
    const char* end = text + length;
    const bool minus = p < end && *p == '-';
    if (minus) ++p;
    if (p == end || end - p > 18) return atoi(text);
    qint64 n = 0;
    for (; p < end; ++p) {
        if (*p < '0' || *p > '9') return atoi(text);
        n = n * 10 + (*p - '0');
    }
    return int(minus ? -n : n);
}

// A NUMERIC's text as trimDecimal leaves it ("12.5000" -> "12.5", "3.0000" -> "3"): the length
// of that text at the start of `text`, or -1 when it is "0" ("-0.00").
int trimmedDecimal(const char* text, int length) {
    // Returns a length and does not copy. Example: "12.5000" (length 7) drops three zeros to reach
    // "12.5", so the result is 4. ".000" (nothing left) and "-0.00" (which leaves "-0") give -1,
    // which callers replace with "0".
    const std::string_view v(text, size_t(length));
    if (v.find('.') == v.npos || v.find_first_of("eE") != v.npos) return length;
    int e = length;
    while (e > 0 && text[e - 1] == '0') --e;
    if (e > 0 && text[e - 1] == '.') --e;
    return e == 0 || (e == 2 && text[0] == '-' && text[1] == '0') ? -1 : e;
}

// A value of the server's text form, converted as the driver converts it (numbers in high
// precision), NUMERIC text without its trailing zeros (trimDecimal).
QVariant serverValue(const PGresult* r, int row, int field, QMetaType type) {
    const int length = PQgetlength(r, row, field);   // 0 for NULL too
    // The server reports NULL with length 0, but so is an empty text. Only a zero length needs the
    // NULL check.
    if (length == 0 && PQgetisnull(r, row, field)) return QVariant(type, nullptr);
    const char* text = PQgetvalue(r, row, field);
    switch (type.id()) {
        case QMetaType::QString: return QString::fromUtf8(text, length);
        case QMetaType::Int: return toInt(text, length);
        case QMetaType::LongLong: {
            const QByteArray digits = QByteArray::fromRawData(text, length);
            // A non-negative bigint is read as unsigned, so the QVariant holds a ULongLong; a
            // negative one holds a LongLong.
            if (text[0] == '-') return digits.toLongLong();
            return digits.toULongLong();
        }
        case QMetaType::Bool: return QVariant(bool(text[0] == 't'));
        case QMetaType::Double: {
            // NUMERIC fields, typed Double, are kept as trimmed text in a QString, so no decimal
            // digits are lost to binary floating point. Other floating types are parsed, and NaN
            // and the infinities are matched by name.
            if (PQftype(r, field) == 1700) {
                const int trimmed = trimmedDecimal(text, length);
                return trimmed < 0 ? QStringLiteral("0") : QString::fromLatin1(text, trimmed);
            }
            bool ok = false;
            const double d = QByteArray::fromRawData(text, length).toDouble(&ok);
            if (ok) return d;
            if (qstricmp(text, "NaN") == 0) return qQNaN();
            if (qstricmp(text, "Infinity") == 0) return qInf();
            if (qstricmp(text, "-Infinity") == 0) return -qInf();
            return QVariant();
        }
        case QMetaType::QDate: return QVariant(QDate::fromString(QString::fromLatin1(text, length), Qt::ISODate));
        case QMetaType::QTime: return QVariant(QTime::fromString(QString::fromLatin1(text, length), Qt::ISODate));
        case QMetaType::QDateTime: {
            const QLatin1StringView stamp(text, length);
            // The text from position 11 onward is the time part. A sign or 'Z' there means the
            // stamp has a zone offset and is parsed as written.
            const QLatin1StringView time = stamp.sliced(std::min<qsizetype>(11, length));
            if (time.contains(u'-') || time.contains(u'+') || time.endsWith(u'Z'))
                return QDateTime::fromString(stamp, Qt::ISODate);
            // A stamp without a zone gets 'Z' appended, so it is read as UTC instead of local
            // time.
            return QVariant(QDateTime::fromString(stamp + u'Z', Qt::ISODate));
        }
        case QMetaType::QByteArray: {
            size_t size = 0;
            // The escaped bytea text is decoded by libpq into memory that libpq owns. It is copied
            // into a QByteArray before being freed.
            unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &size);
            const QByteArray data(reinterpret_cast<const char*>(bytes), qsizetype(size));
            PQfreemem(bytes);
            return data;
        }
        default: return QVariant();
    }
}

// A value of the server's text form kept in the rows: texts, amounts and integers as they are
// (converted when read), the others converted now.
void keepServerValue(Rows& rows, const PGresult* r, int row, int field, QMetaType type) {
    // Cells are kept in the compact form: text as UTF-8 in the text blocks, int4-class integers as
    // slot bits, and NUMERIC as trimmed Latin-1 text. Every other type is converted now by
    // serverValue.
    const int length = PQgetlength(r, row, field);   // 0 for NULL too
    if (length == 0 && PQgetisnull(r, row, field)) return rows.addNull();
    const char* text = PQgetvalue(r, row, field);
    switch (type.id()) {
        case QMetaType::QString: return rows.addText(text, length);
        case QMetaType::Int: return rows.addInt(toInt(text, length));
        case QMetaType::Double:
            if (PQftype(r, field) == 1700) {
                const int trimmed = trimmedDecimal(text, length);
                // The "-0.00" and ".000" forms, for which trimmedDecimal gives -1, are stored as
                // the text "0".
                if (trimmed < 0) return rows.addText("0", 1, true);
                return rows.addText(text, trimmed, true);
            }
            break;
        default: break;
    }
    rows.add(serverValue(r, row, field, type));
}

// A statement's field names, types and rows. On the central database, when no values are bound,
// read straight through libpq and kept as each row arrives, so that the values are converted
// while the server still sends the next rows.
struct Fetched {
    // Names, types and rows follow the order of the statement's fields.
    bool hasRows = false;   // false: a statement that returns no rows
    QStringList names;
    QVector<QMetaType> types;
    Rows rows;
};

Fetched fetch(DbConnection& con, const QString& sql, const QVariantList& params) {
    // Only a statement without bound values goes through selectRows. The first callback receives
    // the result's description and sets up the row store, and the second one adds each row as it
    // arrives. A command's result (PGRES_COMMAND_OK) leaves hasRows false.
    Fetched f;
    if (params.isEmpty()) {
        const bool read = con.selectRows(
            sql,
            [&](const PGresult* r) {
                if (PQresultStatus(r) == PGRES_COMMAND_OK) return;
                f.hasRows = true;
                for (int i = 0; i < PQnfields(r); ++i) {
                    f.names << QString::fromUtf8(PQfname(r, i));
                    f.types << typeOfOid(PQftype(r, i));
                }
                f.rows.reset(f.types);
            },
            [&](const PGresult* r, int row) {
                const int nf = int(f.types.size());
                for (int i = 0; i < nf; ++i) keepServerValue(f.rows, r, row, i, f.types[i]);
                f.rows.rowAdded();
            });
        // When selectRows reports that it did not read, or values are bound, the statement is run
        // through QSqlQuery instead.
        if (read) return f;
    }
    QSqlQuery q = con.select(sql, params);
    // A statement that is not a SELECT gives hasRows false, and open() then leaves the recordset
    // closed.
    if (!q.isSelect()) return f;
    f.hasRows = true;
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i) {
        const QSqlField field = rec.field(i);
        f.names << field.name();
        f.types << field.metaType();
    }
    f.rows = readRows(q, f.types);
    return f;
}

}  // namespace

struct Recordset::Impl {
    // A token from the connection: once it has expired, the connection is treated as gone, and
    // liveConnection refuses to use the pointer.
    std::weak_ptr<int> alive;
    // The statement actually run. It can differ from sql_ by the default ORDER BY that open()
    // inserts, and requery() runs it again with params.
    QString execSql;
    QVariantList params;
    QStringList names;
    QVector<QMetaType> types;
    // Only the first field with a given lower-case name is entered, so a duplicate name always
    // resolves to the earlier field.
    QHash<QString, int> index;      // lower-case name -> field
    QVector<bool> isColumn;         // a column of the base table
    QVector<int> keyIdx;            // fields of the key, in key order
    // When false, keyIdx is empty: bookmarks become row positions, and update() and
    // deleteCurrent() find the row by all its comparable columns.
    bool keyComplete = false;       // every key column is in the result
    Rows rows;
    // Ranges from -1 (BOF) to count() (EOF); any value in between is a row index in rows.
    int cur = -1;
    // The row removed on the server stays in rows, and current, until the next move calls purge().
    // recordCount(), absolutePosition() and hasCurrent() skip it meanwhile.
    int deleted = -1;               // the row deleted and still current
    int prevCur = -1;               // current row before AddNew
    QVector<QVariant> original;     // row before the pending edit
    QVector<bool> dirty;

    struct Binding {
        QPointer<QWidget> widget;
        QString name;
        int field = -1;
        QMetaObject::Connection connection;
    };
    QVector<Binding> bindings;
    // Set while controls are being painted, so their change signals do not write the shown value
    // back through setValue().
    bool refreshing = false;

    int count() const { return int(rows.size()); }
    bool hasCurrent() const { return cur >= 0 && cur < count() && cur != deleted; }
    // Removes the deleted row from the store. When the current row is after it, cur moves down by
    // one so that it stays on the same row.
    void purge() {
        if (deleted < 0) return;
        rows.remove(deleted);
        if (cur > deleted) --cur;
        deleted = -1;
    }
    // The bindings are left untouched, so controls stay bound across a close and a reopen.
    void clear() {
        names.clear(); types.clear(); index.clear(); isColumn.clear(); keyIdx.clear();
        keyComplete = false; rows.reset({}); cur = -1; deleted = -1; prevCur = -1;
        original.clear(); dirty.clear();
    }
};

Recordset::Recordset(DbConnection* connection, QObject* parent) : QObject(parent), d(std::make_unique<Impl>()) {
    setConnection(connection);
}

Recordset::~Recordset() {
    // Each binding's signal connection is cut so that no control can call into a destroyed
    // recordset.
    for (auto& b : d->bindings) disconnect(b.connection);
}

void Recordset::setConnection(DbConnection* connection) {
    connection_ = connection;
    // A null connection leaves an empty token, which reads as expired.
    d->alive = connection ? connection->lifetimeToken() : std::weak_ptr<int>();
}

DbConnection* Recordset::connection() const { return d->alive.expired() ? nullptr : connection_; }

// The connection, or the closed-connection error when it is gone.
static DbConnection& liveConnection(DbConnection* c, const std::weak_ptr<int>& alive) {
    // Called before each statement is sent, so a recordset whose connection has been closed fails
    // with ConnectionClosed instead of using a dangling pointer.
    if (!c || alive.expired())
        throw error(dberr::ConnectionClosed,
                    QStringLiteral("La conexión no se puede usar para esta operación: está cerrada o no es válida"));
    return *c;
}

void Recordset::open(const QString& sql, const QVariantList& params) {
    // Closing first writes any pending edit of the previous statement; if that write throws,
    // open() stops and the old snapshot stays.
    if (open_) close();
    d->clear();
    sql_ = sql;
    baseTable_.clear();
    keyFields_.clear();
    editMode_ = EditMode::None;
    DbConnection& con = liveConnection(connection_, d->alive);
    const bool pg = con.isPostgres();

    // Base table, its columns and its primary key.
    const StatementShape shape = shapeOf(sql);
    QStringList tableColumns;   // lower case
    QStringList keyColumns;     // lower case, in key order
    if (!shape.table.isEmpty()) {
        // A failed catalog lookup, e.g. when the name is a view or the catalog query is refused,
        // is not an error of open(). The connection's error list is put back, and the recordset is
        // simply read-only. Only a lost connection is re-raised.
        const auto savedErrors = con.errors();
        try {
            if (pg) {
                // For each column of the table, in column order, this gives its name and its
                // 1-based place in the primary key (0 when not in it). A name that to_regclass
                // cannot resolve gives no rows, hence no base table.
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
                // QMap keeps the keys sorted by key position, so keyColumns comes out in key
                // order.
                keyColumns = keys.values();
            } else {
                QSqlQuery q = con.select(QStringLiteral("PRAGMA table_info(%1)").arg(quoted(shape.table)));
                QMap<int, QString> keys;
                while (q.next()) {
                    const QString name = q.value(1).toString().toLower();
                    tableColumns << name;
                    if (const int k = q.value(5).toInt(); k > 0) keys.insert(k, name);
                }
                keyColumns = keys.values();
            }
        } catch (const DbException&) {
            if (!con.isOpen()) throw;   // the connection's error list says why
            con.setErrors(savedErrors);
            tableColumns.clear();
            keyColumns.clear();
        }
        if (!tableColumns.isEmpty()) baseTable_ = shape.table;
    }

    d->execSql = sql;
    d->params = params;
    // A key-ordered ORDER BY is added only when the statement has no ORDER BY and selects plain
    // columns. Example: "SELECT id, name FROM t WHERE x = 1 LIMIT 10" with key id runs as "...
    // WHERE x = 1  ORDER BY id LIMIT 10".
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
        const QString lower = name.toLower();
        if (!d->index.contains(lower)) d->index.insert(lower, i);
        // A field counts as a writable column when its name is a column of the base table; only
        // such fields go into INSERT, UPDATE and the WHERE checks.
        d->isColumn << tableColumns.contains(lower);
    }
    if (!baseTable_.isEmpty()) {
        // A table without a primary key, or a result missing any key column, leaves keyComplete
        // false and clears the partial key.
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
    // The first row becomes current; an empty result is at BOF and EOF at once.
    d->cur = d->rows.isEmpty() ? -1 : 0;
    // Controls bound before stay bound to their field by name (a field the new statement lacks
    // leaves its control alone).
    for (auto& b : d->bindings) b.field = d->index.value(b.name.toLower(), -1);
    refreshBound();
    Q_EMIT currentChanged();
}

void Recordset::close() {
    if (!open_) return;
    // A pending edit is written before closing. If update() throws, the recordset stays open with
    // the edit still pending.
    if (editMode_ != EditMode::None) update();
    open_ = false;
    editMode_ = EditMode::None;
    d->clear();
}

void Recordset::requery() {
    if (!open_) throw error(dberr::ObjectClosed, QStringLiteral("La operación no está permitida si el objeto está cerrado"));
    if (editMode_ != EditMode::None) update();
    DbConnection& con = liveConnection(connection_, d->alive);
    // Only the rows are replaced: the names, types, key and base table from open() are kept, which
    // is fine since the same statement runs again. The deleted mark is dropped because its row is
    // gone.
    d->rows = std::move(fetch(con, d->execSql, d->params).rows);
    d->deleted = -1;
    d->cur = d->rows.isEmpty() ? -1 : 0;
    refreshBound();
    Q_EMIT currentChanged();
}

int Recordset::recordCount() const {
    if (!open_) return -1;
    // The deleted row is still in the store until the next move, but it is not counted.
    return d->count() - (d->deleted >= 0 ? 1 : 0);
}

bool Recordset::bof() const { return !open_ || recordCount() == 0 || d->cur < 0; }
bool Recordset::eof() const { return !open_ || recordCount() == 0 || d->cur >= d->count(); }

// Returns a 1-based position that skips the deleted row: with rows 0 to 4, row 1 deleted and cur =
// 3, the result is 3 + 1 - 1 = 3. BOF, EOF and the deleted row itself give 0.
int Recordset::absolutePosition() const {
    if (!open_ || d->cur < 0 || d->cur >= d->count() || d->cur == d->deleted) return 0;
    return d->cur + 1 - ((d->deleted >= 0 && d->deleted < d->cur) ? 1 : 0);
}

void Recordset::setAbsolutePosition(int position) {
    if (!open_) throw error(dberr::ObjectClosed, QStringLiteral("La operación no está permitida si el objeto está cerrado"));
    // The position is checked against recordCount(), which excludes the deleted row, and is used
    // after purge(), when that row is gone; both therefore count the same rows.
    if (position < 1 || position > recordCount()) raiseNoCurrent();
    if (editMode_ != EditMode::None) update();
    d->purge();
    d->cur = position - 1;
    refreshBound();
    Q_EMIT currentChanged();
}

void Recordset::moveFirst() {
    if (!open_ || recordCount() == 0) raiseNoCurrent();
    if (editMode_ != EditMode::None) update();
    d->purge();
    // After purge() the store can be empty, for instance when its only row was the deleted one;
    // then the position is BOF.
    d->cur = d->rows.isEmpty() ? -1 : 0;
    refreshBound();
    Q_EMIT currentChanged();
}

void Recordset::moveLast() {
    if (!open_ || recordCount() == 0) raiseNoCurrent();
    if (editMode_ != EditMode::None) update();
    d->purge();
    d->cur = d->count() - 1;
    refreshBound();
    Q_EMIT currentChanged();
}

// A deleted row stays current until the next move, which may leave it even when it was the last one.
bool Recordset::onDeletedRow() const { return open_ && d->deleted >= 0 && d->cur == d->deleted; }

void Recordset::moveNext() {
    // Leaving a deleted row is allowed even when it reads as EOF. With one row that was deleted,
    // recordCount() is 0 and eof() is true, yet moveNext() still runs and lands on EOF.
    if (!onDeletedRow() && (!open_ || eof())) raiseNoCurrent();
    if (editMode_ != EditMode::None) update();
    const bool wasDeleted = d->cur == d->deleted;
    d->purge();
    // When the current row was the deleted one, purge() slides the next row into its index.
    // Example: with cur = deleted = 2, the old row 3 becomes row 2 and cur stays 2.
    if (!wasDeleted) ++d->cur;
    if (d->cur > d->count()) d->cur = d->count();
    refreshBound();
    Q_EMIT currentChanged();
}

void Recordset::movePrevious() {
    // When the current row was deleted, purge() leaves cur on the index it had, and the decrement
    // then reaches the row before it. When cur was after the deleted row, purge() has already
    // moved it down by one.
    if (!onDeletedRow() && (!open_ || bof())) raiseNoCurrent();
    if (editMode_ != EditMode::None) update();
    d->purge();
    --d->cur;
    if (d->cur < -1) d->cur = -1;
    refreshBound();
    Q_EMIT currentChanged();
}

QVariant Recordset::bookmark() const {
    if (!open_ || !d->hasCurrent()) raiseNoCurrent();
    const auto& row = d->rows[d->cur];
    // Without a complete key a bookmark is a 1-based row position. With one key column it is that
    // column's value; with several, it is a list of their values in key order.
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
    if (d->keyIdx.isEmpty()) {
        const int n = bookmark.toInt() - 1;
        if (n >= 0 && n < d->count()) found = n;
    } else {
        QStringList want;
        // Key values are compared through keyText, so a bookmark of int 5 finds a row whose key is
        // the text "5". A list whose size differs from the key's never matches.
        if (d->keyIdx.size() == 1) want << keyText(bookmark);
        else for (const QVariant& v : bookmark.toList()) want << keyText(v);
        // The search is a linear scan that stops at the first matching row.
        for (int r = 0; r < d->count() && found < 0; ++r) {
            bool same = want.size() == d->keyIdx.size();
            for (int k = 0; same && k < d->keyIdx.size(); ++k)
                same = keyText(d->rows[r][d->keyIdx[k]]) == want[k];
            if (same) found = r;
        }
    }
    if (found < 0) raiseNoCurrent();
    d->cur = found;
    refreshBound();
    Q_EMIT currentChanged();
}

bool Recordset::find(const QString& criterion, int skipRecords, Direction direction, FindStart start) {
    if (!open_) throw error(dberr::ObjectClosed, QStringLiteral("La operación no está permitida si el objeto está cerrado"));
    // Parses "[field] op value": the field may be bracketed but holds no blanks, and the operator
    // is one of = <> < > <= >= LIKE.
    static const QRegularExpression re(
        QStringLiteral("^\\s*\\[?([^\\]\\s=<>]+?)\\]?\\s*(<=|>=|<>|=|<|>|\\bLIKE\\b)\\s*(.*?)\\s*$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const auto m = re.match(criterion);
    if (!m.hasMatch())
        throw error(dberr::InvalidArgument, QStringLiteral("Criterio de búsqueda no válido: ") + criterion);
    Criterion c;
    c.field = fieldIndex(m.captured(1));
    if (c.field < 0) throw error(dberr::ItemNotFound, QStringLiteral("No se encontró el campo ") + m.captured(1));
    c.op = m.captured(2).toUpper();
    QString raw = m.captured(3);
    // 'text' is read with '' as an escaped quote. #date# is read as dd/MM/yyyy or ISO. Anything
    // else is tried as a number and also kept as raw text.
    if (raw.size() >= 2 && raw.startsWith(u'\'') && raw.endsWith(u'\'')) {
        c.text = raw.mid(1, raw.size() - 2).replace(QLatin1String("''"), QLatin1String("'"));
    } else if (raw.size() >= 2 && raw.startsWith(u'#') && raw.endsWith(u'#')) {
        const QString t = raw.mid(1, raw.size() - 2).trimmed();
        c.date = QDate::fromString(t, QStringLiteral("dd/MM/yyyy"));
        if (!c.date.isValid()) c.date = QDate::fromString(t, Qt::ISODate);
        if (!c.date.isValid()) throw error(dberr::InvalidArgument, QStringLiteral("Fecha no válida: ") + t);
        c.kind = Criterion::Date;
    } else {
        bool ok = false;
        c.number = raw.toDouble(&ok);
        // Under LIKE a number stays text, so "Code LIKE 12*" matches by pattern, not by value.
        if (ok && c.op != QLatin1String("LIKE")) c.kind = Criterion::Number;
        c.text = raw;
    }
    if (c.op == QLatin1String("LIKE")) {
        QString rx;
        // Both '*' and '%' match any run of characters. Every other character, '_' and '?'
        // included, is matched literally, and the pattern must cover the whole displayed text,
        // ignoring case: "ab*" matches "ABC" but not "xab".
        for (const QChar ch : c.text) {
            if (ch == u'*' || ch == u'%') rx += QLatin1String(".*");
            else rx += QRegularExpression::escape(QString(ch));
        }
        c.like = QRegularExpression(QRegularExpression::anchoredPattern(rx),
                                    QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    }

    // Turns a comparison result into the criterion's test; any operator not listed before is >=.
    auto order = [&](int cmp) {
        if (c.op == QLatin1String("=")) return cmp == 0;
        if (c.op == QLatin1String("<>")) return cmp != 0;
        if (c.op == QLatin1String("<")) return cmp < 0;
        if (c.op == QLatin1String(">")) return cmp > 0;
        if (c.op == QLatin1String("<=")) return cmp <= 0;
        return cmp >= 0;  // >=
    };
    const bool numericField = isNumericType(d->types[c.field]);
    auto matches = [&](const QVariant& v) {
        // A NULL field never matches, whatever the operator.
        if (!v.isValid() || v.isNull()) return false;
        if (c.op == QLatin1String("LIKE")) return c.like.match(displayText(v)).hasMatch();
        if (c.kind == Criterion::Date) {
            QDate dv = v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
            // A text field holding a dd/MM/yyyy date can be compared with a #date# criterion.
            if (!dv.isValid()) dv = QDate::fromString(v.toString(), QStringLiteral("dd/MM/yyyy"));
            if (!dv.isValid()) return false;
            return order(dv < c.date ? -1 : dv > c.date ? 1 : 0);
        }
        bool ok = false;
        double want = c.number;
        // A quoted text against a numeric field is compared as a number: "Qty = '5'" tests 5. A
        // text that is not a number matches nothing.
        if (c.kind == Criterion::Text && numericField) {
            want = c.text.toDouble(&ok);
            if (!ok) return false;
        }
        if (c.kind == Criterion::Number || numericField) {
            // The field's text is parsed, which also works for NUMERIC values kept as text.
            const double have = v.toString().toDouble(&ok);
            if (!ok) return false;
            return order(have < want ? -1 : have > want ? 1 : 0);
        }
        // Text comparisons ignore case and use displayText, so dates compare in their dd/MM/yyyy
        // form.
        return order(displayText(v).compare(c.text, Qt::CaseInsensitive));
    };

    if (editMode_ != EditMode::None) update();
    // This must be read before purge(), which clears the deleted mark.
    const bool currentWasDeleted = d->cur >= 0 && d->cur == d->deleted;
    d->purge();
    const int n = d->count();
    const bool forward = direction == Direction::Forward;
    int i;
    switch (start) {
        // From First, a forward search skips skipRecords rows; a backward one starts at
        // -skipRecords, so it only tests row 0, and only when skipRecords is 0.
        case FindStart::First: i = forward ? skipRecords : -skipRecords; break;
        case FindStart::Last: i = forward ? n - 1 + skipRecords : n - 1 - skipRecords; break;
        default:
            // From the current row, BOF starts at row 0. When the current row was just deleted and
            // a skip is asked for, the row that slid into its index counts as the first skipped
            // one. Example: 10 rows, cur = deleted = 4, skip 1: after purge(), old row 5 is row 4,
            // and i = 4 + 1 - 1 = 4.
            if (forward) i = (d->cur < 0 ? 0 : d->cur) + skipRecords - (currentWasDeleted && skipRecords > 0 ? 1 : 0);
            else i = (d->cur >= n ? n - 1 : d->cur - (currentWasDeleted ? 1 : 0)) - skipRecords;
            break;
    }
    for (; i >= 0 && i < n; i += forward ? 1 : -1) {
        if (matches(d->rows[i][c.field])) {
            d->cur = i;
            refreshBound();
            Q_EMIT currentChanged();
            return true;
        }
    }
    // Finding nothing leaves the position at EOF for a forward search and at BOF for a backward
    // one.
    d->cur = forward ? n : -1;
    refreshBound();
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
    // Names are matched without regard to case; a closed recordset knows no fields.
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
    // Reading through the const view gives a plain QVariant, with no Cell proxy.
    return std::as_const(d->rows)[d->cur][index];
}

QVariant Recordset::value(const QString& name) const {
    const int i = fieldIndex(name);
    // fieldIndex() returns -1 on a closed recordset, so the closed check comes first to report
    // ObjectClosed instead of ItemNotFound.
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
    // Writing a value equal to the current one, as sameValue sees it, starts no edit; a bound
    // control that repaints itself therefore never opens one.
    if (sameValue(d->rows[d->cur][index], value)) return;
    if (editMode_ == EditMode::None) {
        editMode_ = EditMode::Edit;
        // The first real change saves the whole row and clears the dirty flags. Later changes only
        // add flags, so original stays the row as it was read.
        d->original = d->rows[d->cur];
        d->original.detach();
        d->dirty = QVector<bool>(d->names.size(), false);
    }
    d->rows[d->cur][index] = value;
    d->dirty[index] = true;
    // Controls bound to the same field follow (a control that already shows the value is left alone).
    refreshField(index);
    Q_EMIT fieldChanged(d->names[index]);
}

void Recordset::addNew() {
    if (!open_) throw error(dberr::ObjectClosed, QStringLiteral("La operación no está permitida si el objeto está cerrado"));
    if (baseTable_.isEmpty())
        throw error(dberr::NotUpdatable, QStringLiteral("El recordset no admite agregar registros"));
    if (editMode_ != EditMode::None) update();
    d->purge();
    // The row that was current is remembered so cancelUpdate() can go back to it. The original is
    // the blank row, and nothing is dirty until a field is set.
    d->prevCur = d->cur;
    d->rows.appendBlank();
    d->cur = d->count() - 1;
    d->original = d->rows[d->cur];
    d->dirty = QVector<bool>(d->names.size(), false);
    editMode_ = EditMode::Add;
    refreshBound();
    Q_EMIT currentChanged();
}

void Recordset::update() {
    if (!open_) throw error(dberr::ObjectClosed, QStringLiteral("La operación no está permitida si el objeto está cerrado"));
    if (editMode_ == EditMode::None) return;
    if (baseTable_.isEmpty())
        throw error(dberr::NotUpdatable, QStringLiteral("El recordset no admite actualizaciones"));
    DbConnection& con = liveConnection(connection_, d->alive);
    const bool pg = con.isPostgres();
    // The view is not a copy: assigning to row[i] below writes into the stored current row.
    const auto row = d->rows[d->cur];
    QStringList cols, vals;
    for (int i = 0; i < d->names.size(); ++i) {
        // Only fields that were changed and belong to the base table are written. A computed field
        // can be edited in the snapshot but is never sent.
        if (!d->dirty[i] || !d->isColumn[i]) continue;
        cols << d->names[i];
        vals << literal(row[i], pg);
    }
    QString sql;
    if (editMode_ == EditMode::Add) {
        // A new row with no changed columns is inserted with the table's defaults.
        sql = cols.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES RETURNING *").arg(baseTable_)
                             : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING *")
                                   .arg(baseTable_, cols.join(QStringLiteral(", ")), vals.join(QStringLiteral(", ")));
    } else {
        // An edit that changed no base-table column ends without any statement being sent.
        if (cols.isEmpty()) {
            editMode_ = EditMode::None;
            return;
        }
        QStringList set;
        for (int k = 0; k < cols.size(); ++k) set << cols[k] + QStringLiteral(" = ") + vals[k];
        QStringList where;
        // A null-safe equality: "col = NULL" is never true, so a column read as NULL still matches
        // a NULL.
        const QString same = pg ? QStringLiteral(" IS NOT DISTINCT FROM ") : QStringLiteral(" IS ");
        // The row is found by its original key. The changed non-key columns must also still hold
        // their original values, so a concurrent change to the same fields leaves nothing to
        // update. Without a complete key, every comparable column is compared.
        if (d->keyComplete) {
            for (int i : d->keyIdx) where << d->names[i] + QStringLiteral(" = ") + literal(d->original[i], pg);
            for (int i = 0; i < d->names.size(); ++i)
                if (d->dirty[i] && d->isColumn[i] && !d->keyIdx.contains(i) && comparable(d->types[i]))
                    where << d->names[i] + same + literal(d->original[i], pg);
        } else {
            for (int i = 0; i < d->names.size(); ++i)
                if (d->isColumn[i] && comparable(d->types[i]))
                    where << d->names[i] + same + literal(d->original[i], pg);
        }
        if (where.isEmpty()) throw error(dberr::NotUpdatable, QStringLiteral("El recordset no admite actualizaciones"));
        sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3 RETURNING *")
                  .arg(baseTable_, set.join(QStringLiteral(", ")), where.join(QStringLiteral(" AND ")));
    }
    QSqlQuery q = con.select(sql);
    // No returned row means the WHERE found nothing. The edit stays pending, with its original and
    // dirty flags, so the caller can cancel it or try again.
    if (!q.next())
        throw error(dberr::RowChanged,
                    QStringLiteral("No se encontró la fila para actualizarla: sus valores cambiaron desde que se leyó"));
    const QSqlRecord rec = q.record();
    // The row the server returns, with defaults, generated keys and trigger changes, is copied
    // into the snapshot. Fields are matched by name, and only base-table columns are copied.
    for (int c = 0; c < rec.count(); ++c) {
        const int i = fieldIndex(rec.fieldName(c));
        if (i < 0 || !d->isColumn[i]) continue;
        QVariant v = q.value(c);
        // NUMERIC comes back from QSqlQuery as text and is trimmed to the same form that open()
        // stored.
        if (d->types[i].id() == QMetaType::Double && v.typeId() == QMetaType::QString && !v.isNull())
            v = trimDecimal(v.toString());
        row[i] = v;
    }
    editMode_ = EditMode::None;
    d->dirty.clear();
    d->original.clear();
    refreshBound();
}

void Recordset::cancelUpdate() {
    if (!open_ || editMode_ == EditMode::None) return;
    if (editMode_ == EditMode::Add) {
        // A new row is always the last one in the store, so removing the last row drops it. The
        // position then goes back to the row before addNew(), clamped into range.
        d->rows.removeLast();
        d->cur = d->prevCur;
        if (d->cur >= d->count()) d->cur = d->count() - 1;
        if (d->rows.isEmpty()) d->cur = -1;
        editMode_ = EditMode::None;
    } else {
        QStringList changed;
        for (int i = 0; i < d->names.size(); ++i)
            if (d->dirty[i] && !sameValue(d->rows[d->cur][i], d->original[i])) changed << d->names[i];
        d->rows[d->cur] = d->original;
        editMode_ = EditMode::None;
        for (const QString& f : changed) Q_EMIT fieldChanged(f);
    }
    d->dirty.clear();
    d->original.clear();
    refreshBound();
    Q_EMIT currentChanged();
}

void Recordset::deleteCurrent() {
    if (!open_) throw error(dberr::ObjectClosed, QStringLiteral("La operación no está permitida si el objeto está cerrado"));
    if (!d->hasCurrent()) raiseNoCurrent();
    // Deleting a row that was never inserted only discards it.
    if (editMode_ == EditMode::Add) {
        cancelUpdate();
        return;
    }
    if (baseTable_.isEmpty()) throw error(dberr::NotUpdatable, QStringLiteral("El recordset no admite borrar registros"));
    DbConnection& con = liveConnection(connection_, d->alive);
    const bool pg = con.isPostgres();
    // With an edit pending, the row is found by the values it was read with, not the edited ones.
    const QVector<QVariant> row = editMode_ == EditMode::Edit ? d->original : QVector<QVariant>(d->rows[d->cur]);
    QStringList where;
    // With a complete key, only the key identifies the row. Otherwise every comparable column must
    // still equal what was read.
    if (d->keyComplete) {
        for (int i : d->keyIdx) where << d->names[i] + QStringLiteral(" = ") + literal(row[i], pg);
    } else {
        const QString same = pg ? QStringLiteral(" IS NOT DISTINCT FROM ") : QStringLiteral(" IS ");
        for (int i = 0; i < d->names.size(); ++i)
            if (d->isColumn[i] && comparable(d->types[i])) where << d->names[i] + same + literal(row[i], pg);
    }
    if (where.isEmpty()) throw error(dberr::NotUpdatable, QStringLiteral("El recordset no admite borrar registros"));
    const int n = con.execute(QStringLiteral("DELETE FROM %1 WHERE %2").arg(baseTable_, where.join(QStringLiteral(" AND "))));
    // The affected-row count is the check: 0 means the row changed or vanished since it was read,
    // and the recordset is left as it was.
    if (n == 0)
        throw error(dberr::RowChanged,
                    QStringLiteral("No se encontró la fila para borrarla: sus valores cambiaron desde que se leyó"));
    if (editMode_ == EditMode::Edit) d->rows[d->cur] = d->original;
    editMode_ = EditMode::None;
    d->dirty.clear();
    d->original.clear();
    // The row stays in the snapshot and stays current, so reads of it raise NoCurrentRecord until
    // a move purges it.
    d->deleted = d->cur;
    Q_EMIT currentChanged();
}

// ---- bound controls -------------------------------------------------------------------------

void Recordset::bind(QWidget* control, const QString& field) {
    if (!control) return;
    const int f = fieldIndex(field);
    if (f < 0) throw error(dberr::ItemNotFound, QStringLiteral("No se encontró el campo ") + field);
    // The control's DataField property is set to the field's name as the result spells it.
    control->setProperty("DataField", d->names[f]);
    // Binding a control again replaces its earlier binding, so a control is never bound to two
    // fields.
    for (int i = 0; i < d->bindings.size(); ++i) {
        if (d->bindings[i].widget == control) {
            disconnect(d->bindings[i].connection);
            d->bindings.remove(i);
            break;
        }
    }
    Impl::Binding b;
    b.widget = control;
    b.name = d->names[f];
    b.field = f;
    QPointer<QWidget> guard(control);
    // The field index is looked up through the bindings on each call, because open() may renumber
    // the fields of existing bindings. Nothing is written while controls are being repainted,
    // without a current row, or after the control is gone.
    auto write = [this, guard](const QVariant& v) {
        if (d->refreshing || !guard || !open_ || !d->hasCurrent()) return;
        int field = -1;
        for (const auto& bound : d->bindings)
            if (bound.widget == guard) field = bound.field;
        if (field < 0) return;
        // A refused write, such as on a closed or read-only recordset, is swallowed; the control
        // keeps showing what was typed.
        try {
            setValue(field, v);
        } catch (const DbException&) {
            // a control cannot report an error; the value stays as typed
        }
    };
    // Emptying a control bound to a non-text field gives NULL instead of an empty string, so a
    // cleared number or date field becomes NULL.
    auto asField = [this, guard](const QString& text) -> QVariant {
        if (!text.isEmpty()) return text;
        for (const auto& bound : d->bindings)
            if (bound.widget == guard && bound.field >= 0 && !isStringType(d->types[bound.field])) return QVariant();
        return text;
    };
    if (auto* dt = qobject_cast<QDateTimeEdit*>(control)) {
        const bool dateOnly = qobject_cast<QDateEdit*>(control) != nullptr;
        b.connection = connect(dt, &QDateTimeEdit::dateTimeChanged, this, [write, dt, dateOnly](const QDateTime& v) {
            // A date edit with a special value text, shown at its minimum, stands for NULL. A
            // QDateEdit writes a QDate and other editors write a QDateTime.
            if (!dt->specialValueText().isEmpty() && v == dt->minimumDateTime()) write(QVariant());
            else write(dateOnly ? QVariant(v.date()) : QVariant(v));
        });
    } else if (auto* le = qobject_cast<QLineEdit*>(control)) {
        b.connection = connect(le, &QLineEdit::textChanged, this, [write, asField](const QString& t) { write(asField(t)); });
    } else if (auto* pt = qobject_cast<QPlainTextEdit*>(control)) {
        b.connection = connect(pt, &QPlainTextEdit::textChanged, this,
                               [write, asField, pt] { write(asField(pt->toPlainText())); });
    } else if (auto* cb = qobject_cast<QCheckBox*>(control)) {
        // A check box writes 1 or 0, matching how literal() and displayText() write bools.
        b.connection = connect(cb, &QCheckBox::toggled, this, [write](bool on) { write(on ? 1 : 0); });
    } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
        b.connection = connect(combo, &QComboBox::currentTextChanged, this, [write, asField](const QString& t) { write(asField(t)); });
    }
    // Other controls, such as a QLabel, are bound with no connection and only show the field.
    d->bindings.append(b);
    refreshBound();
}

void Recordset::unbindAll() {
    // The DataField property set by bind() is left on the controls.
    for (auto& b : d->bindings) disconnect(b.connection);
    d->bindings.clear();
}

namespace {
void showValue(QWidget* w, const QVariant& v) {
    const QString text = displayText(v);
    if (auto* dt = qobject_cast<QDateTimeEdit*>(w)) {
        // A date is shown at the start of its day. A text is read as dd/MM/yyyy or ISO, and
        // anything unreadable, NULL included, shows the editor's minimum, which stands for NULL
        // when the editor has a special value text.
        QDateTime when = v.typeId() == QMetaType::QDate ? v.toDate().startOfDay() : v.toDateTime();
        if (v.typeId() == QMetaType::QString) {
            when = QDateTime::fromString(v.toString(), QStringLiteral("dd/MM/yyyy"));
            if (!when.isValid()) when = QDateTime::fromString(v.toString(), Qt::ISODate);
        }
        dt->setDateTime(when.isValid() ? when : dt->minimumDateTime());
    } else if (auto* le = qobject_cast<QLineEdit*>(w)) {
        // Text is only replaced when it differs, so the control does not emit a change and keeps
        // its cursor while the user types.
        if (le->text() != text) le->setText(text);
    } else if (auto* pt = qobject_cast<QPlainTextEdit*>(w)) {
        if (pt->toPlainText() != text) pt->setPlainText(text);
    } else if (auto* cb = qobject_cast<QCheckBox*>(w)) {
        // Checked for "true" or any non-zero value, e.g. 1 or the text "1"; NULL is unchecked.
        cb->setChecked(v.isValid() && !v.isNull() && (v.toString() == QLatin1String("true") || v.toInt() != 0));
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        if (combo->isEditable()) {
            if (combo->currentText() != text) combo->setEditText(text);
        } else {
            // A value not in the list gives index -1 and clears the selection. The match is exact
            // but ignores case.
            combo->setCurrentIndex(combo->findText(text, Qt::MatchFixedString));
        }
    } else if (auto* lb = qobject_cast<QLabel*>(w)) {
        lb->setText(text);
    }
}
}  // namespace

void Recordset::refreshField(int field) {
    const bool have = open_ && d->hasCurrent();
    const bool was = d->refreshing;
    // The previous flag is saved and restored, so a refresh nested inside another one does not
    // clear the flag early.
    d->refreshing = true;
    for (const auto& b : d->bindings)
        if (b.widget && b.field >= 0 && (field < 0 || b.field == field))
            showValue(b.widget, have ? d->rows[d->cur][b.field] : QVariant());
    d->refreshing = was;
}

void Recordset::refreshBound() {
    // Does nothing when no control is bound.
    if (!d->bindings.isEmpty()) refreshField(-1);
}

}  // namespace platform
