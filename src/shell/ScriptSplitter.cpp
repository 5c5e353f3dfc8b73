#include "shell/ScriptSplitter.h"

#include "centraldb/SqlText.h"

namespace shell {

QStringList splitStatements(const QString& script) {
    QStringList statements;
    const QString& s = script;
    qsizetype start = 0;
    bool content = false;   // the current statement holds more than blanks and comments
    const auto finish = [&](qsizetype end) {
        if (content) statements << s.mid(start, end - start).trimmed();
        start = end + 1;
        content = false;
    };
    centraldb::scanSql(s, [&](qsizetype i, bool quoted) {
        if (!quoted && s[i] == QLatin1Char(';')) finish(i);
        else if (quoted || !s[i].isSpace()) content = true;
    });
    finish(s.size());
    return statements;
}

}  // namespace shell
