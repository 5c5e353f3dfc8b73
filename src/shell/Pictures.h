#pragma once
// The program's pictures, drawn in code: the login lights, the toolbar images, the mark shown on
// the splash window and the About box.
#include <QColor>
#include <QIcon>
#include <QPixmap>

namespace shell::pictures {

QPixmap light(const QColor& colour, int size = 28);
// The image of toolbar button `index` (1 to 21); a null icon for separators.
QIcon toolButton(int index);
// The program's mark: a dark red plate with the letter K.
QPixmap mark(int size);

}  // namespace shell::pictures
