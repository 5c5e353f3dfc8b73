#pragma once
// What clsDES and clsRC4 share: the Base64 text form of stored passwords, the string and file
// members built on each object's byte members, the Progress event and the error state.
//
// Error state: every public member starts by clearing it. A member that fails sets failed() and
// errorText() (a short description, never holding a key or a password). The members that return
// bool also report failure by their result; for the text members test failed() after the call.
// An object with no key (never keyed, or keyed with an empty text) refuses to encipher or
// decipher: the member fails with errorText() == kNoKeyError.
#include <QByteArray>
#include <QString>
#include <functional>

namespace cipher {

inline constexpr char kNoKeyError[] = "No encryption key";
inline constexpr char kBadFrameError[] = "Incorrect size descriptor in DES decryption";
inline constexpr char kEmptyBase64Error[] = "Empty Base64 text";

class CipherBase {
public:
    virtual ~CipherBase() = default;

    // Base64 text form. Texts and bytes meet through the Windows-1252 code page.
    // Standard Base64 with "="; above 76 characters, every complete line of 76 characters is
    // followed by CR LF (a last shorter line is not). Empty bytes give an empty text.
    QString EncodeArray64(const QByteArray& bytInput);
    // Empty for an empty text; otherwise EncodeArray64 of the text's bytes.
    QString Encode64(const QString& sInput);
    // Lenient decoder: CR LF pairs and every "=" are removed; any other character outside the
    // alphabet (a lone CR or LF included) counts as "A", a character above U+00FF by its low
    // byte; 2 or 3 values left over give 1 or 2 bytes, 1 value gives one zero byte. A text that
    // is empty once CR LF and "=" are removed fails (kEmptyBase64Error) and gives no bytes.
    QByteArray DecodeArray64(const QString& sInput);
    // Empty for an empty text; otherwise DecodeArray64 of the text, as text.
    QString Decode64(const QString& sInput);

    // Write-only key. A non-empty text equal to the current one leaves the object as it is; an
    // empty text fails (kNoKeyError) and leaves the object with no key.
    virtual void Key(const QString& New_Value) = 0;

    // Byte members: a non-empty Key argument keys the object first; an empty one keeps the
    // current key. True when done; on failure see each object.
    virtual bool EncryptByte(QByteArray& byteArray, const QString& Key = QString()) = 0;
    virtual bool DecryptByte(QByteArray& byteArray, const QString& Key = QString()) = 0;

    // The text's Windows-1252 bytes enciphered, as Base64 text (OutputIn64) or one character per
    // byte. On failure: an empty text and failed().
    QString EncryptString(const QString& Text, const QString& Key = QString(),
                          bool OutputIn64 = true);
    // The cipher bytes are the Base64 decoding of Text (IsTextIn64) or its Windows-1252 bytes;
    // the result is the deciphered bytes as text. On failure failed() is set and the result is
    // never the password (what it holds is described by each object).
    QString DecryptString(const QString& Text, const QString& Key = QString(),
                          bool IsTextIn64 = true);

    // Whole files: InFile must exist and not be empty; an existing OutFile is replaced only
    // when Overwrite is true (atomically, so a failure leaves it as it was). False on any
    // failure, nothing written then.
    bool EncryptFile(const QString& InFile, const QString& OutFile, bool Overwrite,
                     const QString& Key = QString(), bool OutputIn64 = false);
    bool DecryptFile(const QString& InFile, const QString& OutFile, bool Overwrite,
                     const QString& Key = QString(), bool IsFileIn64 = false);

    // Progress event of the byte members: whole percentages, at most once per percent,
    // starting with 0 and ending with 100 on success.
    std::function<void(qint32& Percent)> Progress;

    bool failed() const { return !error_.isEmpty(); }
    QString errorText() const { return error_; }

protected:
    void clearError() { error_.clear(); }
    bool fail(const QString& text) {
        error_ = text;
        return false;
    }

    // Raises Progress while n units are processed: step(k) after unit k (from 0), done() at
    // the end.
    class ProgressCounter {
    public:
        ProgressCounter(const CipherBase& owner, qsizetype n) : owner_(owner), n_(n) {}
        void step(qsizetype k);
        void done() { raise(100); }

    private:
        void raise(qint32 percent);
        const CipherBase& owner_;
        qsizetype n_;
        qsizetype threshold_ = 0;
    };

private:
    bool readInput(const QString& InFile, const QString& OutFile, bool Overwrite, QByteArray& data);
    bool writeOutput(const QString& OutFile, const QByteArray& data);

    QString error_;
};

}  // namespace cipher
