/*
 * Writes the program's log files and keeps passwords out of them. One writer, created on first use
 * by Bitacora_Sistema, takes its settings in the constructor or in inciar_log, which fills each
 * omitted argument with a default and then snapshots the settings through Respalda so that
 * Restaura can bring them back later. Manda_Log formats a line with formatLine, appends it to
 * sArchivoLog and may also show it in a box. Escribe_Bitacora is separate from the writer and
 * appends to a file named after the current day. The masking functions rewrite statement text
 * before it is logged.
 */
#include "data/ClsBitacora.h"

#include "platform/MessageBox.h"
#include "platform/System.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <memory>

namespace data {

namespace {

QString programName() {
    // Without a QCoreApplication the path is empty, so the fixed fallback name is used.
    const QString path = QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
    const QString name = QFileInfo(path).completeBaseName();
    return name.isEmpty() ? QStringLiteral("KAVRO") : name;
}

QString itemText(const QVariant& v) {
    // An invalid or null item becomes an empty field, but it still gets its tab in formatLine.
    if (!v.isValid() || v.isNull()) return QString();
    switch (v.typeId()) {
        case QMetaType::QDate: return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
        case QMetaType::QDateTime: return v.toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
        default: return v.toString();
    }
}

// Splits a list at its top-level commas (not inside quotes or parentheses); pieces keep their blanks.
QStringList splitTopLevel(const QString& text) {
    // For example, "a,'x,y',f(1,2)" splits into "a", "'x,y'" and "f(1,2)".
    QStringList parts;
    int depth = 0, from = 0;
    bool quoted = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\'') quoted = !quoted;   // a doubled quote toggles twice
        else if (quoted) continue;
        else if (c == u'(') ++depth;
        else if (c == u')') --depth;
        else if (c == u',' && depth == 0) {
            parts << text.mid(from, i - from);
            from = i + 1;
        }
    }
    parts << text.mid(from);
    return parts;
}

bool isPasswordColumn(const QString& name) {
    // The name is trimmed first, so a column written " contraseña " in a column list still
    // matches.
    return name.trimmed().compare(QStringLiteral("Contraseña"), Qt::CaseInsensitive) == 0;
}

std::unique_ptr<ClsBitacora>& instance() {
    // This is a function-local static, so Bitacora_Sistema and resetBitacoraSistema share the same
    // pointer.
    static std::unique_ptr<ClsBitacora> writer;
    return writer;
}

}  // namespace

QString logFilePath(const QString& fileName) {
    QString name = fileName;
    // The last separator of either kind decides the cut, so "C:\a/b\x.log" keeps "x.log". When
    // there is no separator, cut is -1 and the whole name stays.
    const int cut = std::max(name.lastIndexOf(u'\\'), name.lastIndexOf(u'/'));
    if (cut >= 0) name = name.mid(cut + 1);
    return QDir(platform::logFolder()).filePath(name);
}

ClsBitacora::ClsBitacora() {
    sPrograma = programName();
    sArchivoLog = logFilePath(sPrograma + QStringLiteral(".log"));
    sSistema = sPrograma;
    sVersion = QStringLiteral(KAVRO_VERSION);
    sUsuario = platform::osUserName();
    // bArchivo keeps its false default here, so until inciar_log turns it on, Manda_Log shows
    // lines in boxes but writes no file.
    Respalda();
}

