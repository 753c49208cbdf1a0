/*
 * Checks textfile's reading and writing of files that hold one value per line in GBK or GB18030
 * with CR LF line ends. A read reports ok, the lines or the whole text, an error text, and whether
 * invalid bytes were met. Writes replace the file atomically, so the tests check the result and
 * also that a failed write leaves the earlier file and no stray files. ReadOnlyFolder and
 * SizeLimitedFolder cause permission and full-disk failures, and those tests skip when the machine
 * cannot provide them.
 */
#include "common/text/TextFile.h"

#include "common/text/Gb18030.h"
#include "tests/common/ReadOnlyFolder.h"
#include "tests/common/SizeLimitedFolder.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

} // namespace

TEST(TextFile, ReadsOneValuePerLine)
{
    // U+20000 lies outside GBK and needs GB18030's four-byte form, and it is two QChars.
    const QString fourByte = QString::fromUcs4(U"\U00020000");
    // Each case writes raw bytes and expects these values back. The cases show that the last line
    // needs no CR LF, an empty line is an empty value, a lone LF also ends a line, and blanks are
    // not trimmed.
    struct Case
    {
        const char* name;
        QByteArray bytes;
        QStringList lines;
    } cases[] = {
        { "empty file", QByteArray(), {} },
        { "every line ended", gbk("汉族\r\n回族\r\n"), { QStringLiteral("汉族"), QStringLiteral("回族") } },
        { "last line without CR LF", gbk("汉族\r\n回族"), { QStringLiteral("汉族"), QStringLiteral("回族") } },
        { "empty line is a value", gbk("汉族\r\n\r\n回族\r\n"),
            { QStringLiteral("汉族"), QString(), QStringLiteral("回族") } },
        { "one empty value", QByteArray("\r\n"), { QString() } },
        { "trailing empty value", gbk("汉族\r\n\r\n"), { QStringLiteral("汉族"), QString() } },
        { "lone LF ends a line", gbk("汉族\n回族\n"), { QStringLiteral("汉族"), QStringLiteral("回族") } },
        { "blanks are kept", gbk(" 是 \r\n"), { QStringLiteral(" 是 ") } },
        { "characters outside GBK", gb18030::encode(fourByte + QStringLiteral("€\r\n")),
            { fourByte + QStringLiteral("€") } },
    };
    ScopedDataDirectory dir;
    for (const Case& c : cases) {
        // The same file is rewritten for each case.
        const QString path = dir.file(QStringLiteral("民族设置"));
        writeBytes(path, c.bytes);
        const textfile::ReadResult result = textfile::readLines(path);
        // The case name and the error text are streamed so that a failure says which case it was.
        EXPECT_TRUE(result.ok) << c.name << result.error.toStdString();
        EXPECT_FALSE(result.hadInvalidBytes) << c.name;
        EXPECT_EQ(result.lines, c.lines) << c.name;
    }
}

TEST(TextFile, WritesGbkLinesEachEndedByCrLf)
{
    ScopedDataDirectory dir;
    const QString path = dir.file(QStringLiteral("学历设置"));
    // The empty value and the trailing blank check that writing keeps them. The last value is
    // outside GBK and needs GB18030.
    const QStringList values { QStringLiteral("大专"), QString(), QStringLiteral("本科 "),
        QString::fromUcs4(U"\U00020000") };
    QString error;
    ASSERT_TRUE(textfile::writeLines(path, values, &error)) << error.toStdString();
    // 大专 is B4F3 D7A8 in GBK.
    EXPECT_EQ(readBytes(path).left(6).toHex(), QByteArray("b4f3d7a80d0a"));
    // Each value is followed by CR LF, so the empty value becomes a bare CR LF.
    EXPECT_EQ(readBytes(path), gbk("大专\r\n\r\n本科 \r\n") + gb18030::encode(values.last()) + "\r\n");
    // Reading the file gives back exactly the list that was written.
    EXPECT_EQ(textfile::readLines(path).lines, values);

    // A rewrite replaces the whole list.
    ASSERT_TRUE(textfile::writeLines(path, { QStringLiteral("硕士") }));
    EXPECT_EQ(textfile::readLines(path).lines, QStringList { QStringLiteral("硕士") });
    // An empty list writes an empty file, not a single CR LF.
    ASSERT_TRUE(textfile::writeLines(path, {}));
    EXPECT_EQ(readBytes(path), QByteArray());
    // Only the target remains in the folder after the three writes.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList { QStringLiteral("学历设置") })
        << "no temporary file is left behind";
}

