/*
 * Implements RC4 for clsRC4. setKeyText runs the key scheduling into table_ once for each distinct
 * key text. Each EncryptByte starts from a copy of that table, so the stored state never advances
 * and the same input always gives the same output. DecryptByte is the same call, because XOR with
 * the same key stream undoes itself.
 */
#include "cipher/clsRC4.h"

#include "cipher/Ansi1252.h"

#include <utility>

namespace cipher {

void clsRC4::setKeyText(const QString& text) {
    if (text == keyText_) return;
    keyText_ = text;
    // An empty text zeroes the table; useKey refuses an empty key before the table is used.
    if (text.isEmpty()) {
        table_.fill(0);
        return;
    }
    const QByteArray key = cipher::toAnsi(text);
    for (int i = 0; i < 256; ++i) table_[i] = quint8(i);
    unsigned j = 0;
    for (int i = 0; i < 256; ++i) {
        j = (j + table_[i] + quint8(key.at(i % key.size()))) & 0xFFu;
        std::swap(table_[i], table_[j]);
    }
}

void clsRC4::Key(const QString& New_Value) {
    clearError();
    setKeyText(New_Value);
    if (keyText_.isEmpty()) fail(QString::fromLatin1(kNoKeyError));
}

bool clsRC4::useKey(const QString& keyArgument) {
    if (!keyArgument.isEmpty()) setKeyText(keyArgument);
    if (keyText_.isEmpty()) return fail(QString::fromLatin1(kNoKeyError));
    return true;
}

bool clsRC4::EncryptByte(QByteArray& byteArray, const QString& Key) {
    clearError();
    if (!useKey(Key)) return false;
    std::array<quint8, 256> t = table_;  // the key's own state stays for the next call
    unsigned i = 0, j = 0;
    const qsizetype n = byteArray.size();
    char* p = byteArray.data();
    ProgressCounter progress(*this, n);
    for (qsizetype k = 0; k < n; ++k) {
        // Each step advances i by one and j by t[i], swaps the two entries, and masks the data
        // byte with the entry at t[i] + t[j], all modulo 256.
        i = (i + 1) & 0xFFu;
        j = (j + t[i]) & 0xFFu;
        std::swap(t[i], t[j]);
        p[k] = char(quint8(p[k]) ^ t[(t[i] + t[j]) & 0xFFu]);
        progress.step(k);
    }
    progress.done();
    return true;
}

bool clsRC4::DecryptByte(QByteArray& byteArray, const QString& Key) {
    return EncryptByte(byteArray, Key);
}

}  // namespace cipher
