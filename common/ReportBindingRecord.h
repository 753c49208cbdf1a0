#pragma once

#include "common/records/RecordTable.h"

#include <QList>
#include <QString>

#include <optional>

// A record of the binding table 报表写入: one cell of a report template bound to a member field. The
// report editor writes the records of a template, the member program reads them when it fills the
// template for one member. All five fields are texts.
struct ReportBindingRecord
{
    QString tableName; // 表名称: the template's file name, the only tie to its template
    QString row; // 行
    QString column; // 列
    QString fieldName; // 字段名称
    QString id; // ID: the 1-based position of the field in the member table, "0" when none

    bool operator==(const ReportBindingRecord&) const = default;
};

namespace reportbinding {

// Stored names.
inline const QString table = QStringLiteral("报表写入");
inline const QString tableNameField = QStringLiteral("表名称");
inline const QString rowField = QStringLiteral("行");
inline const QString columnField = QStringLiteral("列");
inline const QString fieldNameField = QStringLiteral("字段名称");
inline const QString idField = QStringLiteral("ID");
constexpr int tableNamePosition = 1;

// The layout of 报表写入 as it ships.
const records::FieldDefinitions& fieldDefinitions();

// The file name of a template path by this platform's rules (the key 表名称); empty for an empty path.
QString templateFileName(const QString& templatePath);

// A row or column of a binding: a whole number of at least 1 (blanks around it allowed); nothing
// otherwise.
std::optional<int> cellCoordinate(const QString& text);

// The records of 报表写入 at `bindingTablePath` whose 表名称 is exactly `fileName`, in table order, read in
// one pass. Nothing, with `error`, when the table cannot be read.
std::optional<QList<ReportBindingRecord>> readBindings(
    const QString& bindingTablePath, const QString& fileName, QString* error = nullptr);

} // namespace reportbinding
