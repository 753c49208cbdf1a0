/*
 * Checks that a GridSheet saved as a template file loads back the same, judged by sameContentAs.
 * buildSample fills a sheet with text, merges, fonts, colours, a picture, input types, lines,
 * sizes, header counts and print settings. The same sheet is compared against a committed golden
 * file and through sheetData. Damaged bytes, crafted files, missing paths, read-only folders and
 * full disks must each make load or save fail with an error. In each case the target sheet or the
 * old file must stay as it was.
 */
#include "common/grid/GridSheet.h"
#include "common/grid/GridTemplateFile.h"
#include "common/text/TextFile.h"
#include "tests/common/FailDevice.h"
#include "tests/common/ReadOnlyFolder.h"
#include "tests/common/SizeLimitedFolder.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <functional>

namespace {

QString dataFile(const QString& name)
{
    // Built from the TEST_SOURCE_FOLDER macro and the data/grid folder under it.
    return QDir(QStringLiteral(TEST_SOURCE_FOLDER)).filePath(QStringLiteral("data/grid/") + name);
}

QByteArray smallPng()
{
    // A 4 by 3 red image encoded as PNG in memory. The round trip compares loaded bytes with a
    // fresh call, so the encoding must give the same bytes each time.
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A sheet that uses every part of the format.
void buildSample(GridSheet& s)
{
    s.resetSheet(5, 4);
    s.setCellText(1, 1, QStringLiteral("会员登记表"));
    // The range is first row, first column, row count, column count: the title spans all four
    // columns of row 1.
    s.mergeCells({ 1, 1, 1, 4 });
    s.setCellAlignment({ 1, 1, 1, 1 }, grid::TopCentre);
    s.setCellFontName({ 1, 1, 1, 1 }, QStringLiteral("宋体"));
    s.setCellFontSize({ 1, 1, 1, 1 }, 60);
    s.setCellFontStyle({ 1, 1, 1, 1 }, grid::FontBold | grid::FontUnderline);
    s.setCellText(2, 1, QStringLiteral("姓名"));
    s.setCellTextColour({ 2, 1, 1, 1 }, 0x0000FF);
    s.setCellBackgroundColour({ 2, 1, 2, 2 }, 0xC0C0C0);
    s.setCellType({ 3, 3, 2, 2 }, grid::PictureDataCell);
    s.setCellAlignment({ 3, 3, 1, 1 }, grid::PictureFitCentred);
    s.setCellPicture(3, 3, smallPng());
    // Merges rows 3 to 4, columns 3 to 4, around the picture cell.
    s.mergeCells({ 3, 3, 2, 2 });
    s.setCellInputType({ 5, 1, 1, 1 }, grid::DateTimeInput);
    s.setCellPasswordInput({ 5, 2, 1, 1 }, true);
    s.setCellReadOnly({ 5, 3, 1, 1 }, true);
    s.setCellMargin({ 5, 4, 1, 1 }, 20);
    s.addCellLines({ 2, 1, 4, 4 }, grid::LineAll);
    s.addCellLines({ 5, 1, 1, 1 }, grid::LineDiagonal | grid::LineCross);
    s.setRowHeight(1, 1, 120);
    s.setColumnWidth(2, 2, 250);
    s.setHeaderRowCount(1);
    s.setHeaderColumnCount(1);
    // printSettings().title later reads back the text in this list.
    s.setPrintSettings(
        QVariantList { 2, 1, 230, 230, 230, 230, 0, 1, 1, 0, QStringLiteral("页眉"), 0, 0, 0, 0, 1, 0, 0, -1 });
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    // An empty array when the file cannot be opened.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(GridTemplateFile, SavedFileLoadsBackIntoTheSameSheet)
{
    ScopedDataDirectory dir;
    GridSheet sample;
    buildSample(sample);
    QString error;
    ASSERT_TRUE(saveGridTemplate(sample, dir.file(QStringLiteral("样本.grd")), &error)) << error.toStdString();
    GridSheet loaded;
    ASSERT_TRUE(loadGridTemplate(loaded, dir.file(QStringLiteral("样本.grd")), &error)) << error.toStdString();
    EXPECT_TRUE(loaded.sameContentAs(sample));
    EXPECT_EQ(loaded.cellPicture(3, 3), smallPng());
    // Cell 4,4 lies inside the merged block, so the whole block is returned for it.
    EXPECT_EQ(loaded.mergedRangeAt(4, 4), (GridRange { 3, 3, 2, 2 }));
}

// The golden file was written by the first version of the format; every later version must read it.
TEST(GridTemplateFile, GoldenFileOfVersionOne)
{
    GridSheet sample;
    buildSample(sample);
    // With the environment variable set, the golden file is first rewritten from buildSample, then
    // read like any other run.
    if (qEnvironmentVariableIsSet("MATCHDESK_WRITE_GOLDEN")) {
        ASSERT_TRUE(saveGridTemplate(sample, dataFile(QStringLiteral("sample-v1.grd"))));
    }
    GridSheet golden;
    QString error;
    ASSERT_TRUE(loadGridTemplate(golden, dataFile(QStringLiteral("sample-v1.grd")), &error)) << error.toStdString();
    EXPECT_TRUE(golden.sameContentAs(sample));
    EXPECT_EQ(golden.cellText(1, 1), QStringLiteral("会员登记表"));
    EXPECT_EQ(golden.printSettings().title, QStringLiteral("页眉"));
}

TEST(GridTemplateFile, SheetDataCopiesTheWholeSheet)
{
    GridSheet sample;
    buildSample(sample);
    // The target has a different size; setSheetData replaces all of it.
    GridSheet copy(2, 2);
    ASSERT_TRUE(copy.setSheetData(sample.sheetData()));
    EXPECT_TRUE(copy.sameContentAs(sample));
}

struct BrokenCase
{
    const char* name;
    std::function<QByteArray(QByteArray)> damage;
};

class GridTemplateBrokenTest : public ::testing::TestWithParam<BrokenCase>
{
};

TEST_P(GridTemplateBrokenTest, FailsAndLeavesTheSheetAsItWas)
{
    ScopedDataDirectory dir;
    GridSheet sample;
    buildSample(sample);
    // Each case damages the bytes of sheetData, which are then written as the file to load.
    const QByteArray damaged = GetParam().damage(sample.sheetData());
    const QString path = dir.file(QStringLiteral("broken.grd"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(damaged);
    file.close();

    // The sheet has text and a merge, and a copy of it is kept, so any partial load would show up.
    GridSheet sheet(3, 3);
    sheet.setCellText(2, 2, QStringLiteral("原来"));
    sheet.mergeCells({ 1, 1, 1, 2 });
    GridSheet before;
    before.copyFrom(sheet);
    QString error;
    EXPECT_FALSE(loadGridTemplate(sheet, path, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(sheet.sameContentAs(before));
}

QByteArray withByteFlipped(QByteArray data, int position)
{
    // XOR with a nonzero mask always changes the byte, whatever it held.
    data[position] = char(data[position] ^ 0x5A);
    return data;
}

// Ten cases: empty, cut short and overlong data, single bytes flipped at fixed offsets, and a text
// file and a PNG that are no template at all.
INSTANTIATE_TEST_SUITE_P(Cases, GridTemplateBrokenTest,
    ::testing::Values(BrokenCase { "Empty", [](QByteArray) { return QByteArray(); } },
        BrokenCase { "HeaderOnly", [](QByteArray d) { return d.left(20); } },
        BrokenCase { "Truncated", [](QByteArray d) { return d.left(d.size() - 7); } },
        BrokenCase { "TrailingBytes", [](QByteArray d) { return d + "xx"; } },
        BrokenCase { "PayloadByteFlipped", [](QByteArray d) { return withByteFlipped(d, d.size() / 2); } },
        BrokenCase { "ChecksumFlipped", [](QByteArray d) { return withByteFlipped(d, 30); } },
        BrokenCase { "WrongMagic", [](QByteArray d) { return withByteFlipped(d, 0); } },
        BrokenCase { "FutureVersion", [](QByteArray d) { return withByteFlipped(d, 11); } },
        BrokenCase { "ForeignText", [](QByteArray) { return QByteArray("rows=5\ncolumns=4\n"); } },
        BrokenCase { "ForeignPicture", [](QByteArray) { return smallPng(); } }),
    [](const auto& info) { return std::string(info.param.name); });

// Files of the right frame whose content is not a sheet: a crafted file must not crash or allocate
// without end, and is refused.
TEST(GridTemplateFile, CommittedBrokenFilesAreRefused)
{
    for (const char* name : { "huge-sheet.grd", "cell-outside.grd", "not-a-map.grd" }) {
        GridSheet sheet(1, 1);
        QString error;
        // Each file must be refused and the 1 by 1 sheet left with one row.
        EXPECT_FALSE(loadGridTemplate(sheet, dataFile(QString::fromLatin1(name)), &error)) << name;
        EXPECT_EQ(sheet.sheetRowCount(), 1) << name;
    }
}

TEST(GridTemplateFile, MissingFileAndUnwritablePathFail)
{
    ScopedDataDirectory dir;
    GridSheet sheet(1, 1);
    QString error;
    EXPECT_FALSE(loadGridTemplate(sheet, dir.file(QStringLiteral("无.grd")), &error));
    // Saving into a folder that does not exist fails and does not create the folder.
    EXPECT_FALSE(saveGridTemplate(sheet, dir.file(QStringLiteral("没有的文件夹/a.grd")), &error));
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("没有的文件夹"))));
}

TEST(GridTemplateFile, FailedSaveKeepsTheOldFile)
{
    ScopedDataDirectory dir;
    GridSheet sample;
    buildSample(sample);
    const QString path = dir.file(QStringLiteral("a.grd"));
    ASSERT_TRUE(saveGridTemplate(sample, path));
    const QByteArray old = readAll(path);
    // A folder that cannot be written: the temporary file cannot be made, the old file stays whole.
    bool saved = false;
    {
        // The folder is made read-only only inside this scope.
        ReadOnlyFolder readOnly(dir.path());
        if (!readOnly.active())
            GTEST_SKIP() << "the folder cannot be made read-only here";
        GridSheet other(1, 1);
        saved = saveGridTemplate(other, path);
    }
    // A save that succeeds means permissions are not enforced, so the test is skipped.
    if (saved)
        GTEST_SKIP() << "running with rights that ignore folder permissions";
    EXPECT_EQ(readAll(path), old);
}

// A save on a full disk fails with that reason: the old file stays whole and no temporary file is left. So
// does a save into a failing device.
TEST(GridTemplateFile, ASaveOnAFullDiskSaysSoAndKeepsTheOldFile)
{
    ScopedDataDirectory dir;
    const QString disk = dir.file(QStringLiteral("小盘"));
    ASSERT_TRUE(QDir().mkdir(disk));
    GridSheet sample;
    buildSample(sample);
    // A device failing with ENOSPC: save on a device gives only the reason, while the path form
    // also names the file.
    FailDevice failing(10, ENOSPC);
    QString error;
    EXPECT_FALSE(GridTemplateFile::save(sample, failing, &error));
    EXPECT_EQ(error, QStringLiteral("磁盘已满"));

    SizeLimitedFolder small(disk, 256 * 1024);
    if (!small.active())
        GTEST_SKIP() << "a size-limited file system cannot be mounted here (mounting needs the superuser)";
    const QString path = disk + QStringLiteral("/a.grd");
    ASSERT_TRUE(saveGridTemplate(sample, path));
    const QByteArray old = readAll(path);
    SizeLimitedFolder::fillUp(disk + QStringLiteral("/filler"));
    // 1600 cells of text, so the new file needs more than the space left.
    GridSheet other(40, 40);
    for (int row = 1; row <= 40; ++row)
        for (int column = 1; column <= 40; ++column)
            other.setCellText(row, column, QStringLiteral("第%1行第%2列").arg(row).arg(column));
    EXPECT_FALSE(saveGridTemplate(other, path, &error));
    EXPECT_EQ(error, QStringLiteral("无法写入文件 %1：磁盘已满").arg(path));
    EXPECT_EQ(readAll(path), old);
    // Hidden files are listed too, so a leftover temporary file would show up.
    EXPECT_EQ(QDir(disk).entryList(QDir::Files | QDir::Hidden),
        (QStringList { QStringLiteral("a.grd"), QStringLiteral("filler") }));
}

} // namespace
