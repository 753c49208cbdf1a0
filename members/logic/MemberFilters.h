#pragma once

#include "common/records/RecordTable.h"

#include <QString>

// The record filters of the main window: the tree's category filter, the birthday reminder and the
// operator lookup of the permission step.
namespace memberfilters {

// True when the member's field `fieldName` (a text) equals `value` exactly. Runs in SQL. A field the
// table does not have matches no record.
records::RecordFilter matchesSelectedCategory(
    const records::RecordTable& members, const QString& fieldName, const QString& value);

// Whether a member born on `birthDateText` has a birthday from `today` (a date-time at midnight) to
// `daysAhead` days later, this year's or next year's. A text that is no date is never due; a birthday on
// 29 February falls on 28 February in a year without that day.
bool birthdayIsDue(const QString& birthDateText, double today, int daysAhead);
// The filter over 数据库 of birthdayIsDue with today's date, taken when the filter is made.
records::RecordFilter isBirthdayDue(int daysAhead);

// True when the operator record's yhm equals `operatorName`. A yhm that is no text matches nothing and
// sets `*typeMismatch`.
records::RecordFilter isLoggedInOperator(const QString& operatorName, bool* typeMismatch);

} // namespace memberfilters
