#include "terminalfiles/ContentDigest.h"

#include <QCryptographicHash>
#include <QtEndian>
#include <cstring>
#include <optional>

namespace terminalfiles {

namespace {

// One value of a row, as the digest reads it: its type and its bytes, appended to `out`.
void encodeValue(QByteArray& out, const SqliteValue& v) {
    auto number = [&out](char tag, quint64 bits) {
        bits = qToLittleEndian(bits);
        out.append(tag);
        out.append(reinterpret_cast<const char*>(&bits), 8);
    };
    switch (v.type) {
        case SqliteValue::Type::Integer: return number('I', quint64(v.integer));
        case SqliteValue::Type::Float: {
            quint64 bits;
            std::memcpy(&bits, &v.real, 8);
            return number('R', bits);
        }
        case SqliteValue::Type::Text:
        case SqliteValue::Type::Blob: {
            const quint32 le = qToLittleEndian(quint32(v.bytes.size()));
            out.append(v.type == SqliteValue::Type::Text ? 'T' : 'B');
            out.append(reinterpret_cast<const char*>(&le), 4);
            out.append(v.bytes);
            return;
        }
        case SqliteValue::Type::Null: out.append('N');
    }
}

// A row's own 128-bit hash, fed value by value: two 64-bit lanes, each word of the row's values
// (their types, lengths and bytes) mixed in as MurmurHash3's finaliser mixes. Fast, and more than
// enough to tell rows apart (it guards against accidents, not against someone who crafts rows).
quint64 mix(quint64 x) {
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ULL;
    x ^= x >> 33;
    return x;
}
class RowHash {
public:
    void word(quint64 w) {
        low_ = mix(low_ ^ w) + 0x2545f4914f6cdd1dULL;
        high_ = mix(high_ + w * 0x9fb21c651e98df25ULL) ^ low_;
    }
    void bytes(const char* p, qsizetype n) {
        word(quint64(n));
        for (; n >= 8; p += 8, n -= 8) {
            quint64 w;
            std::memcpy(&w, p, 8);
            word(qFromLittleEndian(w));
        }
        if (n > 0) {
            quint64 w = 0;
            std::memcpy(&w, p, size_t(n));
            word(qFromLittleEndian(w));
        }
    }
    // One value of a row: its type (numbered as SQLite numbers it), then its number or its bytes.
    void value(const SqliteValue& v) {
        word(quint64(v.type));
        switch (v.type) {
            case SqliteValue::Type::Integer: return word(quint64(v.integer));
            case SqliteValue::Type::Float: {
                quint64 w;
                std::memcpy(&w, &v.real, 8);
                return word(w);
            }
            case SqliteValue::Type::Text:
            case SqliteValue::Type::Blob: return bytes(v.bytes.data(), v.bytes.size());
            case SqliteValue::Type::Null: return;
        }
    }
    quint64 low() const { return mix(low_); }
    quint64 high() const { return mix(high_ ^ low_); }

private:
    quint64 low_ = 0x9e3779b97f4a7c15ULL;
    quint64 high_ = 0x632be59bd9b4e019ULL;
};

void addBytes(QCryptographicHash& hash, const QByteArray& bytes) {
    const quint32 size = qToLittleEndian(quint32(bytes.size()));
    hash.addData(QByteArrayView(reinterpret_cast<const char*>(&size), 4));
    hash.addData(bytes);
}

}  // namespace

// The content of one schema of an open connection ("main", or an attached file): the user version,
// the schema's entries (SQLite's own tables aside) and, per table, its row count and the sum of its
// rows' own hashes, so that neither the rows' order nor their row ids count. sqlite_sequence counts
// by its rows alone (a file without it is one where it is empty).
Content contentOf(Sqlite& db, const QString& schema) {
    Content out;
    const std::optional<qint64> version = db.integer(QStringLiteral("PRAGMA %1.user_version").arg(schema));
    if (!version) return out;
    out.version = *version;
    const QString own = QStringLiteral("name NOT LIKE 'sqlite\\_%' ESCAPE '\\'");
    QCryptographicHash entries(QCryptographicHash::Sha256);
    QByteArray bytes;
    bool ok = db.each(QStringLiteral("SELECT type,name,tbl_name,sql FROM %1.sqlite_master WHERE %2 ORDER BY type,name")
                          .arg(schema, own),
                      {}, [&](const SqliteStatement& s) {
                          bytes.resize(0);
                          for (int c = 0; c < 4; ++c) encodeValue(bytes, s.at(c));
                          addBytes(entries, bytes);
                          return true;
                      });
    const std::optional<QStringList> tables = db.texts(
        QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type='table' AND (%2 OR name='sqlite_sequence') "
                       "ORDER BY name")
            .arg(schema, own));
    if (!ok || !tables) return out;
    out.schema = entries.result();
    for (const QString& table : *tables) {
        quint64 count = 0, low = 0, high = 0;
        SqliteStatement stmt(db, QStringLiteral("SELECT * FROM %1.%2").arg(schema, quoted(table)));
        if (!stmt.ok()) return out;
        std::vector<SqliteValue> values(size_t(stmt.columns()));
        while (stmt.next()) {
            stmt.row(values.data());
            RowHash h;
            for (const SqliteValue& v : values) h.value(v);
            const quint64 l = h.low();
            low += l;
            high += h.high() + (low < l ? 1 : 0);
            ++count;
        }
        if (!stmt.ok()) return out;
        if (table == QLatin1String("sqlite_sequence") && count == 0) continue;
        QByteArray sums;
        for (quint64 v : {count, low, high}) {
            const quint64 le = qToLittleEndian(v);
            sums.append(reinterpret_cast<const char*>(&le), 8);
        }
        out.tables.insert(table, sums);
    }
    QCryptographicHash total(QCryptographicHash::Sha256);
    addBytes(total, QByteArray::number(out.version));
    total.addData(out.schema);
    for (auto t = out.tables.cbegin(); t != out.tables.cend(); ++t) {
        addBytes(total, t.key().toUtf8());
        total.addData(t.value());
    }
    out.digest = total.result().toHex();
    return out;
}

QByteArray digestOf(Sqlite& db, const QString& schema) { return contentOf(db, schema).digest; }

QByteArray contentDigest(const QString& file) {
    Sqlite db;
    if (!db.open(file, Sqlite::ReadOnly, 0)) return {};
    const SqliteTransaction read(db);
    if (!read.ok() || !db.exec(QStringLiteral("SELECT 1 FROM sqlite_master LIMIT 1"))) return {};
    db.scanning();
    return digestOf(db, QStringLiteral("main"));
}

}  // namespace terminalfiles
