/*
 * Checks the lunar-calendar tables and the lookups built on them. The fixture fills the program
 * state's arrays and then the calendar tables before each test, and releases the state afterwards.
 * The table tests read each 20-character row directly: the first eight characters give the
 * new-year day, and twelve month digits follow. `monthsOf` decodes those digits, so the rows can
 * be checked against each other, against known leap months and against ICU's Chinese calendar. The
 * remaining tests check the outputs of `lunarDateOf`, `lunarDateText`, `eraText`, `hourBranch` and
 * `lunarCaptionOf` against known values.
 */
#include "tools/logic/LunarCalendar.h"

#include "foundation/logic/ProgramState.h"

#include <gtest/gtest.h>

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

namespace {

class LunarCalendarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The arrays are created first, then the tables are filled;
        // `NoLunarDateBeforeTheTablesAreFilled` relies on `createArrays` alone leaving the tables
        // empty.
        programState().createArrays();
        initCalendarTables();
    }
    void TearDown() override { programState().release(); }
};

QDate dateOfRow(const QString& row)
{
    // Reads the yyyymmdd prefix of a row, for example "18810130…" gives 1881-01-30; an impossible
    // date gives an invalid QDate.
    return QDate(row.mid(0, 4).toInt(), row.mid(4, 2).toInt(), row.mid(6, 2).toInt());
}

struct RowMonths
{
    int total = 0; // days of all months, leap month included
    int leapMonth = 0; // 0 for none
    // Counts the digits that carry a leap month; a well-formed row has at most one.
    int leapDigits = 0;
    // Cleared by any month character outside 0, 1, 4, 5, 8 and 9.
    bool digitsValid = true;
};

// Decodes the twelve month digits at positions 8 to 19. '0' and '1' are a 29- and a 30-day month.
// '4', '5', '8' and '9' are a month followed by a leap month, with lengths 29+29, 29+30, 30+29 and
// 30+30. Row 0 has the digits 010101811010: the '8' at month 7 gives leapMonth 7, and the total is
// 384 days.
RowMonths monthsOf(const QString& row)
{
    RowMonths months;
    for (int i = 1; i <= 12; ++i) {
        const QChar c = row[7 + i];
        switch (c.toLatin1()) {
        case '0':
            months.total += 29;
            break;
        case '1':
            months.total += 30;
            break;
        case '4':
            months.total += 29 + 29;
            break;
        case '5':
            months.total += 29 + 30;
            break;
        case '8':
            months.total += 30 + 29;
            break;
        case '9':
            months.total += 30 + 30;
            break;
        default:
            months.digitsValid = false;
            // An invalid digit adds no days and is not counted as a leap month; `continue` skips
            // the leap check below.
            continue;
        }
        if (c == u'4' || c == u'5' || c == u'8' || c == u'9') {
            ++months.leapDigits;
            // With several leap digits this keeps the last one; `EveryRowIsConsistent` rejects
            // such rows anyway.
            months.leapMonth = i;
        }
    }
    return months;
}

TEST_F(LunarCalendarTest, TablesHaveTheirItems)
{
    const ProgramState& state = programState();
    // One row for each lunar year from 1881 to 2060.
    ASSERT_EQ(state.lunarYearTable.size(), 180);
    EXPECT_EQ(state.heavenlyStems, QStringList({ "甲", "乙", "丙", "丁", "戊", "己", "庚", "辛", "壬", "癸" }));
    EXPECT_EQ(
        state.earthlyBranches, QStringList({ "子", "丑", "寅", "卯", "辰", "巳", "午", "未", "申", "酉", "戌", "亥" }));
    ASSERT_EQ(state.sexagenaryCycle.size(), 60);
    const std::vector<std::pair<int, QString>> cycleItems
        = { { 1, "甲子" }, { 2, "乙丑" }, { 11, "甲戌" }, { 18, "辛巳" }, { 27, "庚寅" }, { 60, "癸亥" } };
    for (const auto& [item, name] : cycleItems)
        EXPECT_EQ(state.sexagenaryCycle[item - 1], name) << item;
    // The rows the documentation gives as examples.
    EXPECT_EQ(state.lunarYearTable[0], "18810130010101811010");
    EXPECT_EQ(state.lunarYearTable[125], "20060129101010811011");
    EXPECT_EQ(state.lunarYearTable[179], "20600202100100101110");
}

