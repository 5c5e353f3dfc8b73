#include "centraldb/SqlText.h"

#include <QRegularExpression>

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
            i += 2;
        } else if (s[i] == quote) {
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
    if (j >= s.size() || !isIdentStart(s[j])) return {};
    while (j < s.size() && isIdentPart(s[j])) ++j;
    if (j < s.size() && s[j] == QLatin1Char('$')) return s.mid(i, j - i + 1);
    return {};
}

}  // namespace

void scanSql(const QString& s, const std::function<void(qsizetype i, bool quoted)>& at) {
    const qsizetype n = s.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = s[i];
        const QChar next = i + 1 < n ? s[i + 1] : QChar();
        if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            while (i < n && s[i] != QLatin1Char('\n')) ++i;
            continue;
        }
        if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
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
            continue;
        }
        if (c == QLatin1Char('\'')) {
            // E'...' texts take backslash escapes; plain ones only the doubled quote.
            const bool escapes = i > 0 && (s[i - 1] == QLatin1Char('E') || s[i - 1] == QLatin1Char('e')) &&
                                 (i < 2 || !isIdentPart(s[i - 2]));
            at(i, true);
            i = skipQuoted(s, i, QLatin1Char('\''), escapes);
            continue;
        }
        if (c == QLatin1Char('"')) {
            at(i, true);
            i = skipQuoted(s, i, QLatin1Char('"'), false);
            continue;
        }
        if (c == QLatin1Char('$') && (i == 0 || !isIdentPart(s[i - 1]))) {
            const QString tag = dollarTag(s, i);
            if (!tag.isEmpty()) {
                at(i, true);
                const qsizetype close = s.indexOf(tag, i + tag.size());
                i = close < 0 ? n : close + tag.size();
                continue;
            }
        }
        at(i, false);
        ++i;
    }
}

QStringList statementWords(const QString& sql) {
    QStringList firsts;
    QStringList lead;     // the statement's first words, up to what tells a routine's body
    QString word;
    bool content = false;
    int parens = 0, blocks = 0;   // open parentheses; BEGIN (and CASE) blocks of a routine's body
    qsizetype last = -1;
    const auto endWord = [&] {
        if (word.isEmpty()) return;
        const QString w = word.toUpper();
        word.clear();
        if (lead.size() < 4) lead << w;
        const auto at = [&](int i) { return lead.value(i); };
        const bool routine =
            at(0) == QLatin1String("CREATE") &&
            (at(1) == QLatin1String("FUNCTION") || at(1) == QLatin1String("PROCEDURE") ||
             (at(1) == QLatin1String("OR") && at(2) == QLatin1String("REPLACE") &&
              (at(3) == QLatin1String("FUNCTION") || at(3) == QLatin1String("PROCEDURE"))));
        if (!routine || parens > 0) return;
        if (w == QLatin1String("BEGIN") || (w == QLatin1String("CASE") && blocks > 0)) ++blocks;
        else if (w == QLatin1String("END") && blocks > 0) --blocks;
    };
    const auto endStatement = [&] {
        if (content) firsts << lead.value(0);
        lead.clear();
        content = false;
        parens = blocks = 0;
    };
    scanSql(sql, [&](qsizetype i, bool quoted) {
        const QChar c = sql[i];
        if (i != last + 1) endWord();   // a comment or a quoted text between
        last = i;
        if (!quoted) {
            if (c.isLetterOrNumber() || c == QLatin1Char('_') || (c == QLatin1Char('$') && !word.isEmpty())) {
                word += c;
                content = true;
                return;
            }
            endWord();
            if (c.isSpace()) return;
            if (c == QLatin1Char(';') && blocks == 0) return endStatement();
            if (c == QLatin1Char('(')) ++parens;
            else if (c == QLatin1Char(')') && parens > 0) --parens;
        }
        if (!content) lead << QString();   // it begins with no word
        content = true;
    });
    endWord();
    endStatement();
    return firsts;
}

QString codeMask(const QString& sql) {
    QString mask(sql.size(), QLatin1Char(' '));
    qsizetype quotedFrom = -1;   // a quoted part runs up to the next character of code
    const auto endQuoted = [&](qsizetype to) {
        for (qsizetype k = quotedFrom; quotedFrom >= 0 && k < to; ++k) mask[k] = QLatin1Char('x');
        quotedFrom = -1;
    };
    scanSql(sql, [&](qsizetype i, bool quoted) {
        endQuoted(i);
        if (quoted) quotedFrom = i;
        else mask[i] = sql[i];
    });
    endQuoted(sql.size());
    return mask;
}

bool writesReferencingRow(const QString& sql, const QString& table) {
    static const QRegularExpression written(
        QStringLiteral("^\\s*(?:INSERT\\s+INTO|UPDATE(?:\\s+ONLY)?|COPY)\\s+(?:[\\p{L}_][\\p{L}\\p{N}_$]*\\.)?"
                       "([\\p{L}_][\\p{L}\\p{N}_$]*)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    const auto m = written.match(codeMask(sql));
    return m.hasMatch() && !table.isEmpty() && m.captured(1).compare(table, Qt::CaseInsensitive) == 0;
}

QString numberedMarks(const QString& sql, int* marks) {
    QString out;
    out.reserve(sql.size() + 16);
    qsizetype copied = 0;
    int count = 0;
    scanSql(sql, [&](qsizetype i, bool quoted) {
        if (quoted || sql[i] != QLatin1Char('?')) return;
        out += QStringView(sql).sliced(copied, i - copied);
        out += u'$' + QString::number(++count);
        copied = i + 1;
    });
    out += QStringView(sql).sliced(copied);
    if (marks) *marks = count;
    return out;
}

}  // namespace centraldb
