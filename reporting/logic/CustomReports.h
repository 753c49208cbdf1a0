#pragma once

#include <QList>
#include <QString>

#include <optional>

class GridSheet;

// A record of 自定义报表位置: a custom report's name and the full path of its grid template.
struct CustomReportRecord
{
    QString name;
    QString templatePath;
    bool operator==(const CustomReportRecord&) const = default;
};

// The custom reports: templates made in the report editor whose cells the editor bound to member fields
// (报表写入), kept by name in 自定义报表位置 and filled for one member to be printed.
namespace customreports {

// The reports in table order; nothing, with `error`, when the table cannot be read.
std::optional<QList<CustomReportRecord>> readCustomReports(QString* error = nullptr);

enum class AddOutcome {
    Added,
    NameMissing, // "请填写报表名称！"
    FileMissing, // "请选填报表文件！"
    NameInUse, // "当前报表名称已经被使用！"
    FileNameShared, // another report's template has the same file name in another folder
    Failed, // the table could not be read or written
};
struct AddResult
{
    AddOutcome outcome = AddOutcome::Failed;
    QString message; // the text to show, empty when added
};

// Appends a report with the name and path as they stand (blanks kept). Bindings are kept by the
// template's file name, so a template of the same file name in another folder than an existing
// report's is refused: the two would fill from the same bindings.
AddResult addCustomReport(const QString& name, const QString& templatePath);

// Removes the first report of that name (neither its template nor its bindings). False, with `error`,
// when the table could not be written; true also when no report had the name.
bool deleteCustomReport(const QString& name, QString* error = nullptr);

enum class FillOutcome {
    Filled,
    ReportNotFound, // no report of that name
    TemplateUnreadable, // the template could not be loaded: the sheet is as it was
    NoMember, // no member is chosen
    MemberNotFound, // no stored member holds the card number
    Failed, // a table could not be read
};
struct FillResult
{
    FillOutcome outcome = FillOutcome::Failed;
    QString message; // the text to show, empty when filled
};

// Loads the report's template into `sheet` and writes the member stored under `cardNumber` into the
// bound cells: the photo as the cell's picture, every other field as its text. A binding whose ID names
// no field of the member table, or whose row or column is no cell of the sheet, leaves its cell as the
// template has it. Nothing is loaded when no member is chosen or stored under that number.
FillResult fillCustomReport(GridSheet& sheet, const QString& reportName, const QString& cardNumber);

} // namespace customreports
