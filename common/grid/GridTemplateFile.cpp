/*
 * Turns a GridSheet into template bytes and back, and reads and writes those bytes through a
 * device or a file path. encode() builds a CBOR map of sizes, merges, a table of distinct formats,
 * the sparse cells and the print record, then puts the header in front: magic, version, payload
 * length and SHA-256. decode() checks the header fields in order, then checks every value of the
 * map against the limits declared in the header. It fills a local sheet and copies it into the
 * caller's sheet only when all checks pass. save() and load() wrap encode() and decode() and
 * report system error reasons; the two free functions forward to them.
 */
#include "common/grid/GridTemplateFile.h"

#include "common/ErrorText.h"
#include "common/SystemErrors.h"
#include "common/grid/GridSheet.h"
#include "common/text/TextFile.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QCryptographicHash>
#include <QFile>
#include <QHash>
#include <QtEndian>

#include <cerrno>

// Payload keys. Cells are stored sparsely: only cells with content or a format other than the default,
// each as [row, column, format index, text, picture bytes]; formats are kept once in a table.
namespace {

// Built with an explicit length of 8, which headerSize counts as its first field;
// startsWith(magic) in decode() compares all eight bytes.
const QByteArray magic("MDGRID\r\n", 8);
// Magic, 32-bit version, 64-bit payload length and the 32-byte SHA-256 make 52 bytes: the version
// sits at offset 8, the length at 12, the hash at 20 and the payload from 52.
constexpr int headerSize = 8 + 4 + 8 + 32;

const QString kRows = QStringLiteral("rows");
const QString kColumns = QStringLiteral("columns");
const QString kRowHeights = QStringLiteral("rowHeights");
const QString kColumnWidths = QStringLiteral("columnWidths");
const QString kHeaderRows = QStringLiteral("headerRows");
const QString kHeaderColumns = QStringLiteral("headerColumns");
const QString kMerges = QStringLiteral("merges");
const QString kFormats = QStringLiteral("formats");
const QString kCells = QStringLiteral("cells");
const QString kPrint = QStringLiteral("print");

// The twelve fields go in a fixed order, and formatFromCbor() reads them back by position, so both
// functions and its size check of 12 must change together.
QCborArray formatToCbor(const GridCellFormat& f)
{
    return { f.type, f.alignment, f.inputType, f.textColour, f.backgroundColour, f.fontName, f.fontSize, f.fontStyle,
        f.margin, f.passwordInput, f.readOnly, f.lines };
}

// False for any value that is not a CBOR integer, so a double or a string in range is refused
// before toInteger() is reached.
bool isInt(const QCborValue& v, qint64 min, qint64 max)
{
    return v.isInteger() && v.toInteger() >= min && v.toInteger() <= max;
}

// Accepts only an array of exactly twelve values, each of the expected CBOR type and range; fields
// are assigned only after all checks, so a refused value leaves `f` untouched.
bool formatFromCbor(const QCborValue& value, GridCellFormat& f)
{
    if (!value.isArray())
        return false;
    const QCborArray a = value.toArray();
    if (a.size() != 12)
        return false;
    // Ranges follow the codes of GridTypes.h: alignment 1 to 14, input types 0 to 8, font style
    // the four flags (at most 15), lines the nine line flags (at most 511), and a background of -1
    // for no colour of its own.
    if (!isInt(a[0], 0, 100) || !isInt(a[1], 1, 14) || !isInt(a[2], 0, 8) || !isInt(a[3], 0, 0xFFFFFF)
        || !isInt(a[4], -1, 0xFFFFFF) || !a[5].isString() || !isInt(a[6], 1, 100000) || !isInt(a[7], 0, 15)
        || !isInt(a[8], 0, 100000) || !a[9].isBool() || !a[10].isBool() || !isInt(a[11], 0, 511))
        return false;
    // The range check lets 0 to 100 through; only the three cell type codes are kept.
    const int type = int(a[0].toInteger());
    if (type != grid::TextCell && type != grid::PictureFileNameCell && type != grid::PictureDataCell)
        return false;
    f.type = type;
    f.alignment = int(a[1].toInteger());
    f.inputType = int(a[2].toInteger());
    f.textColour = int(a[3].toInteger());
    f.backgroundColour = int(a[4].toInteger());
    f.fontName = a[5].toString();
    f.fontSize = int(a[6].toInteger());
    f.fontStyle = int(a[7].toInteger());
    f.margin = int(a[8].toInteger());
    f.passwordInput = a[9].toBool();
    f.readOnly = a[10].toBool();
    f.lines = int(a[11].toInteger());
    return true;
}

using errortext::fail;

} // namespace

