/*
 * Checks GridTableProvider, which shows a RecordTable as a GridSheet with one row per record and
 * one column per field. The main fixture builds a four-field table holding three records. Its
 * helpers then read results through fresh RecordTable instances, so each check sees what reached
 * the file and not what the sheet remembers. Tests edit the sheet, change the table through a
 * second connection, and compare table and sheet afterwards. writeFailed reasons are gathered by a
 * connected lambda, and QCoreApplication::processEvents runs before they are counted. A second
 * fixture binds a table longer than the sheet's row cache to check paged reads, and a last test
 * edits a table on a filled, size-limited disk.
 */
#include "common/DateTime.h"
#include "common/grid/GridDataSource.h"
#include "common/grid/GridTableProvider.h"
#include "common/records/RecordTable.h"
#include "tests/common/SizeLimitedFolder.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>

#include <gtest/gtest.h>

#include <functional>

using records::FieldType;
using records::RecordTable;
using records::Value;

namespace {

class GridTableProviderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The path carries no extension, yet one test binds it with ".edb" appended and expects
        // the same table, so the provider must accept both forms.
        path = dir.file(QStringLiteral("通讯"));
        // Each definition is a name, a type and a length. The 10 on the text field is the limit
        // the refusal test depends on: five of its characters fit exactly and six are refused.
        const records::FieldDefinitions fields { { QStringLiteral("姓名"), FieldType::Text, 10 },
            { QStringLiteral("次数"), FieldType::Integer, 0 }, { QStringLiteral("日期"), FieldType::DateTime, 0 },
            { QStringLiteral("照片"), FieldType::Bytes, 0 } };
        QString error;
        ASSERT_TRUE(RecordTable::createTable(path, fields, &error)) << error.toStdString();
        RecordTable table;
        ASSERT_TRUE(table.open(path));
        // All three records share the same count, date and picture, so only the first field tells
        // the rows apart.
        for (const char* name : { "张三", "李四", "王五" })
            ASSERT_TRUE(table.addRecord({ Value(QString::fromUtf8(name)), Value::integer(7),
                Value::dateTime(datetime::fromDate(2006, 5, 3)), Value(QByteArray("pic")) }));
    }

    // Reads field `position` of record `number` through a table of its own.
    Value stored(int number, int position)
    {
        // A table of its own on every call, so the value comes from the file, whatever the
        // provider has cached; record numbers and field positions start at 1, like sheet rows and
        // columns.
        RecordTable table;
        // An empty Value comes back when the table cannot be opened or the record is gone, so a
        // check fails instead of crashing.
        if (!table.open(path) || !table.gotoRecord(number))
            return {};
        return table.readField(position);
    }
    int storedCount()
    {
        RecordTable table;
        // -1 stands for a table that could not be opened, a count no check expects.
        return table.open(path) ? table.recordCount() : -1;
    }

    // Declared before the provider and source, so it is destroyed after them, since members are
    // destroyed in reverse order of declaration.
    ScopedDataDirectory dir;
    QString path;
    GridTableProvider provider;
    GridDataSource source;
};

TEST_F(GridTableProviderTest, ShowsOneRowPerRecordUnderTheFieldNames)
{
    // The ".edb" suffix is accepted here; the other tests bind the bare path.
    ASSERT_TRUE(provider.setProviderTable(path + QStringLiteral(".edb")));
    source.setProvider(&provider);
    const GridSheet& sheet = source.sheet();
    ASSERT_EQ(sheet.sheetRowCount(), 3);
    ASSERT_EQ(sheet.sheetColumnCount(), 4);
    // Column titles are the field names, counted from 1.
    EXPECT_EQ(source.columnTitle(1), QStringLiteral("姓名"));
    EXPECT_EQ(source.columnTitle(4), QStringLiteral("照片"));
    EXPECT_EQ(sheet.cellText(2, 1), QStringLiteral("李四"));
    EXPECT_EQ(sheet.cellText(3, 2), QStringLiteral("7"));
    // A stored date is shown as year-month-day with leading zeros.
    EXPECT_EQ(sheet.cellText(1, 3), QStringLiteral("2006-05-03"));
    EXPECT_EQ(sheet.cellPicture(1, 4), QByteArray("pic"));
    // The cell format follows the field type: bytes become a picture cell, integers and dates get
    // matching input types.
    EXPECT_EQ(sheet.cellFormat(1, 4).type, grid::PictureDataCell);
    EXPECT_EQ(sheet.cellFormat(1, 2).inputType, grid::LongIntegerInput);
    EXPECT_EQ(sheet.cellFormat(1, 3).inputType, grid::DateTimeInput);
}

