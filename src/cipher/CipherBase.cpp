/*
 * Builds the shared text, Base64 and file members on each cipher's EncryptByte and DecryptByte.
 * Texts become Windows-1252 bytes and are enciphered in place. The result comes back as Base64
 * text or as one character per byte. Files are read whole, passed through the same byte members
 * and written through a save file. Every public member clears the error state first. Helpers
 * report failure through fail(), which sets the text and returns false so callers can return its
 * result directly.
 */
#include "cipher/CipherBase.h"

#include "cipher/Ansi1252.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cmath>

namespace cipher {

namespace {

// Characters per Base64 line before a CR LF is added.
constexpr qsizetype kLine = 76;

// Value of each byte in the Base64 alphabet; 0 for every other byte.
struct DecodeTable {
    // Zero-filled, so any byte outside the alphabet decodes as the value of "A".
    quint8 value[256] = {};
    constexpr DecodeTable() {
        const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (int i = 0; i < 64; ++i) value[quint8(alphabet[i])] = quint8(i);
    }
};
// Built at compile time. DecodeArray64 looks a character up by its low byte, so U+0141 reads as
// 0x41.
constexpr DecodeTable kDecode;

}  // namespace

QString CipherBase::EncodeArray64(const QByteArray& bytInput) {
    clearError();
    const QByteArray plain = bytInput.toBase64();
    if (plain.size() <= kLine) return QString::fromLatin1(plain);
    QByteArray lined;
    // Room for one CR LF per full line: 100 bytes give 136 characters, written as 76, CR LF, then
    // 60.
    lined.reserve(plain.size() + plain.size() / kLine * 2);
    for (qsizetype o = 0; o < plain.size(); o += kLine) {
        const qsizetype n = qMin(kLine, plain.size() - o);
        lined.append(plain.constData() + o, n);
        if (n == kLine) lined.append("\r\n");
    }
    return QString::fromLatin1(lined);
}

QString CipherBase::Encode64(const QString& sInput) {
    clearError();
    if (sInput.isEmpty()) return QString();
    return EncodeArray64(cipher::toAnsi(sInput));
}

QByteArray CipherBase::DecodeArray64(const QString& sInput) {
    clearError();
    QString text = sInput;
    text.remove(QStringLiteral("\r\n"));
    text.remove(QLatin1Char('='));
    const qsizetype m = text.size();
    if (m == 0) {
        fail(QString::fromLatin1(kEmptyBase64Error));
        return QByteArray();
    }
    const auto valueAt = [&](qsizetype i) -> quint32 {
        return kDecode.value[text.at(i).unicode() & 0xFFu];
    };
    QByteArray out;
    out.reserve(m / 4 * 3 + 2);
    qsizetype i = 0;
    for (; i + 4 <= m; i += 4) {
        // Four 6-bit values make 24 bits, split from high to low into three bytes.
        const quint32 v = valueAt(i) << 18 | valueAt(i + 1) << 12 | valueAt(i + 2) << 6 | valueAt(i + 3);
        out.append(char(v >> 16)).append(char(v >> 8)).append(char(v));
    }
    // Values left after "=" was stripped. "QQ==" leaves Q,Q (16,16), giving (16<<2)|(16>>4) = 65,
    // one byte "A". Three values carry 18 bits, and their top 16 give two bytes.
    switch (m - i) {
    case 1:
        out.append('\0');
        break;
    case 2:
        out.append(char((valueAt(i) << 2) | (valueAt(i + 1) >> 4)));
        break;
    case 3: {
        const quint32 v = valueAt(i) << 12 | valueAt(i + 1) << 6 | valueAt(i + 2);
        out.append(char(v >> 10)).append(char(v >> 2));
        break;
    }
    default:
        break;
    }
    return out;
}

QString CipherBase::Decode64(const QString& sInput) {
    clearError();
    if (sInput.isEmpty()) return QString();
    const QByteArray bytes = DecodeArray64(sInput);
    return failed() ? QString() : cipher::fromAnsi(bytes);
}

QString CipherBase::EncryptString(const QString& Text, const QString& Key, bool OutputIn64) {
    clearError();
    QByteArray bytes = cipher::toAnsi(Text);
    if (!EncryptByte(bytes, Key)) return QString();
    return OutputIn64 ? EncodeArray64(bytes) : cipher::fromAnsi(bytes);
}

QString CipherBase::DecryptString(const QString& Text, const QString& Key, bool IsTextIn64) {
    clearError();
    QByteArray bytes;
    if (!IsTextIn64) {
        bytes = cipher::toAnsi(Text);
    } else if (!Text.isEmpty()) {
        bytes = DecodeArray64(Text);
        if (failed()) return QString();
    }
    DecryptByte(bytes, Key);  // on failure the error stays set for the caller
    return cipher::fromAnsi(bytes);
}

bool CipherBase::readInput(const QString& InFile, const QString& OutFile, bool Overwrite,
                           QByteArray& data) {
    const QFileInfo in(InFile);
    if (!in.isFile() || in.size() == 0) return fail(QStringLiteral("Input file missing or empty"));
    // The output is checked before the input is read, so a refused call reads nothing.
    if (QFileInfo::exists(OutFile) && !Overwrite)
        return fail(QStringLiteral("Output file exists"));
    QFile f(InFile);
    if (!f.open(QIODevice::ReadOnly)) return fail(f.errorString());
    data = f.readAll();
    if (f.error() != QFileDevice::NoError) return fail(f.errorString());
    return true;
}

bool CipherBase::writeOutput(const QString& OutFile, const QByteArray& data) {
    // QSaveFile writes a temporary file and replaces OutFile only on commit(), so a failed write
    // leaves an existing file as it was.
    QSaveFile f(OutFile);
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size() || !f.commit())
        return fail(f.errorString());
    return true;
}

