/*
 * Tests the logic and window that bind report-template cells to member fields: the check of each
 * grid row, the field-id lookup, the save that replaces one template's bindings in the shared
 * binding table, and the scratch table rebuilt for one template. Tests write that table directly
 * through writeBindings and read it back through storedBindings, so most expectations are on
 * stored records rather than on window state. The window tests open WritePositionsWindow over a
 * file name the test can change, drive its grid with mouse clicks and F2 editing, and queue
 * message-box answers through ui::testing before the action that shows the box.
 */
#include "tests/support/TestSupport.h"

#include "common/ReportBindingRecord.h"
#include "common/grid/GridDataSource.h"
#include "common/grid/GridSheet.h"
#include "common/grid/GridWidget.h"
#include "common/records/RecordTable.h"
#include "common/ui/MessageBox.h"
#include "common/ui/UiTesting.h"
#include "common/ui/WindowLoader.h"
#include "report_editor/logic/WritePositions.h"
#include "report_editor/windows/WritePositionsWindow.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using writepositions::WritePosition;
namespace testing_ui = ui::testing;

namespace {

QString bindingTable()
{
    // Resolves the table through the same dataTablePath call the code under test uses, so these
    // helpers read and write the same file.
    return writepositions::dataTablePath(reportbinding::table);
}

// Replaces the whole table with the given records in order; an ASSERT failing here ends only this
// helper, not the calling test.
void writeBindings(const QList<ReportBindingRecord>& records)
{
    records::RecordTable table;
    ASSERT_TRUE(table.open(bindingTable())) << table.errorString().toStdString();
    ASSERT_TRUE(table.removeAllRecords());
    // Fields go in the order table name, row, column, field name, id, which storedBindings reads
    // back as fields 1 to 5.
    for (const ReportBindingRecord& r : records)
        ASSERT_TRUE(table.addRecord({ r.tableName, r.row, r.column, r.fieldName, r.id }));
}

QList<ReportBindingRecord> storedBindings()
{
    records::RecordTable table;
    EXPECT_TRUE(table.open(bindingTable()));
    QList<ReportBindingRecord> found;
    // Walks from the first record until past the last, so an empty table gives an empty list.
    for (table.firstRecord(); !table.isAfterLastRecord(); table.skipRecords(1))
        found.append({ table.readField(1).text(), table.readField(2).text(), table.readField(3).text(),
            table.readField(4).text(), table.readField(5).text() });
    return found;
}

// A binding of another template; the tests expect it to survive every save and clear of 月报.grd.
const ReportBindingRecord otherTemplate { QStringLiteral("其他.grd"), QStringLiteral("1"), QStringLiteral("1"),
    QStringLiteral("卡号"), QStringLiteral("2") };

class WritePositionsTest : public WindowTest
{
};

TEST_F(WritePositionsTest, ARowOrColumnMustBeAWholeNumberOfAtLeastOneAndAFieldMustBeGiven)
{
    struct Case
    {
        const char* row;
        const char* column;
        const char* field;
        const char* message; // for the second of two rows; empty when both pass
    };
    // The first row is valid, so every message names row 2 and the column of the second row's
    // first failing value: row, then column, then field. Row "0", "-3", "2.5" or empty fails
    // column 1, column "abc" fails column 2, and a field of blanks, including a full-width one,
    // fails column 3. The last case shows blanks around a number or field are accepted.
    const Case cases[] = {
        { "3", "abc", "姓名", "请在第2行第2列的位置输入报表坐标数值！" },
        { "0", "1", "姓名", "请在第2行第1列的位置输入报表坐标数值！" },
        { "-3", "1", "姓名", "请在第2行第1列的位置输入报表坐标数值！" },
        { "2.5", "1", "姓名", "请在第2行第1列的位置输入报表坐标数值！" },
        { "", "1", "姓名", "请在第2行第1列的位置输入报表坐标数值！" },
        { "2", "1", " 　", "请在第2行第3列的位置选填档案字段名称！" },
        { " 12 ", "3", "姓名 ", "" },
    };
    for (const Case& c : cases) {
        // Labels a failure with the row text of the case that failed.
        SCOPED_TRACE(c.row);
        const QList<WritePosition> rows { { "1", "1", "卡号" },
            { QString::fromUtf8(c.row), QString::fromUtf8(c.column), QString::fromUtf8(c.field) } };
        EXPECT_EQ(writepositions::validationMessage(rows), QString::fromUtf8(c.message));
    }
}

TEST_F(WritePositionsTest, TheIdIsThePositionOfTheFieldMatchedWithoutTrailingBlanks)
{
    const QStringList names = writepositions::memberFieldNames();
    // Ids are 1-based positions in this list of 32 names: 卡号 is 2, 姓名 is 3, 照片 is the last at 32,
    // and a name not in the list gives "0".
    ASSERT_EQ(names.size(), 32);
    EXPECT_EQ(writepositions::fieldId(names, QStringLiteral("姓名")), QStringLiteral("3"));
    EXPECT_EQ(writepositions::fieldId(names, QStringLiteral("卡号")), QStringLiteral("2"));
    EXPECT_EQ(writepositions::fieldId(names, QStringLiteral("姓名  ")), QStringLiteral("3"));
    EXPECT_EQ(writepositions::fieldId(names, QStringLiteral("照片")), QStringLiteral("32"));
    EXPECT_EQ(writepositions::fieldId(names, QStringLiteral("身份证")), QStringLiteral("0"));
}

TEST_F(WritePositionsTest, ASaveReplacesTheTemplatesBindingsAndKeepsThoseOfOthers)
{
    // The 月报.grd record sits between two of the other template, and after the save it is gone
    // while the new rows follow the other template's records in grid order: the save removes and
    // appends rather than updating in place.
    writeBindings({ otherTemplate, { "月报.grd", "9", "9", "年薪", "29" }, otherTemplate });
    auto saved = writepositions::savePositions(
        QStringLiteral("月报.grd"), { { "2", "3", "姓名 " }, { "4", "1", "照片" }, { "5", "5", "身份证" } });
    ASSERT_EQ(saved.outcome, writepositions::SaveOutcome::Saved) << saved.message.toStdString();
    // "姓名 " is stored trimmed with id 3, and 身份证, not in the list, is stored with id 0 rather than
    // refused.
    const QList<ReportBindingRecord> expected { otherTemplate, otherTemplate, { "月报.grd", "2", "3", "姓名", "3" },
        { "月报.grd", "4", "1", "照片", "32" }, { "月报.grd", "5", "5", "身份证", "0" } };
    EXPECT_EQ(storedBindings(), expected);

    // A row that fails leaves the table as it was; an empty grid removes every binding of the template.
    saved = writepositions::savePositions(QStringLiteral("月报.grd"), { { "1", "x", "姓名" } });
    EXPECT_EQ(saved.outcome, writepositions::SaveOutcome::RowInvalid);
    EXPECT_EQ(storedBindings(), expected);
    saved = writepositions::savePositions(QStringLiteral("月报.grd"), {});
    EXPECT_EQ(saved.outcome, writepositions::SaveOutcome::Saved);
    EXPECT_EQ(storedBindings(), (QList<ReportBindingRecord> { otherTemplate, otherTemplate }));
}

TEST_F(WritePositionsTest, TheScratchTableHoldsTheTemplatesRowsInTableOrder)
{
    // The two 月报.grd records are out of row order with another template's record between them; the
    // scratch table keeps table order, row 3 before row 1, and drops the other template.
    writeBindings({ { "月报.grd", "3", "1", "姓名", "3" }, otherTemplate, { "月报.grd", "1", "2", "卡号", "2" } });
    ASSERT_TRUE(writepositions::rebuildScratchTable(QStringLiteral("月报.grd")));
    records::RecordTable scratch;
    ASSERT_TRUE(scratch.open(writepositions::dataTablePath(writepositions::scratchTable)));
    // Three fields, read below by their names 行 and 字段名称 rather than by position.
    ASSERT_EQ(scratch.fieldCount(), 3);
    ASSERT_EQ(scratch.recordCount(), 2);
    scratch.firstRecord();
    EXPECT_EQ(scratch.readField(QStringLiteral("行")).text(), QStringLiteral("3"));
    scratch.skipRecords(1);
    EXPECT_EQ(scratch.readField(QStringLiteral("字段名称")).text(), QStringLiteral("卡号"));
    // The member program's snapshot table is another table.
    EXPECT_NE(writepositions::scratchTable, QStringLiteral("lsk"));
}

// The window over a template whose file name the test sets.
class WritePositionsWindowTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // One 月报.grd binding at row 2, column 2 plus one of another template, so the window opens
        // with a single grid row.
        writeBindings({ { "月报.grd", "2", "2", "姓名", "3" }, otherTemplate });
    }
    void TearDown() override
    {
        // The QPointer is null once the window has been deleted after a close, so this delete does
        // nothing in that case.
        delete window;
        WindowTest::TearDown();
    }
    void open()
    {
        // The lambda reads fileName each time it is called, so a test can give the template a name
        // after the window is open.
        window = new WritePositionsWindow([this] { return fileName; });
        ui::loadIndependent(window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }
    GridSheet& sheet() { return window->grid()->sheet(); }
    QPushButton* button(const char* name) { return window->findChild<QPushButton*>(QString::fromUtf8(name)); }
    // Rows and columns are 1-based as in the sheet; the click lands at the centre of the cell's
    // rectangle on the grid's viewport.
    void clickCell(int row, int column)
    {
        QTest::mouseClick(
            window->grid()->viewport(), Qt::LeftButton, Qt::NoModifier, window->grid()->cellRect(row, column).center());
    }
    void typeInto(int row, int column, const QString& text)
    {
        clickCell(row, column);
        // F2 opens the cell editor, found on the viewport by its object name; Return commits the
        // typed text.
        QTest::keyClick(window->grid(), Qt::Key_F2);
        auto* editor = window->grid()->viewport()->findChild<QLineEdit*>(QStringLiteral("gridCellEditor"));
        ASSERT_NE(editor, nullptr);
        // Clearing first makes the typed text replace the cell's old value instead of adding to
        // it.
        editor->clear();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
    }

    QString fileName = QStringLiteral("月报.grd");
    // A QPointer so tests can see the window become null after it closes itself.
    QPointer<WritePositionsWindow> window;
};