TEST_F(LunarCalendarTest, FillsOnlyTheFourTables)
{
    // Creates the arrays again and writes unrelated fields. Checking them after
    // `initCalendarTables` shows that it fills only the four calendar tables and touches nothing
    // else.
    programState().createArrays();
    programState().currentOperatorName = "张三";
    programState().displayFieldNames[0] = "姓名";
    programState().chosenPrintFieldNames = QStringList { "姓名", "性别" };
    initCalendarTables();
    EXPECT_EQ(programState().currentOperatorName, "张三");
    EXPECT_EQ(programState().displayFieldNames[0], "姓名");
    // 29 is the size `createArrays` gives this array; `initCalendarTables` must not resize it.
    EXPECT_EQ(programState().displayFieldNames.size(), 29);
    EXPECT_EQ(programState().chosenPrintFieldNames, QStringList({ "姓名", "性别" }));
    EXPECT_EQ(programState().lunarYearTable.size(), 180);
    EXPECT_EQ(programState().heavenlyStems.size(), 10);
    EXPECT_EQ(programState().earthlyBranches.size(), 12);
    EXPECT_EQ(programState().sexagenaryCycle.size(), 60);
}

// Every row is well formed and its months end the day before the next row's new-year day.
TEST_F(LunarCalendarTest, EveryRowIsConsistent)
{
    const QStringList& table = programState().lunarYearTable;
    for (int r = 0; r < table.size(); ++r) {
        const QString& row = table[r];
        SCOPED_TRACE(row.toStdString());
        // Eight date characters plus twelve month digits.
        ASSERT_EQ(row.size(), 20);
        const QDate newYear = dateOfRow(row);
        ASSERT_TRUE(newYear.isValid());
        // Rows are in year order with no gaps, so row r belongs to year 1881 + r.
        EXPECT_EQ(newYear.year(), 1881 + r);
        EXPECT_GE(newYear, QDate(newYear.year(), 1, 21));
        EXPECT_LE(newYear, QDate(newYear.year(), 2, 20));
        const RowMonths months = monthsOf(row);
        EXPECT_TRUE(months.digitsValid);
        EXPECT_LE(months.leapDigits, 1);
        // 12 months of 29 or 30 days make 348 to 360 days, 13 months 377 to 390.
        if (months.leapDigits == 0) {
            EXPECT_GE(months.total, 348);
            EXPECT_LE(months.total, 360);
        } else {
            EXPECT_GE(months.total, 377);
            EXPECT_LE(months.total, 390);
        }
        // The lunar year 2061 begins on 2061-01-21.
        const QDate nextNewYear = r + 1 < table.size() ? dateOfRow(table[r + 1]) : QDate(2061, 1, 21);
        // Chains the rows: row 0 starts on 1881-01-30 and spans 384 days, so row 1 must start on
        // 1882-02-18.
        EXPECT_EQ(newYear.daysTo(nextNewYear), months.total);
    }
}

// The leap months of the published calendar, 1881 to 2060; every other year has none.
TEST_F(LunarCalendarTest, LeapMonthsAreThoseOfThePublishedCalendar)
{
    const std::map<int, int> leapMonths = { { 1881, 7 }, { 1884, 5 }, { 1887, 4 }, { 1890, 2 }, { 1892, 6 },
        { 1895, 5 }, { 1898, 3 }, { 1900, 8 }, { 1903, 5 }, { 1906, 4 }, { 1909, 2 }, { 1911, 6 }, { 1914, 5 },
        { 1917, 2 }, { 1919, 7 }, { 1922, 5 }, { 1925, 4 }, { 1928, 2 }, { 1930, 6 }, { 1933, 5 }, { 1936, 3 },
        { 1938, 7 }, { 1941, 6 }, { 1944, 4 }, { 1947, 2 }, { 1949, 7 }, { 1952, 5 }, { 1955, 3 }, { 1957, 8 },
        { 1960, 6 }, { 1963, 4 }, { 1966, 3 }, { 1968, 7 }, { 1971, 5 }, { 1974, 4 }, { 1976, 8 }, { 1979, 6 },
        { 1982, 4 }, { 1984, 10 }, { 1987, 6 }, { 1990, 5 }, { 1993, 3 }, { 1995, 8 }, { 1998, 5 }, { 2001, 4 },
        { 2004, 2 }, { 2006, 7 }, { 2009, 5 }, { 2012, 4 }, { 2014, 9 }, { 2017, 6 }, { 2020, 4 }, { 2023, 2 },
        { 2025, 6 }, { 2028, 5 }, { 2031, 3 }, { 2033, 11 }, { 2036, 6 }, { 2039, 5 }, { 2042, 2 }, { 2044, 7 },
        { 2047, 5 }, { 2050, 3 }, { 2052, 8 }, { 2055, 6 }, { 2058, 4 } };
    const QStringList& table = programState().lunarYearTable;
    for (int year = 1881; year <= 2060; ++year) {
        const auto expected = leapMonths.find(year);
        // Row index year - 1881; years missing from the map must have no leap digit.
        EXPECT_EQ(monthsOf(table[year - 1881]).leapMonth, expected == leapMonths.end() ? 0 : expected->second) << year;
    }
}

