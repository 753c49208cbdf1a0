/*
 * Drives a shown GridWidget over a fresh 6-row, 5-column sheet with simulated mouse and key
 * events. The tests check what the widget paints, where the cursor and selection land, what the
 * sheet holds after edits, copy and paste, and which signals fire. SetUp attaches the data source
 * before resizing the sheet, and waits until the window is exposed so cell rectangles and grabs
 * reflect a real on-screen layout. The helpers turn row and column numbers into viewport points
 * through cellRect. They find the in-place editor by its object name, and it is null whenever no
 * edit is open.
 */
#include "common/grid/GridDataSource.h"
#include "common/grid/GridSheet.h"
#include "common/grid/GridWidget.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

namespace {

class GridWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        grid.setDataSource(&source);
        source.sheet().resetSheet(6, 5);
        grid.resize(700, 400);
        grid.show();
        // cellRect, grab and mouse events only mean something once the widget has its real size on
        // screen; a fatal failure in SetUp makes gtest skip the test body.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    }
    // Mouse events go to the viewport, and cellRect gives viewport coordinates with the rulers
    // included, so the centre can be clicked directly.
    QPoint centreOf(int row, int column) { return grid.cellRect(row, column).center(); }
    void click(int row, int column, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(grid.viewport(), button, Qt::NoModifier, centreOf(row, column));
    }
    // The editor is looked up on each call rather than kept, because it exists only while a cell
    // is being edited.
    QLineEdit* editor() { return grid.viewport()->findChild<QLineEdit*>(QStringLiteral("gridCellEditor")); }
    // Types into the cell and presses Enter.
    void type(int row, int column, const QString& text)
    {
        click(row, column);
        // F2 opens the editor on the cell the click just put the cursor on; clearing it first
        // makes the typed text replace what the cell held.
        QTest::keyClick(&grid, Qt::Key_F2);
        ASSERT_NE(editor(), nullptr);
        editor()->clear();
        QTest::keyClicks(editor(), text);
        QTest::keyClick(editor(), Qt::Key_Return);
    }

    GridDataSource source;
    GridWidget grid;
};

TEST_F(GridWidgetTest, DrawsTheBorderAndAMergedCellOnce)
{
    GridSheet& sheet = source.sheet();
    GridDisplayOptions options;
    // With dashed empty lines off, plain cell boundaries are not drawn, so any black pixel found
    // below comes from lines added to the sheet.
    options.emptyGridLinesDashed = false;
    grid.setGridOptions(options);
    // Ranges read row, column, rows, columns: {2, 2, 2, 2} covers rows 2–3 and columns 2–3, the
    // same area as bordered below.
    sheet.addCellLines({ 2, 2, 2, 2 }, grid::LineBorder);
    sheet.setCellBackgroundColour({ 5, 1, 1, 1 }, 0x0000FF); // red, the merge's anchor
    sheet.setCellBackgroundColour({ 5, 2, 1, 1 }, 0xFF0000); // blue, hidden under the merge
    // The inner vertical line of row 5 between columns 1 and 2 is added before the merge, so the
    // checks at the end show that merging hides it.
    sheet.addCellLines({ 5, 1, 1, 2 }, grid::LineInnerVertical);
    sheet.mergeCells({ 5, 1, 1, 2 });
    // Row 1, column 5 keeps the cursor away from every sampled cell.
    grid.setGridCursor(1, 5);
    // Lets the widget repaint before the viewport is grabbed.
    QApplication::processEvents();
    const QImage shot = grid.viewport()->grab().toImage();
    // A line may fall on either pixel next to the computed edge.
    auto darkNear = [&shot](int x, int y, bool vertical) {
        // Checks the pixel and its two neighbours across the line: x±1 for a vertical line, y±1
        // for a horizontal one.
        for (int d = -1; d <= 1; ++d)
            if (shot.pixelColor(vertical ? x + d : x, vertical ? y : y + d) == QColor(Qt::black))
                return true;
        return false;
    };

    const QRect bordered = grid.cellRect(2, 2).united(grid.cellRect(3, 3));
    const int midY = bordered.center().y();
    EXPECT_TRUE(darkNear(bordered.left(), midY, true));
    EXPECT_TRUE(darkNear(bordered.center().x(), bordered.top(), false));
    // QRect::right() is the cell's last pixel, so right() + 1 is where the right border falls.
    EXPECT_TRUE(darkNear(bordered.right() + 1, midY, true));
    // One column past the border, column 4's right edge must show no black.
    EXPECT_FALSE(darkNear(grid.cellRect(2, 4).right() + 1, midY, true)); // no line beyond the border
    // The block's centre is where inner lines of the 2-by-2 block would cross; three pixels down
    // stays off the horizontal one but still on the vertical one.
    EXPECT_EQ(shot.pixelColor(bordered.center().x(), bordered.center().y() + 3), QColor(Qt::white));
    // No inner line was added, and none is drawn without the dashed empty lines.
    EXPECT_FALSE(darkNear(grid.cellRect(2, 3).left(), grid.cellRect(2, 3).center().y(), true));

    const QRect merged = grid.cellRect(5, 1);
    // Either cell of the merge reports the whole merge's rectangle.
    EXPECT_EQ(merged, grid.cellRect(5, 2));
    // cellRect(5, 2) now returns the merge, so column 2's left edge is taken from row 4 to sample
    // a 5-pixel strip where row 5's second cell was.
    const QRect secondColumn = QRect(grid.cellRect(4, 2).left(), merged.top(), 5, merged.height());
    EXPECT_EQ(shot.pixelColor(secondColumn.center()), QColor(Qt::red)); // the anchor's format over the whole merge
    EXPECT_EQ(shot.pixelColor(secondColumn.left(), secondColumn.center().y()), QColor(Qt::red)); // inner line hidden
}