void ClsBitacora::inciar_log(const QVariant& PArchivoLog, const QVariant& PSistema, const QVariant& PPrograma,
                             const QVariant& PVersion, const QVariant& PUsuario, const QVariant& PCrearArchivo,
                             const QVariant& Parchivo, const QVariant& PMsgBox, const QVariant& PDebug,
                             const QVariant& PUsuarioApp) {
    sPrograma = PPrograma.isValid() ? PPrograma.toString() : programName();
    sArchivoLog = logFilePath(PArchivoLog.isValid() ? PArchivoLog.toString() : sPrograma + QStringLiteral(".log"));
    sSistema = PSistema.isValid() ? PSistema.toString() : sPrograma;
    sVersion = PVersion.isValid() ? PVersion.toString() : QStringLiteral(KAVRO_VERSION);
    sUsuario = PUsuario.isValid() ? PUsuario.toString() : platform::osUserName();
    // The flags CrearArchivo, MsgBox, archivo and Debug each default to true when omitted.
    bCrearArchivo = PCrearArchivo.isValid() ? PCrearArchivo.toBool() : true;
    bMsgBox = PMsgBox.isValid() ? PMsgBox.toBool() : true;
    bArchivo = Parchivo.isValid() ? Parchivo.toBool() : true;
    bDebug = PDebug.isValid() ? PDebug.toBool() : true;
    sUsuarioApp = PUsuarioApp.isValid() ? PUsuarioApp.toString() : QStringLiteral("Desconocido");
    if (bCrearArchivo) {
        // The old file is removed before the start line is written, so with bMsgBox on that first
        // line also appears in a box.
        QFile::remove(sArchivoLog);
        Manda_Log({QStringLiteral("Iniciando"), QStringLiteral("...Log Iniciado...")});
    }
    Respalda();
}

QString ClsBitacora::formatLine(const QVariantList& Pargs) const {
    const QChar tab = u'\t';
    // Every header field and every item ends with a tab. For example, the items ("A", 5) end the
    // line with "\tA\t5\t".
    QString line = QDateTime::currentDateTime().toString(QStringLiteral("dd-MM-yy HH:mm:ss")) + tab + sPrograma + tab +
                   QStringLiteral("V") + sVersion + tab + sUsuario + tab + sUsuarioApp + tab;
    for (const QVariant& item : Pargs) line += itemText(item) + tab;
    return line;
}

void ClsBitacora::Manda_Log(const QVariantList& Pargs) {
    const QString line = formatLine(Pargs);
    if (bArchivo) {
        const QFileInfo info(sArchivoLog);
        // An empty file name or a folder that cannot be made shows an error box and returns, so
        // the line is not shown in its own box either.
        if (info.fileName().isEmpty()) {
            Muestra_Error_Log(75, QString());
            return;
        }
        if (!QDir().mkpath(info.absolutePath())) {
            Muestra_Error_Log(76, QString());
            return;
        }
        QFile file(sArchivoLog);
        // A file that cannot be opened (in use, no permission) loses the line silently.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append, kLogFilePermissions)) return;
        // Each line is written in UTF-8 with CR LF, and the file is opened and closed on every
        // call.
        file.write((line + QStringLiteral("\r\n")).toUtf8());
        file.close();
    }
    if (bMsgBox) platform::MsgBox(line);
}

void ClsBitacora::Muestra_Error_Log(int number, const QString& description) {
    using platform::MsgBox;
    using platform::MsgButtons;
    using platform::MsgIcon;
    switch (number) {
        case 58: MsgBox(QStringLiteral("El archivo destino ya existe"), MsgButtons::Ok, MsgIcon::Critical, QStringLiteral("Error_Log")); break;
        case 75: MsgBox(QStringLiteral("Nombre del archivo log incorrecto"), MsgButtons::Ok, MsgIcon::Critical, QStringLiteral("Error_Log")); break;
        case 76: MsgBox(QStringLiteral("Ruta del archivo log incorrecta"), MsgButtons::Ok, MsgIcon::Critical, QStringLiteral("Error_Log")); break;
        default:
            MsgBox(QStringLiteral("error ") + QString::number(number) + description + QStringLiteral(" ClsBitacora"));
            break;
    }
}

void ClsBitacora::Respalda() {
    // The backup holds no sUsuarioApp or bArchivo, so Restaura leaves those two at their current
    // values.
    backup_ = Backup{sArchivoLog, sSistema, sPrograma, sVersion, sUsuario, bCrearArchivo, bMsgBox, bDebug};
}

