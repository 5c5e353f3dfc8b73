#pragma once
// A typing limit for a text box: what the user types, pastes or drops may not make the text
// longer than the limit (or longer than it already was, for a value stored before the limit
// existed). A value the program shows is never cut, so a stored value is shown whole and saved
// back unchanged unless the user edits it. QLineEdit::setMaxLength would cut it.
#include <QString>

class QLineEdit;

namespace platform {

// Sets the box's limit (0: none). The box keeps no Qt maximum length of its own.
void setTypingLimit(QLineEdit* box, int limit);
// The box's typing limit (0: none).
int typingLimit(const QLineEdit* box);

// Cuts what the user entered (the part of `input` that replaced or was added to `before`) so
// that `input` is no longer than the limit, or than what it kept of `before` when that is
// longer; `pos` (the cursor) follows. Validators of text boxes call it.
void fitTypingLimit(QString& input, int& pos, const QString& before, int limit);

}  // namespace platform