TEST_F(GridTableProviderTest, CellEditsAreWrittenAtOnce)
{
    ASSERT_TRUE(provider.setProviderTable(path));
    source.setProvider(&provider);
    GridSheet& sheet = source.sheet();
    // No processEvents runs between an edit and its check, so every setCellText must reach the
    // file before it returns.
    sheet.setCellText(2, 1, QStringLiteral("赵六"));
    EXPECT_EQ(stored(2, 1).text(), QStringLiteral("赵六"));
    sheet.setCellText(1, 2, QStringLiteral("42"));
    EXPECT_EQ(stored(1, 2).integer(), 42);
    // A date typed with slashes and no leading zeros is parsed, stored as the same day, and shown
    // back as 2010-01-02.
    sheet.setCellText(3, 3, QStringLiteral("2010/1/2"));
    EXPECT_EQ(stored(3, 3).number(), datetime::fromDate(2010, 1, 2));
    EXPECT_EQ(sheet.cellText(3, 3), QStringLiteral("2010-01-02"));
    sheet.setCellPicture(2, 4, QByteArray("new"));
    EXPECT_EQ(stored(2, 4).bytes(), QByteArray("new"));
}

TEST_F(GridTableProviderTest, TextsTheFieldCannotHoldAreRefusedWithTheReasonNamingTheField)
{
    ASSERT_TRUE(provider.setProviderTable(path));
    // No GridDataSource here: the provider's own sheet is edited.
    GridSheet& sheet = provider.sheet();
    QStringList reasons;
    QObject::connect(&provider, &GridTableProvider::writeFailed, [&](const QString& reason) { reasons << reason; });
    // 姓名 holds 10 bytes: six Chinese characters do not fit, and none is cut off.
    sheet.setCellText(1, 1, QStringLiteral("欧阳一二三四"));
    // Lets any reason delivered through the event loop arrive before the reasons are counted.
    QCoreApplication::processEvents();
    // A refused text changes neither the record nor the cell, and nothing is cut to fit.
    EXPECT_EQ(stored(1, 1).text(), QStringLiteral("张三"));
    EXPECT_EQ(sheet.cellText(1, 1), QStringLiteral("张三"));
    ASSERT_EQ(reasons.size(), 1);
    EXPECT_TRUE(reasons[0].contains(QStringLiteral("字段“姓名”的内容超过了它的长度"))) << reasons[0].toStdString();
    // Five fit exactly.
    sheet.setCellText(1, 1, QStringLiteral("欧阳一二三"));
    EXPECT_EQ(stored(1, 1).text(), QStringLiteral("欧阳一二三"));
    // Text that is no number is refused for the integer field, which keeps 7.
    sheet.setCellText(1, 2, QStringLiteral("abc"));
    EXPECT_EQ(stored(1, 2).integer(), 7);
    EXPECT_EQ(sheet.cellText(1, 2), QStringLiteral("7"));
    // Text that is no date is refused, and the cell goes on showing the stored date.
    sheet.setCellText(1, 3, QStringLiteral("不是日期"));
    EXPECT_EQ(sheet.cellText(1, 3), QStringLiteral("2006-05-03"));
}

