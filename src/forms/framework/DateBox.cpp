#include "forms/framework/DateBox.h"

#include "platform/MessageBox.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QSignalBlocker>

namespace forms {

namespace {

int widthOf(int part) { return part == 2 ? 4 : 2; }   // the year takes four digits

bool isSeparator(const QString& text) {
    return text == QLatin1String("/") || text == QLatin1String("-") || text == QLatin1String(".") ||
           text == QLatin1String(" ");
}

}  // namespace

QString DateBox::fourDigitYear(QString format) {
    static const QRegularExpression twoDigits(QStringLiteral("(?<!y)yy(?!y)"));
    format.replace(twoDigits, QStringLiteral("yyyy"));
    return format;
}

DateBox::DateBox(const QString& format, QWidget* parent) : QDateEdit(parent) {
    setCalendarPopup(true);
    const QString shown = fourDigitYear(format);
    setDisplayFormat(shown);
    // The parts in the order shown, and the separator between them.
    for (int i = 0; i < shown.size(); ++i) {
        const QChar c = shown[i];
        const Part p = c == QLatin1Char('d') ? Day : c == QLatin1Char('M') ? Month : c == QLatin1Char('y') ? Year : Part(-1);
        if (p >= 0) {
            if (!order_.contains(p)) order_ << p;
        } else if (!c.isLetter() && !order_.isEmpty() && order_.size() < 3) {
            separator_ = c;
        }
    }
    if (order_.size() != 3) order_ = {Day, Month, Year};
    lineEdit()->installEventFilter(this);   // a click into the text
}

bool DateBox::eventFilter(QObject* watched, QEvent* event) {
    // A click into the text readies the box for a new date (what was half typed is dropped).
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonPress) {
        if (typing_) cancelTyping();
        fresh_ = true;
    }
    return QDateEdit::eventFilter(watched, event);
}

void DateBox::startFresh() {
    fresh_ = true;
    lineEdit()->selectAll();
}

void DateBox::cancelTyping() {
    if (!typing_) return;
    typing_ = false;
    fresh_ = false;
    showDate();
}

void DateBox::showDate() {
    // Setting the date again has the date edit forget what it read from the text typed and show
    // its date.
    setDateTime(dateTime());
}

void DateBox::showTyped() {
    QStringList shown;
    for (Part p : order_) shown << parts_[p].leftJustified(widthOf(p), QLatin1Char('_'));
    const QString text = shown.join(separator_);
    // The typed text is shown as it stands, not read back by the date edit until it is taken.
    const QSignalBlocker block(lineEdit());
    lineEdit()->setText(text);
    int cursor = 0;
    for (int i = 0; i <= current_ && i < 3; ++i)
        cursor += (i < current_ ? widthOf(order_[i]) + 1 : int(parts_[order_[i]].size()));
    lineEdit()->setCursorPosition(cursor);
}

void DateBox::typeDigit(QChar digit) {
    if (!typing_ || fresh_) {
        typing_ = true;
        fresh_ = false;
        for (QString& p : parts_) p.clear();
        current_ = 0;
    }
    Part p = order_[current_];
    if (parts_[p].size() >= widthOf(p)) {
        if (current_ == 2) return;   // every part is full
        p = order_[++current_];
    }
    parts_[p] += digit;
    if (parts_[p].size() == widthOf(p) && current_ < 2) ++current_;
    showTyped();
    // Complete when the last part shown is full and the others were typed.
    const Part last = order_[2];
    if (parts_[last].size() == widthOf(last) && !parts_[Day].isEmpty() && !parts_[Month].isEmpty() &&
        !parts_[Year].isEmpty())
        finishTyping();
}

void DateBox::closePart() {
    if (!parts_[order_[current_]].isEmpty() && current_ < 2) ++current_;
    showTyped();
}

bool DateBox::finishTyping() {
    if (!typing_ || finishing_) return true;
    finishing_ = true;
    typing_ = false;
    fresh_ = false;
    QDate typed;
    const QString& y = parts_[Year];
    if (!parts_[Day].isEmpty() && !parts_[Month].isEmpty() && (y.size() == 2 || y.size() == 4)) {
        const int year = y.size() == 2 ? 2000 + y.toInt() : y.toInt();
        typed = QDate(year, parts_[Month].toInt(), parts_[Day].toInt());
    }
    const bool ok = typed.isValid() && typed >= minimumDate() && typed <= maximumDate();
    if (ok) setDate(typed);
    showDate();
    if (!ok) {
        QStringList written;
        for (Part p : order_) written << parts_[p];
        while (!written.isEmpty() && written.last().isEmpty()) written.removeLast();
        platform::MsgBox(QStringLiteral("La fecha \"%1\" no es válida. Escriba el día, el mes y el año, por ejemplo %2.")
                             .arg(written.join(separator_), textFromDateTime(QDateTime(QDate(2026, 12, 3), QTime()))),
                         platform::MsgButtons::Ok, platform::MsgIcon::Exclamation, platform::applicationTitle());
        showDate();
    }
    lineEdit()->selectAll();
    fresh_ = true;
    finishing_ = false;
    return ok;
}

void DateBox::keyPressEvent(QKeyEvent* event) {
    const QString text = event->text();
    const bool command = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (!command && text.size() == 1 && text[0].isDigit()) {
        typeDigit(text[0]);
        event->accept();
        return;
    }
    if (typing_) {
        if (!command && isSeparator(text)) {
            closePart();
            event->accept();
            return;
        }
        switch (event->key()) {
        case Qt::Key_Backspace: {
            if (parts_[order_[current_]].isEmpty() && current_ > 0) --current_;
            QString& part = parts_[order_[current_]];
            if (!part.isEmpty()) part.chop(1);
            showTyped();
            event->accept();
            return;
        }
        case Qt::Key_Escape:
            cancelTyping();
            break;   // on to the window, whose Esc may close it
        case Qt::Key_Return:
        case Qt::Key_Enter:
            finishTyping();
            event->accept();
            return;
        default:
            finishTyping();   // an arrow key works on the date taken
            break;
        }
    }
    QDateEdit::keyPressEvent(event);
}

void DateBox::mousePressEvent(QMouseEvent* event) {
    if (typing_) cancelTyping();
    QDateEdit::mousePressEvent(event);
    fresh_ = true;
}

void DateBox::focusInEvent(QFocusEvent* event) {
    QDateEdit::focusInEvent(event);
    startFresh();
}

void DateBox::focusOutEvent(QFocusEvent* event) {
    finishTyping();
    QDateEdit::focusOutEvent(event);
}

bool DateBox::focusNextPrevChild(bool next) {
    // Tab leaves the box (the date edit's own Tab would walk its day, month and year).
    finishTyping();
    return QWidget::focusNextPrevChild(next);
}

}  // namespace forms
