#include "reporting/logic/SpreadsheetImport.h"

#include "common/MemberRecord.h"
#include "common/export/SpreadsheetReader.h"
#include "common/text/Gb18030.h"
#include "common/text/TextRoutines.h"
#include "foundation/logic/DataStore.h"

#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <array>

namespace spreadsheetimport {

namespace {

using records::RecordTable;
using records::Value;
using spreadsheet::CellKind;
using spreadsheet::ReadFailure;
using spreadsheet::Workbook;
using spreadsheet::Worksheet;

// A header row without the empty cells at its end.
QStringList trimmedHeaders(QStringList headers)
{
    while (!headers.isEmpty() && headers.last().isEmpty())
        headers.removeLast();
    return headers;
}

// The worksheets an import reads from a workbook, read whole into memory.
struct ImportSheets
{
    Workbook book;
    std::vector<const Worksheet*> sheets; // sheet1 (or the first) and the sheets that continue it
    QStringList headers;
};

// The message for the operator when a workbook cannot be read.
QString readFailureMessage(const QString& path, const spreadsheet::ReadError& error)
{
    const QString fileName = QFileInfo(path).fileName();
    switch (error.failure) {
    case ReadFailure::FileMissing:
        return QStringLiteral("找不到Excel文件“%1”！").arg(path);
    case ReadFailure::OfficeOpenXml:
        return QStringLiteral("“%1”是Excel 2007以后的工作簿格式（.xlsx），只能导入Excel 97-2003工作簿（.xls）。"
                              "请在Excel中把它另存为“Excel 97-2003工作簿”后再导入。")
            .arg(fileName);
    case ReadFailure::TooOld:
        return QStringLiteral("“%1”是Excel 4.0或更早版本的工作簿，格式太旧，只能导入Excel 97-2003工作簿（.xls）。"
                              "请在Excel中把它另存为“Excel 97-2003工作簿”后再导入。")
            .arg(fileName);
    case ReadFailure::Encrypted:
        return QStringLiteral("Excel文件“%1”设有密码保护，请先取消密码再导入！").arg(fileName);
    default:
        return QStringLiteral("“%1”不是Excel工作簿（.xls），或文件已损坏，无法读取！\n%2").arg(fileName, error.message);
    }
}

// The workbook at `path` read whole; nothing, with the operator's message in `error`, when it cannot be read
// or holds no worksheet.
std::optional<Workbook> openWorkbook(const QString& path, QString* error)
{
    spreadsheet::ReadResult read = spreadsheet::SpreadsheetReader::readFile(path);
    if (!read) {
        if (error)
            *error = readFailureMessage(path, read.error);
        return std::nullopt;
    }
    if (read.workbook->worksheets().empty()) {
        if (error)
            *error = QStringLiteral("Excel文件“%1”中没有工作表！").arg(QFileInfo(path).fileName());
        return std::nullopt;
    }
    return std::move(*read.workbook);
}

// The worksheets of a workbook by name without case, the first of a name winning, as Workbook::worksheet
// finds them; looked up once per sheet, so many sheets cost no more than one pass.
QHash<QString, const Worksheet*> sheetsByName(const Workbook& book)
{
    QHash<QString, const Worksheet*> sheets;
    sheets.reserve(qsizetype(book.worksheets().size()));
    for (const Worksheet& sheet : book.worksheets())
        if (!sheets.contains(sheet.name().toCaseFolded()))
            sheets.insert(sheet.name().toCaseFolded(), &sheet);
    return sheets;
}

// sheet1 (or the first sheet) and the sheets Sheet2, Sheet3 … after it that start with the same header row.
ImportSheets chooseSheets(Workbook book)
{
    ImportSheets open { std::move(book), {}, {} };
    const QString first = QStringLiteral("sheet1");
    const QHash<QString, const Worksheet*> byName = sheetsByName(open.book);
    const Worksheet* chosen = byName.value(first.toCaseFolded(), &open.book.worksheets().front());
    open.sheets.push_back(chosen);
    open.headers = open.book.rowTexts(*chosen, 0, chosen->columnCount());
    if (chosen->name().compare(first, Qt::CaseInsensitive) == 0) {
        const QStringList headers = trimmedHeaders(open.headers);
        for (int k = 2;; ++k) {
            const Worksheet* next = byName.value(QStringLiteral("sheet%1").arg(k).toCaseFolded());
            if (!next || trimmedHeaders(open.book.rowTexts(*next, 0, next->columnCount())) != headers)
                break;
            open.sheets.push_back(next);
        }
    }
    return open;
}

// The sheets chosen by 选择 (by name) in the workbook read again for the import; those gone since are left
// out, the header rows are not compared again.
ImportSheets chosenSheets(Workbook book, const WorksheetHeaders& choice)
{
    ImportSheets open { std::move(book), {}, choice.headers };
    const QHash<QString, const Worksheet*> byName = sheetsByName(open.book);
    for (const QString& name : choice.sheetNames)
        if (const Worksheet* sheet = byName.value(name.toCaseFolded()))
            open.sheets.push_back(sheet);
    return open;
}

// Whether a text is longer than `size` GB18030 bytes; a character takes one to four bytes, so only texts
// between a quarter of the size and the size need counting.
bool longerThan(const QString& text, int size)
{
    if (text.size() * 4 <= size)
        return false;
    if (text.size() > size)
        return true;
    return gb18030::byteLength(text) > size;
}

// The data rows of all the sheets (each below its header row).
int dataRowCount(const ImportSheets& open)
{
    int rows = 0;
    for (const Worksheet* sheet : open.sheets)
        rows += std::max(0, sheet->rowCount() - 1);
    return rows;
}

// A mapping resolved against the member table's layout.
struct Target
{
    int column; // 0-based worksheet column
    int position; // 1-based member field
    int size; // declared size in bytes, 0 for none
};

} // namespace

std::optional<WorksheetHeaders> readWorksheetHeaders(const QString& path, QString* error)
{
    std::optional<Workbook> book = openWorkbook(path, error);
    if (!book)
        return std::nullopt;
    const ImportSheets open = chooseSheets(std::move(*book));
    WorksheetHeaders headers;
    headers.path = path;
    headers.sheetName = open.sheets.front()->name();
    for (const Worksheet* sheet : open.sheets)
        headers.sheetNames << sheet->name();
    headers.headers = open.headers;
    headers.rowCount = open.sheets.front()->rowCount() > 0 ? dataRowCount(open) + 1 : 0;
    return headers;
}

QSet<QString> storedCardNumbers(RecordTable& members)
{
    const int position = members.fieldPosition(member::fieldName(member::cardNumberPosition));
    return position ? members.fieldTexts(position) : QSet<QString>();
}

namespace {

ImportResult importSheets(
    const ImportSheets& open, const QList<ColumnMapping>& mappings, const ImportProgress& progress)
{
    ImportResult result;
    const int dataRows = dataRowCount(open);
    if (dataRows == 0) {
        result.status = ImportStatus::NoData;
        return result;
    }
    const int columns = open.sheets.front()->columnCount();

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
        if (mapping.column < 1 || mapping.column > columns) {
            result.error = QStringLiteral("工作表中没有第 %1 列！").arg(mapping.column);
            return result;
        }
        const int size = fields[position - 1].type == records::FieldType::Text ? fields[position - 1].size : 0;
        targets.append({ mapping.column - 1, position, size });
    }
    // For each column the targets it feeds, so each row's cells are looked at once.
    std::array<QList<int>, 256> targetsOfColumn;
    for (int t = 0; t < targets.size(); ++t)
        if (size_t(targets[t].column) < targetsOfColumn.size())
            targetsOfColumn[targets[t].column].append(t);
    const int cardPosition = table.fieldPosition(member::fieldName(member::cardNumberPosition));
    QSet<QString> cards = storedCardNumbers(table);
    cards.reserve(cards.size() + dataRows);

