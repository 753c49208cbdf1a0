/*
 * Builds an Excel 97-2003 workbook of text cells. The constructor and addRow() turn every
 * non-empty cell into an index into one deduplicated string list. workbookStream() then lays out
 * the globals substream (BOF, code page, window, fonts, formats, style, one BOUNDSHEET per sheet,
 * the shared-string table), followed by one worksheet substream per sheet from sheetStream(). Each
 * BOUNDSHEET's offset is written as zero and patched once that sheet's position is known, so the
 * sheet streams are appended in order after the globals' EOF. fileBytes() wraps the stream as the
 * "Workbook" child of an in-memory compound file through libgsf, and exportTableToSpreadsheet()
 * fills the writer from a record table in one pass.
 */
#include "common/export/SpreadsheetWriter.h"

#include "common/export/BiffRecords.h"
#include "common/export/ExportFile.h"
#include "common/records/RecordTable.h"
#include "common/records/ValueText.h"

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-output.h>

#include <algorithm>

namespace {

using namespace biff;

// Longest record body BIFF8 allows; longer data goes on in CONTINUE records.
constexpr int maxRecordData = 8224;
// The default cell format: the first after the 15 style formats.
constexpr uint16_t cellXf = 15;
// 20 characters × 256 = 5120.
constexpr uint16_t columnWidth = 20 * 256; // in 1/256 of a character
// A LABELSST record: the 4-byte header plus a 10-byte body (row, column, format, 4-byte string
// index); sheetStream() reserves this much per cell.
constexpr int labelSstSize = 4 + 10;

// Little-endian writing into a growing buffer.
class Bytes
{
public:
    // Every write appends to the caller's buffer, which the writer does not own.
    explicit Bytes(QByteArray& out)
        : m_out(out)
    {
    }
    void u8(int v) { m_out.append(char(v & 0xFF)); }
    // Low byte first: 0x0809 is written as 09 08.
    void u16(int v)
    {
        const char b[2] = { char(v & 0xFF), char((v >> 8) & 0xFF) };
        m_out.append(b, 2);
    }
    void u32(uint32_t v)
    {
        const char b[4] = { char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char((v >> 24) & 0xFF) };
        m_out.append(b, 4);
    }
    // A record is a 4-byte header (type, body size) and the body; the body must fit the 16-bit
    // size field, and the SST, which can be longer, goes through SharedStringWriter instead.
    void record(uint16_t type, const QByteArray& body)
    {
        u16(type);
        u16(int(body.size()));
        m_out.append(body);
    }
    qsizetype size() const { return m_out.size(); }

private:
    QByteArray& m_out;
};

// True for an empty text, which then takes the one-byte form.
bool isCompressible(const QString& text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x100; });
}

// The characters of a BIFF8 string: one byte each when all are below U+0100, else UTF-16LE.
void appendCharacters(QByteArray& out, const QString& text, bool compressed)
{
    // Every unit is below 0x100 here, so char() keeps it whole.
    if (compressed) {
        for (QChar c : text)
            out.append(char(c.unicode()));
        return;
    }
    for (QChar c : text) {
        out.append(char(c.unicode() & 0xFF));
        out.append(char(c.unicode() >> 8));
    }
}

// A short string (sheet and font names): 8-bit length, flags, characters.
QByteArray shortString(const QString& text)
{
    // The length is one byte, so at most 255 UTF-16 units are kept.
    const QString t = text.left(255);
    QByteArray out;
    const bool compressed = isCompressible(t);
    out.append(char(t.size()));
    // Flag bit 0 set means two bytes per character.
    out.append(char(compressed ? 0 : 1));
    appendCharacters(out, t, compressed);
    return out;
}

QByteArray bofBody(uint16_t substreamType)
{
    QByteArray body;
    Bytes b(body);
    b.u16(biff8Version);
    b.u16(substreamType);
    b.u16(0x0DBB); // build
    b.u16(0x07CC); // year
    b.u32(0); // file history
    b.u32(6); // lowest version that can read it: BIFF8
    return body;
}

// The one font every format points at: 12 points, 宋体, with the GB2312 character set.
QByteArray fontBody()
{
    QByteArray body;
    Bytes b(body);
    b.u16(240); // 12 points, in twips
    b.u16(0); // no attributes
    b.u16(0x7FFF); // automatic colour
    b.u16(400); // normal weight
    b.u16(0); // no super- or subscript
    b.u8(0); // no underline
    b.u8(0); // family
    b.u8(134); // GB2312 character set
    b.u8(0);
    body.append(shortString(QStringLiteral("宋体")));
    return body;
}

