/*
 * Exercises GridSheet's editing model: merges following inserted and deleted rows and columns,
 * line bits added to and cleared from a range, cells moving with their formats and sizes, and
 * out-of-range input being ignored. Two parameterised suites run a table of cases each on a fresh
 * sheet. GridRange values read as row, column, row count, column count.
 */
#include "common/grid/GridSheet.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// One merge made on a 10 by 8 sheet, one operation on it, and the single merge expected
// afterwards.
struct MergeCase
{
    const char* name;
    GridRange merge;
    std::function<void(GridSheet&)> operation;
    std::optional<GridRange> expected; // nothing: the merge is gone
};

class GridSheetMergeTest : public ::testing::TestWithParam<MergeCase>
{
};

TEST_P(GridSheetMergeTest, StructureChangesMoveMerges)
{
    const MergeCase& c = GetParam();
    GridSheet sheet(10, 8);
    sheet.mergeCells(c.merge);
    // Traced on rows: {3,2,2,3} covers rows 3-4, so inserting 2 rows at 1 moves it to row 5,
    // inserting at 4 grows it to 3 rows, and inserting at 5, just past it, leaves it; {3,2,3,3}
    // covers rows 3-5, and deleting rows 2-3 removes one row above and one inside, leaving
    // {2,2,2,3}.
    c.operation(sheet);
    if (c.expected) {
        ASSERT_EQ(sheet.mergedRanges().size(), 1);
        EXPECT_EQ(sheet.mergedRanges().first(), *c.expected);
    } else {
        EXPECT_TRUE(sheet.mergedRanges().isEmpty());
    }
}

// Columns behave like rows: deleting columns 4-6 cuts the merge's columns 2-4 to 2-3. A merge
// reduced to one cell, such as 2 by 1 losing a row, is removed. Splitting at (4,4), which is not
// the merge's top left, removes it too, and {9,7,5,5} is cut to rows 9-10, columns 7-8 of the
// sheet.
INSTANTIATE_TEST_SUITE_P(Cases, GridSheetMergeTest,
    ::testing::Values(MergeCase { "RowsInsertedAbove", { 3, 2, 2, 3 }, [](GridSheet& s) { s.insertSheetRows(1, 2); },
                          GridRange { 5, 2, 2, 3 } },
        MergeCase { "RowsInsertedInside", { 3, 2, 2, 3 }, [](GridSheet& s) { s.insertSheetRows(4, 1); },
            GridRange { 3, 2, 3, 3 } },
        MergeCase { "RowsInsertedBelow", { 3, 2, 2, 3 }, [](GridSheet& s) { s.insertSheetRows(5, 1); },
            GridRange { 3, 2, 2, 3 } },
        MergeCase { "RowsDeletedAbove", { 3, 2, 2, 3 }, [](GridSheet& s) { s.deleteSheetRows(1, 2); },
            GridRange { 1, 2, 2, 3 } },
        MergeCase { "RowDeletedInsideShrinks", { 3, 2, 3, 3 }, [](GridSheet& s) { s.deleteSheetRows(4, 1); },
            GridRange { 3, 2, 2, 3 } },
        MergeCase { "TopRowsDeletedAcross", { 3, 2, 3, 3 }, [](GridSheet& s) { s.deleteSheetRows(2, 2); },
            GridRange { 2, 2, 2, 3 } },
        MergeCase {
            "AllMergedRowsDeleted", { 3, 2, 2, 3 }, [](GridSheet& s) { s.deleteSheetRows(3, 2); }, std::nullopt },
        MergeCase {
            "ShrunkToOneCellDissolves", { 3, 2, 2, 1 }, [](GridSheet& s) { s.deleteSheetRows(4, 1); }, std::nullopt },
        MergeCase { "ColumnsInsertedLeft", { 3, 2, 2, 3 }, [](GridSheet& s) { s.insertSheetColumns(1, 1); },
            GridRange { 3, 3, 2, 3 } },
        MergeCase { "ColumnInsertedInside", { 3, 2, 2, 3 }, [](GridSheet& s) { s.insertSheetColumns(3, 2); },
            GridRange { 3, 2, 2, 5 } },
        MergeCase { "ColumnsDeletedAcrossRightEdge", { 3, 2, 2, 3 }, [](GridSheet& s) { s.deleteSheetColumns(4, 3); },
            GridRange { 3, 2, 2, 2 } },
        MergeCase { "OverlappingMergeReplaces", { 3, 2, 2, 3 },
            [](GridSheet& s) {
                // Rows 4-6, columns 4-5 overlap the first merge at cell (4,4), so only this merge
                // remains.
                s.mergeCells({ 4, 4, 3, 2 });
            },
            GridRange { 4, 4, 3, 2 } },
        MergeCase { "SplitAnyCellOfTheMerge", { 3, 2, 2, 3 }, [](GridSheet& s) { s.splitCell(4, 4); }, std::nullopt },
        MergeCase { "MergeClippedToSheet", { 9, 7, 5, 5 }, [](GridSheet&) {}, GridRange { 9, 7, 2, 2 } }),
    [](const auto& info) { return std::string(info.param.name); });

