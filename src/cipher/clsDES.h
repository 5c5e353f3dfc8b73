#pragma once
// clsDES: the cipher of employee passwords. The stored form of a password (column Contraseña of
// Empleado, copied unchanged to the terminals) is
//     EncryptString(password, LlaveCifrado, true)
// and the login reads it back with
//     Key(LlaveCifrado); DecryptString(stored, QString(), true)
// testing failed() after each call: a failed call never yields a usable password.
//
// Key: the Windows-1252 bytes of the first 8 characters of the key text, zero-filled to 8 bytes
// (parity bits ignored). Frame of a password of L bytes: two random values below 2^31 and L,
// each 32-bit little-endian, the password bytes, zero fill to a multiple of 8; enciphered with
// DES in CBC mode from a zero initialisation vector; Base64 text form of CipherBase.
#include "cipher/CipherBase.h"
#include "cipher/DesCore.h"

namespace cipher {

class clsDES : public CipherBase {
public:
    clsDES();

    void Key(const QString& New_Value) override;

    // Replaces the bytes (the password) by the enciphered frame. Fails only with no key, or
    // for an array too long for the 32-bit length field.
    bool EncryptByte(QByteArray& byteArray, const QString& Key = QString()) override;
    // Replaces the enciphered frame by the password bytes. A cipher text shorter than 16 bytes
    // or not a multiple of 8, or a frame whose length field does not fit (12 to 19 bytes
    // beyond L, L not negative), fails with kBadFrameError; the array then holds whatever was
    // deciphered (its complete 8-byte blocks; the length is kept).
    bool DecryptByte(QByteArray& byteArray, const QString& Key = QString()) override;

    // Source of the frame's two random values (only their low 31 bits are used). The default
    // is the system's secure generator; tests give a fixed source. An empty function restores
    // the default.
    using RandomSource = std::function<quint32()>;
    void setRandomSource(RandomSource source);

private:
    bool useKey(const QString& keyArgument);
    void setKeyText(const QString& text);

    QString keyText_;
    des::Subkeys subkeys_{};
    RandomSource random_;
};

}  // namespace cipher
