/*
 * Counts one field of a member snapshot table into a Tally of labels and counts for each
 * statistics kind. The categories come from value lists held by the data store. Also covered are
 * age groups, the remainder slice for pies, pie slice counts, axis maxima, titles, slice colours
 * and bitmap saving. Snapshot writes a member table into a data directory of its own, opens it,
 * and runs countMembers with the kind's categories and a fixed year. Value lists are written
 * through datastore before counting, since kindCategories reads them. The bitmap tests require a
 * failed save to leave an earlier file unchanged with no stray files beside it.
 */
#include "reporting/logic/MemberStatistics.h"

#include "common/records/RecordTable.h"
#include "common/text/TextFile.h"
#include "foundation/logic/DataStore.h"
#include "tests/common/FailDevice.h"
#include "tests/common/ReadOnlyFolder.h"
#include "tests/common/SizeLimitedFolder.h"
#include "tests/members/MemberFixture.h"
#include "tests/support/TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

using namespace statistics;

namespace {

const QString sex = QStringLiteral("性别");
const QString born = QStringLiteral("出生年月日");
const QString post = QStringLiteral("职务");
const QString nation = QStringLiteral("民族");

// Counting year passed to countMembers, so ages stay the same whatever the clock says.
constexpr int thisYear = 2026;

// A snapshot table lsk in an installed data directory of its own, opened for counting.
class Snapshot
{
public:
    // Writes the members to the table before opening it; a failed open is reported, but
    // construction still completes.
    explicit Snapshot(const QList<MemberFields>& members)
    {
        writeMemberTable(path(), members);
        EXPECT_TRUE(table.open(path())) << table.errorString().toStdString();
    }
    QString path() const { return dir.file(QStringLiteral("lsk")); }
    // Uses the kind's own value list as the categories. A failed count records a test failure and
    // returns a default Tally, so the caller's expectations still run.
    Tally count(int kind, bool withRemainder = false)
    {
        QString error;
        const std::optional<Tally> tally
            = countMembers(table, kind, kindCategories(kind), withRemainder, thisYear, &error);
        EXPECT_TRUE(tally.has_value()) << error.toStdString();
        return tally.value_or(Tally());
    }

    // dir is declared before table, so it exists before the constructor body writes into it, and
    // the table is destroyed before it.
    ScopedDataDirectory dir { true };
    records::RecordTable table;
};

void writeList(const QString& category, const QStringList& values)
{
    QString error;
    // Replaces the stored list for that category, which kindCategories reads later.
    ASSERT_TRUE(datastore::writeCategoryList(category, values, &error)) << error.toStdString();
}

// numbered("职务", 3) gives 职务1, 职务2 and 职务3.
QStringList numbered(const QString& stem, int count)
{
    QStringList values;
    for (int i = 1; i <= count; ++i)
        values << stem + QString::number(i);
    return values;
}

// A device that takes `room` bytes and then fails, as a full disk does.

QImage samplePicture()
{
    QImage picture(40, 30, QImage::Format_RGB32);
    // A white background with one red pixel per column on a wrapping diagonal, so a read-back can
    // be compared pixel by pixel with a known picture.
    picture.fill(Qt::white);
    for (int x = 0; x < 40; ++x)
        picture.setPixel(x, x % 30, qRgb(200, 30, 30));
    return picture;
}

} // namespace

TEST(StatisticsCounting, SexCountsOnlyExactTexts)
{
    Snapshot snapshot({ { { sex, QStringLiteral("男") } }, { { sex, QStringLiteral("男") } },
        { { sex, QStringLiteral("女") } }, { { sex, QStringLiteral("男 ") } }, { { sex, QString() } } });
    // Only exact 男 and 女 get counted; "男 " with its trailing space and the empty value fall under
    // no label but still count in memberCount.
    const Tally tally = snapshot.count(sexKind);
    EXPECT_EQ(tally.labels, QStringList({ QStringLiteral("男"), QStringLiteral("女") }));
    EXPECT_EQ(tally.counts, QVector<int>({ 2, 1 }));
    EXPECT_EQ(tally.memberCount, 5);
    // largestCount is the biggest entry in counts, here 2.
    EXPECT_EQ(tally.largestCount(), 2);
}