QByteArray GridTemplateFile::encode(const GridSheet& sheet)
{
    QCborMap map;
    map[kRows] = sheet.m_rows;
    map[kColumns] = sheet.m_columns;
    QCborArray heights, widths;
    for (int h : sheet.m_rowHeights)
        heights.append(h);
    for (int w : sheet.m_columnWidths)
        widths.append(w);
    map[kRowHeights] = heights;
    map[kColumnWidths] = widths;
    map[kHeaderRows] = sheet.m_headerRows;
    map[kHeaderColumns] = sheet.m_headerColumns;
    QCborArray merges;
    for (const GridRange& m : sheet.m_merges)
        merges.append(QCborArray { m.row, m.column, m.rowCount, m.columnCount });
    map[kMerges] = merges;

    // Only cells with content or a format other than the default are stored, and formats get
    // indices in the order of first use, scanning row by row. Example: (1,1) in format A, (1,2)
    // empty in the default and (2,1) in format B give formats [A, B] and cells [1,1,0,…] and
    // [2,1,1,…].
    const GridCellFormat defaultFormat;
    QHash<GridCellFormat, int> formatIndex;
    QCborArray formats;
    QCborArray cells;
    for (int r = 1; r <= sheet.m_rows; ++r) {
        for (int c = 1; c <= sheet.m_columns; ++c) {
            const GridCell& cell = sheet.cellAt(r, c);
            if (!cell.hasContent() && cell.format == defaultFormat)
                continue;
            auto it = formatIndex.find(cell.format);
            if (it == formatIndex.end()) {
                it = formatIndex.insert(cell.format, int(formats.size()));
                formats.append(formatToCbor(cell.format));
            }
            cells.append(QCborArray { r, c, *it, cell.text, cell.picture });
        }
    }
    map[kFormats] = formats;
    map[kCells] = cells;

    QCborArray print;
    for (const QVariant& field : sheet.m_printSettings.toRecord())
        print.append(QCborValue::fromVariant(field));
    map[kPrint] = print;

    // The header is written big endian whatever the host order, and `number` is reused for the
    // 4-byte version and the 8-byte length.
    const QByteArray payload = map.toCborValue().toCbor();
    QByteArray data = magic;
    char number[8];
    qToBigEndian<quint32>(CurrentVersion, number);
    data.append(number, 4);
    qToBigEndian<quint64>(quint64(payload.size()), number);
    data.append(number, 8);
    data.append(QCryptographicHash::hash(payload, QCryptographicHash::Sha256));
    data.append(payload);
    return data;
}

