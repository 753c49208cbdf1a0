#pragma once

#include "common/records/RecordTable.h"

#include <QList>
#include <QString>

#include <optional>

// The record filters of the keyword, name and combined queries over the member table 数据库. They take
// what the operator typed when they are made and read only the current record. A field of another type
// than the query expects means a damaged table: the filter then answers false and, when `damage` is
// given, puts a description there (the first one found) for the caller to report.
namespace memberqueries {

// True when `keyword` occurs, letter case respected, in one of the member fields 1 to 31 (the photo is
// never searched). The search compares characters, so no part of a Chinese character matches a letter.
// An empty keyword matches nobody.
records::RecordFilter keywordCondition(const QString& keyword, QString* damage = nullptr);

// True when the member's 姓名 with every blank removed begins with `typed` (exactly as typed), else when
// `typed` is the pinyin of the name's start, else when it spells the first letters of its syllables.
records::RecordFilter nameCondition(const QString& typed, QString* damage = nullptr);

enum class QueryLogic { And, Or };

// One row of the combined query: the member field `fieldName` holds exactly `value`.
struct FieldCondition
{
    QString fieldName;
    QString value;
};

// The date range of the combined query over the date field `fieldName` (登记时间 or 出生年月日): the
// stored date lies between the two bounds, both included, in whichever order they are given.
struct DateRange
{
    QString fieldName;
    double first = 0;
    double second = 0;
};

// The combined query: the rows in use (in row order) and the date range joined by `logic`. Rows are tested
// first, in order, and the test stops as soon as the answer is known. A stored date that is no date lies in
// no range. With no row and no range the filter is empty: every member.
records::RecordFilter combinedQueryCondition(QueryLogic logic, const QList<FieldCondition>& rows,
    const std::optional<DateRange>& dateRange, QString* damage = nullptr);

} // namespace memberqueries
