#include "shell/ProveedorClaves.h"

#include "platform/System.h"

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

QString ProveedorClaves::read(const char* key) const {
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