TEST_F(LunarCalendarTest, SpringFestivalsOfThePublishedCalendar)
{
    const std::vector<QDate> newYearDays
        = { QDate(1881, 1, 30), QDate(1890, 1, 21), QDate(1896, 2, 13), QDate(1900, 1, 31), QDate(1912, 2, 18),
              QDate(1916, 2, 3), QDate(1928, 1, 23), QDate(1929, 2, 10), QDate(1949, 1, 29), QDate(1954, 2, 3),
              QDate(1966, 1, 21), QDate(1976, 1, 31), QDate(1985, 2, 20), QDate(2000, 2, 5), QDate(2006, 1, 29),
              QDate(2008, 2, 7), QDate(2020, 1, 25), QDate(2021, 2, 12), QDate(2023, 1, 22), QDate(2027, 2, 6),
              QDate(2030, 2, 3), QDate(2033, 1, 31), QDate(2047, 1, 26), QDate(2057, 2, 4), QDate(2060, 2, 2) };
    for (const QDate& day : newYearDays) {
        SCOPED_TRACE(day.toString(Qt::ISODate).toStdString());
        // The new-year days are checked both as row prefixes and through `lunarDateOf`.
        EXPECT_EQ(dateOfRow(programState().lunarYearTable[day.year() - 1881]), day);
        const std::optional<LunarDate> lunar = lunarDateOf(day);
        ASSERT_TRUE(lunar);
        EXPECT_EQ(lunar->lunarYear, day.year());
        EXPECT_EQ(lunar->month, 1);
        EXPECT_EQ(lunar->day, 1);
        EXPECT_FALSE(lunar->isLeapMonth);
        const std::optional<LunarDate> eve = lunarDateOf(day.addDays(-1));
        // The day before 1881-01-30 lies outside the table and has no lunar date, so the eve check
        // starts from 1882.
        if (day.year() > 1881) {
            ASSERT_TRUE(eve);
            EXPECT_EQ(eve->lunarYear, day.year() - 1);
            EXPECT_EQ(eve->month, 12);
            EXPECT_FALSE(eve->isLeapMonth);
        }
    }
}

struct DateCase
{
    // A Gregorian day and the lunar date expected for it; the fields of LunarDate follow the order
    // used in the case list below.
    QDate date;
    LunarDate expected;
};

