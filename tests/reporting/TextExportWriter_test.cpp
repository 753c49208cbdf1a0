/*
 * Tests the text export at two levels. recordLine turns one record's values into a GB18030 line
 * for a given mode. exportTableToText runs that over a whole record table and writes the lines to
 * a file. The fixture builds a two-field table in a temporary current directory and exports it.
 * The tests check the file's bytes, the progress callbacks, the result flags and what is left on
 * disk after a failure. The CSV output is checked by reading it back with a small reader that
 * follows the usual quoting rules, not by comparing fixed bytes.
 */
#include "reporting/logic/TextExportWriter.h"

#include "common/records/RecordTable.h"
#include "common/text/Gb18030.h"
#include "tests/common/SizeLimitedFolder.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using records::FieldType;
using records::RecordTable;
using records::Value;
using textexport::Mode;
using textexport::Options;
using textexport::recordLine;

namespace {

// Fixed-width options, where each value is cut or padded to `width` bytes and no separator is
// used.
Options fixed(int width)
{
    return { Mode::FixedWidth, width, {} };
}
// Separated mode has no width, and the separator follows every value, the last one included.
Options separated(const QString& separator)
{
    return { Mode::Separated, 0, separator };
}

TEST(TextExportLineTest, EachModeGivesItsLine)
{
    struct Case
    {
        const char* what;
        QStringList values;
        Options options;
        QByteArray line;
    };
    // Widths count GB18030 bytes, and each of these Chinese characters takes two. With width 4,
    // 张三丰 keeps 张三 (4 bytes), since 丰 would make 6, and AB gets two padding blanks. With width 3,
    // adding 三 would reach 4 bytes, so 张 stays alone and one blank fills the gap. Default options
    // put four blanks after every value, even after an empty one.
    const QList<Case> cases {
        { "four blanks after every value", { "张三", "", "K1" }, {}, gbk("张三        K1    \r\n") },
        { "fixed width cuts bytes", { "张三丰", "AB" }, fixed(4), gbk("张三AB  \r\n") },
        { "a cut never splits a character", { "张三丰" }, fixed(3), gbk("张 \r\n") },
        { "exact fit", { "张三" }, fixed(4), gbk("张三\r\n") },
        // 𠀀 takes four bytes in GB18030.
        { "four-byte characters", { "𠀀a", "a𠀀" }, fixed(4), gbk("𠀀a   \r\n") },
        { "four-byte characters fitting", { "𠀀a" }, fixed(5), gbk("𠀀a\r\n") },
        { "two-bar separator after every value", { "a", "b", "c" }, separated("||"), "a||b||c||\r\n" },
        { "empty values still get their separator", { "", "" }, separated(","), ",,\r\n" },
        { "a comma is quoted", { "a,b", "c" }, separated(","), "\"a,b\",c,\r\n" },
        { "quotes doubled", { "说\"好\"" }, separated(","), gbk("\"说\"\"好\"\"\",\r\n") },
        { "line breaks quoted", { "a\r\nb", "c\nd" }, separated(";"), "\"a\r\nb\";\"c\nd\";\r\n" },
        { "only the chosen separator counts", { "a,b" }, separated("|"), "a,b|\r\n" },
        { "an empty separator joins the values", { "a,b", "\"c\"", "d\r\ne", "张" }, separated(""),
            gbk("a,b\"c\"d\r\ne张\r\n") },
    };
    // The `what` text names the case that failed.
    for (const Case& c : cases)
        EXPECT_EQ(recordLine(c.values, c.options), c.line) << c.what;
}

TEST(TextExportLineTest, WidthsBelowTwoOrNotWholeAreRefused)
{
    EXPECT_EQ(textexport::parseWidth(QStringLiteral("10")), 10);
    EXPECT_EQ(textexport::parseWidth(QStringLiteral(" 2 ")), 2);
    // A width must be a whole number of at least two, with blanks around it allowed. Fractions,
    // numbers below two, text, an empty entry and full-width digits all give no width.
    for (const char* typed : { "1", "0", "-4", "2.5", "abc", "", "１０" })
        EXPECT_FALSE(textexport::parseWidth(QString::fromUtf8(typed))) << typed;
}

class TextExportTest : public ::testing::Test
{
protected:
    // Creates the source table with two ten-wide text fields and adds `rows` in one transaction,
    // so each row needs at least two entries.
    void writeTable(const QList<QStringList>& rows)
    {
        ASSERT_TRUE(RecordTable::createTable(source,
            { { QStringLiteral("卡号"), FieldType::Text, 10 }, { QStringLiteral("姓名"), FieldType::Text, 10 } }));
        RecordTable t;
        ASSERT_TRUE(t.open(source));
        ASSERT_TRUE(t.beginTransaction());
        for (const QStringList& row : rows)
            ASSERT_TRUE(t.addRecord({ Value(row[0]), Value(row[1]) }));
        ASSERT_TRUE(t.commitTransaction());
    }

