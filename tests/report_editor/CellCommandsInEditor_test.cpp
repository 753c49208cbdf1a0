/*
 * Drives the cell and table commands through a running editor window and checks both the sheet and
 * the template's modified flag. Each test starts the editor with the fixture's start(), selects
 * cells on its grid and fires actions through trigger(). The table tests first build a record
 * table with makeTable(), open it by passing its file as a command-line argument, and read it back
 * with names() to see what the commands wrote. Message answers are queued with
 * setNextMessageAnswer before the command that asks.
 */
#include "tests/report_editor/EditorFixture.h"

#include "common/records/RecordTable.h"

namespace testing_ui = ui::testing;

namespace {

// The cell and table commands as the editor's menus and toolbar run them.
class CellCommandsInEditor : public EditorTest
{
protected:
    // A record table of `count` members named 会员1, 会员2, … in the data directory.
    QString makeTable(const QString& name, int count)
    {
        // Creates a table with one text field 20 wide and then appends `count` records; failures
        // are non-fatal expectations, so the helper still returns a path.
        const QString path = data.file(name);
        EXPECT_TRUE(
            records::RecordTable::createTable(path, { { QStringLiteral("姓名"), records::FieldType::Text, 20 } }));
        records::RecordTable table;
        EXPECT_TRUE(table.open(path));
        for (int i = 1; i <= count; ++i)
            EXPECT_TRUE(table.addRecord({ records::Value(QStringLiteral("会员%1").arg(i)) }));
        // The editor is given the table's file with the .edb ending, while RecordTable itself
        // takes the path without it.
        return path + QStringLiteral(".edb");
    }
    static QStringList names(const QString& path)
    {
        records::RecordTable table;
        // chopped(4) strips the four characters of .edb that makeTable added, giving back the path
        // RecordTable opens.
        EXPECT_TRUE(table.open(path.chopped(4)));
        QStringList found;
        // Field 1 is the table's only field, so this lists every record's name in record order.
        for (table.firstRecord(); !table.isAfterLastRecord(); table.skipRecords(1))
            found << table.readField(1).text();
        return found;
    }
};

TEST_F(CellCommandsInEditor, MenuItemsAndToolbarButtonsFormatTheSelectionAndMarkTheTemplate)
{
    start();
    // The range is row, column, row count, column count: rows 3 to 5 and columns 2 to 4, so (5,4)
    // is the block's last cell and (6,4) the first one below it.
    window->grid()->setGridSelection({ 3, 2, 3, 3 });
    window->dispatchToolbarButton(18); // 上右
    EXPECT_EQ(sheet().cellFormat(5, 4).alignment, grid::TopRight);
    EXPECT_EQ(sheet().cellFormat(6, 4).alignment, grid::MiddleLeft);
    EXPECT_TRUE(window->document()->templateModified());

    trigger(EditorCommand::AddCross);
    trigger(EditorCommand::SetReadOnly);
    trigger(EditorCommand::InputDateTime);
    trigger(EditorCommand::CellTypePictureData);
    // Cell (4,3) lies inside the still-selected block, so it shows the effect of all four
    // commands.
    const GridCellFormat& f = sheet().cellFormat(4, 3);
    EXPECT_EQ(f.lines & grid::LineCross, grid::LineCross);
    EXPECT_TRUE(f.readOnly);
    EXPECT_EQ(f.inputType, grid::DateTimeInput);
    EXPECT_EQ(f.type, grid::PictureDataCell);
    trigger(EditorCommand::MergeCells);
    EXPECT_EQ(sheet().mergedRanges(), (QList<GridRange> { { 3, 2, 3, 3 } }));

    // Zoom and copying leave a saved template unmodified.
    testing_ui::setNextFileName(data.file(QStringLiteral("表.grd")));
    // Saving clears the modified flag, so the check below shows that zoom, fit-width and copy did
    // not set it again.
    trigger(EditorCommand::SaveTemplate);
    trigger(EditorCommand::Zoom200);
    EXPECT_EQ(window->grid()->gridZoom(), 200);
    trigger(EditorCommand::ZoomFitWidth);
    trigger(EditorCommand::Copy);
    EXPECT_FALSE(window->document()->templateModified());
}

TEST_F(CellCommandsInEditor, InTableViewDeletingRowsAsksOnceAndTheTableTakesTheChange)
{
    const QString path = makeTable(QStringLiteral("会员表"), 6);
    start({ path });
    // Rows 2 to 4 are selected, which hold 会员2 to 会员4.
    window->grid()->setGridSelection({ 2, 1, 3, 1 });
    // The first attempt is cancelled and must leave all six records; the second is accepted, and
    // both show the same question.
    testing_ui::setNextMessageAnswer(ui::answers::Cancel);
    trigger(EditorCommand::DeleteRow);
    EXPECT_EQ(names(path).size(), 6);
    testing_ui::setNextMessageAnswer(ui::answers::Ok);
    trigger(EditorCommand::DeleteRow);
    EXPECT_EQ(names(path), (QStringList { "会员1", "会员5", "会员6" }));
    EXPECT_EQ(
        messageTexts(), (QStringList(2, QStringLiteral("删除行将直接改写数据表 会员表 中的 3 条记录，是否继续？"))));
    // The deleted rows go straight to the record table, so the template itself stays unmodified.
    EXPECT_FALSE(window->document()->templateModified());
}

TEST_F(CellCommandsInEditor, InTableViewConvertingEveryCellWritesTheRecordsAfterOneQuestion)
{
    const QString path = makeTable(QStringLiteral("会员表"), 3);
    start({ path });
    testing_ui::setNextMessageAnswer(ui::answers::Ok);
    trigger(EditorCommand::ConvertGbkToBig5);
    EXPECT_EQ(names(path), (QStringList { "會員1", "會員2", "會員3" }));
    EXPECT_EQ(testing_ui::shownMessages().size(), 1);
    EXPECT_EQ(sheet().cellText(3, 1), QStringLiteral("會員3"));
    testing_ui::setNextMessageAnswer(ui::answers::Ok);
    trigger(EditorCommand::ConvertBig5ToGbk);
    EXPECT_EQ(names(path), (QStringList { "会员1", "会员2", "会员3" }));

    // 插入行 adds a record at the end, whatever row the cursor is on.
    window->grid()->setGridCursor(1, 1);
    trigger(EditorCommand::InsertRow);
    EXPECT_EQ(names(path).size(), 4);
    // Three records plus the inserted one make four, and the cursor follows the new record to row
    // 4.
    EXPECT_EQ(window->grid()->gridCursorRow(), 4);
}

} // namespace