TEST(StatisticsCounting, AgeIsTheYearOfTodayMinusTheYearOfBirthAndUnreadableDatesFallInNoGroup)
{
    Snapshot snapshot({
        { { born, QStringLiteral("1997-12-31") } }, // 29
        { { born, QStringLiteral("2006/5/3") } }, // 20, as operators type it
        { { born, QStringLiteral("1996-01-01") } }, // 30
        { { born, QStringLiteral("1987-12-31") } }, // 39
        { { born, QStringLiteral("1986年1月1日") } }, // 40
        { { born, QStringLiteral("1977-06-30") } }, // 49
        { { born, QStringLiteral("1976-12-31") } }, // 50
        { { born, QStringLiteral("1900-01-01") } }, // 126
        { { born, QString() } }, { { born, QStringLiteral("不详") } },
        { { born, QStringLiteral("1980-02-30") } }, // no such day
    });
    const Tally tally = snapshot.count(ageKind);
    // The eight readable dates give ages 20, 29, 30, 39, 40, 49, 50 and 126, two in each of the
    // four groups ageGroups names, so even 126 is placed in a group. Age ignores month and day:
    // 1997-12-31 counts as 29.
    EXPECT_EQ(tally.labels, ageGroups());
    EXPECT_EQ(tally.counts, QVector<int>({ 2, 2, 2, 2 }));
    // The empty text, 不详 and the impossible 1980-02-30 make up the three without an age.
    EXPECT_EQ(tally.withoutAge, 3);
    EXPECT_EQ(tally.memberCount, 11);
    EXPECT_EQ(leftOutNote(tally), QStringLiteral("另有 3 名会员的出生年月日为空或无法识别，未计入统计。"));
}

TEST(StatisticsCounting, AValueListedTwiceCountsOnceAndTheRemainderTakesEveryOtherMember)
{
    Snapshot snapshot({ { { post, QStringLiteral("经理") } }, { { post, QStringLiteral("经理") } },
        { { post, QStringLiteral("职员") } }, { { post, QStringLiteral("教师") } }, { { post, QString() } } });
    // The list names 经理 twice, but it gets a single label.
    writeList(post, { QStringLiteral("经理"), QStringLiteral("职员"), QStringLiteral("经理") });

    const Tally bars = snapshot.count(6);
    EXPECT_EQ(bars.labels, QStringList({ QStringLiteral("经理"), QStringLiteral("职员") }));
    // 教师 and the empty value are not listed, so without the remainder they count nowhere.
    EXPECT_EQ(bars.counts, QVector<int>({ 2, 1 }));

    const Tally pie = snapshot.count(6, true);
    EXPECT_EQ(pie.labels, QStringList({ QStringLiteral("经理"), QStringLiteral("职员"), remainderLabel }));
    // With the remainder, the last label takes the two members that no listed value matched.
    EXPECT_EQ(pie.counts, QVector<int>({ 2, 1, 2 }));
}

TEST(StatisticsCounting, AListedOtherValueTakesTheRemainderInsteadOfASecondSlice)
{
    Snapshot snapshot({ { { post, QStringLiteral("经理") } }, { { post, QStringLiteral("其他") } },
        { { post, QStringLiteral("教师") } }, { { post, QStringLiteral("司机") } } });
    writeList(post, { QStringLiteral("其他"), QStringLiteral("经理") });

    const Tally pie = snapshot.count(6, true);
    // The listed 其他 appears as remainderLabel in its own listed place and takes 3 (its own member,
    // 教师 and 司机), with no extra slice at the end.
    EXPECT_EQ(pie.labels, QStringList({ remainderLabel, QStringLiteral("经理") }));
    EXPECT_EQ(pie.counts, QVector<int>({ 3, 1 }));
    // Two listed values give two slices, since the remainder is one of them.
    EXPECT_EQ(pieSliceCount(6, kindCategories(6)), 2);
}