// What another program does to the table while the sheet shows it, and the edit of the sheet that follows.
struct OutsideChangeCase
{
    const char* what;
    // Runs on a second RecordTable opened on the same file before the sheet edit; the path lets
    // one case write a sorted copy next to it.
    std::function<void(RecordTable& other, const QString& path)> elsewhere;
    int row;
    int column;
    const char* typed;
    QStringList storedNames; // the 姓名 of every record afterwards, in table order
    // True when the edit must be refused with exactly one writeFailed reason naming an outside
    // change.
    bool refused;
};

class OutsideChangeTest : public GridTableProviderTest, public ::testing::WithParamInterface<OutsideChangeCase>
{
};

TEST_P(OutsideChangeTest, AnEditLandsOnlyInTheRecordItsRowShowedAndOnlyWhileItHoldsWhatTheRowShowed)
{
    const OutsideChangeCase& c = GetParam();
    ASSERT_TRUE(provider.setProviderTable(path));
    GridSheet& sheet = provider.sheet();
    ASSERT_EQ(sheet.cellText(3, 1), QStringLiteral("王五")); // every row shown
    QStringList reasons;
    QObject::connect(&provider, &GridTableProvider::writeFailed, [&](const QString& reason) { reasons << reason; });
    {
        // Scoped so the second connection is closed before the sheet is edited.
        RecordTable other;
        ASSERT_TRUE(other.open(path));
        c.elsewhere(other, path);
    }

    // The edit is made after the outside change; the provider must still find the record that its
    // row showed.
    sheet.setCellText(c.row, c.column, QString::fromUtf8(c.typed));
    QCoreApplication::processEvents();

    QStringList names;
    RecordTable table;
    ASSERT_TRUE(table.open(path));
    // Walks the records in stored order until skipRecords returns false.
    for (bool more = table.firstRecord(); more; more = table.skipRecords())
        names << table.readField(1).text();
    EXPECT_EQ(names, c.storedNames);
    if (c.refused) {
        ASSERT_EQ(reasons.size(), 1);
        EXPECT_TRUE(reasons[0].contains(QStringLiteral("已被其他程序修改或删除"))) << reasons[0].toStdString();
    } else {
        EXPECT_TRUE(reasons.isEmpty());
    }
    // Either way the sheet shows what the table holds now.
    ASSERT_EQ(sheet.sheetRowCount(), int(names.size()));
    for (int row = 1; row <= sheet.sheetRowCount(); ++row)
        EXPECT_EQ(sheet.cellText(row, 1), names[row - 1]) << row;
}

