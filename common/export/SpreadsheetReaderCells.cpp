/*
 * Turns one worksheet substream of a BIFF stream into a Worksheet's cell list indexed by row, and
 * answers the Workbook's cell and text queries. SheetReader::read walks from the sheet's BOF to
 * its matching EOF within the entry's limit. It decodes cell records into SheetCell values, takes
 * number kinds from m_formats and stores texts through m_strings, and it skips the records of
 * nested substreams by depth. Every failure goes through m_stream.fail, whose false read returns.
 * finishSheet sorts the cells and builds the row starts that rowCells and rowTexts use.
 */
#include "common/export/SpreadsheetReaderCells.h"

#include "common/export/BiffRecords.h"

#include <algorithm>
#include <cstring>

namespace spreadsheet {

namespace biffread {

namespace {

using namespace biff;

// A BIFF8 sheet has 256 columns; cells further right are no cells of the sheet.
constexpr int maxColumns = 256;

// An RK number: a 30-bit integer or the high 30 bits of a double, optionally divided by 100.
double rkNumber(uint32_t rk)
{
    double value;
    // Bit 1 marks an integer and bit 0 a division by 100. rk 0x0E gives 14>>2 = 3; rk 0x07 gives
    // 1/100 = 0.01. The signed shift keeps negatives: 0xFFFFFFFE gives -1. Otherwise the top 30
    // bits become the high half of a double whose low 32 bits are zero.
    if (rk & 2) {
        value = double(int32_t(rk) >> 2);
    } else {
        const uint64_t bits = uint64_t(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    return (rk & 1) ? value / 100 : value;
}

void addCell(std::vector<SheetCell>& cells, uint16_t row, uint16_t column, SheetCell cell)
{
    // Cells right of column 255 are dropped quietly rather than failing the sheet.
    if (column >= maxColumns)
        return;
    cell.row = row;
    cell.column = column;
    cells.push_back(cell);
}

SheetCell numberCell(double value, CellKind kind)
{
    SheetCell cell;
    cell.kind = kind;
    cell.number = value;
    return cell;
}

SheetCell textCell(uint32_t index)
{
    SheetCell cell;
    cell.kind = CellKind::Text;
    cell.text = index;
    return cell;
}

} // namespace

bool SheetReader::read(const SheetEntry& entry, Worksheet& sheet, bool& isWorksheet)
{
    uint32_t at = entry.offset;
    Record record;
    // The entry's offset must hold a BOF of at least 4 bytes; its second word is the substream
    // kind.
    if (!m_stream.recordAt(at, record) || record.type != BofRecord || record.size < 4)
        return m_stream.fail(QStringLiteral("工作表“%1”的位置上没有工作表").arg(entry.name));
    if (u16At(record.data + 2) != WorksheetSubstream) {
        isWorksheet = false; // a dialog sheet
        return true;
    }
    // Each record has a 4-byte header (type and size), so the next record starts after its data.
    at = record.offset + 4 + record.size;
    std::vector<SheetCell> cells;
    Segments segments;
    int depth = 1; // embedded charts have their own BOF and EOF
    // A formula with a text result: the text follows in a STRING record.
    bool pendingString = false;
    uint16_t pendingRow = 0, pendingColumn = 0;
    // The loop also ends when recordAt finds no record; whether that was a failure is checked
    // after the loop.
    while (at < entry.limit && m_stream.recordAt(at, record)) {
        at = record.offset + 4 + record.size;
        if (at > entry.limit)
            return m_stream.fail(QStringLiteral("工作表“%1”的记录伸进了另一个工作表").arg(entry.name));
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
        // Any cell record drops a pending formula text, so a STRING counts only when it follows
        // its formula with no other cell between them.
        if (isCell)
            pendingString = false;
        switch (record.type) {
        case NumberRecord:
            if (size < 14)
                return damagedCell(entry, record);
            // NUMBER holds row, column, XF index at 4 and an IEEE double at 6, which is 14 bytes.
            // The XF's format decides whether the number is a date, a time or a plain number.
            addCell(cells, u16At(d), u16At(d + 2), numberCell(f64At(d + 6), m_formats.numberKind(u16At(d + 4))));
            break;
        case RkRecord:
            if (size < 10)
                return damagedCell(entry, record);
            addCell(
                cells, u16At(d), u16At(d + 2), numberCell(rkNumber(u32At(d + 6)), m_formats.numberKind(u16At(d + 4))));
            break;
        case MulRkRecord: {
            if (size < 12)
                return damagedCell(entry, record);
            const uint16_t row = u16At(d);
            const uint32_t first = u16At(d + 2);
            // MULRK holds a row and first column, then 6-byte (XF, RK) pairs, then a last column:
            // size 24 gives (24-6)/6 = 3 cells.
            const uint32_t count = (size - 6) / 6;
            for (uint32_t i = 0; i < count; ++i) {
                const uint8_t* p = d + 4 + 6 * i;
                // The column is checked in 32 bits before narrowing, so a column past 65535 cannot
                // wrap to a small one that addCell would accept.
                if (first + i < maxColumns)
                    addCell(cells, row, uint16_t(first + i),
                        numberCell(rkNumber(u32At(p + 2)), m_formats.numberKind(u16At(p))));
            }
            break;
        }
        case LabelSstRecord: {
            if (size < 10)
                return damagedCell(entry, record);
            const uint32_t index = u32At(d + 6);
            // The SST index is stored as it is, which works because shared strings come first
            // among the workbook's texts.
            if (index >= m_strings.sharedCount())
                return m_stream.fail(
                    QStringLiteral("工作表“%1”第 %2 行引用了不存在的共享字符串").arg(entry.name).arg(u16At(d) + 1));
            addCell(cells, u16At(d), u16At(d + 2), textCell(index));
            break;
        }
        case LabelRecord:
        case RStringRecord: {
            if (size < 8)
                return damagedCell(entry, record);
            // A long text goes on in CONTINUE records, in BIFF5 as in BIFF8.
            if (!m_stream.continuedRecord(at, entry.limit, record, segments))
                return false;
            // Skips the row, column and XF index in front of the text.
            segments.skip(6);
            const uint32_t text = m_strings.readString(segments, false);
            // The formatting runs of a rich text follow it; a plain text ends its record.
            if (!segments.ok() || (record.type == LabelRecord && !segments.atEnd()))
                return damagedCell(entry, record);
            addCell(cells, u16At(d), u16At(d + 2), textCell(text));
            break;
        }
        case BoolErrRecord:
            if (size < 8)
                return damagedCell(entry, record);
            // Byte 6 is the value and byte 7 the flag: 0 means a boolean, anything else an error
            // whose code is stored as the number.
            addCell(cells, u16At(d), u16At(d + 2), numberCell(d[6], d[7] ? CellKind::Error : CellKind::Boolean));
            break;
        case FormulaRecord: {
            if (size < 20)
                return damagedCell(entry, record);
            const uint16_t row = u16At(d), column = u16At(d + 2);
            const uint8_t* result = d + 6;
            // The 8-byte result is a double unless its last two bytes are 0xFFFF; in that case
            // byte 0 gives the type: 0 a text, 1 a boolean, 2 an error, 3 an empty text.
            if (u16At(result + 6) != 0xFFFF) {
                addCell(cells, row, column, numberCell(f64At(result), m_formats.numberKind(u16At(d + 4))));
            } else if (result[0] == 0) {
                // The place is kept for the STRING record that carries the text.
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
            // A STRING that follows no text formula is ignored.
            if (!pendingString)
                break;
            pendingString = false;
            if (!m_stream.continuedRecord(at, entry.limit, record, segments))
                return false;
            const uint32_t text = m_strings.readString(segments, false);
            // Bytes left over mean the text was not read as it was written.
            if (!segments.ok() || !segments.atEnd())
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
        // Limits the stored characters by the stream's size: a 1000-byte stream that yields more
        // than 2000 characters is refused.
        if (m_strings.characterCount() > qsizetype(m_stream.size()) * 2)
            return m_stream.fail(QStringLiteral("工作表“%1”已损坏").arg(entry.name));
    }
    if (m_stream.failed())
        return false;
    // A sheet cut short may have lost rows: it is not read as if it were whole.
    if (depth > 0)
        return m_stream.fail(QStringLiteral("工作表“%1”不完整（没有结束记录）").arg(entry.name));
    finishSheet(sheet, std::move(cells));
    return true;
}

bool SheetReader::damagedCell(const SheetEntry& entry, const Record& record)
{
    return m_stream.fail(
        QStringLiteral("工作表“%1”中第 %2 字节处的单元格记录已损坏").arg(entry.name).arg(record.offset));
}

void SheetReader::finishSheet(Worksheet& sheet, std::vector<SheetCell> cells)
{
    const auto before
        = [](const SheetCell& a, const SheetCell& b) { return a.row != b.row ? a.row < b.row : a.column < b.column; };
    // A stable sort keeps a later cell at the same place after the earlier one; files already in
    // order skip the sort.
    if (!std::is_sorted(cells.begin(), cells.end(), before))
        std::stable_sort(cells.begin(), cells.end(), before);
    // The counts run to the highest row and column that occur: cells at rows 0 and 4 give 5 rows,
    // with rows 1 to 3 empty.
    int rows = 0, columns = 0;
    for (const SheetCell& cell : cells) {
        rows = std::max(rows, cell.row + 1);
        columns = std::max(columns, cell.column + 1);
    }
    sheet.m_rowStart.assign(size_t(rows) + 1, 0);
    size_t i = 0;
    // Each entry is the first cell of its row, and an empty row equals the next entry. For 2 cells
    // in row 0 and 1 cell in row 2, the starts are [0,2,2,3].
    for (int r = 0; r < rows; ++r) {
        sheet.m_rowStart[r] = uint32_t(i);
        while (i < cells.size() && cells[i].row == r)
            ++i;
    }
    sheet.m_rowStart[rows] = uint32_t(cells.size());
    // A sheet without cells keeps no starts, so rowCount() is 0.
    if (rows == 0)
        sheet.m_rowStart.clear();
    sheet.m_columnCount = columns;
    cells.shrink_to_fit();
    sheet.m_cells = std::move(cells);
}

} // namespace biffread

std::span<const SheetCell> Worksheet::rowCells(int row) const
{
    if (row < 0 || row >= rowCount())
        return {};
    // The row's length is the gap to the next start, which is zero for an empty row.
    return std::span<const SheetCell>(m_cells.data() + m_rowStart[row], m_rowStart[row + 1] - m_rowStart[row]);
}

const Worksheet* Workbook::worksheet(const QString& name) const
{
    // The first sheet whose name matches, ignoring case, wins.
    for (const Worksheet& sheet : m_sheets)
        if (sheet.name().compare(name, Qt::CaseInsensitive) == 0)
            return &sheet;
    return nullptr;
}

QStringView Workbook::textView(const SheetCell& cell) const
{
    // The index is checked against the texts, and any other kind gives an empty view.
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
        return biffread::numberText(cell.number);
    case CellKind::Boolean:
        return cell.number != 0 ? QStringLiteral("1") : QStringLiteral("0");
    case CellKind::Error:
        return {};
    case CellKind::Date:
    case CellKind::Time:
    case CellKind::DateTime:
    case CellKind::Elapsed:
        return dayNumberText(cell.number, cell.kind, m_dates1904);
    }
    return {};
}

QStringList Workbook::rowTexts(const Worksheet& sheet, int row, int columns) const
{
    // A negative column count gives an empty list. Cells beyond the given count are left out, and
    // a later cell at the same column overwrites the earlier one.
    QStringList texts(std::max(columns, 0));
    for (const SheetCell& cell : sheet.rowCells(row))
        if (cell.column < columns)
            texts[cell.column] = cellText(cell);
    return texts;
}

} // namespace spreadsheet
