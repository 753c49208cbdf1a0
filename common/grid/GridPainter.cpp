#include "common/grid/GridPainter.h"

#include "common/grid/GridLayout.h"
#include "common/grid/GridSheet.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <optional>

namespace {

Qt::Alignment textAlignment(int alignment)
{
    const int position = (alignment >= 1 && alignment <= 9) ? alignment - 1 : 3;
    const Qt::Alignment horizontal[] = { Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight };
    const Qt::Alignment vertical[] = { Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom };
    return horizontal[position % 3] | vertical[position / 3];
}

QImage cellImage(const GridCell& cell)
{
    QImage image;
    if (cell.format.type == grid::PictureDataCell)
        image.loadFromData(cell.picture);
    else if (cell.format.type == grid::PictureFileNameCell && !cell.text.isEmpty())
        image.load(cell.text);
    return image;
}

// Pictures keep their pixel size as if shown at 96 dots per inch.
constexpr double tenthsPerPixel = 254.0 / 96.0;

void paintPicture(QPainter& p, const QImage& image, const QRectF& rect, int alignment)
{
    const QSizeF natural(image.width() * tenthsPerPixel, image.height() * tenthsPerPixel);
    switch (alignment) {
    case grid::PictureStretched:
        p.drawImage(rect, image);
        return;
    case grid::PictureFitCentred: {
        QSizeF size = natural.scaled(rect.size(), Qt::KeepAspectRatio);
        p.drawImage(QRectF(rect.center() - QPointF(size.width() / 2, size.height() / 2), size), image);
        return;
    }
    case grid::PictureTiled:
    case grid::PictureFitTiled: {
        QSizeF tile = natural;
        if (alignment == grid::PictureFitTiled && natural.height() > 0)
            tile = natural * (rect.height() / natural.height());
        if (tile.width() < 1 || tile.height() < 1)
            return;
        for (double y = rect.top(); y < rect.bottom(); y += tile.height())
            for (double x = rect.left(); x < rect.right(); x += tile.width())
                p.drawImage(QRectF(QPointF(x, y), tile), image);
        return;
    }
    default: {
        // Centred (11) and the text positions: the natural size at that place.
        const Qt::Alignment a = alignment == grid::PictureCentred ? Qt::AlignCenter : textAlignment(alignment);
        double x = rect.left(), y = rect.top();
        if (a & Qt::AlignHCenter)
            x = rect.center().x() - natural.width() / 2;
        else if (a & Qt::AlignRight)
            x = rect.right() - natural.width();
        if (a & Qt::AlignVCenter)
            y = rect.center().y() - natural.height() / 2;
        else if (a & Qt::AlignBottom)
            y = rect.bottom() - natural.height();
        p.drawImage(QRectF(QPointF(x, y), natural), image);
    }
    }
}

void paintDiagonals(QPainter& p, const QRectF& r, int lines)
{
    if (lines & grid::LineDiagonal)
        p.drawLine(r.topLeft(), r.bottomRight());
    if (lines & grid::LineDoubleDiagonal) {
        p.drawLine(r.topLeft(), QPointF(r.right(), r.center().y()));
        p.drawLine(r.topLeft(), QPointF(r.center().x(), r.bottom()));
    }
    if (lines & grid::LineCross) {
        p.drawLine(r.topLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomLeft());
    }
}

} // namespace

QFont GridPainter::cellFont(const GridCellFormat& format, const QString& defaultFamily)
{
    QFont font;
    if (!format.fontName.isEmpty())
        font.setFamilies({ format.fontName, defaultFamily.isEmpty() ? font.defaultFamily() : defaultFamily });
    else if (!defaultFamily.isEmpty())
        font.setFamily(defaultFamily);
    font.setPixelSize(std::max(1, format.fontSize));
    font.setBold(format.fontStyle & grid::FontBold);
    font.setItalic(format.fontStyle & grid::FontItalic);
    font.setStrikeOut(format.fontStyle & grid::FontStrikeOut);
    font.setUnderline(format.fontStyle & grid::FontUnderline);
    return font;
}

QString GridPainter::displayText(const QString& text, const GridCellFormat& format)
{
    return format.passwordInput ? QString(text.size(), QLatin1Char('*')) : text;
}

