#pragma once

#include <QDate>
#include <QString>

#include <optional>

// The Chinese lunar calendar of the lunar years 1881 to 2060: the four program-wide tables and the
// conversions of a Gregorian date into its lunar date and into the texts of the perpetual calendar.
// Every conversion reads only the tables of programState() and its arguments.

// A date of the lunar calendar.
struct LunarDate
{
    int lunarYear = 0; // the Gregorian year in which the lunar year began, 1881 to 2060
    int month = 0; // 1 to 12
    int day = 0; // 1 to 30
    bool isLeapMonth = false; // the day lies in the leap month that follows month `month`
    QString yearCycleName; // the sexagenary name of the lunar year, such as 辛巳

    bool operator==(const LunarDate&) const = default;
};

// Fills programState().lunarYearTable, heavenlyStems, earthlyBranches and sexagenaryCycle, which the
// start-up has created at their sizes. Called once by the start-up.
void initCalendarTables();

// The lunar date of `date`; nothing for a date before 1881-01-30 or after 2060-12-31.
std::optional<LunarDate> lunarDateOf(const QDate& date);

// The era name with its year number (光绪七, 宣统元, 民国三十七) of a lunar year before 1949; nothing from 1949 on.
std::optional<QString> eraText(int lunarYear);

// " 光绪七年 巳蛇年 正月 初一 ": era year (when there is one), zodiac year, month name and day name.
QString lunarDateText(const LunarDate& date);

// The branch of the double hour that `hour` lies in: 子 for 23 and 0 (and any hour outside 1 to 22).
QString hourBranch(int hour);

// What the calendar window's lunar caption shows and answers, without showing anything.
struct LunarCaptionResult
{
    QString caption; // what the calendar window shows behind "农历："
    QString yearCheckMessage; // not empty when the year lies outside 1881 to 2060
};

// The title and message-box flags of the year-check message.
inline const QString lunarYearCheckTitle = QStringLiteral("数据出错");
inline constexpr int lunarYearCheckFlags = 0;

// The caption of a Gregorian date and hour: "1881年  光绪七年 巳蛇年 正月 初一 子时", or "1881-2060" for a
// date outside the table; for a year outside 1881 to 2060 also the year-check message.
LunarCaptionResult lunarCaptionOf(int year, int month, int day, int hour);
