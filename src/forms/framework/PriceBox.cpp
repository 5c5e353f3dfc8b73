/*
 * A price entry box. keyPressEvent admits digits, "." and "," (entered as "."), up to maxTyped
 * characters. When focus truly leaves, focusOutEvent rewrites the box in the currency form built
 * by formatoMoneda, or refuses 16 or more characters. mostrar shows stored values in the same
 * form. valorSql strips the form back to digits and points before decimalSql turns them into an
 * exact number.
 */
#include "forms/framework/PriceBox.h"

#include "forms/framework/Controls.h"
#include "forms/framework/LinkGrids.h"
#include "platform/MessageBox.h"

#include <QKeyEvent>

namespace forms {

QString soloDigitosYPunto(const QString& text) {
    QString out;
    // "$", "," and the parentheses of a negative are all dropped: "($1,234.50)" gives "1234.50".
    for (const QChar c : text)
        if ((c >= u'0' && c <= u'9') || c == u'.') out += c;
    return out;
}

QString formatoMoneda(const QString& plain) {
    const auto exact = decimalSql(plain, 4);
    // A text decimalSql does not accept as a number is shown unchanged.
    if (!exact) return plain;
    QString number = *exact;
    const bool negative = number.startsWith(u'-');
    if (negative) number.remove(0, 1);
    QString whole = number.section(u'.', 0, 0);
    QString frac = number.section(u'.', 1);
    while (frac.size() < 2) frac += u'0';
    // Commas go in from the right every three digits: "1234567" becomes "1234,567" at i=4, then
    // "1,234,567" at i=1.
    for (qsizetype i = whole.size() - 3; i > 0; i -= 3) whole.insert(i, u',');
    const QString shown = QStringLiteral("$") + whole + u'.' + frac;
    // A negative is shown in parentheses: "-3" gives "($3.00)".
    return negative ? u'(' + shown + u')' : shown;
}

PriceBox::PriceBox(int maxTyped, QWidget* parent) : QLineEdit(parent), maxTyped_(maxTyped) {}

// An empty stored value leaves the box empty rather than showing "$0.00".
void PriceBox::mostrar(const QString& plain) { setText(plain.isEmpty() ? QString() : formatoMoneda(plain)); }

std::optional<QString> PriceBox::valorSql() const { return decimalSql(soloDigitosYPunto(text()), 4); }

void PriceBox::keyPressEvent(QKeyEvent* event) {
    const QString typed = event->text();
    if (!typed.isEmpty()) {
        const QChar c = typed.at(0);
        // Keys that carry text are filtered here; keys without text, such as the arrows, reach the
        // base class.
        if (!((c >= u'0' && c <= u'9') || c == u'.' || c == u',')) return;
        // Selected text will be replaced, so it does not count: with maxTyped 8 and 8 characters
        // of which 2 are selected, a character is admitted. Formatting characters such as "$" and
        // "," count toward the limit.
        if (text().size() - selectedText().size() >= maxTyped_) return;
        if (c == u',') {   // the decimal sign as a Spanish keyboard types it: never dropped (16,5 is not 165)
            QKeyEvent point(QEvent::KeyPress, Qt::Key_Period, event->modifiers(), QStringLiteral("."),
                            event->isAutoRepeat(), ushort(event->count()));
            QLineEdit::keyPressEvent(&point);
            event->setAccepted(point.isAccepted());
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void PriceBox::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    if (focusForAMoment(event)) return;   // a box or another window: the typing stands as it is
    const QString plain = soloDigitosYPunto(text());
    // The length counts only digits and points: "$1,234.50" counts 7.
    if (plain.size() >= 16) {
        platform::MsgBoxAbout(this, QStringLiteral("El precio es demasiado grande"));
        clear();
    } else if (!plain.isEmpty()) {
        setText(formatoMoneda(plain));
    }
}

}  // namespace forms
