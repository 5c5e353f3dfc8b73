/*
 * Cuts each statement out of the script by the offsets centraldb::sqlStatements returns, and trims
 * the blanks around it.
 */
#include "shell/ScriptSplitter.h"

#include "centraldb/SqlText.h"

namespace shell {

QStringList splitStatements(const QString& script) {
    QStringList statements;
    for (const centraldb::SqlStatement& s : centraldb::sqlStatements(script))
        statements << script.mid(s.from, s.to - s.from).trimmed();
    return statements;
}

}  // namespace shell