TEST_F(LunarCalendarTest, LunarDatesOfKnownDays)
{
    const std::vector<DateCase> cases = {
        { QDate(1881, 1, 30), { 1881, 1, 1, false, "辛巳" } },
        { QDate(2006, 1, 28), { 2005, 12, 29, false, "乙酉" } },
        { QDate(2006, 1, 29), { 2006, 1, 1, false, "丙戌" } },
        { QDate(2006, 8, 23), { 2006, 7, 30, false, "丙戌" } },
        { QDate(2006, 8, 24), { 2006, 7, 1, true, "丙戌" } },
        { QDate(2006, 11, 1), { 2006, 9, 11, false, "丙戌" } },
        { QDate(2000, 1, 1), { 1999, 11, 25, false, "己卯" } },
        { QDate(2033, 12, 22), { 2033, 11, 1, true, "癸丑" } },
        { QDate(2060, 12, 30), { 2060, 12, 8, false, "庚辰" } },
        { QDate(2060, 12, 31), { 2060, 12, 9, false, "庚辰" } },
        { QDate(2001, 10, 1), { 2001, 8, 15, false, "辛巳" } },
        { QDate(2009, 5, 28), { 2009, 5, 5, false, "己丑" } },
        { QDate(2009, 6, 27), { 2009, 5, 5, true, "己丑" } },
        { QDate(2006, 3, 1), { 2006, 2, 2, false, "丙戌" } },
        // 1984 (甲子) starts a sixty-year cycle; 1944-01-24 is the last day of 1943 (癸未).
        { QDate(1984, 2, 2), { 1984, 1, 1, false, "甲子" } },
        { QDate(1944, 1, 24), { 1943, 12, 29, false, "癸未" } },
        { QDate(2024, 2, 10), { 2024, 1, 1, false, "甲辰" } },
        // The Qing calendar put the new-year day of 1896 a day before the modern reckoning.
        { QDate(1896, 2, 13), { 1896, 1, 1, false, "丙申" } },
        // Published calendars begin month 9 of 2057 on 2057-09-29 (the new moon is within seconds of midnight).
        { QDate(2057, 9, 28), { 2057, 8, 30, false, "丁丑" } },
        { QDate(2057, 9, 29), { 2057, 9, 1, false, "丁丑" } },
        // Months whose new moon lies within minutes of midnight (UTC+8).
        { QDate(1897, 7, 29), { 1897, 7, 1, false, "丁酉" } },
        { QDate(1955, 2, 22), { 1955, 2, 1, false, "乙未" } },
        { QDate(1999, 1, 17), { 1998, 12, 1, false, "戊寅" } },
        { QDate(2012, 8, 23), { 2012, 7, 7, false, "壬辰" } },
        { QDate(2018, 11, 8), { 2018, 10, 1, false, "戊戌" } },
        // The leap months of the years whose rows need most care.
        { QDate(2023, 3, 22), { 2023, 2, 1, true, "癸卯" } },
        { QDate(2028, 6, 23), { 2028, 5, 1, true, "戊申" } },
        { QDate(2031, 4, 22), { 2031, 3, 1, true, "辛亥" } },
        { QDate(2047, 6, 23), { 2047, 5, 1, true, "丁卯" } },
    };
    for (const DateCase& c : cases) {
        SCOPED_TRACE(c.date.toString(Qt::ISODate).toStdString());
        // Each case compares year, month, day, the leap flag and the sexagenary name of the lunar
        // year.
        const std::optional<LunarDate> lunar = lunarDateOf(c.date);
        ASSERT_TRUE(lunar);
        EXPECT_EQ(lunar->lunarYear, c.expected.lunarYear);
        EXPECT_EQ(lunar->month, c.expected.month);
        EXPECT_EQ(lunar->day, c.expected.day);
        EXPECT_EQ(lunar->isLeapMonth, c.expected.isLeapMonth);
        EXPECT_EQ(lunar->yearCycleName, c.expected.yearCycleName);
    }
}

TEST_F(LunarCalendarTest, DatesOutsideTheTableHaveNoLunarDate)
{
    // The range is 1881-01-30 to 2061-01-20. The cases include the day just before that range, the
    // whole of January 1881, a day after 2060, and an invalid QDate.
    for (const QDate& date :
        { QDate(1881, 1, 29), QDate(1881, 1, 1), QDate(1880, 12, 31), QDate(2061, 1, 1), QDate(2100, 6, 1), QDate() })
        EXPECT_FALSE(lunarDateOf(date)) << date.toString(Qt::ISODate).toStdString();
}

TEST_F(LunarCalendarTest, NoLunarDateBeforeTheTablesAreFilled)
{
    programState().createArrays();
    // Only `createArrays` is called here, after the fixture's `SetUp`, so the tables are empty and
    // the lookup must return no value rather than fail.
    EXPECT_FALSE(lunarDateOf(QDate(2006, 1, 29)));
}

TEST_F(LunarCalendarTest, EraTexts)
{
    // Tens are written with 一 (1884 is 光绪一十) and the first year of an era as 元. From 1949 onward
    // there is no era text.
    const std::vector<std::pair<int, QString>> eras = { { 1881, "光绪七" }, { 1883, "光绪九" }, { 1884, "光绪一十" },
        { 1893, "光绪一十九" }, { 1894, "光绪二十" }, { 1908, "光绪三十四" }, { 1909, "宣统元" }, { 1910, "宣统二" },
        { 1911, "宣统三" }, { 1912, "民国元" }, { 1913, "民国二" }, { 1921, "民国一十" }, { 1948, "民国三十七" } };
    for (const auto& [year, text] : eras)
        EXPECT_EQ(eraText(year), std::optional<QString>(text)) << year;
    for (int year : { 1949, 2006, 2060 })
        EXPECT_FALSE(eraText(year)) << year;
}