TEST(TextFile, MissingFileIsCreatedEmptyOnlyWhenAsked)
{
    ScopedDataDirectory dir;
    const QString path = dir.file(QStringLiteral("国籍设置"));

    // Without the create flag, a missing file is an error and is not created.
    const textfile::ReadResult plain = textfile::readLines(path);
    EXPECT_FALSE(plain.ok);
    EXPECT_FALSE(plain.error.isEmpty());
    EXPECT_FALSE(QFile::exists(path));

    // A second argument of true asks for a missing file to be created empty.
    const textfile::ReadResult created = textfile::readLines(path, true);
    EXPECT_TRUE(created.ok) << created.error.toStdString();
    EXPECT_TRUE(created.lines.isEmpty());
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_EQ(QFileInfo(path).size(), 0);

    // An existing file is read, never truncated, by the creating read.
    writeBytes(path, gbk("中国\r\n"));
    EXPECT_EQ(textfile::readLines(path, true).lines, QStringList { QStringLiteral("中国") });

    // The creating read does not make a missing folder: it fails with an error and no lines.
    const textfile::ReadResult noFolder = textfile::readLines(dir.file(QStringLiteral("设置/民族设置")), true);
    EXPECT_FALSE(noFolder.ok);
    EXPECT_FALSE(noFolder.error.isEmpty());
    EXPECT_TRUE(noFolder.lines.isEmpty());
}

TEST(TextFile, WrongEncodingReadsWhatItCanAndKeepsTheFile)
{
    ScopedDataDirectory dir;
    const QString path = dir.file(QStringLiteral("民族设置"));
    // UTF-8 bytes of 汉 then 蒙古族: the three-byte sequence leaves a lead byte before the CR, which is no GB18030.
    const QByteArray utf8 = QStringLiteral("汉\r\n蒙古族\r\n回族").toUtf8();
    // The bytes must really be invalid, or this test would prove nothing.
    ASSERT_FALSE(gb18030::isValid(utf8));
    writeBytes(path, utf8);

    // The create flag does not make the read rewrite an existing file that holds bad bytes.
    const textfile::ReadResult result = textfile::readLines(path, true);
    EXPECT_TRUE(result.ok);
    // The read still succeeds; bad bytes only set hadInvalidBytes.
    EXPECT_TRUE(result.hadInvalidBytes);
    EXPECT_EQ(result.lines.size(), 3);
    // Invalid bytes decode to U+FFFD, the replacement character, and are not dropped.
    EXPECT_TRUE(result.lines.first().contains(QChar(0xFFFD)));
    EXPECT_EQ(readBytes(path), utf8) << "reading never rewrites the file";

    // The second line is a byte pair that the test expects to be invalid, placed after a valid
    // line.
    writeBytes(path, gbk("汉族\r\n") + QByteArray::fromHex("ff30") + "\r\n");
    const textfile::ReadResult mixed = textfile::readLines(path);
    EXPECT_TRUE(mixed.hadInvalidBytes);
    ASSERT_EQ(mixed.lines.size(), 2);
    EXPECT_EQ(mixed.lines.first(), QStringLiteral("汉族")) << "the valid lines read as they are";
}

