/*
 * Checks the password cipher layer from three sides: the Windows-1252 code page, the DES and RC4
 * cores with their Base64 text form, and the stored password form built on them. The
 * anonymous-namespace helpers take frames apart and build them with the bare CBC routine and Qt's
 * Base64, so each expectation is checked against the layout itself and not only by a round trip
 * through the class under test. The later tests run the classes through files, the cipher
 * command-line tool and the password loader script, which writes to a test database. The DES and
 * RC4 classes are driven through the shared CipherBase interface wherever both must behave alike.
 */
#include "cipher/DesCore.h"
#include "cipher/clsDES.h"
#include "cipher/clsRC4.h"
#include "cipher/Ansi1252.h"
#include "support/DbFixture.h"

#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace cipher;

namespace {

// Fourteen characters, so only its first eight bytes reach the DES key and no zero fill applies;
// the OpenSSL test relies on this when it passes left(8) as the key.
const QString kKey = QStringLiteral("KAVRO-DEMO-KEY");

// Reads 16 hex digits as one 64-bit block, using the same byte order that des::loadBlock gives the
// ciphers.
quint64 blockOf(const char* hex) { return des::loadBlock(QByteArray::fromHex(hex).constData()); }

// The DES key of the first 8 bytes of a text (zero-filled), as the stored form defines it.
des::Subkeys scheduleOf(const QByteArray& keyBytes) {
    // Keys longer than 8 bytes are cut and shorter ones are padded with zero bytes. For example,
    // "abc" becomes 61 62 63 followed by five zero bytes, which is the schedule the stored form
    // must also use for that key.
    QByteArray k = keyBytes.left(8);
    k.append(QByteArray(8 - k.size(), '\0'));
    return des::keySchedule(des::loadBlock(k.constData()));
}

// Returns the values in turn, starting again after the last. The counter sits behind a shared_ptr,
// so every copy of the returned std::function moves through the same sequence instead of each copy
// restarting at the first value.
clsDES::RandomSource fixedRandom(std::vector<quint32> values) {
    auto next = std::make_shared<size_t>(0);
    return [values, next] { return values[(*next)++ % values.size()]; };
}

// The frame inside a stored text, read with Qt's own Base64 decoder and the bare CBC routine.
QByteArray frameOf(const QString& stored, const QString& key) {
    // The stored text may contain CR LF breaks. Qt's decoder skips them, so the frame needs no
    // unwrapping first.
    QByteArray bytes = QByteArray::fromBase64(stored.toLatin1());
    // The IV is zero. Any frame the class writes must decrypt correctly under this schedule and a
    // zero IV.
    des::cbcDecrypt(bytes, scheduleOf(cipher::toAnsi(key)), 0);
    return bytes;
}

// The stored text of a hand-made frame.
QString storedOf(QByteArray frame, const QString& key) {
    // Qt's toBase64 writes a single line. The hand-made frames here are short, so the stored text
    // needs no 76-character breaks.
    des::cbcEncrypt(frame, scheduleOf(cipher::toAnsi(key)), 0);
    return QString::fromLatin1(frame.toBase64());
}

// The frame's header fields are little-endian 32-bit values at offsets 0, 4 and 8.
quint32 le32(const QByteArray& b, int offset) { return qFromLittleEndian<quint32>(b.constData() + offset); }

// The pattern is 15 characters, and every one has a single-byte Windows-1252 form, including ñ. So
// n characters always give n bytes, and the frame size depends only on n.
QString passwordOfLength(int n) {
    const QString pattern = QStringLiteral("Contraseña-123 ");
    QString s;
    for (int i = 0; i < n; ++i) s.append(pattern.at(i % pattern.size()));
    return s;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Windows-1252

TEST(Ansi1252, MapsCharactersAndBytesBothWays) {
    // The five C1 code points 0x81, 0x8D, 0x8F, 0x90 and 0x9D map to the bytes of the same value
    // in both directions. Any other character in the range 0x80 to 0x9F is expected to map through
    // the code page's table.
    const struct { char16_t ch; quint8 byte; } cases[] = {
        {u'A', 0x41},   {0x20AC, 0x80}, {0x0081, 0x81}, {0x008D, 0x8D}, {0x008F, 0x8F},
        {0x0090, 0x90}, {0x009D, 0x9D}, {0x2122, 0x99}, {0x0178, 0x9F}, {0x00A0, 0xA0},
        {u'ñ', 241},    {0x00FF, 0xFF}, {0x0000, 0x00},
    };
    for (const auto& c : cases) {
        const QString text(QChar(c.ch));
        EXPECT_EQ(cipher::toAnsi(text), QByteArray(1, char(c.byte))) << int(c.ch);
        EXPECT_EQ(cipher::fromAnsi(QByteArray(1, char(c.byte))), text) << int(c.byte);
    }
    // All 256 byte values must survive the trip to text and back. The table therefore has no gaps
    // and no two bytes map to the same character.
    QByteArray all(256, '\0');
    for (int i = 0; i < 256; ++i) all[i] = char(i);
    // Counting the units: 'a' stays, Ā gives one '?', the emoji is a surrogate pair and gives two,
    // and € gives 0x80. That makes five bytes in total.
    EXPECT_EQ(cipher::toAnsi(cipher::fromAnsi(all)), all);
    // A character outside the code page becomes '?', one byte per UTF-16 unit.
    EXPECT_EQ(cipher::toAnsi(QString::fromUtf8("aĀ\xF0\x9F\x98\x80€")), QByteArray("a???\x80"));
}

// The cases check the full punctuation row of the code page, the five undefined bytes that are
// still accepted, and characters that have no byte, such as U+0080, U+008E, Polish letters, Greek
// letters and an emoji.
TEST(Ansi1252, TellsWhetherATextCanBeStored) {
    const struct { const char* utf8; bool ok; } cases[] = {
        {"", true},          {"Señor López", true}, {"€‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ", true},
        {"\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D", true},  // the five bytes Windows leaves undefined
        {"\xC2\x80", false},  // U+0080 has no byte (0x80 is the euro sign)
        {"\xC2\x8E", false}, {"Łódź", false}, {"Ω", false}, {"ab\xF0\x9F\x98\x80", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cipher::isAnsiRepresentable(QString::fromUtf8(c.utf8)), c.ok) << c.utf8;
}

// ---------------------------------------------------------------------------------------------
// DES, RC4

TEST(DesCore, PublishedKnownAnswers) {
    // Single-block known answers check the key schedule and both block directions against each
    // other.
    const auto k1 = des::keySchedule(blockOf("133457799BBCDFF1"));
    EXPECT_EQ(des::encryptBlock(blockOf("0123456789ABCDEF"), k1), blockOf("85E813540F0AB405"));
    EXPECT_EQ(des::decryptBlock(blockOf("85E813540F0AB405"), k1), blockOf("0123456789ABCDEF"));

    const auto k2 = des::keySchedule(blockOf("0123456789ABCDEF"));
    const QByteArray plain("Now is the time for all ");
    const QByteArray cipherText =
        QByteArray::fromHex("E5C7CDDE872BF27C43E934008C389C0F683788499A7C05F6");
    // Three 8-byte blocks are enciphered in place with a non-zero IV. The output must match the
    // chained ciphertext exactly, and deciphering must restore the plaintext.
    QByteArray data = plain;
    des::cbcEncrypt(data, k2, blockOf("1234567890ABCDEF"));
    EXPECT_EQ(data.toHex(), cipherText.toHex());
    des::cbcDecrypt(data, k2, blockOf("1234567890ABCDEF"));
    EXPECT_EQ(data, plain);

    // Rivest's chained test: sixteen keys and blocks, each the previous result, exercise the
    // tables far more widely than single vectors.
    quint64 x = blockOf("9474B8E8C73BCA7D");
    // Each round schedules the current block as the key. Even rounds encrypt and odd rounds
    // decrypt, so after 16 rounds x must equal the expected block.
    for (int i = 0; i < 16; ++i) {
        const auto k = des::keySchedule(x);
        x = i % 2 == 0 ? des::encryptBlock(x, k) : des::decryptBlock(x, k);
    }
    EXPECT_EQ(x, blockOf("1B1A2DDB4C642438"));
}

// Each case checks one key, a plaintext and the expected ciphertext as uppercase hex.
TEST(Rc4, PublishedKnownAnswersAndRestartedKeyStream) {
    const struct { const char* key; const char* plain; const char* cipherHex; } cases[] = {
        {"Key", "Plaintext", "BBF316E8D940AF0AD3"},
        {"Wiki", "pedia", "1021BF0420"},
        {"Secret", "Attack at dawn", "459448701A190F4FA514250A38D4"},
    };
    for (const auto& c : cases) {
        clsRC4 rc4;
        QByteArray data(c.plain);
        // The key given here stays with the object, and the later calls in this iteration give
        // none.
        ASSERT_TRUE(rc4.EncryptByte(data, QString::fromLatin1(c.key)));
        EXPECT_EQ(data.toHex().toUpper(), QByteArray(c.cipherHex)) << c.key;
        // Every call starts the key stream again: the same call gives the same bytes, and
        // deciphering is the same operation.
        QByteArray again(c.plain);
        rc4.EncryptByte(again);
        EXPECT_EQ(again, data);
        rc4.DecryptByte(data);
        EXPECT_EQ(data, QByteArray(c.plain));
        const QString text = QString::fromLatin1(c.plain);
        // With the Base64 flag set, the text must round-trip. With the flag cleared, the result is
        // the raw cipher bytes read as Windows-1252 characters.
        EXPECT_EQ(rc4.DecryptString(rc4.EncryptString(text, QString(), true), QString(), true), text);
        EXPECT_EQ(rc4.EncryptString(text, QString(), false),
                  cipher::fromAnsi(QByteArray::fromHex(c.cipherHex)));
    }
}

// ---------------------------------------------------------------------------------------------
// Base64 text form

TEST(Base64, EncoderLineLayout) {
    // Each case gives an input size, the expected line lengths, and whether the text ends with a
    // CR LF. For example, 58 bytes give 80 characters, laid out as 76 and 4. A single full line
    // (57 bytes) has no trailing CR LF, while two or four full lines (114 or 228 bytes) do.
    const struct { int bytes; std::vector<int> lines; bool endsWithCrLf; } cases[] = {
        {0, {0}, false},        {1, {4}, false},         {57, {76}, false},
        {58, {76, 4}, false},   {114, {76, 76}, true},   {115, {76, 76, 4}, false},
        {228, {76, 76, 76, 76}, true},
    };
    clsDES des;
    for (const auto& c : cases) {
        QByteArray in(c.bytes, '\0');
        // A varied byte pattern makes every Base64 character position carry different values.
        for (int i = 0; i < c.bytes; ++i) in[i] = char(i * 37 + 11);
        const QString text = des.EncodeArray64(in);
        QStringList lines = text.split(QStringLiteral("\r\n"));
        EXPECT_EQ(text.endsWith(QStringLiteral("\r\n")), c.endsWithCrLf) << c.bytes;
        if (c.endsWithCrLf) lines.removeLast();
        std::vector<int> lengths;
        for (const QString& l : lines) lengths.push_back(int(l.size()));
        EXPECT_EQ(lengths, c.lines) << c.bytes;
        // Once the breaks are removed, the text must equal Qt's encoding, and the lenient decoder
        // must read the broken text back to the same bytes.
        EXPECT_EQ(lines.join(QString()).toLatin1(), in.toBase64()) << c.bytes;
        EXPECT_EQ(des.DecodeArray64(text), in) << c.bytes;
    }
    EXPECT_EQ(des.EncodeArray64("Man"), "TWFu");
    EXPECT_EQ(des.EncodeArray64("Ma"), "TWE=");
    EXPECT_EQ(des.Encode64(QStringLiteral("ñ")), "8Q==");  // byte 241
    EXPECT_EQ(des.Decode64(QStringLiteral("8Q==")), QStringLiteral("ñ"));
    EXPECT_EQ(des.Encode64(QString()), QString());
    EXPECT_EQ(des.Decode64(QString()), QString());
    // None of the calls above sets the error state, including the empty-text cases.
    EXPECT_FALSE(des.failed());
}

// Each case pairs an input text with the bytes it should decode to, written as hex.
TEST(Base64, LenientDecoder) {
    const struct { QString text; const char* hex; } cases[] = {
        {"TQ", "4d"},
        {"TQ==", "4d"},
        {"T=Q=", "4d"},                // "=" is dropped wherever it stands
        {"TQ\r\n", "4d"},              // CR LF pairs are dropped
        {"TWFu\r\nTWFu", "4d616e4d616e"},
        {"TQ\n", "4d00"},              // a lone LF counts as "A"
        {"TQ\r", "4d00"},
        {"T!Q", "4c04"},               // so does any other foreign character
        {QString(QChar(0x0154)) + "Q", "4d"},  // above U+00FF: by the low byte (0x54 "T")
        {"TWFuT", "4d616e00"},         // one value left over gives a zero byte
        {"T", "00"},
    };
    clsRC4 rc4;
    for (const auto& c : cases) {
        EXPECT_EQ(rc4.DecodeArray64(c.text).toHex(), QByteArray(c.hex)) << qPrintable(c.text);
        EXPECT_FALSE(rc4.failed());
    }
    // Input that is empty, or that holds only '=' and CR LF, decodes to no bytes and sets the
    // empty-Base64 error, so that case can be told apart from decoding a real zero byte.
    for (const QString bad : {"====", "\r\n=", ""}) {
        EXPECT_TRUE(rc4.DecodeArray64(bad).isEmpty());
        EXPECT_EQ(rc4.errorText(), kEmptyBase64Error);
        EXPECT_EQ(rc4.Decode64(bad), QString());
    }
}

// ---------------------------------------------------------------------------------------------
// Stored password form

TEST(StoredPassword, FrameSizeLineLayoutAndRoundTrip) {
    // The frame is 12 header bytes plus the password bytes, rounded up to a multiple of 8, with 16
    // bytes at minimum. For example, length 45 gives 57, which rounds up to 64 bytes. That is 88
    // Base64 characters, laid out as lines of 76 and 12. Length 0 still gives 16 bytes.
    const struct { int length; int frame; std::vector<int> lines; bool endsWithCrLf; } cases[] = {
        {0, 16, {24}, false},        {4, 16, {24}, false},       {5, 24, {32}, false},
        {44, 56, {76}, false},       {45, 64, {76, 12}, false},  {93, 112, {76, 76}, true},
        {100, 112, {76, 76}, true},  {101, 120, {76, 76, 8}, false},
    };
    for (const auto& c : cases) {
        clsDES des;
        // The first value goes to bytes 0 to 3 and the second to bytes 4 to 7. Neither value has
        // its top bit set, so both are stored unchanged.
        des.setRandomSource(fixedRandom({0x01020304, 0x7FFFFFFF}));
        const QString password = passwordOfLength(c.length);
        const QString stored = des.EncryptString(password, kKey, true);
        ASSERT_FALSE(des.failed());

        QStringList lines = stored.split(QStringLiteral("\r\n"));
        EXPECT_EQ(stored.endsWith(QStringLiteral("\r\n")), c.endsWithCrLf) << c.length;
        if (c.endsWithCrLf) lines.removeLast();
        std::vector<int> lengths;
        for (const QString& l : lines) lengths.push_back(int(l.size()));
        EXPECT_EQ(lengths, c.lines) << c.length;

        const QByteArray frame = frameOf(stored, kKey);
        ASSERT_EQ(frame.size(), c.frame) << c.length;
        EXPECT_EQ(le32(frame, 0), 0x01020304u);
        EXPECT_EQ(le32(frame, 4), 0x7FFFFFFFu);
        EXPECT_EQ(le32(frame, 8), quint32(c.length));
        EXPECT_EQ(frame.mid(12, c.length), cipher::toAnsi(password));
        // Everything after the password is zero bytes up to the end of the frame.
        EXPECT_EQ(frame.mid(12 + c.length), QByteArray(c.frame - 12 - c.length, '\0'));

        // A second object keyed once with Key() reads the text back when the decrypt call passes
        // an empty key.
        clsDES reader;
        reader.Key(kKey);
        EXPECT_EQ(reader.DecryptString(stored, QString(), true), password) << c.length;
        EXPECT_FALSE(reader.failed());
    }
}

// Each case fixes the two random values, so the frame is fully determined and the stored text must
// match character for character.
TEST(StoredPassword, MatchesTextsMadeByAnOutsideImplementation) {
    // Frames enciphered by OpenSSL (des-cbc, zero IV, no padding) and encoded by coreutils.
    const struct { QString password; quint32 r1, r2; QString stored; } cases[] = {
        // The random source's top bit is dropped: 0xFFFFFFFF is written as 0x7FFFFFFF.
        {QStringLiteral("Contraseña1"), 0x12345678, 0xFFFFFFFF,
         "mJS9sDA2plvR9mrOLS7XXweV8gbMvVV1"},
        {QStringLiteral("0123456789").repeated(6), 1, 2,
         "op7RQAfoeQamgvL6G4qhF+pR333VCwEy2AogbQLQyiZdCnJx10w8jYkATsMEGvhlHTn/TcSXrtPx\r\n"
         "yVrug84FhOLpTcCp/E/7"},
    };
    // The 60-character case gives a 72-byte frame, which is 96 Base64 characters: one line of 76
    // and a second of 20 with no trailing CR LF.
    for (const auto& c : cases) {
        clsDES des;
        des.setRandomSource(fixedRandom({c.r1, c.r2}));
        EXPECT_EQ(des.EncryptString(c.password, kKey, true), c.stored);
        des.Key(kKey);
        EXPECT_EQ(des.DecryptString(c.stored, QString(), true), c.password);
    }
}

// The default random source is used here. Each pair of random words must fit in 31 bits, and
// twenty encryptions of the same password must give twenty different texts.
TEST(StoredPassword, EveryTextIsDifferentAndReadsBack) {
    clsDES des;
    QSet<QString> seen;
    for (int i = 0; i < 20; ++i) {
        const QString stored = des.EncryptString(QStringLiteral("1234"), kKey, true);
        seen.insert(stored);
        const QByteArray frame = frameOf(stored, kKey);
        EXPECT_LT(le32(frame, 0), 0x80000000u);
        EXPECT_LT(le32(frame, 4), 0x80000000u);
        // The object keeps the key given to EncryptString, so decrypting with an empty key still
        // works.
        EXPECT_EQ(des.DecryptString(stored, QString(), true), QStringLiteral("1234"));
    }
    EXPECT_EQ(seen.size(), 20);
}

// The random source is fixed, so two stored texts are equal exactly when their DES keys are equal.
TEST(StoredPassword, KeyTextBecomesEightBytes) {
    const auto storedWith = [](const QString& key) {
        clsDES des;
        des.setRandomSource(fixedRandom({7, 9}));
        return des.EncryptString(QStringLiteral("clave"), key, true);
    };
    // Only the first 8 characters count.
    EXPECT_EQ(storedWith(QStringLiteral("ABCDEFGHIJK")), storedWith(QStringLiteral("ABCDEFGH")));
    // Changing the eighth character changes the text, so all eight characters count.
    EXPECT_NE(storedWith(QStringLiteral("ABCDEFGH")), storedWith(QStringLiteral("ABCDEFGX")));
    // A short key is zero-filled; key characters go through the code page ("ñ" is 0xF1).
    EXPECT_EQ(le32(frameOf(storedWith(QStringLiteral("abc")), "abc"), 8), 5u);
    {
        // The key is read by hand as the bytes 61 F1, zero-filled to 8. The password can only
        // appear at offset 12 if the class encoded ñ through the code page in the same way.
        QByteArray frame = QByteArray::fromBase64(storedWith(QStringLiteral("añ")).toLatin1());
        des::cbcDecrypt(frame, scheduleOf(QByteArray::fromHex("61F1")), 0);
        EXPECT_EQ(frame.mid(12, 5), "clave");
    }
    // A key set once serves the calls that pass an empty key.
    clsDES keyed;
    keyed.setRandomSource(fixedRandom({7, 9}));
    keyed.Key(QStringLiteral("ABCDEFGH"));
    // Setting the same key again leaves the result as it was after the first call.
    keyed.Key(QStringLiteral("ABCDEFGH"));
    EXPECT_EQ(keyed.EncryptString(QStringLiteral("clave"), QString(), true),
              storedWith(QStringLiteral("ABCDEFGH")));
}

TEST(StoredPassword, PasswordBytesAreWindows1252) {
    // Two characters become two bytes, 241 and 0x80, and the length field counts those bytes.
    clsDES des;
    const QString stored = des.EncryptString(QStringLiteral("ñ€"), kKey, true);
    const QByteArray frame = frameOf(stored, kKey);
    EXPECT_EQ(le32(frame, 8), 2u);  // L counts bytes
    EXPECT_EQ(quint8(frame.at(12)), 241);
    EXPECT_EQ(quint8(frame.at(13)), 0x80);
    EXPECT_EQ(des.DecryptString(stored, kKey, true), QStringLiteral("ñ€"));
}

// The test text is made with a properly keyed object, so that an unkeyed decrypt is shown to fail
// on the key and not on the text.
TEST(StoredPassword, NoKeyIsRefused) {
    clsDES keyedElsewhere;
    const QString stored = keyedElsewhere.EncryptString(QStringLiteral("1234"), kKey, true);
    QTemporaryDir dir;
    const QString in = dir.filePath("in"), out = dir.filePath("out");
    {
        QFile f(in);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("data");
    }

    // Both classes must report the same no-key error through the base interface.
    const auto expectRefused = [](CipherBase& c) {
        EXPECT_TRUE(c.failed());
        EXPECT_EQ(c.errorText(), kNoKeyError);
    };
    // Kind 0 tests DES and kind 1 tests RC4. Everything after this point calls only through
    // CipherBase.
    for (int kind = 0; kind < 2; ++kind) {
        std::unique_ptr<CipherBase> c;
        if (kind == 0) c = std::make_unique<clsDES>();
        else c = std::make_unique<clsRC4>();
        SCOPED_TRACE(kind == 0 ? "DES" : "RC4");

        // Never keyed.
        EXPECT_EQ(c->EncryptString(QStringLiteral("1234"), QString(), true), QString());
        expectRefused(*c);
        QByteArray bytes("1234");
        // On refusal the buffer is left untouched; the bytes are not enciphered under some default
        // key.
        EXPECT_FALSE(c->EncryptByte(bytes));
        EXPECT_EQ(bytes, QByteArray("1234"));
        expectRefused(*c);
        c->Key(QString());
        expectRefused(*c);
        EXPECT_NE(c->DecryptString(stored, QString(), true), QStringLiteral("1234"));
        expectRefused(*c);
        // The refusal comes before the output file is opened, so no file is left at `out`.
        EXPECT_FALSE(c->EncryptFile(in, out, true));
        expectRefused(*c);
        EXPECT_FALSE(QFile::exists(out));

        // An empty key replaces a good one: the object is left without a key, not with the old
        // one nor with an all-zero key.
        c->Key(kKey);
        EXPECT_FALSE(c->failed());
        c->Key(QString());
        expectRefused(*c);
        EXPECT_NE(c->DecryptString(stored, QString(), true), QStringLiteral("1234"));
        expectRefused(*c);
    }
}

TEST(StoredPassword, BadCipherTextsFailWithinBounds) {
    // Builds a frame of 'x' bytes with the given size and a chosen signed value in the length
    // field at offset 8.
    const auto frame = [](qint32 length, int size) {
        QByteArray f(size, 'x');
        qToLittleEndian<qint32>(length, f.data() + 8);
        return f;
    };
    clsDES maker;
    maker.setRandomSource(fixedRandom({5, 6}));
    // The password is 11 bytes, so the frame is 12 + 11 = 23, which rounds up to 24 bytes. The
    // cut() helper re-encodes a prefix of it.
    const QString good = maker.EncryptString(QStringLiteral("Contraseña1"), kKey, true);  // 24 bytes
    const QByteArray goodBytes = QByteArray::fromBase64(good.toLatin1());
    const auto cut = [&](int n) { return QString::fromLatin1(goodBytes.left(n).toBase64()); };

    // Frames of 'x' bytes with a chosen length field; the valid ones give L bytes of 'x'.
    const struct { const char* what; QString stored; const char* error; const char* password; } cases[] = {
        {"empty text", QString(), kBadFrameError, nullptr},
        {"Base64 of nothing", "==", kEmptyBase64Error, nullptr},
        {"7 bytes", cut(7), kBadFrameError, nullptr},
        {"8 bytes", cut(8), kBadFrameError, nullptr},
        {"20 bytes", cut(20), kBadFrameError, nullptr},
        {"23 bytes", cut(23), kBadFrameError, nullptr},
        {"length -1", storedOf(frame(-1, 16), kKey), kBadFrameError, nullptr},
        {"length min", storedOf(frame(INT32_MIN, 16), kKey), kBadFrameError, nullptr},
        {"length max", storedOf(frame(INT32_MAX, 16), kKey), kBadFrameError, nullptr},
        {"11 beyond", storedOf(frame(5, 16), kKey), kBadFrameError, nullptr},
        {"20 beyond", storedOf(frame(4, 24), kKey), kBadFrameError, nullptr},
        {"12 beyond", storedOf(frame(4, 16), kKey), "", "xxxx"},
        {"19 beyond", storedOf(frame(5, 24), kKey), "", "xxxxx"},
    };
    // A frame is accepted only when its size minus the length field is between 12 and 19, so it is
    // the smallest multiple of 8 that holds 12 + L. Length 4 in 24 bytes fails because 16 bytes
    // would have held it. Length 5 in 24 bytes passes even though the fill is 'x' and not zero, so
    // the fill bytes are not checked. An empty stored text gives the bad-frame error, not the
    // empty-Base64 error.
    for (const auto& c : cases) {
        clsDES des;
        des.Key(kKey);
        const QString result = des.DecryptString(c.stored, QString(), true);
        EXPECT_EQ(des.failed(), c.password == nullptr) << c.what;
        EXPECT_EQ(des.errorText(), QString::fromLatin1(c.error)) << c.what;
        if (c.password) {
            EXPECT_EQ(result, QString::fromLatin1(c.password)) << c.what;
        }
    }

    // A wrong key: no error escapes, the text is the whole deciphered frame, never the password.
    clsDES wrong;
    // The wrong key's frame fails the length check. The result still carries all 24 deciphered
    // bytes as 24 characters, not an empty text.
    const QString result = wrong.DecryptString(good, QStringLiteral("OTRA-LLAVE"), true);
    EXPECT_TRUE(wrong.failed());
    EXPECT_EQ(result.size(), 24);
}

// The callback takes its percent by reference. Each call appends the value, so the order and
// repeats can be checked.
TEST(StoredPassword, ProgressReportsWholePercents) {
    std::vector<qint32> seen;
    const auto record = [&](qint32& p) { seen.push_back(p); };

    clsDES des;
    des.Progress = record;
    // The frame has two 8-byte blocks, so progress is reported as 0, then 50 after the first
    // block, then 100 at the end.
    const QString stored = des.EncryptString(QString(), kKey, true);  // one 16-byte frame
    EXPECT_EQ(seen, (std::vector<qint32>{0, 50, 100}));
    seen.clear();
    des.DecryptString(stored, QString(), true);
    EXPECT_EQ(seen, (std::vector<qint32>{0, 50, 100}));
    seen.clear();
    // With the wrong key, both blocks are deciphered, so 0 and 50 still appear. The frame check
    // fails before the final 100 is reported.
    des.DecryptString(stored, QStringLiteral("OTRA-LLAVE"), true);  // bad frame: no 100
    EXPECT_EQ(seen, (std::vector<qint32>{0, 50}));

    clsRC4 rc4;
    rc4.Progress = record;
    rc4.Key(kKey);
    const struct { int n; std::vector<qint32> expected; } cases[] = {
        {0, {100}},
        {10, {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}},
    };
    // An empty array reports only 100. Ten bytes report one step for each byte.
    for (const auto& c : cases) {
        seen.clear();
        QByteArray data(c.n, 'a');
        rc4.EncryptByte(data);
        EXPECT_EQ(seen, c.expected) << c.n;
    }
    // Long arrays: each percent at most once, in order, from 0 to 100.
    for (int n : {999, 1000, 12345}) {
        seen.clear();
        QByteArray data(n, 'a');
        rc4.EncryptByte(data);
        ASSERT_GE(seen.size(), 2u);
        EXPECT_EQ(seen.front(), 0);
        EXPECT_EQ(seen.back(), 100);
        for (size_t i = 1; i < seen.size(); ++i) EXPECT_LT(seen[i - 1], seen[i]) << n;
    }
}

// A 300-character password makes a 312-byte frame, which covers many CBC blocks and line breaks.
// An outside DES-CBC with a zero IV and no padding must read the same bytes.
TEST(StoredPassword, OpenSslReadsTheSameFrame) {
    clsDES des;
    const QString password = passwordOfLength(300);
    const QString stored = des.EncryptString(password, kKey, true);
    QProcess openssl;
    // The key is the hex of the first 8 code-page bytes of kKey. DES is loaded through OpenSSL's
    // legacy provider, and the test is skipped where the tool or its DES is missing.
    openssl.start("openssl", {"enc", "-d", "-des-cbc", "-nopad", "-K",
                              QString::fromLatin1(cipher::toAnsi(kKey).left(8).toHex()), "-iv",
                              "0000000000000000", "-provider", "legacy", "-provider", "default"});
    if (!openssl.waitForStarted(5000)) GTEST_SKIP() << "openssl is not available";
    openssl.write(QByteArray::fromBase64(stored.toLatin1()));
    openssl.closeWriteChannel();
    if (!openssl.waitForFinished(10000) || openssl.exitCode() != 0)
        GTEST_SKIP() << "openssl has no DES here";
    const QByteArray frame = openssl.readAllStandardOutput();
    EXPECT_EQ(frame, frameOf(stored, kKey));
    EXPECT_EQ(le32(frame, 8), 300u);
    EXPECT_EQ(frame.mid(12, 300), cipher::toAnsi(password));
}

// ---------------------------------------------------------------------------------------------
// Files

TEST(CipherFiles, RoundTripsAndRefusals) {
    QTemporaryDir dir;
    const auto path = [&](const char* name) { return dir.filePath(QString::fromLatin1(name)); };
    const auto write = [](const QString& p, const QByteArray& data) {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    };
    const auto read = [](const QString& p) {
        QFile f(p);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    };
    // 5000 bytes following the i*7 pattern. The size is a multiple of 8, so DES needs no fill to
    // cover it exactly.
    QByteArray content(5000, '\0');
    for (int i = 0; i < content.size(); ++i) content[i] = char(i * 7);
    write(path("plain"), content);
    write(path("empty"), QByteArray());

    for (int kind = 0; kind < 2; ++kind) {
        std::unique_ptr<CipherBase> c;
        if (kind == 0) c = std::make_unique<clsDES>();
        else c = std::make_unique<clsRC4>();
        SCOPED_TRACE(kind == 0 ? "DES" : "RC4");
        for (bool in64 : {false, true}) {
            // Each class seals and opens the file both as raw bytes and as Base64 text. In Base64
            // mode, the sealed file's first line break comes after 76 characters.
            ASSERT_TRUE(c->EncryptFile(path("plain"), path("sealed"), true, kKey, in64));
            if (in64) {
                EXPECT_EQ(read(path("sealed")).mid(76, 2), "\r\n");
            }
            ASSERT_TRUE(c->DecryptFile(path("sealed"), path("opened"), true, kKey, in64));
            EXPECT_EQ(read(path("opened")), content);
        }
        // An existing output file stays unless Overwrite is given.
        write(path("keep"), "keep");
        EXPECT_FALSE(c->EncryptFile(path("plain"), path("keep"), false, kKey));
        EXPECT_EQ(read(path("keep")), "keep");
        EXPECT_TRUE(c->EncryptFile(path("plain"), path("keep"), true, kKey));
        EXPECT_NE(read(path("keep")), "keep");
        // A missing or empty input file.
        EXPECT_FALSE(c->EncryptFile(path("none"), path("out"), true, kKey));
        EXPECT_FALSE(c->DecryptFile(path("empty"), path("out"), true, kKey));
        EXPECT_FALSE(QFile::exists(path("out")));
    }
    // A file that is not a DES frame is refused, and nothing is written.
    clsDES des;
    write(path("keep"), "keep");
    // The plain file is a whole number of 8-byte blocks, so its size alone does not rule it out;
    // the content is what fails the frame check. The existing output must stay as it was.
    EXPECT_FALSE(des.DecryptFile(path("plain"), path("keep"), true, kKey));
    EXPECT_EQ(read(path("keep")), "keep");
}

// ---------------------------------------------------------------------------------------------
// Command-line helper

TEST(CipherTool, StoredFormThroughStdin) {
    // Runs the tool with the mode as its only argument and feeds it the given input. It returns
    // the tool's standard output and stores the exit code through the pointer.
    const auto run = [](const QString& mode, const QByteArray& input, int* code) {
        QProcess p;
        p.start(QStringLiteral(KAVRO_CIPHER_TOOL), {mode});
        p.write(input);
        p.closeWriteChannel();
        EXPECT_TRUE(p.waitForFinished(10000));
        *code = p.exitCode();
        return p.readAllStandardOutput();
    };
    int code = -1;
    // The key is the first line of input and the password is the second. Standard output is the
    // stored text.
    const QByteArray stored = run("encrypt", "KAVRO-DEMO-KEY\nSeñor 1\n", &code);
    EXPECT_EQ(code, 0);
    clsDES des;
    EXPECT_EQ(des.DecryptString(QString::fromLatin1(stored), kKey, true), QStringLiteral("Señor 1"));
    // A CR LF after the key line is accepted, and the decrypt output is the bare password with no
    // line end added.
    EXPECT_EQ(run("decrypt", "KAVRO-DEMO-KEY\r\n" + stored + "\n", &code), "Señor 1");
    EXPECT_EQ(code, 0);

    // A 100-character password gives a 112-byte frame, which is 152 characters in two full lines.
    // The layout tests above expect such a text to end with CR LF.
    const QByteArray longStored = run("encrypt", "K\n" + QByteArray(100, 'p'), &code);
    EXPECT_TRUE(longStored.endsWith("\r\n"));  // exactly the stored text, nothing added
    EXPECT_EQ(run("decrypt", "K\n" + longStored, &code), QByteArray(100, 'p'));

    const struct { const char* mode; QByteArray input; } refused[] = {
        {"encrypt", "\nSeñor 1\n"},                         // empty key
        {"encrypt", "KAVRO-DEMO-KEY\n\n"},                  // empty password
        {"encrypt", "KAVRO-DEMO-KEY\n\r\n"},
        {"encrypt", "KAVRO-DEMO-KEY\n"},
        {"encrypt", "KAVRO-DEMO-KEY\nŁukasz\n"},            // not storable
        {"decrypt", "OTRA-LLAVE\n" + stored},               // wrong key
        {"decrypt", "KAVRO-DEMO-KEY\n"},                    // no stored text
        {"sign", "KAVRO-DEMO-KEY\nx\n"},
    };
    // Each refused input, including an unknown mode, must produce nothing on standard output and a
    // non-zero exit code.
    for (const auto& r : refused) {
        EXPECT_EQ(run(r.mode, r.input, &code), QByteArray()) << r.input.constData();
        EXPECT_NE(code, 0) << r.input.constData();
    }
}

// ---------------------------------------------------------------------------------------------
// Password loader (scripts/dbpasswords): the tool's stored form reaches the database whole.

class DemoPasswordsTest : public testsupport::DbTest {
protected:
    // Writes an ini file that holds the cipher key and a user/password list for the loader script,
    // then runs the script against the test database. The cipher tool is passed to it through
    // KAVRO_CIPHER. It returns the exit code and, on request, the standard error text.
    int load(const QByteArray& list, QString* errors = nullptr) {
        QFile ini(dir.filePath("kavro.ini"));
        EXPECT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Keys]\r\nLlaveCifrado=CLAVE-DEMO\r\n");
        ini.close();
        QFile f(dir.filePath("passwords.txt"));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(list);
        f.close();
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("KAVRO_CIPHER", KAVRO_CIPHER_TOOL);
        p.setProcessEnvironment(env);
        p.start("bash", {KAVRO_SOURCE_DIR "/scripts/dbpasswords", dbName(), dir.filePath("kavro.ini"),
                         dir.filePath("passwords.txt")});
        EXPECT_TRUE(p.waitForFinished(30000));
        if (errors) *errors = QString::fromLocal8Bit(p.readAllStandardError());
        return p.exitCode();
    }
    // Reads back the stored password column for one employee id, which is null when nothing was
    // stored.
    QVariant stored(int id) { return scalar(QString("SELECT Contraseña FROM Empleado WHERE Id_Empleado = %1").arg(id)); }
    QTemporaryDir dir;
};

TEST_F(DemoPasswordsTest, EveryLineIsStoredWhole) {
    // One employee row is inserted for each user name that appears in the loaded list.
    exec("INSERT INTO Empleado (Id_Empleado, Usuario, Nombre_Empleado, Estado_Empleado, Intentos, Admin_Usuarios) "
         "VALUES (1, 'admin', 'A', 'A', 0, 1), (2, 'largo', 'L', 'A', 0, 0), (3, 'ultimo', 'U', 'A', 0, 0)");
    const QByteArray longPassword(100, 'p');   // its stored form ends with CR LF
    QString errors;
    // CR LF line ends, and a last line without its line end.
    ASSERT_EQ(load("admin\tDemo-1\r\nlargo\t" + longPassword + "\nultimo\tFin-3", &errors), 0) << errors.toStdString();
    clsDES des;
    EXPECT_EQ(des.DecryptString(stored(1).toString(), "CLAVE-DEMO", true), "Demo-1");
    EXPECT_EQ(des.DecryptString(stored(2).toString(), "CLAVE-DEMO", true), QString::fromLatin1(longPassword));
    // The trailing CR LF is part of the stored form, and the loader keeps it; it does not strip it
    // as a line end.
    EXPECT_TRUE(stored(2).toString().endsWith("\r\n"));
    EXPECT_EQ(des.DecryptString(stored(3).toString(), "CLAVE-DEMO", true), "Fin-3");

    // An empty password is not stored, and the loader says so.
    exec("UPDATE Empleado SET Contraseña = NULL");
    // The password column is cleared first, so a null afterwards shows the empty password was not
    // written.
    EXPECT_NE(load("admin\t\n", &errors), 0);
    EXPECT_TRUE(errors.contains("empty password")) << errors.toStdString();
    EXPECT_TRUE(stored(1).isNull());
}
