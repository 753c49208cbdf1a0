/*
 * Draws every toolbar and list picture in code with QPainter and wraps each in a QIcon that holds
 * a one-times and a two-times pixmap. paint() picks a picture by its ToolbarIcon value and draws
 * it in a 24-unit square, using a few shared helpers (sheet, badge, person) and one palette.
 * drawn() scales the painter so the same coordinates fill either pixmap. toolbarIcon() draws each
 * value once and keeps it, while personIcon() and tagIcon() draw a 16-unit picture anew on every
 * call.
 */
#include "common/ui/ToolbarIcons.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>

namespace ui {

namespace {

// The set's palette: one outline, one paper, and a few accents.
const QColor outline(0x4a, 0x50, 0x5a);
const QColor paper(0xfd, 0xfd, 0xfb);
const QColor blue(0x3c, 0x7d, 0xc8);
const QColor green(0x2e, 0x9a, 0x4a);
const QColor red(0xd0, 0x3a, 0x32);
const QColor orange(0xf0, 0x9a, 0x36);
const QColor grey(0x9a, 0xa4, 0xb0);
const QColor brown(0x8c, 0x6d, 0x46);

// Round caps and joins for the set's outline; 1.2 units is its usual weight.
QPen outlinePen(qreal width = 1.2)
{
    return QPen(outline, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A sheet of paper with a folded corner, the base of the record pictures.
void drawSheet(QPainter& p, const QRectF& r)
{
    // The top right corner is cut 5 units each way, and the two lines after the fill draw the fold
    // inside that cut. For r = (3.5, 1.5, 15, 20) the right edge is 18.5, so the cut runs from
    // (13.5, 1.5) to (18.5, 6.5).
    QPainterPath sheet;
    sheet.moveTo(r.left(), r.top());
    sheet.lineTo(r.right() - 5, r.top());
    sheet.lineTo(r.right(), r.top() + 5);
    sheet.lineTo(r.right(), r.bottom());
    sheet.lineTo(r.left(), r.bottom());
    sheet.closeSubpath();
    p.setPen(outlinePen());
    p.setBrush(paper);
    p.drawPath(sheet);
    p.drawLine(QPointF(r.right() - 5, r.top()), QPointF(r.right() - 5, r.top() + 5));
    p.drawLine(QPointF(r.right() - 5, r.top() + 5), QPointF(r.right(), r.top() + 5));
    // Ruled lines start 8 below the top, 3.5 apart, stop before 2 above the bottom and sit 3 in
    // from each side. For the record sheet (top 1.5, bottom 21.5) they fall at 9.5, 13 and 16.5,
    // since 20 is not below 19.5.
    p.setPen(QPen(grey, 1.2));
    for (qreal y = r.top() + 8; y < r.bottom() - 2; y += 3.5)
        p.drawLine(QPointF(r.left() + 3, y), QPointF(r.right() - 3, y));
}

// A round badge with a white sign on it, bottom right.
void drawBadge(QPainter& p, const QColor& colour, const std::function<void(QPainter&)>& sign)
{
    // The badge is a 10-unit circle centred on (17.5, 17.5), over the sheet's bottom right. The
    // white 2-unit pen set after it is the one the sign lambda draws with, so signs are placed
    // around that centre.
    p.setPen(QPen(colour.darker(130), 1));
    p.setBrush(colour);
    p.drawEllipse(QRectF(12.5, 12.5, 10, 10));
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    sign(p);
}

void drawPerson(QPainter& p, const QPointF& head, qreal scale, const QColor& colour)
{
    // Head and body are fills only, and every measure is multiplied by scale: at 0.7 the head's
    // radius is 1.82 and the body is 6.3 wide, starting 2.24 below the head's centre.
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(head, 2.6 * scale, 2.6 * scale);
    p.drawRoundedRect(
        QRectF(head.x() - 4.5 * scale, head.y() + 3.2 * scale, 9 * scale, 5.5 * scale), 2.5 * scale, 2.5 * scale);
}

void paint(QPainter& p, ToolbarIcon icon)
{
    // Each case sets the pen and brush it needs, since the painter keeps whatever the last helper
    // or case left.
    switch (icon) {
    case ToolbarIcon::AddRecord:
        drawSheet(p, QRectF(3.5, 1.5, 15, 20));
        // A plus of two 6-unit strokes crossing at the badge centre, 3 units either side.
        drawBadge(p, green, [](QPainter& p) {
            p.drawLine(QPointF(17.5, 14.5), QPointF(17.5, 20.5));
            p.drawLine(QPointF(14.5, 17.5), QPointF(20.5, 17.5));
        });
        break;
    case ToolbarIcon::EditRecord: {
        drawSheet(p, QRectF(3.5, 1.5, 15, 20));
        // A pencil lying across the sheet.
        p.save();
        // save() and restore() keep this turn, pen and brush away from later drawing. After
        // rotate(-45) the local y axis points down and right, so the body from -9 to 4 and the tip
        // down to 8 lie along that diagonal through (15, 15).
        p.translate(15, 15);
        p.rotate(-45);
        p.setPen(outlinePen(1));
        p.setBrush(orange);
        p.drawRect(QRectF(-2, -9, 4, 13));
        p.setBrush(QColor(0xf3, 0xd9, 0xb1));
        QPainterPath tip;
        tip.moveTo(-2, 4);
        tip.lineTo(2, 4);
        tip.lineTo(0, 8);
        tip.closeSubpath();
        p.drawPath(tip);
        p.restore();
        break;
    }
    case ToolbarIcon::DeleteRecord:
        drawSheet(p, QRectF(3.5, 1.5, 15, 20));
        drawBadge(p, red, [](QPainter& p) {
            // A cross of two diagonals from 15 to 20 on each axis, 2.5 either side of the badge
            // centre.
            p.drawLine(QPointF(15, 15), QPointF(20, 20));
            p.drawLine(QPointF(20, 15), QPointF(15, 20));
        });
        break;
    case ToolbarIcon::Find:
        // The lens is a circle of radius 6 centred on (9, 9). The 3.5-unit handle starts just
        // outside its lower right edge and runs to (20.5, 20.5).
        p.setPen(outlinePen(2));
        p.setBrush(QColor(0xd6, 0xe8, 0xf8));
        p.drawEllipse(QRectF(3, 3, 12, 12));
        p.setPen(QPen(brown, 3.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(14.5, 14.5), QPointF(20.5, 20.5));
        break;
    case ToolbarIcon::Sort:
        p.setPen(Qt::NoPen);
        p.setBrush(blue);
        // Four bars 5 units apart, each 3.5 wider than the last: 5, 8.5, 12 and 15.5.
        for (int i = 0; i < 4; ++i)
            p.drawRect(QRectF(2.5, 3.5 + i * 5, 5 + i * 3.5, 3));
        p.setPen(QPen(green, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // A downward arrow at x 18.5: a shaft and two heads that meet at its foot.
        p.drawLine(QPointF(18.5, 3), QPointF(18.5, 20));
        p.drawLine(QPointF(14.5, 16), QPointF(18.5, 20.5));
        p.drawLine(QPointF(22.5, 16), QPointF(18.5, 20.5));
        break;
    case ToolbarIcon::Statistics:
        p.setPen(outlinePen(1.4));
        // Axes along the left and bottom edges, then three bars on one base at y 20.5, with
        // heights 9, 15 and 6.
        p.drawLine(QPointF(2.5, 2.5), QPointF(2.5, 21.5));
        p.drawLine(QPointF(2.5, 21.5), QPointF(21.5, 21.5));
        p.setPen(QPen(outline, 1));
        p.setBrush(blue);
        p.drawRect(QRectF(5.5, 11.5, 4, 9));
        p.setBrush(green);
        p.drawRect(QRectF(11.5, 5.5, 4, 15));
        p.setBrush(orange);
        p.drawRect(QRectF(17.5, 14.5, 4, 6));
        break;
    case ToolbarIcon::Export:
        // The sheet is one unit narrower and one further left to leave room for the arrow, which
        // points right and ends at x 21.
        drawSheet(p, QRectF(2.5, 1.5, 14, 20));
        p.setPen(QPen(green, 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(10, 15), QPointF(21, 15));
        p.drawLine(QPointF(17, 11), QPointF(21, 15));
        p.drawLine(QPointF(17, 19), QPointF(21, 15));
        break;
    case ToolbarIcon::Backup:
        // A drive with its light, and an arrow into it.
        p.setPen(outlinePen());
        p.setBrush(QColor(0xc8, 0xcd, 0xd4));
        p.drawRoundedRect(QRectF(2.5, 13.5, 19, 8), 2, 2);
        p.setPen(Qt::NoPen);
        p.setBrush(green);
        p.drawEllipse(QRectF(17, 16.5, 2.5, 2.5));
        p.setBrush(grey);
        p.drawRect(QRectF(5, 17, 8, 1.5));
        // The arrow points down from near the top edge; its heads meet at y 11, 2.5 units above
        // the drive's top at 13.5.
        p.setPen(QPen(blue, 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(12, 1.5), QPointF(12, 10.5));
        p.drawLine(QPointF(8, 7), QPointF(12, 11));
        p.drawLine(QPointF(16, 7), QPointF(12, 11));
        break;
    case ToolbarIcon::Card:
        p.setPen(outlinePen());
        p.setBrush(paper);
        // A pale picture frame from (4, 7) on the left holds a person whose head is at (7.5, 9.5);
        // three text lines sit on the right.
        p.drawRoundedRect(QRectF(1.5, 4.5, 21, 15), 2, 2);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xd6, 0xe8, 0xf8));
        p.drawRect(QRectF(4, 7, 7, 9));
        drawPerson(p, QPointF(7.5, 9.5), 0.7, blue);
        p.setPen(QPen(grey, 1.4));
        for (qreal y : { 8.5, 11.5, 14.5 })
            p.drawLine(QPointF(13, y), QPointF(20, y));
        break;
    case ToolbarIcon::ListColumns:
        p.setPen(outlinePen());
        p.setBrush(paper);
        p.drawRect(QRectF(1.5, 3.5, 21, 17));
        // fillRect ignores the pen, and the band is inset half a unit from the outline's centre
        // line, so it covers little of the frame drawn before it.
        p.fillRect(QRectF(2, 4, 20, 4), blue);
        // Three row rules below the header and two column rules make a three-column grid.
        p.setPen(QPen(grey, 1));
        for (qreal y : { 11.5, 14.5, 17.5 })
            p.drawLine(QPointF(2, y), QPointF(22, y));
        for (qreal x : { 8.5, 15.5 })
            p.drawLine(QPointF(x, 8), QPointF(x, 20));
        break;
    case ToolbarIcon::Print:
        // A printer: the paper in, the body, the printed sheet out.
        p.setPen(outlinePen());
        p.setBrush(paper);
        // Each later shape covers the part of the one before it that it overlaps, so the body
        // hides the lower part of the paper going in.
        p.drawRect(QRectF(6.5, 2.5, 11, 7));
        p.setBrush(QColor(0xa8, 0xb0, 0xba));
        p.drawRoundedRect(QRectF(1.5, 8.5, 21, 9), 2, 2);
        p.setPen(Qt::NoPen);
        p.setBrush(green);
        p.drawEllipse(QRectF(18, 10.5, 2.2, 2.2));
        p.setPen(outlinePen());
        p.setBrush(paper);
        p.drawRect(QRectF(5.5, 14.5, 13, 7));
        p.setPen(QPen(grey, 1));
        p.drawLine(QPointF(7.5, 17.5), QPointF(16.5, 17.5));
        p.drawLine(QPointF(7.5, 19.5), QPointF(14.5, 19.5));
        break;
    case ToolbarIcon::ReportSheet:
        p.setPen(outlinePen());
        p.setBrush(paper);
        p.drawRect(QRectF(3.5, 1.5, 17, 21));
        p.fillRect(QRectF(4, 2, 16, 4), blue);
        // Rules at y 10, 13, 16 and 19, each shifted half a unit so that at scale 1 a 1-unit pen
        // covers one whole pixel row, not two half-lit ones.
        p.setPen(QPen(grey, 1));
        for (int y = 10; y <= 19; y += 3)
            p.drawLine(QPointF(5.5, y + 0.5), QPointF(18.5, y + 0.5));
        p.drawLine(QPointF(10.5, 8), QPointF(10.5, 20));
        break;
    case ToolbarIcon::Calculator:
        p.setPen(outlinePen());
        p.setBrush(QColor(0x5b, 0x63, 0x70));
        p.drawRoundedRect(QRectF(4.5, 1.5, 15, 21), 2, 2);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xc8, 0xe6, 0xc9));
        p.drawRect(QRectF(6.5, 3.5, 11, 5));
        // A 3 × 3 key grid at a 4-unit pitch under the display; only the bottom right key (row 2,
        // column 2) is orange.
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 3; ++column) {
                p.setBrush(column == 2 && row == 2 ? orange : QColor(0xee, 0xee, 0xee));
                p.drawRect(QRectF(6.5 + column * 4, 10.5 + row * 4, 3, 3));
            }
        }
        break;
    case ToolbarIcon::AddressBook:
        p.setPen(outlinePen());
        p.setBrush(QColor(0x4f, 0x8f, 0x5a));
        p.drawRoundedRect(QRectF(4.5, 1.5, 15, 21), 1.5, 1.5);
        p.setBrush(paper);
        p.drawRect(QRectF(7.5, 4.5, 9, 15));
        // The person sits on the paper page; the three orange tabs reach 2.5 units past the
        // cover's right edge at 19.5.
        drawPerson(p, QPointF(12, 9), 0.8, blue);
        p.setPen(Qt::NoPen);
        p.setBrush(orange);
        for (qreal y : { 4.0, 9.0, 14.0 })
            p.drawRect(QRectF(19.5, y, 2.5, 3.5));
        break;
    case ToolbarIcon::Diary:
        p.setPen(outlinePen());
        p.setBrush(QColor(0xb8, 0x4a, 0x3c));
        p.drawRoundedRect(QRectF(4.5, 1.5, 16, 21), 1.5, 1.5);
        p.setBrush(paper);
        p.drawRect(QRectF(8.5, 5.5, 9, 5));
        // Four rings across the cover's left edge, each from x 2.5 to 6.5, crossing that edge at
        // 4.5.
        p.setPen(QPen(outline, 1.6, Qt::SolidLine, Qt::RoundCap));
        for (qreal y : { 4.5, 9.0, 13.5, 18.0 })
            p.drawLine(QPointF(2.5, y), QPointF(6.5, y));
        break;
    case ToolbarIcon::Calendar:
        p.setPen(outlinePen());
        p.setBrush(paper);
        p.drawRect(QRectF(2.5, 3.5, 19, 18));
        p.fillRect(QRectF(3, 4, 18, 5), red);
        p.setPen(Qt::NoPen);
        p.setBrush(grey);
        // Twelve day cells, four across at a 4.2 pitch and three down at 3.5; the last column ends
        // at 19.7, inside the frame's 21.5.
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 4; ++column)
                p.drawRect(QRectF(4.5 + column * 4.2, 11 + row * 3.5, 2.6, 2.2));
        p.setPen(QPen(outline, 1.6, Qt::SolidLine, Qt::RoundCap));
        // Two rings above the red band, drawn last so they stand over it.
        p.drawLine(QPointF(7.5, 1.5), QPointF(7.5, 5.5));
        p.drawLine(QPointF(16.5, 1.5), QPointF(16.5, 5.5));
        break;
    case ToolbarIcon::PostalCode:
        // An envelope with its stamp.
        p.setPen(outlinePen());
        p.setBrush(paper);
        p.drawRect(QRectF(1.5, 5.5, 21, 14));
        // The flap: two lines from the top corners meeting at (12, 13), just below the envelope's
        // middle.
        p.drawLine(QPointF(1.5, 5.5), QPointF(12, 13));
        p.drawLine(QPointF(22.5, 5.5), QPointF(12, 13));
        p.setPen(Qt::NoPen);
        p.setBrush(red);
        // Six small red marks 2.2 apart along the bottom left, from x 3.5 to 16.1.
        for (int i = 0; i < 6; ++i)
            p.drawRect(QRectF(3.5 + i * 2.2, 16, 1.6, 2));
        break;
    case ToolbarIcon::Camera:
        p.setPen(outlinePen());
        p.setBrush(QColor(0x5b, 0x63, 0x70));
        p.drawRect(QRectF(8.5, 3.5, 7, 3));
        p.drawRoundedRect(QRectF(1.5, 5.5, 21, 15), 2.5, 2.5);
        p.setBrush(QColor(0xd6, 0xe8, 0xf8));
        // The lens is two circles on (12, 13), the centre of the body: a pale disc of radius 5 and
        // a blue core of radius 2.5.
        p.drawEllipse(QPointF(12, 13), 5, 5);
        p.setBrush(blue);
        p.drawEllipse(QPointF(12, 13), 2.5, 2.5);
        p.setPen(Qt::NoPen);
        p.setBrush(orange);
        p.drawRect(QRectF(18, 7.5, 2.5, 1.8));
        break;
    case ToolbarIcon::Exit:
        // An open door with an arrow leaving through it.
        p.setPen(outlinePen());
        p.setBrush(QColor(0xd9, 0xb3, 0x80));
        p.drawRect(QRectF(3.5, 1.5, 11, 21));
        p.setPen(Qt::NoPen);
        p.setBrush(outline);
        // The knob at (12, 12) lies on the arrow's path; the arrow, drawn after it, crosses it and
        // runs past the door's right edge at 14.5 to 21.5.
        p.drawEllipse(QPointF(12, 12), 1, 1);
        p.setPen(QPen(red, 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(10, 12), QPointF(21.5, 12));
        p.drawLine(QPointF(17.5, 8), QPointF(21.5, 12));
        p.drawLine(QPointF(17.5, 16), QPointF(21.5, 12));
        break;
    }
}

// The picture at `scale` times its logical size, for screens of that pixel ratio.
QPixmap drawn(int size, qreal scale, const std::function<void(QPainter&)>& draw)
{
    // int() drops any fraction of size times scale; the sizes used here (16 and 24, at 1 and 2)
    // give whole pixels.
    QPixmap pixmap(int(size * scale), int(size * scale));
    // Made transparent first because a new QPixmap's content is undefined; only the drawn shapes
    // should be opaque.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Scaling the painter lets every picture use one set of logical coordinates: at scale 2 the
    // point (12, 12) lands on pixel (24, 24) of a 48 × 48 pixmap.
    painter.scale(scale, scale);
    draw(painter);
    return pixmap;
}

QIcon iconOf(int size, const std::function<void(QPainter&)>& draw)
{
    QIcon icon;
    icon.addPixmap(drawn(size, 1, draw));
    // With a device pixel ratio of 2, QIcon treats this 48-pixel pixmap as the 24-unit picture for
    // screens of twice the density, not as a larger size of its own.
    QPixmap sharp = drawn(size, 2, draw);
    sharp.setDevicePixelRatio(2);
    icon.addPixmap(sharp);
    return icon;
}

} // namespace

QIcon toolbarIcon(ToolbarIcon icon)
{
    // Filled the first time each value is asked for and kept for the rest of the process; the key
    // is the enum's underlying number.
    static QHash<int, QIcon> icons;
    const int key = static_cast<int>(icon);
    if (!icons.contains(key))
        icons.insert(key, iconOf(toolbarIconSize, [icon](QPainter& p) { paint(p, icon); }));
    return icons.value(key);
}

QIcon personIcon(const QColor& colour)
{
    // Not cached: each call draws a new icon in the given colour.
    return iconOf(16, [colour](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawEllipse(QRectF(5, 1, 6, 6));
        p.drawRoundedRect(QRectF(3, 8, 10, 7), 3, 3);
    });
}

QIcon tagIcon(const QColor& colour)
{
    return iconOf(16, [colour](QPainter& p) {
        // A tag pointing right: a body from x 2 to 10 with its point at (14, 8), outlined a shade
        // darker than its fill, with a white hole at (5, 8).
        QPainterPath tag;
        tag.moveTo(2, 3);
        tag.lineTo(10, 3);
        tag.lineTo(14, 8);
        tag.lineTo(10, 13);
        tag.lineTo(2, 13);
        tag.closeSubpath();
        p.setPen(colour.darker(150));
        p.setBrush(colour);
        p.drawPath(tag);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(5, 8), 1.5, 1.5);
    });
}

} // namespace ui