QByteArray xfBody(bool style)
{
    QByteArray body;
    Bytes b(body);
    b.u16(0); // font 0
    b.u16(0); // General
    b.u16(style ? 0xFFF5 : 0x0001); // locked; a style format has no parent
    b.u8(0x20); // aligned at the bottom
    b.u8(0);
    b.u8(0);
    b.u8(0);
    b.u32(0); // no borders
    b.u32(0);
    b.u16(0x20C0); // pattern colours: automatic
    return body;
}

// The SST record with its CONTINUE records, and the EXTSST record that indexes it, appended to `out`,
// the stream from its start.
class SharedStringWriter
{
public:
    // Strings per EXTSST bucket: at least 8, else enough for about 128 buckets; 1000 strings give
    // (1000+127)/128 = 8, and 10000 give 79, so 127 buckets.
    SharedStringWriter(QByteArray& out, int uniqueCount)
        : m_out(out)
        , m_bucketSize(std::max(8, (uniqueCount + 127) / 128))
    {
    }

    // Must come first: it opens the SST record. totalUses counts every non-empty cell, header
    // cells included; uniqueCount counts the strings.
    void begin(uint32_t totalUses, uint32_t uniqueCount)
    {
        startRecord(SstRecord);
        Bytes b(m_out);
        b.u32(totalUses);
        b.u32(uniqueCount);
    }

    // Strings must be added in index order, because the LABELSST records refer to them by
    // position.
    void add(const QString& text)
    {
        const bool compressed = isCompressible(text);
        const int charSize = compressed ? 1 : 2;
        // The length and flags stay in one record with at least the first character.
        if (room() < 3 + charSize)
            startRecord(ContinueRecord);
        // Every m_bucketSize-th string is indexed by its absolute stream position and its offset
        // from the start of the current record, the 4 header bytes included.
        if (m_count % m_bucketSize == 0)
            m_buckets.push_back({ uint32_t(m_out.size()), uint16_t(m_out.size() - m_recordStart) });
        ++m_count;
        Bytes b(m_out);
        b.u16(int(text.size()));
        b.u8(compressed ? 0 : 1);
        qsizetype done = 0;
        // room() / charSize rounds down, so a two-byte character never straddles records; with 5
        // bytes of room, 2 characters fit, and the next pass finds fit 0 and opens a CONTINUE
        // record.
        while (done < text.size()) {
            const qsizetype fit = std::min<qsizetype>(room() / charSize, text.size() - done);
            if (fit == 0) {
                // The characters go on in a CONTINUE record, which repeats the flags.
                startRecord(ContinueRecord);
                Bytes(m_out).u8(compressed ? 0 : 1);
                continue;
            }
            appendCharacters(m_out, text.mid(done, fit), compressed);
            done += fit;
        }
    }

    // The last SST or CONTINUE record is closed first, so its size is set before EXTSST follows;
    // EXTSST holds the bucket size, then 8 bytes per bucket (position, offset, a reserved zero).
    void finish()
    {
        endRecord();
        QByteArray body;
        Bytes b(body);
        b.u16(m_bucketSize);
        for (const Bucket& bucket : m_buckets) {
            b.u32(bucket.streamPosition);
            b.u16(bucket.recordOffset);
            b.u16(0);
        }
        Bytes(m_out).record(ExtSstRecord, body);
    }

private:
    struct Bucket
    {
        uint32_t streamPosition;
        uint16_t recordOffset;
    };

    // Body bytes left in the open record, its 4 header bytes excluded; it is only meaningful while
    // a record is open.
    int room() const { return maxRecordData - int(m_out.size() - m_recordStart - 4); }

    void startRecord(uint16_t type)
    {
        endRecord();
        m_recordStart = m_out.size();
        Bytes b(m_out);
        b.u16(type);
        b.u16(0); // the size, set by endRecord()
    }

    // A no-op when no record is open (m_recordStart is -1); otherwise it patches the placeholder
    // size, low byte first.
    void endRecord()
    {
        if (m_recordStart < 0)
            return;
        const qsizetype size = m_out.size() - m_recordStart - 4;
        m_out[m_recordStart + 2] = char(size & 0xFF);
        m_out[m_recordStart + 3] = char((size >> 8) & 0xFF);
        m_recordStart = -1;
    }

