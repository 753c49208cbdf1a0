#include "common/DateTime.h"
#include "common/grid/GridDataSource.h"
#include "common/grid/GridTableProvider.h"
#include "common/records/RecordTable.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using records::FieldType;
using records::RecordTable;
using records::Value;

namespace {

class GridTableProviderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        path = dir.file(QStringLiteral("通讯"));
        const records::FieldDefinitions fields { { QStringLiteral("姓名"), FieldType::Text, 10 },
            { QStringLiteral("次数"), FieldType::Integer, 0 }, { QStringLiteral("日期"), FieldType::DateTime, 0 },
            { QStringLiteral("照片"), FieldType::Bytes, 0 } };
        QString error;
        ASSERT_TRUE(RecordTable::createTable(path, fields, &error)) << error.toStdString();
        RecordTable table;
        ASSERT_TRUE(table.open(path));
        for (const char* name : { "张三", "李四", "王五" })
            ASSERT_TRUE(table.addRecord({ Value(QString::fromUtf8(name)), Value::integer(7),
                Value::dateTime(datetime::fromDate(2006, 5, 3)), Value(QByteArray("pic")) }));
    }

    // Reads field `position` of record `number` through a table of its own.
    Value stored(int number, int position)
    {
        RecordTable table;
        if (!table.open(path) || !table.gotoRecord(number))
            return {};
        return table.readField(position);
    }
    int storedCount()
    {
        RecordTable table;
        return table.open(path) ? table.recordCount() : -1;
    }

    ScopedDataDirectory dir;
    QString path;
    GridTableProvider provider;
    GridDataSource source;
};

TEST_F(GridTableProviderTest, ShowsOneRowPerRecordUnderTheFieldNames)
{
    ASSERT_TRUE(provider.setProviderTable(path + QStringLiteral(".edb")));
    source.setProvider(&provider);
    const GridSheet& sheet = source.sheet();
    ASSERT_EQ(sheet.sheetRowCount(), 3);
    ASSERT_EQ(sheet.sheetColumnCount(), 4);
    EXPECT_EQ(source.columnTitle(1), QStringLiteral("姓名"));
    EXPECT_EQ(source.columnTitle(4), QStringLiteral("照片"));
    EXPECT_EQ(sheet.cellText(2, 1), QStringLiteral("李四"));
    EXPECT_EQ(sheet.cellText(3, 2), QStringLiteral("7"));
    EXPECT_EQ(sheet.cellText(1, 3), QStringLiteral("2006-05-03"));
    EXPECT_EQ(sheet.cellPicture(1, 4), QByteArray("pic"));
    EXPECT_EQ(sheet.cellFormat(1, 4).type, grid::PictureDataCell);
    EXPECT_EQ(sheet.cellFormat(1, 2).inputType, grid::LongIntegerInput);
    EXPECT_EQ(sheet.cellFormat(1, 3).inputType, grid::DateTimeInput);
}

TEST_F(GridTableProviderTest, CellEditsAreWrittenAtOnce)
{
    ASSERT_TRUE(provider.setProviderTable(path));
    source.setProvider(&provider);
    GridSheet& sheet = source.sheet();
    sheet.setCellText(2, 1, QStringLiteral("赵六"));
    EXPECT_EQ(stored(2, 1).text(), QStringLiteral("赵六"));
    sheet.setCellText(1, 2, QStringLiteral("42"));
    EXPECT_EQ(stored(1, 2).integer(), 42);
    sheet.setCellText(3, 3, QStringLiteral("2010/1/2"));
    EXPECT_EQ(stored(3, 3).number(), datetime::fromDate(2010, 1, 2));
    EXPECT_EQ(sheet.cellText(3, 3), QStringLiteral("2010-01-02"));
    sheet.setCellPicture(2, 4, QByteArray("new"));
    EXPECT_EQ(stored(2, 4).bytes(), QByteArray("new"));
}

TEST_F(GridTableProviderTest, TextsTheFieldCannotHoldAreCutOrRefused)
{
    ASSERT_TRUE(provider.setProviderTable(path));
    GridSheet& sheet = provider.sheet();
    // 姓名 holds 10 bytes: five Chinese characters, never half of one.
    sheet.setCellText(1, 1, QStringLiteral("欧阳一二三四"));
    EXPECT_EQ(stored(1, 1).text(), QStringLiteral("欧阳一二三"));
    EXPECT_EQ(sheet.cellText(1, 1), QStringLiteral("欧阳一二三"));
    sheet.setCellText(1, 2, QStringLiteral("abc"));
    EXPECT_EQ(stored(1, 2).integer(), 7);
    EXPECT_EQ(sheet.cellText(1, 2), QStringLiteral("7"));
    sheet.setCellText(1, 3, QStringLiteral("不是日期"));
    EXPECT_EQ(sheet.cellText(1, 3), QStringLiteral("2006-05-03"));
}