TEST_F(WritePositionsWindowTest, AddingBeforeTheTemplateHasAFileNameIsRefused)
{
    // With no file name the window shows no rows, although 月报.grd has a binding.
    fileName.clear();
    open();
    EXPECT_EQ(sheet().sheetRowCount(), 0);
    // The answer is queued before the click because the message box shows during it.
    testing_ui::setNextMessageAnswer(ui::answers::Ok);
    QTest::mouseClick(button("按钮1"), Qt::LeftButton);
    ASSERT_EQ(testing_ui::shownMessages().size(), 1);
    EXPECT_EQ(testing_ui::shownMessages().first().text, QStringLiteral("必须首先保存报表才能设置数据源！"));
    EXPECT_EQ(testing_ui::shownMessages().first().title, QString());
    EXPECT_EQ(sheet().sheetRowCount(), 0);
    EXPECT_FALSE(window->positionsModified());

    // Once saved under a name the row is added, and saving stores it under that name.
    fileName = QStringLiteral("新表.grd");
    QTest::mouseClick(button("按钮1"), Qt::LeftButton);
    ASSERT_EQ(sheet().sheetRowCount(), 1);
    typeInto(1, 1, QStringLiteral("4"));
    typeInto(1, 2, QStringLiteral("6"));
    clickCell(1, 3);
    // Clicking the third column shows the field list; choosing an item hides it and writes the
    // field name into the cell.
    ASSERT_TRUE(window->fieldList()->isVisible());
    QListWidgetItem* item = window->fieldList()->findItems(QStringLiteral("年薪"), Qt::MatchExactly).value(0);
    ASSERT_NE(item, nullptr);
    QTest::mouseClick(window->fieldList()->viewport(), Qt::LeftButton, Qt::NoModifier,
        window->fieldList()->visualItemRect(item).center());
    EXPECT_FALSE(window->fieldList()->isVisible());
    EXPECT_EQ(sheet().cellText(1, 3), QStringLiteral("年薪"));
    // 按钮4 saves the grid and clears the modified flag; 年薪 is stored with id 29, its place in the
    // member field list.
    QTest::mouseClick(button("按钮4"), Qt::LeftButton);
    EXPECT_FALSE(window->positionsModified());
    EXPECT_TRUE(storedBindings().contains(ReportBindingRecord { "新表.grd", "4", "6", "年薪", "29" }));
}

