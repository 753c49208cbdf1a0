/*
 * Tests cellcommands::convertTable, which rewrites the text and memo fields of a record table on
 * disk in one direction, GbkToBig5 or Big5ToGbk. It returns ok, error, tooLong and changed, and it
 * can report progress through a callback that takes done and total. The fixture creates a
 * three-record table in a subfolder of a scoped data directory so that the folder alone can be
 * made unwritable. stored() reads all five fields of each record back as strings, so whole tables
 * can be compared before and after.
 */
#include "tests/common/ReadOnlyFolder.h"
#include "tests/support/TestSupport.h"

#include "common/records/RecordTable.h"
#include "report_editor/logic/CellCommands.h"

#include <QDir>

using cellcommands::Conversion;
using records::FieldType;
using records::RecordTable;
using records::Value;

namespace {

// 语言转换 of a record table: every text and memo field of every record, converted inside the engine.
class TableConversionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The table gets a folder of its own so that ReadOnlyFolder can lock it without touching
        // anything else.
        ASSERT_TRUE(QDir().mkpath(data.file(QStringLiteral("表"))));
        path = data.file(QStringLiteral("表/会员"));
        // 名 holds two GB18030 bytes: 鹮 has them, its traditional form 䴉 needs four.
        ASSERT_TRUE(RecordTable::createTable(path,
            { { QStringLiteral("名"), FieldType::Text, 2 }, { QStringLiteral("地址"), FieldType::Text, 40 },
                { QStringLiteral("序号"), FieldType::Integer, 0 }, { QStringLiteral("备注"), FieldType::Memo, 0 },
                { QStringLiteral("照片"), FieldType::Bytes, 0 } }));
        RecordTable table;
        ASSERT_TRUE(table.open(path));
        // Record 1 mixes a name too long to convert, texts that change, a number, a memo and four
        // raw bytes.
        ASSERT_TRUE(table.addRecord({ Value(QStringLiteral("鹮")), Value(QStringLiteral("北京市海淀区")),
            Value::integer(7), Value::memo(QStringLiteral("身体健康")), Value(QByteArray("\x89PNG", 4)) }));
        ASSERT_TRUE(table.addRecord({ Value(QStringLiteral("李")), Value(QString()), Value::integer(8),
            Value::memo(QStringLiteral("K0000001 无")), Value(QByteArray()) }));
        // Record 3 is given only two values, and the rest read back as 0 and empty.
        ASSERT_TRUE(table.addRecord({ Value(QStringLiteral("宁")), Value(QStringLiteral("国际饭店")) }));
    }

    QList<QStringList> stored() const
    {
        RecordTable table;
        EXPECT_TRUE(table.open(path));
        QList<QStringList> records;
        for (table.firstRecord(); !table.isAfterLastRecord(); table.skipRecords(1)) {
            // The bytes field is written out in hex so that raw bytes compare as text and show
            // that conversion leaves them alone.
            const Value bytes = table.readField(5);
            records << QStringList { table.readField(1).text(), table.readField(2).text(),
                QString::number(table.readField(3).integer()), table.readField(4).text(),
                QString::fromLatin1(bytes.bytes().toHex()) };
        }
        return records;
    }

    ScopedDataDirectory data;
    QString path;
};

TEST_F(TableConversionTest, EveryTextAndMemoIsConvertedAndATextThatNoLongerFitsItsFieldStays)
{
    QList<QPair<qint64, qint64>> steps;
    // The callback keeps every (done, total) pair it receives, for checking the end of the run.
    const auto result = cellcommands::convertTable(path, Conversion::GbkToBig5, [&steps](qint64 done, qint64 total) {
        steps.append({ done, total });
    });
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    // tooLong counts 鹮, whose converted form would need four bytes in a two-byte field, so it
    // stays as it was.
    EXPECT_EQ(result.tooLong, 1);
    // changed is 5: 地址 and 备注 of record 1, 备注 of record 2, and 名 and 地址 of record 3. The skipped
    // name, 李, the empty texts, the numbers and the bytes do not count.
    EXPECT_EQ(result.changed, 5);
    EXPECT_EQ(stored(),
        (QList<QStringList> { { "鹮", "北京市海淀區", "7", "身體健康", "89504e47" },
            { "李", "", "8", "K0000001 無", "" }, { "寧", "國際飯店", "0", "", "" } }));
    ASSERT_FALSE(steps.isEmpty());
    // The last progress call reports the whole run done, and its total is at least six.
    EXPECT_EQ(steps.last().first, steps.last().second);
    EXPECT_GE(steps.last().second, 3 * 2);

    // And back: the two directions undo each other on these texts.
    ASSERT_TRUE(cellcommands::convertTable(path, Conversion::Big5ToGbk).ok);
    EXPECT_EQ(stored()[0][1], QStringLiteral("北京市海淀区"));
    EXPECT_EQ(stored()[2][0], QStringLiteral("宁"));
}

TEST_F(TableConversionTest, ATableThatCannotBeWrittenIsReportedAndKeepsItsRecords)
{
    // The records are taken before locking, because stored() must still open the table afterwards.
    const QList<QStringList> before = stored();
    ReadOnlyFolder locked(data.file(QStringLiteral("表")));
    // Where the folder cannot be locked, the test is skipped rather than failed.
    if (!locked.active())
        GTEST_SKIP() << "the folder cannot be made unwritable here";
    const auto result = cellcommands::convertTable(path, Conversion::GbkToBig5);
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.isEmpty());
    // A failed run leaves every record as it was, with no partial conversion.
    EXPECT_EQ(stored(), before);
}

TEST_F(TableConversionTest, AMissingTableIsReported)
{
    // A table that does not exist gives ok false and a non-empty error.
    const auto result = cellcommands::convertTable(data.file(QStringLiteral("表/无此表")), Conversion::GbkToBig5);
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.isEmpty());
}

} // namespace