TEST_F(LunarCalendarTest, LunarDateTexts)
{
    // Each text starts and ends with a space. An era part appears only for years that have an era
    // text, and leap months carry 闰. Months 11 and 12 are written 冬月 and 腊月.
    const std::vector<std::pair<QDate, QString>> texts = {
        { QDate(1881, 1, 30), " 光绪七年 巳蛇年 正月 初一 " },
        { QDate(2006, 11, 1), " 戌狗年 九月 十一 " },
        { QDate(2000, 1, 1), " 卯兔年 冬月 廿五 " },
        { QDate(2006, 1, 28), " 酉鸡年 腊月 廿九 " },
        { QDate(2006, 8, 24), " 戌狗年 闰七月 初一 " },
        { QDate(2033, 12, 22), " 丑牛年 闰冬月 初一 " },
        { QDate(2060, 12, 30), " 辰龙年 腊月 初八 " },
        { QDate(1949, 1, 28), " 民国三十七年 子鼠年 腊月 三十 " },
        { QDate(1909, 1, 22), " 宣统元年 酉鸡年 正月 初一 " },
        { QDate(1912, 2, 18), " 民国元年 子鼠年 正月 初一 " },
        // Day names at their seams: month 1 of 2006 has 30 days.
        { QDate(2006, 2, 7), " 戌狗年 正月 初十 " },
        { QDate(2006, 2, 8), " 戌狗年 正月 十一 " },
        { QDate(2006, 2, 17), " 戌狗年 正月 二十 " },
        { QDate(2006, 2, 18), " 戌狗年 正月 廿一 " },
        { QDate(2006, 2, 27), " 戌狗年 正月 三十 " },
    };
    for (const auto& [date, text] : texts) {
        const std::optional<LunarDate> lunar = lunarDateOf(date);
        ASSERT_TRUE(lunar) << date.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(lunarDateText(*lunar), text) << date.toString(Qt::ISODate).toStdString();
    }
}

TEST_F(LunarCalendarTest, HourBranches)
{
    const std::vector<std::pair<int, QString>> branches
        = { { 0, "子" }, { 23, "子" }, { 1, "丑" }, { 2, "丑" }, { 3, "寅" }, { 12, "午" }, { 13, "未" }, { 21, "亥" },
              { 22, "亥" }, { -1, "子" }, { 24, "子" }, { 100, "子" } };
    for (const auto& [hour, branch] : branches)
        EXPECT_EQ(hourBranch(hour), branch) << hour;
}

struct CaptionCase
{
    int year, month, day, hour;
    QString caption;
    // Whether `lunarCaptionOf` also returns the message that asks for a year from 1881 to 2060.
    bool yearCheck;
};

TEST_F(LunarCalendarTest, Captions)
{
    const QString yearCheck = QStringLiteral("请输入正确日期：\r1881年----2060年");
    // A valid day gives the lunar year, 年 and the date text, followed by the hour branch and 时. A
    // day the table cannot convert gives "1881-2060". The year message is added only when the
    // Gregorian year itself is outside 1881 to 2060. So 1881-01-29 and the invalid 2006-02-30 get
    // no message.
    const std::vector<CaptionCase> cases = {
        { 1881, 1, 30, 0, "1881年  光绪七年 巳蛇年 正月 初一 子时", false },
        { 2060, 12, 30, 0, "2060年  辰龙年 腊月 初八 子时", false },
        { 2006, 1, 28, 9, "2005年  酉鸡年 腊月 廿九 巳时", false },
        { 1881, 1, 29, 0, "1881-2060", false },
        { 1881, 1, 1, 0, "1881-2060", false },
        { 1880, 12, 31, 0, "1881-2060", true },
        { 2061, 1, 1, 0, "1881-2060", true },
        { 1700, 5, 5, 0, "1881-2060", true },
        { 2006, 2, 30, 0, "1881-2060", false },
    };
    for (const CaptionCase& c : cases) {
        SCOPED_TRACE(QString("%1-%2-%3").arg(c.year).arg(c.month).arg(c.day).toStdString());
        const LunarCaptionResult result = lunarCaptionOf(c.year, c.month, c.day, c.hour);
        EXPECT_EQ(result.caption, c.caption);
        EXPECT_EQ(result.yearCheckMessage, c.yearCheck ? yearCheck : QString());
    }
}


