#include "terminalfiles/TerminalDatabase.h"

#include "terminalfiles/Sqlite.h"

#include <QFileInfo>
#include <QSet>
#include <optional>

namespace terminalfiles {

namespace {

// How long the open waits for a lock on the copy.
constexpr int kWaitMs = 5000;

// The first column of a statement's rows in lower case; nullopt when it cannot be read.
std::optional<QSet<QString>> lowerSet(Sqlite& db, const QString& sql, int column) {
    QSet<QString> out;
    if (!db.each(sql, {}, [&out, column](const SqliteStatement& row) {
            out.insert(row.text(column).toLower());
            return true;
        }))
        return std::nullopt;
    return out;
}

// Why the open database is not a terminal file, or ""; nullopt when it cannot be read.
std::optional<QString> problemOf(Sqlite& db, const QList<RequiredTable>& required) {
    const std::optional<QStringList> check = db.texts(QStringLiteral("PRAGMA quick_check"));
    if (!check) return std::nullopt;
    if (check->isEmpty() || check->constFirst() != QLatin1String("ok")) return QStringLiteral("el archivo está dañado");
    const std::optional<QSet<QString>> tables =
        lowerSet(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"), 0);
    if (!tables) return std::nullopt;
    for (const RequiredTable& t : required) {
        if (!tables->contains(t.name.toLower())) return QStringLiteral("falta la tabla ") + t.name;
        // The name comes from the program's own list, never from the file.
        const std::optional<QSet<QString>> columns = lowerSet(db, QStringLiteral("PRAGMA table_info(") + t.name + u')', 1);
        if (!columns) return std::nullopt;
        for (const QString& c : t.columns)
            if (!columns->contains(c.toLower())) return QStringLiteral("falta la columna ") + t.name + u'.' + c;
    }
    return QString();
}

}  // namespace

QString openCheckedCopy(Sqlite& connection, const QString& file, const QList<RequiredTable>& required) {
    if (!QFileInfo(file).isFile()) return QStringLiteral("no hay archivo");
    auto unreadable = [&connection] {
        const QString why = connection.error().message;
        connection.close();
        return QStringLiteral("no es una base de datos legible (") + why + u')';
    };
    // Rows the terminal committed into its "-wal" side file go into the copy itself, so the copy
    // reads whole and alone. Only the program's own copy is ever written.
    if (!connection.open(file, Sqlite::ReadWrite | Sqlite::FollowLinks, kWaitMs) ||
        !connection.exec(QStringLiteral("PRAGMA journal_mode = DELETE")))
        return unreadable();
    connection.close();
    if (!connection.open(file, Sqlite::ReadOnly | Sqlite::FollowLinks, kWaitMs)) return unreadable();
    connection.scanning();
    const std::optional<QString> problem = problemOf(connection, required);
    if (!problem) return unreadable();
    if (!problem->isEmpty()) connection.close();
    return *problem;
}

}  // namespace terminalfiles
