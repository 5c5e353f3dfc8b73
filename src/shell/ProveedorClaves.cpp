/*
 * Builds the user messages about the settings file and the cipher key, and reads the key
 * component's values through platform::secretSetting under the "Keys/" prefix. Problema checks the
 * file's privacy before the key, so an open settings file is reported even when a key is present.
 * Claves_Sistema hands out one function-local instance, built on its first use.
 */
#include "shell/ProveedorClaves.h"

#include "platform/System.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace shell {

QString missingKeyMessage() {
    return QStringLiteral("No se encontró la llave de cifrado del sistema; no es posible validar "
                          "contraseñas, favor de contactar al administrador");
}

QString openSettingsMessage() {
    return QStringLiteral("El archivo de configuración puede ser leído o modificado por otros usuarios; "
                          "no se usará hasta que solo su dueño tenga acceso, favor de contactar al "
                          "administrador");
}

namespace {
// Native separators make the file named in the messages read as the platform writes paths, with
// backslashes on Windows.
QString settingsFileName() { return QDir::toNativeSeparators(platform::programSettings()->fileName()); }
}  // namespace

QString settingsFileProblem() {
    const auto settings = platform::programSettings();
    const QString file = settings->fileName();
    // Existence is checked first, so a missing file gets its own message instead of the unreadable
    // one.
    if (!QFileInfo::exists(file))
        return QStringLiteral("No se encontró el archivo de configuración \"%1\"; favor de contactar al administrador")
            .arg(settingsFileName());
    QFile readable(file);
    // The file must open for reading and also load without a QSettings error; either failure gives
    // the same message. The QFile closes when it leaves scope.
    if (!readable.open(QIODevice::ReadOnly) || settings->status() != QSettings::NoError)
        return QStringLiteral("No se puede leer el archivo de configuración \"%1\"; favor de contactar al "
                              "administrador")
            .arg(settingsFileName());
    return {};
}

QString missingUserMessage() {
    return QStringLiteral("El archivo de configuración \"%1\" no tiene el usuario de la base de datos "
                          "(Database/User); favor de contactar al administrador")
        .arg(settingsFileName());
}

QString ProveedorClaves::read(const char* key) const {
    // LlaveCifrado reads "Keys/LlaveCifrado"; an invalid QVariant converts to an empty string,
    // which callers take as "no key".
    return platform::secretSetting(QStringLiteral("Keys/") + QLatin1String(key)).toString();
}

QString ProveedorClaves::LlaveCifrado() const { return read("LlaveCifrado"); }
QString ProveedorClaves::UsuarioBDTerminal() const { return read("UsuarioBDTerminal"); }
QString ProveedorClaves::ClaveBDTerminal() const { return read("ClaveBDTerminal"); }

QString ProveedorClaves::Problema() const {
    if (!platform::settingsFileIsPrivate()) return openSettingsMessage();
    if (LlaveCifrado().isEmpty()) return missingKeyMessage();
    return {};
}

ProveedorClaves& Claves_Sistema() {
    static ProveedorClaves instance;
    return instance;
}

}  // namespace shell
