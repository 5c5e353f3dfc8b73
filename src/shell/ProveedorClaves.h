#pragma once
// The key component: the key that enciphers employee passwords and the login of the terminal
// database files. The values live in the program's settings file (section "Keys"), and are used
// only while that file is readable and writable by its owner alone. A value that is missing, or a
// settings file that others can read or change, gives the empty text: callers refuse to go on (no
// login, no password stored) and show Problema().
#include <QString>

namespace shell {

class ProveedorClaves {
public:
    QString LlaveCifrado() const;
    QString UsuarioBDTerminal() const;
    QString ClaveBDTerminal() const;

    // Why the key cannot be used, as a message for the user; empty when LlaveCifrado is usable.
    QString Problema() const;

private:
    QString read(const char* key) const;
};

// The program-wide instance.
ProveedorClaves& Claves_Sistema();

// Shown when the cipher key cannot be read.
QString missingKeyMessage();
// Shown when the settings file can be read or written by other users: none of its secrets (keys,
// database passwords, the About box's tool) is used.
QString openSettingsMessage();
// Why the program's settings file cannot be used at all, naming it: it is missing, or it cannot
// be read (another user's file, a folder, not a settings file); empty when it can be read.
QString settingsFileProblem();
// Shown when the settings file lacks the database login (Database/User), naming the file and the setting.
QString missingUserMessage();

}  // namespace shell
