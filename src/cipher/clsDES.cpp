/*
 * Enciphers and deciphers passwords as DES-CBC frames for clsDES. setKeyText turns a key text into
 * round subkeys once, and they stay until a different text arrives; useKey lets each call keep
 * that key or replace it. EncryptByte writes a header of two masked random values and the length,
 * copies the bytes after it, pads with zeros and chains from a zero vector. DecryptByte reverses
 * this, then checks the length field against the frame size.
 */
#include "cipher/clsDES.h"

#include "cipher/Ansi1252.h"

#include <QRandomGenerator>
#include <QtEndian>
#include <cstring>
#include <limits>

namespace cipher {

namespace {

// Frame offsets: the random values at 0 and 4, the length at 8, the data from 12.
constexpr qsizetype kHeader = 12;  // two random values and the length

}  // namespace

clsDES::clsDES() { setRandomSource({}); }

void clsDES::setRandomSource(RandomSource source) {
    // An empty function falls back to the system generator, so random_ is never left empty.
    random_ = source ? std::move(source) : RandomSource([] { return QRandomGenerator::system()->generate(); });
}

void clsDES::setKeyText(const QString& text) {
    // An unchanged text skips the key schedule. keyText_ keeps the whole text, but only the first
    // eight characters reach the key, and the first byte lands in the most significant position:
    // bytes b0 b1 give b0 b1 00 00 00 00 00 00.
    if (text == keyText_) return;
    keyText_ = text;
    quint64 key = 0;
    const QByteArray bytes = cipher::toAnsi(text.left(8));
    for (int i = 0; i < 8; ++i) key = (key << 8) | (i < bytes.size() ? quint8(bytes.at(i)) : 0u);
    subkeys_ = des::keySchedule(key);
}

void clsDES::Key(const QString& New_Value) {
    clearError();
    setKeyText(New_Value);
    if (keyText_.isEmpty()) fail(QString::fromLatin1(kNoKeyError));
}

bool clsDES::useKey(const QString& keyArgument) {
    if (!keyArgument.isEmpty()) setKeyText(keyArgument);
    if (keyText_.isEmpty()) return fail(QString::fromLatin1(kNoKeyError));
    return true;
}

bool clsDES::EncryptByte(QByteArray& byteArray, const QString& Key) {
    clearError();
    if (!useKey(Key)) return false;
    const qsizetype length = byteArray.size();
    // The frame size is (L + 19) / 8 * 8, so the limit keeps L + 19 within qint32. For example, L
    // = 0 or 4 gives 16 bytes and L = 5 gives 24.
    if (length > std::numeric_limits<qint32>::max() - 19)
        return fail(QStringLiteral("Data too long for DES encryption"));
    const qsizetype size = (length + kHeader + 7) / 8 * 8;
    QByteArray frame(size, '\0');
    char* p = frame.data();
    qToLittleEndian<quint32>(random_() & 0x7FFFFFFFu, p);
    qToLittleEndian<quint32>(random_() & 0x7FFFFFFFu, p + 4);
    qToLittleEndian<qint32>(qint32(length), p + 8);
    if (length > 0) std::memcpy(p + kHeader, byteArray.constData(), size_t(length));

    ProgressCounter progress(*this, size);
    des::cbcEncrypt(frame, subkeys_, 0, [&](qsizetype o) { progress.step(o); });
    byteArray = frame;
    progress.done();
    return true;
}

bool clsDES::DecryptByte(QByteArray& byteArray, const QString& Key) {
    clearError();
    if (!useKey(Key)) return false;
    const qsizetype size = byteArray.size();
    ProgressCounter progress(*this, size);
    des::cbcDecrypt(byteArray, subkeys_, 0, [&](qsizetype o) { progress.step(o); });
    // Deciphering runs before these checks, so a rejected frame leaves the deciphered blocks in
    // the array. With size 24 and length 5, beyond is 19 and the frame passes; with length 13,
    // beyond is 11 and the frame fails.
    if (size < 16 || size % 8 != 0) return fail(QString::fromLatin1(kBadFrameError));
    const qint64 length = qFromLittleEndian<qint32>(byteArray.constData() + 8);
    const qint64 beyond = qint64(size) - length;
    if (length < 0 || beyond < kHeader || beyond > kHeader + 7)
        return fail(QString::fromLatin1(kBadFrameError));
    byteArray = byteArray.mid(kHeader, qsizetype(length));
    progress.done();
    return true;
}

}  // namespace cipher
