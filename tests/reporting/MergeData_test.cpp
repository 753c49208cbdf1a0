/*
 * Tests the data-import window and mergedata::mergeDataFolder, which append the members of a
 * backup folder's member table to the table in the data directory. The fixture maps drive c to a
 * temporary folder through MATCHDESK_DRIVES and creates the source folder 备份 inside it.
 * mergeThroughWindow opens MergeDataWindow on a folder, queues OK for the confirmation question
 * and for the result box, and clicks 按钮1. Tests check the shown texts and flags, whether the
 * window was accepted, the host's refresh count, the stored cards, and whether the source table
 * was renamed to 1 after a successful merge.
 */
#include "tests/reporting/ImportFixtures.h"

#include "common/ui/MessageBox.h"
#include "common/ui/UiTesting.h"
#include "foundation/logic/Backup.h"
#include "reporting/logic/MergeData.h"
#include "reporting/windows/MergeDataWindow.h"
#include "tests/common/ReadOnlyFolder.h"
#include "tests/support/TestSupport.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace importfixtures;

namespace {

// The confirmation the window asks before touching any data; the first queued answer replies to
// it.
const QString question = QStringLiteral(
    "本操作将把您选定目录中的数据(必须是由本软件生成的备份数据)添加到现在数据库的尾部，您确认要继续吗？");
// Shown when the source table is missing or incomplete, which is also what a folder already merged
// and renamed looks like.
const QString notFound = QStringLiteral("可能下列原因导致本次操作失败：1、要导入的数据目录选择的不对；2、即将导入的"
                                        "文件不全；3、这些数据已经导入过。");

// Drive c is a temporary folder holding the folder a merge reads.
class MergeData : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        ASSERT_TRUE(driveC.isValid());
        // Set before any window is built so its drive list offers c at the temporary folder.
        qputenv("MATCHDESK_DRIVES", QStringLiteral("c=%1").arg(driveC.path()).toUtf8());
        QDir().mkpath(source());
    }
    void TearDown() override
    {
        // Unset so no later test sees the mapped drive.
        qunsetenv("MATCHDESK_DRIVES");
        WindowTest::TearDown();
    }
    QString source() const { return driveC.path() + QStringLiteral("/备份"); }
    QString sourceFile(const QString& name) const { return source() + QLatin1Char('/') + name; }
    // A table path without extension; its files are this base plus .edb and .edt.
    QString sourceTable() const { return sourceFile(datastore::memberTable); }
    // A member table in the source folder with these members.
    void makeSource(const QStringList& cardNumbers)
    {
        ASSERT_TRUE(records::RecordTable::createTable(sourceTable(), member::fieldDefinitions()));
        addMembers(cardNumbers, sourceTable());
    }
    // True only when both the .edb and the .edt file exist.
    bool sourceHasFiles(const QString& base) const
    {
        return QFile::exists(sourceFile(base + QStringLiteral(".edb")))
            && QFile::exists(sourceFile(base + QStringLiteral(".edt")));
    }

    // Runs 导入 of the window on `folder` with the question answered OK; answers the result box too.
    void mergeThroughWindow(const QString& folder)
    {
        MergeDataWindow window(&host);
        window.selectFolder(folder);
        // Two answers are queued in order: the first for the question, the second for the result
        // box; runs that stop earlier leave the second unused until ui::testing::reset.
        ui::testing::setNextMessageAnswer(ui::answers::Ok);
        ui::testing::setNextMessageAnswer(ui::answers::Ok);
        QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("按钮1")), Qt::LeftButton);
        // Recorded here because the window is destroyed when this method returns.
        windowAccepted = window.result() == QDialog::Accepted;
    }
    ui::testing::ShownMessage lastMessage() const
    {
        const auto shown = ui::testing::shownMessages();
        // A default ShownMessage when nothing was shown, so comparisons fail instead of reading
        // past an empty list.
        return shown.isEmpty() ? ui::testing::ShownMessage {} : shown.last();
    }

    QTemporaryDir driveC;
    CountingHost host;
    bool windowAccepted = false;
};

} // namespace