// Lines between the cells of a 3 x 3 range at rows 2-4, columns 2-4 of a 6 x 6 sheet.
struct LineCase
{
    const char* name;
    // Bits for addCellLines, named by the cases: 15 border, 16 inner horizontal, 32 inner
    // vertical, 63 is 15|16|32, 64 diagonal, 128 double diagonal, 256 cross.
    int add;
    int clear;
    bool outerTop; // the line above row 2
    bool innerHorizontal; // the line between rows 2 and 3
    bool innerVertical; // the line between columns 2 and 3
    bool outerRight; // the line right of column 4
    int diagonalBits; // of cell (3,3)
};

class GridSheetLineTest : public ::testing::TestWithParam<LineCase>
{
};

TEST_P(GridSheetLineTest, AddAndClear)
{
    const LineCase& c = GetParam();
    GridSheet sheet(6, 6);
    const GridRange range { 2, 2, 3, 3 };
    sheet.addCellLines(range, c.add);
    if (c.clear)
        sheet.clearCellLines(range, c.clear);
    // hasHorizontalLine(row, column) is the line above that row in that column;
    // hasVerticalLine(row, column) is the line left of that column in that row, so (3,5) is right
    // of column 4.
    EXPECT_EQ(sheet.hasHorizontalLine(2, 3), c.outerTop);
    EXPECT_EQ(sheet.hasHorizontalLine(3, 3), c.innerHorizontal);
    EXPECT_EQ(sheet.hasVerticalLine(3, 3), c.innerVertical);
    EXPECT_EQ(sheet.hasVerticalLine(3, 5), c.outerRight);
    EXPECT_EQ(sheet.cellFormat(3, 3).lines & grid::LineDiagonalsAndCross, c.diagonalBits);
    // Nothing leaks outside the range.
    EXPECT_FALSE(sheet.hasHorizontalLine(1, 3));
    EXPECT_FALSE(sheet.hasVerticalLine(3, 6));
    EXPECT_EQ(sheet.cellFormat(1, 1).lines, 0);
}

