/*
 * Turns a record key as typed or shown into a 32-bit number, accepting only ASCII digits after an
 * optional leading sign.
 */
#include "forms/framework/KeyText.h"

namespace forms {

std::optional<qint32> parseKey(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        // Digits of other scripts are refused here, so toInt only ever sees plain decimal text.
        if (!(c.isDigit() && c.unicode() < 128) && !(i == 0 && (c == u'-' || c == u'+'))) return std::nullopt;
    }
    bool ok = false;
    const qint32 value = t.toInt(&ok, 10);
    if (!ok) return std::nullopt;
    return value;
}

}  // namespace forms
