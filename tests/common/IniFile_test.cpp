/*
 * Runs the INI reader and writer against files built with the gbk helper in a temporary data
 * directory, and compares both the values read and the exact bytes left on disk. Reads are checked
 * from a table of section, key and expected value, with a default marking keys that are not found.
 * Writes must replace a key in place, append new keys and sections, and keep lines the parser does
 * not understand. They must also refuse names and values that would change the file's structure,
 * and leave the old file when the folder cannot be written.
 */
#include "common/settings/IniFile.h"

#include "common/text/Gb18030.h"
#include "tests/common/ReadOnlyFolder.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// The default differs from every stored value, so getting it back means the key was not found,
// while an empty result means the key exists with no value.
QString read(const QString& path, const char* section, const char* key, const char* defaultValue = "默认")
{
    return ini::readIniValue(path, QString::fromUtf8(section), QString::fromUtf8(key), QString::fromUtf8(defaultValue));
}

} // namespace

TEST(IniFile, ReadsValuesAsWrittenOrTheDefault)
{
    ScopedDataDirectory dir;
    const QString path = dir.file(QStringLiteral("kqzt.ini"));
    EXPECT_EQ(read(path, "杂项", "退出提示", "是"), QStringLiteral("是")) << "no file gives the default";

    // Lines end in CR LF, and the text includes: a value with a trailing blank, an empty value, a
    // value holding '=' and ']', keys padded with spaces, a section name with a trailing space,
    // and a last line with no line end.
    writeBytes(path,
        gbk("[杂项]\r\n退出提示=是 \r\n备份提示=否\r\n启动背景=\r\n路径=a=b]c\r\n"
            "[工具条显示]\r\n添加=是\r\n 修改=是\r\n删除 =是\r\n[杂项 ]\r\n生日提醒=是\r\n"
            "[表格缩放比]\r\n通讯录=120"));
    struct Case
    {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        { "杂项", "退出提示", "是 " }, // the trailing blank is part of the value
        { "杂项", "备份提示", "否" },
        { "杂项", "启动背景", "" }, // a key with no value is empty, not missing
        { "杂项", "路径", "a=b]c" },
        { "杂项", "生日提醒", "默认" }, // "[杂项 ]" is another section
        { "杂项", "添加", "默认" }, // keys belong to their section
        { "工具条显示", "添加", "是" },
        { "工具条显示", "修改", "默认" }, // names compare exactly
        { "工具条显示", "删除", "默认" },
        { "杂项 ", "生日提醒", "是" },
        { "表格缩放比", "通讯录", "120" }, // last line without CR LF
        { "表格缩放比", "区号查询", "默认" },
        { "打印选择", "家庭成员", "默认" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(read(path, c.section, c.key), QString::fromUtf8(c.expected)) << c.section << "/" << c.key;
}

TEST(IniFile, GarbageLinesStillGiveTheKeysAndSurviveWrites)
{
    ScopedDataDirectory dir;
    const QString path = dir.file(QStringLiteral("kqzt.ini"));
    // These bytes are not a key-value line; they sit on a line of their own among the real
    // entries.
    const QByteArray garbage = QByteArray::fromHex("ff30fe") + "\x01\x02";
    // Lines before any section, a comment, a line without '=', an unclosed header and a line with
    // an empty key surround real entries, and the last section ends its lines with bare LF.
    const QByteArray before = gbk("孤立的键=1\r\n;注释\r\n[杂项]\r\n这不是键值行\r\n[未闭合\r\n") + garbage
        + gbk("\r\n=没有键\r\n上次登陆用户=3\r\n\r\n[主窗口布局]\n保证显示=7\n");
    writeBytes(path, before);

    EXPECT_EQ(read(path, "杂项", "上次登陆用户"), QStringLiteral("3"));
    EXPECT_EQ(read(path, "主窗口布局", "保证显示"), QStringLiteral("7")) << "lone LF line ends";
    // A key above the first header belongs to no section, so it is not found under the first named
    // one.
    EXPECT_EQ(read(path, "杂项", "孤立的键"), QStringLiteral("默认"));
    EXPECT_EQ(readBytes(path), before) << "reading never touches the file";

    // One write must keep every unrecognised line byte for byte, end the former LF lines with CR
    // LF, and replace the old value rather than add a second entry.
    ASSERT_TRUE(ini::writeIniValue(path, QStringLiteral("杂项"), QStringLiteral("上次登陆用户"), QStringLiteral("0")));
    const QByteArray after = readBytes(path);
    for (const QByteArray& kept : { gbk("孤立的键=1\r\n"), gbk(";注释\r\n"), gbk("这不是键值行\r\n"),
             gbk("[未闭合\r\n"), garbage + "\r\n", gbk("=没有键\r\n"), gbk("保证显示=7\r\n") })
        EXPECT_TRUE(after.contains(kept)) << kept.toHex().toStdString();
    // The new value is framed by CR LF on both sides, so it sits on a line of its own.
    EXPECT_TRUE(after.contains(gbk("\r\n上次登陆用户=0\r\n")));
    EXPECT_FALSE(after.contains(gbk("上次登陆用户=3")));
    EXPECT_EQ(read(path, "杂项", "上次登陆用户"), QStringLiteral("0"));
    EXPECT_EQ(read(path, "主窗口布局", "保证显示"), QStringLiteral("7"));
}

TEST(IniFile, WritesReplaceAtOnceAndKeepEverythingElse)
{
    ScopedDataDirectory dir;
    const QString path = dir.file(QStringLiteral("kqzt.ini"));
    const auto write = [&](const char* section, const char* key, const QString& value) {
        QString error;
        EXPECT_TRUE(ini::writeIniValue(path, QString::fromUtf8(section), QString::fromUtf8(key), value, &error))
            << error.toStdString();
    };

    write("杂项", "上次登陆用户", QStringLiteral("2"));
    EXPECT_EQ(readBytes(path), gbk("[杂项]\r\n上次登陆用户=2\r\n")) << "the first write creates the file";

    // A new section is appended after a blank line; a new key in an existing section goes at that
    // section's end, before the blank line, as the full bytes below show.
    write("工具条显示", "添加", QStringLiteral("是"));
    write("杂项", "退出提示", QStringLiteral("否"));
    write("工具条显示", "添加", QStringLiteral("是 "));
    write("杂项", "上次登陆用户", QStringLiteral("10"));
    // Slashes, spaces and square brackets are accepted in a value; brackets are refused only in a
    // section name, as the next test shows.
    write("杂项", "启动背景", QStringLiteral("/数据/背景 [新].jpg"));

    EXPECT_EQ(read(path, "杂项", "上次登陆用户"), QStringLiteral("10"));
    EXPECT_EQ(read(path, "杂项", "退出提示"), QStringLiteral("否"));
    EXPECT_EQ(read(path, "工具条显示", "添加"), QStringLiteral("是 "));
    EXPECT_EQ(read(path, "杂项", "启动背景"), QStringLiteral("/数据/背景 [新].jpg"));
    EXPECT_EQ(readBytes(path),
        gbk("[杂项]\r\n上次登陆用户=10\r\n退出提示=否\r\n启动背景=/数据/背景 [新].jpg\r\n\r\n[工具条显示]\r\n添加=是 "
            "\r\n"));

    // An empty value is written as the key with nothing after '=' and reads back as empty, not as
    // the default.
    write("杂项", "退出提示", QString());
    EXPECT_EQ(read(path, "杂项", "退出提示"), QString());
    // Writing leaves no other file behind in the directory.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList { QStringLiteral("kqzt.ini") });
}

TEST(IniFile, NamesAndValuesThatWouldBreakTheFileAreRefused)
{
    ScopedDataDirectory dir;
    const QString path = dir.file(QStringLiteral("kqzt.ini"));
    ASSERT_TRUE(ini::writeIniValue(path, QStringLiteral("杂项"), QStringLiteral("XP风格"), QStringLiteral("1")));
    const QByteArray before = readBytes(path);
    struct Case
    {
        QString section, key, value;
    } cases[] = {
        { QStringLiteral("杂项"), QStringLiteral("XP风格"), QStringLiteral("2\r\n[杂项]\r\nXP风格=3") },
        { QStringLiteral("杂项"), QStringLiteral("XP风格"), QStringLiteral("2\n") },
        { QStringLiteral("杂项"), QStringLiteral("a=b"), QStringLiteral("1") },
        { QStringLiteral("杂项"), QStringLiteral("a\nb"), QStringLiteral("1") },
        { QStringLiteral("杂项"), QString(), QStringLiteral("1") },
        { QStringLiteral("a]b"), QStringLiteral("k"), QStringLiteral("1") },
        { QStringLiteral("a\r\nb"), QStringLiteral("k"), QStringLiteral("1") },
    };
    for (const Case& c : cases) {
        QString error;
        EXPECT_FALSE(ini::writeIniValue(path, c.section, c.key, c.value, &error)) << c.value.toStdString();
        EXPECT_FALSE(error.isEmpty());
    }
    EXPECT_EQ(readBytes(path), before);
}

TEST(IniFile, FailedWriteLeavesTheOldFile)
{
    ScopedDataDirectory dir;
    const QString folder = dir.file(QStringLiteral("数据"));
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString path = folder + QStringLiteral("/kqzt.ini");
    ASSERT_TRUE(ini::writeIniValue(path, QStringLiteral("杂项"), QStringLiteral("菜单配色"), QStringLiteral("3")));
    const QByteArray before = readBytes(path);
    {
        // The folder is unwritable only while this object is in scope, so the checks after the
        // block see it writable again.
        ReadOnlyFolder readOnly(folder);
        if (!readOnly.active())
            GTEST_SKIP() << "the folder cannot be made read-only here";
        QString error;
        EXPECT_FALSE(
            ini::writeIniValue(path, QStringLiteral("杂项"), QStringLiteral("菜单配色"), QStringLiteral("5"), &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(read(path, "杂项", "菜单配色"), QStringLiteral("3"));
    }
    EXPECT_EQ(readBytes(path), before);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList { QStringLiteral("kqzt.ini") });
}
