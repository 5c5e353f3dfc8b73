/*
 * Draws the program's pictures in code on transparent pixmaps with QPainter: a shaded round light,
 * the toolbar images and the lettered mark. Most toolbar images come from the current Qt style;
 * print and preview are drawn here. Each function paints a new pixmap on every call and keeps
 * nothing between calls.
 */
#include "shell/Pictures.h"

#include <QApplication>
#include <QPainter>
#include <QRadialGradient>
#include <QStyle>

namespace shell::pictures {

QPixmap light(const QColor& colour, int size) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The gradient's centre sits at 35% of the size from the top-left corner and reaches 60% of
    // it, so the lighter colour falls up and to the left like a highlight. With size 28, the
    // centre is (9.8, 9.8) and the radius is 16.8.
    QRadialGradient g(size * 0.35, size * 0.35, size * 0.6);
    g.setColorAt(0, colour.lighter(170));
    g.setColorAt(1, colour.darker(120));
    p.setBrush(g);
    p.setPen(QPen(Qt::darkGray, 1.5));
    // The 1.5 inset keeps the 1.5-wide pen inside the pixmap: with size 28, the circle spans 1.5
    // to 26.5.
    p.drawEllipse(QRectF(1.5, 1.5, size - 3, size - 3));
    return pm;
}

namespace {
// A 20×20 image: with preview, a page with a magnifying glass over its lower right; without it, a
// printer body with a sheet above and a sheet below.
QIcon drawn(bool preview) {
    QPixmap pm(20, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    if (preview) {
        p.setBrush(Qt::white);
        p.drawRect(3, 1, 11, 15);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Qt::darkBlue, 2));
        p.drawEllipse(QRectF(8, 8, 7, 7));
        p.drawLine(QPointF(14, 14), QPointF(18, 18));
    } else {
        p.setBrush(Qt::white);
        p.drawRect(5, 1, 10, 7);
        p.setBrush(Qt::lightGray);
        p.drawRoundedRect(QRectF(1.5, 7.5, 17, 8), 2, 2);
        p.setBrush(Qt::white);
        p.drawRect(5, 13, 10, 6);
    }
    return QIcon(pm);
}
}  // namespace

QIcon toolButton(int index) {
    QStyle* s = QApplication::style();
    // Any index not listed gets a null icon: the separators 4, 7, 9, 12, 17 and 19, and any number
    // outside 1 to 21.
    switch (index) {
    case 1: return s->standardIcon(QStyle::SP_FileIcon);
    case 2: return s->standardIcon(QStyle::SP_FileDialogContentsView);
    case 3: return s->standardIcon(QStyle::SP_TrashIcon);
    case 5: return s->standardIcon(QStyle::SP_DialogApplyButton);
    case 6: return s->standardIcon(QStyle::SP_DialogCancelButton);
    case 8: return s->standardIcon(QStyle::SP_FileDialogInfoView);
    case 10: return s->standardIcon(QStyle::SP_DialogCloseButton);
    case 11: return s->standardIcon(QStyle::SP_DialogHelpButton);
    case 13: return s->standardIcon(QStyle::SP_MediaSkipBackward);
    case 14: return s->standardIcon(QStyle::SP_MediaSeekBackward);
    case 15: return s->standardIcon(QStyle::SP_MediaSeekForward);
    case 16: return s->standardIcon(QStyle::SP_MediaSkipForward);
    case 18: return s->standardIcon(QStyle::SP_FileDialogListView);
    case 20: return drawn(false);
    case 21: return drawn(true);
    default: return {};
    }
}

QPixmap mark(int size) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(128, 0, 0));
    // The corner radius is one eighth of the size; for 64, that is 8 pixels.
    p.drawRoundedRect(QRectF(0, 0, size, size), size / 8.0, size / 8.0);
    QFont f(QStringLiteral("DejaVu Serif"));
    f.setBold(true);
    // Integer arithmetic: size 64 gives 128 / 3 = 42 pixels for the letter.
    f.setPixelSize(size * 2 / 3);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QStringLiteral("K"));
    return pm;
}

}  // namespace shell::pictures
