#include "common/export/SpreadsheetReader.h"

#include "common/export/BiffRecords.h"

#include "common/SystemErrors.h"
#include "common/text/Gb18030.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-input.h>

#include <unicode/ucnv.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace spreadsheet {

namespace {

using namespace biff;

// A BIFF8 sheet has 256 columns; cells further right are no cells of the sheet.
constexpr int maxColumns = 256;
// The stream is kept in memory whole, and offsets into it are 32-bit.
constexpr qint64 maxStreamSize = qint64(1) << 30;

ReadResult failure(ReadFailure kind, const QString& message)
{
    ReadResult result;
    result.error = { kind, message };
    return result;
}

uint16_t u16At(const uint8_t* p)
{
    return uint16_t(p[0] | (p[1] << 8));
}

uint32_t u32At(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

double f64At(const uint8_t* p)
{
    uint64_t bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = (bits << 8) | p[i];
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// An RK number: a 30-bit integer or the high 30 bits of a double, optionally divided by 100.
double rkNumber(uint32_t rk)
{
    double value;
    if (rk & 2) {
        value = double(int32_t(rk) >> 2);
    } else {
        const uint64_t bits = uint64_t(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    return (rk & 1) ? value / 100 : value;
}

struct Record
{
    uint16_t type = 0;
    uint32_t offset = 0; // of the record's header in the stream
    const uint8_t* data = nullptr;
    uint32_t size = 0;
};

// The body of a record and the bodies of the CONTINUE records after it, read as one sequence of bytes.
// Every read past the end leaves ok() false and gives zeros. Characters of a BIFF8 string that go on in a
// CONTINUE record are preceded there by the string's flags again, which readCharacters() handles.
class Segments
{
public:
    void clear()
    {
        m_parts.clear();
        m_part = 0;
        m_at = 0;
        m_ok = true;
    }
    void add(const uint8_t* data, uint32_t size) { m_parts.push_back({ data, size }); }
    bool ok() const { return m_ok; }
    void fail() { m_ok = false; }

    uint8_t u8()
    {
        uint8_t b = 0;
        read(&b, 1);
        return b;
    }
    uint16_t u16()
    {
        uint8_t b[2] = {};
        read(b, 2);
        return u16At(b);
    }
    uint32_t u32()
    {
        uint8_t b[4] = {};
        read(b, 4);
        return u32At(b);
    }
    void skip(uint64_t count)
    {
        while (count > 0 && m_ok) {
            if (!settle())
                return fail();
            const uint32_t take = uint32_t(std::min<uint64_t>(count, left()));
            m_at += take;
            count -= take;
        }
    }
    // Whether the bytes are used up (the last parts may be empty).
    bool atEnd()
    {
        settle();
        return m_part >= m_parts.size();
    }

    // `count` characters, one byte each (Latin-1) or two (UTF-16LE) as `wide` says, appended to `out`;
    // characters that go on in the next part are preceded there by a flags byte that says the width anew.
    void readCharacters(uint32_t count, bool wide, QString& out)
    {
        while (count > 0 && m_ok) {
            if (m_part >= m_parts.size())
                return fail();
            const Part& part = m_parts[m_part];
            const uint32_t available = (part.size - std::min(m_at, part.size)) / (wide ? 2 : 1);
            const uint32_t take = std::min(count, available);
            const uint8_t* p = part.data + m_at;
            if (wide) {
                const qsizetype start = out.size();
                out.resize(start + take);
                QChar* dest = out.data() + start;
                for (uint32_t i = 0; i < take; ++i)
                    dest[i] = QChar(u16At(p + 2 * i));
                m_at += 2 * take;
            } else {
                out.append(QLatin1StringView(reinterpret_cast<const char*>(p), qsizetype(take)));
                m_at += take;
            }
            count -= take;
            if (count == 0)
                break;
            // An odd byte left over holds no character.
            ++m_part;
            m_at = 0;
            if (m_part >= m_parts.size() || m_parts[m_part].size == 0)
                return fail();
            wide = m_parts[m_part].data[0] & 1;
            m_at = 1;
        }
    }

    // `count` bytes (of BIFF5 text), across parts without flags.
    QByteArray bytes(uint32_t count)
    {
        QByteArray out;
        while (count > 0 && m_ok) {
            if (!settle())
                return fail(), QByteArray();
            const uint32_t take = std::min(count, left());
            out.append(reinterpret_cast<const char*>(m_parts[m_part].data + m_at), take);
            m_at += take;
            count -= take;
        }
        return out;
    }

private:
    struct Part
    {
        const uint8_t* data;
        uint32_t size;
    };
    uint32_t left() const { return m_parts[m_part].size - m_at; }
    // Moves past used-up parts; false at the end.
    bool settle()
    {
        while (m_part < m_parts.size() && m_at >= m_parts[m_part].size) {
            ++m_part;
            m_at = 0;
        }
        return m_part < m_parts.size();
    }
    void read(uint8_t* out, uint32_t count)
    {
        for (uint32_t i = 0; i < count; ++i) {
            if (!m_ok || !settle()) {
                m_ok = false;
                return;
            }
            out[i] = m_parts[m_part].data[m_at++];
        }
    }

    std::vector<Part> m_parts;
    size_t m_part = 0;
    uint32_t m_at = 0;
    bool m_ok = true;
};

// Decodes BIFF5 text in the workbook's code page (Windows-1252 unless the workbook says another).
class CodepageDecoder
{
public:
    CodepageDecoder() = default;
    CodepageDecoder(const CodepageDecoder&) = delete;
    CodepageDecoder& operator=(const CodepageDecoder&) = delete;
    ~CodepageDecoder() { close(); }

    void setCodepage(int codepage)
    {
        if (codepage != m_codepage) {
            close();
            m_codepage = codepage;
        }
    }
    QString decode(const QByteArray& bytes)
    {
        if (m_codepage == 936)
            return gb18030::decode(bytes);
        if (m_codepage == 65001)
            return QString::fromUtf8(bytes);
        if (!m_opened)
            open();
        if (!m_converter)
            return QString::fromLatin1(bytes);
        QString out(bytes.size() + 1, Qt::Uninitialized);
        UErrorCode status = U_ZERO_ERROR;
        ucnv_reset(m_converter);
        const int32_t length = ucnv_toUChars(m_converter, reinterpret_cast<UChar*>(out.data()), int32_t(out.size()),
            bytes.constData(), int32_t(bytes.size()), &status);
        if (U_FAILURE(status))
            return QString::fromLatin1(bytes);
        out.truncate(length);
        return out;
    }

private:
    void open()
    {
        m_opened = true;
        // 32769 is what older writers say for Windows-1252.
        const int codepage = m_codepage == 32769 ? 1252 : m_codepage;
        for (const char* pattern : { "windows-%d", "ibm-%d", "cp%d" }) {
            char name[32];
            std::snprintf(name, sizeof name, pattern, codepage);
            UErrorCode status = U_ZERO_ERROR;
            m_converter = ucnv_open(name, &status);
            if (U_SUCCESS(status) && m_converter)
                return;
            close();
            m_opened = true;
        }
    }
    void close()
    {
        if (m_converter)
            ucnv_close(m_converter);
        m_converter = nullptr;
        m_opened = false;
    }

    int m_codepage = 1252;
    bool m_opened = false;
    UConverter* m_converter = nullptr;
};

// What a number format shows: a date, a time of day, both, or none of them.
CellKind formatKind(const QString& text)
{
    const QStringView code(text);
    bool year = false, day = false, month = false, hour = false, second = false;
    const qsizetype n = code.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = code[i];
        if (c == QLatin1Char('"')) {
            while (++i < n && code[i] != QLatin1Char('"')) { }
            continue;
        }
        if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) {
            ++i;
            continue;
        }
        if (c == QLatin1Char('[')) {
            const qsizetype close = code.indexOf(QLatin1Char(']'), i);
            const QString inside
                = code.mid(i + 1, close < 0 ? code.size() - i - 1 : close - i - 1).toString().toLower();
            // [h], [mm], [ss]: elapsed time; colours and locales say nothing here.
            if (!inside.isEmpty() && (inside[0] == QLatin1Char('h') || inside[0] == QLatin1Char('s')))
                hour = true;
            else if (!inside.isEmpty() && inside[0] == QLatin1Char('m')
                && inside.count(QLatin1Char('m')) == inside.size())
                second = true;
            if (close < 0)
                break;
            i = close;
            continue;
        }
        if (c == QLatin1Char(';'))
            break;
        if (code.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0) {
            hour = true;
            i += 4;
            continue;
        }
        if (code.mid(i, 3).compare(QLatin1String("a/p"), Qt::CaseInsensitive) == 0) {
            hour = true;
            i += 2;
            continue;
        }
        if (code.mid(i, 7).compare(QLatin1String("general"), Qt::CaseInsensitive) == 0) {
            i += 6;
            continue;
        }
        switch (c.toLower().unicode()) {
        case 'y':
            year = true;
            break;
        case 'd':
            day = true;
            break;
        case 'm':
            month = true;
            break;
        case 'h':
            hour = true;
            break;
        case 's':
            second = true;
            break;
        case 0x5E74: // 年
        case 0x6708: // 月
        case 0x65E5: // 日
            day = true;
            break;
        case 0x65F6: // 时
        case 0x5206: // 分
        case 0x79D2: // 秒
            hour = true;
            break;
        default:
            break;
        }
    }
    const bool time = hour || second;
    const bool date = year || day || (month && !time);
    if (date && time)
        return CellKind::DateTime;
    if (date)
        return CellKind::Date;
    if (time)
        return CellKind::Time;
    return CellKind::Number;
}

// The built-in number formats that show dates or times (the Chinese ones among them).
CellKind builtInFormatKind(int index)
{
    if ((index >= 14 && index <= 17) || (index >= 27 && index <= 31) || index == 36 || (index >= 50 && index <= 54)
        || index == 57 || index == 58)
        return CellKind::Date;
    if ((index >= 18 && index <= 21) || (index >= 32 && index <= 35) || (index >= 45 && index <= 47) || index == 55
        || index == 56)
        return CellKind::Time;
    if (index == 22)
        return CellKind::DateTime;
    return CellKind::Number;
}

QString numberText(double value)
{
    if (!std::isfinite(value))
        return {};
    // Whole numbers (card and phone numbers among them) never get an exponent or a decimal point.
    if (value == std::trunc(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

QString timeText(qint64 seconds)
{
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

QString dayNumberText(double dayNumber, CellKind kind, bool dates1904)
{
    if (!std::isfinite(dayNumber) || dayNumber < 0 || dayNumber >= 1e7)
        return numberText(dayNumber);
    double whole = std::floor(dayNumber);
    qint64 day = qint64(whole);
    qint64 seconds = qint64(std::llround((dayNumber - whole) * 86400.0));
    if (seconds >= 86400) {
        seconds -= 86400;
        ++day;
    }
    if (kind == CellKind::Time)
        return timeText(seconds);
    const qint64 firstDay = dates1904 ? 0 : 1;
    const qint64 lastDay = dates1904 ? 2957003 : 2958465; // 9999-12-31
    if (day == lastDay + 1 && qint64(whole) == lastDay) {
        // Rounded up past the last second of the last day.
        day = lastDay;
        seconds = 86399;
    }
    if (day < firstDay || day > lastDay)
        return numberText(dayNumber);
    QString date;
    if (dates1904)
        date = QDate(1904, 1, 1).addDays(day).toString(QStringLiteral("yyyy-MM-dd"));
    else if (day == 60) // the 1900 system counts a 29 February 1900
        date = QStringLiteral("1900-02-29");
    else
        date = QDate(1899, 12, day < 60 ? 31 : 30).addDays(day).toString(QStringLiteral("yyyy-MM-dd"));
    if (kind == CellKind::DateTime && seconds != 0)
        date += QLatin1Char(' ') + timeText(seconds);
    return date;
}

std::span<const SheetCell> Worksheet::rowCells(int row) const
{
    if (row < 0 || row >= rowCount())
        return {};
    return std::span<const SheetCell>(m_cells.data() + m_rowStart[row], m_rowStart[row + 1] - m_rowStart[row]);
}

const Worksheet* Workbook::worksheet(const QString& name) const
{
    for (const Worksheet& sheet : m_sheets)
        if (sheet.name().compare(name, Qt::CaseInsensitive) == 0)
            return &sheet;
    return nullptr;
}

QStringView Workbook::textView(const SheetCell& cell) const
{
    if (cell.kind != CellKind::Text || cell.text >= m_texts.size())
        return {};
    const auto [start, length] = m_texts[cell.text];
    return QStringView(m_characters).mid(start, length);
}

QString Workbook::cellText(const SheetCell& cell) const
{
    switch (cell.kind) {
    case CellKind::Text:
        return textView(cell).toString();
    case CellKind::Number:
        return numberText(cell.number);
    case CellKind::Boolean:
        return cell.number != 0 ? QStringLiteral("1") : QStringLiteral("0");
    case CellKind::Error:
        return {};
    case CellKind::Date:
    case CellKind::Time:
    case CellKind::DateTime:
        return dayNumberText(cell.number, cell.kind, m_dates1904);
    }
    return {};
}

QStringList Workbook::rowTexts(const Worksheet& sheet, int row, int columns) const
{
    QStringList texts(std::max(columns, 0));
    for (const SheetCell& cell : sheet.rowCells(row))
        if (cell.column < columns)
            texts[cell.column] = cellText(cell);
    return texts;
}

// Reads one workbook stream into a Workbook.
class WorkbookParser
{
public:
    explicit WorkbookParser(const QByteArray& stream)
        : m_stream(reinterpret_cast<const uint8_t*>(stream.constData()))
        , m_size(uint32_t(stream.size()))
    {
    }

    ReadResult parse()
    {
        uint32_t at = 0;
        Record bof;
        if (!recordAt(at, bof) || bof.type != BofRecord || bof.size < 4)
            return failure(ReadFailure::NotWorkbook, QStringLiteral("工作簿数据不是以BIFF5或BIFF8的开始记录起头"));
        const uint16_t version = u16At(bof.data);
        if (version == biff8Version)
            m_book.m_biffVersion = 8;
        else if (version == 0x0500)
            m_book.m_biffVersion = 5;
        else
            return failure(ReadFailure::NotWorkbook,
                QStringLiteral("不支持的工作簿版本（%1）").arg(version, 4, 16, QLatin1Char('0')));
        if (u16At(bof.data + 2) != GlobalsSubstream)
            return failure(ReadFailure::Damaged, QStringLiteral("工作簿数据缺少全局部分"));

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
            if (k > 0 && entry.offset == m_sheetEntries[order[k - 1]].offset)
                return fail(QStringLiteral("两个工作表指向同一位置")), error();
            if (entry.offset < m_globalsEnd || entry.offset >= m_size)
                return fail(QStringLiteral("工作表“%1”的位置在数据之外").arg(entry.name)), error();
            entry.limit = k + 1 < order.size() ? m_sheetEntries[order[k + 1]].offset : m_size;
        }
        for (SheetEntry& entry : m_sheetEntries) {
            Worksheet sheet;
            sheet.m_name = entry.name;
            bool isWorksheet = true;
            if (!readSheet(entry, sheet, isWorksheet))
                return error();
            if (isWorksheet)
                m_book.m_sheets.push_back(std::move(sheet));
        }
        ReadResult result;
        result.workbook = std::move(m_book);
        return result;
    }

private:
    struct SheetEntry
    {
        uint32_t offset;
        uint32_t limit;
        QString name;
    };

    bool fail(const QString& message)
    {
        if (m_error.isEmpty())
            m_error = message;
        return false;
    }
    ReadResult error() const { return failure(m_encrypted ? ReadFailure::Encrypted : ReadFailure::Damaged, m_error); }

    // The record whose header starts at `at`; false at the end of the stream or when it runs past it.
    bool recordAt(uint32_t at, Record& record)
    {
        if (at >= m_size)
            return false;
        if (m_size - at < 4)
            return fail(QStringLiteral("第 %1 字节处的记录不完整").arg(at));
        record.type = u16At(m_stream + at);
        record.size = u16At(m_stream + at + 2);
        record.offset = at;
        record.data = m_stream + at + 4;
        if (m_size - at - 4 < record.size)
            return fail(QStringLiteral("第 %1 字节处的记录超出了工作簿数据的末尾").arg(at));
        return true;
    }

    // The record at `at` with the CONTINUE records after it (below `limit`) as one sequence; `at` moves
    // past them all.
    bool continuedRecord(uint32_t& at, uint32_t limit, const Record& first, Segments& segments)
    {
        segments.clear();
        segments.add(first.data, first.size);
        at = first.offset + 4 + first.size;
        Record next;
        while (at < limit && recordAt(at, next) && next.type == ContinueRecord) {
            segments.add(next.data, next.size);
            at = next.offset + 4 + next.size;
        }
        return m_error.isEmpty();
    }

    uint32_t addText(qsizetype start)
    {
        m_book.m_texts.push_back({ uint32_t(start), uint32_t(m_book.m_characters.size() - start) });
        return uint32_t(m_book.m_texts.size() - 1);
    }

    // A string whose length takes one byte (`shortLength`) or two; in BIFF8 with flags, in BIFF5 in the
    // code page. It is appended to the workbook's texts; answers its index. `richAndPhonetic`: a shared
    // string, which may carry formatting runs and a phonetic block (both skipped).
    uint32_t readString(Segments& in, bool shortLength, bool richAndPhonetic = false)
    {
        const uint32_t length = shortLength ? in.u8() : in.u16();
        const qsizetype start = m_book.m_characters.size();
        if (m_book.m_biffVersion == 5) {
            const QByteArray bytes = in.bytes(length);
            if (in.ok())
                m_book.m_characters += m_decoder.decode(bytes);
            return addText(start);
        }
        const uint8_t flags = in.u8();
        uint32_t runs = 0, phonetic = 0;
        if (richAndPhonetic && (flags & 0x08))
            runs = in.u16();
        if (richAndPhonetic && (flags & 0x04))
            phonetic = in.u32();
        if (in.ok())
            in.readCharacters(length, flags & 0x01, m_book.m_characters);
        in.skip(uint64_t(runs) * 4);
        in.skip(phonetic);
        return addText(start);
    }

    bool readSharedStrings(Segments& in)
    {
        in.u32(); // the cells that use them
        const uint32_t count = in.u32();
        if (!in.ok())
            return fail(QStringLiteral("共享字符串表不完整"));
        // The count is not trusted for memory: every string takes at least three bytes.
        m_book.m_texts.reserve(std::min<uint64_t>(count, m_size / 3));
        for (uint32_t i = 0; i < count; ++i) {
            if (in.atEnd())
                break;
            readString(in, false, true);
            if (!in.ok())
                return fail(QStringLiteral("共享字符串表的第 %1 个字符串超出了记录的长度").arg(i + 1));
            if (m_book.m_characters.size() > qsizetype(m_size) * 2)
                return fail(QStringLiteral("共享字符串表已损坏"));
        }
        m_sharedCount = uint32_t(m_book.m_texts.size());
        return true;
    }

    bool readGlobals(uint32_t& at)
    {
        at = 0;
        Record record;
        Segments segments;
        bool first = true;
        while (recordAt(at, record)) {
            at = record.offset + 4 + record.size;
            Segments in;
            in.add(record.data, record.size);
            switch (record.type) {
            case BofRecord:
                if (!first)
                    return fail(QStringLiteral("全局部分没有结束记录"));
                break;
            case EofRecord:
                m_globalsEnd = at;
                return true;
            case FilePassRecord:
                m_encrypted = true;
                return fail(QStringLiteral("工作簿设有密码保护"));
            case CodepageRecord:
                if (record.size >= 2)
                    m_decoder.setCodepage(u16At(record.data));
                break;
            case DateModeRecord:
                if (record.size >= 2)
                    m_book.m_dates1904 = u16At(record.data) == 1;
                break;
            case XfRecord:
                if (record.size >= 4)
                    m_xfFormats.push_back(u16At(record.data + 2));
                break;
            case FormatRecord: {
                const uint16_t index = in.u16();
                const uint32_t text = readString(in, m_book.m_biffVersion == 5);
                if (!in.ok())
                    return fail(QStringLiteral("数字格式记录已损坏"));
                const auto [start, length] = m_book.m_texts[text];
                m_formatKinds.insert(index, formatKind(m_book.m_characters.mid(start, length)));
                // The format's text is not needed any more.
                m_book.m_characters.truncate(start);
                m_book.m_texts.pop_back();
                break;
            }
            case BoundSheetRecord: {
                SheetEntry entry;
                entry.offset = in.u32();
                in.u8(); // visibility
                const uint8_t type = in.u8();
                const uint32_t text = readString(in, true);
                if (!in.ok())
                    return fail(QStringLiteral("工作表记录已损坏"));
                const auto [start, length] = m_book.m_texts[text];
                entry.name = m_book.m_characters.mid(start, length);
                m_book.m_characters.truncate(start);
                m_book.m_texts.pop_back();
                entry.limit = m_size;
                // Charts, macro sheets and modules hold no cells to read.
                if (type == 0)
                    m_sheetEntries.push_back(entry);
                break;
            }
            case SstRecord:
                if (m_sharedRead)
                    return fail(QStringLiteral("工作簿有两个共享字符串表"));
                if (!m_book.m_texts.empty())
                    return fail(QStringLiteral("共享字符串表的位置不对"));
                m_sharedRead = true;
                if (!continuedRecord(at, m_size, record, segments) || !readSharedStrings(segments))
                    return false;
                break;
            default:
                break;
            }
            first = false;
        }
        if (!m_error.isEmpty())
            return false;
        return fail(QStringLiteral("全局部分没有结束记录"));
    }

    CellKind numberKind(uint16_t xf) const
    {
        if (xf >= m_xfFormats.size())
            return CellKind::Number;
        const uint16_t format = m_xfFormats[xf];
        const auto it = m_formatKinds.constFind(format);
        return it != m_formatKinds.constEnd() ? it.value() : builtInFormatKind(format);
    }

    void addCell(std::vector<SheetCell>& cells, uint16_t row, uint16_t column, SheetCell cell)
    {
        if (column >= maxColumns)
            return;
        cell.row = row;
        cell.column = column;
        cells.push_back(cell);
    }
    static SheetCell numberCell(double value, CellKind kind)
    {
        SheetCell cell;
        cell.kind = kind;
        cell.number = value;
        return cell;
    }
    static SheetCell textCell(uint32_t index)
    {
        SheetCell cell;
        cell.kind = CellKind::Text;
        cell.text = index;
        return cell;
    }

    bool readSheet(const SheetEntry& entry, Worksheet& sheet, bool& isWorksheet)
    {
        uint32_t at = entry.offset;
        Record record;
        if (!recordAt(at, record) || record.type != BofRecord || record.size < 4)
            return fail(QStringLiteral("工作表“%1”的位置上没有工作表").arg(entry.name));
        if (u16At(record.data + 2) != WorksheetSubstream) {
            isWorksheet = false; // a dialog sheet
            return true;
        }
        at = record.offset + 4 + record.size;
        std::vector<SheetCell> cells;
        Segments segments;
        int depth = 1; // embedded charts have their own BOF and EOF
        // A formula with a text result: the text follows in a STRING record.
        bool pendingString = false;
        uint16_t pendingRow = 0, pendingColumn = 0;
        while (at < entry.limit && recordAt(at, record)) {
            at = record.offset + 4 + record.size;
            if (at > entry.limit)
                return fail(QStringLiteral("工作表“%1”的记录伸进了另一个工作表").arg(entry.name));
            if (record.type == BofRecord) {
                ++depth;
                continue;
            }
            if (record.type == EofRecord) {
                if (--depth == 0)
                    break;
                continue;
            }
            if (depth > 1)
                continue;
            const uint8_t* d = record.data;
            const uint32_t size = record.size;
            const bool isCell = record.type == NumberRecord || record.type == RkRecord || record.type == MulRkRecord
                || record.type == LabelSstRecord || record.type == LabelRecord || record.type == RStringRecord
                || record.type == BoolErrRecord || record.type == FormulaRecord || record.type == BlankRecord
                || record.type == MulBlankRecord;
            if (isCell)
                pendingString = false;
            switch (record.type) {
            case NumberRecord:
                if (size < 14)
                    return damagedCell(entry, record);
                addCell(cells, u16At(d), u16At(d + 2), numberCell(f64At(d + 6), numberKind(u16At(d + 4))));
                break;
            case RkRecord:
                if (size < 10)
                    return damagedCell(entry, record);
                addCell(cells, u16At(d), u16At(d + 2), numberCell(rkNumber(u32At(d + 6)), numberKind(u16At(d + 4))));
                break;
            case MulRkRecord: {
                if (size < 12)
                    return damagedCell(entry, record);
                const uint16_t row = u16At(d);
                const uint32_t first = u16At(d + 2);
                const uint32_t count = (size - 6) / 6;
                for (uint32_t i = 0; i < count; ++i) {
                    const uint8_t* p = d + 4 + 6 * i;
                    if (first + i < maxColumns)
                        addCell(
                            cells, row, uint16_t(first + i), numberCell(rkNumber(u32At(p + 2)), numberKind(u16At(p))));
                }
                break;
            }
            case LabelSstRecord: {
                if (size < 10)
                    return damagedCell(entry, record);
                const uint32_t index = u32At(d + 6);
                if (index >= m_sharedCount)
                    return fail(
                        QStringLiteral("工作表“%1”第 %2 行引用了不存在的共享字符串").arg(entry.name).arg(u16At(d) + 1));
                addCell(cells, u16At(d), u16At(d + 2), textCell(index));
                break;
            }
            case LabelRecord:
            case RStringRecord: {
                if (size < 8)
                    return damagedCell(entry, record);
                Segments in;
                in.add(d + 6, size - 6);
                const uint32_t text = readString(in, false);
                if (!in.ok())
                    return damagedCell(entry, record);
                addCell(cells, u16At(d), u16At(d + 2), textCell(text));
                break;
            }
            case BoolErrRecord:
                if (size < 8)
                    return damagedCell(entry, record);
                addCell(cells, u16At(d), u16At(d + 2), numberCell(d[6], d[7] ? CellKind::Error : CellKind::Boolean));
                break;
            case FormulaRecord: {
                if (size < 20)
                    return damagedCell(entry, record);
                const uint16_t row = u16At(d), column = u16At(d + 2);
                const uint8_t* result = d + 6;
                if (u16At(result + 6) != 0xFFFF) {
                    addCell(cells, row, column, numberCell(f64At(result), numberKind(u16At(d + 4))));
                } else if (result[0] == 0) {
                    pendingString = true;
                    pendingRow = row;
                    pendingColumn = column;
                } else if (result[0] == 1) {
                    addCell(cells, row, column, numberCell(result[2], CellKind::Boolean));
                } else if (result[0] == 2) {
                    addCell(cells, row, column, numberCell(result[2], CellKind::Error));
                }
                // 3: an empty text, no value.
                break;
            }
            case StringRecord: {
                if (!pendingString)
                    break;
                pendingString = false;
                if (!continuedRecord(at, entry.limit, record, segments))
                    return false;
                const uint32_t text = readString(segments, false);
                if (!segments.ok())
                    return damagedCell(entry, record);
                addCell(cells, pendingRow, pendingColumn, textCell(text));
                break;
            }
            case ArrayRecord:
            case SharedFormulaRecord:
            case TableRecord:
                break; // they come between a formula and its STRING
            default:
                pendingString = false;
                break;
            }
            if (m_book.m_characters.size() > qsizetype(m_size) * 2)
                return fail(QStringLiteral("工作表“%1”已损坏").arg(entry.name));
        }
        if (!m_error.isEmpty())
            return false;
        // A sheet cut short may have lost rows: it is not read as if it were whole.
        if (depth > 0)
            return fail(QStringLiteral("工作表“%1”不完整（没有结束记录）").arg(entry.name));
        finishSheet(sheet, std::move(cells));
        return true;
    }

    bool damagedCell(const SheetEntry& entry, const Record& record)
    {
        return fail(QStringLiteral("工作表“%1”中第 %2 字节处的单元格记录已损坏").arg(entry.name).arg(record.offset));
    }

    static void finishSheet(Worksheet& sheet, std::vector<SheetCell> cells)
    {
        const auto before = [](const SheetCell& a, const SheetCell& b) {
            return a.row != b.row ? a.row < b.row : a.column < b.column;
        };
        if (!std::is_sorted(cells.begin(), cells.end(), before))
            std::stable_sort(cells.begin(), cells.end(), before);
        int rows = 0, columns = 0;
        for (const SheetCell& cell : cells) {
            rows = std::max(rows, cell.row + 1);
            columns = std::max(columns, cell.column + 1);
        }
        sheet.m_rowStart.assign(size_t(rows) + 1, 0);
        size_t i = 0;
        for (int r = 0; r < rows; ++r) {
            sheet.m_rowStart[r] = uint32_t(i);
            while (i < cells.size() && cells[i].row == r)
                ++i;
        }
        sheet.m_rowStart[rows] = uint32_t(cells.size());
        if (rows == 0)
            sheet.m_rowStart.clear();
        sheet.m_columnCount = columns;
        cells.shrink_to_fit();
        sheet.m_cells = std::move(cells);
    }

    const uint8_t* m_stream;
    uint32_t m_size;
    Workbook m_book;
    QString m_error;
    bool m_encrypted = false;
    bool m_sharedRead = false;
    uint32_t m_sharedCount = 0;
    uint32_t m_globalsEnd = 0;
    std::vector<uint16_t> m_xfFormats;
    QHash<uint16_t, CellKind> m_formatKinds;
    std::vector<SheetEntry> m_sheetEntries;
    CodepageDecoder m_decoder;
};

ReadResult SpreadsheetReader::readStream(const QByteArray& stream)
{
    if (stream.size() > maxStreamSize)
        return failure(ReadFailure::Damaged, QStringLiteral("工作簿数据太大"));
    return WorkbookParser(stream).parse();
}

ReadResult SpreadsheetReader::readFileBytes(const QByteArray& file)
{
    if (file.startsWith(QByteArrayLiteral("PK\x03\x04")))
        return failure(ReadFailure::OfficeOpenXml, QStringLiteral("这是Excel 2007以后的工作簿格式（.xlsx）"));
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
