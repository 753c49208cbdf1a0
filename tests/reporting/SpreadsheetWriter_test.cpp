/*
 * Writes workbooks with the spreadsheet writer, saves them to disk and reads them back with a test
 * reader, comparing every cell. The first group covers the writer alone: text encoding, shared
 * strings spread over several records, rows spilling onto further sheets that repeat the header,
 * and cutting long texts. TableExportTest exports record tables through exportTableToSpreadsheet.
 * It checks the cell texts, the failure reports for unopenable sources, full disks, read-only and
 * missing folders, and the progress callbacks. The failure tests also check that an earlier file
 * at the target stays intact and that nothing extra is left beside it.
 */
#include "common/export/SpreadsheetWriter.h"

#include "common/records/RecordTable.h"
#include "tests/common/ReadOnlyFolder.h"
#include "tests/common/SizeLimitedFolder.h"
#include "tests/reporting/WorkbookReader.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using records::FieldType;
using records::RecordTable;
using records::Value;

namespace {

// Every row as the reader should see it: the header row, then the rows.
QList<QStringList> withHeader(const QStringList& header, const QList<QStringList>& rows)
{
    // Header first, then the rows, matching the header the writer puts at row 0 of each sheet.
    QList<QStringList> all { header };
    all += rows;
    return all;
}

ReadWorkbook writeAndRead(const SpreadsheetWriter& writer, const QString& path)
{
    QString error;
    // An empty result counts as failure and its error text is printed. Writing and reading still
    // go on, so the read-back shows what came of it.
    const QByteArray bytes = writer.fileBytes(&error);
    EXPECT_FALSE(bytes.isEmpty()) << error.toStdString();
    writeBytes(path, bytes);
    // Reads the file back from disk, so the compound file wrapper is covered as well as the
    // workbook stream.
    return readWorkbook(path);
}

TEST(SpreadsheetWriterTest, ASmallWorkbookReadsBackCellForCell)
{
    ScopedDataDirectory dir;
    const QStringList header { QStringLiteral("卡号"), QStringLiteral("姓名"), QStringLiteral("备注") };
    // The rows cover commas, quotes and a CR LF inside one cell, an empty QString that must come
    // back empty, and a character outside the BMP stored as a surrogate pair. They also include
    // lone surrogates that must survive unchanged.
    const QList<QStringList> rows {
        { QStringLiteral("K001"), QStringLiteral("张三丰"), QStringLiteral("a,b \"c\"") },
        { QStringLiteral("K002"), QString(), QStringLiteral("𠀀 outside the BMP") },
        { QStringLiteral("K001"), QStringLiteral("Zoë"), QStringLiteral("line\r\nbreak") },
        // Half of a character outside the BMP, alone, as some programs leave it.
        { QStringLiteral("K003"), QStringLiteral("a") + QChar(0xD840) + QStringLiteral("b"), QString(QChar(0xDC00)) },
    };
    SpreadsheetWriter writer(header);
    for (const QStringList& row : rows)
        writer.addRow(row);
    // Small enough for the compound file's mini-stream.
    ASSERT_LT(writer.workbookStream().size(), 4096);
    const ReadWorkbook book = writeAndRead(writer, dir.file(QStringLiteral("small.xls")));
    ASSERT_TRUE(book.ok);
    EXPECT_EQ(book.biffVersion, 8);
    EXPECT_EQ(book.sheetNames, QStringList { QStringLiteral("Sheet1") });
    // value(0) yields an empty list when no sheet was read, so a missing sheet fails the
    // comparison instead of indexing out of range.
    EXPECT_EQ(book.sheets.value(0), withHeader(header, rows));
}

TEST(SpreadsheetWriterTest, AnEmptyTableGivesTheHeaderRowOnly)
{
    ScopedDataDirectory dir;
    const QStringList header { QStringLiteral("卡号"), QStringLiteral("姓名") };
    // With no addRow calls, the writer still produces Sheet1 holding only the header.
    const ReadWorkbook book = writeAndRead(SpreadsheetWriter(header), dir.file(QStringLiteral("empty.xls")));
    ASSERT_TRUE(book.ok);
    EXPECT_EQ(book.sheetNames, QStringList { QStringLiteral("Sheet1") });
    EXPECT_EQ(book.sheets.value(0), QList<QStringList> { header });
}

TEST(SpreadsheetWriterTest, SharedStringsLongerThanOneRecordGoOnInContinueRecords)
{
    ScopedDataDirectory dir;
    QList<QStringList> rows;
    // Many strings, Chinese and Latin, cross the record boundaries at every possible place; long ones
    // are themselves split, Chinese ones in two-byte characters and Latin ones in one-byte, some over
    // three and more records.
    for (int i = 0; i < 3000; ++i)
        rows << QStringList { QStringLiteral("会员%1").arg(i),
            QStringLiteral("x").repeated(i % 7) + QString::number(i) };
    // 4000 Chinese characters take 8000 bytes in two-byte form, the same byte count as 8000 Latin
    // characters in one-byte form.
    rows << QStringList { QStringLiteral("长").repeated(4000), QStringLiteral("L").repeated(8000) };
    // 8300 Chinese characters take 16600 bytes and 30000 Latin characters take 30000 bytes; these
    // are the longest strings here.
    rows << QStringList { QStringLiteral("中").repeated(8300), QStringLiteral("l").repeated(30000) };
    // A short last row checks that strings after the longest ones still resolve.
    rows << QStringList { QStringLiteral("末"), QStringLiteral("end") };
    const QStringList header { QStringLiteral("甲"), QStringLiteral("乙") };
    SpreadsheetWriter writer(header);
    for (const QStringList& row : rows)
        writer.addRow(row);
    const ReadWorkbook book = writeAndRead(writer, dir.file(QStringLiteral("sst.xls")));
    ASSERT_TRUE(book.ok);
    EXPECT_EQ(book.sheets.value(0), withHeader(header, rows));
}

TEST(SpreadsheetWriterTest, MoreRowsThanOneSheetHoldsGoOnTheNextSheetUnderTheHeader)
{
    ScopedDataDirectory dir;
    const QStringList header { QStringLiteral("卡号"), QStringLiteral("姓名") };
    SpreadsheetWriter writer(header);
    QList<QStringList> rows;
    // One row more than dataRowsPerSheet forces exactly one spill. Alternating 张 and 王 makes the
    // same shared strings appear on both sheets.
    for (int i = 0; i < SpreadsheetWriter::dataRowsPerSheet + 1; ++i) {
        rows << QStringList { QStringLiteral("K%1").arg(i), i % 2 ? QStringLiteral("张") : QStringLiteral("王") };
        writer.addRow(rows.last());
    }
    EXPECT_EQ(writer.sheetCount(), 2);
    const ReadWorkbook book = writeAndRead(writer, dir.file(QStringLiteral("big.xls")));
    ASSERT_TRUE(book.ok);
    EXPECT_EQ(book.sheetNames, (QStringList { QStringLiteral("Sheet1"), QStringLiteral("Sheet2") }));
    ASSERT_EQ(book.sheets.size(), 2);
    // The first sheet holds the header plus dataRowsPerSheet rows, so 65536 here means
    // dataRowsPerSheet is 65535. The second sheet gets the header plus the one leftover row.
    EXPECT_EQ(book.sheets[0].size(), 65536);
    EXPECT_EQ(book.sheets[0], withHeader(header, rows.mid(0, SpreadsheetWriter::dataRowsPerSheet)));
    EXPECT_EQ(book.sheets[1], withHeader(header, rows.mid(SpreadsheetWriter::dataRowsPerSheet)));
}

TEST(SpreadsheetWriterTest, TheSpillPointCanBeSetAndEverySheetRepeatsTheHeader)
{
    ScopedDataDirectory dir;
    const QStringList header { QStringLiteral("卡号") };
    // The second constructor argument sets the data rows per sheet: 7 rows at 3 per sheet give
    // sheets of 3, 3 and 1 rows, each under its own header.
    SpreadsheetWriter writer(header, 3);
    QList<QStringList> rows;
    for (int i = 0; i < 7; ++i) {
        rows << QStringList { QStringLiteral("K%1").arg(i) };
        writer.addRow(rows.last());
    }
    const ReadWorkbook book = writeAndRead(writer, dir.file(QStringLiteral("spill.xls")));
    ASSERT_TRUE(book.ok);
    EXPECT_EQ(book.sheetNames, (QStringList { "Sheet1", "Sheet2", "Sheet3" }));
    ASSERT_EQ(book.sheets.size(), 3);
    EXPECT_EQ(book.sheets[0], withHeader(header, rows.mid(0, 3)));
    EXPECT_EQ(book.sheets[1], withHeader(header, rows.mid(3, 3)));
    EXPECT_EQ(book.sheets[2], withHeader(header, rows.mid(6)));
}

TEST(SpreadsheetWriterTest, TextsLongerThanACellTakesAreCutOnACharacterBoundaryAndCounted)
{
    ScopedDataDirectory dir;
    const QString emoji = QString::fromUtf8("😀"); // two UTF-16 units
    const int max = SpreadsheetWriter::maxCellTextLength;
    // With max counted in UTF-16 units, max - 1 a's plus the two-unit emoji make max + 1 units;
    // cutting at max would split the pair, so the emoji goes. Max - 2 a's, the emoji and b are
    // also max + 1 units, but the emoji ends at max, so it stays and only b is dropped.
    struct Case
    {
        QString text;
        QString cell;
    } cases[] = {
        { QStringLiteral("a").repeated(max), QStringLiteral("a").repeated(max) },
        { QStringLiteral("a").repeated(max) + QStringLiteral("b"), QStringLiteral("a").repeated(max) },
        // The cut would fall between the halves of the character: it goes before it.
        { QStringLiteral("a").repeated(max - 1) + emoji, QStringLiteral("a").repeated(max - 1) },
        { QStringLiteral("a").repeated(max - 2) + emoji + QStringLiteral("b"),
            QStringLiteral("a").repeated(max - 2) + emoji },
    };
    SpreadsheetWriter writer({ QStringLiteral("备注") });
    QList<QStringList> expected;
    for (const Case& c : cases) {
        writer.addRow({ c.text });
        expected << QStringList { c.cell };
    }
    // Three of the four cases are cut; a text of exactly max units is not.
    EXPECT_EQ(writer.cutCellCount(), 3);
    const ReadWorkbook book = writeAndRead(writer, dir.file(QStringLiteral("cut.xls")));
    ASSERT_TRUE(book.ok);
    EXPECT_EQ(book.sheets.value(0), withHeader({ QStringLiteral("备注") }, expected));
}

// Gives each test its own data directory, with a source table path and a target file path inside
// it.
class TableExportTest : public ::testing::Test
{
protected:
    // A table of every field type with two records.
    void writeMixedTable()
    {
        // Five fields, one of each FieldType; the Text field is given a width of 20 and the others
        // 0.
        ASSERT_TRUE(RecordTable::createTable(source,
            { { QStringLiteral("名称"), FieldType::Text, 20 }, { QStringLiteral("数量"), FieldType::Integer, 0 },
                { QStringLiteral("金额"), FieldType::Number, 0 }, { QStringLiteral("照片"), FieldType::Bytes, 0 },
                { QStringLiteral("说明"), FieldType::Memo, 0 } }));
        RecordTable t;
        ASSERT_TRUE(t.open(source));
        // The first record fills every field. The second uses a negative integer, a large number,
        // empty bytes and an empty memo.
        ASSERT_TRUE(t.addRecord({ Value(QStringLiteral("甲")), Value::integer(12), Value::number(2.5),
            Value(QByteArray("JPEG")), Value::memo(QStringLiteral("备注")) }));
        ASSERT_TRUE(t.addRecord({ Value(QStringLiteral("乙")), Value::integer(-3), Value::number(1e6),
            Value(QByteArray()), Value::memo(QString()) }));
    }

