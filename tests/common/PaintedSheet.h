#pragma once

#include "common/grid/GridLayout.h"
#include "common/grid/GridPainter.h"
#include "common/grid/GridSheet.h"

#include <QImage>
#include <QPainter>

#include <cmath>

// A sheet painted by the grid's painter into an image, and where ink fell on it: enough to see whether a
// cell's text shows whole inside the cell.
namespace paintedsheet {

struct Painted
{
    QImage image;
    double pixelsPerTenth = 1;
    GridLayout layout;

    // The cell's rect in pixels, and its rect inside the cell's margins.
    QRect cellRect(const GridSheet& sheet, int row, int column) const
    {
        const GridRange span = sheet.cellSpan(row, column);
        const auto px = [this](qint64 tenths) { return int(std::lround(double(tenths) * pixelsPerTenth)); };
        return QRect(QPoint(px(layout.columnLeft(span.column)), px(layout.rowTop(span.row))),
            QPoint(px(layout.columnLeft(span.lastColumn() + 1)) - 1, px(layout.rowTop(span.lastRow() + 1)) - 1));
    }
    QRect innerRect(const GridSheet& sheet, int row, int column) const
    {
        const int margin = int(std::lround(sheet.cellFormat(row, column).margin * pixelsPerTenth));
        return cellRect(sheet, row, column).adjusted(margin, margin, -margin, -margin);
    }
};

// The whole sheet on white, without grid lines, at `pixelsPerTenth` pixels per tenth of a millimetre.
inline Painted paint(const GridSheet& sheet, double pixelsPerTenth)
{
    Painted painted;
    painted.pixelsPerTenth = pixelsPerTenth;
    painted.layout = GridLayout(sheet);
    painted.image = QImage(int(std::ceil(double(painted.layout.totalWidth()) * pixelsPerTenth)),
        int(std::ceil(double(painted.layout.totalHeight()) * pixelsPerTenth)), QImage::Format_RGB32);
    painted.image.fill(Qt::white);
    QPainter p(&painted.image);
    p.scale(pixelsPerTenth, pixelsPerTenth);
    GridPainter::Options options;
    options.emptyGridLines = false;
    GridPainter::paintBlock(
        p, sheet, painted.layout, { 1, 1, sheet.sheetRowCount(), sheet.sheetColumnCount() }, QPointF(0, 0), options);
    return painted;
}

inline bool isInk(QRgb pixel)
{
    return qGray(pixel) < 200;
}

struct Ink
{
    QRect bounds; // null when there is none
    int pixels = 0;
};

// The ink within `area` of the image (the whole image when `area` is null).
inline Ink inkIn(const QImage& image, QRect area = {})
{
    if (area.isNull())
        area = image.rect();
    area = area.intersected(image.rect());
    Ink ink;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) {
            if (!isInk(line[x]))
                continue;
            ++ink.pixels;
            ink.bounds = ink.bounds.united(QRect(x, y, 1, 1));
        }
    }
    return ink;
}

} // namespace paintedsheet
