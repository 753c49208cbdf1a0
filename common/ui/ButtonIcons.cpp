/*
 * Paints each button icon once on a transparent 16 × 16 pixmap and keeps the four icons for
 * buttonIcon to hand out.
 */
#include "common/ui/ButtonIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace ui {

namespace {

QPixmap draw(ButtonIcon icon)
{
    QPixmap pixmap(16, 16);
    // A new QPixmap's contents are undefined, so it is cleared to transparent before anything is
    // drawn.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    switch (icon) {
    case ButtonIcon::Confirm: {
        // A green tick with rounded ends, drawn from the left middle down to the bottom and then
        // up to the top right.
        painter.setPen(QPen(QColor(0x1e, 0x8c, 0x2e), 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPainterPath tick;
        tick.moveTo(2.5, 8.5);
        tick.lineTo(6.5, 12.5);
        tick.lineTo(13.5, 3.5);
        painter.drawPath(tick);
        break;
    }
    case ButtonIcon::Exit: {
        // An open door with an arrow leaving through it.
        painter.setPen(QPen(QColor(0x6b, 0x4a, 0x2b), 1.4));
        painter.setBrush(QColor(0xd9, 0xb3, 0x80));
        // The door is a filled rectangle on the left half.
        painter.drawRect(QRectF(2.5, 1.5, 7, 13));
        painter.setPen(QPen(QColor(0xc0, 0x2a, 0x2a), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // The red arrow is a shaft from inside the door out to the right, with two head strokes
        // that meet at its tip (14, 8).
        painter.drawLine(QPointF(7, 8), QPointF(14, 8));
        painter.drawLine(QPointF(11, 5), QPointF(14, 8));
        painter.drawLine(QPointF(11, 11), QPointF(14, 8));
        break;
    }
    case ButtonIcon::Delete: {
        painter.setPen(QPen(QColor(0xc8, 0x1e, 0x1e), 2.6, Qt::SolidLine, Qt::RoundCap));
        // Two diagonals across the square make a red cross.
        painter.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
        painter.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
        break;
    }
    case ButtonIcon::Dismiss: {
        painter.setPen(QPen(QColor(0x50, 0x50, 0x50), 1.6));
        painter.setBrush(QColor(0xe8, 0xe8, 0xe8));
        // A grey disc with a single red diagonal stroke across it.
        painter.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        painter.setPen(QPen(QColor(0xb0, 0x20, 0x20), 2, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(4.5, 11.5), QPointF(11.5, 4.5));
        break;
    }
    }
    return pixmap;
}

} // namespace

QIcon buttonIcon(ButtonIcon icon)
{
    // Built on the first call. The order must match the enum, because the enum's value indexes
    // this array.
    static const QIcon icons[] = { QIcon(draw(ButtonIcon::Confirm)), QIcon(draw(ButtonIcon::Exit)),
        QIcon(draw(ButtonIcon::Delete)), QIcon(draw(ButtonIcon::Dismiss)) };
    return icons[static_cast<int>(icon)];
}

} // namespace ui