    if (!table.beginTransaction()) {
        result.error = table.errorString();
        return result;
    }
    // Stores the card number and answers whether it was new: one look-up per row.
    const auto isNewCard = [&cards](const QString& card) {
        const qsizetype known = cards.size();
        cards.insert(card);
        return cards.size() > known;
    };
    QList<Value> values(fields.size());
    QList<int> touched;
    int rowsDone = 0;
    for (const Worksheet* sheet : open.sheets) {
        result.counts.sheets << sheet->name();
        for (int row = 1; row < sheet->rowCount(); ++row) {
            // Only the fields the last row wrote are emptied again.
            for (int position : touched)
                values[position - 1] = Value();
            touched.clear();
            bool anyValue = false;
            int cuts = 0, errors = 0;
            for (const spreadsheet::SheetCell& cell : sheet->rowCells(row)) {
                if (size_t(cell.column) >= targetsOfColumn.size() || targetsOfColumn[cell.column].isEmpty())
                    continue;
                if (cell.kind == CellKind::Error) {
                    errors += int(targetsOfColumn[cell.column].size());
                    continue;
                }
                // Texts are not copied: the workbook outlives the rows written from it.
                const QString text = cell.kind == CellKind::Text
                    ? [](QStringView view) { return QString::fromRawData(view.data(), view.size()); }(
                          open.book.textView(cell))
                    : open.book.cellText(cell);
                if (text.isEmpty())
                    continue;
                for (int t : targetsOfColumn[cell.column]) {
                    const Target& target = targets[t];
                    anyValue = true;
                    touched.append(target.position);
                    if (target.size > 0 && longerThan(text, target.size)) {
                        values[target.position - 1] = Value(text::leftText(text, target.size));
                        ++cuts;
                    } else {
                        values[target.position - 1] = Value(text);
                    }
                }
            }
            const QString card = cardPosition ? values[cardPosition - 1].text() : QString();
            if (!anyValue) {
                ++result.counts.emptyRows;
            } else if (std::all_of(card.cbegin(), card.cend(), [](QChar c) { return c.isSpace(); })) {
                ++result.counts.missingCardNumbers;
            } else if (!isNewCard(card)) {
                ++result.counts.duplicateCardNumbers;
            } else if (!table.addRecord(values)) {
                result.error = table.errorString();
                result.failedRow = row + 1;
                result.failedSheet = sheet->name();
                table.rollbackTransaction();
                result.counts = {};
                return result;
            } else {
                ++result.counts.imported;
                result.counts.cutValues += cuts;
                result.counts.errorCells += errors;
            }
            ++rowsDone;
            if (progress && (rowsDone % 256 == 0 || rowsDone == dataRows))
                progress(rowsDone, dataRows);
        }
    }
    if (!table.commitTransaction()) {
        result.error = table.errorString();
        result.counts = {};
        return result;
    }
    result.status = ImportStatus::Imported;
    return result;
}

} // namespace

ImportResult importMembers(
    const QString& workbookPath, const QList<ColumnMapping>& mappings, const ImportProgress& progress)
{
    ImportResult result;
    std::optional<Workbook> book = openWorkbook(workbookPath, &result.error);
    if (!book) {
        result.status = ImportStatus::CannotOpen;
        return result;
    }
    return importSheets(chooseSheets(std::move(*book)), mappings, progress);
}

ImportResult importMembers(
    const WorksheetHeaders& choice, const QList<ColumnMapping>& mappings, const ImportProgress& progress)
{
    ImportResult result;
    std::optional<Workbook> book = openWorkbook(choice.path, &result.error);
    if (!book) {
        result.status = ImportStatus::CannotOpen;
        return result;
    }
    return importSheets(chosenSheets(std::move(*book), choice), mappings, progress);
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
    if (counts.errorCells)
        text += QStringLiteral("\n有 %1 个单元格是公式的错误值（如 #N/A、#DIV/0!），已作为空白导入。")
                    .arg(counts.errorCells);
    if (!counts.sheets.isEmpty())
        text += QStringLiteral("\n读取的工作表：") + counts.sheets.join(QStringLiteral("、")) + QStringLiteral("。");
    return text;
}

} // namespace spreadsheetimport
