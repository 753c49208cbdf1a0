/*
 * Checks that system error numbers become short Chinese reasons that depend on whether the access
 * reads or writes. It also checks that the file writers report those reasons when real failures
 * happen. The table test maps numbers directly, and the device tests pass the errno of a failing
 * write to deviceReason. The FailedWrite fixture causes full-disk, read-only, locked-folder,
 * missing-folder and too-long-name failures. For each it checks the message and that the folder
 * and the earlier file are unchanged. Tests that need mounting or permission changes skip
 * themselves when the machine cannot provide them.
 */
#include "common/SystemErrors.h"

#include "common/export/ExportFile.h"
#include "common/text/TextFile.h"
#include "tests/common/FailDevice.h"
#include "tests/common/ReadOnlyFolder.h"
#include "tests/common/SizeLimitedFolder.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>

namespace {

using systemerrors::Access;

// The same number can give a different reason by access: ENOENT names a missing folder for a write
// and a missing file for a read. EPROTO stands for a number with no reason of its own, whose text
// keeps the number.
TEST(SystemErrors, EveryCommonFailureHasAShortChineseReasonAndOthersKeepTheirNumber)
{
    // Each case pairs an error number and an access with the expected reason, given as UTF-8
    // bytes.
    const struct
    {
        int errorNumber;
        Access access;
        const char* reason;
    } cases[] = {
        { ENOSPC, Access::Write, "磁盘已满" },
        { EROFS, Access::Write, "磁盘是只读的（只读文件系统）" },
        { EACCES, Access::Write, "没有访问权限" },
        { EPERM, Access::Read, "没有访问权限" },
        { ENOENT, Access::Write, "文件夹不存在" },
        { ENOENT, Access::Read, "文件不存在" },
        { ENAMETOOLONG, Access::Write, "文件名太长" },
        { EDQUOT, Access::Write, "超出了磁盘配额" },
        { EIO, Access::Read, "磁盘读写出错（输入输出错误）" },
        { EPROTO, Access::Write, "系统错误（错误号 71）" },
    };
    // The error number is streamed on failure so that a mismatch names its case.
    for (const auto& c : cases)
        EXPECT_EQ(systemerrors::reason(c.errorNumber, c.access), QString::fromUtf8(c.reason)) << c.errorNumber;
}

TEST(SystemErrors, AFailingDeviceGivesTheReasonOfItsErrorNumberNotItsOwnText)
{
    // As the expectations below show, this device takes 4 bytes of the first 8-byte write and
    // answers -1 to the next one.
    FailDevice device(4, ENOSPC);
    // errno is cleared first so that the value read after the failing write can only have come
    // from that write.
    errno = 0;
    EXPECT_EQ(device.write("12345678", 8), 4);
    EXPECT_EQ(device.write("5678", 4), -1);
    // The reason is taken from errno, not from the device's own error text.
    EXPECT_EQ(systemerrors::deviceReason(device, errno), QStringLiteral("磁盘已满"));
    // Without an error number a device that is no file only says that writing failed.
    EXPECT_EQ(systemerrors::deviceReason(device, 0), QStringLiteral("写入文件出错"));
}

TEST(SystemErrors, TheFullDeviceOfTheSystemReadsAsAFullDisk)
{
    // /dev/full refuses every write with ENOSPC, so it gives a real full-disk error without
    // mounting anything.
    QFile full(QStringLiteral("/dev/full"));
    // Unbuffered makes write reach the device at once, so the failure and its errno appear in this
    // call rather than at a later flush.
    if (!full.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        GTEST_SKIP() << "this machine has no /dev/full";
    errno = 0;
    EXPECT_EQ(full.write("member"), -1);
    EXPECT_EQ(systemerrors::deviceReason(full, errno), QStringLiteral("磁盘已满"));
}

// What each write of a file meets on a full disk, a read-only file system, a folder closed to the program, a
// missing folder and a name the file system cannot take: the reason, the earlier file whole, no file left.
class FailedWrite : public ::testing::Test
{
protected:
    // Both folders are made anew for each test, and an assertion here stops the test because
    // nothing after it could mean anything.
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(QDir().mkpath(disk));
    }

    // Writes through `write` into `path` where `earlier` stands; checks that it fails with `reason` and that
    // the folder holds what it held before.
    void expectFailure(
        const std::function<bool(const QString&, QString*)>& write, const QString& path, const QString& reason)
    {
        // The listing, hidden files included, is taken before the write so that any temporary file
        // left behind shows up as a difference.
        const QString where = QFileInfo(path).absolutePath();
        const QStringList before = QDir(where).entryList(QDir::Files | QDir::Hidden);
        // The earlier bytes are compared after the failed write to prove the target file was not
        // touched.
        const QByteArray earlier = readBytes(path);
        QString error;
        EXPECT_FALSE(write(path, &error));
        EXPECT_EQ(error, reason) << error.toStdString();
        EXPECT_EQ(readBytes(path), earlier);
        EXPECT_EQ(QDir(where).entryList(QDir::Files | QDir::Hidden), before);
    }

    static bool exportWrite(const QString& path, QString* error)
    {
        ExportFile file(path);
        // The 512 KiB payload is twice the 256 KiB limit of the small disk, so it cannot fit
        // there. open, write and commit stop at the first failure because of &&, and errorString
        // is read in every case so the caller gets the reason.
        const bool ok = file.open() && file.write(QByteArray(512 * 1024, 'm')) && file.commit();
        *error = file.errorString();
        return ok;
    }

    static bool textWrite(const QString& path, QString* error)
    {
        // The payload has the same size as exportWrite's, so both writers meet the full disk.
        return textfile::writeFileAtomically(path, QByteArray(512 * 1024, 't'), error);
    }

    // dir is declared before folder and disk because their initialisers call dir.file, and members
    // are initialised in declaration order.
    ScopedDataDirectory dir;
    const QString folder = dir.file(QStringLiteral("文件夹"));
    const QString disk = dir.file(QStringLiteral("小盘"));
};

TEST_F(FailedWrite, AFullDiskReadsAsAFullDisk)
{
    // The 256 KiB limit lies below the 512 KiB payload written by both writers.
    SizeLimitedFolder small(disk, 256 * 1024);
    if (!small.active())
        GTEST_SKIP() << "a size-limited file system cannot be mounted here (mounting needs the superuser)";
    const QString path = disk + QStringLiteral("/会员档案.txt");
    // The earlier content is in place before the failures so that each expectFailure can check it
    // survives.
    writeBytes(path, "earlier");
    // The export writer and the text writer begin their messages with different words, and both
    // end with the same reason.
    expectFailure(exportWrite, path, QStringLiteral("不能写入文件 %1：磁盘已满").arg(path));
    expectFailure(textWrite, path, QStringLiteral("无法写入文件 %1：磁盘已满").arg(path));
}

TEST_F(FailedWrite, AReadOnlyFileSystemSaysSo)
{
    // 1 MiB holds the earlier file; the file system is then made read-only.
    SizeLimitedFolder medium(disk, 1024 * 1024);
    if (!medium.active())
        GTEST_SKIP() << "a file system cannot be mounted here (mounting needs the superuser)";
    const QString path = disk + QStringLiteral("/kqzt.ini");
    writeBytes(path, "earlier");
    // From here on, the writes below are refused by the file system itself rather than by
    // permissions.
    ASSERT_TRUE(medium.makeReadOnly());
    expectFailure(exportWrite, path, QStringLiteral("不能写入文件 %1：磁盘是只读的（只读文件系统）").arg(path));
    expectFailure(textWrite, path, QStringLiteral("无法写入文件 %1：磁盘是只读的（只读文件系统）").arg(path));
}

TEST_F(FailedWrite, AFolderClosedToTheProgramHasNoRights)
{
    // The file is written before the folder is locked, so afterwards only new files beside it are
    // barred.
    const QString path = folder + QStringLiteral("/民族设置");
    writeBytes(path, "earlier");
    ReadOnlyFolder locked(folder);
    if (!locked.active())
        GTEST_SKIP() << "the folder cannot be made read-only here";
    expectFailure(exportWrite, path, QStringLiteral("不能写入文件 %1：没有访问权限").arg(path));
    expectFailure(textWrite, path, QStringLiteral("无法写入文件 %1：没有访问权限").arg(path));
}

TEST_F(FailedWrite, AMissingFolderOrATooLongNameIsNamed)
{
    // The file's folder does not exist; the check after the write proves that the writer did not
    // create it.
    const QString missing = folder + QStringLiteral("/没有/会员档案.xls");
    QString error;
    EXPECT_FALSE(exportWrite(missing, &error));
    EXPECT_EQ(error, QStringLiteral("不能写入文件 %1：文件夹不存在").arg(missing));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/没有")));

    // Each of the 100 characters takes three bytes in UTF-8, which goes past the 255-byte name
    // limit of common Linux file systems.
    const QString tooLong = folder + QLatin1Char('/') + QString(100, QChar(0x4f1a)); // 300 bytes in UTF-8
    expectFailure(exportWrite, tooLong, QStringLiteral("不能写入文件 %1：文件名太长").arg(tooLong));
}

} // namespace