    // Declared before source and target because their initializers call dir.file, and members are
    // initialized in declaration order.
    ScopedDataDirectory dir;
    QString source = dir.file(QStringLiteral("导出库"));
    QString target = dir.file(QStringLiteral("会员档案.xls"));
};

TEST_F(TableExportTest, WritesFieldNamesAndEveryValueAsTextWithBytesFieldsEmpty)
{
    writeMixedTable();
    // The source may be named with its extension.
    const spreadsheet::ExportResult result = spreadsheet::exportTableToSpreadsheet(source + ".edb", target);
    ASSERT_TRUE(result.ok()) << result.error.toStdString();
    EXPECT_EQ(result.recordCount, 2);
    EXPECT_EQ(result.sheetCount, 1);
    const ReadWorkbook book = readWorkbook(target);
    ASSERT_TRUE(book.ok);
    // Numbers come out as plain text: 2.5 stays 2.5, and 1e6 becomes 1000000 rather than exponent
    // form. The bytes field is empty even when it holds data.
    EXPECT_EQ(book.sheets.value(0),
        (QList<QStringList> { { "名称", "数量", "金额", "照片", "说明" }, { "甲", "12", "2.5", "", "备注" },
            { "乙", "-3", "1000000", "", "" } }));
}

TEST_F(TableExportTest, TwentyNineFieldsGiveTwentyNineColumns)
{
    records::FieldDefinitions fields;
    QList<Value> values;
    for (int i = 1; i <= 29; ++i) {
        // Every field is Text of width 20, so only the column count varies.
        fields << records::FieldDefinition { QStringLiteral("字段%1").arg(i), FieldType::Text, 20 };
        values << Value(QStringLiteral("值%1").arg(i));
    }
    ASSERT_TRUE(RecordTable::createTable(source, fields));
    {
        RecordTable t;
        ASSERT_TRUE(t.open(source));
        ASSERT_TRUE(t.addRecord(values));
    }
    ASSERT_TRUE(spreadsheet::exportTableToSpreadsheet(source, target).ok());
    const ReadWorkbook book = readWorkbook(target);
    ASSERT_EQ(book.sheets.value(0).size(), 2);
    EXPECT_EQ(book.sheets[0][0].size(), 29); // A to AC
    EXPECT_EQ(book.sheets[0][0].last(), QStringLiteral("字段29"));
    EXPECT_EQ(book.sheets[0][1].last(), QStringLiteral("值29"));
}

TEST_F(TableExportTest, ATableThatCannotBeOpenedIsReportedAndWritesNothing)
{
    // No table was created at source, so opening fails. The result must carry SourceNotOpened and
    // a message, and the target file must not appear.
    const spreadsheet::ExportResult result = spreadsheet::exportTableToSpreadsheet(source, target);
    EXPECT_EQ(result.failure, spreadsheet::ExportFailure::SourceNotOpened);
    EXPECT_FALSE(result.error.isEmpty());
    EXPECT_FALSE(QFile::exists(target));
}

TEST_F(TableExportTest, AFullDiskFailsTheExportAndKeepsTheEarlierFileWhole)
{
    writeMixedTable();
    const QString disk = dir.file(QStringLiteral("小盘"));
    ASSERT_TRUE(QDir().mkpath(disk));
    // Mounts a 256 KiB file system on the folder; where mounting isn't possible, the test is
    // skipped rather than failed.
    SizeLimitedFolder small(disk, 256 * 1024);
    if (!small.active())
        GTEST_SKIP() << "a size-limited file system cannot be mounted here (mounting needs the superuser)";
    const QString path = disk + QStringLiteral("/会员档案.xls");
    writeBytes(path, "earlier export");
    // Uses up the remaining space so that the export's write runs out of room.
    SizeLimitedFolder::fillUp(disk + QStringLiteral("/filler"));
    const spreadsheet::ExportResult result = spreadsheet::exportTableToSpreadsheet(source, path);
    EXPECT_EQ(result.failure, spreadsheet::ExportFailure::WriteFailed);
    // The message joins the target path with the disk-full reason.
    EXPECT_EQ(result.error, QStringLiteral("不能写入文件 %1：磁盘已满").arg(path));
    EXPECT_EQ(readBytes(path), QByteArray("earlier export"));
    // Only the filler and the earlier file remain, so nothing the export wrote is left beside the
    // target.
    EXPECT_EQ(QDir(disk).entryList(QDir::Files | QDir::Hidden),
        (QStringList { QStringLiteral("filler"), QStringLiteral("会员档案.xls") }));
}

TEST_F(TableExportTest, AReadOnlyFolderFailsTheExportAndKeepsTheEarlierFileWhole)
{
    writeMixedTable();
    writeBytes(target, "earlier export");
    spreadsheet::ExportResult result;
    {
        // The lock covers only the export call inside this block; the checks below run after the
        // block ends.
        ReadOnlyFolder locked(dir.path());
        if (!locked.active())
            GTEST_SKIP() << "the folder cannot be made read-only here";
        result = spreadsheet::exportTableToSpreadsheet(source, target);
    }
    EXPECT_EQ(result.failure, spreadsheet::ExportFailure::WriteFailed);
    // The reason here is missing access permission, placed after the path.
    EXPECT_EQ(result.error, QStringLiteral("不能写入文件 %1：没有访问权限").arg(target));
    EXPECT_EQ(readBytes(target), QByteArray("earlier export"));
    // Filtered on the target's base name so that the source table's files don't count; exactly one
    // match means no partial or temporary copy was left.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("会员档案")),
        QStringList { QStringLiteral("会员档案.xls") });
}