void ClsBitacora::Restaura() {
    sArchivoLog = backup_.sArchivoLog;
    sSistema = backup_.sSistema;
    sPrograma = backup_.sPrograma;
    sVersion = backup_.sVersion;
    sUsuario = backup_.sUsuario;
    bCrearArchivo = backup_.bCrearArchivo;
    bMsgBox = backup_.bMsgBox;
    bDebug = backup_.bDebug;
}

ClsBitacora& Bitacora_Sistema() {
    auto& w = instance();
    // Created lazily; after resetBitacoraSistema the next call builds a new writer with the
    // constructor's defaults.
    if (!w) w = std::make_unique<ClsBitacora>();
    return *w;
}

void resetBitacoraSistema() { instance().reset(); }

// ---- daily log -------------------------------------------------------------------------------

bool Crea_Directorio(const QString& ruta) {
    QString path = ruta;
    path.replace(u'\\', u'/');
    if (path.isEmpty()) return false;
    QDir().mkpath(path);
    // The mkpath result is ignored and success is judged by whether the folder exists, so a folder
    // that already exists also counts as created.
    return QFileInfo(path).isDir();
}

bool Escribe_Bitacora(const QString& texto) {
    const QString folder = platform::logFolder();
    // The write is still attempted after the box; if the folder is truly missing, open fails and
    // the function returns false.
    if (!QFileInfo(folder).isDir() && !Crea_Directorio(folder)) {
        platform::MsgBox(QStringLiteral("Error en bitacora al crear el directorio ") + folder + QStringLiteral(" !"),
                         platform::MsgButtons::Ok, platform::MsgIcon::Critical);
    }
    const QDateTime now = QDateTime::currentDateTime();
    QFile file(QDir(folder).filePath(QStringLiteral("KavroComTra") + now.toString(QStringLiteral("ddMMyyyy")) +
                                     QStringLiteral(".log")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append, kLogFilePermissions))
        return false;
    // No separator is added between the timestamp and texto, so the caller supplies any spacing it
    // wants.
    const QByteArray line = (now.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) + texto + QStringLiteral("\r\n")).toUtf8();
    // Returns true only when the whole line was written.
    const bool ok = file.write(line) == line.size();
    file.close();
    return ok;
}

// ---- passwords out of the log ---------------------------------------------------------------

QString maskPasswordAssignments(const QString& text) {
    // The value is either a quoted text with doubled quotes, which may be unterminated, or a run
    // up to a blank, comma or ")". For example, "contraseña = abc)" becomes "contraseña = ***)",
    // with the key's spelling and spacing kept through \1.
    static const QRegularExpression re(QStringLiteral("(contraseña\\s*=\\s*)('(?:[^']|'')*'?|[^\\s,)]+)"),
                                       QRegularExpression::CaseInsensitiveOption);
    QString out = text;
    out.replace(re, QStringLiteral("\\1***"));
    return out;
}

QString maskPasswordValues(const QString& campos, const QString& valores) {
    const QStringList cols = splitTopLevel(campos);
    int at = -1;
    for (int i = 0; i < cols.size(); ++i)
        if (isPasswordColumn(cols[i])) at = i;
    if (at < 0) return valores;
    QStringList vals = splitTopLevel(valores);
    // When the counts differ, the column's value cannot be located, so the whole list is hidden.
    if (vals.size() != cols.size()) return QStringLiteral("***");
    const QString& v = vals[at];
    int lead = 0;
    while (lead < v.size() && v[lead].isSpace()) ++lead;
    // Leading blanks are kept and pieces kept their own blanks, so after the join only the value
    // differs. For example, "'a', 'x'" with columns "Nombre, Contraseña" becomes "'a', ***".
    vals[at] = v.left(lead) + QStringLiteral("***");
    return vals.join(u',');
}

}  // namespace data