TEST_F(WritePositionsWindowTest, TheFieldListShowsOverTheThirdColumnOnlyAndHoldsTheMemberFields)
{
    open();
    ASSERT_EQ(sheet().sheetRowCount(), 1);
    EXPECT_EQ(sheet().cellText(1, 3), QStringLiteral("姓名"));
    // The list holds the 32 member field names, starting with 登记时间.
    EXPECT_EQ(window->fieldList()->count(), 32);
    EXPECT_EQ(window->fieldList()->item(0)->text(), QStringLiteral("登记时间"));
    clickCell(1, 3);
    EXPECT_TRUE(window->fieldList()->isVisible());
    // Clicking another column hides the list without changing the third column's text or marking
    // the positions.
    clickCell(1, 1);
    EXPECT_FALSE(window->fieldList()->isVisible());
    EXPECT_EQ(sheet().cellText(1, 3), QStringLiteral("姓名"));
    EXPECT_FALSE(window->positionsModified());
}

TEST_F(WritePositionsWindowTest, TypingIntoACellMarksThePositionsSoClosingAsks)
{
    open();
    // Replaces the row 2 of the stored binding with 7 in the grid's first row.
    typeInto(1, 1, QStringLiteral("7"));
    EXPECT_TRUE(window->positionsModified());
    // Yes answers the save question, so the close stores the edited row.
    testing_ui::setNextMessageAnswer(ui::answers::Yes);
    window->close();
    EXPECT_TRUE(QTest::qWaitFor([this] { return window.isNull(); }));
    ASSERT_EQ(testing_ui::shownMessages().size(), 1);
    EXPECT_EQ(testing_ui::shownMessages().first().text, QStringLiteral("数据写入位置设置已经被修改过，需要保存吗？"));
    EXPECT_EQ(testing_ui::shownMessages().first().flags, 4);
    // The other template's binding comes first, as a save keeps other templates' records and
    // appends the template's own.
    EXPECT_EQ(storedBindings().first(), (ReportBindingRecord { "其他.grd", "1", "1", "卡号", "2" }));
    EXPECT_TRUE(storedBindings().contains(ReportBindingRecord { "月报.grd", "7", "2", "姓名", "3" }));
}