bool CipherBase::EncryptFile(const QString& InFile, const QString& OutFile, bool Overwrite,
                             const QString& Key, bool OutputIn64) {
    clearError();
    QByteArray data;
    if (!readInput(InFile, OutFile, Overwrite, data) || !EncryptByte(data, Key)) return false;
    // Base64 characters are all ASCII, so toAnsi keeps them byte for byte.
    if (OutputIn64) data = cipher::toAnsi(EncodeArray64(data));
    return writeOutput(OutFile, data);
}

bool CipherBase::DecryptFile(const QString& InFile, const QString& OutFile, bool Overwrite,
                             const QString& Key, bool IsFileIn64) {
    clearError();
    QByteArray data;
    if (!readInput(InFile, OutFile, Overwrite, data)) return false;
    if (IsFileIn64) {
        // fromAnsi gives one character per byte, so the decoder sees each file byte as its own
        // value.
        data = DecodeArray64(cipher::fromAnsi(data));
        if (failed()) return false;
    }
    if (!DecryptByte(data, Key)) return false;
    return writeOutput(OutFile, data);
}

void CipherBase::ProgressCounter::step(qsizetype k) {
    // threshold_ starts at 0, so the first step always raises 0.
    if (k < threshold_) return;
    // With n = 200, step(0) raises 0 and sets the threshold to round(0.01*200+1) = 3. Then step(3)
    // raises 3*100/200 = 1 and sets the threshold to 5.
    const auto p = qint32(k * 100 / n_);
    raise(p);
    // The next whole percent, rounded to the nearest unit (halves to even).
    threshold_ = qsizetype(std::nearbyint((p + 1) / 100.0 * double(n_) + 1));
}

void CipherBase::ProgressCounter::raise(qint32 percent) {
    // Nothing is raised when no handler is set. The handler takes its percent by reference, so a
    // named copy is passed.
    if (owner_.Progress) owner_.Progress(percent);
}

}  // namespace cipher
