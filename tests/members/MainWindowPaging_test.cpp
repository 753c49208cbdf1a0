/*
 * Checks the member list's paging arithmetic and the birthday filter as plain functions, without a
 * window: when the list pages, the range its scroll bar gets, which record a scroll position shows
 * first, and whether a stored birth date falls within the days ahead of a given day.
 */
#include "common/DateTime.h"
#include "members/logic/ListPaging.h"
#include "members/logic/MemberFilters.h"

#include <gtest/gtest.h>

namespace {

TEST(ListPaging, ScrollRangeIsHeldAt10000Above32000Records)
{
    EXPECT_FALSE(ListPaging::isPaged(500));
    EXPECT_TRUE(ListPaging::isPaged(501));
    EXPECT_EQ(ListPaging::scrollMaximum(501), 501);
    EXPECT_EQ(ListPaging::scrollMaximum(32000), 32000);
    EXPECT_EQ(ListPaging::scrollMaximum(32001), 10000);
}

TEST(ListPaging, FirstRecordFollowsTheScrollPosition)
{
    struct Move
    {
        int position;
        int firstRecord;
    };
    struct Case
    {
        const char* name;
        int recordCount;
        QList<Move> moves;
    };
    // With 40000 records one position stands for 4 records (40000 / 10000 × 5000 = 20000), yet
    // moves of 1 or 10 from the last position shift by exactly that many records; a jump of 3,
    // from 5000 to 5003, is proportional: 4 × 5003 = 20012.
    const QList<Case> cases = {
        { "one position per record", 501, { { 1, 1 }, { 7, 7 }, { 501, 501 } } },
        { "32000 records", 32000, { { 16000, 16000 } } },
        // 32001 / 10000 × 5000 = 16000.5, truncated.
        { "proportional above 32000", 32001, { { 5000, 16000 } } },
        { "steps of 1 and 10 move by records", 40000,
            { { 5000, 20000 }, { 5001, 20001 }, { 5011, 20011 }, { 5001, 20001 }, { 5000, 20000 }, { 5003, 20012 } } },
        { "position 1 shows record 1", 40000, { { 5000, 20000 }, { 2, 8 }, { 1, 1 }, { 2, 2 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh object for each case, because it remembers the previous position to tell steps
        // from jumps, so the moves within a case depend on their order.
        ListPaging paging;
        for (const Move& move : c.moves)
            EXPECT_EQ(paging.pageFirstRecord(c.recordCount, move.position), move.firstRecord) << move.position;
    }
}

TEST(ListPaging, SmallerTableKeepsTheFirstRecordInside)
{
    ListPaging paging;
    // 1000 records page but stay within 32000, so position 900 shows record 900; the step back to
    // 890 would give 890 but is held at the last record, 600.
    EXPECT_EQ(paging.pageFirstRecord(1000, 900), 900);
    // 查询库 shrank to 600 while the scroll bar kept 890 (ten below the previous position).
    EXPECT_EQ(paging.pageFirstRecord(600, 890), 600);
}

TEST(BirthdayFilter, BirthdaysFromTodayToTheDaysAhead)
{
    struct Case
    {
        const char* birth;
        const char* today;
        int daysAhead;
        bool due;
    };
    // Covers the window's edges on both sides, a window running into January, a 29 February birth
    // in leap and common years, a date without leading zeros, and text that is no date or empty,
    // which is never due.
    const QList<Case> cases = {
        { "1980-03-10", "2023-03-10", 0, true },
        { "1980-03-11", "2023-03-10", 0, false },
        { "1980-03-09", "2023-03-10", 5, false }, // yesterday
        { "1980-03-15", "2023-03-10", 5, true },
        { "1980-03-16", "2023-03-10", 5, false },
        { "1980-12-28", "2023-12-28", 5, true },
        { "1980-01-02", "2023-12-28", 5, true }, // across the turn of the year
        { "1980-01-03", "2023-12-28", 5, false },
        { "1992-02-29", "2023-02-28", 0, true }, // 28 February in a year without the 29th
        { "1992-02-29", "2024-02-29", 0, true },
        { "1992-02-29", "2024-02-28", 0, false },
        { "1980-3-12", "2023-03-10", 5, true }, // as an operator typed it
        { "不详", "2023-03-10", 365, false },
        { "", "2023-03-10", 365, false },
    };
    for (const Case& c : cases) {
        const double today = datetime::toDateTime(QString::fromUtf8(c.today)).value();
        EXPECT_EQ(memberfilters::birthdayIsDue(QString::fromUtf8(c.birth), today, c.daysAhead), c.due)
            << c.birth << " on " << c.today << " with " << c.daysAhead;
    }
}

} // namespace