// Worked clears: 63|64 minus 48 (16|32) keeps the border and diagonal 64; 63|64|256 minus 448
// (64|128|256) keeps every line but no diagonal; 63|128|256 minus 63 leaves 384, the double
// diagonal and the cross.
INSTANTIATE_TEST_SUITE_P(Cases, GridSheetLineTest,
    ::testing::Values(LineCase { "Border", 15, 0, true, false, false, true, 0 },
        LineCase { "InnerHorizontal", 16, 0, false, true, false, false, 0 },
        LineCase { "InnerVertical", 32, 0, false, false, true, false, 0 },
        LineCase { "All", 63, 0, true, true, true, true, 0 },
        LineCase { "Diagonal", 64, 0, false, false, false, false, 64 },
        LineCase { "DoubleDiagonal", 128, 0, false, false, false, false, 128 },
        LineCase { "Cross", 256, 0, false, false, false, false, 256 },
        LineCase { "ClearInnerKeepsBorder", 63 | 64, 48, true, false, false, true, 64 },
        LineCase { "ClearDiagonalsKeepsLines", 63 | 64 | 256, 448, true, true, true, true, 0 },
        LineCase { "ClearAllKeepsDiagonals", 63 | 128 | 256, 63, false, false, false, false, 384 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GridSheet, ClearingABorderAlsoClearsTheNeighboursFacingEdge)
{
    GridSheet sheet(6, 6);
    sheet.addCellLines({ 1, 1, 6, 6 }, grid::LineAll);
    sheet.clearCellLines({ 2, 2, 3, 3 }, grid::LineAll);
    EXPECT_FALSE(sheet.hasHorizontalLine(2, 3)); // above the range, held by row 1's bottom edge too
    EXPECT_FALSE(sheet.hasVerticalLine(3, 5)); // right of the range, held by column 5's left edge too
    EXPECT_TRUE(sheet.hasHorizontalLine(2, 1)); // outside the range's columns
    EXPECT_TRUE(sheet.hasVerticalLine(5, 5)); // below the range
}

TEST(GridSheet, InsertAndDeleteMoveCellsWithTheirFormats)
{
    GridSheet sheet(4, 4);
    sheet.setCellText(2, 2, QStringLiteral("甲"));
    sheet.setCellAlignment({ 2, 2, 1, 1 }, grid::BottomRight);
    sheet.addCellLines({ 2, 2, 1, 1 }, grid::LineBorder);
    sheet.setRowHeight(2, 1, 123);
    sheet.setColumnWidth(2, 1, 456);

    // Inserting 2 rows at row 1 and a column at column 2 moves the cell from (2,2) to (4,3): an
    // insert at a cell's own column pushes it right.
    sheet.insertSheetRows(1, 2);
    sheet.insertSheetColumns(2, 1);
    ASSERT_EQ(sheet.sheetRowCount(), 6);
    ASSERT_EQ(sheet.sheetColumnCount(), 5);
    EXPECT_EQ(sheet.cellText(4, 3), QStringLiteral("甲"));
    EXPECT_EQ(sheet.cellFormat(4, 3).alignment, grid::BottomRight);
    // The cell's border moved with it: its left edge is now the line left of column 3 in row 4.
    EXPECT_TRUE(sheet.hasVerticalLine(4, 3));
    EXPECT_EQ(sheet.rowHeight(4), 123);
    EXPECT_EQ(sheet.columnWidth(3), 456);
    EXPECT_EQ(sheet.rowHeight(1), grid::defaultRowHeight);
    EXPECT_EQ(sheet.cellText(2, 2), QString());

    // Deleting rows 1-3 and columns 1-2 brings (4,3) back to (1,1) on a 3 by 3 sheet, with its
    // height and width.
    sheet.deleteSheetRows(1, 3);
    sheet.deleteSheetColumns(1, 2);
    ASSERT_EQ(sheet.sheetRowCount(), 3);
    ASSERT_EQ(sheet.sheetColumnCount(), 3);
    EXPECT_EQ(sheet.cellText(1, 1), QStringLiteral("甲"));
    EXPECT_EQ(sheet.cellFormat(1, 1).alignment, grid::BottomRight);
    EXPECT_EQ(sheet.rowHeight(1), 123);
    EXPECT_EQ(sheet.columnWidth(1), 456);
}

TEST(GridSheet, DeletingPastTheEndDeletesToTheEnd)
{
    GridSheet sheet(5, 2);
    // Only rows 4-5 exist from row 4, so a count of 10 removes those two; a start past the last
    // row removes nothing.
    sheet.deleteSheetRows(4, 10);
    EXPECT_EQ(sheet.sheetRowCount(), 3);
    sheet.deleteSheetRows(9, 1);
    EXPECT_EQ(sheet.sheetRowCount(), 3);
    sheet.deleteSheetRows(1, 3);
    EXPECT_EQ(sheet.sheetRowCount(), 0);
    // Deleting every row keeps the column count, and appendSheetRow works on the empty sheet.
    EXPECT_EQ(sheet.sheetColumnCount(), 2);
    sheet.appendSheetRow();
    EXPECT_EQ(sheet.sheetRowCount(), 1);
}

TEST(GridSheet, RangeFormattingTouchesOnlyTheRange)
{
    GridSheet sheet(6, 6);
    const GridRange range { 3, 2, 3, 3 };
    // Rows 3-5, columns 2-4 take alignment 3, the three font flags (11 combined) and background
    // 0x00FF00; every other cell keeps MiddleLeft, 0 and noColour.
    sheet.setCellAlignment(range, 3);
    sheet.setCellFontStyle(range, grid::FontBold | grid::FontItalic | grid::FontUnderline);
    sheet.setCellBackgroundColour(range, 0x00FF00);
    for (int r = 1; r <= 6; ++r) {
        for (int c = 1; c <= 6; ++c) {
            const bool inside = range.contains(r, c);
            EXPECT_EQ(sheet.cellFormat(r, c).alignment, inside ? 3 : grid::MiddleLeft) << r << "," << c;
            EXPECT_EQ(sheet.cellFormat(r, c).fontStyle, inside ? 11 : 0);
            EXPECT_EQ(sheet.cellFormat(r, c).backgroundColour, inside ? 0x00FF00 : grid::noColour);
        }
    }
}

TEST(GridSheet, InvalidCodesAndOutsideCellsAreIgnored)
{
    GridSheet sheet(2, 2);
    // Alignment 15, input type 9 and cell type 4 are not accepted, and a row height of 0 is
    // ignored, so the format and height stay default.
    sheet.setCellAlignment({ 1, 1, 1, 1 }, 15);
    sheet.setCellInputType({ 1, 1, 1, 1 }, 9);
    sheet.setCellType({ 1, 1, 1, 1 }, 4);
    sheet.setRowHeight(1, 1, 0);
    // Row 3 lies outside the 2 by 2 sheet: the write is dropped and reading it gives an empty
    // string.
    sheet.setCellText(3, 1, QStringLiteral("x"));
    EXPECT_EQ(sheet.cellFormat(1, 1), GridCellFormat());
    EXPECT_EQ(sheet.rowHeight(1), grid::defaultRowHeight);
    EXPECT_EQ(sheet.cellText(3, 1), QString());
}

TEST(GridSheet, ClearCellsEmptiesContentButKeepsFormats)
{
    GridSheet sheet(2, 2);
    sheet.setCellText(1, 1, QStringLiteral("a"));
    sheet.setCellPicture(1, 2, QByteArray("png"));
    sheet.setCellAlignment({ 1, 1, 1, 2 }, 5);
    sheet.clearCells({ 1, 1, 1, 2 });
    EXPECT_FALSE(sheet.cell(1, 1).hasContent());
    EXPECT_FALSE(sheet.cell(1, 2).hasContent());
    EXPECT_EQ(sheet.cellFormat(1, 2).alignment, 5);
}

TEST(GridSheet, AppendSheetFromPutsTheRowsBelow)
{
    GridSheet sheet(50, 10);
    GridSheet other(3, 12);
    other.setCellText(1, 12, QStringLiteral("尾"));
    other.mergeCells({ 2, 1, 2, 2 });
    other.setRowHeight(3, 1, 77);
    other.setColumnWidth(12, 1, 333);
    // The other sheet's 3 rows go below row 50 and the sheet widens to 12 columns; its merge
    // {2,1,2,2} becomes {52,1,2,2}, found from its lower cell (53,2), and row 3's height lands on
    // row 53.
    sheet.appendSheetFrom(other);
    EXPECT_EQ(sheet.sheetRowCount(), 53);
    EXPECT_EQ(sheet.sheetColumnCount(), 12);
    EXPECT_EQ(sheet.cellText(51, 12), QStringLiteral("尾"));
    EXPECT_EQ(sheet.mergedRangeAt(53, 2), (GridRange { 52, 1, 2, 2 }));
    EXPECT_EQ(sheet.rowHeight(53), 77);
    EXPECT_EQ(sheet.columnWidth(12), 333);
}

// A bound table without records is a sheet without rows: its columns still take the widths a window gives.
TEST(GridSheet, ASheetWithoutRowsOrColumnsKeepsTheSizesItIsGiven)
{
    GridSheet sheet(0, 3);
    // Columns 2 and 3 take 330 though the sheet has no rows; column 1 keeps the default.
    sheet.setColumnWidth(2, 2, 330);
    EXPECT_EQ(sheet.columnWidth(1), grid::defaultColumnWidth);
    EXPECT_EQ(sheet.columnWidth(2), 330);
    EXPECT_EQ(sheet.columnWidth(3), 330);
    GridSheet rows(4, 0);
    // Five rows from row 3 run past row 4, so rows 3 and 4 take 90 and row 2 keeps the default.
    rows.setRowHeight(3, 5, 90);
    EXPECT_EQ(rows.rowHeight(3), 90);
    EXPECT_EQ(rows.rowHeight(4), 90);
    EXPECT_EQ(rows.rowHeight(2), grid::defaultRowHeight);
}

TEST(GridSheet, PrintSettingsRecordOfTheChartPrint)
{
    GridSheet sheet(1, 1);
    // A 19-entry record read back as orientation 2, left margin 230, horizontal centring on and
    // one copy; toRecord must return the identical list.
    const QVariantList record { 2, 1, 230, 230, 230, 230, 0, 1, 1, 0, QString(), 0, 0, 0, 0, 1, 0, 0, -1 };
    ASSERT_TRUE(sheet.setPrintSettings(record));
    EXPECT_EQ(sheet.printSettings().orientation, 2);
    EXPECT_EQ(sheet.printSettings().leftMargin, 230);
    EXPECT_TRUE(sheet.printSettings().centreHorizontally);
    EXPECT_EQ(sheet.printSettings().copies, 1);
    EXPECT_EQ(sheet.printSettings().toRecord(), record);

    QVariantList shortRecord = record;
    shortRecord.removeLast();
    QVariantList textInNumber = record;
    textInNumber[2] = QStringLiteral("230");
    // A record one entry short and one with text where a number goes are both refused with an
    // error message, and the settings already set stay, as orientation 2 shows.
    for (const QVariantList& bad : { shortRecord, textInNumber }) {
        QString error;
        EXPECT_FALSE(sheet.setPrintSettings(bad, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(sheet.printSettings().orientation, 2);
    }
}

} // namespace