// Every case edits row 2, or row 1 in the sort case. Refused cases are those where the record the
// row showed is gone, has a new name, or has moved. A change to another field, or a deletion
// above, leaves that record with its name, so the edit lands. In the last case the record moves
// from number 2 to 1 and still gets the edit.
INSTANTIATE_TEST_SUITE_P(TwoConnections, OutsideChangeTest,
    ::testing::Values(OutsideChangeCase { "the row's record deleted",
                          [](RecordTable& other, const QString&) {
                              // Deleting and then purging removes the record, so the table ends
                              // with two records.
                              ASSERT_TRUE(other.gotoRecord(2) && other.deleteRecords() && other.purgeDeletedRecords());
                          },
                          2, 1, "测试", { QStringLiteral("张三"), QStringLiteral("王五") }, true },
        OutsideChangeCase { "the same field changed",
            [](RecordTable& other, const QString&) {
                ASSERT_TRUE(other.gotoRecord(2) && other.writeField(1, Value(QStringLiteral("李四四"))));
            },
            2, 1, "测试", { QStringLiteral("张三"), QStringLiteral("李四四"), QStringLiteral("王五") }, true },
        OutsideChangeCase { "the table replaced by a copy sorted the other way",
            [](RecordTable& other, const QString& path) {
                // The key is minus the record number, so the sorted copy holds the records in
                // reverse. Copying it back over path leaves three records, and row 1 now shows a
                // record holding a different name.
                const QString sorted = path + QStringLiteral("排序");
                ASSERT_TRUE(other.sortTableByKey(
                    sorted, [](const RecordTable& t) { return Value::number(-t.recordNumber()); }));
                RecordTable copy;
                ASSERT_TRUE(copy.open(sorted) && copy.copyRecordsTo(path));
            },
            1, 1, "测试", { QStringLiteral("王五"), QStringLiteral("李四"), QStringLiteral("张三") }, true },
        OutsideChangeCase { "another field of the row changed",
            [](RecordTable& other, const QString&) {
                ASSERT_TRUE(other.gotoRecord(2) && other.writeField(2, Value::integer(99)));
            },
            2, 1, "测试", { QStringLiteral("张三"), QStringLiteral("测试"), QStringLiteral("王五") }, false },
        OutsideChangeCase { "a record above the row deleted",
            [](RecordTable& other, const QString&) {
                ASSERT_TRUE(other.gotoRecord(1) && other.deleteRecords() && other.purgeDeletedRecords());
            },
            2, 1, "测试", { QStringLiteral("测试"), QStringLiteral("王五") }, false }),
    [](const ::testing::TestParamInfo<OutsideChangeCase>& info) { return "Case" + std::to_string(info.index); });

TEST_F(GridTableProviderTest, AnotherFieldChangedElsewhereIsKeptByAnEditOfTheRow)
{
    ASSERT_TRUE(provider.setProviderTable(path));
    GridSheet& sheet = provider.sheet();
    ASSERT_EQ(sheet.cellText(2, 2), QStringLiteral("7"));
    {
        RecordTable other;
        // Only the count field of record 2 changes, to 99.
        ASSERT_TRUE(other.open(path) && other.gotoRecord(2) && other.writeField(2, Value::integer(99)));
    }
    sheet.setCellText(2, 1, QStringLiteral("赵六"));
    QCoreApplication::processEvents();
    // Both the new name and the 99 written elsewhere are stored, so an edit writes its own field
    // and leaves the others as the file holds them.
    EXPECT_EQ(stored(2, 1).text(), QStringLiteral("赵六"));
    EXPECT_EQ(stored(2, 2).integer(), 99);
    // After the edit the row also shows the 99 from the file.
    EXPECT_EQ(sheet.cellText(2, 2), QStringLiteral("99"));
}

TEST_F(GridTableProviderTest, AChangeMadeElsewhereIsShownWhenLookedForAndOnlyThen)
{
    ASSERT_TRUE(provider.setProviderTable(path));
    GridSheet& sheet = provider.sheet();
    ASSERT_EQ(sheet.cellText(2, 1), QStringLiteral("李四"));
    // Nothing has changed since binding, so nothing is reported.
    EXPECT_FALSE(provider.checkOutsideChanges());
    // The sheet's own writes are no outside change.
    sheet.setCellText(1, 1, QStringLiteral("张三丰"));
    EXPECT_FALSE(provider.checkOutsideChanges());
    {
        RecordTable other;
        ASSERT_TRUE(other.open(path) && other.gotoRecord(2) && other.writeField(1, Value(QStringLiteral("外改"))));
        // A record given only a value for the name.
        ASSERT_TRUE(other.addRecord({ Value(QStringLiteral("外来")) }));
    }
    // Reports the outside change and reloads: the own edit, the renamed second record and the
    // appended fourth record are all shown.
    EXPECT_TRUE(provider.checkOutsideChanges());
    EXPECT_EQ(sheet.sheetRowCount(), 4);
    EXPECT_EQ(sheet.cellText(1, 1), QStringLiteral("张三丰"));
    EXPECT_EQ(sheet.cellText(2, 1), QStringLiteral("外改"));
    EXPECT_EQ(sheet.cellText(4, 1), QStringLiteral("外来"));
    // A second check right after finds nothing new.
    EXPECT_FALSE(provider.checkOutsideChanges());
}

