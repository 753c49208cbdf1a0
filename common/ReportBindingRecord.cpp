/*
 * Reads report bindings from a record table. Each binding names a template file and a row, column,
 * field name and id as text. readBindings opens the table and finds the five columns by name. It
 * then scans every record and keeps those whose template name equals the given file name.
 */
#include "common/ReportBindingRecord.h"

#include <QFileInfo>

namespace reportbinding {

using records::FieldType;

const records::FieldDefinitions& fieldDefinitions()
{
    static const records::FieldDefinitions defs = {
        { tableNameField, FieldType::Text, 255 },
        { rowField, FieldType::Text, 10 },
        { columnField, FieldType::Text, 10 },
        { fieldNameField, FieldType::Text, 20 },
        { idField, FieldType::Text, 10 },
    };
    return defs;
}

QString templateFileName(const QString& templatePath)
{
    // Drops the directory, so "/x/y/报表.xls" gives "报表.xls"; bindings are matched on this bare
    // name.
    return QFileInfo(templatePath).fileName();
}

std::optional<int> cellCoordinate(const QString& text)
{
    bool ok = false;
    // " 3 " gives 3, while "0", "-2" and "abc" give nothing.
    const int n = text.trimmed().toInt(&ok);
    if (!ok || n < 1)
        return std::nullopt;
    return n;
}

std::optional<QList<ReportBindingRecord>> readBindings(
    const QString& bindingTablePath, const QString& fileName, QString* error)
{
    records::RecordTable bindings;
    if (!bindings.open(bindingTablePath)) {
        if (error)
            *error = bindings.errorString();
        return std::nullopt;
    }
    // The columns are looked up by name, so their order in the file does not matter. Position 0
    // means a column is missing.
    const int positions[] = { bindings.fieldPosition(tableNameField), bindings.fieldPosition(rowField),
        bindings.fieldPosition(columnField), bindings.fieldPosition(fieldNameField), bindings.fieldPosition(idField) };
    for (int p : positions) {
        if (p == 0 || bindings.fieldType(p) != FieldType::Text) {
            if (error)
                *error = QStringLiteral("报表写入表的结构不对：%1").arg(bindingTablePath);
            return std::nullopt;
        }
    }
    QList<ReportBindingRecord> found;
    // One pass of the engine over the table; the records of other templates are only compared.
    bindings.countRecordsWhere([&](const records::RecordTable& t) {
        // The comparison is exact and case-sensitive.
        if (t.readField(positions[0]).text() != fileName)
            return false;
        found.append(ReportBindingRecord { fileName, t.readField(positions[1]).text(), t.readField(positions[2]).text(),
            t.readField(positions[3]).text(), t.readField(positions[4]).text() });
        return false;
    });
    return found;
}

} // namespace reportbinding
