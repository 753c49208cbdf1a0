#include "app/CommandWiring.h"
#include "common/records/RecordTable.h"
#include "common/settings/InstallationSettings.h"
#include "common/ui/MessageBox.h"
#include "common/ui/UiTesting.h"
#include "common/ui/WindowLoader.h"
#include "foundation/logic/Backup.h"
#include "foundation/logic/DataStore.h"
#include "foundation/logic/Drives.h"
#include "foundation/logic/Operators.h"
#include "foundation/logic/ProgramState.h"
#include "foundation/windows/BackupWindow.h"
#include "foundation/windows/InitialiseWindow.h"
#include "foundation/windows/RestoreWindow.h"
#include "members/windows/MainWindow.h"
#include "tests/common/ReadOnlyFolder.h"
#include "tests/common/SizeLimitedFolder.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <map>

#include <fcntl.h>
#include <stdio.h>

#include <iostream>

using records::RecordTable;
using records::Value;
namespace testing_ui = ui::testing;

namespace {

const QString backupName = QStringLiteral("鸿雁卷宗台账备份");

void resetRecords()
{
    testing_ui::reset();
    testing_ui::setUnexpectedDialogHandler(
        [](const QString& description) { ADD_FAILURE() << "unexpected dialog: " << description.toStdString(); });
}

QStringList shownTexts()
{
    QStringList texts;
    for (const auto& message : testing_ui::shownMessages())
        texts << message.text;
    return texts;
}

// Two drives, c and d, each a temporary folder, given to the program by MATCHDESK_DRIVES.
class TestDrives
{
public:
    TestDrives()
    {
        QDir().mkpath(c());
        QDir().mkpath(d());
        qputenv("MATCHDESK_DRIVES", QStringLiteral("c=%1;d=%2").arg(c(), d()).toUtf8());
    }
    ~TestDrives() { qunsetenv("MATCHDESK_DRIVES"); }
    QString c() const { return m_root.path() + QStringLiteral("/c"); }
    QString d() const { return m_root.path() + QStringLiteral("/d盘"); }
    QString backupOfD() const { return d() + QLatin1Char('/') + backupName; }

private:
    QTemporaryDir m_root;
};

// Every file under `folder` by its relative path, with its bytes.
std::map<QString, QByteArray> snapshot(const QString& folder)
{
    std::map<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    const QDir base(folder);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        files[base.relativeFilePath(path)] = f.readAll();
    }
    return files;
}

QStringList folderNames(const std::map<QString, QByteArray>& files)
{
    QStringList names;
    for (const auto& [name, bytes] : files)
        names << name;
    return names;
}

// The records of a table as texts, field by field (bytes in hex).
QList<QStringList> rows(const QString& path)
{
    QList<QStringList> result;
    RecordTable table;
    if (!table.open(path)) {
        ADD_FAILURE() << table.errorString().toStdString();
        return result;
    }
    for (bool more = table.firstRecord(); more && !table.isAfterLastRecord(); more = table.skipRecords(1)) {
        QStringList row;
        for (int i = 1; i <= table.fieldCount(); ++i) {
            const Value v = table.readField(i);
            row << (v.isBytes() ? QString::fromLatin1(v.bytes().toHex()) : v.text());
        }
        result << row;
    }
    return result;
}

std::map<QString, QList<QStringList>> allTables()
{
    std::map<QString, QList<QStringList>> tables;
    for (const QString& name : backup::backedUpTables())
        tables[name] = rows(datastore::dataPath(name));
    return tables;
}

bool copyFolder(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    const QDir base(from);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + QLatin1Char('/') + base.relativeFilePath(source);
        if (!QDir().mkpath(QFileInfo(target).path()) || !QFile::copy(source, target))
            return false;
    }
    return true;
}

// Whether the file system under `folder` swaps two folders in one rename.
bool canExchangeFolders(const QString& folder)
{
    const QByteArray a = QFile::encodeName(folder + QStringLiteral("/.probe-a"));
    const QByteArray b = QFile::encodeName(folder + QStringLiteral("/.probe-b"));
    QDir().mkpath(QString::fromUtf8(a));
    QDir().mkpath(QString::fromUtf8(b));
    const bool can = ::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_EXCHANGE) == 0;
    QDir().rmdir(QString::fromUtf8(a));
    QDir().rmdir(QString::fromUtf8(b));
    return can;
}

// What a backup folder holds, as a restore reads it: the rows of its tables and the bytes of every other file.
std::map<QString, QByteArray> backupContent(const QString& folder)
{
    std::map<QString, QByteArray> content = snapshot(folder);
    for (auto it = content.begin(); it != content.end();)
        it = it->first.contains(QStringLiteral(".ed")) && !it->first.contains(QLatin1Char('/')) ? content.erase(it)
                                                                                                : std::next(it);
    for (const QString& name : backup::backedUpTables()) {
        QStringList lines;
        for (const QStringList& row : rows(folder + QLatin1Char('/') + name))
            lines << row.join(QLatin1Char('\t'));
        content[name] = lines.join(QLatin1Char('\n')).toUtf8();
    }
    return content;
}

void addMember(const QString& cardNumber, const QString& name)
{
    RecordTable members;
    ASSERT_TRUE(members.open(datastore::dataPath(datastore::memberTable)));
    ASSERT_TRUE(members.addRecord());
    ASSERT_TRUE(members.writeField(QStringLiteral("卡号"), Value(cardNumber)));
    ASSERT_TRUE(members.writeField(QStringLiteral("姓名"), Value(name)));
}

