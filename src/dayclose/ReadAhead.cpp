/*
 * Fetches a terminal's file into its copy and reads that copy without touching the central
 * database. readCopy opens the copy, builds its day tables, and finds its next sold-line number
 * and work day, while a second thread computes the content digest. gather only reads when the
 * fetch actually brought the file.
 */
#include "dayclose/ReadAhead.h"

#include "centraldb/DbError.h"
#include "dayclose/TerminalBuild.h"
#include "dayclose/TerminalLocations.h"
#include "terminalfiles/ContentDigest.h"
#include "terminalfiles/Sqlite.h"

#include <future>

namespace dayclose {

CopyRead readCopy(const terminalfiles::FileLocation& copy, int id, const QString& name, const NewNumbers& numbers) {
    CopyRead r;
    // The content's digest is worked out from the copy while its day is read.
    std::future<QByteArray> content =
        std::async(std::launch::async, [path = copy.path()] { return terminalfiles::contentDigest(path); });
    terminalfiles::Sqlite terminal;
    r.problem = openFetchedCopy(terminal, copy, name);
    if (r.problem.isEmpty()) {
        r.tables.emplace(terminal.fileName(), id, name, numbers);
        // What the distribution gives the terminal is recorded with the day, so any station finishes.
        try {
            r.folio = nextSoldLineFolio(terminal, id);
        } catch (const centraldb::DbException& e) {
            r.folioProblem = QStringLiteral("La base de datos de la terminal %1 no se puede leer: %2").arg(name, e.error().description);
        }
        terminal.each(QStringLiteral("SELECT Valor_Cad FROM Parametros WHERE ID_Parametro = ? COLLATE NOCASE"),
                      {QStringLiteral("FECHA_TRABAJO")}, [&r](const terminalfiles::SqliteStatement& row) {
                          r.day = row.text(0).trimmed();
                          return false;
                      });
    }
    // The copy is closed before waiting on the digest. get() runs even when opening failed, so the
    // thread always finishes before the function returns.
    terminal.close();
    r.content = content.get();
    return r;
}

Gathered gather(const terminalfiles::FileLocation& live, const terminalfiles::FileLocation& copy, int waitMs, int id,
                const QString& name, const NewNumbers& numbers) {
    Gathered g;
    g.fetched = terminalfiles::fetchFile(live, copy, waitMs, false);
    if (g.fetched.status == terminalfiles::FetchResult::Status::Fetched) g.read = readCopy(copy, id, name, numbers);
    return g;
}

}  // namespace dayclose
