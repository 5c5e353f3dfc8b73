/*
 * Works out where an end of day finds the terminal databases, and opens a terminal's fetched copy
 * after checking it. fileLocations reads the share root and the data folder from the settings and
 * checks that the root is a folder before it reads the DIRTERMBD parameter. It returns the three
 * paths in FileLocations. liveFile and fetchedFile then turn a terminal name into a file there, or
 * into an empty location for a name that cannot be a folder. openFetchedCopy relies on that empty
 * location to report a bad name, and checks the copy against dayTables, which is built once from
 * kDayTables.
 */
#include "dayclose/TerminalLocations.h"

#include "data/SiteParameters.h"
#include "data/TerminalNames.h"
#include "dayclose/DayTables.h"
#include "terminalfiles/TerminalFiles.h"

#include <QFile>
#include <cerrno>
#include <sys/stat.h>

namespace dayclose {

namespace {

// The share root names no folder (nothing there, or a file): no terminal can be reached from here.
enum class Folder { There, Missing, NotAFolder };
// Only a stat failure saying the path or one of its parents is absent counts as Missing; any other
// failure (no permission, for one) is taken as There and does not stop the run here.
Folder folderState(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? Folder::Missing : Folder::There;
    return S_ISDIR(st.st_mode) ? Folder::There : Folder::NotAFolder;
}

}  // namespace

terminalfiles::FileLocation FileLocations::liveFile(const QString& terminal) const {
    return data::isValidTerminalName(terminal) ? terminalfiles::shares::liveFile(root, terminal, folder)
                                               : terminalfiles::FileLocation();
}

terminalfiles::FileLocation FileLocations::fetchedFile(const QString& terminal) const {
    return data::isValidTerminalName(terminal) ? terminalfiles::shares::fetchedFile(data, terminal)
                                               : terminalfiles::FileLocation();
}

std::optional<FileLocations> fileLocations(QString* problem) {
    FileLocations l;
    l.root = terminalfiles::shares::root();
    l.data = terminalfiles::shares::dataFolder();
    // An empty root gets its own message; passed on to stat it would read as a missing folder.
    if (l.root.isEmpty()) {
        if (problem)
            *problem = QStringLiteral("Falta en la configuración la carpeta de los recursos compartidos de las "
                                      "terminales (Paths/TerminalsRoot)");
        return std::nullopt;
    }
    if (const Folder state = folderState(l.root); state != Folder::There) {
        if (problem)
            *problem = (state == Folder::Missing
                            ? QStringLiteral("No existe la carpeta %1 de los recursos compartidos de las terminales "
                                             "(configuración Paths/TerminalsRoot)")
                            : QStringLiteral("%1, la carpeta de los recursos compartidos de las terminales (configuración "
                                             "Paths/TerminalsRoot), es un archivo y no una carpeta"))
                           .arg(l.root) +
                       QStringLiteral(": desde esta estación no se llega a ninguna terminal. Corrija la configuración o "
                                      "conecte esa carpeta, y vuelva a ejecutar el fin de día.");
        return std::nullopt;
    }
    // DIRTERMBD is read only once the root is known to be a folder, so a bad root never touches
    // the database.
    const QString parameter = data::parameterText(QStringLiteral("DIRTERMBD"));
    const std::optional<QString> folder = data::terminalFolder(parameter);
    if (!folder) {
        if (problem) *problem = data::invalidTerminalFolderMessage(parameter);
        return std::nullopt;
    }
    l.folder = *folder;
    return l;
}

const QList<terminalfiles::RequiredTable>& dayTables() {
    // Built on the first call and kept for the program's life; the static initialisation runs
    // once, even with concurrent callers.
    static const QList<terminalfiles::RequiredTable> tables = [] {
        QList<terminalfiles::RequiredTable> out;
        for (const DayTable& t : kDayTables) {
            terminalfiles::RequiredTable required{QString::fromLatin1(t.name), {}};
            for (const DayColumn& c : t.columns) required.columns << QString::fromLatin1(c.name);
            out << required;
        }
        return out;
    }();
    return tables;
}

QString openFetchedCopy(terminalfiles::Sqlite& connection, const terminalfiles::FileLocation& copy,
                        const QString& terminal) {
    const QString problem = copy.isEmpty() ? data::invalidTerminalNameMessage(terminal)
                                           : terminalfiles::openCheckedCopy(connection, copy.path(), dayTables());
    if (problem.isEmpty()) return QString();
    // What is not a terminal database is not kept in the data folder.
    if (!copy.isEmpty()) terminalfiles::removeWithSideFiles(copy);
    return QStringLiteral("La base de datos de la terminal %1 no se puede leer: %2").arg(terminal, problem);
}

}  // namespace dayclose
