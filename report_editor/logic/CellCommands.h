#pragma once

#include "common/grid/GridTypes.h"

#include <QString>

#include <functional>

class GridSheet;

// The editor's cell and table commands as far as they need no window: the value each menu item applies,
// the font numbers of the font dialog's choice, and the conversion of every cell's text between the
// Chinese and Japanese character forms.
namespace cellcommands {

// What a range command does to `selectionRange`; each applies one fixed value.
enum class RangeOperation {
    Alignment, // 1-9 text positions, 10-14 picture modes
    InputType, // 0-8
    CellType, // 10 text, 2 picture file name, 3 picture data
    AddLines, // line flags
    ClearLines, // line flags
    ReadOnly, // value 1 on, 0 off
    PasswordInput, // value 1 on, 0 off
    Clear, // texts and pictures emptied
    Merge,
};
void applyRangeOperation(GridSheet& sheet, const GridRange& range, RangeOperation operation, int value = 0);

// The size of a cell font in tenths of a millimetre for a size in points: points × 10 ÷ 2.8368, cut
// toward zero. Half points count (10.5 points give 37, 10 give 35).
int fontSizeFromPoints(double points);
// The style bits of a font: 1 bold, 2 italic, 8 underline, 4 strike-out.
int fontStyleBits(bool bold, bool italic, bool underline, bool strikeOut);

// The directions of 语言转换. From GBK to BIG5 simplified characters become traditional ones, from BIG5 to
// GBK back; to SJIS simplified characters become the Japanese forms (through the traditional ones) and
// back. A character that has no other form stays as it is.
enum class Conversion { GbkToBig5, Big5ToGbk, GbkToSjis, SjisToGbk };
QString convertCodePage(const QString& text, Conversion direction);
// Converts the text of every cell of the sheet. A sheet bound to a table gets each changed cell written
// as an edit; the sheet's views are told once at the end. Answers how many cells changed.
int convertAllCells(GridSheet& sheet, Conversion direction);

struct TableConversion
{
    bool ok = false;
    QString error; // why the table holds what it held before
    qint64 changed = 0; // texts converted
    qint64 tooLong = 0; // texts kept as they were: converted, they no longer fit their field
};
// Converts every text and memo field of every record of the record table at `tablePath` inside the
// engine, in one pass and one transaction. `progress` hears how many texts were visited of how many.
TableConversion convertTable(const QString& tablePath, Conversion direction,
    const std::function<void(qint64 done, qint64 total)>& progress = {});

} // namespace cellcommands
