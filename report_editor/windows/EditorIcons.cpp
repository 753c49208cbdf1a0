/*
 * Draws the 16-pixel toolbar pictures. Where the desktop theme has an icon, that icon is used.
 * Otherwise a white character on a square tinted by menu group (file, edit, cell) is drawn. The
 * nine alignment commands always get a drawn picture: a framed cell with three short lines at the
 * text position, worked out from the command's place in the enum.
 */
#include "report_editor/windows/EditorIcons.h"

#include <QPainter>
#include <QPixmap>

namespace {

// Matches the 16×16 icon size createToolbar sets on the toolbar.
constexpr int side = 16;

QPixmap blank()
{
    QPixmap pixmap(side, side);
    // A new QPixmap's contents are undefined, so it is cleared to transparent before anything is
    // painted on it.
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// Three short lines placed at one of the nine text positions of a cell.
QIcon alignmentIcon(int position)
{
    QPixmap pixmap = blank();
    QPainter p(&pixmap);
    p.setPen(QColor(0x80, 0x80, 0x80));
    p.drawRect(0, 0, side - 1, side - 1);
    // Position 1–9 runs row by row. For example, 6 (middle right) gives column 2 and row 1, so x =
    // 10 and y = 6. The lines are drawn at y 6, 8 and 10, from x 10 to 13, inside the frame at 15.
    const int column = (position - 1) % 3;
    const int row = (position - 1) / 3;
    const int x = 2 + column * 4;
    const int y = 2 + row * 4;
    p.setPen(QPen(QColor(0x10, 0x30, 0x90), 1));
    for (int i = 0; i < 3; ++i)
        p.drawLine(x, y + i * 2, x + 3, y + i * 2);
    return QIcon(pixmap);
}

// A character on a tinted square for the commands the theme has no picture for.
QIcon letterIcon(const QString& letter, const QColor& colour)
{
    QPixmap pixmap = blank();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawRoundedRect(QRectF(0.5, 0.5, side - 1, side - 1), 3, 3);
    QFont font = p.font();
    font.setPixelSize(12);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, side, side), Qt::AlignCenter, letter);
    return QIcon(pixmap);
}

QIcon themed(const char* name, const QString& letter, const QColor& colour)
{
    // QIcon::fromTheme returns the drawn letter icon when the theme has no icon of that name.
    return QIcon::fromTheme(QString::fromLatin1(name), letterIcon(letter, colour));
}

} // namespace

QIcon editorCommandIcon(EditorCommand command)
{
    using C = EditorCommand;
    const QColor file(0x2f, 0x6f, 0xb0);
    const QColor edit(0x3a, 0x8a, 0x4a);
    const QColor cell(0xb0, 0x60, 0x20);
    switch (command) {
    case C::NewTemplate:
        return themed("document-new", QStringLiteral("新"), file);
    case C::OpenTemplate:
        return themed("document-open", QStringLiteral("开"), file);
    case C::SaveTemplate:
        return themed("document-save", QStringLiteral("存"), file);
    case C::Cut:
        return themed("edit-cut", QStringLiteral("剪"), edit);
    case C::Copy:
        return themed("edit-copy", QStringLiteral("复"), edit);
    case C::Paste:
        return themed("edit-paste", QStringLiteral("粘"), edit);
    case C::InsertRow:
        return letterIcon(QStringLiteral("插"), edit);
    case C::DeleteRow:
        return letterIcon(QStringLiteral("删"), edit);
    case C::TextColour:
        return letterIcon(QStringLiteral("文"), cell);
    case C::BackgroundColour:
        return letterIcon(QStringLiteral("背"), cell);
    case C::Font:
        return themed("preferences-desktop-font", QStringLiteral("字"), cell);
    case C::ToggleWritePositions:
        return letterIcon(QStringLiteral("数"), file);
    default:
        break;
    }
    // Relies on the nine Align values being consecutive in EditorCommand, from AlignTopLeft to
    // AlignBottomRight, in the same row-by-row order alignmentIcon expects. For example,
    // AlignMiddleCentre gives 5.
    const int first = int(C::AlignTopLeft);
    const int position = int(command) - first + 1;
    if (position >= 1 && position <= 9)
        return alignmentIcon(position);
    // A null icon for every command that is not on the toolbar.
    return {};
}
