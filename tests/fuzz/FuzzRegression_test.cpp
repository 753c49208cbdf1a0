#include "tests/fuzz/FuzzTargets.h"

#include "common/grid/GridSheet.h"
#include "common/grid/GridTemplateFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <fstream>

// Inputs that once made a reader misbehave run again through the fuzz entry points; the template inputs
// and workbook inputs also run with the address space bounded, so a reader that allocates before it checks
// fails the test.
namespace {

QString regressionFolder(const QString& target)
{
    return QDir(QStringLiteral(TEST_SOURCE_FOLDER)).filePath(QStringLiteral("regressions/") + target);
}

QList<QByteArray> inputsOf(const QString& target)
{
    QList<QByteArray> inputs;
    const QDir folder(regressionFolder(target));
    for (const QString& name : folder.entryList(QDir::Files)) {
        QFile file(folder.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            inputs.append(file.readAll());
    }
    return inputs;
}

// The process's mapped size now, in bytes.
rlim_t mappedBytes()
{
    std::ifstream statm("/proc/self/statm");
    unsigned long pages = 0;
    statm >> pages;
    return rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE));
}

// Run in a child process: bounds its address space, decodes, and exits 0 when the input was refused.
[[noreturn]] void decodeWithBoundedMemory(const QByteArray& input)
{
    const rlim_t limit = mappedBytes() + rlim_t(64) * 1024 * 1024;
    const rlimit bound { limit, limit };
    setrlimit(RLIMIT_AS, &bound);
    GridSheet sheet;
    const bool loaded = GridTemplateFile::decode(input, sheet);
    _exit(loaded ? 1 : 0);
}

// The same for a workbook: the child exits 0 whether the input was read or refused, as long as it did not
// need more than 64 MB on the way.
[[noreturn]] void readWorkbookWithBoundedMemory(const QByteArray& input)
{
    const rlim_t limit = mappedBytes() + rlim_t(64) * 1024 * 1024;
    const rlimit bound { limit, limit };
    setrlimit(RLIMIT_AS, &bound);
    fuzz::spreadsheetReader(reinterpret_cast<const std::uint8_t*>(input.constData()), std::size_t(input.size()));
    _exit(0);
}

// The same for a PDF file: the child exits 0 when nothing was to be appended, within 64 MB more.
[[noreturn]] void readPdfWithBoundedMemory(const QByteArray& input)
{
    const rlim_t limit = mappedBytes() + rlim_t(64) * 1024 * 1024;
    const rlimit bound { limit, limit };
    setrlimit(RLIMIT_AS, &bound);
    const bool updated
        = fuzz::pdfText(reinterpret_cast<const std::uint8_t*>(input.constData()), std::size_t(input.size()));
    _exit(updated ? 1 : 0);
}

} // namespace

TEST(FuzzRegressions, TemplateInputsAreRefusedWithoutAllocatingBeyondTheirSize)
{
    const QList<QByteArray> inputs = inputsOf(QStringLiteral("grid_template"));
    ASSERT_GE(inputs.size(), 2);
    for (const QByteArray& input : inputs) {
        SCOPED_TRACE(input.size());
        GridSheet sheet;
        sheet.resetSheet(2, 3);
        QString error;
        EXPECT_FALSE(GridTemplateFile::decode(input, sheet, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(sheet.sheetRowCount(), 2);

        // In a child whose address space may grow by 64 MB at most, a reader that allocates the claimed
        // sheet first dies.
        EXPECT_EXIT(decodeWithBoundedMemory(input), testing::ExitedWithCode(0), "");
    }
}

TEST(FuzzRegressions, DamagedTableFilesAreRefused)
{
    // What the folder keeps (damaged tables found by fuzzing) and a file that is no database at all are
    // refused, not read.
    QList<QByteArray> inputs = inputsOf(QStringLiteral("record_table"));
    inputs.append(QByteArray(4096, '\x5a'));
    for (const QByteArray& input : inputs) {
        SCOPED_TRACE(input.size());
        EXPECT_FALSE(
            fuzz::recordTable(reinterpret_cast<const std::uint8_t*>(input.constData()), std::size_t(input.size())));
    }
}

TEST(FuzzRegressions, WorkbookInputsAreReadOrRefusedWithoutAllocatingBeyondTheirSize)
{
    const QList<QByteArray> inputs = inputsOf(QStringLiteral("spreadsheet_reader"));
    ASSERT_GE(inputs.size(), 3);
    for (const QByteArray& input : inputs) {
        SCOPED_TRACE(input.size());
        fuzz::spreadsheetReader(reinterpret_cast<const std::uint8_t*>(input.constData()), std::size_t(input.size()));
        EXPECT_EXIT(readWorkbookWithBoundedMemory(input), testing::ExitedWithCode(0), "");
    }
}

TEST(FuzzRegressions, PdfInputsAreLeftAsTheyAreWithoutAllocatingBeyondTheirSize)
{
    const QList<QByteArray> inputs = inputsOf(QStringLiteral("pdf_text"));
    ASSERT_GE(inputs.size(), 4);
    for (const QByteArray& input : inputs) {
        SCOPED_TRACE(input.size());
        EXPECT_FALSE(
            fuzz::pdfText(reinterpret_cast<const std::uint8_t*>(input.constData()), std::size_t(input.size())));
        EXPECT_EXIT(readPdfWithBoundedMemory(input), testing::ExitedWithCode(0), "");
    }
}
