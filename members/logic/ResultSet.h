#pragma once

#include "common/records/RecordTable.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The result table 查询库 that the member list shows, and the copies that fill it. All paths are in the
// data directory. Errors come back as texts; the window decides how to show them.
namespace resultset {

inline const QString printPreparationTable = QStringLiteral("打印预备库");
inline const QString birthdayTable = QStringLiteral("生日提醒");

// The members `filter` takes (all with an empty filter) into 查询库 with the fields `fieldNames`.
bool copyMembersToResult(const records::RecordFilter& filter, const QStringList& fieldNames, QString* error = nullptr);
// The members whose field `fieldName` holds exactly `value` into 查询库 (the tree's category filter).
bool copyCategoryToResult(
    const QString& fieldName, const QString& value, const QStringList& fieldNames, QString* error = nullptr);
// A query result: the members `filter` takes into 打印预备库 with all their fields, and those into 查询库
// with the fields `fieldNames`.
bool copyQueryResult(const records::RecordFilter& filter, const QStringList& fieldNames, QString* error = nullptr);
// Empties 查询库.
bool emptyResult(QString* error = nullptr);
// The record count of 查询库, nothing when it cannot be opened.
std::optional<int> resultCount(QString* error = nullptr);

// Rebuilds 生日提醒 from the members whose birthday is due within `daysAhead` days: 卡号, 姓名 and
// 出生年月日. Answers the number of records, nothing when the copy failed.
std::optional<int> buildBirthdayTable(int daysAhead);

// One row of the member list. `image` is MaleImage, OtherImage, or NoImage when 查询库 has no 性别.
enum class RowImage { NoImage, MaleImage, OtherImage };
struct ListRow
{
    RowImage image = RowImage::NoImage;
    QStringList cells;
};
struct ListPage
{
    int recordTotal = 0;
    QList<ListRow> rows;
    bool damaged = false; // a field that is not a text; `error` says which
    QString error;
};
// Which records a page shows: up to `maxRows` from record `firstRecord` (1-based); maxRows < 0 reads to
// the end.
struct PageRange
{
    int firstRecord = 1;
    int maxRows = -1;
};
// Reads one page of 查询库, cells in the order of `fieldNames`. `choose` is told the record count and
// answers the range. A table that cannot be opened reads as an empty page; a field that is not a text
// stops the reading with `damaged` set; a field 查询库 does not have gives empty cells.
ListPage readResultPage(const std::function<PageRange(int recordTotal)>& choose, const QStringList& fieldNames);

} // namespace resultset