int memberCount()
{
    RecordTable members;
    EXPECT_TRUE(members.open(datastore::dataPath(datastore::memberTable)));
    return members.recordCount();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

bool backupThroughWindow(const QString& letter)
{
    BackupWindow window;
    window.selectDrive(letter);
    EXPECT_EQ(window.selectedDrive(), letter);
    window.show();
    testing_ui::setNextMessageAnswer(ui::answers::Ok);
    window.startBackup();
    return window.result() == QDialog::Accepted;
}

void restoreThroughWindow(const QString& letter)
{
    RestoreWindow window(nullptr);
    window.selectDrive(letter);
    window.show();
    testing_ui::setNextMessageAnswer(ui::answers::Ok); // the question
    testing_ui::setNextMessageAnswer(ui::answers::Ok); // the result
    window.startRestore();
    // The window stays open after a restore.
    EXPECT_TRUE(window.isVisible());
}

// A data directory with something of each kind the backup keeps.
void fillData(const QString& tag)
{
    addMember(tag + QStringLiteral("-001"), QStringLiteral("王") + tag);
    ASSERT_TRUE(operators::addOperator(QStringLiteral("操作员") + tag, tag));
    ASSERT_TRUE(datastore::writeCategoryList(QStringLiteral("民族"), { QStringLiteral("汉族"), tag }));
    ASSERT_TRUE(datastore::writeSetting(QStringLiteral("杂项"), QStringLiteral("生日提醒"), tag));
    writeFile(datastore::dataPath(QStringLiteral("记事本/") + tag + QStringLiteral(".edb")), tag.toUtf8());
    writeFile(datastore::dataPath(QStringLiteral("通讯录/") + tag + QStringLiteral(".edb")), tag.toUtf8());
}

qint64 totalSize(const std::map<QString, QByteArray>& files)
{
    qint64 size = 0;
    for (const auto& [name, bytes] : files)
        size += bytes.size();
    return size;
}

// Writes into `path` until the file system is full.
class Backup : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        programState().currentOperatorName = QStringLiteral("管理员");
    }
    void TearDown() override
    {
        backup::setRestoreSwapHook({});
        backup::setBackupSwapHook({});
        WindowTest::TearDown();
    }
    TestDrives drives;
};

} // namespace

TEST(Drives, TheEnvironmentGivesTheDrives)
{
    struct Case
    {
        QString spec;
        QStringList expected; // letter=root
    } cases[] = {
        { QStringLiteral("c=/tmp/x;d=/tmp/y/"), { QStringLiteral("c=/tmp/x"), QStringLiteral("d=/tmp/y") } },
        { QStringLiteral("C=/a;;x;dd=/q;e=;c=/again;f=/f"), { QStringLiteral("c=/a"), QStringLiteral("f=/f") } },
    };
    for (const Case& c : cases) {
        qputenv("MATCHDESK_DRIVES", c.spec.toUtf8());
        QStringList got;
        for (const drives::Drive& drive : drives::availableDrives())
            got << drive.letter + QLatin1Char('=') + drive.root;
        EXPECT_EQ(got, c.expected) << c.spec.toStdString();
    }
    qputenv("MATCHDESK_DRIVES", "c=/tmp/x;d=/");
    EXPECT_EQ(drives::backupFolderOf(QStringLiteral("C")), QStringLiteral("/tmp/x/") + backupName);
    EXPECT_EQ(drives::backupFolderOf(QStringLiteral("d")), QStringLiteral("/") + backupName);
    EXPECT_FALSE(drives::backupFolderOf(QStringLiteral("e")).has_value());
    qunsetenv("MATCHDESK_DRIVES");
}

TEST(Drives, WithoutTheEnvironmentDriveCIsTheHomeFolder)
{
    qunsetenv("MATCHDESK_DRIVES");
    const QList<drives::Drive> list = drives::availableDrives();
    ASSERT_FALSE(list.isEmpty());
    EXPECT_EQ(list[0].letter, QStringLiteral("c"));
    const QString driveC = InstallationSettings::get().driveC;
    EXPECT_EQ(list[0].root, QDir::cleanPath(driveC.isEmpty() ? QDir::homePath() : driveC));
    // The other drives are lettered from d on, each volume once, the system's own mounts left out.
    QStringList roots;
    for (int i = 1; i < list.size(); ++i) {
        EXPECT_EQ(list[i].letter, QString(QLatin1Char(char('d' + i - 1))));
        EXPECT_NE(list[i].root, QStringLiteral("/"));
        EXPECT_FALSE(list[i].root.startsWith(QStringLiteral("/proc")));
        EXPECT_FALSE(roots.contains(list[i].root));
        roots << list[i].root;
    }
}

