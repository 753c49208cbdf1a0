/*
 * Tests that damage to the member table, the display-field table or a category list is reported to
 * the operator, and that the damage is never written over. Each test builds a data folder, fills
 * the member table with addMembers, damages one file with a Damage entry's function and then opens
 * the main window. It checks the messages recorded by the UI test hooks, the list and its columns,
 * and the file bytes before and after. The damaged member table is also checked against queries,
 * backups and a restore.
 */
#include "common/MemberRecord.h"
#include "common/records/RecordTable.h"
#include "common/ui/MessageBox.h"
#include "common/ui/UiTesting.h"
#include "common/ui/WindowLoader.h"
#include "foundation/logic/Backup.h"
#include "foundation/logic/DataStore.h"
#include "foundation/logic/MainWindowHost.h"
#include "foundation/logic/ProgramState.h"
#include "members/logic/DisplayFields.h"
#include "members/windows/MainWindow.h"
#include "tests/members/MemberFixture.h"
#include "tests/support/Eventually.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

using records::RecordTable;
using records::Value;

namespace {

// Members enough for the member table's files to span many pages.
void addMembers(int count)
{
    // Adds all members in one transaction. Every one of member::fieldCount fields gets a value, so
    // a record always has a full set.
    RecordTable table;
    ASSERT_TRUE(table.open(datastore::dataPath(datastore::memberTable))) << table.errorString().toStdString();
    ASSERT_TRUE(table.beginTransaction());
    for (int i = 1; i <= count; ++i) {
        QList<Value> values;
        for (int p = 1; p <= member::fieldCount; ++p) {
            // The photo is 600 bytes and the two memos hold the phrase repeated 20 times. These
            // sizes push the record and memo files past a single 4096-byte page, which the
            // page-cutting damages below rely on.
            if (p == member::photoPosition)
                values << Value(QByteArray(600, char(i)));
            else if (p == member::familyMembersPosition || p == member::partnerWishesPosition)
                values << Value::memo(QStringLiteral("家中%1口人，").arg(i).repeated(20));
            else if (p == member::cardNumberPosition)
                values << Value(QStringLiteral("K%1").arg(i, 5, 10, QLatin1Char('0')));
            else if (p == member::namePosition)
                values << Value(QStringLiteral("会员%1").arg(i));
            else if (p == member::sexPosition)
                values << Value(i % 2 ? QStringLiteral("男") : QStringLiteral("女"));
            else
                values << Value(QStringLiteral("值%1").arg(i));
        }
        ASSERT_TRUE(table.addRecord(values)) << table.errorString().toStdString();
    }
    ASSERT_TRUE(table.commitTransaction());
}

// XORs up to length bytes starting at from with 0x5a + i % 7, where i is the absolute offset.
// Offset 0 uses 0x5a, offset 6 uses 0x60, and offset 7 starts again at 0x5a. The end is clipped to
// the array size, so a range past the end changes nothing there. The copy taken by value is
// returned and the caller's bytes stay untouched.
QByteArray garbled(QByteArray bytes, qsizetype from, qsizetype length)
{
    for (qsizetype i = from; i < std::min(bytes.size(), from + length); ++i)
        bytes[i] = char(bytes[i] ^ (0x5a + i % 7));
    return bytes;
}

// One kind of damage: a label for SCOPED_TRACE, the extension of the file it hits (.edb records,
// .edt memos), and a function that turns the file's bytes into damaged bytes.
struct Damage
{
    const char* what;
    QString extension;
    std::function<QByteArray(const QByteArray&)> apply;
};

class DamagedMemberTable : public MemberWindowTest
{
};

} // namespace

