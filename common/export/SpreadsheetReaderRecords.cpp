/*
 * Turns one BIFF5 or BIFF8 workbook stream into a Workbook. parse checks the first BOF record, and
 * readGlobals fills the string table, number formats, date mode and sheet list from the globals
 * substream. The sheet entries are then ordered by offset so that each gets a limit, and
 * SheetReader reads every sheet in the order the globals listed it. Every failure goes through
 * m_stream.fail, which keeps the first message; error() wraps that message in a ReadResult, marked
 * Encrypted once a FILEPASS record has been seen.
 */
#include "common/export/SpreadsheetReaderRecords.h"

#include "common/export/BiffRecords.h"

#include <algorithm>

namespace spreadsheet::biffread {

using namespace biff;

ReadResult failedRead(ReadFailure kind, const QString& message)
{
    ReadResult result;
    result.error = { kind, message };
    return result;
}

// m_strings holds references to m_book's buffers and to m_stream. Those members are declared
// before it, so they are built first.
WorkbookParser::WorkbookParser(const QByteArray& stream)
    : m_stream(stream)
    , m_strings(m_book.m_characters, m_book.m_texts, m_stream)
{
}

ReadResult WorkbookParser::parse()
{
    uint32_t at = 0;
    Record bof;
    // An empty stream gives false with no message and ends up as NotWorkbook.
    const bool read = m_stream.recordAt(at, bof);
    // Excel 2.x, 3.0 and 4.0 start with BOF records of their own.
    const bool older = read && bof.size >= 4
        && (bof.type == Biff2BofRecord || bof.type == Biff3BofRecord || bof.type == Biff4BofRecord);
    if (older)
        return failedRead(ReadFailure::TooOld, QStringLiteral("这是Excel 4.0或更早版本的工作簿格式"));
    if (!read || bof.type != BofRecord || bof.size < 4)
        return failedRead(ReadFailure::NotWorkbook, QStringLiteral("工作簿数据不是以BIFF5或BIFF8的开始记录起头"));
    // The BOF body opens with the version word and goes on with the substream type.
    const uint16_t version = u16At(bof.data);
    if (version == biff8Version)
        m_book.m_biffVersion = 8;
    else if (version == 0x0500)
        m_book.m_biffVersion = 5;
    else
        return failedRead(
            ReadFailure::NotWorkbook, QStringLiteral("不支持的工作簿版本（%1）").arg(version, 4, 16, QLatin1Char('0')));
    if (u16At(bof.data + 2) != GlobalsSubstream)
        return failedRead(ReadFailure::Damaged, QStringLiteral("工作簿数据缺少全局部分"));
    // The BIFF version must be set before the globals are read, because FORMAT and BOUNDSHEET
    // strings have different layouts in BIFF5 and BIFF8.
    m_strings.setBiffVersion(m_book.m_biffVersion);

    if (!readGlobals(at))
        return error();

    // Each worksheet's records run from its offset up to its end record, and never into another sheet.
    std::vector<size_t> order(m_sheetEntries.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(),
        [&](size_t a, size_t b) { return m_sheetEntries[a].offset < m_sheetEntries[b].offset; });
    for (size_t k = 0; k < order.size(); ++k) {
        SheetEntry& entry = m_sheetEntries[order[k]];
        // Example: offsets 9000 and 5000 in a 12000-byte stream give limits 12000 and 9000. Two
        // equal offsets would give one of them an empty range, so they are rejected.
        if (k > 0 && entry.offset == m_sheetEntries[order[k - 1]].offset)
            return m_stream.fail(QStringLiteral("两个工作表指向同一位置")), error();
        // A sheet must start after the globals' EOF record and inside the stream.
        if (entry.offset < m_globalsEnd || entry.offset >= m_stream.size())
            return m_stream.fail(QStringLiteral("工作表“%1”的位置在数据之外").arg(entry.name)), error();
        entry.limit = k + 1 < order.size() ? m_sheetEntries[order[k + 1]].offset : m_stream.size();
    }
    SheetReader sheets(m_stream, m_strings, m_formats);
    for (SheetEntry& entry : m_sheetEntries) {
        Worksheet sheet;
        sheet.m_name = entry.name;
        bool isWorksheet = true;
        // One damaged sheet fails the whole workbook. Dialog sheets are read but not kept.
        if (!sheets.read(entry, sheet, isWorksheet))
            return error();
        if (isWorksheet)
            m_book.m_sheets.push_back(std::move(sheet));
    }
    ReadResult result;
    // m_book is moved out, so parse gives its workbook only once.
    result.workbook = std::move(m_book);
    return result;
}

ReadResult WorkbookParser::error() const
{
    return failedRead(m_encrypted ? ReadFailure::Encrypted : ReadFailure::Damaged, m_stream.error());
}

bool WorkbookParser::readGlobals(uint32_t& at)
{
    // Every globals record's body is wrapped alone in `in`, so a FORMAT or BOUNDSHEET string that
    // runs past its record leaves in.ok() false; only the SST takes in its CONTINUE records.
    at = 0;
    Record record;
    Segments segments;
    bool first = true;
    while (m_stream.recordAt(at, record)) {
        at = record.offset + 4 + record.size;
        Segments in;
        in.add(record.data, record.size);
        switch (record.type) {
        case BofRecord:
            // A second BOF before EOF means another substream has started without the globals
            // ending.
            if (!first)
                return m_stream.fail(QStringLiteral("全局部分没有结束记录"));
            break;
        case EofRecord:
            // Sheet offsets are checked against this end in parse.
            m_globalsEnd = at;
            return true;
        case FilePassRecord:
            // Reading stops at FILEPASS, and m_encrypted makes error() report Encrypted.
            m_encrypted = true;
            return m_stream.fail(QStringLiteral("工作簿设有密码保护"));
        case CodepageRecord:
            if (record.size >= 2)
                m_strings.setCodepage(u16At(record.data));
            break;
        case DateModeRecord:
            if (record.size >= 2)
                m_book.m_dates1904 = u16At(record.data) == 1;
            break;
        case XfRecord:
            // XF records are appended in order, so a cell's XF index is its position in the list;
            // the number format index sits at byte 2.
            if (record.size >= 4)
                m_formats.addCellFormat(u16At(record.data + 2));
            break;
        case FormatRecord: {
            const uint16_t index = in.u16();
            // BIFF5 FORMAT codes carry an 8-bit length and BIFF8 ones a 16-bit length.
            const QString code = m_strings.takeString(in, m_book.m_biffVersion == 5);
            if (!in.ok())
                return m_stream.fail(QStringLiteral("数字格式记录已损坏"));
            m_formats.addNumberFormat(index, code);
            break;
        }
        case BoundSheetRecord: {
            SheetEntry entry;
            entry.offset = in.u32();
            in.u8(); // visibility
            const uint8_t type = in.u8();
            entry.name = m_strings.takeString(in, true);
            if (!in.ok())
                return m_stream.fail(QStringLiteral("工作表记录已损坏"));
            // This limit holds only until parse replaces it with the next sheet's offset.
            entry.limit = m_stream.size();
            // Charts, macro sheets and modules hold no cells to read.
            if (type == 0)
                m_sheetEntries.push_back(entry);
            break;
        }
        case SstRecord:
            if (m_sharedRead)
                return m_stream.fail(QStringLiteral("工作簿有两个共享字符串表"));
            // The shared strings must be the table's first texts, so the table has to be empty
            // here.
            if (!m_strings.empty())
                return m_stream.fail(QStringLiteral("共享字符串表的位置不对"));
            m_sharedRead = true;
            // `at` moves past the SST's last CONTINUE record, so the loop goes on from there.
            if (!m_stream.continuedRecord(at, m_stream.size(), record, segments)
                || !m_strings.readSharedStrings(segments))
                return false;
            break;
        default:
            break;
        }
        first = false;
    }
    // The loop ends either when recordAt fails on a truncated record, which keeps that message, or
    // when the stream runs out with no EOF.
    if (m_stream.failed())
        return false;
    return m_stream.fail(QStringLiteral("全局部分没有结束记录"));
}

} // namespace spreadsheet::biffread
