#pragma once
// Arrangements of the child windows of an MDI area that QMdiArea does not offer.
class QMdiArea;

namespace shell {

// Child windows one above the other, each as wide as the area (minimised ones are left alone).
void tileHorizontally(QMdiArea* area);
// Child windows side by side, each as tall as the area.
void tileVertically(QMdiArea* area);
// The minimised child windows in rows along the bottom of the area, left to right.
void arrangeIcons(QMdiArea* area);

}  // namespace shell
