#pragma once

#include <QString>
#include <QVariantList>

#include <optional>

// How a sheet goes onto paper. The programs hand it over as a record of 19 fields, in this order:
//  1 orientation (1 portrait, 2 landscape)      2 paper (1 A4, 2 A3, 3 A5, 4 B5, 5 Letter, 6 Legal)
//  3-6 margins top, bottom, left, right (tenths of a millimetre)
//  7 scale (0 natural size, 1 fit the page width, 2 fit the whole page)
//  8 centre horizontally (0/1)                  9 centre vertically (0/1)
// 10 print the empty grid lines (0/1)          11 a title text printed above the sheet on every page
// 12 page numbers in the bottom margin (0/1)   13 grey scale (0 colour, 1 grey)
// 14 number of the first page (0 means 1)      15 page order (0 down then across, 1 across then down)
// 16 copies                                    17 collate copies (0/1)
// 18 first page to print (0 the first)         19 last page to print (-1 or 0 the last)
// Field 11 is a text, the others whole numbers.
struct GridPrintSettings
{
    enum Scale { NaturalSize = 0, FitWidth = 1, FitPage = 2 };

    int orientation = 1;
    int paper = 1;
    int topMargin = 150;
    int bottomMargin = 150;
    int leftMargin = 150;
    int rightMargin = 150;
    int scale = NaturalSize;
    bool centreHorizontally = false;
    bool centreVertically = false;
    bool printEmptyGridLines = false;
    QString title;
    bool pageNumbers = false;
    bool greyScale = false;
    int firstPageNumber = 0;
    int pageOrder = 0;
    int copies = 1;
    bool collate = false;
    int fromPage = 0;
    int toPage = -1;

    static constexpr int recordFieldCount = 19;

    QVariantList toRecord() const;
    // Nothing when the record has not 19 fields, a field of the wrong kind or a value out of range.
    static std::optional<GridPrintSettings> fromRecord(const QVariantList& record, QString* error = nullptr);

    bool operator==(const GridPrintSettings&) const = default;
};