TEST_F(MergeData, TheWindowStartsOnDriveCAndItsRoot)
{
    MergeDataWindow window(&host);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("数据导入"));
    EXPECT_EQ(window.findChild<QComboBox*>(QStringLiteral("驱动器框1"))->currentData().toString(), QStringLiteral("c"));
    // The selected folder starts at the root of drive c, which is the temporary folder itself.
    EXPECT_EQ(window.selectedFolder(), QDir::cleanPath(driveC.path()));
}

TEST_F(MergeData, ABackupFolderIsAppendedInItsOrderAndRenamedSoItIsNotMergedTwice)
{
    // Members 1 and 2 go into the backup, the data is emptied and 7 added, so the merge must
    // append after 7: 7, 1, 2.
    addMembers({ QStringLiteral("1"), QStringLiteral("2") });
    ASSERT_TRUE(backup::writeBackup(source()));
    ASSERT_TRUE(backup::emptyMemberData());
    addMembers({ QStringLiteral("7") });

    mergeThroughWindow(source());
    EXPECT_EQ(ui::testing::shownMessages().first().text, question);
    EXPECT_EQ(ui::testing::shownMessages().first().flags, 33);
    EXPECT_EQ(lastMessage().text, QStringLiteral("数据数据导入成功！\n导入 2 条，跳过 0 条。"));
    EXPECT_EQ(lastMessage().flags, 64);
    EXPECT_TRUE(windowAccepted);
    EXPECT_EQ(host.refreshes, 1);
    EXPECT_EQ(storedCardNumbers(), QStringList({ "7", "1", "2" }));
    // The photos come along with the rest of the record.
    records::RecordTable table;
    ASSERT_TRUE(table.open(datastore::dataPath(datastore::memberTable)));
    // Record 3 is card 2; addMembers wrote "photo-2" as its photo and "2-30" as field 30, card
    // plus position.
    ASSERT_TRUE(table.gotoRecord(3));
    EXPECT_EQ(table.readField(member::photoPosition).bytes(), QByteArray("photo-2"));
    EXPECT_EQ(table.readField(member::familyMembersPosition).text(), QStringLiteral("2-30"));
    table.close();
    // After a merge the source table carries the name 1, so the same folder is not found again.
    EXPECT_TRUE(sourceHasFiles(QStringLiteral("1")));
    EXPECT_FALSE(QFile::exists(sourceTable() + QStringLiteral(".edb")));

    ui::testing::reset();
    // The second run finds no member table, shows notFound and appends nothing.
    mergeThroughWindow(source());
    EXPECT_EQ(lastMessage().text, notFound);
    EXPECT_EQ(lastMessage().flags, 16);
    EXPECT_EQ(lastMessage().title, QStringLiteral("错误："));
    EXPECT_FALSE(windowAccepted);
    EXPECT_EQ(storedCardNumbers(), QStringList({ "7", "1", "2" }));
}

TEST_F(MergeData, StoredAndRepeatedCardNumbersAreSkippedAndCounted)
{
    addMembers({ QStringLiteral("2") });
    // Stored 2 and the repeated 1 are skipped (2); 1 and 3 are appended (2), in source order, with
    // their names.
    makeSource({ QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("1") });
    const mergedata::MergeResult result = mergedata::mergeDataFolder(source());
    ASSERT_EQ(result.status, mergedata::MergeStatus::Merged) << result.error.toStdString();
    EXPECT_EQ(result.appended, 2);
    EXPECT_EQ(result.skippedDuplicates, 2);
    EXPECT_EQ(storedCardNumbers(), QStringList({ "2", "1", "3" }));
    EXPECT_EQ(storedField(member::namePosition), QStringList({ "名2", "名1", "名3" }));
}

