/*
 * Splits SQL text into comments, quoted parts and single code characters, and builds the other
 * readers on that scan. scanSql handles line comments, nested block comments, single, double, E''
 * and dollar quotes, and reports each part to a callback. sqlStatements collects upper-cased words
 * per statement and splits at semicolons the way the server's command-line client does.
 * statementWords, endsTransactionBlock and writesReferencingRow read those words. codeMask and
 * numberedMarks rewrite text by the same scan, so a '?' or a keyword inside a quote or a comment
 * is never taken as code.
 */
#include "centraldb/SqlText.h"

#include <algorithm>
#include <limits>


namespace centraldb {

namespace {

bool isIdentStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
bool isIdentPart(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

// Skips a quoted text that starts at i (a doubled quote stands for one; with escapes a backslash
// takes the next character); returns the position after the closing quote, or the end.
qsizetype skipQuoted(const QString& s, qsizetype i, QChar quote, bool escapes) {
    const qsizetype n = s.size();
    ++i;
    while (i < n) {
        if (escapes && s[i] == QLatin1Char('\\')) {
            // A backslash takes the next character with it; if that runs past the end, the loop
            // stops and the end is returned.
            i += 2;
        } else if (s[i] == quote) {
            // A doubled quote stays inside the text: in 'it''s' the scan goes on past the pair.
            if (i + 1 < n && s[i + 1] == quote) i += 2;
            else return i + 1;
        } else {
            ++i;
        }
    }
    return n;
}

// The dollar-quote tag starting at i ("$$" or "$name$"), or an empty text when there is none.
QString dollarTag(const QString& s, qsizetype i) {
    if (s[i] != QLatin1Char('$')) return {};
    qsizetype j = i + 1;
    if (j < s.size() && s[j] == QLatin1Char('$')) return QStringLiteral("$$");
    // A name must start with a letter or underscore, so "$1" (a parameter) is no tag.
    if (j >= s.size() || !isIdentStart(s[j])) return {};
    while (j < s.size() && isIdentPart(s[j])) ++j;
    // At "$body$ ..." this returns "$body$"; a name with no closing dollar gives no tag.
    if (j < s.size() && s[j] == QLatin1Char('$')) return s.mid(i, j - i + 1);
    return {};
}

}  // namespace

void scanSql(const QString& s, const std::function<void(SqlPart part, qsizetype from, qsizetype to)>& at) {
    const qsizetype n = s.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = s[i];
        const QChar next = i + 1 < n ? s[i + 1] : QChar();
        const qsizetype from = i;
        if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            while (i < n && s[i] != QLatin1Char('\n')) ++i;
            at(SqlPart::Comment, from, i);
            continue;
        }
        if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            // Block comments nest as the server nests them; one left open runs to the end of the
            // text.
            int depth = 1;
            i += 2;
            while (i < n && depth > 0) {
                if (s[i] == QLatin1Char('/') && i + 1 < n && s[i + 1] == QLatin1Char('*')) {
                    ++depth;
                    i += 2;
                } else if (s[i] == QLatin1Char('*') && i + 1 < n && s[i + 1] == QLatin1Char('/')) {
                    --depth;
                    i += 2;
                } else {
                    ++i;
                }
            }
            at(SqlPart::Comment, from, i);
            continue;
        }
        if (c == QLatin1Char('\'')) {
            // E'...' texts take backslash escapes; plain ones only the doubled quote.
            const bool escapes = i > 0 && (s[i - 1] == QLatin1Char('E') || s[i - 1] == QLatin1Char('e')) &&
                                 (i < 2 || !isIdentPart(s[i - 2]));
            i = skipQuoted(s, i, QLatin1Char('\''), escapes);
            at(SqlPart::Quoted, from, i);
            continue;
        }
        if (c == QLatin1Char('"')) {
            i = skipQuoted(s, i, QLatin1Char('"'), false);
            at(SqlPart::Quoted, from, i);
            continue;
        }
        // A dollar sign right after a name character belongs to that word, not to a tag.
        if (c == QLatin1Char('$') && (i == 0 || !isIdentPart(s[i - 1]))) {
            const QString tag = dollarTag(s, i);
            if (!tag.isEmpty()) {
                // A dollar quote that is never closed runs to the end of the text.
                const qsizetype close = s.indexOf(tag, i + tag.size());
                i = close < 0 ? n : close + tag.size();
                at(SqlPart::Quoted, from, i);
                continue;
            }
        }
        // Every other character is reported alone, as a part of length one.
        at(SqlPart::Code, i, i + 1);
        ++i;
    }
}