TEST_F(GridTableProviderTest, DeletingRowsOneOfWhichWasDeletedElsewhereDeletesNone)
{
    ASSERT_TRUE(provider.setProviderTable(path));
    GridSheet& sheet = provider.sheet();
    ASSERT_EQ(sheet.cellText(3, 1), QStringLiteral("王五"));
    QStringList reasons;
    QObject::connect(&provider, &GridTableProvider::writeFailed, [&](const QString& reason) { reasons << reason; });
    {
        RecordTable other;
        ASSERT_TRUE(other.open(path) && other.gotoRecord(3) && other.deleteRecords() && other.purgeDeletedRecords());
    }
    // Rows 2 and 3 are to be deleted, but record 3 is already gone. None is deleted: record 2
    // stays, one reason is signalled, and the sheet drops to the two records left.
    sheet.deleteSheetRows(2, 2);
    QCoreApplication::processEvents();
    EXPECT_EQ(storedCount(), 2);
    EXPECT_EQ(stored(2, 1).text(), QStringLiteral("李四"));
    EXPECT_EQ(reasons.size(), 1);
    ASSERT_EQ(sheet.sheetRowCount(), 2);
    EXPECT_EQ(sheet.cellText(2, 1), QStringLiteral("李四"));
}

TEST_F(GridTableProviderTest, AppendedRowsAreBlankRecordsAndDeletedRowsDeletedRecords)
{
    ASSERT_TRUE(provider.setProviderTable(path));
    GridSheet& sheet = provider.sheet();
    // An appended row becomes a blank record at once.
    sheet.appendSheetRow();
    EXPECT_EQ(storedCount(), 4);
    EXPECT_EQ(sheet.sheetRowCount(), 4);
    sheet.setCellText(4, 1, QStringLiteral("新人"));
    EXPECT_EQ(stored(4, 1).text(), QStringLiteral("新人"));

    // Deleting rows 1 and 2 leaves the third record at row 1 and the appended one at row 2.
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

    // Deleting every row leaves no record, while the columns stay at four because the fields
    // define them.
    sheet.deleteSheetRows(1, 3);
    EXPECT_EQ(storedCount(), 0);
    EXPECT_EQ(sheet.sheetColumnCount(), 4);
}

TEST_F(GridTableProviderTest, TheTableLayoutWinsOverColumnChangesAndResets)
{
    ASSERT_TRUE(provider.setProviderTable(path));
    GridSheet& sheet = provider.sheet();
    // The inserted column is ignored: the fields fix the column count, and column 1 still shows
    // the first field.
    sheet.insertSheetColumns(1, 1);
    EXPECT_EQ(sheet.sheetColumnCount(), 4);
    EXPECT_EQ(sheet.cellText(1, 1), QStringLiteral("张三"));
    // A reset to 50 rows is ignored too; the rows stay one per record and no record is added.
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
    // The outside record is not shown before a refresh.
    EXPECT_EQ(source.sheet().sheetRowCount(), 3);
    source.setDataSourceCurrentRow(3);
    // The refresh shows the fourth record and keeps the current row at 3.
    source.refreshDataSource();
    EXPECT_EQ(source.sheet().sheetRowCount(), 4);
    EXPECT_EQ(source.sheet().cellText(4, 1), QStringLiteral("外来"));
    EXPECT_EQ(source.dataSourceCurrentRow(), 3);

    // An empty path unbinds and counts as success, leaving the sheet empty and the current row 0.
    EXPECT_TRUE(provider.setProviderTable(QString()));
    EXPECT_FALSE(provider.isBound());
    EXPECT_EQ(source.sheet().sheetRowCount(), 0);
    EXPECT_EQ(source.dataSourceCurrentRow(), 0);
    EXPECT_TRUE(RecordTable::removeTableFiles(path));
}