    QByteArray& m_out;
    int m_bucketSize;
    qsizetype m_recordStart = -1;
    int m_count = 0;
    std::vector<Bucket> m_buckets;
};

// Sheets count from 0, names from 1: sheet 0 is "Sheet1".
QString sheetName(int sheet)
{
    return QStringLiteral("Sheet%1").arg(sheet + 1);
}

} // namespace

// Rows per sheet are clamped to 1..65535 and columns capped at 256; the header texts are indexed
// first, so they take the lowest string indices and count as uses.
SpreadsheetWriter::SpreadsheetWriter(const QStringList& headerRow, int dataRowsPerSheet)
    : m_rowsPerSheet(std::clamp(dataRowsPerSheet, 1, SpreadsheetWriter::dataRowsPerSheet))
    , m_columnCount(int(std::min<qsizetype>(headerRow.size(), maxColumns)))
{
    for (int c = 0; c < m_columnCount; ++c)
        m_header.push_back(stringIndex(headerRow[c]));
}

// A ceiling division with at least one sheet, even without rows: 65536 rows at 65535 per sheet
// give 2.
int SpreadsheetWriter::sheetCount() const
{
    return std::max(1, (m_rowCount + m_rowsPerSheet - 1) / m_rowsPerSheet);
}

// An empty text becomes emptyCell and is neither counted as a use nor stored; texts that are equal
// after cutting share one index.
uint32_t SpreadsheetWriter::stringIndex(const QString& text)
{
    if (text.isEmpty())
        return emptyCell;
    ++m_stringUses;
    QString cell = text;
    if (text.size() > maxCellTextLength) {
        // Never between the two halves of a character outside the BMP.
        cell = text.left(text[maxCellTextLength - 1].isHighSurrogate() ? maxCellTextLength - 1 : maxCellTextLength);
        ++m_cutCells;
    }
    const auto it = m_indexOf.constFind(cell);
    if (it != m_indexOf.constEnd())
        return it.value();
    const uint32_t index = uint32_t(m_strings.size());
    m_indexOf.insert(cell, index);
    m_strings << cell;
    return index;
}

// Exactly m_columnCount indices per row keep m_cells row-major.
void SpreadsheetWriter::addRow(const QStringList& cells)
{
    for (int c = 0; c < m_columnCount; ++c)
        m_cells.push_back(c < cells.size() ? stringIndex(cells[c]) : emptyCell);
    ++m_rowCount;
}

// The sheet holds data rows firstRow to firstRow + rows - 1; with 65535 per sheet, sheet 1 starts
// at data row 65535. sheet must be below sheetCount(); sheet 0 without data gets rows = 0.
QByteArray SpreadsheetWriter::sheetStream(int sheet) const
{
    const int firstRow = sheet * m_rowsPerSheet;
    const int rows = std::min(m_rowsPerSheet, m_rowCount - firstRow);
    QByteArray out;
    Bytes b(out);
    b.record(BofRecord, bofBody(WorksheetSubstream));
    // One COLINFO gives all columns the same width and format; it is left out without columns,
    // where the last column would be -1.
    if (m_columnCount > 0) {
        QByteArray colInfo;
        Bytes c(colInfo);
        c.u16(0);
        c.u16(m_columnCount - 1);
        c.u16(columnWidth);
        c.u16(cellXf);
        c.u16(0);
        c.u16(0);
        b.record(ColInfoRecord, colInfo);
    }
    // First row, one past the last row (header plus data), first column, one past the last column,
    // then a reserved field; without columns the row range is empty.
    QByteArray dimensions;
    Bytes d(dimensions);
    d.u32(0);
    d.u32(uint32_t(m_columnCount > 0 ? rows + 1 : 0));
    d.u16(0);
    d.u16(m_columnCount);
    d.u16(0);
    b.record(DimensionsRecord, dimensions);

    // Sized as if every cell were non-empty, with 64 spare bytes for WINDOW2 and EOF.
    out.reserve(out.size() + qsizetype(rows + 1) * m_columnCount * labelSstSize + 64);
    const auto cell = [&](int row, int column, uint32_t index) {
        // An empty cell writes no record at all.
        if (index == emptyCell)
            return;
        b.u16(LabelSstRecord);
        b.u16(10);
        b.u16(row);
        b.u16(column);
        b.u16(cellXf);
        b.u32(index);
    };
    for (int c = 0; c < m_columnCount; ++c)
        cell(0, c, m_header[c]);
    // The header sits at row 0 of every sheet and data from row 1; this sheet's indices start at
    // firstRow × m_columnCount in m_cells.
    const uint32_t* data = m_cells.data() + qsizetype(firstRow) * m_columnCount;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < m_columnCount; ++c)
            cell(r + 1, c, data[qsizetype(r) * m_columnCount + c]);

    QByteArray window2;
    Bytes w(window2);
    w.u16(sheet == 0 ? 0x06B6 : 0x04B6); // grid, headers, zeros, outline; the first sheet selected
    w.u16(0);
    w.u16(0);
    w.u16(64); // grid lines in the automatic colour
    w.u16(0);
    w.u16(0);
    w.u16(0);
    w.u32(0);
    b.record(Window2Record, window2);
    b.record(EofRecord, {});
    return out;
}