// The right border of the last column and the bottom border of the last row lie on the sheet's edge.
TEST_F(GridWidgetTest, DrawsTheOuterBorderOfTheWholeSheetOnScreen)
{
    GridSheet& sheet = source.sheet();
    GridDisplayOptions options;
    options.emptyGridLinesDashed = false;
    grid.setGridOptions(options);
    // {1, 1, 6, 5} is the whole sheet, so this border runs along its outer edges.
    sheet.addCellLines({ 1, 1, 6, 5 }, grid::LineBorder);
    grid.setGridCursor(1, 1);
    QApplication::processEvents();
    const QImage shot = grid.viewport()->grab().toImage();
    const QRect last = grid.cellRect(6, 5);
    // These make sure the pixels just past the last cell are inside the grabbed image before they
    // are sampled.
    ASSERT_LT(last.right() + 1, shot.width());
    ASSERT_LT(last.bottom() + 1, shot.height());
    auto dark = [&shot](int x, int y) { return shot.pixelColor(x, y) == QColor(Qt::black); };
    EXPECT_TRUE(dark(last.right() + 1, last.center().y()) || dark(last.right(), last.center().y()));
    EXPECT_TRUE(dark(last.center().x(), last.bottom() + 1) || dark(last.center().x(), last.bottom()));
    // The left border is sampled halfway down row 3, and the top border halfway along column 3.
    EXPECT_TRUE(dark(grid.cellRect(3, 1).left(), grid.cellRect(3, 1).center().y()));
    EXPECT_TRUE(dark(grid.cellRect(1, 3).center().x(), grid.cellRect(1, 3).top()));
}