TEST(TextFile, FailedWriteLeavesTheOldFile)
{
    ScopedDataDirectory dir;
    const QString folder = dir.file(QStringLiteral("设置"));
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString path = folder + QStringLiteral("/婚姻情况设置");
    // The earlier content is written while the folder is still writable.
    ASSERT_TRUE(textfile::writeLines(path, { QStringLiteral("未婚"), QStringLiteral("离异") }));
    const QByteArray before = readBytes(path);

    {
        // The lock lasts only for this block.
        ReadOnlyFolder readOnly(folder);
        // Skipping here ends the whole test, including the checks after the block.
        if (!readOnly.active())
            GTEST_SKIP() << "the folder cannot be made read-only here";
        QString error;
        EXPECT_FALSE(textfile::writeLines(path, { QStringLiteral("丧偶") }, &error));
        EXPECT_EQ(error, QStringLiteral("无法写入文件 %1：没有访问权限").arg(path));
    }
    EXPECT_EQ(readBytes(path), before);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList { QStringLiteral("婚姻情况设置") });

    QString error;
    // A missing folder gives its own reason, and the message carries the whole target path.
    EXPECT_FALSE(textfile::writeLines(dir.file(QStringLiteral("无此文件夹/x")), { QStringLiteral("a") }, &error));
    EXPECT_EQ(error, QStringLiteral("无法写入文件 %1：文件夹不存在").arg(dir.file(QStringLiteral("无此文件夹/x"))));
}

// A write that finds the disk full fails with that reason: the old file stays whole and no temporary file is
// left.
TEST(TextFile, AWriteOnAFullDiskLeavesTheOldFile)
{
    ScopedDataDirectory dir;
    const QString disk = dir.file(QStringLiteral("设置"));
    ASSERT_TRUE(QDir().mkdir(disk));
    // A 128 KiB file system, soon filled by fillUp.
    SizeLimitedFolder small(disk, 128 * 1024);
    if (!small.active())
        GTEST_SKIP() << "a size-limited file system cannot be mounted here (mounting needs the superuser)";
    const QString path = disk + QStringLiteral("/婚姻情况设置");
    ASSERT_TRUE(textfile::writeLines(path, { QStringLiteral("未婚"), QStringLiteral("离异") }));
    const QByteArray before = readBytes(path);
    // The filler takes the remaining space so that the next write cannot fit, and it stays in the
    // folder.
    SizeLimitedFolder::fillUp(disk + QStringLiteral("/filler"));
    QString error;
    // Each value is two GBK characters plus CR LF, so 6 bytes: 5000 × 6 = 30000 bytes that cannot
    // fit on the filled disk.
    EXPECT_FALSE(textfile::writeLines(path, QStringList(5000, QStringLiteral("丧偶")), &error));
    EXPECT_EQ(error, QStringLiteral("无法写入文件 %1：磁盘已满").arg(path));
    EXPECT_EQ(readBytes(path), before);
    // Hidden files are listed too, so a dot-named temporary file would show up.
    EXPECT_EQ(QDir(disk).entryList(QDir::Files | QDir::Hidden),
        (QStringList { QStringLiteral("filler"), QStringLiteral("婚姻情况设置") }));
}

TEST(TextFile, LineWithLineBreakIsRefused)
{
    ScopedDataDirectory dir;
    const QString path = dir.file(QStringLiteral("职务设置"));
    ASSERT_TRUE(textfile::writeLines(path, { QStringLiteral("经理") }));
    // A bare LF, a CR LF and a trailing lone CR are all refused, because reading treats a line
    // break as the end of a value.
    for (const QString& bad : { QStringLiteral("a\nb"), QStringLiteral("a\r\nb"), QStringLiteral("a\r") }) {
        QString error;
        // A valid first value does not save the list: one bad value refuses the whole write.
        EXPECT_FALSE(textfile::writeLines(path, { QStringLiteral("主任"), bad }, &error));
        EXPECT_FALSE(error.isEmpty());
    }
    // The file still holds its single earlier value, so refused writes changed nothing.
    EXPECT_EQ(textfile::readLines(path).lines, QStringList { QStringLiteral("经理") });
}

TEST(TextFile, ReadTextGivesTheWholeFile)
{
    ScopedDataDirectory dir;
    const QString path = dir.file(QStringLiteral("历法常识.txt"));
    writeBytes(path, gbk("农历\r\n节气\r\n"));
    // readText returns the whole decoded text with its CR LF kept, unlike readLines.
    const textfile::ReadResult result = textfile::readText(path);
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.text, QStringLiteral("农历\r\n节气\r\n"));
    EXPECT_FALSE(textfile::readText(dir.file(QStringLiteral("无.txt"))).ok);
}