// The globals must be complete before the sheets are appended, because each sheet's offset is
// taken from out.size() at that moment.
QByteArray SpreadsheetWriter::workbookStream() const
{
    const int sheets = sheetCount();
    QByteArray out;
    Bytes b(out);
    b.record(BofRecord, bofBody(GlobalsSubstream));
    {
        QByteArray codepage;
        Bytes(codepage).u16(1200); // texts in UTF-16
        b.record(CodepageRecord, codepage);
    }
    {
        QByteArray window1;
        Bytes w(window1);
        w.u16(0);
        w.u16(0);
        w.u16(0x3A5C);
        w.u16(0x23BE);
        w.u16(0x0038); // horizontal and vertical scroll bars, sheet tabs
        w.u16(0);
        w.u16(0);
        w.u16(1);
        w.u16(0x0258);
        b.record(Window1Record, window1);
    }
    // Font 4 does not exist in BIFF; five records fill 0 to 3 and 5.
    for (int i = 0; i < 5; ++i)
        b.record(FontRecord, fontBody());
    for (int i = 0; i < 15; ++i)
        b.record(XfRecord, xfBody(true));
    b.record(XfRecord, xfBody(false));
    {
        QByteArray style;
        Bytes s(style);
        s.u16(0x8000); // the built-in style of format 0: Normal
        s.u8(0);
        s.u8(0xFF);
        b.record(StyleRecord, style);
    }
    // The position of each BOUNDSHEET's offset field: the record's start plus its 4-byte header.
    std::vector<qsizetype> offsetAt;
    for (int s = 0; s < sheets; ++s) {
        offsetAt.push_back(out.size() + 4);
        QByteArray sheet;
        Bytes(sheet).u32(0); // the sheet's stream offset, set below
        Bytes(sheet).u16(0); // visible worksheet
        sheet.append(shortString(sheetName(s)));
        b.record(BoundSheetRecord, sheet);
    }
    // The writer appends straight into out, so its bucket positions are offsets in the stream.
    SharedStringWriter sst(out, int(m_strings.size()));
    sst.begin(uint32_t(m_stringUses), uint32_t(m_strings.size()));
    for (const QString& text : m_strings)
        sst.add(text);
    sst.finish();
    b.record(EofRecord, {});

    // Each sheet's start is patched, low byte first, into the placeholder of its BOUNDSHEET.
    for (int s = 0; s < sheets; ++s) {
        const uint32_t offset = uint32_t(out.size());
        for (int i = 0; i < 4; ++i)
            out[offsetAt[s] + i] = char((offset >> (8 * i)) & 0xFF);
        out.append(sheetStream(s));
    }
    return out;
}

