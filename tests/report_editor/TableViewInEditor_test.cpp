/*
 * Tests the editor's table view on a table with GridCellStorage::cachedRows + 1900 records, more
 * than the grid keeps, so rows are read a page at a time as the grid paints them. SetUp writes
 * record N with name 会员N and number N, so sheet row N should show N in both columns. stored()
 * reads a field back through a separate RecordTable, scrollTo() and shownRows() find the rows on
 * screen, and rowsHeld() reports how many rows are cached. The cases cover scrolling, edits
 * landing on the right record, changes made by another program, and block commands that ask once
 * and, when the table refuses a write, change nothing.
 */
#include "tests/report_editor/EditorFixture.h"

#include "tests/common/ReadOnlyFolder.h"
#include "tests/support/Eventually.h"

#include "common/grid/GridTableProvider.h"
#include "common/records/RecordTable.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QMenuBar>
#include <QScrollBar>

namespace testing_ui = ui::testing;
using records::RecordTable;
using records::Value;

namespace {

// The table view of a table longer than the rows the editor keeps: it reads the records a page at a time
// as the grid shows them.
class TableViewInEditor : public EditorTest
{
protected:
    // The 1900 extra records make it impossible for every row to stay cached at once.
    static constexpr int records = GridCellStorage::cachedRows + 1900;

    void SetUp() override
    {
        EditorTest::SetUp();
        path = data.file(QStringLiteral("会员表"));
        ASSERT_TRUE(RecordTable::createTable(path,
            { { QStringLiteral("姓名"), records::FieldType::Text, 20 },
                { QStringLiteral("序号"), records::FieldType::Integer, 0 } }));
        RecordTable table;
        ASSERT_TRUE(table.open(path));
        // All records go in one transaction, and each addition is checked.
        ASSERT_TRUE(table.beginTransaction());
        for (int i = 1; i <= records; ++i)
            ASSERT_TRUE(table.addRecord({ Value(QStringLiteral("会员%1").arg(i)), Value::integer(i) }));
        ASSERT_TRUE(table.commitTransaction());
    }

    // Field `position` of every record, read by a table of its own.
    QStringList stored(int position) const
    {
        RecordTable table;
        EXPECT_TRUE(table.open(path));
        QStringList found;
        for (table.firstRecord(); !table.isAfterLastRecord(); table.skipRecords(1)) {
            const Value v = table.readField(position);
            // Numeric fields become decimal text, so both fields compare as strings.
            found << (v.isNumeric() ? QString::number(v.integer()) : v.text());
        }
        return found;
    }

    // Drags the vertical scroll bar to `fraction` of its range and lets the grid paint; answers the first
    // row wholly shown.
    int scrollTo(double fraction)
    {
        GridWidget* grid = window->grid();
        QScrollBar* bar = grid->verticalScrollBar();
        // Moves the bar in proportion to its range. repaint() makes the grid fetch the pages for
        // the rows it now shows before the test reads them.
        bar->setValue(int(bar->maximum() * fraction));
        grid->viewport()->repaint();
        const int top = grid->rulerHeight();
        // Starts from a guess at the same fraction of the rows. The first loop moves up while the
        // row's top is below the ruler, and the second moves down until the top is at or below it,
        // which gives the first wholly shown row.
        int row = std::max(1, int((sheet().sheetRowCount() - 1) * fraction));
        while (row > 1 && grid->cellRect(row, 1).top() > top)
            --row;
        while (grid->cellRect(row, 1).top() < top)
            ++row;
        return row;
    }
    // The rows the grid shows now, from `first` down to the bottom of the viewport.
    QList<int> shownRows(int first) const
    {
        GridWidget* grid = window->grid();
        QList<int> rows;
        for (int r = first; r <= grid->dataSource()->sheet().sheetRowCount(); ++r) {
            // Stops at the first row whose bottom falls past the viewport, so only wholly shown
            // rows are listed.
            if (grid->cellRect(r, 1).bottom() > grid->viewport()->height())
                break;
            rows << r;
        }
        return rows;
    }
    int rowsHeld() { return window->tableProvider()->sheet().cellStorage().cachedRowCount(); }