TEST_F(GridTableProviderTest, MissingTableAnswersFailureAndAnOwnSheetStaysApart)
{
    // Binding a table that does not exist fails, leaves the provider unbound and sets an error
    // string.
    EXPECT_FALSE(provider.setProviderTable(dir.file(QStringLiteral("没有"))));
    EXPECT_FALSE(provider.isBound());
    EXPECT_FALSE(provider.errorString().isEmpty());

    // The source's own sheet gets content before a provider is set.
    source.sheet().resetSheet(2, 2);
    source.sheet().setCellText(1, 1, QStringLiteral("自己的"));
    ASSERT_TRUE(provider.setProviderTable(path));
    source.setProvider(&provider);
    EXPECT_TRUE(source.isBoundToTable());
    // Dropping the provider brings back the source's own sheet with its text, and column titles
    // are empty again.
    source.setProvider(nullptr);
    EXPECT_EQ(source.sheet().cellText(1, 1), QStringLiteral("自己的"));
    EXPECT_EQ(source.columnTitle(1), QString());
}

TEST_F(GridTableProviderTest, SheetDataOfABoundTableCopiesIntoAFreeSheet)
{
    ASSERT_TRUE(provider.setProviderTable(path));
    GridDataSource free;
    // sheetData of the bound sheet is loaded into a sheet with no provider.
    ASSERT_TRUE(free.sheet().setSheetData(provider.sheet().sheetData()));
    // Two rows inserted at the top move the third record's row from 3 to 5. The table keeps three
    // records, so the free sheet is not tied to it.
    free.sheet().insertSheetRows(1, 2);
    EXPECT_EQ(free.sheet().cellText(5, 1), QStringLiteral("王五"));
    EXPECT_EQ(storedCount(), 3);
}

// A table longer than the rows the sheet keeps: the sheet reads it a page at a time.
class LongTableProviderTest : public ::testing::Test
{
protected:
    // More records than the sheet's cache holds, so paging and letting rows go can be observed.
    static constexpr int records = GridCellStorage::cachedRows + 1900;

    void SetUp() override
    {
        path = dir.file(QStringLiteral("长表"));
        const records::FieldDefinitions fields { { QStringLiteral("卡号"), FieldType::Text, 10 },
            { QStringLiteral("序号"), FieldType::Integer, 0 } };
        ASSERT_TRUE(RecordTable::createTable(path, fields));
        RecordTable table;
        ASSERT_TRUE(table.open(path));
        // One transaction around the many additions.
        ASSERT_TRUE(table.beginTransaction());
        for (int i = 1; i <= records; ++i)
            ASSERT_TRUE(table.addRecord({ Value(QStringLiteral("K%1").arg(i)), Value::integer(i) }));
        ASSERT_TRUE(table.commitTransaction());
        // Bound in SetUp, so every test starts bound with nothing read yet.
        ASSERT_TRUE(provider.setProviderTable(path));
    }

    Value stored(int number, int position)
    {
        RecordTable table;
        if (!table.open(path) || !table.gotoRecord(number))
            return {};
        return table.readField(position);
    }
    // Reads every row of the sheet once, as a print or a conversion of every cell does.
    void readEveryRow()
    {
        // Column 2 holds each record's number, so a row showing the wrong record fails here.
        for (int r = 1; r <= sheet().sheetRowCount(); ++r)
            ASSERT_EQ(sheet().cellText(r, 2), QString::number(r)) << "row " << r;
    }
    GridSheet& sheet() { return provider.sheet(); }
    int cachedRows() const { return provider.sheet().cellStorage().cachedRowCount(); }

    ScopedDataDirectory dir;
    QString path;
    GridTableProvider provider;
};

