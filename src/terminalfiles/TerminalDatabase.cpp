#include "terminalfiles/TerminalDatabase.h"

#include "centraldb/DbConnection.h"

#include <QFileInfo>
#include <QSet>
#include <QSqlQuery>

namespace platform {

namespace {

QSet<QString> lowerSet(QSqlQuery q, int column) {
    QSet<QString> out;
    while (q.next()) out.insert(q.value(column).toString().toLower());
    return out;
}

// Why the open database is not a terminal file, or "".
QString problemOf(DbConnection& db, const QList<RequiredTable>& required) {
    QSqlQuery check = db.select(QStringLiteral("PRAGMA quick_check"));
    if (!check.next() || check.value(0).toString() != QLatin1String("ok"))
        return QStringLiteral("el archivo está dañado");
    const QSet<QString> tables =
        lowerSet(db.select(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'")), 0);
    for (const RequiredTable& t : required) {
        if (!tables.contains(t.name.toLower())) return QStringLiteral("falta la tabla ") + t.name;
        // The name comes from the program's own list, never from the file.
        const QSet<QString> columns = lowerSet(db.select(QStringLiteral("PRAGMA table_info(") + t.name + u')'), 1);
        for (const QString& c : t.columns)
            if (!columns.contains(c.toLower())) return QStringLiteral("falta la columna ") + t.name + u'.' + c;
    }
    return QString();
}

}  // namespace

QString openCheckedCopy(DbConnection& connection, const QString& file, const QList<RequiredTable>& required) {
    if (!QFileInfo(file).isFile()) return QStringLiteral("no hay archivo");
    try {
        // Rows the terminal committed into its "-wal" side file go into the copy itself, so the copy
        // reads whole and alone. Only the program's own copy is ever written.
        connection.openFile(file);
        connection.select(QStringLiteral("PRAGMA journal_mode = DELETE"));
        connection.close();
        connection.openFile(file, true);
        const QString problem = problemOf(connection, required);
        if (problem.isEmpty()) return QString();
        connection.close();
        return problem;
    } catch (const DbException& e) {
        connection.close();
        return QStringLiteral("no es una base de datos legible (") + e.error().description + u')';
    }
}

}  // namespace platform