// The child stream is closed and released before the compound file is closed, and the sink is read
// only after that; on any failure the result is empty and `error` is set.
QByteArray SpreadsheetWriter::fileBytes(QString* error) const
{
    const QByteArray stream = workbookStream();
    GsfOutput* sink = gsf_output_memory_new();
    GsfOutfile* ole = gsf_outfile_msole_new(sink);
    // The class of Excel workbooks, as the compound file's root says it.
    static const guint8 workbookClass[16]
        = { 0x20, 0x08, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46 };
    gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(ole), workbookClass);
    GsfOutput* workbook = gsf_outfile_new_child(GSF_OUTFILE(ole), "Workbook", FALSE);
    // ok only when the child exists and the whole stream was written.
    bool ok = workbook
        && gsf_output_write(workbook, gsize(stream.size()), reinterpret_cast<const guint8*>(stream.constData()));
    if (workbook) {
        // The child is closed even after a failed write, and its result joins ok.
        ok = gsf_output_close(workbook) && ok;
        g_object_unref(workbook);
    }
    ok = gsf_output_close(GSF_OUTPUT(ole)) && ok;
    g_object_unref(ole);
    QByteArray bytes;
    // The bytes are copied out before the sink is released, because the memory belongs to the
    // sink.
    if (ok)
        bytes = QByteArray(reinterpret_cast<const char*>(gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(sink))),
            qsizetype(gsf_output_size(sink)));
    // The compound file has closed its sink.
    g_object_unref(sink);
    if (!ok && error)
        *error = QStringLiteral("不能生成电子表格文件");
    return bytes;
}

namespace spreadsheet {

ExportResult exportTableToSpreadsheet(
    const QString& sourcePath, const QString& targetPath, const ExportProgress& progress, int dataRowsPerSheet)
{
    ExportResult result;
    QString tablePath = sourcePath;
    // Drops the 4 characters of ".edb", whatever their case.
    if (tablePath.endsWith(QStringLiteral(".edb"), Qt::CaseInsensitive))
        tablePath.chop(4);
    records::RecordTable table;
    if (!table.open(tablePath)) {
        result.failure = ExportFailure::SourceNotOpened;
        result.error = table.errorString();
        return result;
    }
    QStringList header;
    QList<bool> isBytes;
    // Fields count from 1.
    for (int f = 1; f <= table.fieldCount(); ++f) {
        header << table.fieldName(f);
        isBytes << (table.fieldType(f) == records::FieldType::Bytes);
    }
    // The constructor would drop columns past 256 without a word, so such a table is refused here
    // instead.
    if (header.size() > SpreadsheetWriter::maxColumns) {
        result.failure = ExportFailure::WriteFailed;
        result.error = QStringLiteral("表有 %1 个字段，一个工作表最多只能放 %2 列")
                           .arg(header.size())
                           .arg(SpreadsheetWriter::maxColumns);
        return result;
    }
    SpreadsheetWriter writer(header, dataRowsPerSheet);
    const int count = table.recordCount();
    if (progress.start)
        progress.start(ExportProgress::spreadsheetMaximum(count));
    // One pass of the engine over the records; the test answers false so nothing is counted.
    int done = 0;
    bool cancelled = false;
    QStringList cells;
    // countRecordsWhere() serves only as the pass over every record; the callback answers false,
    // so no count is used.
    table.countRecordsWhere([&](const records::RecordTable& t) {
        // Once cancelled, the rest of the pass takes nothing.
        if (cancelled || (cancelled = progress.cancelled()))
            return false;
        cells.clear();
        for (int f = 1; f <= header.size(); ++f)
            cells << (isBytes[f - 1] ? QString() : records::valueText(t.readField(f)));
        writer.addRow(cells);
        ++done;
        if (progress.setPosition) {
            // A negative position means no step for this record.
            const int position = ExportProgress::spreadsheetPositionAfter(count, done);
            if (position >= 0)
                progress.setPosition(position);
        }
        return false;
    });
    const QString readError = table.errorString();
    table.close();
    if (progress.finish)
        progress.finish();
    if (cancelled) {
        result.failure = ExportFailure::Cancelled;
        return result;
    }
    // Fewer rows than records means the pass ended early; the table's error was taken before
    // close().
    if (done != count) {
        result.failure = ExportFailure::SourceNotOpened;
        result.error = readError;
        return result;
    }
    QString error;
    const QByteArray bytes = writer.fileBytes(&error);
    // A workbook that was built always has records, so empty bytes can only mean fileBytes()
    // failed.
    if (bytes.isEmpty()) {
        result.failure = ExportFailure::WriteFailed;
        result.error = error;
        return result;
    }
    ExportFile file(targetPath);
    // Short-circuiting: write() only after open() succeeds, and commit() only after a full write.
    if (!file.open() || !file.write(bytes) || !file.commit()) {
        result.failure = ExportFailure::WriteFailed;
        result.error = file.errorString();
        return result;
    }
    result.recordCount = done;
    result.sheetCount = writer.sheetCount();
    result.cutCells = writer.cutCellCount();
    return result;
}

} // namespace spreadsheet
