// Two writers on one table: a sort that replaces the table by its sorted copy, and a writer that adds a record
// meanwhile, each on a connection of its own (as two programs on one data directory are).
#include "common/records/RecordTable.h"
#include "common/records/TableHold.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using records::BulkWriteStage;
using records::FieldType;
using records::RecordTable;
using records::Value;

namespace {

class SharedTableTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        path = dir.file(QStringLiteral("成员"));
        sorted = dir.file(QStringLiteral("排序库"));
        ASSERT_TRUE(RecordTable::createTable(
            path, { { QStringLiteral("name"), FieldType::Text, 20 }, { QStringLiteral("note"), FieldType::Memo, 0 } }));
        RecordTable table;
        ASSERT_TRUE(table.open(path) && table.beginTransaction());
        for (int i = records; i > 0; --i)
            ASSERT_TRUE(table.addRecord({ Value(QStringLiteral("r%1").arg(i, 4, 10, QLatin1Char('0'))) }));
        ASSERT_TRUE(table.commitTransaction());
    }
    void TearDown() override { records::setBulkWriteStageHook({}); }

    // Sorts the table by name the way the program's sorts do: a sorted copy, then its copy back over the table.
    void sortAndCopyBack()
    {
        RecordTable table;
        ASSERT_TRUE(table.open(path));
        ASSERT_TRUE(table.sortTableByField(sorted, QStringLiteral("name"))) << table.errorString().toStdString();
        table.close();
        RecordTable copy;
        ASSERT_TRUE(copy.open(sorted));
        ASSERT_TRUE(copy.copyRecordsTo(path)) << copy.errorString().toStdString();
    }

    QStringList storedNames()
    {
        QStringList names;
        RecordTable table;
        if (table.open(path))
            for (bool more = table.firstRecord(); more; more = table.skipRecords())
                names << table.readField(1).text();
        return names;
    }

    static constexpr int records = 300;
    ScopedDataDirectory dir;
    QString path;
    QString sorted;
};

TEST_F(SharedTableTest, ARecordAddedWhileAHeldTableIsSortedLandsInTheSortedTable)
{
    records::TableHold hold;
    ASSERT_TRUE(hold.hold(path));
    // The other writer opened the table before the sort, and adds its record while the sort runs.
    RecordTable other;
    ASSERT_TRUE(other.open(path));
    std::atomic<bool> added { false };
    bool addedOk = false;
    QString addError;
    std::thread writer;
    records::setBulkWriteStageHook([&](BulkWriteStage stage) {
        if (stage != BulkWriteStage::RecordsWritten || writer.joinable())
            return;
        writer = std::thread([&] {
            addedOk = other.addRecord({ Value(QStringLiteral("外来")) });
            if (!addedOk)
                addError = other.errorString();
            added = true;
        });
        // Where nothing keeps it out, the record lands at once, in the files the sort has read already.
        for (int i = 0; i < 20 && !added; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    });
    sortAndCopyBack();
    records::setBulkWriteStageHook({});
    hold.release();
    ASSERT_TRUE(writer.joinable());
    writer.join();
    ASSERT_TRUE(addedOk) << addError.toStdString();

    const QStringList names = storedNames();
    ASSERT_EQ(names.size(), records + 1);
    EXPECT_EQ(names.first(), QStringLiteral("r0001"));
    EXPECT_EQ(names[records - 1], QStringLiteral("r0300"));
    EXPECT_EQ(names.last(), QStringLiteral("外来"));
}

TEST_F(SharedTableTest, AWriteOfTheCurrentRecordOfAReplacedTableIsRefusedAndTheNextLands)
{
    RecordTable other;
    ASSERT_TRUE(other.open(path) && other.gotoRecord(1));
    ASSERT_EQ(other.readField(1).text(), QStringLiteral("r0300"));
    // The sort puts its copy in place while the other writer waits for the lock.
    records::TableHold hold;
    ASSERT_TRUE(hold.hold(path));
    std::atomic<bool> done { false };
    bool written = true;
    QString reason;
    std::thread writer([&] {
        written = other.writeField(1, Value(QStringLiteral("改名")));
        reason = other.errorString();
        done = true;
    });
    sortAndCopyBack();
    hold.release();
    writer.join();
    // Record 1 of the sorted table is another record: nothing is written there.
    EXPECT_FALSE(written);
    EXPECT_TRUE(reason.contains(QStringLiteral("已被其他程序改写"))) << reason.toStdString();
    QStringList names = storedNames();
    ASSERT_EQ(names.size(), records);
    EXPECT_EQ(names.first(), QStringLiteral("r0001"));
    EXPECT_FALSE(names.contains(QStringLiteral("改名")));
    // Positioned anew, the writer writes into the sorted table.
    ASSERT_TRUE(other.gotoRecord(1));
    EXPECT_EQ(other.readField(1).text(), QStringLiteral("r0001"));
    ASSERT_TRUE(other.writeField(1, Value(QStringLiteral("改名"))));
    EXPECT_EQ(storedNames().first(), QStringLiteral("改名"));
}

} // namespace
