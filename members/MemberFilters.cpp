/*
 * Builds record filters over member and operator tables: a category match on a named field, a
 * birthday due within a number of days from today, and a match on the logged-in operator's name.
 * Each filter is a closure that is evaluated against the table's current record.
 */
#include "members/MemberFilters.h"

#include "common/DateTime.h"
#include "foundation/DataStore.h"

#include <QDate>

#include <cmath>

namespace memberfilters {

records::RecordFilter matchesSelectedCategory(
    const records::RecordTable& members, const QString& fieldName, const QString& value)
{
    const int position = members.fieldPosition(fieldName);
    // A position below 1 gives a filter that rejects every record.
    if (position < 1)
        return records::RecordFilter([](const records::RecordTable&) { return false; });
    return records::RecordFilter::fieldEquals(position, value);
}

namespace {

// The birthday of `birth` in `year`, as a date-time at midnight.
double birthdayIn(int year, const QDate& birth)
{
    int day = birth.day();
    // A birth date of 29 February counts as 28 February in years that are not leap years.
    if (birth.month() == 2 && day == 29 && !QDate::isLeapYear(year))
        day = 28;
    return datetime::fromDate(year, birth.month(), day);
}

bool withinDays(double difference, int daysAhead)
{
    // True when the difference lies between 0 and daysAhead inclusive, with 0.0000001 of slack on
    // either side. With daysAhead 7, differences of 0 and 7 match, while -1 and 8 do not.
    return difference - daysAhead <= 0.0000001 && difference >= -0.0000001;
}

} // namespace

bool birthdayIsDue(const QString& birthDateText, double today, int daysAhead)
{
    const std::optional<double> birth = datetime::toDateTime(birthDateText);
    if (!birth || std::isnan(today))
        return false;
    const QDate birthDate = datetime::toQDateTime(*birth).date();
    const int year = datetime::toQDateTime(today).date().year();
    if (!birthDate.isValid())
        return false;
    // The next year is also tried for birthdays already past this year: with today on 30 December
    // and a birth date of 2 January, only year + 1 can match.
    return withinDays(birthdayIn(year, birthDate) - today, daysAhead)
        || withinDays(birthdayIn(year + 1, birthDate) - today, daysAhead);
}

records::RecordFilter isBirthdayDue(int daysAhead)
{
    // Today at midnight, as its date text reads back.
    const double today
        = datetime::toDateTime(datetime::dateTimeToText(datetime::currentDateTime(), true)).value_or(std::nan(""));
    // today is fixed once, when the filter is made, not for each record. If it failed to parse, it
    // is NaN and every record is rejected.
    return records::RecordFilter([today, daysAhead](const records::RecordTable& members) {
        return birthdayIsDue(members.readField(QStringLiteral("出生年月日")).text(), today, daysAhead);
    });
}

records::RecordFilter isLoggedInOperator(const QString& operatorName, bool* typeMismatch)
{
    return records::RecordFilter([operatorName, typeMismatch](const records::RecordTable& dlmm) {
        const records::Value name = dlmm.readField(datastore::operatorNameField);
        if (!name.isText()) {
            // typeMismatch is only ever set to true, so the caller must start it at false and keep
            // it alive for as long as the filter is used.
            if (typeMismatch)
                *typeMismatch = true;
            return false;
        }
        return name.text() == operatorName;
    });
}

} // namespace memberfilters
