/*
 * Tests the RecordTable engine, whose tables are SQLite files: a record file ".edb" and, for
 * layouts with memo or bytes fields, a memo file ".edt". The tests build tables with createTable,
 * open and addRecord, then check navigation, layout checks, filters run as routines or as SQL
 * conditions, copies, sorts, appends, passwords, transactions, locks, recovery from the
 * engine_child helper killed mid-write, the GB18030 collation and length functions, record ids
 * with gaps, and full disks. Several tests open the files straight through sqlite3 to act as
 * another program, using the tables records (columns rid, del, f1…) and memo, and the meta key
 * 'texts'.
 */
#include "common/records/RecordTable.h"

#include "common/records/RecordIds.h"

#include "common/DateTime.h"
#include "common/records/SqlFunctions.h"
#include "common/records/TableCheck.h"
#include "common/text/Gb18030.h"
#include "tests/common/SizeLimitedFolder.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <sqlite3.h>

#include <functional>
#include <random>

using namespace records;

namespace {

FieldDefinitions sampleLayout()
{
    return {
        { QStringLiteral("n"), FieldType::Integer, 0 },
        { QStringLiteral("name"), FieldType::Text, 10 },
        { QStringLiteral("note"), FieldType::Memo, 0 },
        { QStringLiteral("pic"), FieldType::Bytes, 0 },
    };
}

// Text fields only, so tables of this layout get no memo file.
FieldDefinitions textLayout()
{
    return { { QStringLiteral("a"), FieldType::Text, 20 }, { QStringLiteral("b"), FieldType::Text, 20 } };
}

// A table "t" in the current data directory with `count` records: n = 1..count, name "r<n>".
void makeSample(const QString& path, int count)
{
    QString error;
    ASSERT_TRUE(RecordTable::createTable(path, sampleLayout(), &error)) << error.toStdString();
    RecordTable t;
    ASSERT_TRUE(t.open(path));
    ASSERT_TRUE(t.beginTransaction());
    // Record i holds n = i, name "r<i>", memo "备注<i>" and three bytes of value i; later tests
    // check these exact values, e.g. record 4 carries the bytes 04 04 04.
    for (int i = 1; i <= count; ++i)
        ASSERT_TRUE(t.addRecord({ Value::integer(i), Value(QStringLiteral("r%1").arg(i)),
            Value::memo(QStringLiteral("备注%1").arg(i)), Value(QByteArray(3, char(i))) }))
            << t.errorString().toStdString();
    // One transaction for all the records, so they land together. An ASSERT failing in this helper
    // returns from the helper only; the calling test goes on.
    ASSERT_TRUE(t.commitTransaction());
}

// Field 1 of every record in record order, walking from firstRecord with skipRecords until after
// the last; records marked deleted but not yet purged are included. A failed open is reported but
// does not stop the test.
QList<qint64> numbers(const QString& path)
{
    RecordTable t;
    EXPECT_TRUE(t.open(path)) << t.errorString().toStdString();
    QList<qint64> out;
    for (t.firstRecord(); !t.isAfterLastRecord(); t.skipRecords())
        out << t.readField(1).integer();
    return out;
}

// Like numbers, for the field at the 1-based position given.
QStringList texts(const QString& path, int position)
{
    RecordTable t;
    EXPECT_TRUE(t.open(path)) << t.errorString().toStdString();
    QStringList out;
    for (t.firstRecord(); !t.isAfterLastRecord(); t.skipRecords())
        out << t.readField(position).text();
    return out;
}

// Puts raw bytes in place of a file, to plant a damaged or foreign file; whatever the file held
// before is replaced.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

// Field positions count from 1, and a position past the last field gives an empty name. Field
// names compare with case. An empty table stands both before the first and after the last record,
// and a field read there is null.
TEST(RecordTable, CreateOpenAndLayout)
{
    ScopedDataDirectory dir;
    QString error;
    ASSERT_TRUE(RecordTable::createTable(dir.file("会员"), sampleLayout(), &error)) << error.toStdString();
    EXPECT_TRUE(QFileInfo::exists(dir.file("会员.edb")));
    EXPECT_TRUE(QFileInfo::exists(dir.file("会员.edt"))); // memo and bytes fields live in the memo file
    ASSERT_TRUE(RecordTable::createTable(dir.file("plain"), textLayout(), &error));
    EXPECT_FALSE(QFileInfo::exists(dir.file("plain.edt")));

    RecordTable t;
    ASSERT_TRUE(t.open(dir.file("会员")));
    EXPECT_EQ(t.alias(), QStringLiteral("会员"));
    EXPECT_EQ(t.fieldCount(), 4);
    EXPECT_EQ(t.fieldName(2), QStringLiteral("name"));
    EXPECT_EQ(t.fieldName(5), QString());
    EXPECT_TRUE(t.hasField(QStringLiteral("note")));
    EXPECT_FALSE(t.hasField(QStringLiteral("Note")));
    EXPECT_EQ(t.fieldType(4), FieldType::Bytes);
    // The numeric value of FieldType::Bytes is pinned at 11, so the enum's values must keep their
    // places.
    EXPECT_EQ(int(t.fieldType(4)), 11);
    EXPECT_EQ(t.fieldSize(QStringLiteral("name")), 10);
    EXPECT_EQ(t.recordCount(), 0);
    EXPECT_TRUE(t.isBeforeFirstRecord());
    EXPECT_TRUE(t.isAfterLastRecord());
    EXPECT_TRUE(t.readField(1).isNull());
}

// Refused layouts: no fields, a name used twice, an empty name, and a type value outside
// FieldType. Each refusal, and the one for a folder that does not exist, must come with an error
// text.
TEST(RecordTable, CreateRefusesBadLayouts)
{
    ScopedDataDirectory dir;
    const FieldDefinitions bad[] = {
        {},
        { { QStringLiteral("a"), FieldType::Text, 1 }, { QStringLiteral("a"), FieldType::Text, 1 } },
        { { QString(), FieldType::Text, 1 } },
        { { QStringLiteral("a"), FieldType(99), 1 } },
    };
    for (const auto& layout : bad) {
        QString error;
        EXPECT_FALSE(RecordTable::createTable(dir.file("x"), layout, &error));
        EXPECT_FALSE(error.isEmpty());
    }
    QString error;
    EXPECT_FALSE(RecordTable::createTable(dir.file("no/such/folder/x"), textLayout(), &error));
    EXPECT_FALSE(error.isEmpty());
}

// From record 1, skipRecords(-1) leaves the table before the first record and answers false; from
// there skipRecords(3) lands on record 3, and skipRecords(5) runs past the end. gotoRecord beyond
// the record count fails.
TEST(RecordTable, AddReadWriteAndNavigate)
{
    ScopedDataDirectory dir;
    makeSample(dir.file("t"), 3);
    RecordTable t;
    ASSERT_TRUE(t.open(dir.file("t")));
    EXPECT_EQ(t.recordCount(), 3);
    ASSERT_TRUE(t.firstRecord());
    EXPECT_EQ(t.recordNumber(), 1);
    EXPECT_EQ(t.readField(QStringLiteral("name")).text(), QStringLiteral("r1"));
    EXPECT_EQ(t.readField(3).type(), FieldType::Memo);
    EXPECT_EQ(t.readField(3).text(), QStringLiteral("备注1"));
    EXPECT_EQ(t.readField(4).bytes(), QByteArray(3, char(1)));

    EXPECT_FALSE(t.skipRecords(-1));
    EXPECT_TRUE(t.isBeforeFirstRecord());
    EXPECT_TRUE(t.skipRecords(3));
    EXPECT_EQ(t.recordNumber(), 3);
    EXPECT_FALSE(t.skipRecords(5));
    EXPECT_TRUE(t.isAfterLastRecord());
    EXPECT_TRUE(t.readField(1).isNull());
    EXPECT_FALSE(t.gotoRecord(4));
    ASSERT_TRUE(t.gotoRecord(2));
    ASSERT_TRUE(t.writeField(QStringLiteral("name"), Value(QStringLiteral("改过"))));
    ASSERT_TRUE(t.writeField(3, Value::memo(QStringLiteral("多行\r\n备注"))));
    ASSERT_TRUE(t.lastRecord());
    // Two values for four fields: n and name change, while the memo and bytes keep what they held,
    // as the reopened table shows.
    ASSERT_TRUE(t.updateRecord({ Value::integer(30), Value(QStringLiteral("三")) }));

    // A blank record reads as the blank value of each field's type.
    ASSERT_TRUE(t.addRecord());
    EXPECT_EQ(t.recordNumber(), 4);
    EXPECT_EQ(t.readField(1).type(), FieldType::Integer);
    EXPECT_EQ(t.readField(2).text(), QString());
    EXPECT_TRUE(t.readField(2).isText());
    EXPECT_TRUE(t.readField(4).isBytes());
    // Closing and opening again shows the writes reached the files, not only this object's state.
    t.close();

    RecordTable again;
    ASSERT_TRUE(again.open(dir.file("t")));
    ASSERT_TRUE(again.gotoRecord(2));
    EXPECT_EQ(again.readField(2).text(), QStringLiteral("改过"));
    EXPECT_EQ(again.readField(3).text(), QStringLiteral("多行\r\n备注"));
    ASSERT_TRUE(again.gotoRecord(3));
    EXPECT_EQ(again.readField(1).integer(), 30);
    EXPECT_EQ(again.readField(2).text(), QStringLiteral("三"));
    EXPECT_EQ(again.readField(3).text(), QStringLiteral("备注3")); // beyond the values given: unchanged
}

// Text sizes count GB18030 bytes, not characters: each Chinese character here takes two bytes, so
// six of them make 12 bytes and overflow the 10-byte field while five fit exactly.
TEST(RecordTable, WritesAreCheckedAgainstTheLayout)
{
    ScopedDataDirectory dir;
    makeSample(dir.file("t"), 1);
    RecordTable t;
    ASSERT_TRUE(t.open(dir.file("t")));
    t.firstRecord();
    struct Case
    {
        int position;
        Value value;
        bool accepted;
    } cases[] = {
        { 2, Value(QStringLiteral("0123456789")), true }, // exactly 10 bytes
        { 2, Value(QStringLiteral("01234567890")), false }, // 11 bytes
        { 2, Value(QStringLiteral("张三李四王五")), false }, // 12 GB18030 bytes in 6 characters
        { 2, Value(QStringLiteral("张三李四王")), true }, // 10 bytes
        { 2, Value(QByteArray("x")), false }, // bytes into a text field
        { 1, Value(QStringLiteral("1")), false }, // text into an integer field
        { 4, Value(QStringLiteral("x")), false }, // text into a bytes field
        { 3, Value(QString(5000, QLatin1Char('m'))), true }, // memo fields have no declared size
        { 9, Value(QStringLiteral("x")), false }, // no such field
    };
    // Every refused write must leave an error text behind.
    for (const auto& c : cases) {
        const bool ok = t.writeField(c.position, c.value);
        EXPECT_EQ(ok, c.accepted) << c.position << " " << c.value.text().toStdString();
        if (!ok) {
            EXPECT_FALSE(t.errorString().isEmpty());
        }
    }
    EXPECT_EQ(t.readField(2).text(), QStringLiteral("张三李四王")); // refused writes changed nothing
    // One value too long refuses the whole new record, so the count stays at 1.
    EXPECT_FALSE(t.addRecord({ Value::integer(1), Value(QString(11, QLatin1Char('x'))) }));
    EXPECT_EQ(t.recordCount(), 1);
}

// fieldEquals compares the text exactly, so "R7" finds nothing. findRecord looks from the current
// record on, the current one included, and a search without a match ends after the last record.
TEST(RecordTable, FiltersFindCountSetAndDelete)
{
    ScopedDataDirectory dir;
    makeSample(dir.file("t"), 10);
    RecordTable t;
    ASSERT_TRUE(t.open(dir.file("t")));
    const RecordFilter even = [](const RecordTable& r) { return r.readField(1).integer() % 2 == 0; };
    EXPECT_EQ(t.countRecordsWhere(even), 5);
    EXPECT_EQ(t.countRecordsWhere(RecordFilter::fieldEquals(2, QStringLiteral("r7"))), 1);
    EXPECT_EQ(t.countRecordsWhere(RecordFilter::fieldEquals(2, QStringLiteral("R7"))), 0);

    // findRecord goes forward from the current record.
    ASSERT_TRUE(t.gotoRecord(5));
    ASSERT_TRUE(t.findRecord(even));
    EXPECT_EQ(t.recordNumber(), 6);
    ASSERT_TRUE(t.findRecord(even)); // the current record matches already
    EXPECT_EQ(t.recordNumber(), 6);
    t.firstRecord();
    EXPECT_TRUE(t.findRecord(RecordFilter::fieldEquals(2, QStringLiteral("r9"))));
    EXPECT_EQ(t.recordNumber(), 9);
    // From record 9 no later record is named r1, so the search fails and leaves the table after
    // the last record.
    EXPECT_FALSE(t.findRecord(RecordFilter::fieldEquals(2, QStringLiteral("r1"))));
    EXPECT_TRUE(t.isAfterLastRecord());

    ASSERT_TRUE(t.setFieldWhere(even, QStringLiteral("note"), Value::memo(QStringLiteral("偶"))));
    EXPECT_EQ(
        t.countRecordsWhere([](const RecordTable& r) { return r.readField(3).text() == QStringLiteral("偶"); }), 5);

    // Deleting by a filter only marks the five even records; recordCount keeps counting them until
    // purgeDeletedRecords.
    ASSERT_TRUE(t.deleteRecords(even));
    t.gotoRecord(2);
    EXPECT_TRUE(t.isRecordDeleted());
    EXPECT_EQ(t.recordCount(), 10); // marked records stay until purged
    ASSERT_TRUE(t.purgeDeletedRecords());
    EXPECT_EQ(t.recordCount(), 5);
    t.close();
    EXPECT_EQ(numbers(dir.file("t")), (QList<qint64> { 1, 3, 5, 7, 9 }));

    ASSERT_TRUE(t.open(dir.file("t")));
    t.gotoRecord(1);
    // Without a filter, deleteRecords marks only the current record.
    ASSERT_TRUE(t.deleteRecords());
    ASSERT_TRUE(t.purgeDeletedRecords());
    EXPECT_EQ(t.recordCount(), 4);
    // removeAllRecords empties the table and leaves it able to take new records.
    ASSERT_TRUE(t.removeAllRecords());
    EXPECT_EQ(t.recordCount(), 0);
    ASSERT_TRUE(t.addRecord({ Value::integer(42) }));
    EXPECT_EQ(t.recordCount(), 1);
}

// copyRecordsTo replaces everything in the target, here dst's two records, with the source's
// chosen records, with all fields by default, memo and bytes included.
TEST(RecordTable, CopyReplacesTargetWithChosenRecordsAndFields)
{
    ScopedDataDirectory dir;
    makeSample(dir.file("src"), 6);
    makeSample(dir.file("dst"), 2);
    RecordTable t;
    ASSERT_TRUE(t.open(dir.file("src")));
    t.gotoRecord(4);

    ASSERT_TRUE(t.copyRecordsTo(dir.file("dst"), [](const RecordTable& r) { return r.readField(1).integer() > 3; }));
    EXPECT_EQ(t.recordNumber(), 4); // the source keeps its position
    EXPECT_EQ(numbers(dir.file("dst")), (QList<qint64> { 4, 5, 6 }));
    {
        RecordTable d;
        ASSERT_TRUE(d.open(dir.file("dst")));
        d.firstRecord();
        EXPECT_EQ(d.readField(3).text(), QStringLiteral("备注4"));
        EXPECT_EQ(d.readField(4).bytes(), QByteArray(3, char(4)));
    }

    // A field list gives those fields in that order; without memo fields the target has no memo file.
    ASSERT_TRUE(t.copyRecordsTo(dir.file("dst"), {}, { QStringLiteral("name"), QStringLiteral("n") }));
    EXPECT_FALSE(QFileInfo::exists(dir.file("dst.edt")));
    {
        RecordTable d;
        ASSERT_TRUE(d.open(dir.file("dst")));
        EXPECT_EQ(d.fieldCount(), 2);
        EXPECT_EQ(d.fieldName(1), QStringLiteral("name"));
        EXPECT_EQ(d.fieldSize(QStringLiteral("name")), 10);
        EXPECT_EQ(d.recordCount(), 6);
        d.lastRecord();
        EXPECT_EQ(d.readField(2).integer(), 6);
    }

    // A filter matching nothing gives an empty table that still opens.
    ASSERT_TRUE(t.copyRecordsTo(dir.file("dst"), RecordFilter::fieldEquals(2, QStringLiteral("none"))));
    EXPECT_EQ(numbers(dir.file("dst")), QList<qint64>());

    // An unknown field and the source itself as target are both refused, and the source keeps its
    // six records.
    EXPECT_FALSE(t.copyRecordsTo(dir.file("dst"), {}, { QStringLiteral("nosuch") }));
    EXPECT_FALSE(t.copyRecordsTo(dir.file("src")));
    EXPECT_EQ(numbers(dir.file("src")).size(), 6);

    // A foreign file in the target's place is replaced.
    writeFile(dir.file("junk.edb"), "not a table at all");
    ASSERT_TRUE(t.copyRecordsTo(dir.file("junk")));
    EXPECT_EQ(numbers(dir.file("junk")).size(), 6);
}

// A routine is called once for every record, positioned on it, whatever fields it reads and whenever it
// first reads one (here the memo field, from the fifth record on), in copies and counts alike.
TEST(RecordTable, RoutinesJudgeEveryRecordOnceWhateverFieldsTheyRead)
{
    // The routine's rule computed directly: a multiple of 5 is chosen by its memo ending in 0,
    // i.e. the multiples of 10, and any other n by being a multiple of 3. So 15 is left out, while
    // 3, 6, 9, 10 and 12 are chosen.
    ScopedDataDirectory dir;
    makeSample(dir.file("src"), 40);
    QList<qint64> expected;
    for (int n = 1; n <= 40; ++n)
        if (n % 5 == 0 ? QStringLiteral("备注%1").arg(n).endsWith(u'0') : n % 3 == 0)
            expected << n;
    // Shared with the routine: calls counts its runs in one round, and positioned turns false for
    // good once the routine is on a record whose number differs from its n.
    int calls = 0;
    bool positioned = true;
    const RecordFilter routine = [&](const RecordTable& r) {
        ++calls;
        const qint64 n = r.readField(1).integer();
        positioned = positioned && r.recordNumber() == n;
        if (n % 5 == 0)
            return r.readField(3).text().endsWith(u'0');
        return n % 3 == 0;
    };
    // Each operation returns the chosen records' n values; a count can only give a number, so it
    // returns a list of that many zeros and only the size is compared.
    const std::pair<const char*, std::function<QList<qint64>(RecordTable&)>> operations[] = {
        { "copy with the memo file",
            [&](RecordTable& t) {
                EXPECT_TRUE(t.copyRecordsTo(dir.file("dst"), routine)) << t.errorString().toStdString();
                return numbers(dir.file("dst"));
            } },
        { "copy of two fields",
            [&](RecordTable& t) {
                EXPECT_TRUE(t.copyRecordsTo(dir.file("dst"), routine, { QStringLiteral("n"), QStringLiteral("name") }));
                return numbers(dir.file("dst"));
            } },
        { "copy into two tables",
            [&](RecordTable& t) {
                EXPECT_TRUE(t.copyRecordsToTables(
                    { { dir.file("dst"), {} }, { dir.file("dst2"), { QStringLiteral("n") } } }, routine));
                EXPECT_EQ(numbers(dir.file("dst2")), numbers(dir.file("dst")));
                return numbers(dir.file("dst"));
            } },
        { "count", [&](RecordTable& t) { return QList<qint64>(t.countRecordsWhere(routine), 0); } },
    };
    for (const auto& [name, run] : operations) {
        SCOPED_TRACE(name);
        RecordTable t;
        ASSERT_TRUE(t.open(dir.file("src")));
        t.gotoRecord(7);
        for (int round = 0; round < 2; ++round) { // the second time the table knows what the routine reads
            calls = 0;
            const QList<qint64> got = run(t);
            if (QLatin1String(name) == QLatin1String("count"))
                EXPECT_EQ(got.size(), expected.size());
            else
                EXPECT_EQ(got, expected);
            // All 40 records are judged exactly once in both rounds, and the bulk operation puts
            // the source back on record 7.
            EXPECT_EQ(calls, 40);
            EXPECT_TRUE(positioned);
            EXPECT_EQ(t.recordNumber(), 7);
        }
    }
    // A routine that counts in the same table while it judges gets its own record's fields afterwards.
    {
        RecordTable t;
        ASSERT_TRUE(t.open(dir.file("src")));
        // The routine runs a count of its own on the same table while it judges (the const_cast
        // reaches the non-const countRecordsWhere), then reads its fields again; they must still
        // be those of the record being judged. The multiples of 4 up to 40 give ten records.
        const RecordFilter nested = [&](const RecordTable& r) {
            const qint64 n = r.readField(1).integer();
            const int small = const_cast<RecordTable&>(r).countRecordsWhere(
                [](const RecordTable& o) { return o.readField(1).integer() <= 3; });
            return small == 3 && r.readField(1).integer() == n && r.readField(2).text() == QStringLiteral("r%1").arg(n)
                && n % 4 == 0;
        };
        ASSERT_TRUE(t.copyRecordsTo(dir.file("dst"), nested));
        EXPECT_EQ(numbers(dir.file("dst")), (QList<qint64> { 4, 8, 12, 16, 20, 24, 28, 32, 36, 40 }));
        EXPECT_EQ(t.countRecordsWhere(nested), 10);
    }
    // With a hint, only the records holding its text reach the routine.
    RecordTable t;
    ASSERT_TRUE(t.open(dir.file("src")));
    calls = 0;
    RecordFilter hinted = [&](const RecordTable& r) {
        ++calls;
        return r.readField(2).text().startsWith(QStringLiteral("r1")) && r.readField(1).integer() % 2 == 0;
    };
    // The hint is on field 2 with the text "r1"; of the names holding it, the routine keeps the
    // even numbers, 10 to 18.
    hinted.setContainsHint({ 2 }, QStringLiteral("r1"));
    ASSERT_TRUE(t.copyRecordsTo(dir.file("dst"), hinted));
    EXPECT_EQ(numbers(dir.file("dst")), (QList<qint64> { 10, 12, 14, 16, 18 }));
    EXPECT_EQ(calls, 11); // r1, r10 to r19
}

// Record 2 of the source is marked deleted first, so the copies show whether the mark travels
// along.
TEST(RecordTable, CopyIntoSeveralTablesTakesTheRecordsOnceForAll)
{
    ScopedDataDirectory dir;
    makeSample(dir.file("src"), 6);
    makeSample(dir.file("whole"), 2);
    makeSample(dir.file("names"), 2);
    RecordTable t;
    ASSERT_TRUE(t.open(dir.file("src")));
    ASSERT_TRUE(t.gotoRecord(2));
    ASSERT_TRUE(t.deleteRecords());

    // One target takes every field; the other takes name and n in that order and so needs no memo
    // file.
    const QList<RecordTable::CopyTarget> targets { { dir.file("whole"), {} },
        { dir.file("names"), { QStringLiteral("name"), QStringLiteral("n") } } };
    // The same records in both, by a condition run in SQL and by a routine; deleted marks go along.
    const RecordFilter inSql = RecordFilter::matching(RecordCondition::anyOf(
        { RecordCondition::fieldEquals(2, QStringLiteral("r2")), RecordCondition::fieldEquals(2, QStringLiteral("r5")),
            RecordCondition::fieldEquals(2, QStringLiteral("r6")) }));
    // The same choice as inSql written as a routine: n = 2 or n ≥ 5 picks records 2, 5 and 6.
    const RecordFilter routine(
        [](const RecordTable& r) { return r.readField(1).integer() == 2 || r.readField(1).integer() >= 5; });
    // Both filters must give the same two tables; the second run replaces what the first one
    // wrote.
    for (const RecordFilter& filter : { inSql, routine }) {
        ASSERT_TRUE(t.copyRecordsToTables(targets, filter)) << t.errorString().toStdString();
        EXPECT_EQ(numbers(dir.file("whole")), (QList<qint64> { 2, 5, 6 }));
        EXPECT_EQ(texts(dir.file("names"), 1), (QStringList { "r2", "r5", "r6" }));
        RecordTable whole, names;
        ASSERT_TRUE(whole.open(dir.file("whole")));
        ASSERT_TRUE(names.open(dir.file("names")));
        EXPECT_EQ(names.fieldCount(), 2);
        EXPECT_FALSE(QFileInfo::exists(dir.file("names.edt")));
        whole.lastRecord();
        EXPECT_EQ(whole.readField(3).text(), QStringLiteral("备注6"));
        EXPECT_EQ(whole.readField(4).bytes(), QByteArray(3, char(6)));
        // In both copies the first record, n = 2, carries its deleted mark and the next one does
        // not.
        for (RecordTable* copy : { &whole, &names }) {
            copy->firstRecord();
            EXPECT_TRUE(copy->isRecordDeleted());
            copy->skipRecords(1);
            EXPECT_FALSE(copy->isRecordDeleted());
        }
    }

    // A target that cannot be written replaces no table.
    EXPECT_FALSE(
        t.copyRecordsToTables({ { dir.file("whole"), {} }, { dir.file("names"), { QStringLiteral("nosuch") } } }));
    EXPECT_FALSE(t.copyRecordsToTables({ { dir.file("whole"), {} }, { dir.file("src"), {} } }));
    EXPECT_FALSE(t.copyRecordsToTables({ { dir.file("whole"), {} }, { dir.file("whole"), {} } }));
    EXPECT_EQ(numbers(dir.file("whole")).size(), 3);
    EXPECT_EQ(numbers(dir.file("names")).size(), 3);
    EXPECT_EQ(numbers(dir.file("src")).size(), 6);
}

// Sorting by a field writes a new table. The expected order puts the empty text first, ASCII
// before the Chinese names with "B" (0x42) ahead of "a" (0x61), then 李, 王, 张, 赵.
TEST(RecordTable, SortsByFieldAndByKey)
{
    ScopedDataDirectory dir;
    ASSERT_TRUE(RecordTable::createTable(dir.file("s"), textLayout()));
    RecordTable t;
    ASSERT_TRUE(t.open(dir.file("s")));
    // Texts sort by their GBK bytes: the common characters by pronunciation.
    const QStringList names { QStringLiteral("张三"), QStringLiteral("李四"), QStringLiteral("王五"),
        QStringLiteral("赵六"), QStringLiteral("B"), QStringLiteral("a"), QString() };
    for (int i = 0; i < names.size(); ++i)
        ASSERT_TRUE(t.addRecord({ Value(names[i]), Value(QString::number(i % 3)) }));
    ASSERT_TRUE(t.sortTableByField(dir.file("sorted"), QStringLiteral("a")));
    EXPECT_EQ(texts(dir.file("sorted"), 1),
        (QStringList { QString(), QStringLiteral("B"), QStringLiteral("a"), QStringLiteral("李四"),
            QStringLiteral("王五"), QStringLiteral("张三"), QStringLiteral("赵六") }));

    // Equal keys keep their table order; false sorts ascending, true descending.
    const SortKey byB = [](const RecordTable& r) { return Value::number(r.readField(2).text().toDouble()); };
    // Ascending with ties kept in table order: the zeros 张三, 赵六, empty; the ones 李四, B; the twos
    // 王五, a.
    ASSERT_TRUE(t.sortTableByKey(dir.file("sorted"), byB, false));
    EXPECT_EQ(texts(dir.file("sorted"), 1),
        (QStringList { QStringLiteral("张三"), QStringLiteral("赵六"), QString(), QStringLiteral("李四"),
            QStringLiteral("B"), QStringLiteral("王五"), QStringLiteral("a") }));
    ASSERT_TRUE(t.sortTableByKey(dir.file("sorted"), byB, true));
    EXPECT_EQ(texts(dir.file("sorted"), 2).first(), QStringLiteral("2"));
    EXPECT_EQ(texts(dir.file("sorted"), 2).last(), QStringLiteral("0"));
    // Sorting by an unknown field fails.
    EXPECT_FALSE(t.sortTableByField(dir.file("sorted"), QStringLiteral("c")));
}

// appendRecordsFrom matches fields by name: b's name and n land in a's, b's extra field has no
// place and is dropped, and a's memo stays blank.
TEST(RecordTable, AppendMatchesFieldsByNameAndIsAllOrNothing)
{
    ScopedDataDirectory dir;
    makeSample(dir.file("a"), 2);
    FieldDefinitions other = { { QStringLiteral("name"), FieldType::Text, 30 },
        { QStringLiteral("extra"), FieldType::Text, 5 }, { QStringLiteral("n"), FieldType::Integer, 0 } };
    ASSERT_TRUE(RecordTable::createTable(dir.file("b"), other));
    RecordTable b;
    ASSERT_TRUE(b.open(dir.file("b")));
    ASSERT_TRUE(b.addRecord({ Value(QStringLiteral("x")), Value(QStringLiteral("e")), Value::integer(7) }));

    RecordTable a;
    ASSERT_TRUE(a.open(dir.file("a")));
    ASSERT_TRUE(a.appendRecordsFrom(b));
    EXPECT_EQ(a.recordCount(), 3);
    a.lastRecord();
    EXPECT_EQ(a.readField(1).integer(), 7);
    EXPECT_EQ(a.readField(2).text(), QStringLiteral("x"));
    EXPECT_EQ(a.readField(3).text(), QString());

    // One text too long for the target field refuses the whole append.
    ASSERT_TRUE(b.addRecord({ Value(QStringLiteral("这个名字太长了放不下")), Value(), Value::integer(8) }));
    EXPECT_FALSE(a.appendRecordsFrom(b));
    EXPECT_FALSE(a.errorString().isEmpty());
    EXPECT_EQ(a.recordCount(), 3);
    a.close();
    EXPECT_EQ(numbers(dir.file("a")), (QList<qint64> { 1, 2, 7 }));
}

TEST(RecordTable, AppendByKeyTakesEachNewKeyOnceAndCountsWhatItLeavesOut)
{
    // Inside SQLite, and record by record (inside a transaction of the caller).
    for (const bool inTransaction : { false, true }) {
        ScopedDataDirectory dir;
        const FieldDefinitions layout { { QStringLiteral("key"), FieldType::Text, 10 },
            { QStringLiteral("n"), FieldType::Integer, 0 }, { QStringLiteral("note"), FieldType::Memo, 0 } };
        ASSERT_TRUE(RecordTable::createTable(dir.file("t"), layout));
        ASSERT_TRUE(RecordTable::createTable(dir.file("s"), layout));
        RecordTable t, s;
        ASSERT_TRUE(t.open(dir.file("t")));
        ASSERT_TRUE(s.open(dir.file("s")));
        ASSERT_TRUE(t.addRecord({ Value(QStringLiteral("a")), Value::integer(0) }));
        // Source keys in order: b, empty, a, blank, b, c, ideographic space, B, then a record
        // whose key is never written. Appended: the first b, c and B (keys compare with case),
        // with their memos 备1, 备6 and 备8. Left out: four blank keys (empty, blank, ideographic
        // space, never written) and two keys already stored (a, held by t, and the second b).
        const QStringList keys { "b", "", "a", " ", "b", "c", "\u3000", "B" };
        for (int i = 0; i < keys.size(); ++i)
            ASSERT_TRUE(
                s.addRecord({ Value(keys[i]), Value::integer(i + 1), Value::memo(QStringLiteral("备%1").arg(i + 1)) }));
        ASSERT_TRUE(s.addRecord({ Value(), Value::integer(9) })); // never written: blank too
        if (inTransaction) {
            ASSERT_TRUE(t.beginTransaction());
        }
        RecordTable::AppendCounts counts;
        ASSERT_TRUE(t.appendRecordsFrom(s, QStringLiteral("key"), &counts)) << t.errorString().toStdString();
        if (inTransaction) {
            ASSERT_TRUE(t.commitTransaction());
        }
        EXPECT_EQ(counts.appended, 3) << inTransaction;
        EXPECT_EQ(counts.blankKeys, 4) << inTransaction;
        EXPECT_EQ(counts.storedKeys, 2) << inTransaction;
        EXPECT_EQ(texts(dir.file("t"), 1), (QStringList { "a", "b", "c", "B" })) << inTransaction;
        EXPECT_EQ(texts(dir.file("t"), 3), (QStringList { "", "备1", "备6", "备8" })) << inTransaction;
        // The table knows its new records without reading them again.
        EXPECT_EQ(t.recordCount(), 4);
        ASSERT_TRUE(t.gotoRecord(4));
        EXPECT_EQ(t.readField(1).text(), QStringLiteral("B"));
        EXPECT_FALSE(t.appendRecordsFrom(s, QStringLiteral("n"), &counts)); // no text field
    }
}

TEST(RecordTable, AppendCarriesEveryFieldAndMarkAfterTheLastRecord)
{
    ScopedDataDirectory dir;
    makeSample(dir.file("a"), 4);
    makeSample(dir.file("b"), 6);
    RecordTable a, b;
    ASSERT_TRUE(a.open(dir.file("a")));
    ASSERT_TRUE(b.open(dir.file("b")));
    // Gaps in both tables' record ids, a deleted mark and a blank record in the source.
    for (RecordTable* t : { &a, &b }) {
        ASSERT_TRUE(t->gotoRecord(2));
        ASSERT_TRUE(t->deleteRecords());
        ASSERT_TRUE(t->purgeDeletedRecords());
    }
    ASSERT_TRUE(a.lastRecord());
    ASSERT_TRUE(a.deleteRecords());
    ASSERT_TRUE(a.purgeDeletedRecords());
    ASSERT_TRUE(b.gotoRecord(3));
    ASSERT_TRUE(b.deleteRecords());
    ASSERT_TRUE(b.addRecord());
    ASSERT_TRUE(a.gotoRecord(2));

    // Before the append a holds n 1 and 3 (record 2 and then the last one purged), and b holds 1,
    // 3, 4, 5, 6 with n = 4 marked deleted, plus a blank record. The append puts b's six after a's
    // two: 1, 3, 1, 3, 4, 5, 6, 0, the blank record's n reading as 0.
    ASSERT_TRUE(a.appendRecordsFrom(b)) << a.errorString().toStdString();
    EXPECT_EQ(a.recordNumber(), 2); // the position stays
    EXPECT_EQ(numbers(dir.file("a")), (QList<qint64> { 1, 3, 1, 3, 4, 5, 6, 0 }));
    ASSERT_TRUE(a.gotoRecord(4));
    EXPECT_EQ(a.readField(2).text(), QStringLiteral("r3"));
    EXPECT_EQ(a.readField(3).text(), QStringLiteral("备注3"));
    EXPECT_EQ(a.readField(4).bytes(), QByteArray(3, char(3)));
    EXPECT_FALSE(a.isRecordDeleted());
    ASSERT_TRUE(a.gotoRecord(5));
    // Record 5 of a is b's n = 4; its deleted mark came along with its memo.
    EXPECT_TRUE(a.isRecordDeleted());
    EXPECT_EQ(a.readField(3).text(), QStringLiteral("备注4"));
    ASSERT_TRUE(a.lastRecord());
    EXPECT_EQ(a.readField(3).text(), QString());
    EXPECT_EQ(a.readField(4).bytes(), QByteArray());
    // New records go after the appended ones.
    ASSERT_TRUE(a.addRecord({ Value::integer(99) }));
    EXPECT_EQ(numbers(dir.file("a")).last(), 99);
    a.close();
    b.close();

    // A source whose text field holds bytes (written by another program) is refused whole, naming the record.
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(dir.file("b.edb")).constData(), &db), SQLITE_OK);
        // After the purge and the blank record b's ids are 1, 3, 4, 5, 6, 7, so rid 4 is the third
        // record, and the error names it by that record number.
        ASSERT_EQ(
            sqlite3_exec(db, "UPDATE records SET f2 = x'00ff' WHERE rid = 4", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    ASSERT_TRUE(a.open(dir.file("a")));
    ASSERT_TRUE(b.open(dir.file("b")));
    EXPECT_FALSE(a.appendRecordsFrom(b));
    EXPECT_TRUE(a.errorString().contains(QStringLiteral("第 3 条记录"))) << a.errorString().toStdString();
    // The refused append changed nothing: a holds its eight records plus the one with n = 99.
    EXPECT_EQ(a.recordCount(), 9);
}

// Each file set must fail on open with an error: no files at all, a record file without the memo
// file its layout needs, a record file cut to 600 bytes, 4096 bytes of 'z', an empty file, an
// SQLite file holding another table, and a memo file of zeros. A table that failed to open is not
// open, reads null and takes no record.
TEST(RecordTable, DamagedAndForeignFilesFailClearly)
{
    ScopedDataDirectory dir;
    makeSample(dir.file("good"), 50);
    QFile::copy(dir.file("good.edb"), dir.file("noedt.edb"));
    QFile::copy(dir.file("good.edb"), dir.file("trunc.edb"));
    QFile::copy(dir.file("good.edt"), dir.file("trunc.edt"));
    QFile::resize(dir.file("trunc.edb"), 600);
    writeFile(dir.file("foreign.edb"), QByteArray(4096, 'z'));
    writeFile(dir.file("empty.edb"), QByteArray());
    // An SQLite file that is not one of our tables.
    {
        sqlite3* db = nullptr;
        sqlite3_open(dir.file("other.edb").toUtf8().constData(), &db);
        sqlite3_exec(db, "CREATE TABLE x(y); INSERT INTO x VALUES(1);", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    // Memo file exchanged for another table's.
    QFile::copy(dir.file("good.edb"), dir.file("swapped.edb"));
    writeFile(dir.file("swapped.edt"), QByteArray(2048, '\0'));

    for (const char* name : { "missing", "noedt", "trunc", "foreign", "empty", "other", "swapped" }) {
        RecordTable t;
        EXPECT_FALSE(t.open(dir.file(QString::fromLatin1(name)))) << name;
        EXPECT_FALSE(t.errorString().isEmpty()) << name;
        EXPECT_FALSE(t.isOpen());
        EXPECT_TRUE(t.readField(1).isNull());
        EXPECT_FALSE(t.addRecord());
    }
}

// A value of another SQLite type in a text column reads as bytes rather than as a text, so a
// caller can tell the field is not what its layout says.
TEST(RecordTable, ForeignValuesReadWithTheirOwnType)
{
    ScopedDataDirectory dir;
    makeSample(dir.file("t"), 1);
    // Another writer put bytes where a text belongs: the reader sees bytes and can report the table.
    sqlite3* db = nullptr;
    sqlite3_open(dir.file("t.edb").toUtf8().constData(), &db);
    sqlite3_exec(db, "UPDATE records SET f2 = x'0102'", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    RecordTable t;
    ASSERT_TRUE(t.open(dir.file("t")));
    t.firstRecord();
    EXPECT_TRUE(t.readField(2).isBytes());
    EXPECT_FALSE(t.readField(2).isText());
}

// The password given at creation, "927415", is the one every later open needs.
TEST(RecordTable, PasswordProtectsTheWholeTable)
{
    ScopedDataDirectory dir;
    QString error;
    ASSERT_TRUE(RecordTable::createTable(dir.file("qh"), textLayout(), &error, QStringLiteral("927415")))
        << error.toStdString();
    {
        RecordTable t;
        ASSERT_TRUE(t.open(dir.file("qh"), QStringLiteral("927415")));
        ASSERT_TRUE(t.addRecord({ Value(QStringLiteral("北京市")), Value(QStringLiteral("100000")) }));
    }
    QFile f(dir.file("qh.edb"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray raw = f.readAll();
    // Neither the stored values nor the text "SQLite" that begins a plain SQLite file show in the
    // raw bytes.
    EXPECT_FALSE(raw.contains("100000"));
    EXPECT_FALSE(raw.contains("SQLite"));
    EXPECT_FALSE(raw.contains(QStringLiteral("北京市").toUtf8()));

    RecordTable t;
    // Opening without a password and with a wrong one both fail.
    EXPECT_FALSE(t.open(dir.file("qh")));
    EXPECT_FALSE(t.open(dir.file("qh"), QStringLiteral("927416")));
    ASSERT_TRUE(t.open(dir.file("qh"), QStringLiteral("927415")));
    t.firstRecord();
    EXPECT_EQ(t.readField(2).text(), QStringLiteral("100000"));
    // A copy of a password table is an ordinary working table.
    ASSERT_TRUE(t.copyRecordsTo(dir.file("qhcx"), RecordFilter::fieldEquals(1, QStringLiteral("北京市"))));
    // texts opens the copy without any password.
    EXPECT_EQ(texts(dir.file("qhcx"), 2), QStringList { QStringLiteral("100000") });
    // createTable with the password "p" and the sample layout is refused.
    EXPECT_FALSE(RecordTable::createTable(dir.file("x"), sampleLayout(), &error, QStringLiteral("p")));
}

// A refused write inside a transaction leaves the transaction running; the rollback takes back
// both records added, and closing during a transaction takes back its records too.
TEST(RecordTable, TransactionsLandWholeOrNotAtAll)
{
    ScopedDataDirectory dir;
    makeSample(dir.file("t"), 2);
    RecordTable t;
    ASSERT_TRUE(t.open(dir.file("t")));
    ASSERT_TRUE(t.beginTransaction());
    ASSERT_TRUE(t.addRecord({ Value::integer(3) }));
    EXPECT_FALSE(t.addRecord({ Value::integer(4), Value(QString(20, QLatin1Char('x'))) })); // too long
    ASSERT_TRUE(t.addRecord({ Value::integer(5) })); // the refused write did not end the transaction
    EXPECT_EQ(t.recordCount(), 4);
    t.rollbackTransaction();
    EXPECT_EQ(t.recordCount(), 2);
    EXPECT_EQ(numbers(dir.file("t")), (QList<qint64> { 1, 2 }));

    ASSERT_TRUE(t.beginTransaction());
    ASSERT_TRUE(t.addRecord({ Value::integer(3) }));
    ASSERT_TRUE(t.commitTransaction());
    EXPECT_EQ(numbers(dir.file("t")), (QList<qint64> { 1, 2, 3 }));

    // Closing in the middle undoes the transaction.
    ASSERT_TRUE(t.beginTransaction());
    ASSERT_TRUE(t.addRecord({ Value::integer(9) }));
    t.close();
    EXPECT_EQ(numbers(dir.file("t")), (QList<qint64> { 1, 2, 3 }));
}

// Two RecordTable objects on the same files: each sees the other's new record and field writes
// without opening again.
TEST(RecordTable, TwoOpenersSeeEachOthersWrites)
{
    ScopedDataDirectory dir;
    makeSample(dir.file("t"), 2);
    RecordTable a, b;
    ASSERT_TRUE(a.open(dir.file("t")));
    ASSERT_TRUE(b.open(dir.file("t")));
    ASSERT_TRUE(a.addRecord({ Value::integer(3) }));
    EXPECT_EQ(b.recordCount(), 3);
    b.gotoRecord(1);
    ASSERT_TRUE(a.gotoRecord(1));
    ASSERT_TRUE(a.writeField(2, Value(QStringLiteral("new"))));
    EXPECT_EQ(b.readField(2).text(), QStringLiteral("new"));
    // The table replaced under an open reader: the reader follows the new layout and records.
    ASSERT_TRUE(RecordTable::createTable(dir.file("u"), textLayout()));
    RecordTable u;
    ASSERT_TRUE(u.open(dir.file("u")));
    ASSERT_TRUE(u.addRecord({ Value(QStringLiteral("only")) }));
    // The copy replaces t's files while b is still open on them.
    ASSERT_TRUE(u.copyRecordsTo(dir.file("t")));
    EXPECT_EQ(b.recordCount(), 1);
    EXPECT_EQ(b.fieldName(1), QStringLiteral("a"));
}

// A table that another program put into the WAL mode is opened back in the engine's journal mode, and its
// writes land in the file itself.
TEST(RecordTable, ATableInTheWalModeOpensInTheRollbackJournalMode)
{
    ScopedDataDirectory dir;
    makeSample(dir.file("t"), 3);
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(dir.file("t.edb").toUtf8().constData(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    // The first 20 bytes of the SQLite header; bytes 18 and 19 are its file format write and read
    // versions, 2 for WAL and 1 for the rollback journal.
    const auto header = [&] {
        QFile f(dir.file("t.edb"));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.read(20);
    };
    ASSERT_EQ(header().at(18), 2);
    {
        RecordTable t;
        ASSERT_TRUE(t.open(dir.file("t"))) << t.errorString().toStdString();
        ASSERT_TRUE(t.addRecord({ Value::integer(4), Value(QStringLiteral("r4")) }));
    }
    EXPECT_EQ(header().at(18), 1);
    EXPECT_EQ(header().at(19), 1);
    // No WAL file is left beside the table once it has closed.
    EXPECT_FALSE(QFileInfo::exists(dir.file("t.edb-wal")));
    EXPECT_EQ(numbers(dir.file("t")), (QList<qint64> { 1, 2, 3, 4 }));
}

// Whether another program could start writing `file` now: the sqlite3 shell asks for the write lock at once,
// without waiting.
bool anotherProgramCanWrite(const QString& sqlite3Shell, const QString& file)
{
    QProcess shell;
    // BEGIN IMMEDIATE asks for the write lock; exit code 0 is taken to mean the lock was granted.
    shell.start(sqlite3Shell, { file, QStringLiteral("BEGIN IMMEDIATE;") });
    EXPECT_TRUE(shell.waitForFinished(30000));
    EXPECT_EQ(shell.exitStatus(), QProcess::NormalExit);
    return shell.exitCode() == 0;
}

// While one connection of this program writes a table, opening the table again or checking it for damage
// keeps the writer's locks: another program (版式台 shares the data directory) cannot write at the same time.
TEST(RecordTable, OpeningOrCheckingATableKeepsTheLocksOfItsWriter)
{
    const QString sqlite3Shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (sqlite3Shell.isEmpty())
        GTEST_SKIP() << "the sqlite3 shell is not installed";
    // Two ways of reading the table in this process while the writer holds it: another RecordTable
    // opening it, and damageOfTableFiles, which gives an empty text for an undamaged table. POSIX
    // record locks belong to the process, so closing any descriptor this process holds on the
    // files would give up the writer's locks.
    const std::pair<const char*, std::function<void(const QString&)>> readers[] = {
        { "open",
            [](const QString& path) {
                RecordTable again;
                EXPECT_TRUE(again.open(path)) << again.errorString().toStdString();
            } },
        { "damage check", [](const QString& path) { EXPECT_EQ(damageOfTableFiles(path), QString()); } },
    };
    for (const auto& [name, read] : readers) {
        SCOPED_TRACE(name);
        ScopedDataDirectory dir;
        makeSample(dir.file("t"), 3);
        RecordTable writer;
        ASSERT_TRUE(writer.open(dir.file("t")));
        ASSERT_TRUE(writer.beginTransaction());
        ASSERT_TRUE(
            writer.addRecord({ Value::integer(4), Value(QStringLiteral("r4")), Value::memo(QStringLiteral("备注")) }));
        // Checked before reading, so the later checks show a lock kept rather than one that was
        // never there.
        ASSERT_FALSE(anotherProgramCanWrite(sqlite3Shell, dir.file("t.edb")));
        read(dir.file("t"));
        EXPECT_FALSE(anotherProgramCanWrite(sqlite3Shell, dir.file("t.edb")));
        // The memo file is an SQLite file too and must stay locked as well.
        EXPECT_FALSE(anotherProgramCanWrite(sqlite3Shell, dir.file("t.edt")));
        ASSERT_TRUE(writer.commitTransaction());
        // After the commit the shell gets the lock, so the earlier refusals came from the writer.
        EXPECT_TRUE(anotherProgramCanWrite(sqlite3Shell, dir.file("t.edb")));
        EXPECT_EQ(numbers(dir.file("t")), (QList<qint64> { 1, 2, 3, 4 }));
    }
}

// A child process starts a bulk write and is killed in the middle of it; the tables must be whole.
class KilledWrite : public ::testing::TestWithParam<const char*>
{
};

// engine_child runs the bulk write named by the parameter from src into dst and must end by a
// crash, not by exiting. Afterwards dst must still be its old seven records, src all 5000 with
// their memos, and the two must take a full copy.
TEST_P(KilledWrite, LeavesThePreviousTableWhole)
{
    ScopedDataDirectory dir;
    const QString op = QString::fromLatin1(GetParam());
    makeSample(dir.file("src"), 5000);
    makeSample(dir.file("dst"), 7);
    QProcess child;
    child.start(testBinaryDirectory() + QStringLiteral("/engine_child"),
        { op, dir.file("src"), dir.file("dst"), QStringLiteral("3000") });
    ASSERT_TRUE(child.waitForFinished(60000));
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAllStandardError().toStdString();

    const QList<qint64> dst = numbers(dir.file("dst"));
    ASSERT_EQ(dst.size(), 7);
    EXPECT_EQ(dst.first(), 1);
    const QList<qint64> src = numbers(dir.file("src"));
    ASSERT_EQ(src.size(), 5000);
    RecordTable t;
    ASSERT_TRUE(t.open(dir.file("src")));
    t.gotoRecord(4321);
    EXPECT_EQ(t.readField(3).text(), QStringLiteral("备注4321"));
    // And the tables still take writes.
    ASSERT_TRUE(t.copyRecordsTo(dir.file("dst")));
    EXPECT_EQ(numbers(dir.file("dst")).size(), 5000);
}

INSTANTIATE_TEST_SUITE_P(
    Engine, KilledWrite, ::testing::Values("copy", "copytwo", "sort", "append", "purge", "removeall"));

// A bulk write into fresh files killed at each of its stages: before the new record file is in place the old
// table is whole (its memo file put back by the next opener), after it the new one.
struct StageCase
{
    // op names the helper's bulk write, stage the point of it where the helper is killed.
    const char* op;
    const char* stage;
    // The records dst must hold afterwards: 7 for the old table, the new table's count otherwise.
    int expectedRecords;
};

class KilledAtStage : public ::testing::TestWithParam<StageCase>
{
};

TEST_P(KilledAtStage, LeavesOneWholeTable)
{
    ScopedDataDirectory dir;
    const StageCase c = GetParam();
    makeSample(dir.file("src"), 5000);
    makeSample(dir.file("dst"), 7);
    QProcess child;
    child.start(testBinaryDirectory() + QStringLiteral("/engine_child"),
        { QString::fromLatin1(c.op), dir.file("src"), dir.file("dst"), QStringLiteral("0"),
            QString::fromLatin1(c.stage) });
    ASSERT_TRUE(child.waitForFinished(60000));
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAllStandardError().toStdString();

    RecordTable dst;
    ASSERT_TRUE(dst.open(dir.file("dst"))) << dst.errorString().toStdString();
    ASSERT_EQ(dst.recordCount(), c.expectedRecords);
    // Record and memo file belong together: the memo of each record is its own.
    for (int n : { 1, c.expectedRecords }) {
        if (n > c.expectedRecords)
            break;
        ASSERT_TRUE(dst.gotoRecord(n));
        const qint64 number = dst.readField(1).integer();
        EXPECT_EQ(dst.readField(2).text(), QStringLiteral("r%1").arg(number));
        EXPECT_EQ(dst.readField(3).text(), QStringLiteral("备注%1").arg(number));
    }
    dst.close();
    // The saved previous memo file must be gone once the table has been opened.
    EXPECT_FALSE(QFileInfo::exists(dir.file("dst.edt-previous")));
    RecordTable src;
    ASSERT_TRUE(src.open(dir.file("src")));
    EXPECT_EQ(src.recordCount(), 5000);
    ASSERT_TRUE(src.copyRecordsTo(dir.file("dst")));
    EXPECT_EQ(numbers(dir.file("dst")).size(), 5000);
}

// Stages before "placed" expect dst's old seven records; "placed" expects the new table: all 5000
// for whole copies and sorts, 0 for create, and the helper's own selections for the filtered
// copies.
INSTANTIATE_TEST_SUITE_P(Engine, KilledAtStage,
    ::testing::Values(StageCase { "copy", "written", 7 }, StageCase { "copy", "complete", 7 },
        StageCase { "copy", "memo", 7 }, StageCase { "copy", "placed", 5000 }, StageCase { "sort", "written", 7 },
        StageCase { "sort", "memo", 7 }, StageCase { "sort", "placed", 5000 }, StageCase { "copyfiltered", "memo", 7 },
        StageCase { "copyfiltered", "placed", 111 }, StageCase { "copyroutine", "memo", 7 },
        StageCase { "copyroutine", "placed", 3334 }, StageCase { "create", "memo", 7 },
        StageCase { "create", "placed", 0 }, StageCase { "copytwo", "written", 7 }, StageCase { "copytwo", "memo", 7 },
        StageCase { "copytwo", "placed", 5000 }));

namespace {

// Texts that stress the GB18030 order: letters and digits, GBK characters, characters outside GBK (four
// bytes), characters outside the BMP, blanks, prefixes of one another and the empty text.
QStringList orderingTexts()
{
    QStringList texts { QString(), QStringLiteral(" "), QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("ab"),
        QStringLiteral("a b"), QStringLiteral("Z"), QStringLiteral("0"), QStringLiteral("~"), QStringLiteral("张"),
        QStringLiteral("张三"), QStringLiteral("张三丰"), QStringLiteral("李四"), QStringLiteral("啊"),
        QStringLiteral("齄"), QStringLiteral("㐀"), QStringLiteral("é"), QStringLiteral("€"), QStringLiteral("·"),
        QStringLiteral("　"), QStringLiteral("ｱ"), QStringLiteral("\U00020000"), QStringLiteral("\U0001F600"),
        QStringLiteral("龥"), QStringLiteral("鿿"), QStringLiteral("\uE000"), QStringLiteral("\uFFFD") };
    // And mixtures of them, generated the same way every run.
    const QString pool = QStringLiteral("aZ0 张李王单行㐀é€·\U00020000啊齄");
    // Code points, so a character outside the BMP is one pool entry rather than two.
    const QList<uint> chars = pool.toUcs4();
    // A fixed seed for the linear congruential generator gives the same 300 texts every run; the
    // higher bits, after >> 16, pick a length of 0 to 4 and each character. A length of 0 adds the
    // empty text again.
    quint32 seed = 7;
    for (int i = 0; i < 300; ++i) {
        QString s;
        seed = seed * 1103515245 + 12345;
        const int length = int(seed >> 16) % 5;
        for (int k = 0; k < length; ++k) {
            seed = seed * 1103515245 + 12345;
            const char32_t c = chars[int(seed >> 16) % chars.size()];
            s += QString::fromUcs4(&c, 1);
        }
        texts << s;
    }
    return texts;
}

} // namespace

// The sort by field and the sort by a key routine must give the same order, on a text field, a
// memo field holding the texts in reverse order, and an integer field with many ties.
TEST(RecordTable, SortInsideSqliteAgreesWithTheSortByKey)
{
    ScopedDataDirectory dir;
    const FieldDefinitions layout { { QStringLiteral("t"), FieldType::Text, 40 },
        { QStringLiteral("m"), FieldType::Memo, 0 }, { QStringLiteral("n"), FieldType::Integer, 0 } };
    ASSERT_TRUE(RecordTable::createTable(dir.file("s"), layout));
    RecordTable t;
    ASSERT_TRUE(t.open(dir.file("s")));
    ASSERT_TRUE(t.beginTransaction());
    const QStringList samples = orderingTexts();
    for (int i = 0; i < samples.size(); ++i)
        ASSERT_TRUE(
            t.addRecord({ Value(samples[i]), Value::memo(samples[samples.size() - 1 - i]), Value::integer(i % 7) }));
    ASSERT_TRUE(t.addRecord()); // a blank record: its fields read as the blank values
    ASSERT_TRUE(t.commitTransaction());
    for (const char* field : { "t", "m", "n" }) {
        const QString name = QString::fromLatin1(field);
        const int p = t.fieldPosition(name);
        ASSERT_TRUE(t.sortTableByField(dir.file("bysql"), name)) << t.errorString().toStdString();
        ASSERT_TRUE(t.sortTableByKey(dir.file("bykey"), [p](const RecordTable& r) { return r.readField(p); }));
        // The order of the whole records, ties included (equal keys keep their table order).
        for (int q = 1; q <= 3; ++q)
            EXPECT_EQ(texts(dir.file("bysql"), q), texts(dir.file("bykey"), q)) << field << " " << q;
    }
}

// compareGb18030 takes UTF-8 and must agree in sign with comparing the GB18030 encodings byte by
// byte; every text is set against each of the first 60.
TEST(RecordTable, CollationComparesAsTheGb18030Bytes)
{
    const QStringList texts = orderingTexts();
    for (const QString& a : texts)
        for (const QString& b : texts.mid(0, 60)) {
            const QByteArray ga = gb18030::encode(a), gb = gb18030::encode(b);
            // Only the sign of a comparison counts, so both sides are brought to -1, 0 or 1.
            const int expected = ga < gb ? -1 : (gb < ga ? 1 : 0);
            const int got = sqlfunctions::compareGb18030(a.toUtf8(), b.toUtf8());
            ASSERT_EQ((got > 0) - (got < 0), expected) << a.toStdString() << " / " << b.toStdString();
        }
}

// Walks every BMP code point from 0x20 up, skipping the surrogate range, which holds no characters
// of its own; each one follows "a". Both the length and the order against the previous code point
// must match the codec.
TEST(RecordTable, EveryCharacterOfTheBmpComparesAndCountsAsItsGb18030Bytes)
{
    // The collation's table of the whole plane, against the codec character by character.
    QByteArray previous;
    QString previousText;
    for (char32_t c = 0x20; c < 0x10000; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        const QString text = QStringLiteral("a") + QChar(char16_t(c));
        const QByteArray bytes = gb18030::encode(text);
        ASSERT_EQ(sqlfunctions::gb18030Length(text.toUtf8()), bytes.size()) << int(c);
        if (!previous.isEmpty()) {
            const int expected = previous < bytes ? -1 : (bytes < previous ? 1 : 0);
            const int got = sqlfunctions::compareGb18030(previousText.toUtf8(), text.toUtf8());
            ASSERT_EQ((got > 0) - (got < 0), expected) << int(c);
        }
        previous = bytes;
        previousText = text;
    }
}

// E.g. "张三" counts 4 bytes, and "㐀", outside GBK, counts 4 on its own.
TEST(RecordTable, LengthInSqlCountsGb18030Bytes)
{
    for (const QString& text : orderingTexts())
        ASSERT_EQ(sqlfunctions::gb18030Length(text.toUtf8()), gb18030::byteLength(text)) << text.toStdString();
}

// storedDateTime, used inside SQL, must accept exactly the forms datetime::toDateTime accepts and
// give the same value; the list mixes valid forms, impossible dates and times, stray characters,
// blanks and full-width digits.
TEST(RecordTable, StoredDatesReadInSqlAsToDateTimeReadsThem)
{
    const char* forms[] = { "2006-05-03", "2006-5-3", "2006/05/03", "2006.5.3", "2006年5月3日", "20060503",
        "2006-05-03 08:30:00", "2006-05-03 8:30", "2006-05-03 24:00:00", "2006-02-29", "2004-02-29", "0099-01-01",
        "0100-01-01", "9999-12-31", "2006-13-01", "2006-05-03x", " 2006-05-03 ", "", "abc", "２００６-05-03",
        "2006-05-03 08:30:60", "1899-12-30", "1899-12-29 18:00:00" };
    for (const char* form : forms) {
        const QString text = QString::fromUtf8(form);
        const std::optional<double> expected = datetime::toDateTime(text);
        const std::optional<double> got = sqlfunctions::storedDateTime(text.toUtf8());
        ASSERT_EQ(got.has_value(), expected.has_value()) << form;
        if (expected) {
            EXPECT_EQ(*got, *expected) << form;
        }
    }
}

// For each condition the answer computed in SQL through RecordFilter::matching must equal that of
// a routine calling test(), both in the count and in the records a copy takes.
TEST(RecordTable, ConditionsRunInSqlAnswerAsTheirRoutines)
{
    ScopedDataDirectory dir;
    const FieldDefinitions layout { { QStringLiteral("name"), FieldType::Text, 20 },
        { QStringLiteral("sex"), FieldType::Text, 4 }, { QStringLiteral("born"), FieldType::Text, 20 },
        { QStringLiteral("note"), FieldType::Memo, 0 }, { QStringLiteral("n"), FieldType::Integer, 0 } };
    ASSERT_TRUE(RecordTable::createTable(dir.file("c"), layout));
    RecordTable t;
    ASSERT_TRUE(t.open(dir.file("c")));
    // The rows vary how dates are written and hold a sex with a trailing blank, an empty sex, ab
    // in both cases, an empty memo, a blank record and a character outside the BMP.
    const QList<QList<Value>> rows {
        { Value("张三"), Value("男"), Value("1980-05-03"), Value::memo("喜欢读书"), Value::integer(1) },
        { Value("李四"), Value("女"), Value("1980-5-3"), Value::memo("Reads"), Value::integer(2) },
        { Value("王五"), Value("女 "), Value("1975年1月1日"), Value::memo(""), Value::integer(3) },
        { Value("ab"), Value("男"), Value("1985-01-01 08:00:00"), Value::memo("AB"), Value::integer(4) },
        { Value("AB"), Value(""), Value("不详"), Value::memo("ab"), Value::integer(5) },
        {}, // blank: every text reads as the empty text
        { Value("赵六"), Value("女"), Value("1979-12-31"), Value::memo("读书\U00020000"), Value::integer(7) },
    };
    for (const auto& row : rows)
        ASSERT_TRUE(t.addRecord(row));
    using C = RecordCondition;
    const double from = datetime::fromDate(1976, 1, 1), to = datetime::fromDate(1985, 1, 1);
    const C conditions[] = {
        C::fieldEquals(2, QStringLiteral("女")),
        C::fieldEquals(QStringLiteral("sex"), QString()),
        C::fieldEquals(QStringLiteral("nosuch"), QStringLiteral("x")),
        C::anyFieldContains({ 1, 4 }, QStringLiteral("ab")),
        C::anyFieldContains({ 1, 4 }, QStringLiteral("读书")),
        C::anyFieldContains({ 1, 4 }, QString()),
        C::anyFieldContains({ 4 }, QStringLiteral("\U00020000")),
        C::dateBetween(3, from, to),
        C::dateBetween(QStringLiteral("born"), to, from),
        C::allOf({ C::fieldEquals(2, QStringLiteral("女")), C::dateBetween(3, from, to) }),
        C::anyOf({ C::fieldEquals(2, QStringLiteral("男")), C::fieldEquals(1, QStringLiteral("AB")),
            C::dateBetween(3, datetime::fromDate(1975, 1, 1), datetime::fromDate(1975, 1, 1)) }),
        C::anyOf({}),
        C::allOf({}),
    };
    for (int i = 0; i < int(std::size(conditions)); ++i) {
        const C& c = conditions[i];
        const RecordFilter routine = [c](const RecordTable& r) { return c.test(r); };
        const int expected = t.countRecordsWhere(routine);
        EXPECT_EQ(t.countRecordsWhere(RecordFilter::matching(c)), expected) << i;
        ASSERT_TRUE(t.copyRecordsTo(dir.file("bysql"), RecordFilter::matching(c), { QStringLiteral("n") }));
        ASSERT_TRUE(t.copyRecordsTo(dir.file("byroutine"), routine, { QStringLiteral("n") }));
        EXPECT_EQ(numbers(dir.file("bysql")), numbers(dir.file("byroutine"))) << i;
        EXPECT_EQ(numbers(dir.file("bysql")).size(), expected) << i;
    }
    // Containment compares with case, so only the "ab" of record 4's name and of record 5's note
    // match. Between 1976-01-01 and 1985-01-01 fall 1980-05-03, 1980-5-3 and 1979-12-31;
    // 1985-01-01 08:00 lies past the end and 不详 is no date.
    EXPECT_EQ(t.countRecordsWhere(RecordFilter::matching(C::anyFieldContains({ 1, 4 }, QStringLiteral("ab")))), 2);
    EXPECT_EQ(t.countRecordsWhere(RecordFilter::matching(C::dateBetween(3, from, to))), 3);
}

// The filter carries both a routine and the same condition in SQL form; bytesSeen counts the
// records whose name the routine read as bytes, which shows whether the routine or SQL decided.
TEST(RecordTable, AFieldHoldingForeignValuesLeavesTheConditionToTheRoutine)
{
    ScopedDataDirectory dir;
    makeSample(dir.file("t"), 4);
    int bytesSeen = 0;
    RecordFilter filter = [&bytesSeen](const RecordTable& r) {
        bytesSeen += r.readField(2).isBytes() ? 1 : 0;
        return r.readField(2).text() == QStringLiteral("r3");
    };
    filter.setCondition(RecordCondition::fieldEquals(2, QStringLiteral("r3")));
    // Open while another program writes: the table known to hold texts only is checked again.
    RecordTable before;
    ASSERT_TRUE(before.open(dir.file("t")));
    // No record holds bytes yet, so the 0 only shows the count is right, not which path ran.
    EXPECT_EQ(before.countRecordsWhere(filter), 1);
    EXPECT_EQ(bytesSeen, 0);
    sqlite3* db = nullptr;
    sqlite3_open(dir.file("t.edb").toUtf8().constData(), &db);
    // Another program writes bytes into record 2's name while before stays open.
    sqlite3_exec(db, "UPDATE records SET f2 = x'7232' WHERE rid = 2", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    EXPECT_EQ(before.countRecordsWhere(filter), 1);
    // The routine met the bytes, so the condition was left to it; the count stays 1 since only r3
    // matches.
    EXPECT_EQ(bytesSeen, 1);
    // This engine's writes after the foreign one do not make the table count as clean again.
    ASSERT_TRUE(before.addRecord({ Value::integer(5), Value(QStringLiteral("r5")) }));
    before.close();
    bytesSeen = 0;
    RecordTable t;
    ASSERT_TRUE(t.open(dir.file("t")));
    EXPECT_EQ(t.countRecordsWhere(filter), 1);
    EXPECT_EQ(bytesSeen, 1); // the routine met the damaged record and could report it
}

namespace {

// Whether the file's mark that its text fields hold texts only is valid: the mark equals the change
// counter in the file's header.
bool markValid(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = f.read(100);
    f.close();
    // Bytes 24 to 27 of the SQLite header hold its file change counter, big-endian.
    const quint32 counter = quint32(quint8(header[24])) << 24 | quint32(quint8(header[25])) << 16
        | quint32(quint8(header[26])) << 8 | quint32(quint8(header[27]));
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT v FROM meta WHERE k = 'texts'", -1, &s, nullptr);
    // A missing row or a different number makes the mark invalid; the meta table holds the counter
    // as decimal text.
    const bool valid = sqlite3_step(s) == SQLITE_ROW
        && QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))) == QByteArray::number(counter);
    sqlite3_finalize(s);
    sqlite3_close(db);
    return valid;
}

} // namespace

// Each write runs on a freshly opened t, so their effects pile up in the same table; after each
// one both files must carry a valid mark.
TEST(RecordTable, EveryWriteOfTheEngineLeavesBothFilesMarkedAsHoldingTextsOnly)
{
    ScopedDataDirectory dir;
    makeSample(dir.file("t"), 6);
    makeSample(dir.file("other"), 3);
    RecordTable other;
    ASSERT_TRUE(other.open(dir.file("other")));
    const QString one = QStringLiteral("r1");
    const std::pair<const char*, std::function<bool(RecordTable&)>> writes[] = {
        { "add",
            [](RecordTable& t) {
                return t.addRecord({ Value::integer(7), Value(QStringLiteral("r7")) });
            } },
        { "transaction",
            [](RecordTable& t) {
                return t.beginTransaction() && t.addRecord() && t.addRecord({ Value::integer(9) })
                    && t.commitTransaction();
            } },
        { "text field", [](RecordTable& t) { return t.gotoRecord(2) && t.writeField(2, Value(QStringLiteral("x"))); } },
        { "memo field",
            [](RecordTable& t) { return t.gotoRecord(2) && t.writeField(3, Value::memo(QStringLiteral("备"))); } },
        { "update",
            [](RecordTable& t) {
                return t.gotoRecord(3) && t.updateRecord({ Value::integer(3), Value(QStringLiteral("u")) });
            } },
        { "set where",
            [&](RecordTable& t) {
                return t.setFieldWhere(
                    RecordFilter::fieldEquals(2, one), QStringLiteral("note"), Value::memo(QStringLiteral("n")));
            } },
        { "delete and purge",
            [](RecordTable& t) { return t.gotoRecord(1) && t.deleteRecords() && t.purgeDeletedRecords(); } },
        { "append", [&](RecordTable& t) { return t.appendRecordsFrom(other); } },
        { "remove all", [](RecordTable& t) { return t.removeAllRecords() && t.addRecord({ Value::integer(1) }); } },
    };
    for (const auto& [what, write] : writes) {
        RecordTable t;
        ASSERT_TRUE(t.open(dir.file("t")));
        ASSERT_TRUE(write(t)) << what << ": " << t.errorString().toStdString();
        EXPECT_TRUE(markValid(dir.file("t.edb"))) << what;
        EXPECT_TRUE(markValid(dir.file("t.edt"))) << what;
    }
    // New tables: a whole copy, a chosen one, a sort.
    RecordTable t;
    ASSERT_TRUE(t.open(dir.file("t")));
    ASSERT_TRUE(t.copyRecordsTo(dir.file("whole")));
    ASSERT_TRUE(t.copyRecordsTo(dir.file("chosen"), RecordFilter::fieldEquals(2, one), { QStringLiteral("note") }));
    ASSERT_TRUE(t.sortTableByField(dir.file("sorted"), QStringLiteral("name")));
    for (const char* table : { "whole", "chosen", "sorted" }) {
        EXPECT_TRUE(markValid(dir.file(table) + QStringLiteral(".edb"))) << table;
        EXPECT_TRUE(markValid(dir.file(table) + QStringLiteral(".edt"))) << table;
    }
    // Another program's write makes the mark invalid.
    sqlite3* db = nullptr;
    sqlite3_open(dir.file("whole.edb").toUtf8().constData(), &db);
    sqlite3_exec(db, "UPDATE records SET f2 = 'r' WHERE rid = 1", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    // The foreign update moves the change counter without touching the mark.
    EXPECT_FALSE(markValid(dir.file("whole.edb")));
}

// The ids kept as their largest and their gaps answer as the list of them does.
TEST(RecordIds, GapsAnswerAsTheListOfIds)
{
    // A fixed seed gives the same 200 rounds every run. Each list holds the ids 1 to largest, each
    // kept with a chance of 1 in keepOneIn and the largest always, so the list ends at largest, or
    // is empty when largest is 0.
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        QVector<qint64> listed;
        const int largest = int(random() % 60);
        const int keepOneIn = 1 + int(random() % 4);
        for (qint64 id = 1; id <= largest; ++id)
            if (random() % keepOneIn == 0 || id == largest)
                listed << id;
        RecordIds ids;
        ids.setListed(listed);
        ASSERT_TRUE(ids.isCompact());
        // Compares ids with the list: every index, lowerBound against std::lower_bound, and
        // indexOf, which gives -1 for an absent id; ids up to two past the last are probed.
        const auto same = [&](const char* after) {
            ASSERT_EQ(ids.size(), listed.size()) << after;
            for (int i = 0; i < listed.size(); ++i)
                ASSERT_EQ(ids[i], listed[i]) << after << " index " << i;
            for (qint64 id = 0; id <= (listed.isEmpty() ? 0 : listed.last()) + 2; ++id) {
                const int expected = int(std::lower_bound(listed.cbegin(), listed.cend(), id) - listed.cbegin());
                ASSERT_EQ(ids.lowerBound(id), expected) << after << " id " << id;
                ASSERT_EQ(ids.indexOf(id), listed.contains(id) ? expected : -1) << after << " id " << id;
            }
        };
        same("set");
        // A new id one to three past the last, leaving a gap of up to two, then a run of three ids
        // right after it.
        const qint64 next = (listed.isEmpty() ? 0 : listed.last()) + 1 + qint64(random() % 3);
        ids.append(next);
        listed << next;
        same("append");
        ids.appendRun(next + 1, 3);
        listed << next + 1 << next + 2 << next + 3;
        same("run");
    }
}

// A table opens without reading its records while its ids are 1..n; whatever leaves a gap in them (a purge,
// another program's delete, also one under an open table that then writes) still numbers the records in order.
TEST(RecordTable, RecordNumbersStayInOrderWhateverLeftGapsInTheIds)
{
    // Deletes straight through sqlite3, as another program would, while the RecordTable stays
    // open.
    const auto deleteElsewhere = [](const QString& file, const char* sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.toUtf8().constData(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    };
    struct Case
    {
        const char* what;
        std::function<void(RecordTable& t, const QString& edb)> change;
        // The n values left, in record order, after the change.
        QList<qint64> left;
    };
    const Case cases[] = {
        { "purge",
            [](RecordTable& t, const QString&) {
                ASSERT_TRUE(t.gotoRecord(2) && t.deleteRecords() && t.purgeDeletedRecords());
            },
            { 1, 3, 4, 5 } },
        { "purge and add in one transaction",
            [](RecordTable& t, const QString&) {
                ASSERT_TRUE(t.beginTransaction());
                ASSERT_TRUE(t.gotoRecord(3) && t.deleteRecords() && t.purgeDeletedRecords());
                EXPECT_EQ(t.recordCount(), 4);
                ASSERT_TRUE(t.addRecord({ Value::integer(6) }));
                ASSERT_TRUE(t.commitTransaction());
            },
            { 1, 2, 4, 5, 6 } },
        { "another program's delete",
            [&](RecordTable&, const QString& edb) { deleteElsewhere(edb, "DELETE FROM records WHERE rid = 2"); },
            { 1, 3, 4, 5 } },
        { "another program's delete, then a write here",
            [&](RecordTable& t, const QString& edb) {
                // rids 1 and 4 go, leaving n 2, 3, 5; adding 6 makes four records, and record 2 is
                // then n = 3, the one written to.
                deleteElsewhere(edb, "DELETE FROM records WHERE rid IN (1, 4)");
                ASSERT_TRUE(t.addRecord({ Value::integer(6) }));
                EXPECT_EQ(t.recordCount(), 4);
                ASSERT_TRUE(t.gotoRecord(2));
                ASSERT_TRUE(t.writeField(2, Value(QStringLiteral("written"))));
            },
            { 2, 3, 5, 6 } },
    };
    for (const Case& c : cases) {
        ScopedDataDirectory dir;
        makeSample(dir.file("t"), 5);
        {
            RecordTable t;
            ASSERT_TRUE(t.open(dir.file("t")));
            c.change(t, dir.file("t.edb"));
            EXPECT_EQ(numbers(dir.file("t")), c.left) << c.what;
        }
        // Opened anew, and after a write of its own that may mark the ids again.
        for (int round = 0; round < 2; ++round) {
            RecordTable t;
            ASSERT_TRUE(t.open(dir.file("t")));
            EXPECT_EQ(t.recordCount(), c.left.size()) << c.what;
            for (int i = 0; i < c.left.size(); ++i) {
                ASSERT_TRUE(t.gotoRecord(i + 1)) << c.what;
                EXPECT_EQ(t.readField(1).integer(), c.left[i]) << c.what << " record " << i + 1;
                // recordId and gotoRecordId must lead back to the same record number.
                const qint64 id = t.recordId();
                t.firstRecord();
                ASSERT_TRUE(t.gotoRecordId(id));
                EXPECT_EQ(t.recordNumber(), i + 1) << c.what;
            }
            // A write of this table's own, which the next round must also read correctly.
            ASSERT_TRUE(t.lastRecord() && t.writeField(2, Value(QStringLiteral("w"))));
        }
        EXPECT_EQ(numbers(dir.file("t")), c.left) << c.what;
    }
}

// dst is first a full copy of src; src then gets a changed memo for record 1 and a 51st record,
// and the helper's new copy over dst is killed at its "memo" stage.
TEST(RecordTable, ACopyOverAnEarlierCopyKilledBetweenItsFilesKeepsTheEarlierCopyWhole)
{
    ScopedDataDirectory dir;
    makeSample(dir.file("src"), 50);
    {
        RecordTable src;
        ASSERT_TRUE(src.open(dir.file("src")));
        ASSERT_TRUE(src.copyRecordsTo(dir.file("dst")));
        ASSERT_TRUE(src.gotoRecord(1));
        ASSERT_TRUE(src.writeField(3, Value::memo(QStringLiteral("改过的备注"))));
        ASSERT_TRUE(src.addRecord({ Value::integer(51), Value(QStringLiteral("r51")) }));
    }
    QProcess child;
    child.start(testBinaryDirectory() + QStringLiteral("/engine_child"),
        { QStringLiteral("copy"), dir.file("src"), dir.file("dst"), QStringLiteral("0"), QStringLiteral("memo") });
    ASSERT_TRUE(child.waitForFinished(60000));
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAllStandardError().toStdString();
    // The new memo file was in place, the old record file still ruled: the old memo file is taken back.
    RecordTable dst;
    ASSERT_TRUE(dst.open(dir.file("dst"))) << dst.errorString().toStdString();
    EXPECT_EQ(dst.recordCount(), 50);
    ASSERT_TRUE(dst.gotoRecord(1));
    // The earlier memo of record 1, not the changed one, so memo and record file both belong to
    // the earlier copy.
    EXPECT_EQ(dst.readField(3).text(), QStringLiteral("备注1"));
}

// Records added one after another each store their own values, whatever the record before held in a
// field: texts as their UTF-8 as Qt writes it (a lone surrogate as '?'), an empty text as an empty text, a
// blank field as NULL; a text longer than any before it goes in whole. Inside a transaction and outside.
TEST(RecordTable, EachAddedRecordStoresItsOwnValuesWhateverTheRecordBeforeHeld)
{
    ScopedDataDirectory dir;
    const FieldDefinitions layout {
        { QStringLiteral("n"), FieldType::Integer, 0 },
        { QStringLiteral("name"), FieldType::Text, 250 },
        { QStringLiteral("note"), FieldType::Memo, 0 },
        { QStringLiteral("pic"), FieldType::Bytes, 0 },
        { QStringLiteral("when"), FieldType::DateTime, 0 },
    };
    ASSERT_TRUE(RecordTable::createTable(dir.file("t"), layout));
    // A lone high surrogate before a letter, a lone low one, and a high one at the end.
    const QString lone = QString(QChar(0xD800)) + QLatin1Char('a') + QChar(0xDC00) + QLatin1Char('b') + QChar(0xD83D);
    const QString mixed = QStringLiteral("aé中") + QString::fromUcs4(U"\U0001D11E") + QStringLiteral("z");
    const QString huge(100000, QChar(0x4E2D));
    // Row 2 gives an empty text for name, which must be stored as an empty text, and null for the
    // rest; row 3 gives n only; row 6 gives the integer 42 as a text, stored as "42".
    const QList<QList<Value>> rows {
        { Value::integer(1), Value(mixed), Value::memo(lone), Value(QByteArray("\x00\x01", 2)),
            Value::dateTime(40000.5) },
        { Value(), Value(QString()), Value(), Value(), Value() },
        { Value::integer(3) },
        { Value::integer(4), Value(lone), Value::memo(huge), Value(QByteArray("p")), Value() },
        { Value(), Value(QStringLiteral("短")), Value::memo(QString()) },
        { Value::integer(6), Value(FieldType::Text, QVariant(42)), Value(), Value(), Value::dateTime(1.25) },
    };
    {
        // The first four rows within one transaction, the last two each on its own.
        RecordTable t;
        ASSERT_TRUE(t.open(dir.file("t")));
        ASSERT_TRUE(t.beginTransaction());
        for (int r = 0; r < 4; ++r)
            ASSERT_TRUE(t.addRecord(rows[r])) << r << t.errorString().toStdString();
        ASSERT_TRUE(t.commitTransaction());
        for (int r = 4; r < rows.size(); ++r)
            ASSERT_TRUE(t.addRecord(rows[r])) << r << t.errorString().toStdString();
    }

    // What SQLite holds, field by field: its storage class and its bytes.
    const auto stored = [&](const char* file, const char* column, qint64 rid) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(dir.file(QString::fromLatin1(file)).toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* s = nullptr;
        const QByteArray sql = QByteArray("SELECT typeof(") + column + "), CAST(" + column + " AS BLOB) FROM "
            + (QByteArray(file).endsWith(".edt") ? "memo" : "records") + " WHERE rid = ?";
        sqlite3_prepare_v2(db, sql.constData(), -1, &s, nullptr);
        sqlite3_bind_int64(s, 1, rid);
        std::pair<QByteArray, QByteArray> out;
        if (sqlite3_step(s) == SQLITE_ROW)
            out = { reinterpret_cast<const char*>(sqlite3_column_text(s, 0)),
                QByteArray(static_cast<const char*>(sqlite3_column_blob(s, 1)), sqlite3_column_bytes(s, 1)) };
        sqlite3_finalize(s);
        sqlite3_close(db);
        return out;
    };
    // The storage class and bytes each value must have; a lone surrogate's bytes are what toUtf8
    // gives. Reals are not compared byte by byte; the date-time fields are read back as numbers
    // below.
    const auto expected = [](const Value& v) -> std::pair<QByteArray, QByteArray> {
        switch (v.type()) {
        case FieldType::Null:
            return { "null", {} };
        case FieldType::Text:
        case FieldType::Memo:
            return { "text", v.text().toUtf8() };
        case FieldType::Integer:
            return { "integer", QByteArray::number(v.integer()) };
        case FieldType::Bytes:
            return { "blob", v.bytes() };
        default:
            return { "real", {} };
        }
    };
    // Which file holds each field: f3 and f4, the memo and bytes fields, live in the .edt file.
    const char* files[] = { "t.edb", "t.edb", "t.edt", "t.edt", "t.edb" };
    const char* columns[] = { "f1", "f2", "f3", "f4", "f5" };
    for (int r = 0; r < rows.size(); ++r) {
        // Every added record is stored without a deleted mark.
        EXPECT_EQ(stored("t.edb", "del", r + 1).second, QByteArray("0")) << r;
        for (int f = 0; f < layout.size(); ++f) {
            // A field beyond the values a row gives must be stored as null.
            const Value v = f < rows[r].size() ? rows[r][f] : Value();
            const auto [type, bytes] = stored(files[f], columns[f], r + 1);
            const auto [wantedType, wantedBytes] = expected(v);
            EXPECT_EQ(type, wantedType) << "record " << r + 1 << " field " << f + 1;
            if (wantedType != "real") {
                EXPECT_EQ(bytes, wantedBytes) << "record " << r + 1 << " field " << f + 1;
            }
        }
    }
    RecordTable t;
    ASSERT_TRUE(t.open(dir.file("t")));
    ASSERT_TRUE(t.gotoRecord(1));
    EXPECT_EQ(t.readField(2).text(), mixed);
    EXPECT_EQ(t.readField(5).number(), 40000.5);
    ASSERT_TRUE(t.gotoRecord(4));
    EXPECT_EQ(t.readField(3).text(), huge);
    ASSERT_TRUE(t.gotoRecord(6));
    EXPECT_EQ(t.readField(2).text(), QStringLiteral("42"));
    EXPECT_EQ(t.readField(5).number(), 1.25);
}

// A disk that fills up in the middle of a transaction: SQLite gives the whole transaction up, the table
// says so, takes no more writes for it (they would land on their own) and its commit fails.
TEST(RecordTable, ATransactionGivenUpOnAFullDiskLandsNoneOfItsRecords)
{
    ScopedDataDirectory dir;
    const QString disk = dir.file(QStringLiteral("小盘"));
    ASSERT_TRUE(QDir().mkpath(disk));
    // A file system of 512 KiB mounted on the folder; without it the test is skipped.
    SizeLimitedFolder small(disk, 512 * 1024);
    if (!small.active())
        GTEST_SKIP() << "a size-limited file system cannot be mounted here (mounting needs the superuser)";
    const QString path = disk + QStringLiteral("/t");
    makeSample(path, 2);
    RecordTable t;
    ASSERT_TRUE(t.open(path));
    ASSERT_TRUE(t.beginTransaction());
    // Far more than SQLite's page cache holds: the records go to the files before the commit.
    const Value note = Value::memo(QString(2000, QLatin1Char('m')));
    int added = 0;
    // Adds records with 2000-character memos until one fails; the failure must come before 5000
    // and after at least one success.
    while (added < 5000 && t.addRecord({ Value::integer(3 + added), Value(QStringLiteral("x")), note }))
        ++added;
    ASSERT_LT(added, 5000);
    EXPECT_GT(added, 0);
    EXPECT_TRUE(t.errorString().contains(QStringLiteral("磁盘已满"))) << t.errorString().toStdString();
    // SQLite has undone the whole transaction, and the count follows that at once.
    EXPECT_EQ(t.recordCount(), 2);
    EXPECT_FALSE(t.addRecord({ Value::integer(99) }));
    EXPECT_EQ(t.errorString(), QStringLiteral("写入记录失败：这一批写入已因前面的错误全部撤销"));
    ASSERT_TRUE(t.gotoRecord(1));
    EXPECT_FALSE(t.writeField(2, Value(QStringLiteral("改过"))));
    EXPECT_EQ(t.errorString(), QStringLiteral("写入记录失败：这一批写入已因前面的错误全部撤销"));
    // The commit fails too, so the caller learns the batch was lost.
    EXPECT_FALSE(t.commitTransaction());
    EXPECT_EQ(t.errorString(), QStringLiteral("写入表失败：这一批写入已因前面的错误全部撤销"));
    EXPECT_EQ(t.recordCount(), 2);
    t.close();
    EXPECT_EQ(numbers(path), (QList<qint64> { 1, 2 }));
    EXPECT_EQ(texts(path, 2), (QStringList { QStringLiteral("r1"), QStringLiteral("r2") }));
}

// Whatever part of a write the disk runs out of room in (the records, the memo file, the marks the engine
// keeps beside them, the journal), the write fails with the reason and the table stays as it was.
TEST(RecordTable, EveryWriteThatFindsTheDiskFullSaysSo)
{
    ScopedDataDirectory dir;
    const QString disk = dir.file(QStringLiteral("小盘"));
    ASSERT_TRUE(QDir().mkpath(disk));
    // A file system of 1 MiB, large enough for the 40-record table and the filler.
    SizeLimitedFolder small(disk, 1024 * 1024);
    if (!small.active())
        GTEST_SKIP() << "a size-limited file system cannot be mounted here (mounting needs the superuser)";
    const QString path = disk + QStringLiteral("/t");
    makeSample(path, 40);
    const QString filler = disk + QStringLiteral("/填充");
    int failures = 0;
    // Room left from none up to a few pages, in steps of the file system's page.
    for (qint64 room = 0; room <= 64 * 1024; room += 4096) {
        QFile::remove(filler);
        // Filling the disk and then shrinking the filler by room bytes leaves about that much
        // space for the writes.
        SizeLimitedFolder::fillUp(filler);
        {
            QFile f(filler);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(f.resize(std::max<qint64>(0, f.size() - room)));
        }
        // The names before the writes, to show that a failed write changed nothing.
        const QStringList before = texts(path, 2);
        RecordTable t;
        ASSERT_TRUE(t.open(path)) << t.errorString().toStdString();
        const std::pair<const char*, std::function<bool()>> writes[] = {
            { "add",
                [&] {
                    return t.addRecord({ Value::integer(99), Value(QStringLiteral("新")),
                        Value::memo(QString(3000, QLatin1Char('m'))) });
                } },
            { "field",
                [&] { return t.gotoRecord(5) && t.writeField(3, Value::memo(QString(6000, QLatin1Char('n')))); } },
            { "purge", [&] { return t.gotoRecord(7) && t.deleteRecords() && t.purgeDeletedRecords(); } },
        };
        // Each write either succeeds or fails saying the disk is full.
        for (const auto& [what, write] : writes) {
            if (write())
                continue;
            ++failures;
            EXPECT_TRUE(t.errorString().contains(QStringLiteral("磁盘已满")))
                << what << " with " << room << " bytes left: " << t.errorString().toStdString();
        }
        t.close();
        // Only the first four names are compared: the purge removes record 7 and the add puts a
        // record at the end, so later names may move even when writes succeed.
        EXPECT_EQ(texts(path, 2).mid(0, 4), before.mid(0, 4)) << room;
    }
    // At least one of the rooms must make a write fail, or the loop proved nothing.
    EXPECT_GT(failures, 0);
    QFile::remove(filler);
    RecordTable t;
    ASSERT_TRUE(t.open(path));
    // With the filler gone, the table takes writes again.
    EXPECT_TRUE(t.addRecord({ Value::integer(100) })) << t.errorString().toStdString();
}