TEST_F(MergeData, MembersWithoutACardNumberAreSkippedAndCountedApartFromTheDuplicates)
{
    addMembers({ QStringLiteral("2") });
    // Empty, a space and an ideographic space all count as no card (3); stored 2 and the second 1
    // are duplicates (2); 1 and 3 are appended.
    makeSource({ QStringLiteral("1"), QString(), QStringLiteral("2"), QStringLiteral(" "), QStringLiteral("1"),
        QStringLiteral("3"), QStringLiteral("\u3000") });
    mergeThroughWindow(source());
    EXPECT_EQ(lastMessage().text,
        QStringLiteral(
            "数据数据导入成功！\n导入 2 条，跳过 5 条。\n跳过的记录中：卡号为空 3 条，卡号已存在或重复 2 条。"));
    EXPECT_TRUE(windowAccepted);
    EXPECT_EQ(storedCardNumbers(), QStringList({ "2", "1", "3" }));
    EXPECT_EQ(storedField(member::namePosition), QStringList({ "名2", "名1", "名3" }));
}

TEST_F(MergeData, RefusedSourcesChangeNothing)
{
    addMembers({ QStringLiteral("1") });
    struct Case
    {
        const char* what;
        // A fatal assertion inside a prepare lambda leaves only the lambda, and the case still
        // runs.
        std::function<void()> prepare;
        QString folder;
        QString message;
    } cases[] = {
        { "the data directory itself", [] {}, data.path(),
            QStringLiteral(
                "所选目录是本系统正在使用的数据目录，不能把它的数据导入到它自己！请选择备份数据所在的目录。") },
        { "a foreign layout",
            [this] {
                records::FieldDefinitions fields = member::fieldDefinitions();
                // Turning the third field into a memo makes the layout differ from the member
                // table's.
                fields[2].type = records::FieldType::Memo;
                ASSERT_TRUE(records::RecordTable::createTable(sourceTable(), fields));
            },
            source(), QStringLiteral("所选目录中的“数据库”不是本软件的会员数据表，不能导入！") },
        { "a table without its memo file",
            [this] {
                makeSource({ QStringLiteral("5") });
                // Without its memo file the table counts as incomplete and is reported with
                // notFound.
                QFile::remove(sourceTable() + QStringLiteral(".edt"));
            },
            source(), notFound },
        { "a folder without a member table", [] {}, driveC.path(), notFound },
    };
    for (const Case& c : cases) {
        ui::testing::reset();
        // Each case starts from an empty source folder so no case inherits another's files.
        QDir(source()).removeRecursively();
        QDir().mkpath(source());
        c.prepare();
        // Compared after the merge: a refused source must not be renamed or otherwise changed.
        const QStringList sourceFilesBefore = QDir(source()).entryList(QDir::Files);
        mergeThroughWindow(c.folder);
        EXPECT_EQ(lastMessage().text, c.message) << c.what;
        EXPECT_EQ(lastMessage().flags, 16) << c.what;
        EXPECT_FALSE(windowAccepted) << c.what;
        EXPECT_EQ(storedCardNumbers(), QStringList({ "1" })) << c.what;
        EXPECT_TRUE(QFile::exists(data.file("数据库.edb"))) << c.what;
        EXPECT_EQ(QDir(source()).entryList(QDir::Files), sourceFilesBefore) << c.what;
    }
    // No case refreshed the member list.
    EXPECT_EQ(host.refreshes, 0);
}