TEST_F(DamagedMemberTable, EachDamageIsReportedOnceWithTheFileAndTheReasonAndChangesNoFile)
{
    // Each damage is run in a fresh data folder. The 4096 cuts keep exactly one page, b.size() -
    // 1000 ends inside a page, and the two garbles hit either the first 100 bytes or 8192 bytes
    // from the middle.
    const Damage damages[] = {
        { "record file cut in half", QStringLiteral(".edb"), [](const QByteArray& b) { return b.left(b.size() / 2); } },
        { "record file cut to its first page", QStringLiteral(".edb"),
            [](const QByteArray& b) { return b.left(4096); } },
        { "record file cut inside a page", QStringLiteral(".edb"),
            [](const QByteArray& b) { return b.left(b.size() - 1000); } },
        { "record file emptied", QStringLiteral(".edb"), [](const QByteArray&) { return QByteArray(); } },
        { "record file zeroed", QStringLiteral(".edb"),
            [](const QByteArray& b) { return QByteArray(b.size(), '\0'); } },
        { "record file's first page zeroed", QStringLiteral(".edb"),
            [](const QByteArray& b) { return QByteArray(4096, '\0') + b.mid(4096); } },
        { "record file's header garbled", QStringLiteral(".edb"),
            [](const QByteArray& b) { return garbled(b, 0, 100); } },
        { "record file garbled in the middle", QStringLiteral(".edb"),
            [](const QByteArray& b) { return garbled(b, b.size() / 2, 8192); } },
        { "memo file cut in half", QStringLiteral(".edt"), [](const QByteArray& b) { return b.left(b.size() / 2); } },
        { "memo file cut to its first page", QStringLiteral(".edt"), [](const QByteArray& b) { return b.left(4096); } },
        { "memo file emptied", QStringLiteral(".edt"), [](const QByteArray&) { return QByteArray(); } },
        { "memo file zeroed", QStringLiteral(".edt"), [](const QByteArray& b) { return QByteArray(b.size(), '\0'); } },
        { "memo file's header garbled", QStringLiteral(".edt"),
            [](const QByteArray& b) { return garbled(b, 0, 100); } },
    };
    // Matches any run of three or more Latin letters. Once the file paths are taken out, the
    // message must contain no such run, so it is all in Chinese.
    static const QRegularExpression englishWord(QStringLiteral("[A-Za-z]{3,}"));
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.what);
        ScopedDataDirectory data(true);
        // 400 members make the files large enough for every cut and garble above to land inside
        // data.
        addMembers(400);
        // The result table of the previous run: the list shows it until a copy replaces it.
        const QString members = datastore::dataPath(datastore::memberTable);
        {
            RecordTable table;
            ASSERT_TRUE(table.open(members));
            // Copies three columns of the intact table into the query-result table, so the list
            // has something to show after the damage.
            ASSERT_TRUE(table.copyRecordsTo(datastore::dataPath(datastore::queryResultTable), {},
                { QStringLiteral("卡号"), QStringLiteral("姓名"), QStringLiteral("性别") }));
        }
        const QString damaged = members + damage.extension;
        writeBytes(damaged, damage.apply(readBytes(damaged)));
        // Snapshots taken after the damage and before the window opens. The window must leave all
        // three files byte-identical.
        const QByteArray edbBefore = readBytes(members + QStringLiteral(".edb"));
        const QByteArray edtBefore = readBytes(members + QStringLiteral(".edt"));
        const QByteArray resultBefore = readBytes(datastore::dataPath(datastore::queryResultTable) + ".edb");

        ui::testing::reset();
        ui::testing::setUnexpectedDialogHandler(
            [](const QString& description) { ADD_FAILURE() << "unexpected dialog: " << description.toStdString(); });
        // Three OK answers are queued for the three messages the test expects: one on opening and
        // one for each filter chosen below.
        for (int i = 0; i < 3; ++i)
            ui::testing::setNextMessageAnswer(ui::answers::Ok);
        MainWindow* w = openMainWindow();
        auto* tree = w->findChild<QTreeWidget*>(QStringLiteral("树型框1"));
        auto* count = w->findChild<QLabel*>(QStringLiteral("标签1"));
        ASSERT_TRUE(tree && count);
        // The damage is told once it is found (the check of the files runs while the window opens); a refill
        // that nobody asked for says nothing more; each filter the operator chooses is answered by the damage,
        // not by the old list.
        ASSERT_EVENTUALLY_EQ(ui::testing::shownMessages().size(), 1);
        // A refill that nobody asked for must not add a message.
        w->refreshMemberList();
        EXPECT_EQ(ui::testing::shownMessages().size(), 1);
        // Picks a filter item two levels down the category tree and then the root. Each choice
        // must be answered by a fresh message about the damage.
        tree->setCurrentItem(tree->topLevelItem(0)->child(0)->child(1));
        ASSERT_TRUE(QTest::qWaitFor([] { return ui::testing::shownMessages().size() == 2; }));
        tree->setCurrentItem(tree->topLevelItem(0));
        ASSERT_TRUE(QTest::qWaitFor([] { return ui::testing::shownMessages().size() == 3; }));
        // Lets any event still queued after the third message run, so a late fourth message would
        // show up in the count below.
        QCoreApplication::processEvents();

        const auto shown = ui::testing::shownMessages();
        ASSERT_EQ(shown.size(), 3);
        EXPECT_EQ(shown[1].text, shown[0].text);
        EXPECT_EQ(shown[2].text, shown[0].text);
        const QString text = shown[0].text;
        // All three messages must be identical, carry flags 16, name the damaged file and mention
        // 数据恢复.
        EXPECT_EQ(shown[0].flags, 16);
        EXPECT_TRUE(text.contains(damaged)) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("数据恢复"))) << text.toStdString();
        // The damaged path and the member table's .ed prefix are removed first, so the Latin
        // letters in those paths don't trip the check.
        EXPECT_FALSE(QString(text).remove(damaged).remove(members + QStringLiteral(".ed")).contains(englishWord))
            << text.toStdString();
        // The count label still reflects the old result table rather than an empty list.
        EXPECT_NE(count->text(), QStringLiteral("人数：0人"));
        EXPECT_FALSE(ui::testing::programEndRequested().has_value());

        delete w;
        EXPECT_EQ(readBytes(members + QStringLiteral(".edb")), edbBefore) << "the record file was written";
        EXPECT_EQ(readBytes(members + QStringLiteral(".edt")), edtBefore) << "the memo file was written";
        EXPECT_EQ(readBytes(datastore::dataPath(datastore::queryResultTable) + ".edb"), resultBefore)
            << "the result table was replaced";
    }
}