TEST_F(WritePositionsWindowTest, ClosingWithNoDiscardsTheRowsAndReopeningAsksNothing)
{
    open();
    // Adds an empty second row, which marks the positions so closing asks.
    QTest::mouseClick(button("按钮1"), Qt::LeftButton);
    EXPECT_EQ(sheet().sheetRowCount(), 2);
    testing_ui::setNextMessageAnswer(ui::answers::No);
    window->close();
    EXPECT_TRUE(QTest::qWaitFor([this] { return window.isNull(); }));
    open();
    EXPECT_EQ(sheet().sheetRowCount(), 1);
    EXPECT_FALSE(window->positionsModified());
    window->close();
    EXPECT_TRUE(QTest::qWaitFor([this] { return window.isNull(); }));
    // Only the first close asked; the reopened window was not modified.
    EXPECT_EQ(testing_ui::shownMessages().size(), 1);
}

TEST_F(WritePositionsWindowTest, ARowThatFailsKeepsTheWindowOpenAndTheTableAsItWas)
{
    open();
    const QList<ReportBindingRecord> before = storedBindings();
    QTest::mouseClick(button("按钮1"), Qt::LeftButton);
    // Row 3 is valid but column "abc" is not, so the check fails on row 2, column 2.
    typeInto(2, 1, QStringLiteral("3"));
    typeInto(2, 2, QStringLiteral("abc"));
    // Answers are used in order: Yes to the save question, then Ok to the validation message.
    testing_ui::setNextMessageAnswer(ui::answers::Yes);
    testing_ui::setNextMessageAnswer(ui::answers::Ok);
    window->close();
    // The failed save stops the close, so the window stays and its edits stay marked.
    ASSERT_FALSE(window.isNull());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(testing_ui::shownMessages().last().text, QStringLiteral("请在第2行第2列的位置输入报表坐标数值！"));
    EXPECT_EQ(storedBindings(), before);
    EXPECT_TRUE(window->positionsModified());
}

TEST_F(WritePositionsWindowTest, DeleteAndClearMarkThePositionsAndACancelledClearChangesNothing)
{
    open();
    // Cancel on the clear question leaves the row and the modified flag as they were.
    testing_ui::setNextMessageAnswer(ui::answers::Cancel);
    QTest::mouseClick(button("按钮3"), Qt::LeftButton);
    EXPECT_EQ(testing_ui::shownMessages().last().text, QStringLiteral("确实要清空所有数据写入位置设置吗？"));
    EXPECT_EQ(testing_ui::shownMessages().last().title, QStringLiteral("提问"));
    EXPECT_EQ(sheet().sheetRowCount(), 1);
    EXPECT_FALSE(window->positionsModified());
    // Two added rows make three, all removed by the confirmed clear below.
    QTest::mouseClick(button("按钮1"), Qt::LeftButton);
    QTest::mouseClick(button("按钮1"), Qt::LeftButton);
    testing_ui::setNextMessageAnswer(ui::answers::Ok);
    QTest::mouseClick(button("按钮3"), Qt::LeftButton);
    EXPECT_EQ(sheet().sheetRowCount(), 0);
    EXPECT_TRUE(window->positionsModified());
    // Saving an empty grid removes every 月报.grd binding and keeps the other template's.
    window->savePositions();
    EXPECT_EQ(storedBindings(), (QList<ReportBindingRecord> { otherTemplate }));
}

} // namespace