TEST_F(LongTableProviderTest, BindingReadsNoRecordAndEachReadBringsOnePage)
{
    EXPECT_EQ(sheet().sheetRowCount(), records);
    // Binding gives the row count without reading any record into the cache.
    EXPECT_EQ(cachedRows(), 0);
    // The middle, first and last rows lie on three different pages, each read once.
    for (int row : { records / 2, 1, records }) {
        EXPECT_EQ(sheet().cellText(row, 1), QStringLiteral("K%1").arg(row));
        EXPECT_EQ(sheet().cellFormat(row, 2).inputType, grid::LongIntegerInput);
    }
    // The last page is the short rest of the table.
    const int lastPage = records % GridCellStorage::pageRows;
    // Two full pages plus the last page, which holds only records modulo pageRows rows.
    EXPECT_EQ(cachedRows(), 2 * GridCellStorage::pageRows + lastPage);
}

TEST_F(LongTableProviderTest, ReadingTheWholeTableKeepsOnlyTheRecentPages)
{
    readEveryRow();
    // After a full read the cache holds at most its limit and at least half of it.
    EXPECT_LE(cachedRows(), GridCellStorage::cachedRows);
    EXPECT_GE(cachedRows(), GridCellStorage::cachedRows / 2);
    // The first rows were let go and are read again.
    EXPECT_EQ(sheet().cellText(1, 1), QStringLiteral("K1"));
}

TEST_F(LongTableProviderTest, EditsReachTheirRecordsAlsoWhenTheirRowsWereLetGo)
{
    // The conversion of every cell writes with the sheet's signals blocked and reads far apart meanwhile.
    {
        // Sheet signals stay blocked until the end of this scope.
        const QSignalBlocker blocker(&sheet());
        for (int row : { 3, records / 2, records - 1 }) {
            sheet().setCellText(row, 1, QStringLiteral("改%1").arg(row));
            // Reading every row between edits lets the edited row's page go, so each edit must
            // already be in its record.
            readEveryRow();
        }
    }
    for (int row : { 3, records / 2, records - 1 }) {
        EXPECT_EQ(stored(row, 1).text(), QStringLiteral("改%1").arg(row));
        EXPECT_EQ(sheet().cellText(row, 1), QStringLiteral("改%1").arg(row));
    }
    // Record 4, next to an edited row, keeps its value.
    EXPECT_EQ(stored(4, 1).text(), QStringLiteral("K4"));
}

TEST_F(LongTableProviderTest, FormatsGivenToRowsStayWhileTheirContentFollowsTheTable)
{
    // The range is first row, first column, row count, column count, so rows 10 and 11, columns 1
    // and 2, get the colour. After a full read row 11 still has it and row 12 does not.
    sheet().setCellTextColour({ 10, 1, 2, 2 }, 0x0000FF);
    readEveryRow();
    EXPECT_EQ(sheet().cellFormat(11, 2).textColour, 0x0000FF);
    EXPECT_EQ(sheet().cellFormat(11, 2).inputType, grid::LongIntegerInput);
    EXPECT_EQ(sheet().cellFormat(12, 2).textColour, 0);
    // A row with a format set still writes its edits to the record.
    sheet().setCellText(10, 1, QStringLiteral("红字"));
    EXPECT_EQ(stored(10, 1).text(), QStringLiteral("红字"));
}

TEST_F(LongTableProviderTest, DeletingRowsShowsTheRecordsThatFollow)
{
    EXPECT_EQ(sheet().cellText(200, 1), QStringLiteral("K200"));
    // Deleting 50 rows from row 100 removes K100 to K149, so row 100 now shows K150 and the last
    // row is records minus 50.
    sheet().deleteSheetRows(100, 50);
    EXPECT_EQ(sheet().sheetRowCount(), records - 50);
    EXPECT_EQ(sheet().cellText(100, 1), QStringLiteral("K150"));
    EXPECT_EQ(sheet().cellText(records - 50, 1), QStringLiteral("K%1").arg(records));
    EXPECT_EQ(stored(100, 1).text(), QStringLiteral("K150"));
}