void GridPainter::paintBlock(QPainter& p, const GridSheet& sheet, const GridLayout& layout, const GridRange& block,
    const QPointF& topLeft, const Options& options)
{
    if (block.isEmpty() || block.lastRow() > layout.rowCount() || block.lastColumn() > layout.columnCount())
        return;
    const qint64 originY = layout.rowTop(block.row);
    const qint64 originX = layout.columnLeft(block.column);
    auto cellRect = [&](const GridRange& r) {
        const double x = topLeft.x() + double(layout.columnLeft(r.column) - originX);
        const double y = topLeft.y() + double(layout.rowTop(r.row) - originY);
        return QRectF(x, y, double(layout.columnLeft(r.lastColumn() + 1) - layout.columnLeft(r.column)),
            double(layout.rowTop(r.lastRow() + 1) - layout.rowTop(r.row)));
    };
    const QRectF blockRect = cellRect(block);

    p.save();
    p.setClipRect(blockRect, Qt::IntersectClip);
    p.fillRect(blockRect, options.background);

    // Merges touching the block, and for each cell of the block the merge covering it (-1 none).
    QList<GridRange> merges;
    for (const GridRange& m : sheet.mergedRanges())
        if (m.intersects(block))
            merges.append(m);
    std::vector<int> mergeOf(size_t(block.rowCount) * block.columnCount, -1);
    for (int i = 0; i < merges.size(); ++i) {
        const GridRange& m = merges[i];
        for (int r = std::max(m.row, block.row); r <= std::min(m.lastRow(), block.lastRow()); ++r)
            for (int c = std::max(m.column, block.column); c <= std::min(m.lastColumn(), block.lastColumn()); ++c)
                mergeOf[size_t(r - block.row) * block.columnCount + (c - block.column)] = i;
    }
    auto mergeAt = [&](int r, int c) -> int {
        if (block.contains(r, c))
            return mergeOf[size_t(r - block.row) * block.columnCount + (c - block.column)];
        for (int i = 0; i < merges.size(); ++i)
            if (merges[i].contains(r, c))
                return i;
        return -1;
    };

    QFont currentFont;
    std::optional<QFontMetricsF> metrics;
    auto paintCell = [&](const GridRange& span) {
        const GridCell& cell = sheet.cell(span.row, span.column);
        const GridCellFormat& f = cell.format;
        const QRectF rect = cellRect(span);
        if (f.backgroundColour != grid::noColour)
            p.fillRect(rect, grid::colourFromBgr(f.backgroundColour));
        const QRectF inner = rect.adjusted(f.margin, f.margin, -f.margin, -f.margin);
        if (inner.width() <= 0 || inner.height() <= 0)
            return;
        if (f.type == grid::PictureDataCell || f.type == grid::PictureFileNameCell) {
            const QImage image = cellImage(cell);
            if (!image.isNull()) {
                p.save();
                p.setClipRect(rect, Qt::IntersectClip);
                paintPicture(p, image, inner, f.alignment);
                p.restore();
            }
            if (f.type == grid::PictureFileNameCell || !image.isNull())
                return;
        }
        if (cell.text.isEmpty())
            return;
        const QFont font = cellFont(f, options.defaultFontFamily);
        if (font != currentFont) {
            p.setFont(font);
            currentFont = font;
            metrics.emplace(p.fontMetrics());
        }
        p.setPen(grid::colourFromBgr(f.textColour));
        const QString text = displayText(cell.text, f);
        // A text that fits on one line is drawn without a clip of its own: a clip per cell makes the
        // printer (a PDF above all) save and restore its state around every cell. Its line may reach
        // into the margins above and below, but not out of the cell.
        int flags = int(textAlignment(f.alignment)) | Qt::TextWordWrap;
        if (!text.contains(QLatin1Char('\n')) && metrics->height() <= rect.height()
            && metrics->horizontalAdvance(text) <= inner.width())
            flags = int(textAlignment(f.alignment)) | Qt::TextDontClip | Qt::TextSingleLine;
        p.drawText(inner, flags, text);
    };

    for (int r = block.row; r <= block.lastRow(); ++r)
        for (int c = block.column; c <= block.lastColumn(); ++c)
            if (mergeAt(r, c) < 0)
                paintCell(GridRange { r, c, 1, 1 });
    for (const GridRange& m : merges)
        paintCell(m);

    // Lines: an edge inside a merge is never drawn; an edge that holds no line is drawn dashed when asked.
    QPen solid(options.lineColour, options.lineWidth);
    solid.setCapStyle(Qt::SquareCap);
    QColor faint = options.lineColour;
    faint.setAlpha(90);
    QPen dashed(faint, 0, Qt::DashLine);
    // Collected and drawn together: one stroke for all the lines of a pen instead of one per edge.
    QList<QLineF> solidLines, dashedLines;
    auto edge = [&](bool line, const QPointF& a, const QPointF& b) {
        if (line)
            solidLines.append(QLineF(a, b));
        else if (options.emptyGridLines)
            dashedLines.append(QLineF(a, b));
    };
    for (int r = block.row; r <= block.lastRow() + 1; ++r) {
        for (int c = block.column; c <= block.lastColumn(); ++c) {
            const int above = mergeAt(r - 1, c);
            if (above >= 0 && above == mergeAt(r, c))
                continue;
            const QRectF rect = cellRect(GridRange { std::min(r, block.lastRow()), c, 1, 1 });
            const double y = r > block.lastRow() ? rect.bottom() : rect.top();
            edge(sheet.hasHorizontalLine(r, c), QPointF(rect.left(), y), QPointF(rect.right(), y));
        }
    }
    for (int r = block.row; r <= block.lastRow(); ++r) {
        for (int c = block.column; c <= block.lastColumn() + 1; ++c) {
            const int left = mergeAt(r, c - 1);
            if (left >= 0 && left == mergeAt(r, c))
                continue;
            const QRectF rect = cellRect(GridRange { r, std::min(c, block.lastColumn()), 1, 1 });
            const double x = c > block.lastColumn() ? rect.right() : rect.left();
            edge(sheet.hasVerticalLine(r, c), QPointF(x, rect.top()), QPointF(x, rect.bottom()));
        }
    }
    if (!dashedLines.isEmpty()) {
        p.setPen(dashed);
        p.drawLines(dashedLines);
    }
    p.setPen(solid);
    if (!solidLines.isEmpty())
        p.drawLines(solidLines);
    for (int r = block.row; r <= block.lastRow(); ++r)
        for (int c = block.column; c <= block.lastColumn(); ++c)
            if (mergeAt(r, c) < 0 && (sheet.cellFormat(r, c).lines & grid::LineDiagonalsAndCross))
                paintDiagonals(p, cellRect(GridRange { r, c, 1, 1 }), sheet.cellFormat(r, c).lines);
    for (const GridRange& m : merges)
        if (sheet.cellFormat(m.row, m.column).lines & grid::LineDiagonalsAndCross)
            paintDiagonals(p, cellRect(m), sheet.cellFormat(m.row, m.column).lines);
    p.restore();
}
