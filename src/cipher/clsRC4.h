#pragma once
// clsRC4: the RC4 stream cipher over bytes, texts and files, beside clsDES with the same
// members. The key is the Windows-1252 bytes of the whole key text. Every call restarts the key
// stream from the state the key left, so enciphering and deciphering are the same operation and
// the same bytes always give the same cipher bytes. Nothing is added to the data.
#include "cipher/CipherBase.h"

#include <array>

namespace cipher {

class clsRC4 : public CipherBase {
public:
    void Key(const QString& New_Value) override;
    // Fail only with no key.
    bool EncryptByte(QByteArray& byteArray, const QString& Key = QString()) override;
    bool DecryptByte(QByteArray& byteArray, const QString& Key = QString()) override;

private:
    bool useKey(const QString& keyArgument);
    void setKeyText(const QString& text);

    QString keyText_;
    std::array<quint8, 256> table_{};
};

}  // namespace cipher
