/*
 * Tests writeCaptureFiles, which saves one picture to two paths, a bitmap and a JPEG, and on
 * failure returns false with a Chinese message in its error out-parameter. Each test works in a
 * fresh ScopedDataDirectory. The full-disk and read-only cases skip themselves when
 * SizeLimitedFolder or ReadOnlyFolder cannot set up the condition. They then check that the
 * message names the bitmap path, the first of the two files, and that no .bmp is left behind.
 */
#include "common/ui/CameraCapture.h"

#include "tests/common/ReadOnlyFolder.h"
#include "tests/common/SizeLimitedFolder.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

namespace {

// A square RGB32 picture of one colour; its size is what the read-back checks compare.
QImage frame(int size)
{
    QImage picture(size, size, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    return picture;
}

TEST(CameraCapture, BothCaptureFilesAreWrittenAndReadBack)
{
    ScopedDataDirectory dir;
    QString error;
    ASSERT_TRUE(writeCaptureFiles(frame(40), dir.file("a.bmp"), dir.file("b.jpeg"), &error)) << error.toStdString();
    EXPECT_EQ(QImage(dir.file("a.bmp")).size(), QSize(40, 40));
    EXPECT_EQ(QImage(dir.file("b.jpeg")).size(), QSize(40, 40));
}

TEST(CameraCapture, AFullDiskSaysSoAndLeavesNoHalfPicture)
{
    ScopedDataDirectory dir;
    const QString disk = dir.file(QStringLiteral("小盘"));
    ASSERT_TRUE(QDir().mkpath(disk));
    // A 256 KiB file system is mounted on the folder, and fillUp then takes its free space, so the
    // 200-pixel frame cannot be written.
    SizeLimitedFolder small(disk, 256 * 1024);
    if (!small.active())
        GTEST_SKIP() << "a size-limited file system cannot be mounted here (mounting needs the superuser)";
    SizeLimitedFolder::fillUp(disk + QStringLiteral("/filler"));
    QString error;
    EXPECT_FALSE(writeCaptureFiles(frame(200), disk + "/a.bmp", disk + "/b.jpeg", &error));
    EXPECT_EQ(error, QStringLiteral("无法写入文件 %1/a.bmp：磁盘已满").arg(disk));
    // Only the filler may remain. Hidden files are listed too, so a leftover temporary file from
    // the failed save would also be counted.
    EXPECT_EQ(QDir(disk).entryList(QDir::Files | QDir::Hidden), QStringList { QStringLiteral("filler") });
}

TEST(CameraCapture, AReadOnlyFolderSaysSo)
{
    ScopedDataDirectory dir;
    QString error;
    {
        ReadOnlyFolder locked(dir.path());
        if (!locked.active())
            GTEST_SKIP() << "the folder cannot be made read-only here";
        EXPECT_FALSE(writeCaptureFiles(frame(40), dir.file("a.bmp"), dir.file("b.jpeg"), &error));
    }
    // The message is checked outside the block that holds the ReadOnlyFolder. It must name the
    // bitmap path, the first file written.
    EXPECT_EQ(error, QStringLiteral("无法写入文件 %1：没有访问权限").arg(dir.file("a.bmp")));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".bmp")).isEmpty());
}

} // namespace