TEST(StatisticsCounting, AnEmptySnapshotCountsNothing)
{
    Snapshot snapshot({});
    writeList(nation, { QStringLiteral("汉族"), QStringLiteral("回族") });
    const Tally tally = snapshot.count(2);
    EXPECT_EQ(tally.memberCount, 0);
    // Each listed nation keeps a zero count when there are no members.
    EXPECT_EQ(tally.counts, QVector<int>({ 0, 0 }));
    // With nothing counted, the axis still runs to 10.
    EXPECT_EQ(axisMaximum(tally.largestCount()), 10);
}

TEST(StatisticsCounting, AMissingValueListIsCreatedEmptyAndGivesNoCategories)
{
    ScopedDataDirectory dir(true);
    // With its file removed, the list for kind 13 is missing; kindCategories must return no
    // categories and create the file.
    QFile::remove(datastore::categoryListPath(QStringLiteral("年薪")));
    EXPECT_TRUE(kindCategories(13).isEmpty());
    EXPECT_TRUE(QFile::exists(datastore::categoryListPath(QStringLiteral("年薪"))));
}

TEST(StatisticsCounting, ATableWithoutTheFieldOrWithAnotherTypeInItIsReported)
{
    ScopedDataDirectory dir;
    const QString path = dir.file(QStringLiteral("lsk"));
    ASSERT_TRUE(records::RecordTable::createTable(path, { { nation, records::FieldType::Integer, 0 } }));
    records::RecordTable table;
    ASSERT_TRUE(table.open(path));
    ASSERT_TRUE(table.addRecord({ records::Value::integer(3) }));

    QString error;
    // The 民族 field exists but holds Integer, so counting kind 2 fails, and the error must name the
    // field.
    EXPECT_FALSE(countMembers(table, 2, { QStringLiteral("汉族") }, false, thisYear, &error));
    EXPECT_TRUE(error.contains(nation)) << error.toStdString();
    error.clear();
    // The table has no 性别 field, so counting by sex fails, and the error must name it.
    EXPECT_FALSE(countMembers(table, sexKind, { QStringLiteral("男") }, false, thisYear, &error));
    EXPECT_TRUE(error.contains(sex)) << error.toStdString();
}

