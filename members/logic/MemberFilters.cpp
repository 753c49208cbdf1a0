/*
 * Builds the main window's record filters: field equality for the tree category, a birthday window
 * test shared by a single-text check and a per-record filter, and an operator name match. Birth
 * dates become QDate by a fast fixed-form parse or by the general date-time reader, and the window
 * is checked against this year's and next year's birthday.
 */
#include "members/logic/MemberFilters.h"

#include "common/DateTime.h"
#include "foundation/logic/DataStore.h"

#include <QDate>

#include <cmath>

namespace memberfilters {

records::RecordFilter matchesSelectedCategory(
    const records::RecordTable& members, const QString& fieldName, const QString& value)
{
    // A position below 1 means the table has no such field, so the filter rejects every record.
    const int position = members.fieldPosition(fieldName);
    if (position < 1)
        return records::RecordFilter([](const records::RecordTable&) { return false; });
    return records::RecordFilter::fieldEquals(position, value);
}

namespace {

// The date of a date text: the fixed form read directly (the birthday filter reads every member's),
// anything else as toDateTime reads it.
QDate dateOfText(const QString& text)
{
    if (text.size() == 10 && text[4] == QLatin1Char('-') && text[7] == QLatin1Char('-')) {
        bool yearOk = false, monthOk = false, dayOk = false;
        const QDate date(text.left(4).toInt(&yearOk), text.mid(5, 2).toInt(&monthOk), text.mid(8, 2).toInt(&dayOk));
        // Numbers that parse but form no date, such as month 13, give an invalid QDate that dueOn
        // rejects.
        if (yearOk && monthOk && dayOk)
            return date;
    }
    const std::optional<double> value = datetime::toDateTime(text);
    return value ? datetime::toQDateTime(*value).date() : QDate();
}

// The birthday of `birth` in `year`; 29 February is 28 February in a year without it.
QDate birthdayIn(int year, const QDate& birth)
{
    int day = birth.day();
    if (birth.month() == 2 && day == 29 && !QDate::isLeapYear(year))
        day = 28;
    return QDate(year, birth.month(), day);
}

bool dueOn(const QDate& birth, const QDate& today, int daysAhead)
{
    if (!birth.isValid() || !today.isValid())
        return false;
    // Checking next year too catches a birthday just after New Year: on 30 December with 7 days
    // ahead, 2 January is 3 days away in the next year.
    for (int year : { today.year(), today.year() + 1 }) {
        const qint64 difference = today.daysTo(birthdayIn(year, birth));
        if (difference >= 0 && difference <= daysAhead)
            return true;
    }
    return false;
}

} // namespace

bool birthdayIsDue(const QString& birthDateText, double today, int daysAhead)
{
    if (std::isnan(today))
        return false;
    return dueOn(dateOfText(birthDateText), datetime::toQDateTime(today).date(), daysAhead);
}

records::RecordFilter isBirthdayDue(int daysAhead)
{
    // The date is fixed here, so a filter kept past midnight still uses the day it was made.
    const QDate today = QDate::currentDate();
    return records::RecordFilter([today, daysAhead](const records::RecordTable& members) {
        return dueOn(dateOfText(members.readField(QStringLiteral("出生年月日")).text()), today, daysAhead);
    });
}

records::RecordFilter isLoggedInOperator(const QString& operatorName, bool* typeMismatch)
{
    return records::RecordFilter([operatorName, typeMismatch](const records::RecordTable& dlmm) {
        const records::Value name = dlmm.readField(datastore::operatorNameField);
        if (!name.isText()) {
            // The flag is only ever set to true, never cleared, so the caller starts it false.
            if (typeMismatch)
                *typeMismatch = true;
            return false;
        }
        return name.text() == operatorName;
    });
}

} // namespace memberfilters
