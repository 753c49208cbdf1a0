#pragma once

#include <QColor>

// The cell model's codes. Cells are addressed by row and column from 1. Sizes are in tenths of a
// millimetre and colours are 0x00BBGGRR numbers, as the templates store them.
namespace grid {

enum CellType : int {
    PictureFileNameCell = 2, // the text names a picture file
    PictureDataCell = 3, // the cell holds the picture's bytes
    TextCell = 10,
};

// 1 to 9: text positions from top left to bottom right; 10 to 14: picture modes.
enum Alignment : int {
    TopLeft = 1,
    TopCentre = 2,
    TopRight = 3,
    MiddleLeft = 4,
    MiddleCentre = 5,
    MiddleRight = 6,
    BottomLeft = 7,
    BottomCentre = 8,
    BottomRight = 9,
    PictureStretched = 10, // scaled to fill the cell
    PictureCentred = 11, // natural size, centred
    PictureFitCentred = 12, // scaled to fit keeping its proportions, centred
    PictureTiled = 13, // natural size, repeated
    PictureFitTiled = 14, // scaled to the cell's height, repeated across
};

enum InputType : int {
    NormalInput = 0,
    ByteInput = 1,
    ShortIntegerInput = 2,
    IntegerInput = 3,
    LongIntegerInput = 4,
    DecimalInput = 5,
    DoubleInput = 6,
    LogicalInput = 7,
    DateTimeInput = 8,
};

// Line flags. A cell stores its own four edges (1 left, 2 top, 4 right, 8 bottom) and the diagonals;
// a line between two cells is drawn when either cell holds it.
enum LineFlag : int {
    LineLeft = 1,
    LineTop = 2,
    LineRight = 4,
    LineBottom = 8,
    LineBorder = 15,
    LineInnerHorizontal = 16,
    LineInnerVertical = 32,
    LineAll = 63,
    LineDiagonal = 64, // top left to bottom right
    LineDoubleDiagonal = 128, // two lines from the top left corner
    LineCross = 256, // both diagonals
    LineDiagonalsAndCross = 448,
};

enum FontStyle : int { FontBold = 1, FontItalic = 2, FontStrikeOut = 4, FontUnderline = 8 };

// No background of its own: the grid's background shows through.
constexpr int noColour = -1;

constexpr int defaultRowHeight = 60;
constexpr int defaultColumnWidth = 180;
constexpr int defaultFontSize = 37;
constexpr int defaultMargin = 9;

inline QColor colourFromBgr(int bgr)
{
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

inline int bgrFromColour(const QColor& colour)
{
    return colour.red() | (colour.green() << 8) | (colour.blue() << 16);
}

} // namespace grid

// A block of cells: first row, first column, row count and column count.
struct GridRange
{
    int row = 1;
    int column = 1;
    int rowCount = 1;
    int columnCount = 1;

    int lastRow() const { return row + rowCount - 1; }
    int lastColumn() const { return column + columnCount - 1; }
    bool isEmpty() const { return rowCount <= 0 || columnCount <= 0; }
    bool contains(int r, int c) const { return r >= row && r <= lastRow() && c >= column && c <= lastColumn(); }
    bool intersects(const GridRange& o) const
    {
        return !isEmpty() && !o.isEmpty() && o.row <= lastRow() && row <= o.lastRow() && o.column <= lastColumn()
            && column <= o.lastColumn();
    }
    bool operator==(const GridRange& o) const = default;
};
