/*
 * Tests snapshotSelectedMembers, which copies the members of a tree selection out of the member
 * table into the snapshot table of the data directory and reports failure through its optional
 * error text. SetUp writes four members before each test; the tests then take snapshots and read
 * them back through RecordTable and columnOf. The cases check which cards a selection takes and in
 * what order, the snapshot's layout (text fields only, no memo file), that a table of another
 * layout at the same path is replaced, and that a failed snapshot keeps the earlier one.
 */
#include "reporting/logic/MemberSnapshot.h"

#include "common/MemberRecord.h"
#include "common/records/RecordTable.h"
#include "foundation/logic/DataStore.h"
#include "tests/members/MemberFixture.h"
#include "tests/support/TestSupport.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using membersnapshot::snapshotSelectedMembers;
using records::RecordTable;
using Selection = MainWindowHost::TreeSelection;

namespace {

class MemberSnapshotTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A1 fills 年薪, 家庭成员 and 照片 so the layout test can tell which of them reach the snapshot.
        writeMemberTable(datastore::dataPath(datastore::memberTable),
            {
                { { QStringLiteral("卡号"), QStringLiteral("A1") }, { QStringLiteral("民族"), QStringLiteral("汉族") },
                    { QStringLiteral("年薪"), QStringLiteral("10万") },
                    { QStringLiteral("家庭成员"), QStringLiteral("父母") },
                    { QStringLiteral("照片"), QStringLiteral("JPEG") } },
                { { QStringLiteral("卡号"), QStringLiteral("A2") },
                    { QStringLiteral("民族"), QStringLiteral("回族") } },
                { { QStringLiteral("卡号"), QStringLiteral("A3") },
                    { QStringLiteral("民族"), QStringLiteral("汉族") } },
                // Near misses of the value: the category filter compares exactly.
                { { QStringLiteral("卡号"), QStringLiteral("A4") },
                    { QStringLiteral("民族"), QStringLiteral("汉族 ") } },
            });
    }

    QString lskPath() const { return datastore::dataPath(membersnapshot::snapshotTable); }

    // Built with the fixture, before SetUp runs, so writeMemberTable and every dataPath call land
    // in this scoped directory.
    ScopedDataDirectory data { true };
};

TEST_F(MemberSnapshotTest, TakesTheMembersOfTheSelectionInTableOrder)
{
    struct Case
    {
        Selection selection;
        QStringList cards;
    };
    // An empty selection takes all four members; 汉族 takes A1 and A3 but not A4, whose value ends
    // in a space; 壮族 matches no one and still leaves an existing, empty snapshot.
    const QList<Case> cases {
        { {}, { "A1", "A2", "A3", "A4" } },
        { { QStringLiteral("民族"), QStringLiteral("汉族") }, { "A1", "A3" } },
        { { QStringLiteral("民族"), QStringLiteral("壮族") }, {} },
        // A category name: its parent is the root, which names no field.
        { { QStringLiteral("全部会员"), QStringLiteral("民族") }, {} },
        { { QStringLiteral("全部会员"), QStringLiteral("性别") }, {} },
    };
    // The cases share one data directory, so each call must replace the previous snapshot: after
    // the first case writes four cards, the second expects only A1 and A3.
    for (const Case& c : cases) {
        QString error;
        ASSERT_TRUE(snapshotSelectedMembers(c.selection, &error)) << error.toStdString();
        EXPECT_TRUE(RecordTable::tableExists(lskPath()));
        EXPECT_EQ(columnOf(lskPath(), QStringLiteral("卡号")), c.cards)
            << c.selection.fieldName.toStdString() << "=" << c.selection.value.toStdString();
    }
}

TEST_F(MemberSnapshotTest, KeepsTheTextFieldsInTheirOrderAndLeavesMemosAndPhotoOut)
{
    ASSERT_TRUE(snapshotSelectedMembers({}));
    RecordTable lsk;
    ASSERT_TRUE(lsk.open(lskPath()));
    // Only the first 29 member fields are expected, all as text and in member order.
    ASSERT_EQ(lsk.fieldCount(), 29);
    for (int position = 1; position <= 29; ++position) {
        EXPECT_EQ(lsk.fieldName(position), member::fieldName(position));
        EXPECT_EQ(lsk.fieldType(position), records::FieldType::Text);
    }
    ASSERT_TRUE(lsk.firstRecord());
    EXPECT_EQ(lsk.readField(QStringLiteral("年薪")).text(), QStringLiteral("10万"));
    // 年薪 came through while the memo 家庭成员 and the photo did not.
    EXPECT_FALSE(lsk.hasField(QStringLiteral("家庭成员")));
    EXPECT_FALSE(lsk.hasField(QStringLiteral("照片")));
    // Without memo fields the snapshot has no memo file, not even one left from an earlier layout.
    EXPECT_FALSE(QFileInfo::exists(lskPath() + QStringLiteral(".edt")));
}

TEST_F(MemberSnapshotTest, ReplacesAnLskOfAnotherLayoutWhole)
{
    // The report editor keeps a table of the same name with its own fields.
    ASSERT_TRUE(RecordTable::createTable(lskPath(),
        { { QStringLiteral("x"), records::FieldType::Memo, 0 },
            { QStringLiteral("y"), records::FieldType::Text, 10 } }));
    {
        // The scope closes the table before snapshotSelectedMembers has to replace its files.
        RecordTable other;
        ASSERT_TRUE(other.open(lskPath()));
        ASSERT_TRUE(
            other.addRecord({ records::Value::memo(QStringLiteral("m")), records::Value(QStringLiteral("t")) }));
    }
    // The old table had a memo field and so a memo file; after the snapshot only A2's row and no
    // .edt remain.
    ASSERT_TRUE(snapshotSelectedMembers({ QStringLiteral("民族"), QStringLiteral("回族") }));
    EXPECT_EQ(columnOf(lskPath(), QStringLiteral("卡号")), QStringList { "A2" });
    EXPECT_FALSE(QFileInfo::exists(lskPath() + QStringLiteral(".edt")));
}

TEST_F(MemberSnapshotTest, AMissingMemberTableIsReportedAndLeavesTheOldSnapshot)
{
    // A first snapshot holds four rows; removing the member table makes the second call fail, and
    // those four rows must survive it.
    ASSERT_TRUE(snapshotSelectedMembers({}));
    ASSERT_TRUE(RecordTable::removeTableFiles(datastore::dataPath(datastore::memberTable)));
    QString error;
    EXPECT_FALSE(snapshotSelectedMembers({}, &error));
    EXPECT_TRUE(error.contains(datastore::memberTable)) << error.toStdString();
    EXPECT_EQ(columnOf(lskPath(), QStringLiteral("卡号")).size(), 4);
}

} // namespace