QList<SqlStatement> sqlStatements(const QString& sql, int wordsKept) {
    // As the server's command-line client reads a script: a semicolon ends the statement unless it
    // stands inside parentheses (a rule's actions) or inside the BEGIN ... END body of a CREATE
    // [OR REPLACE] FUNCTION or PROCEDURE (BEGIN ATOMIC), whose CASE ... END count as blocks too.
    QList<SqlStatement> statements;
    SqlStatement current;
    QString word;
    int parens = 0, blocks = 0;
    // Reads only the words kept so far; the four words asked for below are enough for "CREATE OR
    // REPLACE FUNCTION".
    const auto routine = [&] {
        const QStringList& w = current.words;
        const auto at = [&](int i) { return w.value(i); };
        const auto isRoutine = [](const QString& x) {
            return x == QLatin1String("FUNCTION") || x == QLatin1String("PROCEDURE");
        };
        return at(0) == QLatin1String("CREATE") &&
               (isRoutine(at(1)) || (at(1) == QLatin1String("OR") && at(2) == QLatin1String("REPLACE") && isRoutine(at(3))));
    };
    // The first four words tell a routine's body; more are kept only when asked for.
    const qsizetype kept = wordsKept < 0 ? std::numeric_limits<qsizetype>::max() : std::max(wordsKept, 4);
    const auto keep = [&](const QString& w) {
        if (current.words.size() < kept) current.words << w;
    };
    const auto endWord = [&] {
        if (word.isEmpty()) return;
        const QString w = word.toUpper();
        word.clear();
        keep(w);
        // Blocks count only in a routine's text outside parentheses. CASE opens one only within a
        // BEGIN block, where its END would otherwise close the body.
        if (parens > 0 || !routine()) return;
        if (w == QLatin1String("BEGIN") || (w == QLatin1String("CASE") && blocks > 0)) ++blocks;
        else if (w == QLatin1String("END") && blocks > 0) --blocks;
    };
    qsizetype start = 0;
    const auto endStatement = [&](qsizetype at) {
        endWord();
        // A statement with no words (";;" or only comments) is dropped; the next one starts after
        // the semicolon.
        if (!current.words.isEmpty()) {
            current.from = start;
            current.to = at;
            statements << current;
        }
        current = SqlStatement();
        start = at + 1;
        parens = blocks = 0;
    };
    scanSql(sql, [&](SqlPart part, qsizetype from, qsizetype to) {
        if (part == SqlPart::Comment) return endWord();
        if (part == SqlPart::Quoted) {
            endWord();
            // A quoted name is kept whole with its quotes; any quoted text is kept as the single
            // word "'".
            keep(sql[from] == QLatin1Char('"') ? sql.mid(from, to - from) : QStringLiteral("'"));
            return;
        }
        const QChar c = sql[from];
        if (c.isLetterOrNumber() || c == QLatin1Char('_') || (c == QLatin1Char('$') && !word.isEmpty())) {
            word += c;
            return;
        }
        endWord();
        if (c.isSpace()) return;
        // The semicolon that ends a statement is not kept among its words.
        if (c == QLatin1Char(';') && parens == 0 && blocks == 0) return endStatement(from);
        if (c == QLatin1Char('(')) ++parens;
        else if (c == QLatin1Char(')') && parens > 0) --parens;
        keep(QString(c));
    });
    // The last statement needs no semicolon.
    endStatement(sql.size());
    return statements;
}

namespace {

bool isWord(const QString& w) { return !w.isEmpty() && (w[0].isLetter() || w[0] == QLatin1Char('_')); }

}  // namespace

QStringList statementWords(const QString& sql) {
    QStringList firsts;
    // No kept statement has an empty word list, so first() has a word. A statement that starts
    // with a quote or a sign gives an empty text, e.g. "(SELECT 1)" gives "".
    for (const SqlStatement& s : sqlStatements(sql, 1)) firsts << (isWord(s.words.first()) ? s.words.first() : QString());
    return firsts;
}

