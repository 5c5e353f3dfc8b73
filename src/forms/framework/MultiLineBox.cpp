/*
 * A multi-line text box whose every user entry passes through one filter, admit, which applies the
 * entry rule and then cuts the result to the room left under the maximum length. Typed characters
 * and Enter go through enter, pastes and drops through insertFromMimeData, and input-method
 * commits are rewritten in inputMethodEvent. setText bypasses admit, so program text is kept
 * whole.
 */
#include "forms/framework/MultiLineBox.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>

namespace forms {

MultiLineBox::MultiLineBox(QWidget* parent) : QPlainTextEdit(parent) {
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
}

void MultiLineBox::setText(const QString& text) {
    // An unchanged text skips setPlainText, which would clear the undo history and reset the
    // cursor.
    if (toPlainText() != text) setPlainText(text);
}

// A negative length becomes 0, which means no limit.
void MultiLineBox::setMaxLength(int length) { maxLength_ = std::max(0, length); }

QString MultiLineBox::admit(const QString& entered) const {
    QString kept = rule_ ? rule_(entered) : entered;
    if (maxLength_ > 0) {
        const qsizetype selected = textCursor().selectedText().size();
        // Selected text is about to be replaced, so it counts as room: with a limit of 10 and 8
        // characters of which 3 are selected, room is 10-(8-3)=5, and a 7-character entry keeps
        // its first 5. If program text already exceeds the limit, room stays 0.
        const qsizetype room = std::max<qsizetype>(0, maxLength_ - (toPlainText().size() - selected));
        if (kept.size() > room) kept.truncate(room);
    }
    return kept;
}

void MultiLineBox::enter(const QString& entered) {
    const QString kept = admit(entered);
    // An entry that the rule or the limit reduces to nothing leaves the box as it was.
    if (!kept.isEmpty()) insertPlainText(kept);
}

void MultiLineBox::keyPressEvent(QKeyEvent* event) {
    if (isReadOnly()) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    const auto mods = event->modifiers();
    // Alt is excluded because Ctrl+Alt (AltGr) still types characters on some keyboards.
    const bool shortcut = (mods & (Qt::ControlModifier | Qt::MetaModifier)) && !(mods & Qt::AltModifier);
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // A new line goes through the same filter, so it counts against the limit and the rule.
        enter(QStringLiteral("\n"));
        event->accept();
        return;
    }
    const QString text = event->text();
    if (!shortcut && !text.isEmpty() && text[0].isPrint()) {
        enter(text);
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);   // moves, deletes, shortcuts (a paste comes back below)
}

void MultiLineBox::insertFromMimeData(const QMimeData* source) {
    if (source && source->hasText()) enter(source->text());
}

void MultiLineBox::inputMethodEvent(QInputMethodEvent* event) {
    // Pre-edit updates with no committed text pass through unfiltered.
    if (isReadOnly() || event->commitString().isEmpty()) {
        QPlainTextEdit::inputMethodEvent(event);
        return;
    }
    const QString kept = admit(event->commitString());
    QInputMethodEvent replaced(event->preeditString(), event->attributes());
    // Only the committed text is replaced; the pre-edit string, its attributes and the replacement
    // range are kept.
    replaced.setCommitString(kept, event->replacementStart(), event->replacementLength());
    QPlainTextEdit::inputMethodEvent(&replaced);
}

}  // namespace forms
