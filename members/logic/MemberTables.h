#pragma once

#include "common/records/RecordTable.h"

#include <QString>

#include <functional>

// Work on the member table 数据库 as a whole: its physical sort and the deletion by card number.

// The key of a date field's sort: the age of the stored date in days at `now` (later dates give smaller
// keys, so the ascending sort puts the latest first). A text that is no date is keyed as the oldest.
records::SortKey dateSortKey(const QString& fieldName, double now);

// Sorts the member table 数据库 physically by `fieldName`: the date fields (登记时间, 出生年月日) by their
// date values, the others by their texts. The sorted copy 排序库 then replaces 数据库 in one write; when the
// sort or the copy fails, 数据库 stays as it was. `keepGoing` is asked as the work goes on: false stops it,
// with 数据库 as it was.
bool sortMemberTable(const QString& fieldName, QString* error = nullptr, const std::function<bool()>& keepGoing = {});

// Deletes every member whose 卡号 equals `cardNumber` exactly, in one write: all of them or, on failure,
// none. A card number no member has deletes nothing and succeeds.
bool deleteMembersWithCardNumber(const QString& cardNumber, QString* error = nullptr);
