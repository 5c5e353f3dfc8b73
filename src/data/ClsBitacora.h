#pragma once
// The two log writers. ClsBitacora appends tab-separated lines (date and time, program, version,
// user, application user, then the items of the call, each followed by a tab) to one log file in
// the log folder, and can show each line in a message box. The daily log (Escribe_Bitacora)
// appends a date-stamped line to "KavroComTra<ddmmyyyy>.log" in the log folder.
#include <QFileDevice>
#include <QString>
#include <QVariant>
#include <QVariantList>

namespace data {

class ClsBitacora {
public:
    ClsBitacora();

    // Public fields.
    QString sArchivoLog;      // path of the log file (in the log folder)
    QString sSistema;
    QString sPrograma;
    QString sVersion;
    QString sUsuario;
    QString sUsuarioApp;
    bool bCrearArchivo = false;
    bool bMsgBox = true;
    bool bDebug = true;
    bool bArchivo = false;

    // Starts the writer. Every argument may be omitted (an invalid QVariant): see the defaults in
    // the implementation. The file named by PArchivoLog (any folder part, "C:\" included, is
    // dropped) lies in the log folder.
    void inciar_log(const QVariant& PArchivoLog = {}, const QVariant& PSistema = {},
                    const QVariant& PPrograma = {}, const QVariant& PVersion = {},
                    const QVariant& PUsuario = {}, const QVariant& PCrearArchivo = {},
                    const QVariant& Parchivo = {}, const QVariant& PMsgBox = {},
                    const QVariant& PDebug = {}, const QVariant& PUsuarioApp = {});
    // One line with the items in order; never fails to its caller.
    void Manda_Log(const QVariantList& Pargs);
    // The line Manda_Log writes for these items (without the CR LF).
    QString formatLine(const QVariantList& Pargs) const;

    void Respalda();
    void Restaura();

private:
    void Muestra_Error_Log(int number, const QString& description);

    struct Backup {
        QString sArchivoLog, sSistema, sPrograma, sVersion, sUsuario;
        bool bCrearArchivo = false, bMsgBox = true, bDebug = true;
    } backup_;
};

// The program-wide log writer, created on first use.
ClsBitacora& Bitacora_Sistema();
// Tests: drops the program-wide instance; the next use creates a new one.
void resetBitacoraSistema();

// The path of a log file of this name in the log folder ("C:\KAVRO.log" -> <folder>/KAVRO.log).
QString logFilePath(const QString& fileName);
// The rights a log file of the log folder is made with: its owner alone reads and writes it.
inline constexpr QFileDevice::Permissions kLogFilePermissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Daily log: appends the current date and time followed by the text to
// "<log folder>/KavroComTra<ddmmyyyy>.log". A folder that cannot be created is reported in a
// message box and the write is still tried; returns false when the file cannot be written.
bool Escribe_Bitacora(const QString& texto);
// Creates every missing level of a folder path; true when the folder exists afterwards.
bool Crea_Directorio(const QString& ruta);

// Log items never hold a password: the value given to a column named Contraseña (any case).
// "Contraseña='x', Nombre='y'" -> "Contraseña=***, Nombre='y'" (also inside conditions).
QString maskPasswordAssignments(const QString& text);
// The values list of an INSERT with the value of a Contraseña column replaced by ***.
QString maskPasswordValues(const QString& campos, const QString& valores);

}  // namespace data
