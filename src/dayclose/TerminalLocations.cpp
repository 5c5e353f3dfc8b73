#include "dayclose/TerminalLocations.h"

#include "data/SiteParameters.h"
#include "data/TerminalNames.h"
#include "dayclose/DayTables.h"
#include "terminalfiles/TerminalFiles.h"

namespace dayclose {

platform::FileLocation FileLocations::liveFile(const QString& terminal) const {
    return data::isValidTerminalName(terminal) ? platform::shares::liveFile(root, terminal, folder)
                                               : platform::FileLocation();
}

platform::FileLocation FileLocations::fetchedFile(const QString& terminal) const {
    return data::isValidTerminalName(terminal) ? platform::shares::fetchedFile(data, terminal)
                                               : platform::FileLocation();
}

std::optional<FileLocations> fileLocations(QString* problem) {
    FileLocations l;
    l.root = platform::shares::root();
    l.data = platform::shares::dataFolder();
    if (l.root.isEmpty()) {
        if (problem)
            *problem = QStringLiteral("Falta en la configuración la carpeta de los recursos compartidos de las "
                                      "terminales (Paths/TerminalsRoot)");
        return std::nullopt;
    }
    const QString parameter = data::parameterText(QStringLiteral("DIRTERMBD"));
    const std::optional<QString> folder = data::terminalFolder(parameter);
    if (!folder) {
        if (problem) *problem = data::invalidTerminalFolderMessage(parameter);
        return std::nullopt;
    }
    l.folder = *folder;
    return l;
}

const QList<platform::RequiredTable>& dayTables() {
    static const QList<platform::RequiredTable> tables = [] {
        QList<platform::RequiredTable> out;
        for (const DayTable& t : kDayTables) {
            platform::RequiredTable required{QString::fromLatin1(t.name), {}};
            for (const DayColumn& c : t.columns) required.columns << QString::fromLatin1(c.name);
            out << required;
        }
        return out;
    }();
    return tables;
}

QString openFetchedCopy(platform::Sqlite& connection, const platform::FileLocation& copy,
                        const QString& terminal) {
    const QString problem = copy.isEmpty() ? data::invalidTerminalNameMessage(terminal)
                                           : platform::openCheckedCopy(connection, copy.path(), dayTables());
    if (problem.isEmpty()) return QString();
    // What is not a terminal database is not kept in the data folder.
    if (!copy.isEmpty()) platform::removeWithSideFiles(copy);
    return QStringLiteral("La base de datos de la terminal %1 no se puede leer: %2").arg(terminal, problem);
}

}  // namespace dayclose
