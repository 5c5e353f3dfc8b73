#pragma once
// The recordset's compact row store. Its members stay in this header so that a walk of the rows
// is inlined into the recordset's reads.
#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVector>

#include <array>
#include <cstddef>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>
#include <vector>

namespace centraldb::recordset {

// The row store's memory of plain values: blocks of 64 KiB. The blocks of a snapshot that is
// dropped are kept (up to 16 MiB) for the next one, so an open or a requery after another writes
// into memory already mapped. Given back to the allocator, they often go back to the system (the
// allocator hands the free top of its heap back, and whether a snapshot's blocks end up there
// depends on the order of the program's other allocations); every page of the next snapshot is
// then mapped and cleared again by the kernel on its first write, a quarter or more of the time
// of a walk of 100,000 rows.
class BlockPool {
public:
    static constexpr size_t kBytes = size_t(1) << 16;

    static void* take() {
        BlockPool& p = pool();
        {
            const std::lock_guard<std::mutex> lock(p.mutex_);
            if (p.count_ > 0) return p.kept_[--p.count_];
        }
        return ::operator new(kBytes);
    }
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
    static constexpr size_t kKept = 256;   // 16 MiB
    // Never destroyed: recordsets of static objects may drop their rows after the end of main.
    static BlockPool& pool() {
        static BlockPool* const p = new BlockPool;
        return *p;
    }
    std::mutex mutex_;
    std::array<void*, kKept> kept_{};
    size_t count_ = 0;
};

// Values one after another in blocks of 2^Shift that never move as more come (a std::vector
// without the copies of its growth). Blocks of plain values of 64 KiB come from the pool.
template <typename T, int Shift>
class Blocks {
public:
    static constexpr size_t kBlock = size_t(1) << Shift;
    size_t size() const { return size_; }
    void clear() {
        blocks_.clear();
        size_ = 0;
    }
    T& operator[](size_t i) { return blocks_[i >> Shift][i & (kBlock - 1)]; }
    const T& operator[](size_t i) const { return blocks_[i >> Shift][i & (kBlock - 1)]; }
    void push_back(T v) {
        if (size_ == blocks_.size() * kBlock) blocks_.push_back(newBlock());
        (*this)[size_++] = std::move(v);
    }
    // The n values from `first` taken out, the later ones moved down.
    void erase(size_t first, size_t n) {
        for (size_t i = first; i + n < size_; ++i) (*this)[i] = std::move((*this)[i + n]);
        size_ -= n;
    }

private:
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
        used_ = kBlock;
    }
    // The text's place, or -1 when it is longer than a block or its place is beyond 32 bits. An
    // empty text takes no room (at() of any place reads it with its length 0).
    qint64 add(const char* text, int length) {
        if (length == 0) return 0;
        const bool fresh = used_ + length > kBlock;
        const qint64 place = (qint64(blocks_.size()) - (fresh ? 0 : 1)) * kBlock + (fresh ? 0 : used_);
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
        auto operator[](int field) const {
            if constexpr (std::is_const_v<R>) return rows_->value(row_, field);
            else return Cell(rows_, row_, field);
        }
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
        for (int i = 0; i < width_; ++i) cells_.push_back(Slot{0, kEmpty});
        ++count_;
    }
    // A new row at the end whose fields the caller appends in order (exactly width() of them).
    void add(QVariant&& field) {
        cells_.push_back(Slot{quint32(values_.size()), kVariant});
        values_.push_back(std::move(field));
    }
    void addNull() { cells_.push_back(Slot{0, kNull}); }
    void addInt(int n) { cells_.push_back(Slot{quint32(n), kInt}); }
    // A text read as QString::fromUtf8 (latin1: fromLatin1).
    void addText(const char* text, int length, bool latin1 = false) {
        const qint64 at = text_.add(text, length);
        if (at < 0) {   // beyond the blocks' reach
            add(latin1 ? QString::fromLatin1(text, length) : QString::fromUtf8(text, length));
            return;
        }
        cells_.push_back(Slot{quint32(at), latin1 ? -length - kLatin1Base : length});
    }
    void rowAdded() { ++count_; }
    void remove(int row) {
        cells_.erase(size_t(qsizetype(row) * width_), size_t(width_));
        --count_;
    }
    void removeLast() { remove(count_ - 1); }

    QVariant value(int row, int field) const {
        const Slot& s = cells_[size_t(qsizetype(row) * width_ + field)];
        if (s.length >= 0) return QString::fromUtf8(text_.at(s.at), s.length);
        switch (s.length) {
            case kVariant: return values_[s.at];
            case kNull: return QVariant(types_[field], nullptr);
            case kEmpty: return QVariant();
            case kInt: return int(s.at);
            default: return QString::fromLatin1(text_.at(s.at), -s.length - kLatin1Base);
        }
    }
    void set(int row, int field, const QVariant& v) {
        Slot& s = cells_[size_t(qsizetype(row) * width_ + field)];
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

}  // namespace centraldb::recordset
