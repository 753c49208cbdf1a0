/*
 * Tests the report editor's cell commands directly on a bare grid window, without the main editor.
 * The pure helpers in cellcommands (font size and style values, code-page conversion) are checked
 * on their own. The EditorCellCommands tests share a fixture that shows a GridWidget over a
 * 50-row, 10-column GridDataSource and counts, in marks, each time the commands call their first
 * hook to flag the template as changed. Each test sets the grid's selection or cursor, queues the
 * answer for any dialog through ui::testing, runs a command, then reads the sheet, the marks count
 * and the recorded dialogs.
 */
#include "tests/common/UnreadableFile.h"
#include "tests/support/TestSupport.h"

#include "common/grid/GridDataSource.h"
#include "common/grid/GridSheet.h"
#include "common/grid/GridTableProvider.h"
#include "common/grid/GridWidget.h"
#include "common/records/RecordTable.h"
#include "common/ui/MessageBox.h"
#include "common/ui/UiTesting.h"
#include "report_editor/logic/CellCommands.h"
#include "report_editor/windows/ColourChoiceWindow.h"
#include "report_editor/windows/EditorCellCommands.h"

#include <QBuffer>
#include <QColorDialog>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using cellcommands::Conversion;
using cellcommands::RangeOperation;
namespace testing_ui = ui::testing;

namespace {

class CellCommandsTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // The grid is a window of its own, which the base's tear-down deletes.
        gridWindow = new GridWidget;
        // The data source is created as a child of the grid window.
        source = new GridDataSource(gridWindow);
        gridWindow->setDataSource(source);
        // Tests rely on this size: row and column counts after inserting, deleting and converting
        // are measured against 50 and 10.
        source->sheet().resetSheet(50, 10);
        gridWindow->resize(600, 400);
        gridWindow->show();
        // ASSERT stops SetUp before commands exist if the window never appears.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(gridWindow));
        // The first hook counts every template change into marks; the second hook is left empty.
        commands
            = std::make_unique<EditorCellCommands>(gridWindow, EditorCellCommands::Hooks { [this] { ++marks; }, {} });
    }
    GridSheet& sheet() { return source->sheet(); }

    GridWidget* gridWindow = nullptr;
    GridDataSource* source = nullptr;
    // How many times the commands flagged the template as changed; tests compare it to tell which
    // commands marked and which, such as cancelled ones, did not.
    int marks = 0;
    std::unique_ptr<EditorCellCommands> commands;
};

TEST(CellCommandValues, FontSizesKeepHalfPointsAndStyleBitsAddUp)
{
    struct Case
    {
        double points;
        int size;
    };
    // Points map to the stored size: 9 gives 31, 10 gives 35 and 10.5 gives 37, so a half point
    // moves the value instead of being rounded away.
    for (const Case c : { Case { 9, 31 }, Case { 12, 42 }, Case { 72, 253 }, Case { 10.5, 37 }, Case { 10, 35 } })
        EXPECT_EQ(cellcommands::fontSizeFromPoints(c.points), c.size) << c.points;
    // The fourth flag alone gives 4; the first three together give 11, as bold, italic and
    // underline do in the font dialog test below.
    EXPECT_EQ(cellcommands::fontStyleBits(true, true, true, false), 11);
    EXPECT_EQ(cellcommands::fontStyleBits(false, false, false, true), 4);
}

