#include "shell/ScriptSplitter.h"

namespace shell {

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

QStringList splitStatements(const QString& script) {
    QStringList statements;
    const QString& s = script;
    const qsizetype n = s.size();
    qsizetype start = 0;
    bool content = false;   // the current statement holds more than blanks and comments
    qsizetype i = 0;
    const auto finish = [&](qsizetype end) {
        if (content) statements << s.mid(start, end - start).trimmed();
        start = end + 1;
        content = false;
    };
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
        if (c == QLatin1Char(';')) {
            finish(i);
            ++i;
            continue;
        }
        if (!c.isSpace()) content = true;
        if (c == QLatin1Char('\'')) {
            // E'...' texts take backslash escapes; plain ones only the doubled quote.
            const bool escapes = i > 0 && (s[i - 1] == QLatin1Char('E') || s[i - 1] == QLatin1Char('e')) &&
                                 (i < 2 || !isIdentPart(s[i - 2]));
            i = skipQuoted(s, i, QLatin1Char('\''), escapes);
            continue;
        }
        if (c == QLatin1Char('"')) {
            i = skipQuoted(s, i, QLatin1Char('"'), false);
            continue;
        }
        if (c == QLatin1Char('$') && (i == 0 || !isIdentPart(s[i - 1]))) {
            const QString tag = dollarTag(s, i);
            if (!tag.isEmpty()) {
                const qsizetype close = s.indexOf(tag, i + tag.size());
                i = close < 0 ? n : close + tag.size();
                continue;
            }
        }
        ++i;
    }
    finish(n);
    return statements;
}

}  // namespace shell