TEST_F(LongTableProviderTest, ACopyOfTheBoundSheetHoldsEveryRecord)
{
    GridSheet copy;
    // The copy gets every record, though the bound sheet caches fewer rows.
    copy.copyFrom(sheet());
    ASSERT_EQ(copy.sheetRowCount(), records);
    EXPECT_EQ(copy.cellText(records, 1), QStringLiteral("K%1").arg(records));
    EXPECT_EQ(copy.cellText(1, 2), QStringLiteral("1"));
    EXPECT_TRUE(copy.sameContentAs(sheet()));
    // The copy is a sheet of its own: writing it leaves the table alone.
    copy.setCellText(1, 1, QStringLiteral("副本"));
    EXPECT_EQ(stored(1, 1).text(), QStringLiteral("K1"));
}

} // namespace

// On a full disk a typed cell, a block of cells, appended rows and deleted rows are refused: the cells and rows
// show what the table holds, and the reason is signalled once per edit.
TEST(GridTableProviderWrites, AFullDiskKeepsTheRecordsAndSaysWhyOncePerEdit)
{
    ScopedDataDirectory dir;
    const QString disk = dir.file(QStringLiteral("小盘"));
    ASSERT_TRUE(QDir().mkpath(disk));
    // A 1 MiB file system at disk; the test is skipped where it cannot be mounted.
    SizeLimitedFolder small(disk, 1024 * 1024);
    if (!small.active())
        GTEST_SKIP() << "a size-limited file system cannot be mounted here (mounting needs the superuser)";
    const QString path = disk + QStringLiteral("/通讯");
    ASSERT_TRUE(RecordTable::createTable(path, { { QStringLiteral("姓名"), FieldType::Text, 10 } }));
    {
        RecordTable table;
        ASSERT_TRUE(table.open(path));
        for (const char* name : { "张三", "王五" })
            ASSERT_TRUE(table.addRecord({ Value(QString::fromUtf8(name)) }));
    }
    GridTableProvider provider;
    ASSERT_TRUE(provider.setProviderTable(path));
    GridSheet& sheet = provider.sheet();
    ASSERT_EQ(sheet.cellText(1, 1), QStringLiteral("张三"));
    QStringList reasons;
    QObject::connect(&provider, &GridTableProvider::writeFailed, [&](const QString& reason) { reasons << reason; });
    // The disk is filled only after the table is bound and row 1 has been read.
    SizeLimitedFolder::fillUp(disk + QStringLiteral("/filler"));

    // Two cell edits are refused, yet reasons holds one entry after them; the insert and delete
    // below bring it to three.
    sheet.setCellText(1, 1, QStringLiteral("李四"));
    sheet.setCellText(2, 1, QStringLiteral("赵六"));
    QCoreApplication::processEvents();
    EXPECT_EQ(sheet.cellText(1, 1), QStringLiteral("张三"));
    EXPECT_EQ(sheet.cellText(2, 1), QStringLiteral("王五"));
    ASSERT_EQ(reasons.size(), 1);
    EXPECT_TRUE(reasons[0].contains(QStringLiteral("磁盘已满"))) << reasons[0].toStdString();

    // Inserting two rows at the end is refused, so the row count stays at 2.
    sheet.insertSheetRows(3, 2);
    QCoreApplication::processEvents();
    EXPECT_EQ(sheet.sheetRowCount(), 2);
    sheet.deleteSheetRows(1, 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(sheet.sheetRowCount(), 2);
    EXPECT_EQ(sheet.cellText(1, 1), QStringLiteral("张三"));
    EXPECT_EQ(reasons.size(), 3);

    // Unbound before a separate table counts the records, which are still the two written before
    // the disk was filled.
    provider.setProviderTable({});
    RecordTable table;
    ASSERT_TRUE(table.open(path));
    EXPECT_EQ(table.recordCount(), 2);
}
