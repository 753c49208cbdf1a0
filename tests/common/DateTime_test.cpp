/*
 * Tests the datetime functions, which hold a moment as a double of whole days from the 1899-12-30
 * epoch plus the elapsed fraction of the day, with NaN for no value. fromDate and fromQDateTime
 * build such values, dateTimeToText writes them in a fixed zero-padded form, and toDateTime reads
 * that form and the looser forms operators type. Values are bounded by minimumDateTime and
 * maximumDateTime, which cover years 100 to 9999, and out-of-range input gives NaN, empty text or
 * no value.
 */
#include "common/DateTime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace datetime;

// Serial day numbers of the 1899-12-30 day count, as spreadsheets and other programs of that kind know them.
TEST(DateTime, DaysSinceTheEpoch)
{
    // 1900 counts as no leap year, so its March 1 is day 61: two December days, then 31 for
    // January and 28 for February.
    struct Case
    {
        int year, month, day;
        double value;
    } cases[] = {
        { 1899, 12, 30, 0 },
        { 1899, 12, 31, 1 },
        { 1900, 1, 1, 2 },
        { 1899, 12, 29, -1 },
        { 1900, 3, 1, 61 },
        { 2000, 2, 29, 36585 },
        { 2006, 5, 3, 38840 },
        { 100, 1, 1, minimumDateTime },
        { 9999, 12, 31, std::floor(maximumDateTime) },
    };
    for (const Case& c : cases)
        EXPECT_EQ(fromDate(c.year, c.month, c.day), c.value) << c.year << "-" << c.month << "-" << c.day;
}

TEST(DateTime, DatesThatDoNotExistGiveNoValue)
{
    struct Case
    {
        int year, month, day;
    } cases[] = { { 2006, 2, 30 }, { 1900, 2, 29 }, { 2006, 13, 1 }, { 2006, 0, 1 }, { 2006, 4, 31 }, { 99, 12, 31 },
        { 10000, 1, 1 }, { 0, 1, 1 } };
    // February 30, April 31, month 13 and month 0 do not exist, and February 29 of 1900 fails for
    // lack of a leap year. Years 99, 0 and 10000 fall outside 100 to 9999.
    for (const Case& c : cases)
        EXPECT_TRUE(std::isnan(fromDate(c.year, c.month, c.day))) << c.year << "-" << c.month << "-" << c.day;
}

TEST(DateTime, FixedTextForm)
{
    // The date is floor(value) and the time is the fraction above it. So -0.25 is -1 + 0.75, the
    // day before the epoch at 18:00. Values outside the bounds or NaN give empty text.
    struct Case
    {
        double value;
        const char* date;
        const char* dateAndTime;
    } cases[] = {
        { 0, "1899-12-30", "1899-12-30 00:00:00" },
        { 38840.75, "2006-05-03", "2006-05-03 18:00:00" },
        { 38840.5 + 1.0 / 86400, "2006-05-03", "2006-05-03 12:00:01" },
        { -0.25, "1899-12-29", "1899-12-29 18:00:00" },
        { -1, "1899-12-29", "1899-12-29 00:00:00" },
        { minimumDateTime, "0100-01-01", "0100-01-01 00:00:00" },
        { maximumDateTime, "9999-12-31", "9999-12-31 23:59:59" },
        { minimumDateTime - 0.5, "", "" },
        { std::floor(maximumDateTime) + 1, "", "" },
        { std::nan(""), "", "" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dateTimeToText(c.value), QString::fromUtf8(c.date)) << c.value;
        EXPECT_EQ(dateTimeToText(c.value, false), QString::fromUtf8(c.dateAndTime)) << c.value;
    }
}

TEST(DateTime, ReadsTheFixedFormAndWhatOperatorsType)
{
    const double may3 = 38840;
    struct Case
    {
        const char* text;
        double value;
    } cases[] = {
        { "2006-05-03", may3 },
        { "2006-5-3", may3 },
        { "2006/5/3", may3 },
        { "2006.5.3", may3 },
        { "2006年5月3日", may3 },
        { "2006年05月03日", may3 },
        { "20060503", may3 },
        { "  2006-5-3 ", may3 },
        { "2006-5-3 18:00", may3 + 0.75 },
        { "2006/5/3 6:00:30", may3 + 0.25 + 30.0 / 86400 },
        { "2006年5月3日 12:00", may3 + 0.5 },
        { "2004-2-29", 38046 },
        { "0100-01-01", minimumDateTime },
        { "100-1-1", minimumDateTime },
        { "9999-12-31", std::floor(maximumDateTime) },
        { "9999-12-31 23:59:59", std::floor(maximumDateTime) + 86399.0 / 86400 },
    };
    // A tolerance of 1e-9 is used because fractions such as 30/86400 have no exact binary form.
    for (const Case& c : cases) {
        const auto value = toDateTime(QString::fromUtf8(c.text));
        ASSERT_TRUE(value.has_value()) << c.text;
        EXPECT_NEAR(*value, c.value, 1e-9) << c.text;
    }
}