TEST_F(Backup, ABackupThenARestoreGivesEverythingBack)
{
    fillData(QStringLiteral("一"));
    QDir().mkpath(data.file("通讯录备份"));
    writeFile(data.file("通讯录备份/一.edb"), "copy");
    const auto tablesBefore = allTables();
    const QStringList listsBefore = datastore::readCategoryList(QStringLiteral("民族"));
    const QByteArray iniBefore = readFile(datastore::iniPath());

    ASSERT_TRUE(backupThroughWindow(QStringLiteral("d")));
    EXPECT_EQ(shownTexts(), QStringList { QStringLiteral("数据备份成功！") });
    EXPECT_EQ(testing_ui::shownMessages()[0].flags, 64);
    EXPECT_TRUE(testing_ui::shownMessages()[0].title.isEmpty());

    // The backup folder holds everything flat, and no scratch of the writing.
    const QStringList inBackup = folderNames(snapshot(drives.backupOfD()));
    for (const QString& name : backup::backedUpTables())
        EXPECT_TRUE(inBackup.contains(name + QStringLiteral(".edb"))) << name.toStdString();
    EXPECT_TRUE(inBackup.contains(QStringLiteral("数据库.edt")));
    for (const QString& category : datastore::categoryNames())
        EXPECT_TRUE(inBackup.contains(category + QStringLiteral("设置"))) << category.toStdString();
    EXPECT_TRUE(inBackup.contains(QStringLiteral("kqzt.ini")));
    EXPECT_TRUE(inBackup.contains(QStringLiteral("记事本/一.edb")));
    EXPECT_TRUE(inBackup.contains(QStringLiteral("通讯录/一.edb")));
    EXPECT_FALSE(inBackup.join(QLatin1Char(' ')).contains(QStringLiteral("通讯录备份")));
    EXPECT_EQ(QDir(drives.backupOfD()).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden),
        (QStringList { QStringLiteral("记事本"), QStringLiteral("通讯录") }));

    // Everything changes after the backup.
    fillData(QStringLiteral("二"));
    QFile::remove(data.file("记事本/一.edb"));
    writeFile(data.file("通讯录备份/二.edb"), "copy2");
    ASSERT_NE(allTables(), tablesBefore);

    resetRecords();
    restoreThroughWindow(QStringLiteral("d"));
    EXPECT_EQ(shownTexts(),
        (QStringList { QStringLiteral("执行数据恢复后，当前系统中的数据将被新数据覆盖，确实要这么做吗？！"),
            QStringLiteral("数据恢复成功！") }));
    EXPECT_EQ(testing_ui::shownMessages()[0].flags, 33);

    EXPECT_EQ(allTables(), tablesBefore);
    EXPECT_EQ(datastore::readCategoryList(QStringLiteral("民族")), listsBefore);
    EXPECT_EQ(readFile(datastore::iniPath()), iniBefore);
    // The diaries and address books are the backup's: the later ones are gone, the deleted one is back.
    EXPECT_EQ(QDir(data.file("记事本")).entryList(QDir::Files), QStringList { QStringLiteral("一.edb") });
    EXPECT_EQ(QDir(data.file("通讯录")).entryList(QDir::Files), QStringList { QStringLiteral("一.edb") });
    // The address-book copies are not touched; no scratch folder is left.
    EXPECT_EQ(QDir(data.file("通讯录备份")).entryList(QDir::Files),
        (QStringList { QStringLiteral("一.edb"), QStringLiteral("二.edb") }));
    for (const QString& name : QDir(data.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        EXPECT_FALSE(name.startsWith(QLatin1Char('.'))) << name.toStdString();
}

TEST_F(Backup, ASecondBackupReplacesTheFirstAndMergesTheFolders)
{
    fillData(QStringLiteral("一"));
    ASSERT_TRUE(backupThroughWindow(QStringLiteral("d")));
    QFile::remove(data.file("记事本/一.edb"));
    fillData(QStringLiteral("二"));
    ASSERT_TRUE(backupThroughWindow(QStringLiteral("d")));

    EXPECT_EQ(rows(drives.backupOfD() + QStringLiteral("/数据库")), rows(datastore::dataPath(datastore::memberTable)));
    EXPECT_EQ(rows(drives.backupOfD() + QStringLiteral("/dlmm")), rows(datastore::dataPath(datastore::operatorTable)));
    EXPECT_EQ(readFile(drives.backupOfD() + QStringLiteral("/民族设置")),
        readFile(datastore::categoryListPath(QStringLiteral("民族"))));
    // A diary that exists only in the first backup stays in the backup folder.
    EXPECT_EQ(QDir(drives.backupOfD() + QStringLiteral("/记事本")).entryList(QDir::Files),
        (QStringList { QStringLiteral("一.edb"), QStringLiteral("二.edb") }));
}

TEST_F(Backup, ARestoreRefusesABackupWithAMissingOrDamagedTableAndChangesNothing)
{
    struct Case
    {
        const char* what;
        QString file;
        bool remove; // else overwritten with bytes that are no table
        QString message;
        QString title;
    } cases[] = {
        { "damaged display fields", QStringLiteral("显示字段.edb"), false, QStringLiteral("数据恢复失败"),
            QStringLiteral("错误：") },
        { "missing bindings", QStringLiteral("报表写入.edb"), true, QStringLiteral("数据恢复失败"),
            QStringLiteral("错误：") },
        { "damaged last table's memo-less file", QStringLiteral("基本设置.edb"), false, QStringLiteral("数据恢复失败"),
            QStringLiteral("错误：") },
        { "damaged member table", QStringLiteral("数据库.edb"), false,
            QStringLiteral("未找到‘备份数据库’可能是驱动器不对，请选择之前备份数据的驱动器"), QStringLiteral("错误") },
    };
    fillData(QStringLiteral("一"));
    ASSERT_TRUE(backupThroughWindow(QStringLiteral("d")));
    fillData(QStringLiteral("二"));
    const auto before = snapshot(data.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestDrives own;
        ASSERT_TRUE(backup::writeBackup(own.backupOfD()));
        const QString target = own.backupOfD() + QLatin1Char('/') + c.file;
        if (c.remove)
            ASSERT_TRUE(QFile::remove(target));
        else
            writeFile(target, QByteArray("this is no table at all, just some text", 40));
        resetRecords();
        restoreThroughWindow(QStringLiteral("d"));
        ASSERT_EQ(testing_ui::shownMessages().size(), 2);
        EXPECT_TRUE(testing_ui::shownMessages()[1].text.startsWith(c.message))
            << testing_ui::shownMessages()[1].text.toStdString();
        EXPECT_EQ(testing_ui::shownMessages()[1].flags, 16);
        EXPECT_EQ(testing_ui::shownMessages()[1].title, c.title);
        EXPECT_TRUE(snapshot(data.path()) == before);
    }
}

TEST_F(Backup, ADriveWithoutABackupIsNamedAndNothingChanges)
{
    fillData(QStringLiteral("一"));
    const auto before = snapshot(data.path());
    restoreThroughWindow(QStringLiteral("c"));
    EXPECT_EQ(shownTexts().value(1), QStringLiteral("未找到‘备份数据库’可能是驱动器不对，请选择之前备份数据的驱动器"));
    EXPECT_TRUE(snapshot(data.path()) == before);

    // Refusing the question stops before anything.
    resetRecords();
    RestoreWindow window(nullptr);
    testing_ui::setNextMessageAnswer(ui::answers::Cancel);
    window.startRestore();
    EXPECT_EQ(testing_ui::shownMessages().size(), 1);
}

// A file of the backup folder's name is the user's: a backup (the exit's to drive c as well) fails with the
// reason and leaves it as it was, and a restore finds no backup there.
TEST_F(Backup, AFileOfTheBackupFoldersNameIsNeverReplaced)
{
    fillData(QStringLiteral("一"));
    const auto dataBefore = snapshot(data.path());
    for (const QString& root : { drives.c(), drives.d() }) {
        const QString letter = root == drives.c() ? QStringLiteral("c") : QStringLiteral("d");
        SCOPED_TRACE(letter.toStdString());
        const QString path = root + QLatin1Char('/') + backupName;
        writeFile(path, "the operator's own file");
        resetRecords();
        testing_ui::setNextMessageAnswer(ui::answers::Ok);
        EXPECT_FALSE(backupToDrive(letter));
        restoreThroughWindow(letter);
        EXPECT_EQ(shownTexts(),
            (QStringList {
                QStringLiteral("数据备份失败\n%1 是一个文件，不是备份文件夹。请把这个文件改名或移走。").arg(path),
                QStringLiteral("执行数据恢复后，当前系统中的数据将被新数据覆盖，确实要这么做吗？！"),
                QStringLiteral("未找到‘备份数据库’可能是驱动器不对，请选择之前备份数据的驱动器") }));
        EXPECT_EQ(readFile(path), "the operator's own file");
        EXPECT_EQ(
            QDir(root).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList { backupName });
    }
    EXPECT_TRUE(snapshot(data.path()) == dataBefore);
}

// A link of the backup folder's name (to a folder on another disk, say) takes the backup into the folder it
// points to and stays a link; a restore reads through it. A link to nothing is refused and kept.
TEST_F(Backup, ALinkOfTheBackupFoldersNameIsFollowedNeverReplaced)
{
    const QString disk = drives.c() + QStringLiteral("/移动硬盘");
    const QString target = disk + QStringLiteral("/台账备份");
    ASSERT_TRUE(QDir().mkpath(target));
    ASSERT_TRUE(QFile::link(target, drives.backupOfD()));
    fillData(QStringLiteral("一"));
    ASSERT_TRUE(backupThroughWindow(QStringLiteral("d")));
    fillData(QStringLiteral("二"));
    resetRecords();
    ASSERT_TRUE(backupThroughWindow(QStringLiteral("d"))); // the second replaces the first, in the target
    EXPECT_EQ(shownTexts(), QStringList { QStringLiteral("数据备份成功！") });
    EXPECT_EQ(QFileInfo(drives.backupOfD()).symLinkTarget(), target);
    EXPECT_EQ(rows(target + QStringLiteral("/数据库")), rows(datastore::dataPath(datastore::memberTable)));
    EXPECT_EQ(rows(target + QStringLiteral("/数据库")).size(), 2);
    EXPECT_EQ(
        QDir(drives.d()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList { backupName });
    EXPECT_EQ(QDir(disk).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList { QStringLiteral("台账备份") });

    fillData(QStringLiteral("三"));
    resetRecords();
    restoreThroughWindow(QStringLiteral("d"));
    EXPECT_EQ(shownTexts().value(1), QStringLiteral("数据恢复成功！"));
    EXPECT_EQ(memberCount(), 2);

    // The disk is gone: the link points to nothing.
    ASSERT_TRUE(QDir(disk).removeRecursively());
    resetRecords();
    testing_ui::setNextMessageAnswer(ui::answers::Ok);
    EXPECT_FALSE(backupToDrive(QStringLiteral("d")));
    EXPECT_EQ(shownTexts(),
        QStringList { QStringLiteral("数据备份失败\n%1 是一个链接，它指向的 %2 不存在或不是文件夹。")
                          .arg(drives.backupOfD(), target) });
    EXPECT_EQ(QFileInfo(drives.backupOfD()).symLinkTarget(), target);
    EXPECT_FALSE(QFileInfo::exists(disk));
}

TEST_F(Backup, ARestoreThatFailsMidwayPutsBackEverythingItReplaced)
{
    fillData(QStringLiteral("一"));
    ASSERT_TRUE(backupThroughWindow(QStringLiteral("d")));
    fillData(QStringLiteral("二"));
    const auto before = snapshot(data.path());
    // The swap fails at the settings file (after the tables and lists), then at the last folder.
    for (const QString& failing :
        { QStringLiteral("kqzt.ini"), QStringLiteral("通讯录"), QStringLiteral("dlmm.edb") }) {
        SCOPED_TRACE(failing.toStdString());
        QStringList swapped;
        backup::setRestoreSwapHook([&](const QString& live) {
            swapped << QFileInfo(live).fileName();
            return QFileInfo(live).fileName() != failing ? backup::SwapHookAnswer::Go : backup::SwapHookAnswer::Fail;
        });
        resetRecords();
        restoreThroughWindow(QStringLiteral("d"));
        ASSERT_EQ(testing_ui::shownMessages().size(), 2);
        EXPECT_TRUE(testing_ui::shownMessages()[1].text.startsWith(QStringLiteral("数据恢复失败")));
        EXPECT_TRUE(testing_ui::shownMessages()[1].text.contains(QStringLiteral("没有改变")));
        EXPECT_TRUE(swapped.contains(QStringLiteral("数据库.edb")));
        EXPECT_TRUE(snapshot(data.path()) == before) << "the data directory changed";
    }
    backup::setRestoreSwapHook({});
    resetRecords();
    restoreThroughWindow(QStringLiteral("d"));
    EXPECT_EQ(shownTexts().value(1), QStringLiteral("数据恢复成功！"));
    EXPECT_EQ(memberCount(), 1);
}

TEST_F(Backup, ARestoreKilledAnywhereInItsSwapIsRolledBackWhenTheRestoreWindowOpens)
{
    fillData(QStringLiteral("一"));
    ASSERT_TRUE(backupThroughWindow(QStringLiteral("d")));
    fillData(QStringLiteral("二"));
    const auto before = snapshot(data.path());
    const QString scratch = data.file(".恢复中");

    // The restore is killed before its first rename, then before its second, and so on, until one kill
    // point lies beyond the last rename and the restore goes through.
    QStringList killedAt;
    for (int killAt = 1;; ++killAt) {
        int renames = 0;
        backup::setRestoreSwapHook([&](const QString& path) {
            if (++renames < killAt)
                return backup::SwapHookAnswer::Go;
            killedAt << QFileInfo(path).fileName();
            return backup::SwapHookAnswer::Stop;
        });
        QString error;
        const backup::RestoreResult result = backup::restoreBackup(drives.backupOfD(), &error);
        backup::setRestoreSwapHook({});
        if (result == backup::RestoreResult::Restored) {
            EXPECT_EQ(memberCount(), 1);
            EXPECT_FALSE(QFileInfo::exists(scratch));
            break;
        }
        SCOPED_TRACE(killedAt.last().toStdString());
        ASSERT_EQ(result, backup::RestoreResult::FailedPartly) << error.toStdString();
        ASSERT_TRUE(QFileInfo(scratch).isDir()) << "the killed restore left no scratch folder";

        resetRecords();
        testing_ui::setNextMessageAnswer(ui::answers::Ok);
        RestoreWindow window(nullptr);
        ASSERT_EQ(testing_ui::shownMessages().size(), 1);
        EXPECT_EQ(testing_ui::shownMessages()[0].flags, 64);
        EXPECT_TRUE(testing_ui::shownMessages()[0].text.contains(QStringLiteral("复原")));
        EXPECT_TRUE(snapshot(data.path()) == before) << "the data directory was not rolled back";
        EXPECT_FALSE(QFileInfo::exists(scratch));
        ASSERT_LT(killAt, 200) << "the restore never went through";
    }
    // The kill points lay between the two renames of a table, among the lists, at the folders and at the mark
    // of the finished swap.
    EXPECT_GE(killedAt.count(QStringLiteral("数据库.edb")), 2);
    EXPECT_TRUE(killedAt.contains(QStringLiteral("民族设置")));
    EXPECT_GE(killedAt.count(QStringLiteral("记事本")), 2);
    EXPECT_TRUE(killedAt.contains(QStringLiteral("通讯录")));
}

TEST_F(Backup, ARestoreKilledDuringItsSwapIsRolledBackByTheNextRestore)
{
    fillData(QStringLiteral("一"));
    ASSERT_TRUE(backupThroughWindow(QStringLiteral("d")));
    fillData(QStringLiteral("二"));
    const auto before = snapshot(data.path());
    // Killed with the tables swapped, the lists half done.
    backup::setRestoreSwapHook([](const QString& path) {
        return QFileInfo(path).fileName() == QStringLiteral("学历设置") ? backup::SwapHookAnswer::Stop
                                                                        : backup::SwapHookAnswer::Go;
    });
    ASSERT_EQ(backup::restoreBackup(drives.backupOfD()), backup::RestoreResult::FailedPartly);
    backup::setRestoreSwapHook({});
    ASSERT_EQ(memberCount(), 1);

    // A restore refused at its backup first leaves the scratch folder alone ...
    TestDrives empty;
    EXPECT_EQ(backup::restoreBackup(empty.backupOfD()), backup::RestoreResult::NoBackup);
    EXPECT_TRUE(QFileInfo(data.file(".恢复中")).isDir());
    // ... and the next real one puts the old data back before it replaces it again.
    const QString backupFolder = drives.backupOfD();
    backup::setRestoreSwapHook([](const QString&) { return backup::SwapHookAnswer::Fail; });
    EXPECT_EQ(backup::restoreBackup(backupFolder), backup::RestoreResult::Failed);
    backup::setRestoreSwapHook({});
    EXPECT_TRUE(snapshot(data.path()) == before);
    EXPECT_EQ(backup::restoreBackup(backupFolder), backup::RestoreResult::Restored);
    EXPECT_EQ(memberCount(), 1);
}

TEST_F(Backup, WorkDoneOnAHalfRestoredDataDirectoryIsNeverRolledBackAway)
{
    fillData(QStringLiteral("一"));
    ASSERT_TRUE(backupThroughWindow(QStringLiteral("d")));
    fillData(QStringLiteral("二"));
    backup::setRestoreSwapHook([](const QString& path) {
        return QFileInfo(path).fileName() == QStringLiteral("kqzt.ini") ? backup::SwapHookAnswer::Stop
                                                                        : backup::SwapHookAnswer::Go;
    });
    ASSERT_EQ(backup::restoreBackup(drives.backupOfD()), backup::RestoreResult::FailedPartly);
    backup::setRestoreSwapHook({});
    // The program is used on the half-restored data before the restore window is opened again: that work is
    // newer than the restore's journal, whatever the resolution of file times.
    QString journal;
    QDirIterator it(data.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (journal.isEmpty() && it.hasNext()) {
        it.next();
        if (it.fileName() == QStringLiteral("交换日志"))
            journal = it.filePath();
    }
    QFile journalFile(journal);
    ASSERT_TRUE(journalFile.open(QIODevice::ReadWrite)) << journal.toStdString();
    ASSERT_TRUE(journalFile.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
    journalFile.close();
    addMember(QStringLiteral("新-001"), QStringLiteral("新会员"));
    const auto afterTheWork = snapshot(data.path());

    resetRecords();
    testing_ui::setNextMessageAnswer(ui::answers::Ok);
    RestoreWindow window(nullptr);
    ASSERT_EQ(testing_ui::shownMessages().size(), 1);
    EXPECT_EQ(testing_ui::shownMessages()[0].flags, 16);
    EXPECT_TRUE(testing_ui::shownMessages()[0].text.contains(QStringLiteral("/数据库.ed")));
    EXPECT_TRUE(snapshot(data.path()) == afterTheWork);
    EXPECT_EQ(memberCount(), 2);
}

TEST_F(Backup, AScratchFolderWithoutAJournalIsDeletedOnlyWhenItHoldsNoOldFiles)
{
    fillData(QStringLiteral("一"));
    ASSERT_TRUE(backupThroughWindow(QStringLiteral("d")));
    fillData(QStringLiteral("二"));
    const auto before = snapshot(data.path());

    // Killed while copying: only new copies, cleared without a word.
    writeFile(data.file(".恢复中/new/数据库.edb"), "half a copy");
    QDir().mkpath(data.file(".恢复中/old/设置"));
    resetRecords();
    {
        RestoreWindow window(nullptr);
        EXPECT_TRUE(testing_ui::shownMessages().isEmpty());
    }
    EXPECT_FALSE(QFileInfo::exists(data.file(".恢复中")));
    EXPECT_TRUE(snapshot(data.path()) == before);

    // Old files that no journal accounts for are kept, reported, and stop a restore.
    writeFile(data.file(".恢复中/old/kqzt.ini"), "the only copy");
    const auto withOldFiles = snapshot(data.path());
    resetRecords();
    {
        testing_ui::setNextMessageAnswer(ui::answers::Ok);
        RestoreWindow window(nullptr);
        ASSERT_EQ(testing_ui::shownMessages().size(), 1);
        EXPECT_EQ(testing_ui::shownMessages()[0].flags, 16);
        EXPECT_TRUE(testing_ui::shownMessages()[0].text.contains(data.file(".恢复中")));
        resetRecords();
        window.selectDrive(QStringLiteral("d"));
        testing_ui::setNextMessageAnswer(ui::answers::Ok);
        testing_ui::setNextMessageAnswer(ui::answers::Ok);
        window.startRestore();
        EXPECT_TRUE(shownTexts().value(1).startsWith(QStringLiteral("数据恢复失败")));
    }
    EXPECT_TRUE(snapshot(data.path()) == withOldFiles);
}

TEST_F(Backup, ARestoreIntoAWriteProtectedListFolderPutsTheTablesBack)
{
    fillData(QStringLiteral("一"));
    ASSERT_TRUE(backupThroughWindow(QStringLiteral("d")));
    fillData(QStringLiteral("二"));
    const auto tables = allTables();
    const auto before = snapshot(data.path());
    {
        ReadOnlyFolder locked(data.file("设置"));
        if (!locked.active())
            GTEST_SKIP() << "the folder cannot be made read-only here";
        resetRecords();
        restoreThroughWindow(QStringLiteral("d"));
        EXPECT_TRUE(shownTexts().value(1).startsWith(QStringLiteral("数据恢复失败")));
    }
    EXPECT_EQ(allTables(), tables);
    EXPECT_TRUE(snapshot(data.path()) == before);
}

TEST_F(Backup, ABackupWithoutDiariesKeepsTheCurrentOnes)
{
    fillData(QStringLiteral("一"));
    ASSERT_TRUE(backupThroughWindow(QStringLiteral("d")));
    ASSERT_TRUE(QDir(drives.backupOfD() + QStringLiteral("/记事本")).removeRecursively());
    fillData(QStringLiteral("二"));
    resetRecords();
    restoreThroughWindow(QStringLiteral("d"));
    EXPECT_EQ(shownTexts().value(1), QStringLiteral("数据恢复成功！"));
    EXPECT_EQ(QDir(data.file("记事本")).entryList(QDir::Files),
        (QStringList { QStringLiteral("一.edb"), QStringLiteral("二.edb") }));
    EXPECT_EQ(QDir(data.file("通讯录")).entryList(QDir::Files), QStringList { QStringLiteral("一.edb") });
    EXPECT_EQ(memberCount(), 1);
}

TEST_F(Backup, AFailedBackupKeepsTheEarlierBackupWhole)
{
    fillData(QStringLiteral("一"));
    ASSERT_TRUE(backupThroughWindow(QStringLiteral("d")));
    const auto earlier = snapshot(drives.backupOfD());
    fillData(QStringLiteral("二"));
    // 查询库 is copied after 数据库, dlmm, 基本设置 and 显示字段: it no longer opens.
    writeFile(data.file("查询库.edb"), "garbage instead of a table");

    resetRecords();
    BackupWindow window;
    window.selectDrive(QStringLiteral("d"));
    window.show();
    testing_ui::setNextMessageAnswer(ui::answers::Ok);
    window.startBackup();
    ASSERT_EQ(testing_ui::shownMessages().size(), 1);
    EXPECT_TRUE(testing_ui::shownMessages()[0].text.startsWith(QStringLiteral("数据备份失败\n无法打开表“查询库”：")))
        << testing_ui::shownMessages()[0].text.toStdString();
    EXPECT_EQ(testing_ui::shownMessages()[0].flags, 16);
    EXPECT_EQ(testing_ui::shownMessages()[0].title, QStringLiteral("错误："));
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(snapshot(drives.backupOfD()) == earlier);
}

TEST_F(Backup, ABackupKilledAtAnyStepOfItsSwapLeavesTheEarlierBackupOrTheNewOneAndTheNextBackupCleansUp)
{
    fillData(QStringLiteral("一"));
    ASSERT_TRUE(backup::writeBackup(drives.backupOfD()));
    const auto earlier = backupContent(drives.backupOfD());
    QTemporaryDir savedEarlier;
    ASSERT_TRUE(copyFolder(drives.backupOfD(), savedEarlier.path()));
    QFile::remove(data.file("记事本/一.edb"));
    fillData(QStringLiteral("二"));
    // The new backup: the data directory's, with the diary that only the earlier backup holds.
    const auto fresh = [&] {
        TestDrives other;
        EXPECT_TRUE(backup::writeBackup(other.backupOfD()));
        writeFile(other.backupOfD() + QStringLiteral("/记事本/一.edb"), QByteArrayLiteral("一"));
        return backupContent(other.backupOfD());
    }();
    ASSERT_NE(earlier, fresh);
    const QStringList driveBefore = QDir(drives.d()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    // Where the file system exchanges the two folders in one step, and where it cannot (the two moves).
    for (const bool exchange : { true, false }) {
        SCOPED_TRACE(exchange ? "exchange" : "two moves");
        if (exchange && !canExchangeFolders(drives.d())) {
            std::cerr << "the file system of the test drive cannot exchange two folders; only the two moves run\n";
            continue;
        }
        QList<backup::BackupSwapStep> killedAt;
        QList<bool> leftTheNewOne;
        for (int killAt = 1;; ++killAt) {
            ASSERT_LT(killAt, 10) << "the backup never went through";
            // Each kill meets the earlier backup.
            ASSERT_TRUE(QDir(drives.backupOfD()).removeRecursively());
            ASSERT_TRUE(copyFolder(savedEarlier.path(), drives.backupOfD()));
            int steps = 0;
            backup::setBackupSwapHook([&](backup::BackupSwapStep step) {
                if (!exchange && step == backup::BackupSwapStep::Exchange)
                    return backup::SwapHookAnswer::Fail;
                if (++steps < killAt)
                    return backup::SwapHookAnswer::Go;
                killedAt << step;
                return backup::SwapHookAnswer::Stop;
            });
            const bool done = backup::writeBackup(drives.backupOfD());
            backup::setBackupSwapHook({});
            if (done) {
                EXPECT_TRUE(backupContent(drives.backupOfD()) == fresh);
                break;
            }
            SCOPED_TRACE(int(killedAt.last()));
            // What a restore then reads is one whole backup, the earlier or the new.
            ASSERT_TRUE(backup::settleInterruptedBackup(drives.backupOfD()));
            const auto left = backupContent(drives.backupOfD());
            EXPECT_TRUE(left == earlier || left == fresh) << "the backup folder mixes two backups";
            leftTheNewOne << (left == fresh);

            // The next backup goes through and leaves nothing of the killed one on the drive.
            ASSERT_TRUE(backup::writeBackup(drives.backupOfD()));
            EXPECT_TRUE(backupContent(drives.backupOfD()) == fresh);
            EXPECT_EQ(QDir(drives.d()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), driveBefore);
        }
        using Step = backup::BackupSwapStep;
        if (exchange) {
            EXPECT_EQ(killedAt, (QList<Step> { Step::Exchange, Step::RemoveEarlier }));
            EXPECT_EQ(leftTheNewOne, (QList<bool> { false, true }));
        } else {
            EXPECT_EQ(killedAt, (QList<Step> { Step::MoveEarlierAside, Step::MoveNewIn, Step::RemoveEarlier }));
            EXPECT_EQ(leftTheNewOne, (QList<bool> { false, false, true }));
        }
    }
}

TEST_F(Backup, ABackupThatFailsAtAStepOfItsSwapKeepsTheEarlierBackupWhole)
{
    fillData(QStringLiteral("一"));
    ASSERT_TRUE(backupThroughWindow(QStringLiteral("d")));
    const auto earlier = snapshot(drives.backupOfD());
    const QStringList driveBefore = QDir(drives.d()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    fillData(QStringLiteral("二"));
    for (const backup::BackupSwapStep failing :
        { backup::BackupSwapStep::MoveEarlierAside, backup::BackupSwapStep::MoveNewIn }) {
        SCOPED_TRACE(int(failing));
        backup::setBackupSwapHook([&](backup::BackupSwapStep step) {
            return step == failing || step == backup::BackupSwapStep::Exchange ? backup::SwapHookAnswer::Fail
                                                                               : backup::SwapHookAnswer::Go;
        });
        resetRecords();
        EXPECT_FALSE(backupThroughWindow(QStringLiteral("d")));
        ASSERT_EQ(shownTexts().size(), 1);
        EXPECT_TRUE(shownTexts()[0].startsWith(QStringLiteral("数据备份失败\n"))) << shownTexts()[0].toStdString();
        EXPECT_TRUE(snapshot(drives.backupOfD()) == earlier) << "the earlier backup changed";
        EXPECT_EQ(QDir(drives.d()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), driveBefore);
    }
}

TEST_F(Backup, ARestoreAfterAKilledBackupReadsTheEarlierBackup)
{
    fillData(QStringLiteral("一"));
    ASSERT_TRUE(backupThroughWindow(QStringLiteral("d")));
    fillData(QStringLiteral("二"));
    // Killed with the earlier backup moved aside and the new one not yet in place.
    backup::setBackupSwapHook([](backup::BackupSwapStep step) {
        switch (step) {
        case backup::BackupSwapStep::Exchange:
            return backup::SwapHookAnswer::Fail;
        case backup::BackupSwapStep::MoveNewIn:
            return backup::SwapHookAnswer::Stop;
        default:
            return backup::SwapHookAnswer::Go;
        }
    });
    ASSERT_FALSE(backup::writeBackup(drives.backupOfD()));
    backup::setBackupSwapHook({});
    ASSERT_FALSE(QFileInfo::exists(drives.backupOfD()));

    resetRecords();
    restoreThroughWindow(QStringLiteral("d"));
    EXPECT_EQ(shownTexts().value(1), QStringLiteral("数据恢复成功！"));
    EXPECT_EQ(memberCount(), 1);

    // A backup killed while it wrote its scratch folder: the restore ignores it, the next backup removes it.
    const QString scratch = drives.d() + QStringLiteral("/.") + backupName + QStringLiteral(".写入中");
    writeFile(scratch + QStringLiteral("/数据库.edb"), "half a table");
    resetRecords();
    restoreThroughWindow(QStringLiteral("d"));
    EXPECT_EQ(shownTexts().value(1), QStringLiteral("数据恢复成功！"));
    fillData(QStringLiteral("三"));
    ASSERT_TRUE(backupThroughWindow(QStringLiteral("d")));
    EXPECT_EQ(
        QDir(drives.d()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList { backupName });
    EXPECT_EQ(rows(drives.backupOfD() + QStringLiteral("/数据库")), rows(datastore::dataPath(datastore::memberTable)));
}

TEST_F(Backup, ABackupToADriveThatCannotTakeTheFolderFails)
{
    testing_ui::setNextMessageAnswer(ui::answers::Ok);
    testing_ui::setNextMessageAnswer(ui::answers::Ok);
    {
        ReadOnlyFolder locked(drives.d());
        if (!locked.active())
            GTEST_SKIP() << "the folder cannot be made read-only here";
        EXPECT_FALSE(backupToDrive(QStringLiteral("d")));
    }
    EXPECT_FALSE(backupToDrive(QStringLiteral("q"))); // no such drive
    const QStringList shown = shownTexts();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("数据备份失败\n无法建立"))) << shown[0].toStdString();
    EXPECT_TRUE(shown[0].endsWith(QStringLiteral("：没有访问权限"))) << shown[0].toStdString();
    EXPECT_EQ(shown[1], QStringLiteral("数据备份失败\n没有驱动器 q。"));
    EXPECT_FALSE(QFileInfo::exists(drives.backupOfD()));
}

TEST_F(Backup, ABackupToAFullDriveFailsAndLosesNothing)
{
    fillData(QStringLiteral("一"));
    const QString probe = drives.c() + QStringLiteral("/probe");
    ASSERT_TRUE(backup::writeBackup(probe));
    const qint64 backupSize = totalSize(snapshot(probe));
    SizeLimitedFolder small(drives.d(), 3 * backupSize + 1024 * 1024);
    if (!small.active())
        GTEST_SKIP() << "a size-limited file system cannot be mounted here (mounting needs the superuser)";

    ASSERT_TRUE(backupThroughWindow(QStringLiteral("d")));
    const auto earlier = snapshot(drives.backupOfD());
    SizeLimitedFolder::fillUp(drives.d() + QStringLiteral("/filler"));
    fillData(QStringLiteral("二"));
    const auto dataBefore = snapshot(data.path());

    resetRecords();
    EXPECT_FALSE(backupThroughWindow(QStringLiteral("d")));
    ASSERT_EQ(shownTexts().size(), 1);
    EXPECT_TRUE(shownTexts()[0].startsWith(QStringLiteral("数据备份失败\n"))) << shownTexts()[0].toStdString();
    EXPECT_TRUE(shownTexts()[0].contains(QStringLiteral("磁盘已满"))) << shownTexts()[0].toStdString();
    EXPECT_TRUE(snapshot(drives.backupOfD()) == earlier) << "the earlier backup changed";
    EXPECT_TRUE(snapshot(data.path()) == dataBefore);

    // The full drive still gives back the earlier backup.
    resetRecords();
    restoreThroughWindow(QStringLiteral("d"));
    EXPECT_EQ(shownTexts().value(1), QStringLiteral("数据恢复成功！"));
    EXPECT_EQ(memberCount(), 1);
}

TEST_F(Backup, InitialisationWithThePasswordEmptiesTheMembersOnly)
{
    fillData(QStringLiteral("一"));
    writeFile(data.file("zszl/一-001/照片说明.txt"), "x");
    const auto before = snapshot(data.path());
    auto unchangedBesidesMembers = [&] {
        auto now = snapshot(data.path());
        auto expected = before;
        for (auto* files : { &now, &expected }) {
            for (auto it = files->begin(); it != files->end();)
                it = it->first.startsWith(QStringLiteral("数据库.")) || it->first.startsWith(QStringLiteral("zszl/"))
                    ? files->erase(it)
                    : std::next(it);
        }
        return now == expected;
    };

    struct Case
    {
        QString password;
        QString message;
        int members;
    } cases[] = {
        { QStringLiteral("57"), QStringLiteral("密码输入错误！"), 1 },
        { QStringLiteral("574 "), QStringLiteral("密码输入错误！"), 1 },
        { QStringLiteral("574"), QStringLiteral("初始化完成！"), 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.password.toStdString());
        resetRecords();
        InitialiseWindow window(nullptr);
        auto* box = window.findChild<QLineEdit*>(QStringLiteral("编辑框1"));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->echoMode(), QLineEdit::Password);
        box->setText(c.password);
        window.show();
        testing_ui::setNextMessageAnswer(ui::answers::Ok);
        window.findChild<QPushButton*>(QStringLiteral("超级按钮1"))->click();
        EXPECT_EQ(shownTexts(), QStringList { c.message });
        EXPECT_EQ(testing_ui::shownMessages().value(0).title, QStringLiteral("提示信息："));
        EXPECT_FALSE(window.isVisible()); // closed in both cases
        EXPECT_EQ(memberCount(), c.members);
        EXPECT_EQ(QFileInfo::exists(data.file("zszl/一-001")), c.members == 1);
        EXPECT_TRUE(QFileInfo(data.file("zszl")).isDir());
        EXPECT_TRUE(unchangedBesidesMembers());
    }
    EXPECT_TRUE(QDir(data.file("zszl")).isEmpty());
    EXPECT_EQ(operators::operatorNames().value_or(QStringList()).size(), 2);
}

TEST_F(Backup, TheMainWindowsListEmptiesAtOnceAfterAnInitialisationAndARestoreRenewsItsCount)
{
    addMember(QStringLiteral("A1"), QStringLiteral("甲"));
    addMember(QStringLiteral("A2"), QStringLiteral("乙"));
    auto* main = newMainWindow();
    ui::loadIndependent(main);
    QApplication::setActiveWindow(main);
    ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    QCoreApplication::processEvents();
    QTreeWidget* tree = main->categoryTree();
    ASSERT_GT(tree->topLevelItemCount(), 0);
    tree->setCurrentItem(nullptr);
    tree->setCurrentItem(tree->topLevelItem(0)); // 全部会员
    ASSERT_EQ(main->memberListRowCount(), 2);
    const QString countOfTwo = main->countLabel()->text();
    ASSERT_TRUE(backupThroughWindow(QStringLiteral("d")));

    // Both windows as the main window's 初始化 and 数据恢复 open them.
    resetRecords();
    testing_ui::setNextMessageAnswer(ui::answers::Ok); // 真的要进行初始化吗？
    testing_ui::expectDialog([](QWidget& dialog) {
        auto& initialise = static_cast<InitialiseWindow&>(dialog);
        initialise.findChild<QLineEdit*>(QStringLiteral("编辑框1"))->setText(QStringLiteral("574"));
        testing_ui::setNextMessageAnswer(ui::answers::Ok);
        initialise.confirm();
    });
    main->menuAction(QStringLiteral("初始化"))->trigger();
    ASSERT_EQ(testing_ui::loadedWindows().size(), 1);
    EXPECT_EQ(testing_ui::loadedWindows()[0].objectName, QStringLiteral("InitialiseWindow"));
    EXPECT_EQ(shownTexts().mid(1), QStringList { QStringLiteral("初始化完成！") });
    EXPECT_EQ(main->memberListRowCount(), 0);
    EXPECT_NE(main->countLabel()->text(), countOfTwo);

    // The restore renews the tree and the count from the restored result table; the rows wait for the next
    // selection.
    resetRecords();
    testing_ui::expectDialog([](QWidget& dialog) {
        auto& restore = static_cast<RestoreWindow&>(dialog);
        restore.selectDrive(QStringLiteral("d"));
        testing_ui::setNextMessageAnswer(ui::answers::Ok); // the question
        testing_ui::setNextMessageAnswer(ui::answers::Ok); // the result
        restore.startRestore();
        EXPECT_TRUE(restore.isVisible()) << "the window stays open after a restore";
        restore.close();
    });
    main->menuAction(QStringLiteral("数据恢复"))->trigger();
    ASSERT_EQ(testing_ui::loadedWindows().size(), 1);
    EXPECT_EQ(testing_ui::loadedWindows()[0].objectName, QStringLiteral("RestoreWindow"));
    EXPECT_EQ(shownTexts().value(1), QStringLiteral("数据恢复成功！"));
    EXPECT_EQ(main->countLabel()->text(), countOfTwo);
    EXPECT_EQ(main->memberListRowCount(), 0);
    EXPECT_EQ(memberCount(), 2);

    // Closing would run the exit procedure: the window is only deleted.
    delete main;
}
