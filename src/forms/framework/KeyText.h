#pragma once
// A record's key as the user types it or a grid shows it.
#include <QString>
#include <optional>

namespace forms {

// A whole number in 32 bits, blanks around it allowed; nothing for any other text (empty,
// letters, a fraction, out of range).
std::optional<qint32> parseKey(const QString& text);

}  // namespace forms
