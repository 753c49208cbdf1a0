#include "common/grid/GridPainter.h"

#include "common/grid/GridLayout.h"
#include "common/grid/GridSheet.h"
#include "common/pdf/PdfMissingText.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <cmath>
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

// A font without a bold face of its own (the CJK fonts here have none) is made bold by the font engine as
// it draws the glyphs at their size, which it does not do through a scaled painter such as the grid's on
// screen: there bold text came out regular. It is drawn at its size on the device instead. Printers and PDF
// files embolden such text themselves.
void drawCellText(QPainter& p, const QRectF& rect, int flags, const QString& text)
{
    const QTransform t = p.transform();
    const bool scaledOnScreen = t.type() == QTransform::TxScale && std::abs(t.m11() - t.m22()) < 1e-9 && p.paintEngine()
        && p.paintEngine()->type() == QPaintEngine::Raster;
    if (!p.font().bold() || !scaledOnScreen) {
        p.drawText(rect, flags, text);
        return;
    }
    QFont font = p.font();
    const double dpi = p.device()->logicalDpiY();
    const double pixels = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * dpi / 72.0;
    font.setPointSizeF(std::max(0.5, pixels * std::abs(t.m22()) * 72.0 / dpi));
    p.save();
    p.resetTransform();
    p.setFont(font);
    p.drawText(t.mapRect(rect), flags, text);
    p.restore();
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

// The part of a cell a text of `height` takes: the cell's inner rect, or the whole height of the cell
// for a line reaching into the margins above and below.
QRectF textArea(const QRectF& rect, const QRectF& inner, double height)
{
    return height <= inner.height() ? inner : QRectF(inner.left(), rect.top(), inner.width(), rect.height());
}

// Texts are never shrunk below 1.5 mm.
constexpr int smallestFontSize = 15;

} // namespace

GridPainter::TextPlacement GridPainter::placeText(const QString& text, const QFont& font, const QRectF& rect,
    const QRectF& inner, Qt::Alignment alignment, QPaintDevice* device)
{
    constexpr double slack = 1e-3;
    auto metricsOf = [device](const QFont& f) { return device ? QFontMetricsF(f, device) : QFontMetricsF(f); };
    auto lineCount = [](const QFontMetricsF& m, double height) {
        return std::max(1, int(std::floor((height + m.leading()) / m.lineSpacing() + slack)));
    };
    // In a cell that holds one line of its own font, a smaller font keeps the text on its own lines rather
    // than wrapping it onto lines of tiny characters.
    const bool oneLineCell = lineCount(metricsOf(font), inner.height()) == 1;
    const int ownLines = int(text.count(QLatin1Char('\n'))) + 1;
    // The place of the text in `f`, wrapped at the cell's inner width, when that fits the cell: one line
    // may reach into the margins above and below, several lines keep within them.
    auto fitting = [&](const QFont& f, int flags) -> std::optional<TextPlacement> {
        const QFontMetricsF m = metricsOf(f);
        const QSizeF size = m.boundingRect(QRectF(0, 0, inner.width(), 1e9), flags, text).size();
        const bool oneLine = size.height() <= m.height() + slack;
        const double room = oneLine ? rect.height() : inner.height();
        if (size.width() > inner.width() + slack || size.height() > room + slack)
            return std::nullopt;
        if (oneLineCell && (flags & Qt::TextWordWrap) && lineCount(m, size.height()) > ownLines)
            return std::nullopt;
        return TextPlacement { f, textArea(rect, inner, size.height()), flags, true };
    };
    const int smallest = std::min(smallestFontSize, font.pixelSize());
    // The largest font up to the cell's own at which the text fits; words are broken only where no font
    // fits them whole.
    for (const int wrap : { int(Qt::TextWordWrap), int(Qt::TextWrapAnywhere) }) {
        const int flags = int(alignment) | wrap;
        if (const auto placed = fitting(font, flags))
            return *placed;
        std::optional<TextPlacement> best;
        int low = smallest;
        int high = font.pixelSize() - 1;
        while (low <= high) {
            const int middle = (low + high) / 2;
            QFont smaller = font;
            smaller.setPixelSize(middle);
            if (const auto placed = fitting(smaller, flags)) {
                best = placed;
                low = middle + 1;
            } else {
                high = middle - 1;
            }
        }
        if (best)
            return *best;
    }
    // Too long for the cell even in the smallest font: as much of it as the cell holds.
    QFont small = font;
    small.setPixelSize(smallest);
    return { small, inner, int(alignment) | Qt::TextWrapAnywhere, false };
}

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
    // The lines on the block's edges run along its border, half outside it (a line of one device pixel on
    // the right and bottom edges lies wholly outside): the clip leaves room for them.
    const double devicePixel = 1.0 / std::max(1e-9, std::sqrt(std::abs(p.transform().determinant())));
    const double halfLine = options.lineWidth / 2;
    p.setClipRect(
        blockRect.adjusted(-halfLine, -halfLine, halfLine + devicePixel, halfLine + devicePixel), Qt::IntersectClip);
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
        const QRectF rect = options.mergesWithinBlock ? cellRect(span).intersected(blockRect) : cellRect(span);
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
        if (options.printedCharacters)
            options.printedCharacters->add(font, text);
        const Qt::Alignment alignment = textAlignment(f.alignment);
        // A text that fits on one line is drawn without a clip of its own: a clip per cell makes the
        // printer (a PDF above all) save and restore its state around every cell. Its line may reach
        // into the margins above and below, but not out of the cell.
        if (!text.contains(QLatin1Char('\n')) && metrics->height() <= rect.height()
            && metrics->horizontalAdvance(text) <= inner.width()) {
            drawCellText(p, textArea(rect, inner, metrics->height()),
                int(alignment) | Qt::TextDontClip | Qt::TextSingleLine, text);
            return;
        }
        const TextPlacement placed = placeText(text, font, rect, inner, alignment, p.device());
        if (placed.font != currentFont) {
            p.setFont(placed.font);
            currentFont = placed.font;
            metrics.emplace(p.fontMetrics());
        }
        if (placed.whole) {
            drawCellText(p, placed.rect, placed.flags | Qt::TextDontClip, text);
            return;
        }
        p.save();
        p.setClipRect(rect, Qt::IntersectClip);
        drawCellText(p, placed.rect, placed.flags, text);
        p.restore();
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