TEST_F(TableExportTest, AMissingFolderFailsTheExport)
{
    writeMixedTable();
    const spreadsheet::ExportResult result
        = spreadsheet::exportTableToSpreadsheet(source, dir.file(QStringLiteral("没有/会员档案.xls")));
    EXPECT_EQ(result.failure, spreadsheet::ExportFailure::WriteFailed);
    // contains is used because only the missing-folder reason is fixed here.
    EXPECT_TRUE(result.error.contains(QStringLiteral("文件夹不存在"))) << result.error.toStdString();
}

TEST_F(TableExportTest, AboveThirtyThousandRecordsTheBarStepsEveryTenthRecord)
{
    ASSERT_TRUE(RecordTable::createTable(source, { { QStringLiteral("n"), FieldType::Text, 10 } }));
    {
        RecordTable t;
        ASSERT_TRUE(t.open(source));
        t.beginTransaction();
        // Adds 30001 records in one transaction, one more than the 30000 at which the bar changes
        // its step.
        for (int i = 0; i < 30001; ++i)
            t.addRecord({ Value(QString::number(i)) });
        ASSERT_TRUE(t.commitTransaction());
    }
    int maximum = -1;
    QList<int> positions;
    bool finished = false;
    ExportProgress progress;
    progress.start = [&](int m) { maximum = m; };
    progress.setPosition = [&](int p) { positions << p; };
    progress.finish = [&] { finished = true; };
    ASSERT_TRUE(spreadsheet::exportTableToSpreadsheet(source, target, progress).ok());
    // Above 30000 records, the bar's maximum is the record count divided by ten: 30001 gives 3000.
    EXPECT_EQ(maximum, 3000);
    // Records 10, 20 and so on up to 30000 each move the bar once, giving 3000 steps from 1 to
    // 3000; record 30001 gives none.
    ASSERT_EQ(positions.size(), 3000);
    EXPECT_EQ(positions.first(), 1);
    EXPECT_EQ(positions.last(), 3000);
    EXPECT_TRUE(finished);
    EXPECT_EQ(ExportProgress::spreadsheetMaximum(30000), 30000);
    // Up to 30000 records, the position after record n is n. Above that, it is n / 10 when n is a
    // multiple of ten and -1 otherwise, so 15 gives no step and 20 gives 2.
    EXPECT_EQ(ExportProgress::spreadsheetPositionAfter(30000, 7), 7);
    EXPECT_EQ(ExportProgress::spreadsheetPositionAfter(30001, 15), -1);
    EXPECT_EQ(ExportProgress::spreadsheetPositionAfter(30001, 20), 2);
}

} // namespace