TEST(StatisticsCounting, PieSlicesWithAndWithoutTheRemainder)
{
    struct Case
    {
        int kind;
        QStringList values;
        // For kind 6, a remainder slice is added unless the list already holds remainderLabel, so
        // 19 values give 20 slices and 20 give 21. For kind 2, 20 and 21 values give as many
        // slices, and adding remainderLabel to 20 gives 21.
        int slices;
    } cases[] = {
        { 6, numbered(QStringLiteral("职务"), 19), 20 },
        { 6, numbered(QStringLiteral("职务"), 20), 21 },
        { 6, numbered(QStringLiteral("职务"), 19) << remainderLabel, 20 },
        { 2, numbered(QStringLiteral("民族"), 20), 20 },
        { 2, numbered(QStringLiteral("民族"), 21), 21 },
        { 2, numbered(QStringLiteral("民族"), 20) << remainderLabel, 21 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(pieSliceCount(c.kind, c.values), c.slices) << c.kind << " " << c.values.size();
}

TEST(StatisticsCounting, AxisMaximumRoundsUpOnTheFirstTwoDigits)
{
    const std::pair<int, int> cases[]
        = { { 0, 10 }, { 7, 10 }, { 9, 10 }, { 10, 15 }, { 12, 15 }, { 15, 20 }, { 16, 20 }, { 50, 55 }, { 95, 100 },
              { 99, 100 }, { 150, 200 }, { 347, 350 }, { 378, 400 }, { 1000, 1500 }, { 99999, 100000 } };
    // The maximum lies strictly above the largest count, and its first two digits are a multiple
    // of five. So 347 gives 350, 378 gives 400, 10 gives 15 and 1000 gives 1500; counts below 10
    // give 10.
    for (const auto& [largest, maximum] : cases)
        EXPECT_EQ(axisMaximum(largest), maximum) << largest;
}

TEST(StatisticsCounting, TitlesAndCaptions)
{
    // Titles join the given name with the kind's wording; the caption for kind 13 is the name of
    // its value list, 年薪.
    EXPECT_EQ(chartTitle(QStringLiteral("红娘"), 2), QStringLiteral("红娘会员按民族统计图"));
    EXPECT_EQ(chartTitle(QStringLiteral("红娘"), ageKind), QStringLiteral("红娘会员按年龄统计图"));
    EXPECT_EQ(axisCaption(ageKind), QStringLiteral("年龄"));
    EXPECT_EQ(axisCaption(13), QStringLiteral("年薪"));
    // The first and twentieth slices get fixed colours.
    EXPECT_EQ(pieSliceColour(1), 0x0000FF);
    EXPECT_EQ(pieSliceColour(20), 0x000080);
}

TEST(StatisticsCounting, ABitmapIsWrittenWholeOrReportedAndAnEarlierFileStays)
{
    ScopedDataDirectory dir;
    const QString path = dir.file(QStringLiteral("图.bmp"));
    QString error;
    // Saves, reads back as BMP and compares after converting to the same pixel format.
    ASSERT_TRUE(saveBitmapFile(samplePicture(), path, &error)) << error.toStdString();
    QImage readBack(path, "BMP");
    ASSERT_FALSE(readBack.isNull());
    EXPECT_EQ(readBack.convertToFormat(QImage::Format_RGB32), samplePicture());

    for (const auto& [errorNumber, reason] : { std::pair { ENOSPC, QStringLiteral("磁盘已满") },
             std::pair { EIO, QStringLiteral("磁盘读写出错（输入输出错误）") } }) {
        // FailDevice takes 100 bytes and then fails with the given error number; writeBitmap must
        // turn ENOSPC and EIO into their own reason texts.
        FailDevice failing(100, errorNumber);
        EXPECT_FALSE(writeBitmap(samplePicture(), failing, &error));
        EXPECT_EQ(error, reason);
    }

    const QByteArray earlier = readBytes(path);
    {
        ReadOnlyFolder readOnly(dir.path());
        if (!readOnly.active())
            GTEST_SKIP() << "the folder cannot be made read-only here";
        QImage other(10, 10, QImage::Format_RGB32);
        other.fill(Qt::black);
        error.clear();
        // The folder is read-only, so replacing the file must fail with the permission reason.
        EXPECT_FALSE(saveBitmapFile(other, path, &error));
        EXPECT_EQ(error, QStringLiteral("无法写入文件 %1：没有访问权限").arg(path));
    }
    EXPECT_EQ(readBytes(path), earlier);
    // The earlier bytes are kept, and only the bitmap remains, so the failed save left no
    // temporary file behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { QStringLiteral("图.bmp") });
}

TEST(StatisticsCounting, ABitmapOnAFullDiskIsReportedAndTheEarlierFileStaysWhole)
{
    ScopedDataDirectory dir;
    const QString folder = dir.file(QStringLiteral("小盘"));
    ASSERT_TRUE(QDir().mkpath(folder));
    SizeLimitedFolder small(folder, 256 * 1024);
    if (!small.active())
        GTEST_SKIP() << "a size-limited file system cannot be mounted here (mounting needs the superuser)";
    const QString path = folder + QStringLiteral("/图.bmp");
    QString error;
    ASSERT_TRUE(saveBitmapFile(samplePicture(), path, &error)) << error.toStdString();
    const QByteArray earlier = readBytes(path);
    // After the disk is filled, a 200 by 200 picture, larger than the saved 40 by 30 one, can't be
    // written.
    SizeLimitedFolder::fillUp(folder + QStringLiteral("/filler"));

    QImage bigger(200, 200, QImage::Format_RGB32);
    bigger.fill(Qt::red);
    EXPECT_FALSE(saveBitmapFile(bigger, path, &error));
    EXPECT_EQ(error, QStringLiteral("无法写入文件 %1：磁盘已满").arg(path));
    // The failed save must leave the earlier bitmap's bytes unchanged and, as the next check
    // requires, add no file beside it.
    EXPECT_EQ(readBytes(path), earlier);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden),
        (QStringList { QStringLiteral("filler"), QStringLiteral("图.bmp") }));
}