TEST(DateTime, RejectsTextsThatAreNoValidDate)
{
    // Among the rejected forms are mixed separators, trailing letters, eight-digit forms with a
    // zero year or missing digit, hour 24, minute 60, an hour without minutes, an ISO T separator
    // and a leading sign.
    const char* cases[] = {
        "",
        " ",
        "abc",
        "2006-2-30",
        "2005-2-29",
        "2006-13-1",
        "2006-0-10",
        "2006-5-0",
        "2006-5",
        "2006-5-3x",
        "2006/5-3",
        "2006--5-3",
        "99-1-1",
        "10000-1-1",
        "0099-12-31",
        "00000503",
        "2006050",
        "2006年5月3",
        "2006-5-3 24:00",
        "2006-5-3 12:60",
        "2006-5-3 12",
        "2006-5-3T12:00",
        "-2006-5-3",
    };
    for (const char* text : cases)
        EXPECT_FALSE(toDateTime(QString::fromUtf8(text)).has_value()) << text;
}

TEST(DateTime, OneTextPerDateThatReadsBackAndSortsLikeTheDates)
{
    // Includes negative and fractional values. Reading the text back gives floor(v), because the
    // text drops the time. The four-digit zero-padded year (999 becomes 0999) makes text order
    // match date order.
    const double values[] = { minimumDateTime, fromDate(999, 12, 31), fromDate(1000, 1, 1), -0.5, 0, 0.99,
        fromDate(1970, 1, 1) + 0.3, fromDate(2006, 5, 3), fromDate(2006, 12, 1), fromDate(2006, 12, 10),
        fromDate(2060, 2, 29), maximumDateTime };
    QStringList texts;
    for (double v : values) {
        const QString text = dateTimeToText(v);
        const auto back = toDateTime(text);
        ASSERT_TRUE(back.has_value()) << text.toStdString();
        EXPECT_EQ(*back, std::floor(v)) << text.toStdString();
        EXPECT_EQ(dateTimeToText(*back), text);
        texts.append(text);
    }
    // The inputs are asserted sorted, so sorted texts prove that the order is kept.
    ASSERT_TRUE(std::is_sorted(std::begin(values), std::end(values)));
    EXPECT_TRUE(std::is_sorted(texts.begin(), texts.end()));
}

TEST(DateTime, QDateTimeRoundTrip)
{
    const QDateTime moments[] = {
        QDateTime(QDate(2006, 5, 3), QTime(13, 45, 7)),
        QDateTime(QDate(1899, 12, 29), QTime(6, 0)),
        QDateTime(QDate(100, 1, 1), QTime(0, 0)),
        QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999)),
    };
    for (const QDateTime& dt : moments) {
        const double value = fromQDateTime(dt);
        EXPECT_EQ(toQDateTime(value), dt) << dt.toString().toStdString();
        // The fraction is milliseconds since midnight over 86,400,000. 06:00 of the day before the
        // epoch is therefore -1 + 0.25 = -0.75.
        EXPECT_EQ(value, std::floor(value) + dt.time().msecsSinceStartOfDay() / 86400000.0);
    }
    EXPECT_EQ(fromQDateTime(QDateTime(QDate(1899, 12, 29), QTime(6, 0))), -0.75);
    // An invalid QDateTime and year 99 give NaN, and NaN or a value below the minimum gives an
    // invalid QDateTime.
    EXPECT_TRUE(std::isnan(fromQDateTime(QDateTime())));
    EXPECT_TRUE(std::isnan(fromQDateTime(QDateTime(QDate(99, 12, 31), QTime(0, 0)))));
    EXPECT_FALSE(toQDateTime(std::nan("")).isValid());
    EXPECT_FALSE(toQDateTime(minimumDateTime - 1).isValid());

    const double now = currentDateTime();
    // The current value must lie within one second of Qt's clock, and its text must be today's
    // date.
    EXPECT_NEAR(now, fromQDateTime(QDateTime::currentDateTime()), 1.0 / 86400);
    EXPECT_EQ(dateTimeToText(now), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
}