TEST_F(MergeData, AFailedAppendLeavesTheSourceUnrenamedSoTheMergeCanBeRetried)
{
    addMembers({ QStringLiteral("1") });
    // A source whose 姓名 is wider than ours, holding a name that does not fit.
    records::FieldDefinitions fields = member::fieldDefinitions();
    // Fields are indexed from zero, positions from one; this widens 姓名 to 200 in the source only.
    fields[member::namePosition - 1].size = 200;
    ASSERT_TRUE(records::RecordTable::createTable(sourceTable(), fields));
    addMembers({ QStringLiteral("5"), QStringLiteral("6") }, sourceTable());
    {
        records::RecordTable table;
        ASSERT_TRUE(table.open(sourceTable()));
        ASSERT_TRUE(table.gotoRecord(2));
        // Card 6 gets a name of 40 characters, which the data table's narrower 姓名 cannot hold.
        ASSERT_TRUE(table.writeField(member::namePosition, records::Value(QString(40, QChar(0x738B)))));
    }

    mergeThroughWindow(source());
    EXPECT_TRUE(lastMessage().text.startsWith(QStringLiteral("数据导入失败\n"))) << lastMessage().text.toStdString();
    EXPECT_EQ(lastMessage().title, QStringLiteral("错误："));
    EXPECT_FALSE(windowAccepted);
    // Card 5 was not kept either: a failed append leaves the data table as it was and the source
    // under its own name.
    EXPECT_EQ(storedCardNumbers(), QStringList({ "1" }));
    EXPECT_TRUE(sourceHasFiles(datastore::memberTable));
    EXPECT_FALSE(QFile::exists(sourceFile(QStringLiteral("1.edb"))));

    {
        records::RecordTable table;
        ASSERT_TRUE(table.open(sourceTable()));
        ASSERT_TRUE(table.gotoRecord(2));
        // With a name that fits, the same folder merges on retry.
        ASSERT_TRUE(table.writeField(member::namePosition, records::Value(QStringLiteral("王"))));
    }
    ui::testing::reset();
    mergeThroughWindow(source());
    EXPECT_TRUE(windowAccepted) << lastMessage().text.toStdString();
    EXPECT_EQ(storedCardNumbers(), QStringList({ "1", "5", "6" }));
}

TEST_F(MergeData, AReadOnlyFolderIsMergedAndTheFailedRenameIsReported)
{
    makeSource({ QStringLiteral("1"), QStringLiteral("2") });
    ReadOnlyFolder readOnly(source());
    // Where the folder cannot be made read-only the test has nothing to check.
    if (!readOnly.active())
        GTEST_SKIP() << "the folder cannot be made read-only here";

    mergeThroughWindow(source());
    EXPECT_TRUE(lastMessage().text.startsWith(
        QStringLiteral("数据数据导入成功！\n导入 2 条，跳过 0 条。\n但所选目录中的数据库文件未能改名")))
        << lastMessage().text.toStdString();
    EXPECT_TRUE(lastMessage().text.contains(QStringLiteral("数据库.edb 无法改名为 1.edb：没有访问权限")))
        << lastMessage().text.toStdString();
    EXPECT_EQ(lastMessage().flags, 48);
    EXPECT_TRUE(windowAccepted);
    EXPECT_EQ(host.refreshes, 1);
    // The merge counts as done, but the source keeps its name because the rename failed.
    EXPECT_TRUE(sourceHasFiles(datastore::memberTable));

    // Merging it again doubles nothing.
    ui::testing::reset();
    mergeThroughWindow(source());
    // The repeat run appends nothing: both cards are already stored and are skipped as duplicates.
    EXPECT_TRUE(lastMessage().text.startsWith(QStringLiteral("数据数据导入成功！\n导入 0 条，跳过 2 条")))
        << lastMessage().text.toStdString();
    EXPECT_EQ(storedCardNumbers(), QStringList({ "1", "2" }));
}

TEST_F(MergeData, AMergeNotConfirmedDoesNothing)
{
    makeSource({ QStringLiteral("1") });
    MergeDataWindow window(&host);
    window.selectFolder(source());
    // Cancel at the question: only that one box is shown, nothing is appended, the source stays
    // and the list is not refreshed.
    ui::testing::setNextMessageAnswer(ui::answers::Cancel);
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("按钮1")), Qt::LeftButton);
    EXPECT_EQ(ui::testing::shownMessages().size(), 1);
    EXPECT_TRUE(storedCardNumbers().isEmpty());
    EXPECT_TRUE(sourceHasFiles(datastore::memberTable));
    EXPECT_EQ(host.refreshes, 0);
}
