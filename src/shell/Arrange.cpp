/*
 * Lays out the child windows of an MDI area by hand. The helper shown filters the area's child
 * list by hidden and minimised state. Both tilings go through tile, which divides the space above
 * the minimised windows into equal strips; tileArea finds that space by measuring the tallest
 * minimised window. arrangeIcons packs the minimised windows into rows that grow upward from the
 * bottom edge.
 */
#include "shell/Arrange.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <algorithm>

namespace shell {

namespace {

// Hidden windows are left out in both cases. The list keeps the area's stacking order, bottom
// window first, which is why tile reverses it.
QList<QMdiSubWindow*> shown(QMdiArea* area, bool minimised) {
    QList<QMdiSubWindow*> list;
    for (QMdiSubWindow* w : area->subWindowList(QMdiArea::StackingOrder)) {
        if (w->isHidden()) continue;
        if (w->isMinimized() == minimised) list.append(w);
    }
    return list;
}

// The part of the area left for the normal windows: above the row of icons, if any.
QRect tileArea(QMdiArea* area) {
    QRect r = area->viewport()->rect();
    int iconHeight = 0;
    // Only the tallest minimised window counts: windows 24 and 30 pixels high take 30 pixels off
    // the bottom of the tiling space.
    for (QMdiSubWindow* w : shown(area, true)) iconHeight = std::max(iconHeight, w->height());
    r.setBottom(r.bottom() - iconHeight);
    return r;
}

void tile(QMdiArea* area, bool horizontal) {
    QList<QMdiSubWindow*> list = shown(area, false);
    if (list.isEmpty()) return;
    std::reverse(list.begin(), list.end());   // the active window first
    for (QMdiSubWindow* w : list)
        if (w->isMaximized()) w->showNormal();
    const QRect r = tileArea(area);
    const int n = static_cast<int>(list.size());
    for (int i = 0; i < n; ++i) {
        QRect g;
        if (horizontal) {
            // Each edge comes from the running index, not from adding a fixed strip size, so the
            // rounding remainder is spread and the last strip ends exactly at the bottom: with a
            // height of 100 and n = 3 the edges are 0, 33, 66 and 100.
            const int top = r.top() + r.height() * i / n;
            const int bottom = r.top() + r.height() * (i + 1) / n;
            g = QRect(r.left(), top, r.width(), bottom - top);
        } else {
            const int left = r.left() + r.width() * i / n;
            const int right = r.left() + r.width() * (i + 1) / n;
            g = QRect(left, r.top(), right - left, r.height());
        }
        list[i]->setGeometry(g);
    }
}

}  // namespace

void tileHorizontally(QMdiArea* area) { tile(area, true); }
void tileVertically(QMdiArea* area) { tile(area, false); }

void arrangeIcons(QMdiArea* area) {
    QList<QMdiSubWindow*> icons = shown(area, true);
    // Keep the order the windows were opened in.
    const QList<QMdiSubWindow*> creation = area->subWindowList(QMdiArea::CreationOrder);
    // Sorts the minimised windows by their position in the creation list.
    std::sort(icons.begin(), icons.end(), [&](QMdiSubWindow* a, QMdiSubWindow* b) {
        return creation.indexOf(a) < creation.indexOf(b);
    });
    const QRect r = area->viewport()->rect();
    int x = r.left();
    // bottom is one past the last pixel row, so bottom - height puts each window's lower edge on
    // the area's last row.
    int bottom = r.bottom() + 1;
    int rowHeight = 0;
    for (QMdiSubWindow* w : icons) {
        const QSize s = w->size();
        // A new row starts only when the current row already holds a window and this one would
        // pass the right edge. A window wider than the area therefore still sits alone on its own
        // row. The next row then moves up by the height of the tallest window in the finished row.
        if (x > r.left() && x + s.width() > r.right() + 1) {
            x = r.left();
            bottom -= rowHeight;
            rowHeight = 0;
        }
        w->move(x, bottom - s.height());
        x += s.width();
        rowHeight = std::max(rowHeight, s.height());
    }
}

}  // namespace shell
