#include "reporting/logic/SpreadsheetImport.h"

#include "common/MemberRecord.h"
#include "common/text/Gb18030.h"
#include "common/text/TextRoutines.h"
#include "foundation/logic/DataStore.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <freexl.h>

#include <cmath>

namespace spreadsheetimport {

namespace {

using records::RecordTable;
using records::Value;

// The import worksheet of one workbook, open through freexl while the object lives.
class Worksheet
{
public:
    Worksheet() = default;
    ~Worksheet()
    {
        if (m_handle)
            freexl_close(m_handle);
    }
    Worksheet(const Worksheet&) = delete;
    Worksheet& operator=(const Worksheet&) = delete;

    bool open(const QString& path, QString* error);

    QString name() const { return m_name; }
    unsigned rows() const { return m_rows; }
    unsigned columns() const { return m_columns; }
    // The cell's value as a text: numbers in their shortest form, dates in the stored date form.
    QString cellText(unsigned row, unsigned column) const;

private:
    bool fail(QString* error, const QString& message)
    {
        if (error)
            *error = message;
        return false;
    }

    const void* m_handle = nullptr;
    QString m_name;
    unsigned m_rows = 0;
    unsigned short m_columns = 0;
};

bool startsWith(const QString& path, const QByteArray& signature)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(signature.size()) == signature;
}

bool Worksheet::open(const QString& path, QString* error)
{
    const QString fileName = QFileInfo(path).fileName();
    if (!QFileInfo(path).isFile())
        return fail(error, QStringLiteral("找不到Excel文件“%1”！").arg(path));
    if (startsWith(path, QByteArrayLiteral("PK\x03\x04")))
        return fail(error,
            QStringLiteral("“%1”是Excel 2007以后的工作簿格式（.xlsx），只能导入Excel 97-2003工作簿（.xls）。"
                           "请在Excel中把它另存为“Excel 97-2003工作簿”后再导入。")
                .arg(fileName));
    const QString notWorkbook = QStringLiteral("“%1”不是Excel工作簿（.xls），或文件已损坏，无法读取！").arg(fileName);
    if (freexl_open(QFile::encodeName(path).constData(), &m_handle) != FREEXL_OK) {
        if (m_handle)
            freexl_close(m_handle);
        m_handle = nullptr;
        return fail(error, notWorkbook);
    }
    // freexl also "opens" files it cannot parse: they have no BIFF version and no worksheet.
    unsigned int version = 0, password = 0, sheetCount = 0;
    if (freexl_get_info(m_handle, FREEXL_BIFF_VERSION, &version) != FREEXL_OK || version == FREEXL_UNKNOWN)
        return fail(error, notWorkbook);
    if (freexl_get_info(m_handle, FREEXL_BIFF_PASSWORD, &password) == FREEXL_OK && password == FREEXL_BIFF_OBFUSCATED)
        return fail(error, QStringLiteral("Excel文件“%1”设有密码保护，请先取消密码再导入！").arg(fileName));
    if (freexl_get_info(m_handle, FREEXL_BIFF_SHEET_COUNT, &sheetCount) != FREEXL_OK || sheetCount == 0)
        return fail(error, QStringLiteral("Excel文件“%1”中没有工作表！").arg(fileName));

    unsigned short chosen = 0;
    for (unsigned short i = 0; i < sheetCount; ++i) {
        const char* name = nullptr;
        if (freexl_get_worksheet_name(m_handle, i, &name) == FREEXL_OK && name
            && QString::fromUtf8(name).compare(QLatin1String("sheet1"), Qt::CaseInsensitive) == 0) {
            chosen = i;
            break;
        }
    }
    const char* name = nullptr;
    if (freexl_get_worksheet_name(m_handle, chosen, &name) == FREEXL_OK && name)
        m_name = QString::fromUtf8(name);
    if (freexl_select_active_worksheet(m_handle, chosen) != FREEXL_OK
        || freexl_worksheet_dimensions(m_handle, &m_rows, &m_columns) != FREEXL_OK)
        return fail(error, notWorkbook);
    return true;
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

QString Worksheet::cellText(unsigned row, unsigned column) const
{
    FreeXL_CellValue cell;
    if (freexl_get_cell_value(m_handle, row, static_cast<unsigned short>(column), &cell) != FREEXL_OK)
        return {};
    switch (cell.type) {
    case FREEXL_CELL_INT:
        return QString::number(cell.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return numberText(cell.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_TIME:
        return cell.value.text_value ? QString::fromUtf8(cell.value.text_value) : QString();
    case FREEXL_CELL_DATETIME: {
        // "YYYY-MM-DD HH:MM:SS": a date without a time of day is stored as the date alone.
        QString text = cell.value.text_value ? QString::fromUtf8(cell.value.text_value) : QString();
        if (text.endsWith(QLatin1String(" 00:00:00")))
            text.chop(9);
        return text;
    }
    default:
        return {};
    }
}

// A mapping resolved against the member table's layout.
struct Target
{
    unsigned column; // 0-based worksheet column
    int position; // 1-based member field
    int size; // declared size in bytes, 0 for none
};

} // namespace

std::optional<WorksheetHeaders> readWorksheetHeaders(const QString& path, QString* error)
{
    Worksheet sheet;
    if (!sheet.open(path, error))
        return std::nullopt;
    WorksheetHeaders headers;
    headers.path = path;
    headers.sheetName = sheet.name();
    headers.rowCount = int(sheet.rows());
    for (unsigned c = 0; c < sheet.columns(); ++c)
        headers.headers << (sheet.rows() > 0 ? sheet.cellText(0, c) : QString());
    return headers;
}

QSet<QString> storedCardNumbers(RecordTable& members)
{
    QSet<QString> cards;
    const int position = members.fieldPosition(member::fieldName(member::cardNumberPosition));
    if (!position)
        return cards;
    cards.reserve(members.recordCount());
    members.countRecordsWhere([&](const RecordTable& table) {
        cards.insert(table.readField(position).text());
        return false;
    });
    return cards;
}

ImportResult importMembers(
    const QString& workbookPath, const QList<ColumnMapping>& mappings, const ImportProgress& progress)
{
    ImportResult result;
    Worksheet sheet;
    if (!sheet.open(workbookPath, &result.error)) {
        result.status = ImportStatus::CannotOpen;
        return result;
    }
    if (sheet.rows() <= 1) {
        result.status = ImportStatus::NoData;
        return result;
    }

    RecordTable table;
    if (!table.open(datastore::dataPath(datastore::memberTable))) {
        result.error = QStringLiteral("无法打开会员数据库：") + table.errorString();
        return result;
    }
    const records::FieldDefinitions fields = table.fields();
    QList<Target> targets;
    for (const ColumnMapping& mapping : mappings) {
        const int position = table.fieldPosition(mapping.fieldName);
        if (!position || fields[position - 1].type == records::FieldType::Bytes) {
            result.error = QStringLiteral("会员数据库中没有可以写入文字的字段“%1”！").arg(mapping.fieldName);
            return result;
        }
        if (mapping.column < 1 || unsigned(mapping.column) > sheet.columns()) {
            result.error = QStringLiteral("工作表中没有第 %1 列！").arg(mapping.column);
            return result;
        }
        const int size = fields[position - 1].type == records::FieldType::Text ? fields[position - 1].size : 0;
        targets.append({ unsigned(mapping.column - 1), position, size });
    }
    const int cardPosition = table.fieldPosition(member::fieldName(member::cardNumberPosition));
    QSet<QString> cards = storedCardNumbers(table);

    if (!table.beginTransaction()) {
        result.error = table.errorString();
        return result;
    }
    const int dataRows = int(sheet.rows()) - 1;
    QList<Value> values(fields.size());
    for (unsigned row = 1; row < sheet.rows(); ++row) {
        values.fill(Value());
        bool anyValue = false;
        int cuts = 0;
        for (const Target& target : targets) {
            QString text = sheet.cellText(row, target.column);
            if (text.isEmpty())
                continue;
            anyValue = true;
            if (target.size > 0 && gb18030::byteLength(text) > target.size) {
                text = text::leftText(text, target.size);
                ++cuts;
            }
            values[target.position - 1] = Value(text);
        }
        const QString card = cardPosition ? values[cardPosition - 1].text() : QString();
        if (!anyValue) {
            ++result.counts.emptyRows;
        } else if (card.trimmed().isEmpty()) {
            ++result.counts.missingCardNumbers;
        } else if (cards.contains(card)) {
            ++result.counts.duplicateCardNumbers;
        } else if (!table.addRecord(values)) {
            result.error = table.errorString();
            result.failedRow = int(row) + 1;
            table.rollbackTransaction();
            result.counts = {};
            return result;
        } else {
            cards.insert(card);
            ++result.counts.imported;
            result.counts.cutValues += cuts;
        }
        if (progress && (row % 256 == 0 || int(row) == dataRows))
            progress(int(row), dataRows);
    }
    if (!table.commitTransaction()) {
        result.error = table.errorString();
        result.counts = {};
        return result;
    }
    result.status = ImportStatus::Imported;
    return result;
}

QString importSummary(const ImportCounts& counts)
{
    QString text
        = QStringLiteral("数据导入成功！\n导入 %1 条，跳过 %2 条。").arg(counts.imported).arg(counts.skipped());
    QStringList reasons;
    if (counts.missingCardNumbers)
        reasons << QStringLiteral("卡号为空 %1 条").arg(counts.missingCardNumbers);
    if (counts.duplicateCardNumbers)
        reasons << QStringLiteral("卡号已存在或重复 %1 条").arg(counts.duplicateCardNumbers);
    if (counts.emptyRows)
        reasons << QStringLiteral("空行 %1 条").arg(counts.emptyRows);
    if (!reasons.isEmpty())
        text += QStringLiteral("\n跳过的行中：") + reasons.join(QStringLiteral("，")) + QStringLiteral("。");
    if (counts.cutValues)
        text += QStringLiteral("\n有 %1 项内容超过了字段的长度，超出的部分已截去。").arg(counts.cutValues);
    return text;
}

} // namespace spreadsheetimport
