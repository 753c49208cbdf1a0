#pragma once

#include "common/ReportBindingRecord.h"
#include "report_editor/logic/EditorTables.h"

#include <QList>
#include <QString>
#include <QStringList>

// The data write positions of a template: which cell receives which member field when the member
// program prints the template as a custom report. They are kept in 报表写入 under the template's file
// name; the editor edits those of the template in hand in a scratch table of its own.
namespace writepositions {

// The scratch table in the data directory (editortables::positionsScratchTable): 行, 列 and 字段名称 of the
// template's bindings.
inline const QString& scratchTable = editortables::positionsScratchTable;
inline const QString memberTable = QStringLiteral("数据库");

// The table's path in the data directory (the current directory), without extension.
QString dataTablePath(const QString& table);

// One row of the positions grid, its texts as typed.
struct WritePosition
{
    QString row;
    QString column;
    QString fieldName;
};

// Rebuilds the scratch table from the records of 报表写入 whose 表名称 is `templateFileName`, in their
// order (no rows for an empty name). When 报表写入 cannot be read the scratch table is made empty and
// the answer is false with `error`.
bool rebuildScratchTable(const QString& templateFileName, QString* error = nullptr);

// The field names of the member table 数据库 in field order; the stored layout's names when the table
// cannot be read.
QStringList memberFieldNames();

// The message for the first row that cannot be stored, empty when every row can: a row and a column
// must be whole numbers of at least 1 and a field name must be given.
QString validationMessage(const QList<WritePosition>& rows);

// The ID stored for a field name: the 1-based position of the first field of `fieldNames` equal to the
// name without its surrounding blanks, "0" when there is none.
QString fieldId(const QStringList& fieldNames, const QString& fieldName);

enum class SaveOutcome {
    Saved,
    RowInvalid, // `message` says which row; nothing was written
    Failed, // 报表写入 could not be written; it is as it was
};
struct SaveResult
{
    SaveOutcome outcome = SaveOutcome::Failed;
    QString message;
};

// Replaces the records of `templateFileName` in 报表写入 by `rows`, in their order, in one transaction.
SaveResult savePositions(const QString& templateFileName, const QList<WritePosition>& rows);

} // namespace writepositions