// The cursor stays in view: set by a window, moved by the keys of a spreadsheet, and after Tab or Enter in
// the cell editor.
TEST_F(GridWidgetTest, TheCursorScrollsIntoViewAndTheUsualKeysMoveIt)
{
    GridSheet& sheet = source.sheet();
    // 500 rows by 30 columns is far more than the 700 by 400 window shows, so every jump below has
    // to scroll.
    sheet.resetSheet(500, 30);
    // The cell area is the viewport minus the rulers on its left and top; a cell counts as shown
    // only when both of its corners lie inside it.
    const QRect area = grid.viewport()->rect().adjusted(grid.rulerWidth(), grid.rulerHeight(), 0, 0);
    auto shown = [&](int row, int column) {
        const QRect r = grid.cellRect(row, column);
        return area.contains(r.topLeft()) && area.contains(r.bottomRight());
    };
    auto cursorAt = [&](int row, int column) {
        EXPECT_EQ(grid.gridCursorRow(), row);
        EXPECT_EQ(grid.gridCursorColumn(), column);
        EXPECT_TRUE(shown(grid.gridCursorRow(), grid.gridCursorColumn()));
    };

    grid.setGridCursor(400, 25);
    cursorAt(400, 25);
    QTest::keyClick(&grid, Qt::Key_Home, Qt::ControlModifier);
    cursorAt(1, 1);
    EXPECT_EQ(grid.verticalScrollBar()->value(), 0);
    QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
    cursorAt(500, 30);
    // Home goes to column 1 of the current row, and End to the last column of it.
    QTest::keyClick(&grid, Qt::Key_Home);
    cursorAt(500, 1);
    grid.setGridCursor(200, 3);
    QTest::keyClick(&grid, Qt::Key_End);
    cursorAt(200, 30);
    // From (200, 30) this selects to the last cell: rows 200 to 500 are 301 rows in the single
    // column 30, giving {200, 30, 301, 1}.
    QTest::keyClick(&grid, Qt::Key_End, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(grid.selectionRange(), (GridRange { 200, 30, 301, 1 }));

    grid.setGridCursor(100, 2);
    QTest::keyClick(&grid, Qt::Key_PageDown);
    // Only a move of more than 5 rows is required, so the check does not depend on row height or
    // window size.
    EXPECT_GT(grid.gridCursorRow(), 105);
    EXPECT_TRUE(shown(grid.gridCursorRow(), 2));
    const int pageDown = grid.gridCursorRow();
    QTest::keyClick(&grid, Qt::Key_PageUp);
    EXPECT_LT(grid.gridCursorRow(), pageDown - 5);
    EXPECT_TRUE(shown(grid.gridCursorRow(), 2));

    // Typing 李四, Tab, a number: the name stays in its cell and the number goes into the next one.
    grid.setGridCursor(1, 1);
    QTest::keyClick(&grid, Qt::Key_F2);
    ASSERT_NE(editor(), nullptr);
    editor()->setText(QStringLiteral("李四"));
    // Tab commits the text, closes the editor and moves one column right.
    QTest::keyClick(editor(), Qt::Key_Tab);
    EXPECT_EQ(sheet.cellText(1, 1), QStringLiteral("李四"));
    EXPECT_EQ(editor(), nullptr);
    cursorAt(1, 2);
    // The first key opens the editor, which takes the keys after it.
    QTest::keyClick(&grid, Qt::Key_1);
    ASSERT_NE(editor(), nullptr);
    // These digits follow the one typed by the opening key.
    QTest::keyClicks(editor(), QStringLiteral("3900001111"));
    // Backtab commits and moves back one column without touching the cell it lands on.
    QTest::keyClick(editor(), Qt::Key_Backtab);
    EXPECT_EQ(sheet.cellText(1, 2), QStringLiteral("13900001111"));
    EXPECT_EQ(sheet.cellText(1, 1), QStringLiteral("李四"));
    cursorAt(1, 1);
    QTest::keyClick(&grid, Qt::Key_F2);
    ASSERT_NE(editor(), nullptr);
    // Return on an unchanged editor still moves down one row and hands focus back to the grid.
    QTest::keyClick(editor(), Qt::Key_Return);
    cursorAt(2, 1);
    EXPECT_TRUE(grid.hasFocus());
}

TEST_F(GridWidgetTest, TheRowRulerFitsTheLargestRowNumber)
{
    source.sheet().resetSheet(123456, 3);
    // With 123456 rows the row ruler must be wider than the six-digit number in the widget's font.
    EXPECT_GT(grid.rulerWidth(), grid.fontMetrics().horizontalAdvance(QStringLiteral("123456")));
    source.sheet().resetSheet(6, 5);
    // The width shrinks back once the sheet is small again, rather than keeping its largest value.
    EXPECT_EQ(grid.rulerWidth(), 44);
}

TEST_F(GridWidgetTest, EditingRespectsInputTypesReadOnlyAndSignalsTheChange)
{
    GridSheet& sheet = source.sheet();
    // One-cell ranges give (1, 1) integer input and (1, 2) date-time input, and make (1, 3)
    // read-only.
    sheet.setCellInputType({ 1, 1, 1, 1 }, grid::IntegerInput);
    sheet.setCellInputType({ 1, 2, 1, 1 }, grid::DateTimeInput);
    sheet.setCellReadOnly({ 1, 3, 1, 1 }, true);
    QSignalSpy changed(&grid, &GridWidget::cellChanged);

    type(1, 1, QStringLiteral("12a"));
    EXPECT_NE(editor(), nullptr); // refused: the editor stays open
    EXPECT_EQ(sheet.cellText(1, 1), QString());
    editor()->setText(QStringLiteral("1234"));
    QTest::keyClick(editor(), Qt::Key_Return);
    EXPECT_EQ(sheet.cellText(1, 1), QStringLiteral("1234"));

    type(1, 2, QStringLiteral("2006/5/3"));
    // A date typed with slashes and single-digit month and day is stored as year-month-day with
    // two-digit fields.
    EXPECT_EQ(sheet.cellText(1, 2), QStringLiteral("2006-05-03"));

    click(1, 3);
    QTest::keyClick(&grid, Qt::Key_F2);
    EXPECT_EQ(editor(), nullptr);

    // Only the two committed edits signal; the refused entry and the read-only cell, where F2
    // opens no editor, add none.
    ASSERT_EQ(changed.count(), 2);
    // Signal arguments read row, then column: the first change is on row 1, the second on column
    // 2.
    EXPECT_EQ(changed.at(0).at(0).toInt(), 1);
    EXPECT_EQ(changed.at(1).at(1).toInt(), 2);
}

TEST_F(GridWidgetTest, PasswordCellEditsHidden)
{
    source.sheet().setCellPasswordInput({ 2, 2, 1, 1 }, true);
    click(2, 2);
    QTest::keyClick(&grid, Qt::Key_F2);
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(editor()->echoMode(), QLineEdit::Password);
    editor()->setText(QStringLiteral("密码1"));
    // Three characters entered show as three asterisks.
    EXPECT_EQ(editor()->displayText(), QStringLiteral("***"));
}

TEST_F(GridWidgetTest, MouseAndKeysSelectABlock)
{
    // Dragging from (4, 4) to (2, 3) leaves the cursor where the drag ends and selects rows 2–4 by
    // columns 3–4, that is 3 rows by 2 columns.
    QTest::mousePress(grid.viewport(), Qt::LeftButton, Qt::NoModifier, centreOf(4, 4));
    QTest::mouseMove(grid.viewport(), centreOf(2, 3));
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, Qt::NoModifier, centreOf(2, 3));
    EXPECT_EQ(grid.gridCursorRow(), 2);
    EXPECT_EQ(grid.gridCursorColumn(), 3);
    EXPECT_EQ(grid.gridSelectionRows(), 3);
    EXPECT_EQ(grid.gridSelectionColumns(), 2);

    grid.setGridCursor(1, 1);
    QTest::keyClick(&grid, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(&grid, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(grid.selectionRange(), (GridRange { 1, 1, 2, 2 }));

    // A selection touching a merged cell takes in the whole merge.
    source.sheet().mergeCells({ 3, 2, 2, 3 });
    grid.setGridCursor(4, 4);
    EXPECT_EQ(grid.selectionRange(), (GridRange { 3, 2, 2, 3 }));

    GridDisplayOptions options;
    options.blockSelection = false;
    grid.setGridOptions(options);
    // With blockSelection off, asking for a 2-by-2 block leaves the single cell (2, 2) selected.
    grid.setGridSelection({ 1, 1, 2, 2 });
    EXPECT_EQ(grid.selectionRange(), (GridRange { 2, 2, 1, 1 }));
}

TEST_F(GridWidgetTest, CopyAndPasteCarryFormatsAndPasteExtendsOnlyWhenAllowed)
{
    GridSheet& sheet = source.sheet();
    sheet.setCellText(1, 1, QStringLiteral("甲"));
    sheet.setCellText(2, 2, QStringLiteral("乙"));
    sheet.setCellAlignment({ 1, 1, 1, 1 }, 9);
    sheet.addCellLines({ 1, 1, 2, 2 }, grid::LineAll);
    grid.copyCellsToClipboard({ 1, 1, 2, 2 });
    // Columns are joined by tabs and rows by a newline, with empty text for blank cells and no
    // trailing newline.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("甲\t\n\t乙"));

    // The 2-by-2 block pasted at (5, 4) ends exactly on the last cell (6, 5), so the sheet keeps
    // its size while formats and lines come along with the text.
    grid.setGridCursor(5, 4);
    grid.pasteCells();
    EXPECT_EQ(sheet.sheetRowCount(), 6);
    EXPECT_EQ(sheet.sheetColumnCount(), 5);
    EXPECT_EQ(sheet.cellText(5, 4), QStringLiteral("甲"));
    EXPECT_EQ(sheet.cellFormat(5, 4).alignment, 9);
    EXPECT_EQ(sheet.cellText(6, 5), QStringLiteral("乙"));
    EXPECT_TRUE(sheet.hasHorizontalLine(6, 5));

    GridDisplayOptions options;
    options.pasteMayExtend = false;
    grid.setGridOptions(options);
    // A paste at (6, 5) would need a seventh row and sixth column; while extending is off, the
    // sheet stays at 6 rows.
    grid.setGridCursor(6, 5);
    grid.pasteCells();
    EXPECT_EQ(sheet.sheetRowCount(), 6);
    options.pasteMayExtend = true;
    grid.setGridOptions(options);
    grid.setGridCursor(6, 5);
    grid.pasteCells();
    EXPECT_EQ(sheet.sheetRowCount(), 7);
    EXPECT_EQ(sheet.sheetColumnCount(), 6);
    EXPECT_EQ(sheet.cellText(7, 6), QStringLiteral("乙"));

    // Plain text splits the same way; the shorter second line only fills column 1 of row 2.
    QApplication::clipboard()->setText(QStringLiteral("a\tb\nc"));
    grid.setGridCursor(1, 1);
    grid.pasteCells();
    EXPECT_EQ(sheet.cellText(1, 2), QStringLiteral("b"));
    EXPECT_EQ(sheet.cellText(2, 1), QStringLiteral("c"));
    EXPECT_EQ(sheet.cellFormat(1, 1).alignment, 9); // plain text keeps the formats it lands in
}

TEST_F(GridWidgetTest, ZoomIsClampedAndFittingMakesAllColumnsVisible)
{
    // 110 lies within the limits; 1 and 100000 are clamped to the minimum and maximum.
    grid.setGridZoom(110);
    EXPECT_EQ(grid.gridZoom(), 110);
    grid.setGridZoom(1);
    EXPECT_EQ(grid.gridZoom(), GridWidget::minimumZoom);
    grid.setGridZoom(100000);
    EXPECT_EQ(grid.gridZoom(), GridWidget::maximumZoom);
    // Fitting makes column 5 end on or within 20 pixels of the viewport's right edge.
    grid.fitGridColumns();
    const QRect last = grid.cellRect(1, 5);
    EXPECT_LE(last.right(), grid.viewport()->width());
    EXPECT_GT(last.right(), grid.viewport()->width() - 20);
}

TEST_F(GridWidgetTest, SignalsRightButtonKeysAndCursorMoves)
{
    QSignalSpy right(&grid, &GridWidget::rightButtonPressed);
    QSignalSpy keys(&grid, &GridWidget::gridKeyPressed);
    QSignalSpy moved(&grid, &GridWidget::gridCursorMoved);
    // A right click also moves the cursor to the clicked cell, which is why gridCursorMoved
    // reports row 3, column 2.
    click(3, 2, Qt::RightButton);
    EXPECT_EQ(right.count(), 1);
    EXPECT_EQ(grid.gridCursorRow(), 3);
    QTest::keyClick(&grid, Qt::Key_F11);
    ASSERT_EQ(keys.count(), 1);
    EXPECT_EQ(keys.at(0).at(0).toInt(), int(Qt::Key_F11));
    ASSERT_GE(moved.count(), 1);
    EXPECT_EQ(moved.last().at(0).toInt(), 3);
    EXPECT_EQ(moved.last().at(1).toInt(), 2);
}

TEST_F(GridWidgetTest, DraggingColumnWidthIsForbiddenWhenAsked)
{
    const QRect first = grid.cellRect(1, 1);
    // This point sits on the boundary between columns 1 and 2, halfway down the column ruler,
    // where a drag resizes column 1.
    const QPoint edge(first.right() + 1, grid.rulerHeight() / 2);
    GridDisplayOptions options;
    options.columnResizeForbidden = true;
    grid.setGridOptions(options);
    QTest::mousePress(grid.viewport(), Qt::LeftButton, Qt::NoModifier, edge);
    QTest::mouseMove(grid.viewport(), edge + QPoint(40, 0));
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, Qt::NoModifier, edge + QPoint(40, 0));
    EXPECT_EQ(source.sheet().columnWidth(1), grid::defaultColumnWidth);

    options.columnResizeForbidden = false;
    grid.setGridOptions(options);
    QTest::mousePress(grid.viewport(), Qt::LeftButton, Qt::NoModifier, edge);
    QTest::mouseMove(grid.viewport(), edge + QPoint(40, 0));
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, Qt::NoModifier, edge + QPoint(40, 0));
    EXPECT_GT(source.sheet().columnWidth(1), grid::defaultColumnWidth);
}

} // namespace