// ICU's Chinese calendar is an independent reckoning (UTC+8 for all years, with approximate sun and moon
// positions). It agrees with the table on every day of 1881-01-30 to 2060-12-31 except in the months below
// (ICU 72); the published dates of these months are checked above.
TEST_F(LunarCalendarTest, AgreesWithIcuExceptWhereThePublishedCalendarDiffers)
{
    using Month = std::tuple<int, int, bool>; // lunar year, month, leap
    // Each entry is a lunar month of the table, keyed as the table dates it, in which at least one
    // day differs from ICU.
    const std::set<Month> knownDifferences = {
        // ICU puts the leap month after month 12 of 1889; the Qing calendar has 光绪十六年闰二月.
        { 1890, 1, false },
        { 1890, 2, false },
        { 1890, 2, true },
        // The Qing calendar put the new-year day of 1896 on 02-13; the modern new moon is at 00:13 on 02-14.
        { 1896, 1, false },
        // New moons within minutes of midnight (UTC+8) that ICU's approximations put on the wrong day:
        // 1897-07-29 23:58, 1954-02-03 23:55, 1955-02-22 23:54, 1999-01-17 23:46 (month 12 of 1998),
        // 2012-08-17 23:54, 2018-11-08 00:02 (month 9 ends a day later), 2027-02-06 23:56, 2030-02-03 00:07.
        { 1897, 7, false },
        { 1954, 1, false },
        { 1955, 2, false },
        { 1998, 12, false },
        { 2012, 7, false },
        { 2018, 9, false },
        { 2018, 10, false },
        { 2027, 1, false },
        { 2029, 12, false },
        { 2030, 1, false },
        // Leap months where a principal term lies near midnight: the published calendar has 1917 闰二月,
        // 1922 闰五月 and 1987 闰六月; ICU has them a month later.
        { 1917, 2, true },
        { 1917, 3, false },
        { 1922, 5, true },
        { 1922, 6, false },
        { 1987, 6, true },
        { 1987, 7, false },
    };

    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> chinese(icu::Calendar::createInstance(
        icu::TimeZone::createTimeZone("UTC"), icu::Locale("zh@calendar=chinese"), status));
    ASSERT_TRUE(U_SUCCESS(status)) << u_errorName(status);

    std::set<Month> differences;
    const QDate unixEpoch(1970, 1, 1);
    // Walks every day of the table's range, about 65,000 days.
    for (QDate day(1881, 1, 30); day <= QDate(2060, 12, 31); day = day.addDays(1)) {
        const std::optional<LunarDate> lunar = lunarDateOf(day);
        ASSERT_TRUE(lunar) << day.toString(Qt::ISODate).toStdString();
        // Noon UTC of the day.
        chinese->setTime((double(unixEpoch.daysTo(day)) + 0.5) * U_MILLIS_PER_DAY, status);
        // The extended year counts from 2637 BC, the first year of the first cycle.
        const int icuYear = chinese->get(UCAL_EXTENDED_YEAR, status) - 2637;
        // UCAL_MONTH is 0-based, so month 1 is 0.
        const int icuMonth = chinese->get(UCAL_MONTH, status) + 1;
        const bool icuLeap = chinese->get(UCAL_IS_LEAP_MONTH, status) != 0;
        const int icuDay = chinese->get(UCAL_DATE, status);
        ASSERT_TRUE(U_SUCCESS(status)) << u_errorName(status);
        if (icuYear != lunar->lunarYear || icuMonth != lunar->month || icuLeap != lunar->isLeapMonth
            || icuDay != lunar->day)
            differences.emplace(lunar->lunarYear, lunar->month, lunar->isLeapMonth);
    }
    // This checks only that every difference is listed. A listed month that now agrees with ICU
    // does not fail the test.
    for (const Month& month : differences)
        EXPECT_TRUE(knownDifferences.count(month))
            << "unexpected difference from ICU in " << std::get<0>(month) << " month " << std::get<1>(month)
            << (std::get<2>(month) ? " (leap)" : "");
}

} // namespace
