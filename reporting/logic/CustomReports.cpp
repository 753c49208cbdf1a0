/*
 * Keeps the custom-report list in 自定义报表位置 (a name and a template path per record) and fills a grid
 * sheet for one member from it. readCustomReports reads the whole table in one walk, and both
 * addCustomReport and fillCustomReport start from that list. addCustomReport then opens the table
 * again to append. fillCustomReport opens the member table, reads the template's bindings from
 * 报表写入 by the template's file name, loads the template and writes the bound fields. Each function
 * opens its own local RecordTable, so no table state is shared between calls, and every failure
 * comes back as an outcome with the text to show.
 */
#include "reporting/logic/CustomReports.h"

#include "common/MemberRecord.h"
#include "common/ReportBindingRecord.h"
#include "common/grid/GridSheet.h"
#include "common/grid/GridTemplateFile.h"
#include "foundation/logic/DataStore.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace customreports {

using records::FieldType;
using records::RecordFilter;
using records::RecordTable;
using records::Value;

namespace {

// Positions count from 1: the name is the first field and the path the second.
constexpr int namePosition = 1;
constexpr int pathPosition = 2;

// Opens 自定义报表位置 and checks that its two fields are texts.
bool openReports(RecordTable& table, QString* error)
{
    // When error is null, the open failure still returns false but its text is dropped.
    if (!table.open(datastore::dataPath(datastore::customReportTable))) {
        if (error)
            *error = table.errorString();
        return false;
    }
    // Only the first two positions are checked, so a table with further fields passes, and those
    // fields are never read.
    if (table.fieldCount() < 2 || table.fieldType(namePosition) != FieldType::Text
        || table.fieldType(pathPosition) != FieldType::Text) {
        if (error)
            *error = QStringLiteral("自定义报表位置表的结构不对");
        return false;
    }
    return true;
}

// Paths compare as their absolute, cleaned spellings, so a relative path and its absolute form
// match; symbolic links are not resolved, and the comparison is by exact text.
QString samePlace(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace

std::optional<QList<CustomReportRecord>> readCustomReports(QString* error)
{
    RecordTable table;
    if (!openReports(table, error))
        return std::nullopt;
    QList<CustomReportRecord> reports;
    // countRecordsWhere serves as a walk over every record: the callback appends and returns
    // false, so its count is discarded and only the list matters.
    table.countRecordsWhere([&reports](const RecordTable& t) {
        reports.append({ t.readField(namePosition).text(), t.readField(pathPosition).text() });
        return false;
    });
    return reports;
}

AddResult addCustomReport(const QString& name, const QString& templatePath)
{
    // Blankness is judged on the trimmed text, but the name is stored untrimmed; with both blank,
    // the missing name is reported.
    if (name.trimmed().isEmpty())
        return { AddOutcome::NameMissing, QStringLiteral("请填写报表名称！") };
    if (templatePath.trimmed().isEmpty())
        return { AddOutcome::FileMissing, QStringLiteral("请选填报表文件！") };
    QString error;
    const auto reports = readCustomReports(&error);
    if (!reports)
        return { AddOutcome::Failed, error };
    const QString fileName = reportbinding::templateFileName(templatePath);
    // Exact, case-sensitive match: names that differ only in case or a trailing blank are both
    // accepted.
    for (const CustomReportRecord& r : *reports) {
        if (r.name == name)
            return { AddOutcome::NameInUse, QStringLiteral("当前报表名称已经被使用！") };
    }
    // The same template file at the same place may back several report names; only a same-named
    // file elsewhere is refused, because the bindings read at fill time are keyed by file name
    // alone.
    for (const CustomReportRecord& r : *reports) {
        if (reportbinding::templateFileName(r.templatePath) == fileName
            && samePlace(r.templatePath) != samePlace(templatePath))
            return { AddOutcome::FileNameShared,
                QStringLiteral("报表<%1>的报表文件也叫“%2”（%3），两个报表会共用同一套数据写入位置。\n"
                               "请把报表文件换一个文件名后再添加！")
                    .arg(r.name, fileName, r.templatePath) };
    }
    // The list above was read through readCustomReports' own local table, so a fresh table is
    // opened for the append.
    RecordTable table;
    if (!openReports(table, &error))
        return { AddOutcome::Failed, error };
    // Values go in field order: name first, path second, matching namePosition and pathPosition.
    if (!table.addRecord({ Value(name), Value(templatePath) }))
        return { AddOutcome::Failed, table.errorString() };
    return { AddOutcome::Added, {} };
}

bool deleteCustomReport(const QString& name, QString* error)
{
    RecordTable table;
    if (!openReports(table, error))
        return false;
    // Moving to the first record makes findRecord search the whole table; a name that is not found
    // counts as success.
    table.firstRecord();
    if (!table.findRecord(RecordFilter::fieldEquals(namePosition, name)))
        return true;
    // The delete and the purge must both succeed; whichever fails first stops the call, and its
    // table error is returned.
    if (!table.deleteRecords() || !table.purgeDeletedRecords()) {
        if (error)
            *error = table.errorString();
        return false;
    }
    return true;
}

namespace {

FillResult failed(const QString& error)
{
    return { FillOutcome::Failed, QStringLiteral("数据表不能读取：%1").arg(error) };
}

// Puts the photo into a cell as picture data; a cell the template left a text cell shows it fitted.
void writePhoto(GridSheet& sheet, int row, int column, const QByteArray& photo)
{
    // The range covers the one bound cell; format changes apply only to it.
    const GridRange cell { row, column, 1, 1 };
    const GridCellFormat& format = sheet.cellFormat(row, column);
    // A cell already of picture-data type keeps its format and only gets the new picture;
    // otherwise, an alignment below PictureStretched is replaced by fit-centred, so a picture
    // alignment the template set at or above it survives.
    if (format.type != grid::PictureDataCell) {
        if (format.alignment < grid::PictureStretched)
            sheet.setCellAlignment(cell, grid::PictureFitCentred);
        sheet.setCellType(cell, grid::PictureDataCell);
    }
    sheet.setCellPicture(row, column, photo);
}

} // namespace

FillResult fillCustomReport(GridSheet& sheet, const QString& reportName, const QString& cardNumber)
{
    QString error;
    const auto reports = readCustomReports(&error);
    if (!reports)
        return failed(error);
    // The first report with exactly that name is used.
    const auto report = std::find_if(
        reports->begin(), reports->end(), [&reportName](const CustomReportRecord& r) { return r.name == reportName; });
    if (report == reports->end())
        return { FillOutcome::ReportNotFound, QStringLiteral("请选择要打印的报表！") };
    // Checked after the report lookup, so an unknown report is reported even when no member is
    // chosen.
    if (cardNumber.isEmpty())
        return { FillOutcome::NoMember, QStringLiteral("请先在会员列表中选中要打印报表的会员！") };

    RecordTable members;
    if (!members.open(datastore::dataPath(datastore::memberTable)))
        return failed(members.errorString());
    // The field count bounds the binding IDs accepted in the loop below.
    const int fieldCount = members.fieldCount();
    // After findRecord succeeds, members stays on the found record, which every readField in the
    // loop reads.
    members.firstRecord();
    if (!members.findRecord(RecordFilter::fieldEquals(member::cardNumberPosition, cardNumber)))
        return { FillOutcome::MemberNotFound, QStringLiteral("没有找到卡号为<%1>的会员！").arg(cardNumber) };

    // Bindings are fetched by template file name, which is why addCustomReport refuses two
    // templates that share one.
    const auto bindings = reportbinding::readBindings(
        datastore::dataPath(reportbinding::table), reportbinding::templateFileName(report->templatePath), &error);
    if (!bindings)
        return failed(error);

    // A template that cannot be read leaves the sheet as it was, so nothing of an earlier report is
    // printed with this member's data.
    if (!loadGridTemplate(sheet, report->templatePath, &error))
        return { FillOutcome::TemplateUnreadable,
            QStringLiteral("报表文件不能打开：\n%1\n%2").arg(QDir::toNativeSeparators(report->templatePath), error) };

    // Example: an ID of " 3 " is trimmed to 3 and writes member field 3 if the row and column map
    // to a valid cell; IDs of "0" or "x", or IDs above fieldCount, are skipped.
    for (const ReportBindingRecord& b : *bindings) {
        bool ok = false;
        const int n = b.id.trimmed().toInt(&ok);
        const auto row = reportbinding::cellCoordinate(b.row);
        const auto column = reportbinding::cellCoordinate(b.column);
        // A skipped binding is silent: the outcome stays Filled.
        if (!ok || n < 1 || n > fieldCount || !row || !column || !sheet.isValidCell(*row, *column))
            continue;
        const Value value = members.readField(n);
        // Byte fields go in as pictures; any other type is written through its text form.
        if (members.fieldType(n) == FieldType::Bytes)
            writePhoto(sheet, *row, *column, value.bytes());
        else
            sheet.setCellText(*row, *column, value.text());
    }
    return { FillOutcome::Filled, {} };
}

} // namespace customreports