bool GridTemplateFile::decode(const QByteArray& data, GridSheet& sheet, QString* error)
{
    // A file shorter than the header, or one that starts differently, is refused before any field
    // is read, so the fixed offsets below always lie inside `data`.
    if (data.size() < headerSize || !data.startsWith(magic))
        return fail(error, QStringLiteral("不是表格模板文件"));
    const quint32 version = qFromBigEndian<quint32>(data.constData() + 8);
    if (version < quint32(MinimumVersion) || version > quint32(CurrentVersion))
        return fail(error,
            QStringLiteral("表格模板文件的版本%1无法读取（可读版本%2到%3）")
                .arg(version)
                .arg(MinimumVersion)
                .arg(CurrentVersion));
    // The length must equal exactly the bytes after the header, so a cut file and one with
    // trailing bytes both fail here.
    const quint64 length = qFromBigEndian<quint64>(data.constData() + 12);
    if (length != quint64(data.size() - headerSize))
        return fail(error, QStringLiteral("表格模板文件不完整"));
    const QByteArray payload = data.mid(headerSize);
    // Bytes 20 to 51 hold the hash that encode() wrote.
    if (QCryptographicHash::hash(payload, QCryptographicHash::Sha256) != data.mid(20, 32))
        return fail(error, QStringLiteral("表格模板文件已损坏"));

    const QString damaged = QStringLiteral("表格模板文件内容有误");
    QCborParserError parseError;
    const QCborValue root = QCborValue::fromCbor(payload, &parseError);
    if (parseError.error != QCborError::NoError || !root.isMap())
        return fail(error, damaged);
    const QCborMap map = root.toMap();

    // Each count is checked on its own and then their product: 1000000 rows by 10000 columns
    // passes the first checks, but its 10^10 cells exceed MaximumCells.
    if (!isInt(map[kRows], 0, MaximumRows) || !isInt(map[kColumns], 0, MaximumColumns))
        return fail(error, damaged);
    const int rows = int(map[kRows].toInteger());
    const int columns = int(map[kColumns].toInteger());
    if (qint64(rows) * columns > MaximumCells)
        return fail(error, damaged);

    // Every size is checked against the arrays the file really holds before the sheet is allocated, so a
    // short file cannot make the reader allocate a huge sheet.
    const QCborArray heights = map[kRowHeights].toArray();
    const QCborArray widths = map[kColumnWidths].toArray();
    if (!map[kRowHeights].isArray() || !map[kColumnWidths].isArray() || heights.size() != rows
        || widths.size() != columns)
        return fail(error, damaged);
    // Heights and widths must be whole numbers from 1 to 1000000 tenths of a millimetre.
    for (const QCborValue& h : heights)
        if (!isInt(h, 1, 1000000))
            return fail(error, damaged);
    for (const QCborValue& w : widths)
        if (!isInt(w, 1, 1000000))
            return fail(error, damaged);

    // All reading goes into this local sheet and reaches `sheet` only through copyFrom() at the
    // end, so any failure below leaves the caller's sheet as it was. The reset's signals are
    // blocked while the local sheet is built.
    GridSheet loaded;
    {
        const QSignalBlocker blocker(&loaded);
        loaded.resetSheet(rows, columns);
    }
    for (int i = 0; i < rows; ++i)
        loaded.m_rowHeights[i] = int(heights[i].toInteger());
    for (int i = 0; i < columns; ++i)
        loaded.m_columnWidths[i] = int(widths[i].toInteger());
    if (!isInt(map[kHeaderRows], 0, MaximumRows) || !isInt(map[kHeaderColumns], 0, MaximumColumns))
        return fail(error, damaged);
    loaded.m_headerRows = int(map[kHeaderRows].toInteger());
    loaded.m_headerColumns = int(map[kHeaderColumns].toInteger());

    if (!map[kMerges].isArray())
        return fail(error, damaged);
    // Each merge must lie inside the sheet, cover at least two cells and overlap no merge kept
    // before it, so a 1×1 merge is refused.
    const GridRange whole { 1, 1, rows, columns };
    for (const QCborValue& value : map[kMerges].toArray()) {
        const QCborArray a = value.toArray();
        if (!value.isArray() || a.size() != 4 || !isInt(a[0], 1, rows) || !isInt(a[1], 1, columns)
            || !isInt(a[2], 1, rows) || !isInt(a[3], 1, columns))
            return fail(error, damaged);
        const GridRange m { int(a[0].toInteger()), int(a[1].toInteger()), int(a[2].toInteger()),
            int(a[3].toInteger()) };
        if (m.lastRow() > whole.lastRow() || m.lastColumn() > whole.lastColumn() || m.rowCount * m.columnCount < 2)
            return fail(error, damaged);
        for (const GridRange& other : std::as_const(loaded.m_merges))
            if (other.intersects(m))
                return fail(error, damaged);
        loaded.m_merges.append(m);
    }

    if (!map[kFormats].isArray() || !map[kCells].isArray())
        return fail(error, damaged);
    QList<GridCellFormat> formats;
    for (const QCborValue& value : map[kFormats].toArray()) {
        GridCellFormat f;
        if (!formatFromCbor(value, f))
            return fail(error, damaged);
        formats.append(f);
    }
    // A cell's format index must name an entry of the format table read above; with no formats the
    // range 0 to -1 refuses every cell. A cell listed twice keeps the later values.
    for (const QCborValue& value : map[kCells].toArray()) {
        const QCborArray a = value.toArray();
        if (!value.isArray() || a.size() != 5 || !isInt(a[0], 1, rows) || !isInt(a[1], 1, columns)
            || !isInt(a[2], 0, formats.size() - 1) || !a[3].isString() || !a[4].isByteArray())
            return fail(error, damaged);
        GridCell& cell = loaded.cellRef(int(a[0].toInteger()), int(a[1].toInteger()));
        cell.format = formats.at(int(a[2].toInteger()));
        cell.text = a[3].toString();
        cell.picture = a[4].toByteArray();
    }

    const QCborArray print = map[kPrint].toArray();
    if (!map[kPrint].isArray())
        return fail(error, damaged);
    // Types first: a number that is no 64-bit integer (CBOR keeps it as a double) is never converted.
    for (const QCborValue& field : print)
        if (!field.isString() && !field.isInteger())
            return fail(error, damaged);
    // Strings stay strings and integers become qint64 variants; GridPrintSettings::fromRecord()
    // decides whether the record as a whole is valid.
    QVariantList record;
    for (const QCborValue& field : print)
        record.append(field.isString() ? QVariant(field.toString()) : QVariant(field.toInteger()));
    const auto settings = GridPrintSettings::fromRecord(record);
    if (!settings)
        return fail(error, damaged);
    loaded.m_printSettings = *settings;

    // Reached only when every check has passed.
    sheet.copyFrom(loaded);
    return true;
}

