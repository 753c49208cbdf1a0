#pragma once

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QString>

class GridLayout;
class GridSheet;
class QPaintDevice;
class QPainter;
struct GridCellFormat;
struct GridRange;
namespace pdf {
class PrintedCharacters;
}

// Draws a block of a sheet. The screen and the printer share it, so the grid prints what it shows.
// The painter's units are tenths of a millimetre (the caller scales it to its device).
class GridPainter
{
public:
    struct Options
    {
        QColor background = Qt::white;
        QColor lineColour = Qt::black;
        // Draw the edges that hold no line as dashed lines.
        bool emptyGridLines = true;
        // Width of the lines in tenths of a millimetre; 0 draws one device pixel.
        double lineWidth = 0;
        // The font of cells whose format names none.
        QString defaultFontFamily;
        // Lay the content of a merge reaching out of the block out in the block's part of it: the header
        // rows of a printed page show a title merged over more columns than the page holds.
        bool mergesWithinBlock = false;
        // Collects the characters above U+FFFF of the texts drawn, which a PDF file must be given as text.
        pdf::PrintedCharacters* printedCharacters = nullptr;
    };

    // Paints rows and columns of `block` with its top left corner at `topLeft`, clipped to the block;
    // merged cells reaching outside the block are drawn whole under the clip.
    static void paintBlock(QPainter& painter, const GridSheet& sheet, const GridLayout& layout, const GridRange& block,
        const QPointF& topLeft, const Options& options);

    // Where and in which font a text that does not fit on one line of its cell is drawn: wrapped at the
    // cell's inner width in the cell's own font when its lines fit the cell, else in the largest smaller
    // font at which they do, so a value always shows whole. `whole` is false only for a text too long
    // for its cell even in the smallest font, drawn clipped to the cell.
    struct TextPlacement
    {
        QFont font;
        QRectF rect;
        int flags = 0;
        bool whole = true;
    };
    static TextPlacement placeText(const QString& text, const QFont& font, const QRectF& cellRect,
        const QRectF& innerRect, Qt::Alignment alignment, QPaintDevice* device);

    // The font of a cell format in the painter's units.
    static QFont cellFont(const GridCellFormat& format, const QString& defaultFamily);
    // What a cell shows as text: stars for password input.
    static QString displayText(const QString& text, const GridCellFormat& format);
};
