#pragma once

#include "common/records/RecordTable.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Appending members from an .xls workbook (read with the program's own reader). The header row and the data
// rows come from the worksheet named sheet1 (in any case), else the first; after sheet1 the rows go on
// through Sheet2, Sheet3 … as long as each of them starts with the same header row (as the export writes
// more than one sheet holds).
namespace spreadsheetimport {

// One pairing of a worksheet column with a member field.
struct ColumnMapping
{
    QString header;
    int column = 0; // 1-based position of the column in the worksheet
    QString fieldName;
};

// What 选择 reads from a workbook.
struct WorksheetHeaders
{
    QString path; // the workbook the headers come from; the import reads this file
    QString sheetName;
    QStringList sheetNames; // the sheets the import reads, sheetName first
    QStringList headers; // the first row's texts, one per used column
    int rowCount = 0; // the used rows of all those sheets, one header row included
};

// The header row of the import worksheet; nothing, with a message for the operator in `error`, when the
// file is no .xls workbook, does not hold up or holds no worksheet.
std::optional<WorksheetHeaders> readWorksheetHeaders(const QString& path, QString* error = nullptr);

struct ImportCounts
{
    int imported = 0;
    int emptyRows = 0; // every mapped cell empty
    int missingCardNumbers = 0;
    int duplicateCardNumbers = 0; // stored already, or repeated further up in the worksheet
    int cutValues = 0; // values longer than their field, cut at a character
    int errorCells = 0; // mapped cells of imported rows that hold an error value (#N/A, #DIV/0! …), taken as empty
    QStringList sheets; // the worksheets read, in order
    int skipped() const { return emptyRows + missingCardNumbers + duplicateCardNumbers; }
};

enum class ImportStatus {
    Imported,
    CannotOpen, // the workbook cannot be read (any more)
    NoData, // the worksheet holds no data row
    Failed, // a row could not be written; the member table is as it was
};

struct ImportResult
{
    ImportStatus status = ImportStatus::Failed;
    ImportCounts counts;
    QString error;
    int failedRow = 0; // the worksheet row (1-based, headers being row 1) that could not be written
    QString failedSheet; // the worksheet of that row
};

// Called now and then with the number of data rows handled and the number of data rows in all.
using ImportProgress = std::function<void(int rowsDone, int rowsTotal)>;

// Appends one member per data row of the workbook's import worksheet to the member table 数据库 of the data
// directory, the mapped columns written as texts into their fields. Rows whose mapped cells are all empty,
// rows without a card number and rows whose card number is stored already or repeated are skipped; all
// other rows go in in one transaction, so a failure leaves the member table as it was.
ImportResult importMembers(
    const QString& workbookPath, const QList<ColumnMapping>& mappings, const ImportProgress& progress = {});
// The same for the sheets 选择 found (`choice`), read again from its workbook without comparing their header
// rows anew; a sheet gone since is left out.
ImportResult importMembers(
    const WorksheetHeaders& choice, const QList<ColumnMapping>& mappings, const ImportProgress& progress = {});

// The message that ends an import: "数据导入成功！" with the number of imported and skipped rows and the
// worksheets read.
QString importSummary(const ImportCounts& counts);

// The card numbers (卡号) stored in a member table, read in one pass.
QSet<QString> storedCardNumbers(records::RecordTable& members);

} // namespace spreadsheetimport