// Loops because write() may take fewer bytes than offered. errno is cleared before each write so
// the reason describes that call, and a result of 0 fails too, since otherwise the loop would
// never end.
bool GridTemplateFile::save(const GridSheet& sheet, QIODevice& device, QString* error)
{
    const QByteArray data = encode(sheet);
    for (qint64 written = 0; written < data.size();) {
        errno = 0;
        const qint64 n = device.write(data.constData() + written, data.size() - written);
        if (n <= 0) {
            const int failure = errno;
            return fail(error, systemerrors::deviceReason(device, failure));
        }
        written += n;
    }
    return true;
}

// Encodes the whole sheet before writing; on failure the reason comes from writeFileAtomically().
bool GridTemplateFile::save(const GridSheet& sheet, const QString& path, QString* error)
{
    QString failure;
    if (!textfile::writeFileAtomically(path, encode(sheet), &failure))
        return fail(error, failure);
    return true;
}

// Each failure of open() or readAll() becomes a read reason, using the errno of that call captured
// before anything else can change it.
bool GridTemplateFile::load(GridSheet& sheet, const QString& path, QString* error)
{
    QFile file(path);
    errno = 0;
    if (!file.open(QIODevice::ReadOnly)) {
        const int failure = errno;
        return fail(error, systemerrors::deviceReason(file, failure, systemerrors::Access::Read));
    }
    // A template is small; anything beyond a generous size is no template of ours.
    if (file.size() > qint64(512) * 1024 * 1024)
        return fail(error, QStringLiteral("不是表格模板文件"));
    errno = 0;
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        const int failure = errno;
        return fail(error, systemerrors::deviceReason(file, failure, systemerrors::Access::Read));
    }
    return decode(data, sheet, error);
}

// Forwards to GridTemplateFile, as loadGridTemplate below does for load().
bool saveGridTemplate(const GridSheet& sheet, const QString& path, QString* error)
{
    return GridTemplateFile::save(sheet, path, error);
}

bool loadGridTemplate(GridSheet& sheet, const QString& path, QString* error)
{
    return GridTemplateFile::load(sheet, path, error);
}