TEST(CellCommandValues, ConversionChangesTheCharacterFormsAndKeepsWhatHasNoOtherForm)
{
    struct Case
    {
        Conversion direction;
        const char* from;
        const char* to;
    };
    // Each direction is tried on text that has another form and on text that has none; an empty
    // string stays empty.
    const Case cases[] = {
        { Conversion::GbkToBig5, "会员发展学习", "會員發展學習" },
        { Conversion::Big5ToGbk, "會員發展學習", "会员发展学习" },
        { Conversion::GbkToSjis, "学习气", "学習気" },
        { Conversion::SjisToGbk, "学習気", "学习气" },
        // Latin letters, Hangul and an emoji have no other form: they stay, nothing becomes "?".
        { Conversion::GbkToBig5, "ABC 한글 😀", "ABC 한글 😀" },
        { Conversion::GbkToSjis, "ABC 한글 😀", "ABC 한글 😀" },
        { Conversion::SjisToGbk, "", "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(cellcommands::convertCodePage(QString::fromUtf8(c.from), c.direction), QString::fromUtf8(c.to))
            << c.from;
}

TEST_F(CellCommandsTest, AnAlignmentReachesTheSelectedBlockOnlyAndMarksTheTemplate)
{
    // Rows 3 to 5 and columns 2 to 4; the loops also check one row and column beyond them, where
    // the default MiddleLeft must remain.
    gridWindow->setGridSelection({ 3, 2, 3, 3 });
    commands->applyToSelection(RangeOperation::Alignment, grid::TopRight);
    // One command marks the template once, however many cells it changed.
    EXPECT_EQ(marks, 1);
    for (int r = 1; r <= 7; ++r)
        for (int c = 1; c <= 5; ++c)
            EXPECT_EQ(sheet().cellFormat(r, c).alignment,
                r >= 3 && r <= 5 && c >= 2 && c <= 4 ? grid::TopRight : grid::MiddleLeft)
                << r << "," << c;
}

TEST_F(CellCommandsTest, ClearingLinesKeepsOrRemovesTheDiagonalsAsAsked)
{
    // Rows 2 to 3 and columns 2 to 3.
    const GridRange block { 2, 2, 2, 2 };
    gridWindow->setGridSelection(block);
    struct Case
    {
        int cleared;
        bool bordersLeft;
        bool innerLeft;
        bool diagonalsLeft;
    };
    for (const Case c :
        { Case { grid::LineAll, false, false, true }, Case { grid::LineDiagonalsAndCross, true, true, false },
            Case { grid::LineInnerHorizontal | grid::LineInnerVertical, true, false, true } }) {
        SCOPED_TRACE(c.cleared);
        // Every case first redraws all lines and both diagonals, so each case starts from the same
        // fully lined block whatever the previous case cleared.
        commands->applyToSelection(RangeOperation::AddLines, grid::LineAll);
        commands->applyToSelection(RangeOperation::AddLines, grid::LineCross | grid::LineDiagonal);
        commands->applyToSelection(RangeOperation::ClearLines, c.cleared);
        EXPECT_EQ(sheet().hasHorizontalLine(2, 2), c.bordersLeft); // the block's top edge
        EXPECT_EQ(sheet().hasVerticalLine(2, 4), c.bordersLeft); // its right edge
        // The cross bit on cell (3,3) stands for the diagonals; the LineAll case expects it kept,
        // so LineAll removes borders and inner lines only.
        EXPECT_EQ(bool(sheet().cellFormat(3, 3).lines & grid::LineCross), c.diagonalsLeft);
        EXPECT_EQ(sheet().hasHorizontalLine(3, 2), c.innerLeft);
        EXPECT_EQ(sheet().hasVerticalLine(2, 3), c.innerLeft);
    }
}

TEST_F(CellCommandsTest, TheFontDialogsChoiceGivesNameSizeAndStyleBits)
{
    gridWindow->setGridSelection({ 1, 1, 2, 2 });
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    font.setPointSizeF(12);
    font.setBold(true);
    font.setItalic(true);
    font.setUnderline(true);
    testing_ui::setNextFont(font);
    commands->chooseFont();
    // 12 points becomes 42 and bold, italic and underline become 11; (3,3) lies outside the 2 by 2
    // selection and keeps the default size.
    EXPECT_EQ(sheet().cellFormat(2, 2).fontSize, 42);
    EXPECT_EQ(sheet().cellFormat(2, 2).fontStyle, 11);
    EXPECT_EQ(sheet().cellFormat(1, 1).fontName, QStringLiteral("WenQuanYi Micro Hei"));
    EXPECT_EQ(sheet().cellFormat(3, 3).fontSize, grid::defaultFontSize);
    EXPECT_EQ(marks, 1);

    font.setPointSizeF(10.5);
    testing_ui::setNextFont(font);
    commands->chooseFont();
    EXPECT_EQ(sheet().cellFormat(1, 1).fontSize, 37);

    // A cancelled font dialog leaves the cells and the marks count as they were.
    testing_ui::setNextFont(std::nullopt);
    commands->chooseFont();
    EXPECT_EQ(marks, 2);
}

TEST_F(CellCommandsTest, RowHeightsAndColumnWidthsOfZeroOrCancelledChangeNothing)
{
    // Rows 4 and 5, columns 2 to 4.
    gridWindow->setGridSelection({ 4, 2, 2, 3 });
    testing_ui::setNextInput(QStringLiteral("80"));
    commands->askRowHeight();
    EXPECT_EQ(sheet().rowHeight(4), 80);
    EXPECT_EQ(sheet().rowHeight(5), 80);
    EXPECT_EQ(sheet().rowHeight(6), grid::defaultRowHeight);
    EXPECT_EQ(marks, 1);
    EXPECT_EQ(testing_ui::shownInputs().last().prompt, QStringLiteral("请输入新行高（单位0.1毫米）"));
    EXPECT_EQ(testing_ui::shownInputs().last().title, QStringLiteral("新行高"));

    // Zero, a negative number and a cancelled dialog are each tried on both commands, and none may
    // change a size or add a mark.
    for (const std::optional<QString>& answer : { std::optional<QString>(QStringLiteral("0")),
             std::optional<QString>(QStringLiteral("-5")), std::optional<QString>() }) {
        testing_ui::setNextInput(answer);
        commands->askRowHeight();
        testing_ui::setNextInput(answer);
        commands->askColumnWidth();
    }
    EXPECT_EQ(sheet().rowHeight(4), 80);
    EXPECT_EQ(sheet().columnWidth(2), grid::defaultColumnWidth);
    EXPECT_EQ(marks, 1);

    testing_ui::setNextInput(QStringLiteral("300"));
    commands->askColumnWidth();
    for (int c = 1; c <= 5; ++c)
        EXPECT_EQ(sheet().columnWidth(c), c >= 2 && c <= 4 ? 300 : grid::defaultColumnWidth);
}

TEST_F(CellCommandsTest, MarginAndHeaderCountsArePassedOnAsEnteredAndCancelMarksNothing)
{
    gridWindow->setGridSelection({ 1, 1, 1, 2 });
    // Unlike a row height, a margin of 0 is accepted; the dialog opened with 9 as its initial
    // text.
    testing_ui::setNextInput(QStringLiteral("0"));
    commands->askMargin();
    EXPECT_EQ(sheet().cellFormat(1, 2).margin, 0);
    EXPECT_EQ(testing_ui::shownInputs().last().initialText, QStringLiteral("9"));
    testing_ui::setNextInput(QStringLiteral("2"));
    commands->askHeaderRowCount();
    testing_ui::setNextInput(QStringLiteral("1"));
    commands->askHeaderColumnCount();
    EXPECT_EQ(sheet().headerRowCount(), 2);
    EXPECT_EQ(sheet().headerColumnCount(), 1);
    // Margin, header rows and header columns each marked once; the cancelled header dialog below
    // adds none.
    EXPECT_EQ(marks, 3);
    testing_ui::setNextInput(std::nullopt);
    commands->askHeaderRowCount();
    EXPECT_EQ(sheet().headerRowCount(), 2);
    EXPECT_EQ(marks, 3);
}

TEST_F(CellCommandsTest, CutAndPasteMoveTheCellsAndCopyMarksNothing)
{
    sheet().setCellText(1, 1, QStringLiteral("甲"));
    sheet().setCellText(2, 2, QStringLiteral("乙"));
    // (2,2) gets its own alignment so the paste can be checked for carrying formats as well as
    // text.
    sheet().setCellAlignment({ 2, 2, 1, 1 }, grid::BottomRight);
    gridWindow->setGridSelection({ 1, 1, 2, 2 });
    commands->copy();
    EXPECT_EQ(marks, 0);
    // Copy leaves the cells and marks alone; cut empties both cells and marks once.
    commands->cut();
    EXPECT_EQ(marks, 1);
    EXPECT_EQ(sheet().cellText(1, 1), QString());
    EXPECT_EQ(sheet().cellText(2, 2), QString());
    // The paste puts the block's top-left cell at the cursor, so (1,1) lands on (10,5) and (2,2)
    // on (11,6).
    gridWindow->setGridCursor(10, 5);
    commands->paste();
    EXPECT_EQ(marks, 2);
    EXPECT_EQ(sheet().cellText(10, 5), QStringLiteral("甲"));
    EXPECT_EQ(sheet().cellText(11, 6), QStringLiteral("乙"));
    EXPECT_EQ(sheet().cellFormat(11, 6).alignment, grid::BottomRight);
}

TEST_F(CellCommandsTest, RowsColumnsMergeAndSplitFollowTheCursor)
{
    sheet().setCellText(3, 1, QStringLiteral("三"));
    // Inserting at row 3 puts the new row before it, pushing 三 down to row 4 and the count from 50
    // to 51.
    gridWindow->setGridCursor(3, 1);
    commands->insertRow();
    EXPECT_EQ(sheet().sheetRowCount(), 51);
    EXPECT_EQ(sheet().cellText(4, 1), QStringLiteral("三"));
    // Deleting rows 2 and 3 brings 三 from row 4 back up to row 2 and the count to 49.
    gridWindow->setGridSelection({ 2, 2, 2, 1 });
    commands->deleteRows();
    EXPECT_EQ(sheet().sheetRowCount(), 49);
    EXPECT_EQ(sheet().cellText(2, 1), QStringLiteral("三"));
    gridWindow->setGridCursor(1, 1);
    // The new column goes before column 1, so 三 moves from (2,1) to (2,2).
    commands->insertColumn();
    EXPECT_EQ(sheet().sheetColumnCount(), 11);
    EXPECT_EQ(sheet().cellText(2, 2), QStringLiteral("三"));
    // Columns 1 to 3 are removed, leaving 11 minus 3, which is 8.
    gridWindow->setGridSelection({ 1, 1, 1, 3 });
    commands->deleteColumns();
    EXPECT_EQ(sheet().sheetColumnCount(), 8);
    gridWindow->setGridSelection({ 5, 5, 2, 2 });
    commands->applyToSelection(RangeOperation::Merge);
    EXPECT_EQ(sheet().mergedRanges().size(), 1);
    // Split is given the merged block's top-left cell through the cursor, not through a selection.
    gridWindow->setGridCursor(5, 5);
    commands->splitCell();
    EXPECT_TRUE(sheet().mergedRanges().isEmpty());
    // Six structural commands ran, each marking once.
    EXPECT_EQ(marks, 6);
}

TEST_F(CellCommandsTest, ConvertingAnEmptySheetVisitsEveryCellAndLeavesThemEmpty)
{
    // The conversion covers every cell of the sheet rather than a selection; even on an empty
    // sheet it marks once and keeps the sheet 50 by 10.
    commands->convertAllCells(Conversion::GbkToBig5);
    EXPECT_EQ(marks, 1);
    EXPECT_EQ(sheet().sheetRowCount(), 50);
    EXPECT_EQ(sheet().sheetColumnCount(), 10);
    for (int r = 1; r <= 50; ++r)
        for (int c = 1; c <= 10; ++c)
            ASSERT_TRUE(sheet().cellText(r, c).isEmpty());
    // The last and first cells are filled to show that both ends of the sheet are reached.
    sheet().setCellText(50, 10, QStringLiteral("发展"));
    sheet().setCellText(1, 1, QStringLiteral("会员"));
    commands->convertAllCells(Conversion::GbkToBig5);
    EXPECT_EQ(sheet().cellText(50, 10), QStringLiteral("發展"));
    EXPECT_EQ(sheet().cellText(1, 1), QStringLiteral("會員"));

    // Many cells are converted together; texts with line ends or control characters stay apart.
    sheet().setCellText(2, 1, QStringLiteral("学习\n发展"));
    sheet().setCellText(2, 2, QStringLiteral("学") + QChar(0x1E) + QStringLiteral("习"));
    // Rows 3 to 50 are filled so a large batch is converted in one go next to the two special
    // cells in row 2.
    for (int r = 3; r <= 50; ++r)
        for (int c = 1; c <= 10; ++c)
            sheet().setCellText(r, c, QStringLiteral("会员%1-%2").arg(r).arg(c));
    commands->convertAllCells(Conversion::GbkToSjis);
    EXPECT_EQ(sheet().cellText(2, 1), QStringLiteral("学習\n発展"));
    EXPECT_EQ(sheet().cellText(2, 2), QStringLiteral("学") + QChar(0x1E) + QStringLiteral("習"));
    // Japanese writes 会 as simplified Chinese does, and 員 as traditional Chinese does.
    EXPECT_EQ(sheet().cellText(50, 10), QStringLiteral("会員50-10"));
    EXPECT_EQ(sheet().cellText(3, 1), QStringLiteral("会員3-1"));
}

TEST_F(CellCommandsTest, APictureFileIsWrittenIntoTheCursorCellAndAFileWithoutOneIsRefused)
{
    // The picture is PNG data saved under a .jpg name, so acceptance rests on the file's contents,
    // not its ending, and the cell must then hold exactly these bytes.
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    const QString picture = data.file(QStringLiteral("照片.jpg"));
    writeBytes(picture, png);
    const QString notPicture = data.file(QStringLiteral("假的.jpg"));
    writeBytes(notPicture, "not a picture at all");

    // Every attempt below targets the cursor cell (2,3).
    gridWindow->setGridCursor(2, 3);
    testing_ui::setNextFileName(notPicture);
    // Each refusal shows one message, answered Ok here, and leaves the cell empty and marks at 0.
    testing_ui::setNextMessageAnswer(ui::answers::Ok);
    commands->writePictureData();
    EXPECT_TRUE(sheet().cellPicture(2, 3).isEmpty());
    EXPECT_EQ(marks, 0);
    ASSERT_EQ(testing_ui::shownMessages().size(), 1);
    EXPECT_TRUE(testing_ui::shownMessages().first().text.contains(QStringLiteral("不是能读取的图片文件")));

    // A file that cannot be read is named with the reason, not taken for a file without a picture.
    const QString missing = data.file(QStringLiteral("已删除.jpg"));
    testing_ui::setNextFileName(missing);
    testing_ui::setNextMessageAnswer(ui::answers::Ok);
    commands->writePictureData();
    ASSERT_EQ(testing_ui::shownMessages().size(), 2);
    EXPECT_EQ(
        testing_ui::shownMessages().last().text, QStringLiteral("文件 %1 不存在。\n单元格没有改变。").arg(missing));
    {
        // When the file cannot be made unreadable here, active() is false and this case is
        // skipped, which is why its message count is checked only inside.
        UnreadableFile locked(picture);
        if (locked.active()) {
            testing_ui::setNextFileName(picture);
            testing_ui::setNextMessageAnswer(ui::answers::Ok);
            commands->writePictureData();
            ASSERT_EQ(testing_ui::shownMessages().size(), 3);
            EXPECT_EQ(testing_ui::shownMessages().last().text,
                QStringLiteral("无法读取文件 %1：没有访问权限\n单元格没有改变。").arg(picture));
        }
    }
    EXPECT_TRUE(sheet().cellPicture(2, 3).isEmpty());
    EXPECT_EQ(marks, 0);

    testing_ui::setNextFileName(picture);
    commands->writePictureData();
    // The stored bytes equal the file's bytes exactly.
    EXPECT_EQ(sheet().cellPicture(2, 3), png);
    EXPECT_EQ(marks, 1);
    const auto dialog = testing_ui::shownFileDialogs().last();
    EXPECT_EQ(dialog.title, QStringLiteral("请输入图片文件名："));
    EXPECT_EQ(dialog.filter, QStringLiteral("JPG文件(*.jpg)|*.jpg|GIF文件(*.gif)|*.gif|BMP文件(*.bmp)|*.bmp"));

    // A cancelled file dialog adds no mark.
    testing_ui::setNextFileName(std::nullopt);
    commands->writePictureData();
    EXPECT_EQ(marks, 1);
}

TEST_F(CellCommandsTest, ColoursComeFromTheColourChoiceWindowAndItsCancelChangesNothing)
{
    gridWindow->setGridSelection({ 2, 2, 1, 2 });
    // expectDialog registers a handler that runs on the dialog the next command opens; here it
    // picks a colour and presses the confirm button.
    testing_ui::expectDialog([](QWidget& dialog) {
        auto& window = static_cast<ColourChoiceWindow&>(dialog);
        EXPECT_EQ(window.windowTitle(), QStringLiteral("请选择颜色:"));
        EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("标签1"))->text(), QStringLiteral("请选择文本颜色:"));
        window.findChild<QColorDialog*>(QStringLiteral("颜色选择器1"))->setCurrentColor(QColor(0x10, 0x20, 0x30));
        QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("确认按钮")), Qt::LeftButton);
    });
    commands->chooseTextColour();
    // QColor(0x10, 0x20, 0x30) is stored as 0x302010: red sits in the lowest byte and blue in the
    // highest.
    EXPECT_EQ(sheet().cellFormat(2, 3).textColour, 0x302010);
    EXPECT_EQ(marks, 1);

    // The title bar's close counts as cancelling, like 取消(&C).
    testing_ui::expectDialog([](QWidget& dialog) { dialog.close(); });
    commands->chooseBackgroundColour();
    testing_ui::expectDialog([](QWidget& dialog) {
        EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("标签1"))->text(), QStringLiteral("请选择背景颜色:"));
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("取消按钮")), Qt::LeftButton);
    });
    commands->chooseBackgroundColour();
    // Both cancel paths, closing the window and pressing 取消按钮, leave the background unset and
    // marks at 1.
    EXPECT_EQ(sheet().cellFormat(2, 2).backgroundColour, grid::noColour);
    EXPECT_EQ(marks, 1);
}