    // dir must stay declared before source and target, because members are initialised in
    // declaration order and both paths are built from dir.
    ScopedDataDirectory dir;
    QString source = dir.file(QStringLiteral("导出库"));
    QString target = dir.file(QStringLiteral("会员档案.csv"));
};

// Reads CSV as the usual rules give it: fields split at the separator outside quotes, quoted fields with
// doubled quotes, line breaks inside quotes kept, records ended by CR LF.
QList<QStringList> readCsv(const QString& text, QChar separator)
{
    QList<QStringList> records;
    QStringList record;
    QString field;
    bool quoted = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // Inside quotes, a doubled quote stands for one quote and both characters are
            // consumed; a single quote closes the quoting.
            if (c == QLatin1Char('"') && i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                field += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            // A quote outside quoting opens it, even in the middle of a field.
            quoted = true;
        } else if (c == separator) {
            record << field;
            field.clear();
        } else if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) {
            record << field;
            records << record;
            record.clear();
            field.clear();
            ++i;
        } else {
            field += c;
        }
    }
    // Every record must end with CR LF, so nothing may be pending here. For example, reading
    // ",,\r\n" ends with both the field and the record empty.
    EXPECT_TRUE(field.isEmpty() && record.isEmpty()) << "the last record has no line end";
    return records;
}

TEST_F(TextExportTest, ACsvWithCommasQuotesAndLineBreaksReadsBack)
{
    const QList<QStringList> rows { { "K1", "张,三" }, { "K2", "说\"好\"" }, { "K3", "两\r\n行" }, { "K4", "" } };
    writeTable(rows);
    const textexport::Result result = textexport::exportTableToText(source, target, separated(","));
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_EQ(result.recordCount, 4);
    const QByteArray bytes = readBytes(target);
    ASSERT_TRUE(gb18030::isValid(bytes));
    QList<QStringList> expected;
    for (const QStringList& row : rows)
        expected << (QStringList(row) << QString()); // the separator after the last value too
    EXPECT_EQ(readCsv(gb18030::decode(bytes), QLatin1Char(',')), expected);
}

TEST_F(TextExportTest, AnEmptyTableGivesAnEmptyFile)
{
    writeTable({});
    // Uses default options. With no records the file is still created, holding zero bytes and no
    // line end.
    ASSERT_TRUE(textexport::exportTableToText(source, target, {}).ok);
    EXPECT_TRUE(QFile::exists(target));
    EXPECT_TRUE(readBytes(target).isEmpty());
}

TEST_F(TextExportTest, TheBarStepsOncePerRecord)
{
    writeTable({ { "K1", "a" }, { "K2", "b" }, { "K3", "c" } });
    int maximum = -1;
    QList<int> positions;
    ExportProgress progress;
    // start receives the record count before any record is written; setPosition then receives the
    // number done after each record.
    progress.start = [&](int m) { maximum = m; };
    progress.setPosition = [&](int p) { positions << p; };
    ASSERT_TRUE(textexport::exportTableToText(source, target, fixed(2), progress).ok);
    EXPECT_EQ(maximum, 3);
    EXPECT_EQ(positions, (QList<int> { 1, 2, 3 }));
    // At width 2, K1 fills its two bytes and a is padded with one blank.
    EXPECT_EQ(readBytes(target), QByteArray("K1a \r\nK2b \r\nK3c \r\n"));
}

TEST_F(TextExportTest, AFullDiskFailsAndKeepsTheEarlierFileWhole)
{
    QList<QStringList> rows;
    // With default options each line takes about 20 bytes: the key, four blanks, two two-byte
    // characters, four blanks and CR LF. 50000 lines make nearly a megabyte, far beyond the
    // folder's 256 KiB, so the write must fail partway.
    for (int i = 0; i < 50000; ++i)
        rows << QStringList { QStringLiteral("K%1").arg(i), QStringLiteral("会员") };
    writeTable(rows);
    const QString disk = dir.file(QStringLiteral("小盘"));
    ASSERT_TRUE(QDir().mkpath(disk));
    SizeLimitedFolder small(disk, 256 * 1024);
    if (!small.active())
        GTEST_SKIP() << "a size-limited file system cannot be mounted here (mounting needs the superuser)";
    const QString path = disk + QStringLiteral("/会员档案.csv");
    writeBytes(path, "earlier export");
    const textexport::Result result = textexport::exportTableToText(source, path, {});
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, QStringLiteral("不能写入文件 %1：磁盘已满").arg(path));
    // The earlier file's bytes must be unchanged after the failed export.
    EXPECT_EQ(readBytes(path), QByteArray("earlier export"));
    // Hidden files are listed too, so any leftover partial or temporary file from the failed write
    // would show up here.
    EXPECT_EQ(QDir(disk).entryList(QDir::Files | QDir::Hidden), QStringList { QStringLiteral("会员档案.csv") });
}

TEST_F(TextExportTest, AMissingTableIsReported)
{
    // writeTable is not called, so the source table does not exist; the export must report this
    // and create no target file.
    const textexport::Result result = textexport::exportTableToText(source, target, {});
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.sourceNotOpened);
    EXPECT_FALSE(QFile::exists(target));
}

} // namespace