TEST_F(GridTableProviderTest, AppendedRowsAreBlankRecordsAndDeletedRowsDeletedRecords)
{
    ASSERT_TRUE(provider.setProviderTable(path));
    GridSheet& sheet = provider.sheet();
    sheet.appendSheetRow();
    EXPECT_EQ(storedCount(), 4);
    EXPECT_EQ(sheet.sheetRowCount(), 4);
    sheet.setCellText(4, 1, QStringLiteral("新人"));
    EXPECT_EQ(stored(4, 1).text(), QStringLiteral("新人"));

    sheet.deleteSheetRows(1, 2);
    EXPECT_EQ(storedCount(), 2);
    EXPECT_EQ(stored(1, 1).text(), QStringLiteral("王五"));
    EXPECT_EQ(sheet.cellText(2, 1), QStringLiteral("新人"));

    // A row inserted above the end becomes a record at the end, where the sheet then shows it.
    sheet.insertSheetRows(1, 1);
    EXPECT_EQ(storedCount(), 3);
    EXPECT_EQ(sheet.sheetRowCount(), 3);
    EXPECT_EQ(sheet.cellText(1, 1), QStringLiteral("王五"));
    EXPECT_EQ(sheet.cellText(3, 1), QString());

    sheet.deleteSheetRows(1, 3);
    EXPECT_EQ(storedCount(), 0);
    EXPECT_EQ(sheet.sheetColumnCount(), 4);
}

TEST_F(GridTableProviderTest, TheTableLayoutWinsOverColumnChangesAndResets)
{
    ASSERT_TRUE(provider.setProviderTable(path));
    GridSheet& sheet = provider.sheet();
    sheet.insertSheetColumns(1, 1);
    EXPECT_EQ(sheet.sheetColumnCount(), 4);
    EXPECT_EQ(sheet.cellText(1, 1), QStringLiteral("张三"));
    sheet.resetSheet(50, 10);
    EXPECT_EQ(sheet.sheetRowCount(), 3);
    EXPECT_EQ(storedCount(), 3);
}

TEST_F(GridTableProviderTest, RefreshShowsWhatOthersWroteAndEmptyPathUnbinds)
{
    ASSERT_TRUE(provider.setProviderTable(path));
    source.setProvider(&provider);
    {
        RecordTable other;
        ASSERT_TRUE(other.open(path));
        ASSERT_TRUE(other.addRecord({ Value(QStringLiteral("外来")) }));
    }
    EXPECT_EQ(source.sheet().sheetRowCount(), 3);
    source.setDataSourceCurrentRow(3);
    source.refreshDataSource();
    EXPECT_EQ(source.sheet().sheetRowCount(), 4);
    EXPECT_EQ(source.sheet().cellText(4, 1), QStringLiteral("外来"));
    EXPECT_EQ(source.dataSourceCurrentRow(), 3);

    EXPECT_TRUE(provider.setProviderTable(QString()));
    EXPECT_FALSE(provider.isBound());
    EXPECT_EQ(source.sheet().sheetRowCount(), 0);
    EXPECT_EQ(source.dataSourceCurrentRow(), 0);
    EXPECT_TRUE(RecordTable::removeTableFiles(path));
}

TEST_F(GridTableProviderTest, MissingTableAnswersFailureAndAnOwnSheetStaysApart)
{
    EXPECT_FALSE(provider.setProviderTable(dir.file(QStringLiteral("没有"))));
    EXPECT_FALSE(provider.isBound());
    EXPECT_FALSE(provider.errorString().isEmpty());

    source.sheet().resetSheet(2, 2);
    source.sheet().setCellText(1, 1, QStringLiteral("自己的"));
    ASSERT_TRUE(provider.setProviderTable(path));
    source.setProvider(&provider);
    EXPECT_TRUE(source.isBoundToTable());
    source.setProvider(nullptr);
    EXPECT_EQ(source.sheet().cellText(1, 1), QStringLiteral("自己的"));
    EXPECT_EQ(source.columnTitle(1), QString());
}

TEST_F(GridTableProviderTest, SheetDataOfABoundTableCopiesIntoAFreeSheet)
{
    ASSERT_TRUE(provider.setProviderTable(path));
    GridDataSource free;
    ASSERT_TRUE(free.sheet().setSheetData(provider.sheet().sheetData()));
    free.sheet().insertSheetRows(1, 2);
    EXPECT_EQ(free.sheet().cellText(5, 1), QStringLiteral("王五"));
    EXPECT_EQ(storedCount(), 3);
}

} // namespace
