#include "centraldb/StatementShape.h"

#include "centraldb/SqlText.h"

#include <QRegularExpression>

namespace centraldb::recordset {

namespace {

// The statement with the contents of literals, quoted names, comments (codeMask, the one reading of
// a statement's text; a quoted part keeps its quotes) and parentheses blanked out (the parentheses themselves stay), so that
// keywords found in it are top-level ones.
QString topLevelMask(const QString& sql) {
    QString m = codeMask(sql);
    int depth = 0;
    for (qsizetype i = 0; i < m.size(); ++i) {
        const QChar c = m[i];
        if (c == u'(') {
            if (depth++ > 0) m[i] = u' ';
        } else if (c == u')') {
            if (--depth > 0) m[i] = u' ';
            if (depth < 0) depth = 0;
        } else if (depth > 0) {
            m[i] = u' ';
        }
    }
    return m;
}

}  // namespace

StatementShape shapeOf(const QString& sql) {
    StatementShape s;
    const QString m = topLevelMask(sql);
    static const QRegularExpression selectRe(QStringLiteral("^\\s*SELECT\\b"), QRegularExpression::CaseInsensitiveOption);
    if (!selectRe.match(m).hasMatch()) return s;
    static const QRegularExpression fromRe(QStringLiteral("\\bFROM\\b"), QRegularExpression::CaseInsensitiveOption);
    const auto from = fromRe.match(m);
    if (!from.hasMatch()) return s;
    // A name, plain or quoted (masked as "xxx"); the table's is taken from the statement's own text.
    static const QRegularExpression tableRe(
        QStringLiteral("\\G\\s+((?:[\\p{L}_][\\p{L}\\p{N}_$]*|\"x+\")(?:\\.(?:[\\p{L}_][\\p{L}\\p{N}_$]*|\"x+\"))?)"
                       "(?:\\s+(?:AS\\s+)?([\\p{L}_][\\p{L}\\p{N}_]*|\"x+\"))?"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    const auto t = tableRe.match(m, from.capturedEnd());
    if (!t.hasMatch()) return s;
    int tailAt = t.capturedEnd(1);
    static const QRegularExpression keyword(
        QStringLiteral("^(WHERE|ORDER|LIMIT|OFFSET|GROUP|HAVING|JOIN|INNER|LEFT|RIGHT|FULL|CROSS|NATURAL|UNION|"
                       "EXCEPT|INTERSECT|FOR|WINDOW)$"),
        QRegularExpression::CaseInsensitiveOption);
    if (t.capturedLength(2) > 0 && !keyword.match(t.captured(2)).hasMatch()) tailAt = t.capturedEnd(2);
    QString tail = m.mid(tailAt);
    // Trailing semicolon and blanks.
    static const QRegularExpression endRe(QStringLiteral("[\\s;]*$"));
    const int end = tailAt + endRe.match(tail).capturedStart();
    tail = m.mid(tailAt, end - tailAt);
    static const QRegularExpression okTail(QStringLiteral("^\\s*($|WHERE\\b|ORDER\\s+BY\\b|LIMIT\\b|OFFSET\\b)"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression badTail(
        QStringLiteral("\\b(JOIN|UNION|INTERSECT|EXCEPT|GROUP\\s+BY|HAVING|WINDOW)\\b|^\\s*,|\\(\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    if (!okTail.match(tail).hasMatch() || badTail.match(tail).hasMatch()) return s;
    if (m.mid(tailAt).trimmed().startsWith(u'(')) return s;  // a function call, not a table
    s.table = sql.mid(t.capturedStart(1), t.capturedLength(1));
    static const QRegularExpression distinctRe(QStringLiteral("\\bDISTINCT\\b"), QRegularExpression::CaseInsensitiveOption);
    const QString list = m.mid(0, from.capturedStart());
    s.plainColumns = !list.contains(u'(') && !distinctRe.match(list).hasMatch();
    static const QRegularExpression orderRe(QStringLiteral("\\bORDER\\s+BY\\b"), QRegularExpression::CaseInsensitiveOption);
    s.hasOrderBy = orderRe.match(tail).hasMatch();
    static const QRegularExpression limitRe(QStringLiteral("\\b(LIMIT|OFFSET|FOR\\s+UPDATE)\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    const auto lim = limitRe.match(tail);
    s.orderInsertAt = lim.hasMatch() ? tailAt + lim.capturedStart() : end;
    return s;
}

}  // namespace centraldb::recordset
