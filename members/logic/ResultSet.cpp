/*
 * Fills 查询库, the table the member list shows, and reads it back a page at a time. The copy
 * functions open 数据库, apply a record filter and write the taken records with the chosen fields.
 * copyQueryResult writes 打印预备库 with all fields and 查询库 with the display fields in one pass, so
 * both hold the same members. readResultPage turns 查询库 into rows of texts, with an image chosen by
 * 性别. Failures come back through fail() as texts, or as an empty optional.
 */
#include "members/logic/ResultSet.h"

#include "common/ErrorText.h"
#include "foundation/logic/DataStore.h"
#include "members/logic/MemberFilters.h"

using records::RecordTable;
using records::Value;

namespace resultset {

namespace {

using datastore::openTable;
using errortext::fail;

// The open-copy-report step shared by copyMembersToResult and buildBirthdayTable; both table names
// are resolved in the data directory.
bool copyTable(const QString& from, const QString& to, const records::RecordFilter& filter,
    const QStringList& fieldNames, QString* error)
{
    RecordTable source;
    if (!openTable(source, from, error))
        return false;
    if (!source.copyRecordsTo(datastore::dataPath(to), filter, fieldNames))
        return fail(error, QStringLiteral("不能把表 %1 复制到 %2：%3").arg(from, to, source.errorString()));
    return true;
}

} // namespace

bool copyMembersToResult(const records::RecordFilter& filter, const QStringList& fieldNames, QString* error)
{
    return copyTable(datastore::memberTable, datastore::queryResultTable, filter, fieldNames, error);
}

bool copyCategoryToResult(const QString& fieldName, const QString& value, const QStringList& fieldNames, QString* error)
{
    RecordTable members;
    if (!openTable(members, datastore::memberTable, error))
        return false;
    // The category filter is built from the opened table, so this copy opens 数据库 itself instead of
    // going through copyTable.
    const records::RecordFilter filter = memberfilters::matchesSelectedCategory(members, fieldName, value);
    if (!members.copyRecordsTo(datastore::dataPath(datastore::queryResultTable), filter, fieldNames))
        return fail(error,
            QStringLiteral("不能把表 %1 复制到 %2：%3")
                .arg(datastore::memberTable, datastore::queryResultTable, members.errorString()));
    return true;
}

bool copyQueryResult(const records::RecordFilter& filter, const QStringList& fieldNames, QString* error)
{
    RecordTable members;
    if (!openTable(members, datastore::memberTable, error))
        return false;
    // 查询库 holds the display fields of the records in 打印预备库: both come from one pass over 数据库.
    if (!members.copyRecordsToTables({ { datastore::dataPath(printPreparationTable), {} },
                                         { datastore::dataPath(datastore::queryResultTable), fieldNames } },
            filter))
        return fail(error,
            QStringLiteral("不能把表 %1 复制到 %2 和 %3：%4")
                .arg(
                    datastore::memberTable, printPreparationTable, datastore::queryResultTable, members.errorString()));
    return true;
}

bool emptyResult(QString* error)
{
    RecordTable table;
    if (!openTable(table, datastore::queryResultTable, error))
        return false;
    if (!table.removeAllRecords())
        return fail(error, QStringLiteral("不能清空表 %1：%2").arg(datastore::queryResultTable, table.errorString()));
    return true;
}

std::optional<int> resultCount(QString* error)
{
    RecordTable table;
    if (!openTable(table, datastore::queryResultTable, error))
        return std::nullopt;
    return table.recordCount();
}

std::optional<int> buildBirthdayTable(int daysAhead)
{
    const QStringList fields = { QStringLiteral("卡号"), QStringLiteral("姓名"), QStringLiteral("出生年月日") };
    // Errors are dropped (nullptr), so any failure here shows only as an empty answer; the count
    // comes from reopening the table just written.
    if (!copyTable(datastore::memberTable, birthdayTable, memberfilters::isBirthdayDue(daysAhead), fields, nullptr))
        return std::nullopt;
    RecordTable table;
    if (!openTable(table, birthdayTable, nullptr))
        return std::nullopt;
    return table.recordCount();
}

ListPage readResultPage(const std::function<PageRange(int recordTotal)>& choose, const QStringList& fieldNames)
{
    ListPage page;
    RecordTable table;
    if (!table.open(datastore::dataPath(datastore::queryResultTable))) {
        page.error = table.errorString();
        return page;
    }
    // recordTotal is set before anything can fail, so every later return still reports the total.
    page.recordTotal = table.recordCount();
    const PageRange range = choose(page.recordTotal);
    const int sexPosition = table.fieldPosition(QStringLiteral("性别"));
    QVector<int> positions;
    for (const QString& name : fieldNames)
        positions << table.fieldPosition(name);

    // Clears the rows read so far: a damaged page carries its total and the error but no rows.
    const auto damaged = [&](const QString& field) {
        page.damaged = true;
        page.error = QStringLiteral("表 %1 第 %2 条记录的字段 %3 不是文本。")
                         .arg(datastore::queryResultTable)
                         .arg(table.recordNumber())
                         .arg(field);
        page.rows.clear();
        return page;
    };
    // A firstRecord below 1 starts at record 1; when the move fails, the page has its total and no
    // rows.
    if (!table.gotoRecord(std::max(range.firstRecord, 1)))
        return page;
    if (range.maxRows > 0)
        page.rows.reserve(range.maxRows);
    // Example: firstRecord 21 and maxRows 20 on 35 records read records 21 to 35, 15 rows; maxRows
    // -1 reads from 21 to the end.
    for (int row = 0; (range.maxRows < 0 || row < range.maxRows) && !table.isAfterLastRecord(); ++row) {
        ListRow listRow;
        if (sexPosition > 0) {
            const Value sex = table.readField(sexPosition);
            if (!sex.isText())
                return damaged(QStringLiteral("性别"));
            // Any text but 男, the empty text included, gives OtherImage.
            listRow.image = sex.text() == QStringLiteral("男") ? RowImage::MaleImage : RowImage::OtherImage;
        }
        listRow.cells.reserve(positions.size());
        for (int i = 0; i < positions.size(); ++i) {
            // A column 查询库 was not built with (the display fields changed since) shows empty cells.
            if (positions[i] < 1) {
                listRow.cells << QString();
                continue;
            }
            const Value value = table.readField(positions[i]);
            if (!value.isText())
                return damaged(fieldNames[i]);
            listRow.cells << value.text();
        }
        page.rows << listRow;
        // The skip's answer is not needed: isAfterLastRecord ends the loop at the end of the
        // table.
        table.skipRecords(1);
    }
    return page;
}

} // namespace resultset
