#include "common/export/SpreadsheetReader.h"

#include "common/export/BiffRecords.h"
#include "common/export/SpreadsheetReaderRecords.h"
#include "common/export/SpreadsheetReaderStream.h"

#include "common/SystemErrors.h"

#include <QByteArrayView>
#include <QFile>
#include <QFileInfo>

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-input.h>

#include <algorithm>
#include <cerrno>

// The container of a workbook: the file, the compound file around the workbook stream, and the stream.
namespace spreadsheet {

namespace {

// The stream is kept in memory whole, and offsets into it are 32-bit.
constexpr qint64 maxStreamSize = qint64(1) << 30;

ReadResult failure(ReadFailure kind, const QString& message)
{
    return biffread::failedRead(kind, message);
}

// Whether a ZIP archive holds a workbook of Excel 2007 or later: its central directory names
// xl/workbook.xml (or xl/workbook.bin of the binary form). Other ZIP files are no workbooks at all.
bool zipHoldsExcelWorkbook(const QByteArray& file)
{
    using biffread::u16At;
    using biffread::u32At;
    const auto* p = reinterpret_cast<const uint8_t*>(file.constData());
    const qsizetype size = file.size();
    // The directory's end record (22 bytes and a comment of up to 65 535) closes the archive.
    for (qsizetype end = size - 22; end >= 0 && end >= size - 22 - 65535; --end) {
        if (u32At(p + end) != 0x06054B50)
            continue;
        const uint16_t entries = u16At(p + end + 10);
        qsizetype at = u32At(p + end + 16);
        for (uint16_t i = 0; i < entries && at + 46 <= size && u32At(p + at) == 0x02014B50; ++i) {
            const uint16_t nameLength = u16At(p + at + 28);
            if (at + 46 + nameLength > size)
                break;
            const QByteArrayView name(p + at + 46, nameLength);
            if (name == "xl/workbook.xml" || name == "xl/workbook.bin")
                return true;
            at += 46 + nameLength + u16At(p + at + 30) + u16At(p + at + 32);
        }
        return false;
    }
    return false;
}

// Whether the bytes start as a file of Excel 2.x, 3.0 or 4.0: a bare record stream whose first record is
// the BOF of those versions, with no compound file around it.
bool olderExcelFile(const QByteArray& file)
{
    if (file.size() < 8)
        return false;
    const auto* p = reinterpret_cast<const uint8_t*>(file.constData());
    const uint16_t type = biffread::u16At(p), size = biffread::u16At(p + 2);
    return (type == biff::Biff2BofRecord || type == biff::Biff3BofRecord || type == biff::Biff4BofRecord) && size >= 4
        && size <= 16;
}

} // namespace

ReadResult SpreadsheetReader::readStream(const QByteArray& stream)
{
    if (stream.size() > maxStreamSize)
        return failure(ReadFailure::Damaged, QStringLiteral("工作簿数据太大"));
    return biffread::WorkbookParser(stream).parse();
}

ReadResult SpreadsheetReader::readFileBytes(const QByteArray& file)
{
    if (file.startsWith(QByteArrayLiteral("PK\x03\x04"))) {
        if (zipHoldsExcelWorkbook(file))
            return failure(ReadFailure::OfficeOpenXml, QStringLiteral("这是Excel 2007以后的工作簿格式（.xlsx）"));
        return failure(ReadFailure::NotWorkbook, QStringLiteral("这是一个ZIP压缩文件，不是Excel工作簿"));
    }
    if (olderExcelFile(file))
        return failure(ReadFailure::TooOld, QStringLiteral("这是Excel 4.0或更早版本的工作簿格式"));
    static const QByteArray compoundFile = QByteArrayLiteral("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");
    if (!file.startsWith(compoundFile))
        return failure(ReadFailure::NotWorkbook, QStringLiteral("文件不是Excel 97-2003工作簿的复合文档格式"));

    GsfInput* input
        = gsf_input_memory_new(reinterpret_cast<const guint8*>(file.constData()), gsf_off_t(file.size()), FALSE);
    GError* gerror = nullptr;
    GsfInfile* ole = gsf_infile_msole_new(input, &gerror);
    g_object_unref(input);
    if (!ole) {
        g_clear_error(&gerror);
        return failure(ReadFailure::Damaged, QStringLiteral("复合文档的目录已损坏"));
    }
    // The stream names are compared without case; BIFF8's Workbook wins over an older Book beside it.
    GsfInput* workbookStream = nullptr;
    const int children = gsf_infile_num_children(ole);
    for (const char* wanted : { "Workbook", "Book" }) {
        for (int i = 0; i < children && !workbookStream; ++i) {
            const char* name = gsf_infile_name_by_index(ole, i);
            if (name && g_ascii_strcasecmp(name, wanted) == 0) {
                workbookStream = gsf_infile_child_by_index(ole, i);
            }
        }
    }
    if (!workbookStream) {
        g_object_unref(ole);
        return failure(ReadFailure::NotWorkbook, QStringLiteral("复合文档中没有工作簿数据"));
    }
    const gsf_off_t size = gsf_input_size(workbookStream);
    QByteArray stream;
    bool ok = size >= 0 && size <= gsf_off_t(file.size()) && size <= maxStreamSize;
    if (ok) {
        stream.resize(qsizetype(size));
        gsf_off_t done = 0;
        while (ok && done < size) {
            const gsf_off_t chunk = std::min<gsf_off_t>(size - done, 65536);
            ok = gsf_input_read(workbookStream, size_t(chunk), reinterpret_cast<guint8*>(stream.data() + done))
                != nullptr;
            done += chunk;
        }
    }
    g_object_unref(workbookStream);
    g_object_unref(ole);
    if (!ok)
        return failure(ReadFailure::Damaged, QStringLiteral("复合文档中的工作簿数据不完整"));
    return readStream(stream);
}

ReadResult SpreadsheetReader::readFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return failure(ReadFailure::FileMissing, QStringLiteral("找不到文件"));
    if (info.size() > maxStreamSize * 2)
        return failure(ReadFailure::Damaged, QStringLiteral("文件太大"));
    QFile file(path);
    errno = 0;
    if (!file.open(QIODevice::ReadOnly)) {
        const int errorNumber = errno;
        return failure(
            ReadFailure::CannotRead, systemerrors::deviceReason(file, errorNumber, systemerrors::Access::Read));
    }
    errno = 0;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        const int errorNumber = errno;
        return failure(
            ReadFailure::CannotRead, systemerrors::deviceReason(file, errorNumber, systemerrors::Access::Read));
    }
    return readFileBytes(bytes);
}

} // namespace spreadsheet