bool endsTransactionBlock(const QString& sql) {
    for (const SqlStatement& s : sqlStatements(sql, 3)) {
        const QString first = s.words.first();
        if (first == QLatin1String("COMMIT") || first == QLatin1String("END") || first == QLatin1String("ABORT"))
            return true;
        if (first == QLatin1String("PREPARE") && s.words.value(1) == QLatin1String("TRANSACTION")) return true;
        if (first == QLatin1String("ROLLBACK")) {
            // ROLLBACK [WORK | TRANSACTION] TO [SAVEPOINT] name stays in the block.
            const int next = s.words.value(1) == QLatin1String("WORK") || s.words.value(1) == QLatin1String("TRANSACTION");
            if (s.words.value(1 + next) != QLatin1String("TO")) return true;
        }
    }
    return false;
}

QString codeMask(const QString& sql) {
    // The mask keeps the text's length, so its positions match the text's; comments stay spaces.
    QString mask(sql.size(), QLatin1Char(' '));
    scanSql(sql, [&](SqlPart part, qsizetype from, qsizetype to) {
        if (part == SqlPart::Comment) return;
        if (part == SqlPart::Code) {
            mask[from] = sql[from];
            return;
        }
        // A quoted part keeps its first and last characters, so that it stays apart from the code
        // beside it (a quoted name is a name, a quoted text never joins a word).
        for (qsizetype k = from; k < to; ++k) mask[k] = QLatin1Char('x');
        // 'abc' becomes 'xxx'; a quote left open at the very end keeps only its one character.
        mask[from] = sql[from];
        if (to - 1 > from) mask[to - 1] = sql[to - 1];
    });
    return mask;
}

bool writesReferencingRow(const QString& sql, const QString& table) {
    const QList<SqlStatement> statements = sqlStatements(sql);
    // Only the first statement is looked at.
    if (statements.isEmpty() || table.isEmpty()) return false;
    const QStringList& w = statements.first().words;
    // The last part of the (qualified) name that starts at word i.
    const auto nameAt = [&](qsizetype i) {
        QString name;
        // Words keep "." as its own word, so for s.t the loop steps over the dot and returns the
        // last part.
        while (i < w.size() && (isWord(w[i]) || w[i].startsWith(QLatin1Char('"')))) {
            name = w[i];
            if (w.value(i + 1) != QLatin1String(".")) break;
            i += 2;
        }
        return name;
    };
    const auto isTable = [&](const QString& name) {
        // A quoted name must match exactly once its doubled quotes are undone; an unquoted one
        // matches in any case.
        if (name.startsWith(QLatin1Char('"')))
            return name.mid(1, name.size() - 2).replace(QLatin1String("\"\""), QLatin1String("\"")) == table;
        return !name.isEmpty() && name.compare(table, Qt::CaseInsensitive) == 0;
    };
    for (qsizetype i = 0; i < w.size(); ++i) {
        const QString& x = w[i];
        qsizetype at = -1;
        // The kept words are upper-cased, so the keywords are compared in capitals.
        if ((x == QLatin1String("INSERT") || x == QLatin1String("MERGE")) && w.value(i + 1) == QLatin1String("INTO"))
            at = i + 2;
        else if (x == QLatin1String("UPDATE"))
            at = i + 1 + (w.value(i + 1) == QLatin1String("ONLY"));
        else if (x == QLatin1String("COPY"))
            at = i + 1;
        // "UPDATE ONLY s.t SET ..." gives at = i + 2 and the name "T", which matches the table
        // "t".
        if (at >= 0 && isTable(nameAt(at))) return true;
    }
    return false;
}

QString numberedMarks(const QString& sql, int* marks) {
    QString out;
    out.reserve(sql.size() + 16);
    qsizetype copied = 0;
    int count = 0;
    scanSql(sql, [&](SqlPart part, qsizetype i, qsizetype) {
        // Only a '?' in code becomes a numbered mark: "a = ? AND b = '?'" becomes "a = $1 AND b =
        // '?'", with one mark.
        if (part != SqlPart::Code || sql[i] != QLatin1Char('?')) return;
        out += QStringView(sql).sliced(copied, i - copied);
        out += u'$' + QString::number(++count);
        copied = i + 1;
    });
    out += QStringView(sql).sliced(copied);
    if (marks) *marks = count;
    return out;
}

}  // namespace centraldb