// The list of a damaged member table keeps columns as wide as the layout's field sizes, a query says that the
// table is damaged, a backup names its reason, and a restore brings list and columns back at once.
TEST_F(DamagedMemberTable, TheListStaysReadableAndARestoreRebuildsItAtOnce)
{
    ScopedDataDirectory data(true);
    addMembers(30);
    const QString members = datastore::dataPath(datastore::memberTable);
    {
        // The query-result table is built with the display-field columns, so the list after the
        // damage has the layout's columns.
        const std::optional<QStringList> columns = readDisplayFieldTable();
        ASSERT_TRUE(columns);
        RecordTable table;
        ASSERT_TRUE(table.open(members));
        ASSERT_TRUE(table.copyRecordsTo(datastore::dataPath(datastore::queryResultTable), {}, *columns));
    }
    const QString backupFolder = data.file(QStringLiteral("备份"));
    ASSERT_TRUE(backup::writeBackup(backupFolder));
    const QString edb = members + QStringLiteral(".edb");
    // Zeros the whole record file while keeping its size. The backup written just before stays
    // intact for the restore.
    writeBytes(edb, QByteArray(readBytes(edb).size(), '\0'));

    ui::testing::setNextMessageAnswer(ui::answers::Ok);
    MainWindow* w = openMainWindow();
    ASSERT_EQ(ui::testing::shownMessages().size(), 1);
    auto* list = w->findChild<QTreeWidget*>(QStringLiteral("超级列表框1"));
    ASSERT_TRUE(list);
    // Returns the width of the list column whose header matches, or -1 when no column has that
    // title.
    const auto widthOf = [&](const QString& title) {
        for (int c = 0; c < list->columnCount(); ++c)
            if (list->headerItem()->text(c) == title)
                return list->columnWidth(c);
        return -1;
    };
    int declared = 0;
    for (const records::FieldDefinition& field : member::fieldDefinitions())
        if (field.name == QStringLiteral("姓名"))
            declared = field.size;
    ASSERT_GT(declared, 0);
    // A column is 8 pixels per declared character plus 28: a field size of 10 gives 108. The width
    // must hold even though the damaged table can't be read.
    EXPECT_EQ(widthOf(QStringLiteral("姓名")), declared * 8 + 28);

    QString error;
    // The query's filter accepts every record, so its failure can only come from the damage. The
    // error must name the file and 数据恢复.
    EXPECT_FALSE(w->showQueryResult([](const RecordTable&) { return true; }, QStringLiteral("王"), &error));
    EXPECT_TRUE(error.contains(edb)) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("数据恢复"))) << error.toStdString();

    QString backupError;
    // A backup of the damaged table fails, and its error must start with the open failure for 数据库
    // and name the file.
    EXPECT_FALSE(backup::writeBackup(data.file(QStringLiteral("另一备份")), &backupError));
    EXPECT_TRUE(backupError.startsWith(QStringLiteral("无法打开表“数据库”："))) << backupError.toStdString();
    EXPECT_TRUE(backupError.contains(edb)) << backupError.toStdString();

    ASSERT_EQ(backup::restoreBackup(backupFolder), backup::RestoreResult::Restored);
    // Messages are cleared so the check below sees only what the rebuild shows. After the restore
    // there must be none, the column width returns and all 30 members are listed.
    ui::testing::reset();
    w->rebuildCategoryTree();
    EXPECT_TRUE(ui::testing::shownMessages().isEmpty());
    EXPECT_EQ(widthOf(QStringLiteral("姓名")), declared * 8 + 28);
    EXPECT_EQ(w->memberListRowCount(), 30);
    delete w;
}

