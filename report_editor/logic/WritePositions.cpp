/*
 * Moves a template's write positions between the shared 报表写入 table and the editor's scratch table;
 * every table path is taken relative to the current directory. rebuildScratchTable recreates the
 * scratch table and copies the template's bindings into it in one transaction. savePositions
 * validates the grid's rows first, then deletes the template's records from 报表写入 and adds the new
 * ones within a single transaction, rolling back when a step fails. The stored field ID of a row
 * is the 1-based position of its field in the member table.
 */
#include "report_editor/logic/WritePositions.h"

#include "common/MemberRecord.h"
#include "common/text/TextRoutines.h"

#include <QDir>

namespace writepositions {

using records::FieldType;
using records::RecordTable;
using records::Value;

QString dataTablePath(const QString& table)
{
    return QDir::currentPath() + QLatin1Char('/') + table;
}

namespace {

records::FieldDefinitions scratchFields()
{
    // Three text fields of widths 10, 10 and 20: row, column and field name.
    return {
        { reportbinding::rowField, FieldType::Text, 10 },
        { reportbinding::columnField, FieldType::Text, 10 },
        { reportbinding::fieldNameField, FieldType::Text, 20 },
    };
}

QString rowMessage(int row, int column)
{
    // Column 3 holds the field name, so it gets its own wording; the other two columns ask for a
    // coordinate.
    if (column == 3)
        return QStringLiteral("请在第%1行第3列的位置选填档案字段名称！").arg(row);
    return QStringLiteral("请在第%1行第%2列的位置输入报表坐标数值！").arg(row).arg(column);
}

} // namespace

bool rebuildScratchTable(const QString& templateFileName, QString* error)
{
    const QString scratch = dataTablePath(scratchTable);
    // For an empty name no table is read, and an empty list stands in so that the scratch table is
    // still recreated empty.
    const auto bindings = templateFileName.isEmpty()
        ? std::optional<QList<ReportBindingRecord>>(QList<ReportBindingRecord>())
        : reportbinding::readBindings(dataTablePath(reportbinding::table), templateFileName, error);
    // After a failed read, `error` already holds the read message, so createTable gets no error
    // pointer and cannot overwrite it.
    if (!RecordTable::createTable(scratch, scratchFields(), bindings ? error : nullptr))
        return false;
    // A failed read returns false here, after the scratch table has been made empty. An empty list
    // returns true.
    if (!bindings || bindings->isEmpty())
        return bool(bindings);
    RecordTable table;
    if (!table.open(scratch) || !table.beginTransaction()) {
        if (error)
            *error = table.errorString();
        return false;
    }
    for (const ReportBindingRecord& b : *bindings) {
        if (!table.addRecord({ Value(b.row), Value(b.column), Value(b.fieldName) })) {
            if (error)
                *error = table.errorString();
            // Rolling back leaves the just-created table with no rows rather than a partial copy.
            table.rollbackTransaction();
            return false;
        }
    }
    if (!table.commitTransaction()) {
        if (error)
            *error = table.errorString();
        return false;
    }
    return true;
}

QStringList memberFieldNames()
{
    RecordTable members;
    // When the member table cannot be opened, the stored layout's names are used instead.
    if (!members.open(dataTablePath(memberTable)))
        return member::fieldNames();
    QStringList names;
    // Field positions in RecordTable start at 1.
    for (int k = 1; k <= members.fieldCount(); ++k)
        names << members.fieldName(k);
    return names;
}

QString validationMessage(const QList<WritePosition>& rows)
{
    for (int r = 0; r < rows.size(); ++r) {
        const WritePosition& p = rows[r];
        // The checks run in the order row, column, field name within each row, so the message
        // names the first bad cell; rows are numbered from 1 for the user.
        if (!reportbinding::cellCoordinate(p.row))
            return rowMessage(r + 1, 1);
        if (!reportbinding::cellCoordinate(p.column))
            return rowMessage(r + 1, 2);
        // A name made only of spaces counts as missing.
        if (text::removeAllSpaces(p.fieldName).isEmpty())
            return rowMessage(r + 1, 3);
    }
    return {};
}

QString fieldId(const QStringList& fieldNames, const QString& fieldName)
{
    // When the name is absent, indexOf gives -1, which becomes "0". With names {姓名, 性别}, " 性别 "
    // gives "2". Apart from surrounding blanks the match is exact.
    const int index = fieldNames.indexOf(fieldName.trimmed());
    return QString::number(index + 1);
}

SaveResult savePositions(const QString& templateFileName, const QList<WritePosition>& rows)
{
    const QString invalid = validationMessage(rows);
    if (!invalid.isEmpty())
        return { SaveOutcome::RowInvalid, invalid };
    // The field names are read before 报表写入 is opened, and they fall back to the stored layout when
    // the member table cannot be read.
    const QStringList fieldNames = memberFieldNames();

    RecordTable bindings;
    if (!bindings.open(dataTablePath(reportbinding::table)))
        return { SaveOutcome::Failed, bindings.errorString() };
    // Each record below carries five values, so a table with fewer fields is refused. A fixed
    // message is used when the table gave no error text.
    if (bindings.fieldCount() < 5 || !bindings.beginTransaction())
        return { SaveOutcome::Failed,
            bindings.errorString().isEmpty() ? QStringLiteral("报表写入表的结构不对") : bindings.errorString() };
    // The error text is taken before the rollback, which could replace it.
    auto fail = [&bindings] {
        const QString error = bindings.errorString();
        bindings.rollbackTransaction();
        return SaveResult { SaveOutcome::Failed, error };
    };
    const int namePosition = bindings.fieldPosition(reportbinding::tableNameField);
    // The template's old records are deleted and purged inside the same transaction, so the new
    // rows replace them instead of adding to them, and a later failure restores them.
    if (!bindings.deleteRecords(records::RecordFilter::fieldEquals(namePosition, templateFileName))
        || !bindings.purgeDeletedRecords())
        return fail();
    for (const WritePosition& p : rows) {
        // Values go in by position: 表名称 first, then row, column, field name and field ID, each
        // trimmed.
        const QList<Value> values { Value(templateFileName), Value(p.row.trimmed()), Value(p.column.trimmed()),
            Value(p.fieldName.trimmed()), Value(fieldId(fieldNames, p.fieldName)) };
        if (!bindings.addRecord(values))
            return fail();
    }
    // If the commit fails, its error is returned as it stands; no rollback is attempted here.
    if (!bindings.commitTransaction())
        return { SaveOutcome::Failed, bindings.errorString() };
    return { SaveOutcome::Saved, {} };
}

} // namespace writepositions