TEST_F(CellCommandsTest, InTableViewANewRowBecomesTheLastRecordAndTheCursorGoesThere)
{
    const QString table = data.file(QStringLiteral("表"));
    ASSERT_TRUE(records::RecordTable::createTable(table, { { QStringLiteral("名"), records::FieldType::Text, 20 } }));
    {
        records::RecordTable t;
        ASSERT_TRUE(t.open(table));
        for (const char* name : { "一", "二", "三" })
            ASSERT_TRUE(t.addRecord({ records::Value(name) }));
    }
    GridTableProvider provider;
    ASSERT_TRUE(provider.setProviderTable(table));
    source->setProvider(&provider);
    gridWindow->setGridCursor(1, 1);
    commands->insertRow();
    // Three records become four; the new row is last rather than at cursor row 1, and the first
    // record stays first.
    EXPECT_EQ(sheet().sheetRowCount(), 4);
    EXPECT_EQ(gridWindow->gridCursorRow(), 4);
    EXPECT_EQ(gridWindow->gridCursorColumn(), 1);
    EXPECT_EQ(sheet().cellText(1, 1), QStringLiteral("一"));
    // A fresh handle reads the file to show the record was written to the table, not only to the
    // sheet.
    records::RecordTable t;
    ASSERT_TRUE(t.open(table));
    EXPECT_EQ(t.recordCount(), 4);
    // Detaches the stack provider before it is destroyed at the end of the test, since the grid
    // window lives on until tear-down.
    source->setProvider(nullptr);
}

} // namespace