// 显示字段 cut, zeroed or garbled is told once with its file and 数据恢复, and the program goes on without
// those columns; a category list holding bytes that are no text is told once and its garbage is not listed.
TEST_F(DamagedMemberTable, DamagedDisplayFieldsAndCategoryListsAreToldOnce)
{
    // Three damages to the display-field table's record file. For each, the window opens with one
    // message and no request to end the program.
    const Damage damages[] = {
        { "cut", QStringLiteral(".edb"), [](const QByteArray& b) { return b.left(b.size() / 3); } },
        { "zeroed", QStringLiteral(".edb"), [](const QByteArray& b) { return QByteArray(b.size(), '\0'); } },
        { "garbled", QStringLiteral(".edb"), [](const QByteArray& b) { return garbled(b, 0, 100); } },
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.what);
        ScopedDataDirectory data(true);
        const QString file = datastore::dataPath(datastore::displayFieldTable) + damage.extension;
        writeBytes(file, damage.apply(readBytes(file)));
        ui::testing::reset();
        ui::testing::setNextMessageAnswer(ui::answers::Ok);
        MainWindow* w = openMainWindow();
        const auto shown = ui::testing::shownMessages();
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown[0].text.contains(file)) << shown[0].text.toStdString();
        EXPECT_TRUE(shown[0].text.contains(QStringLiteral("数据恢复"))) << shown[0].text.toStdString();
        EXPECT_FALSE(ui::testing::programEndRequested().has_value());
        delete w;
    }

    ScopedDataDirectory data(true);
    const QString list = datastore::categoryListPath(QStringLiteral("民族"));
    // A category list whose first line is expected to survive, followed by a line of bytes that
    // are no text, then a CRLF and 40 zero bytes.
    writeBytes(
        list, QByteArray("\xba\xba\xd7\xe5\r\n", 6) + QByteArray::fromHex("ff30fe00") + "\r\n" + QByteArray(40, '\0'));
    ui::testing::reset();
    ui::testing::setNextMessageAnswer(ui::answers::Ok);
    MainWindow* w = openMainWindow();
    const auto shown = ui::testing::shownMessages();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].text.contains(list)) << shown[0].text.toStdString();
    EXPECT_TRUE(shown[0].text.contains(QStringLiteral("数据恢复")));
    auto* tree = w->findChild<QTreeWidget*>(QStringLiteral("树型框1"));
    QTreeWidgetItem* nation = nullptr;
    // Looks for the 民族 node among the first top-level item's children. It must hold only 汉族, so
    // the garbage line is not listed.
    for (int i = 0; i < tree->topLevelItem(0)->childCount(); ++i)
        if (tree->topLevelItem(0)->child(i)->text(0) == QStringLiteral("民族"))
            nation = tree->topLevelItem(0)->child(i);
    ASSERT_TRUE(nation);
    ASSERT_EQ(nation->childCount(), 1);
    EXPECT_EQ(nation->child(0)->text(0), QStringLiteral("汉族"));
    // The tree built again says nothing new.
    w->rebuildCategoryTree();
    EXPECT_EQ(ui::testing::shownMessages().size(), 1);
    delete w;
}
