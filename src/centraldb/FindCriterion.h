#pragma once
// A recordset's client-side find criterion, in the forms the windows write: "col = 'text'", "col = 12",
// "col = #dd/mm/yyyy#", "col LIKE 'ab*'" ("*" or "%" as wildcard), also "<", ">", "<=", ">=", "<>".
#include <QDate>
#include <QRegularExpression>
#include <QString>
#include <QVariant>
#include <functional>

namespace centraldb::recordset {

struct FindCriterion {
    int field = -1;
    QString op;            // = <> < > <= >= LIKE
    enum Kind { Text, Number, Date } kind = Text;
    QString text;
    double number = 0;
    QDate date;
    QRegularExpression like;

    // Whether a value of the field matches (a NULL never does); numericField: the field holds numbers.
    bool matches(const QVariant& value, bool numericField) const;
};

// Reads a criterion, its field found through fieldIndex (-1 when absent). Raises DbException:
// 3001 for a criterion or date it cannot read, 3265 for an unknown field.
FindCriterion parseFindCriterion(const QString& criterion, const std::function<int(const QString&)>& fieldIndex);

}  // namespace centraldb::recordset