    QString path;
};

TEST_F(TableViewInEditor, ScrollingShowsTheRecordsOfEachPlaceAndReadsOnlyTheirPages)
{
    start({ path + QStringLiteral(".edb") });
    ASSERT_TRUE(window->isTableView());
    EXPECT_EQ(sheet().sheetRowCount(), records);
    // Right after opening, no more than two pages are cached.
    EXPECT_LE(rowsHeld(), 2 * GridCellStorage::pageRows);

    // The fractions jump back and forth, including back to the top, so pages must be dropped and
    // read again.
    for (double fraction : { 0.5, 1.0, 0.0, 0.25 }) {
        const int first = scrollTo(fraction);
        const QList<int> rows = shownRows(first);
        ASSERT_GE(rows.size(), 5) << "at " << fraction;
        for (int r : rows) {
            EXPECT_EQ(sheet().cellText(r, 1), QStringLiteral("会员%1").arg(r));
            EXPECT_EQ(sheet().cellText(r, 2), QString::number(r));
        }
        if (fraction == 1.0) {
            EXPECT_EQ(rows.last(), records);
        }
        // Wherever the view stands, the cache stays within eight pages.
        EXPECT_LE(rowsHeld(), 8 * GridCellStorage::pageRows) << "at " << fraction;
    }
}

TEST_F(TableViewInEditor, TypingIntoAShownCellWritesItsOwnRecord)
{
    start({ path + QStringLiteral(".edb") });
    const int first = scrollTo(0.6);
    const int row = first + 3;
    type(row, 1, QStringLiteral("改名"));
    // Reading far away meanwhile lets the row go; it comes back from the table.
    scrollTo(0.0);
    scrollTo(1.0);
    const QStringList names = stored(1);
    // The list is 0-based and records are 1-based, so row maps to index row - 1. Its two
    // neighbours are checked to be unchanged.
    EXPECT_EQ(names.value(row - 1), QStringLiteral("改名"));
    EXPECT_EQ(names.value(row - 2), QStringLiteral("会员%1").arg(row - 1));
    EXPECT_EQ(names.value(row), QStringLiteral("会员%1").arg(row + 1));
    EXPECT_EQ(sheet().cellText(row, 1), QStringLiteral("改名"));
    type(row, 2, QStringLiteral("77"));
    // "77" typed as text is stored in the integer field and reads back as 77.
    EXPECT_EQ(stored(2).value(row - 1), QStringLiteral("77"));
    EXPECT_FALSE(window->document()->templateModified());
}

TEST_F(TableViewInEditor, WhatAnotherProgramWritesIsShownWithoutAnyKeyAndEditsThenLandOnTheShownRecord)
{
    start({ path + QStringLiteral(".edb") });
    ASSERT_EQ(sheet().cellText(2, 1), QStringLiteral("会员2"));
    {
        RecordTable other;
        ASSERT_TRUE(other.open(path));
        // The other table deletes and purges record 2, so the former record 3 becomes record 2.
        // Record 4, the former 会员5, is then renamed.
        ASSERT_TRUE(other.gotoRecord(2) && other.deleteRecords() && other.purgeDeletedRecords());
        ASSERT_TRUE(other.gotoRecord(4) && other.writeField(1, Value(QStringLiteral("外改"))));
    }
    // The grid looks for outside changes on its own, within a second or two.
    ASSERT_EVENTUALLY_EQ(sheet().sheetRowCount(), records - 1);
    EXPECT_EQ(sheet().cellText(2, 1), QStringLiteral("会员3"));
    EXPECT_EQ(sheet().cellText(4, 1), QStringLiteral("外改"));
    // Row 2 now shows the former record 3. The typed number lands on that record, and its name
    // stays 会员3.
    type(2, 2, QStringLiteral("33"));
    EXPECT_EQ(stored(2).value(1), QStringLiteral("33"));
    EXPECT_EQ(stored(1).value(1), QStringLiteral("会员3"));
    EXPECT_TRUE(testing_ui::shownMessages().isEmpty());
}

TEST_F(TableViewInEditor, AnEditOfARowWhoseRecordAnotherProgramDeletedWritesNothingAndSaysSo)
{
    start({ path + QStringLiteral(".edb") });
    ASSERT_EQ(sheet().cellText(2, 1), QStringLiteral("会员2"));
    {
        RecordTable other;
        ASSERT_TRUE(other.open(path));
        ASSERT_TRUE(other.gotoRecord(2) && other.deleteRecords() && other.purgeDeletedRecords());
    }
    // Typed before the grid looked again: row 2 still shows 会员2.
    testing_ui::setNextMessageAnswer(ui::answers::Ok);
    type(2, 1, QStringLiteral("测试市"));
    // Lets pending events run so that the reload after the refused edit reaches the sheet.
    QApplication::processEvents();
    const QStringList names = stored(1);
    EXPECT_FALSE(names.contains(QStringLiteral("测试市")));
    EXPECT_EQ(names.value(1), QStringLiteral("会员3"));
    ASSERT_EQ(testing_ui::shownMessages().size(), 1);
    EXPECT_TRUE(testing_ui::shownMessages()[0].text.contains(QStringLiteral("已被其他程序修改或删除")))
        << testing_ui::shownMessages()[0].text.toStdString();
    EXPECT_EQ(sheet().cellText(2, 1), QStringLiteral("会员3"));
}

TEST_F(TableViewInEditor, DeletingABlockOfRowsAsksOnceAndRemovesThoseRecords)
{
    start({ path + QStringLiteral(".edb") });
    const int first = records / 2;
    // The selection is row first, column 1, 300 rows and 2 columns, so it covers 300 whole
    // records.
    window->grid()->setGridSelection({ first, 1, 300, 2 });
    testing_ui::setNextMessageAnswer(ui::answers::Ok);
    trigger(EditorCommand::DeleteRow);
    EXPECT_EQ(messageTexts(), QStringList(QStringLiteral("删除行将直接改写数据表 会员表 中的 300 条记录，是否继续？")));
    const QStringList names = stored(1);
    ASSERT_EQ(names.size(), records - 300);
    // The record before the block is untouched, and the next position now holds record first +
    // 300.
    EXPECT_EQ(names[first - 2], QStringLiteral("会员%1").arg(first - 1));
    EXPECT_EQ(names[first - 1], QStringLiteral("会员%1").arg(first + 300));
    EXPECT_EQ(sheet().sheetRowCount(), records - 300);
    EXPECT_EQ(sheet().cellText(first, 1), QStringLiteral("会员%1").arg(first + 300));
    // Scrolling to the end shows that the last row is the last record, now records - 300.
    const int last = shownRows(scrollTo(1.0)).last();
    EXPECT_EQ(last, records - 300);
    EXPECT_EQ(sheet().cellText(last, 1), QStringLiteral("会员%1").arg(records));
}

TEST_F(TableViewInEditor, ConvertingEveryCellOfALongTableAsksOnceAndWritesEveryRecord)
{
    start({ path + QStringLiteral(".edb") });
    testing_ui::setNextMessageAnswer(ui::answers::Ok);
    trigger(EditorCommand::ConvertGbkToBig5);
    EXPECT_EQ(messageTexts(),
        QStringList(QStringLiteral("语言转换将直接改写数据表 会员表 中的 %1 条记录，是否继续？").arg(records)));
    const QStringList names = stored(1);
    ASSERT_EQ(names.size(), records);
    // Checks the first, middle and last records, and then that no unconverted name is left
    // anywhere.
    for (int i : { 1, records / 2, records })
        EXPECT_EQ(names[i - 1], QStringLiteral("會員%1").arg(i));
    EXPECT_EQ(names.filter(QStringLiteral("会员")).size(), 0);
    const int first = scrollTo(0.5);
    EXPECT_EQ(sheet().cellText(first, 1), QStringLiteral("會員%1").arg(first));
}

TEST_F(TableViewInEditor, ConvertingATableThatCannotBeWrittenSaysSoOnceAndKeepsEveryRecord)
{
    // A small separate table in its own folder can be locked without affecting the large one.
    const QString folder = data.file(QStringLiteral("只读"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(RecordTable::createTable(
        folder + QStringLiteral("/名单"), { { QStringLiteral("姓名"), records::FieldType::Text, 20 } }));
    {
        RecordTable table;
        ASSERT_TRUE(table.open(folder + QStringLiteral("/名单")));
        for (const char* name : { "会员甲", "会员乙", "会员丙" })
            ASSERT_TRUE(table.addRecord({ Value(QString::fromUtf8(name)) }));
    }
    // path is reassigned so that stored() reads this table.
    path = folder + QStringLiteral("/名单");
    start({ path + QStringLiteral(".edb") });
    ASSERT_TRUE(window->isTableView());

    testing_ui::setNextMessageAnswer(ui::answers::Cancel);
    trigger(EditorCommand::ConvertGbkToBig5);
    EXPECT_EQ(stored(1), (QStringList { "会员甲", "会员乙", "会员丙" }));

    ReadOnlyFolder locked(folder);
    if (!locked.active())
        GTEST_SKIP() << "the folder cannot be made unwritable here";
    // Two Ok answers are queued, one for the question and one for the error message that follows.
    testing_ui::setNextMessageAnswer(ui::answers::Ok);
    testing_ui::setNextMessageAnswer(ui::answers::Ok);
    trigger(EditorCommand::ConvertGbkToBig5);
    const QStringList texts = messageTexts();
    // Three messages in all: the cancelled question, the confirmed question and the error.
    ASSERT_EQ(texts.size(), 3);
    EXPECT_TRUE(texts[2].startsWith(QStringLiteral("数据表不能修改，其中的记录保持原样："))) << texts[2].toStdString();
    EXPECT_EQ(stored(1), (QStringList { "会员甲", "会员乙", "会员丙" }));
    EXPECT_EQ(sheet().cellText(2, 1), QStringLiteral("会员乙"));
    // After the failure, the grid and the menu bar are usable again.
    EXPECT_TRUE(window->grid()->isEnabled());
    EXPECT_TRUE(window->menuBar()->isEnabled());
}

// 清空 from the menu and the Delete key over a block of records: one question, then exactly those fields.
TEST_F(TableViewInEditor, ClearingABlockByMenuOrKeyAsksOnceAndEmptiesExactlyThoseFields)
{
    start({ path + QStringLiteral(".edb") });
    // Runs once by menu at row 200 and once by the Delete key at row 3000, far apart in the table.
    for (const bool byKey : { false, true }) {
        SCOPED_TRACE(byKey ? "Delete key" : "menu");
        const int first = byKey ? 3000 : 200;
        const auto clear = [&] {
            window->grid()->setGridSelection({ first, 1, 300, 1 });
            if (byKey)
                QTest::keyClick(window->grid(), Qt::Key_Delete);
            else
                trigger(EditorCommand::ClearCells);
        };
        // Counts the earlier messages so that mid(before) takes only this pass's messages.
        const qsizetype before = messageTexts().size();
        testing_ui::setNextMessageAnswer(ui::answers::Cancel);
        clear();
        EXPECT_EQ(messageTexts().mid(before),
            QStringList(QStringLiteral("清空将直接改写数据表 会员表 中的 300 条记录，是否继续？")));
        EXPECT_EQ(stored(1).value(first - 1), QStringLiteral("会员%1").arg(first));
        EXPECT_EQ(sheet().cellText(first, 1), QStringLiteral("会员%1").arg(first));

        testing_ui::setNextMessageAnswer(ui::answers::Ok);
        clear();
        // Two new messages: the cancelled question and the confirmed one. No error follows.
        EXPECT_EQ(messageTexts().size(), before + 2);
        const QStringList names = stored(1);
        ASSERT_EQ(names.size(), records);
        EXPECT_EQ(names.value(first - 2), QStringLiteral("会员%1").arg(first - 1));
        EXPECT_EQ(names.mid(first - 1, 300), QStringList(300, QString()));
        EXPECT_EQ(names.value(first + 299), QStringLiteral("会员%1").arg(first + 300));
        // The block covers column 1 only, so field 2 of a record inside it, here record first +
        // 101, keeps its number.
        EXPECT_EQ(stored(2).value(first + 100), QString::number(first + 101));
    }
    // One record changes without a question.
    const qsizetype asked = messageTexts().size();
    // A block of one record, 10, is cleared at once without a question. Its name is index 9.
    window->grid()->setGridSelection({ 10, 1, 1, 2 });
    QTest::keyClick(window->grid(), Qt::Key_Delete);
    EXPECT_EQ(messageTexts().size(), asked);
    EXPECT_EQ(stored(1).value(9), QString());
}

TEST_F(TableViewInEditor, APasteOverRecordsAndPastTheEndAsksOnceAndWritesExactlyThoseRecords)
{
    start({ path + QStringLiteral(".edb") });
    GridWidget* grid = window->grid();
    // Copies rows 1 to 3 with both columns.
    grid->copyCellsToClipboard({ 1, 1, 3, 2 });

    // Over three records in the middle, by the menu.
    grid->setGridCursor(2000, 1);
    testing_ui::setNextMessageAnswer(ui::answers::Ok);
    trigger(EditorCommand::Paste);
    EXPECT_EQ(messageTexts(), QStringList(QStringLiteral("粘贴将直接改写数据表 会员表 中的 3 条记录，是否继续？")));
    QStringList names = stored(1);
    // Indices 1998 to 2002 are records 1999 to 2003. The three records from 2000 now hold 会员1 to
    // 会员3, and their neighbours stay.
    EXPECT_EQ(names.mid(1998, 5), (QStringList { "会员1999", "会员1", "会员2", "会员3", "会员2003" }));
    // Record 2001 received copied row 2, so its number is 2.
    EXPECT_EQ(stored(2).value(2000), QStringLiteral("2"));

    // On the last record, by Ctrl+V: one record rewritten and two appended.
    grid->setGridCursor(records, 1);
    testing_ui::setNextMessageAnswer(ui::answers::Cancel);
    QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);
    // mid(1) skips the question from the first paste.
    EXPECT_EQ(messageTexts().mid(1),
        QStringList(QStringLiteral("粘贴将直接改写数据表 会员表 中的 1 条记录，并在表尾添加 2 条新记录，是否继续？")));
    EXPECT_EQ(stored(1).size(), records);
    testing_ui::setNextMessageAnswer(ui::answers::Ok);
    QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);
    names = stored(1);
    ASSERT_EQ(names.size(), records + 2);
    EXPECT_EQ(
        names.mid(records - 2), (QStringList { QStringLiteral("会员%1").arg(records - 1), "会员1", "会员2", "会员3" }));
    EXPECT_EQ(stored(2).mid(records - 1), (QStringList { "1", "2", "3" }));
    EXPECT_EQ(sheet().sheetRowCount(), records + 2);
}

// A value the table refuses in the middle of a paste: nothing of the paste lands, and the reason shows once.
TEST_F(TableViewInEditor, APasteWithARefusedValueLeavesEveryRecordAsItWasAndSaysWhy)
{
    start({ path + QStringLiteral(".edb") });
    // Three lines go into the number column at rows 10 to 12. "abc" at row 11 cannot be stored as
    // a number.
    QApplication::clipboard()->setText(QStringLiteral("1\nabc\n3"));
    window->grid()->setGridCursor(10, 2);
    testing_ui::setNextMessageAnswer(ui::answers::Ok);
    // One Ok for the question and one for the error message.
    testing_ui::setNextMessageAnswer(ui::answers::Ok);
    QTest::keyClick(window->grid(), Qt::Key_V, Qt::ControlModifier);
    const QStringList texts = messageTexts();
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(texts[1], QStringLiteral("数据表不能修改，其中的记录保持原样：第 11 条记录的字段“序号”不能存入“abc”"));
    // Even record 10, whose value 1 came before the refused one, keeps its 10, so the paste is all
    // or nothing.
    EXPECT_EQ(stored(2).mid(9, 3), (QStringList { "10", "11", "12" }));
    EXPECT_EQ(sheet().cellText(10, 2), QStringLiteral("10"));
}

TEST_F(TableViewInEditor, CuttingABlockAcrossPagesAsksOnceAndEmptiesThoseFields)
{
    start({ path + QStringLiteral(".edb") });
    // The selection is rows 100 to 499 of column 1.
    window->grid()->setGridSelection({ 100, 1, 400, 1 });
    testing_ui::setNextMessageAnswer(ui::answers::Cancel);
    trigger(EditorCommand::Cut);
    EXPECT_EQ(stored(1).value(99), QStringLiteral("会员100"));
    testing_ui::setNextMessageAnswer(ui::answers::Ok);
    trigger(EditorCommand::Cut);
    EXPECT_EQ(messageTexts().size(), 2);
    const QStringList names = stored(1);
    EXPECT_EQ(names.value(98), QStringLiteral("会员99"));
    // Indices 99 to 498 are records 100 to 499, now empty. Records 99 and 500 keep their names.
    EXPECT_EQ(names.mid(99, 400), QStringList(400, QString()));
    EXPECT_EQ(names.value(499), QStringLiteral("会员500"));
    // Field 2 lies outside the cut block and keeps its numbers.
    EXPECT_EQ(stored(2).value(250), QStringLiteral("251"));
}

} // namespace
