/*
 * Turns a find criterion's text into a field, an operator and a typed operand, and then tests
 * values against it. parseFindCriterion classifies the operand once, as quoted text, #date# or a
 * bare number, and compiles any LIKE pattern. matches() chooses its comparison from that kind and
 * from whether the field holds numbers.
 */
#include "centraldb/FindCriterion.h"

#include "centraldb/DbError.h"
#include "centraldb/FieldValues.h"

namespace centraldb::recordset {

namespace {

DbException error(long number, const QString& description) {
    return DbException(DbError{number, description, QStringLiteral("Recordset")});
}

}  // namespace

FindCriterion parseFindCriterion(const QString& criterion, const std::function<int(const QString&)>& fieldIndex) {
    // The field name may sit in brackets and holds no spaces or operator signs. LIKE needs word
    // boundaries, so a name such as "alike" is not split at its end. Example: "[Precio] >= 12"
    // gives field "Precio", op ">=" and raw "12".
    static const QRegularExpression re(
        QStringLiteral("^\\s*\\[?([^\\]\\s=<>]+?)\\]?\\s*(<=|>=|<>|=|<|>|\\bLIKE\\b)\\s*(.*?)\\s*$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const auto m = re.match(criterion);
    if (!m.hasMatch())
        throw error(dberr::InvalidArgument, QStringLiteral("Criterio de búsqueda no válido: ") + criterion);
    FindCriterion c;
    c.field = fieldIndex(m.captured(1));
    if (c.field < 0) throw error(dberr::ItemNotFound, QStringLiteral("No se encontró el campo ") + m.captured(1));
    c.op = m.captured(2).toUpper();
    QString raw = m.captured(3);
    // Quoted text drops its outer quotes and turns each doubled quote back into one, so 'O''Brien'
    // becomes O'Brien.
    if (raw.size() >= 2 && raw.startsWith(u'\'') && raw.endsWith(u'\'')) {
        c.text = raw.mid(1, raw.size() - 2).replace(QLatin1String("''"), QLatin1String("'"));
    } else if (raw.size() >= 2 && raw.startsWith(u'#') && raw.endsWith(u'#')) {
        const QString t = raw.mid(1, raw.size() - 2).trimmed();
        c.date = QDate::fromString(t, QStringLiteral("dd/MM/yyyy"));
        // dd/MM/yyyy is tried first, then ISO yyyy-MM-dd; a date that neither reads raises 3001.
        if (!c.date.isValid()) c.date = QDate::fromString(t, Qt::ISODate);
        if (!c.date.isValid()) throw error(dberr::InvalidArgument, QStringLiteral("Fecha no válida: ") + t);
        c.kind = FindCriterion::Date;
    } else {
        bool ok = false;
        c.number = raw.toDouble(&ok);
        // A bare operand that reads as a number compares numerically, except under LIKE, which
        // always matches text. The text is kept either way.
        if (ok && c.op != QLatin1String("LIKE")) c.kind = FindCriterion::Number;
        c.text = raw;
    }
    if (c.op == QLatin1String("LIKE")) {
        QString rx;
        // Each * or % becomes .*, every other character is escaped, and the whole pattern is
        // anchored. So 'ab*' matches any display text that starts with ab, ignoring case.
        for (const QChar ch : c.text) {
            if (ch == u'*' || ch == u'%') rx += QLatin1String(".*");
            else rx += QRegularExpression::escape(QString(ch));
        }
        c.like = QRegularExpression(QRegularExpression::anchoredPattern(rx),
                                    QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    }
    return c;
}

bool FindCriterion::matches(const QVariant& v, bool numericField) const {
    // Any op other than the five tested is taken as >=.
    auto order = [&](int cmp) {
        if (op == QLatin1String("=")) return cmp == 0;
        if (op == QLatin1String("<>")) return cmp != 0;
        if (op == QLatin1String("<")) return cmp < 0;
        if (op == QLatin1String(">")) return cmp > 0;
        if (op == QLatin1String("<=")) return cmp <= 0;
        return cmp >= 0;  // >=
    };
    if (!v.isValid() || v.isNull()) return false;
    if (op == QLatin1String("LIKE")) return like.match(displayText(v)).hasMatch();
    if (kind == Date) {
        // Only the date part is compared. A text value is read as dd/MM/yyyy, and one that reads
        // as no date never matches.
        QDate dv = v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
        if (!dv.isValid()) dv = QDate::fromString(v.toString(), QStringLiteral("dd/MM/yyyy"));
        if (!dv.isValid()) return false;
        return order(dv < date ? -1 : dv > date ? 1 : 0);
    }
    bool ok = false;
    double want = number;
    // A quoted operand on a numeric field is read as a number. Example: field 12.5 with criterion
    // 'abc' does not match.
    if (kind == Text && numericField) {
        want = text.toDouble(&ok);
        if (!ok) return false;
    }
    if (kind == Number || numericField) {
        const double have = v.toString().toDouble(&ok);
        if (!ok) return false;
        return order(have < want ? -1 : have > want ? 1 : 0);
    }
    return order(displayText(v).compare(text, Qt::CaseInsensitive));
}

}  // namespace centraldb::recordset
