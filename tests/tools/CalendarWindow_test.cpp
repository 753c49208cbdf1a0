/*
 * These tests exercise CalendarWindow's two text lines and the functions behind them. The first
 * line is the lunar caption from lunarCaption. The second line holds the day names: fixed and
 * moving commemorative days, with lunar festivals in parentheses. Dates are chosen through the 月历1
 * calendar widget or setChosenDate, and the labels are compared with known texts. Further cases
 * cover browsing pages, clamping to the 1881–2060 table, the message lunarCaption shows for years
 * outside that range, and the 历法常识 tab loaded from a data file.
 */
#include "common/ui/MessageBox.h"
#include "common/ui/UiTesting.h"
#include "foundation/logic/DataStore.h"
#include "tests/support/TestSupport.h"
#include "tools/logic/CalendarDayTexts.h"
#include "tools/logic/LunarCalendar.h"
#include "tools/windows/CalendarWindow.h"

#include <QCalendarWidget>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <functional>

#include <gtest/gtest.h>

namespace {

class CalendarWindowTest : public WindowTest
{
};

// Two names on one day are joined by "、" and a festival follows them in parentheses, as in
// "世界音乐日、国庆节(中秋节)". An empty text means the day has no name.
struct DayCase
{
    QDate date;
    const char* dayNames; // 标签2
};

TEST_F(CalendarWindowTest, TheSecondLineNamesCommemorativeDaysAndLunarFestivals)
{
    const QList<DayCase> cases = {
        // Festivals of known years.
        { QDate(2024, 2, 10), "(春节)" },
        { QDate(2024, 2, 24), "(元宵节)" },
        { QDate(2024, 6, 10), "(端午节)" },
        { QDate(2024, 8, 10), "(七夕节)" },
        { QDate(2024, 9, 17), "(中秋节)" },
        { QDate(2024, 10, 11), "(重阳节)" },
        { QDate(2025, 1, 29), "(春节)" },
        { QDate(2025, 1, 7), "(腊八节)" },
        { QDate(2025, 5, 31), "世界无烟日(端午节)" },
        { QDate(2025, 8, 29), "(七夕节)" },
        { QDate(2025, 10, 6), "(中秋节)" },
        { QDate(2001, 10, 1), "世界音乐日、国庆节(中秋节)" },
        { QDate(2006, 1, 29), "(春节)" },
        { QDate(2006, 1, 1), "元旦" },
        { QDate(2006, 3, 1), "(中和节)" },
        { QDate(2006, 3, 2), "" },
        { QDate(2060, 12, 30), "(腊八节)" },
        // Days of a leap month have no festival: 5-5 of the leap fifth month of 2009, 7-7 of the leap
        // seventh month of 2006, 2-2 of the leap second month of 2023.
        { QDate(2009, 5, 28), "(端午节)" },
        { QDate(2009, 6, 27), "" },
        { QDate(2006, 7, 31), "(七夕节)" },
        { QDate(2006, 8, 30), "" },
        { QDate(2023, 2, 21), "(中和节)" },
        { QDate(2023, 3, 23), "国际气象日" },
        // Commemorative days, the moving ones winning over a fixed day on the same date.
        { QDate(2006, 3, 5), "雷锋纪念日" },
        { QDate(2006, 7, 7), "七七事变纪念日" },
        { QDate(2006, 9, 3), "抗日战争胜利纪念日" },
        { QDate(2006, 5, 14), "母亲节" },
        { QDate(2006, 5, 12), "国际护士节" },
        { QDate(2011, 5, 8), "母亲节" },
        { QDate(2006, 6, 18), "父亲节" },
        { QDate(2006, 11, 23), "感恩节" },
        { QDate(2006, 11, 26), "" },
        { QDate(2024, 11, 28), "感恩节" },
        { QDate(2024, 11, 21), "" },
    };
    CalendarWindow window;
    window.show();
    auto* calendar = window.findChild<QCalendarWidget*>(QStringLiteral("月历1"));
    ASSERT_NE(calendar, nullptr);
    for (const DayCase& c : cases) {
        calendar->setSelectedDate(c.date); // as a click on the day does
        EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("标签2"))->text(), QString::fromUtf8(c.dayNames))
            << c.date.toString(Qt::ISODate).toStdString();
    }
    EXPECT_TRUE(ui::testing::shownMessages().isEmpty());
}

TEST(CalendarDayTexts, TheSafetyDayAndTheDayOfTheDisabledMoveWithTheWeekday)
{
    // 全国中小学生安全教育日 is the last Monday of March, 全国助残日 the third Sunday of May.
    struct YearCase
    {
        int year;
        int safetyDay; // of March
        int disabledDay; // of May
    } years[] = { { 2024, 25, 19 }, { 2025, 31, 18 }, { 2026, 30, 17 }, { 2027, 29, 16 }, { 2028, 27, 21 },
        { 2029, 26, 20 }, { 2030, 25, 19 } };
    // Every day of March and of May is scanned, and exactly one day must carry the text. In 2025,
    // for example, March 31 is a Monday and is the last one, while May's Sundays fall on the 4th,
    // 11th and 18th, so the third is the 18th.
    for (const YearCase& c : years) {
        SCOPED_TRACE(c.year);
        for (int month : { 3, 5 }) {
            const QString text = month == 3 ? QStringLiteral("安全教育日") : QStringLiteral("全国助残日");
            const int expectedDay = month == 3 ? c.safetyDay : c.disabledDay;
            QList<int> days;
            for (QDate d(c.year, month, 1); d.month() == month; d = d.addDays(1)) {
                if (commemorativeDayText(d) == text)
                    days << d.day();
            }
            EXPECT_EQ(days, QList<int> { expectedDay }) << month;
        }
    }
    // The fixed days they used to take say nothing of them, and 全国助残日 wins over the fixed day it meets.
    EXPECT_EQ(commemorativeDayText(QDate(2024, 3, 31)), QString());
    EXPECT_EQ(commemorativeDayText(QDate(2025, 5, 16)), QString());
    // In 2026 the third Sunday of May is the 17th and replaces the fixed day that the 17th carries
    // in 2025.
    EXPECT_EQ(commemorativeDayText(QDate(2026, 5, 17)), QStringLiteral("全国助残日"));
    EXPECT_EQ(commemorativeDayText(QDate(2025, 5, 17)), QStringLiteral("国际电信日"));
}

TEST_F(CalendarWindowTest, TheChosenDayAndItsLinesFollowThePageWhileBrowsing)
{
    CalendarWindow window;
    window.show();
    auto* calendar = window.findChild<QCalendarWidget*>(QStringLiteral("月历1"));
    auto* nextMonth = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_nextmonth"));
    auto* previousMonth = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_prevmonth"));
    ASSERT_TRUE(nextMonth && previousMonth);
    // The expected lines are built with hour 0 from the same functions the window uses.
    const auto linesOf = [](const QDate& d) {
        return QStringList { QStringLiteral("农历：") + lunarCaption(d.year(), d.month(), d.day(), 0),
            dayNamesText(d) };
    };
    struct Step
    {
        std::function<void()> browse;
        QDate shown;
    };
    // The day of the month is carried to the new page and cut to the month's length. For example,
    // January 31 2024 followed by the next month gives February 29, and February 2025 gives the
    // 28th. December 2060 ends at the 30th, the last date in the range.
    const Step steps[] = {
        { [&] { QTest::mouseClick(nextMonth, Qt::LeftButton); }, QDate(2027, 1, 16) },
        { [&] { QTest::mouseClick(previousMonth, Qt::LeftButton); }, QDate(2026, 12, 16) },
        // The year box and the month menu set the page as this does.
        { [&] { calendar->setCurrentPage(2006, 10); }, QDate(2006, 10, 16) },
        { [&] { window.setChosenDate(QDate(2024, 1, 31)); }, QDate(2024, 1, 31) },
        { [&] { QTest::mouseClick(nextMonth, Qt::LeftButton); }, QDate(2024, 2, 29) },
        { [&] { calendar->setCurrentPage(2025, 2); }, QDate(2025, 2, 28) },
        { [&] { window.setChosenDate(QDate(2060, 11, 30)); }, QDate(2060, 11, 30) },
        { [&] { QTest::mouseClick(nextMonth, Qt::LeftButton); }, QDate(2060, 12, 30) },
    };
    window.setChosenDate(QDate(2026, 12, 16));
    for (const Step& step : steps) {
        step.browse();
        SCOPED_TRACE(step.shown.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(calendar->yearShown(), step.shown.year());
        EXPECT_EQ(calendar->monthShown(), step.shown.month());
        EXPECT_EQ(window.chosenDate(), step.shown);
        EXPECT_EQ((QStringList { window.lunarDateLine(), window.dayNamesLine() }), linesOf(step.shown));
    }
}

TEST_F(CalendarWindowTest, TheFirstLineIsTheLunarCaptionAndTheRangeEndsAtTheTable)
{
    CalendarWindow window;
    window.show();
    auto* calendar = window.findChild<QCalendarWidget*>(QStringLiteral("月历1"));
    EXPECT_EQ(calendar->minimumDate(), QDate(1881, 1, 1));
    EXPECT_EQ(calendar->maximumDate(), QDate(2060, 12, 30));
    // It opens on today.
    EXPECT_EQ(window.chosenDate(), QDate::currentDate());

    // 2006-08-24 is the first day of the leap seventh month, so the caption reads 闰七月 初一.
    window.setChosenDate(QDate(2060, 12, 30));
    EXPECT_EQ(window.lunarDateLine(), QStringLiteral("农历：2060年  辰龙年 腊月 初八 子时"));
    window.setChosenDate(QDate(2006, 8, 24));
    EXPECT_EQ(window.lunarDateLine(), QStringLiteral("农历：2006年  戌狗年 闰七月 初一 子时"));

    // Before the table: the range text and the commemorative day alone; outside the calendar's range the
    // date stays inside it, so the year check never shows its message here.
    window.setChosenDate(QDate(1881, 1, 1));
    EXPECT_EQ(window.lunarDateLine(), QStringLiteral("农历：1881-2060"));
    EXPECT_EQ(window.dayNamesLine(), QStringLiteral("元旦"));
    // Dates outside the widget's range are clamped to its ends, 1881-01-01 and 2060-12-30.
    window.setChosenDate(QDate(1870, 1, 1));
    EXPECT_EQ(window.chosenDate(), QDate(1881, 1, 1));
    window.setChosenDate(QDate(2061, 1, 1));
    EXPECT_EQ(window.chosenDate(), QDate(2060, 12, 30));
    EXPECT_TRUE(ui::testing::shownMessages().isEmpty());
}

TEST_F(CalendarWindowTest, TheYearCheckShowsItsMessageThroughTheMessageBox)
{
    ui::testing::setNextMessageAnswer(ui::answers::Ok);
    // A date outside the years of the table returns the range text and shows one 数据出错 message,
    // whose two lines are split by a carriage return.
    EXPECT_EQ(lunarCaption(1880, 12, 31, 0), QStringLiteral("1881-2060"));
    const auto shown = ui::testing::shownMessages();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].text, QStringLiteral("请输入正确日期：\r1881年----2060年"));
    EXPECT_EQ(shown[0].title, QStringLiteral("数据出错"));
    EXPECT_EQ(shown[0].flags, 0);
}

TEST_F(CalendarWindowTest, CaptionShowsTheYearCheckOncePerCall)
{
    EXPECT_EQ(lunarCaption(2006, 1, 29, 0), "2006年  戌狗年 正月 初一 子时");
    EXPECT_TRUE(ui::testing::shownMessages().isEmpty());

    ui::testing::setNextMessageAnswer(ui::answers::Ok);
    EXPECT_EQ(lunarCaption(2061, 3, 1, 0), "1881-2060");
    auto shown = ui::testing::shownMessages();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].text, QStringLiteral("请输入正确日期：") + QChar(13) + QStringLiteral("1881年----2060年"));
    EXPECT_EQ(shown[0].flags, 0);
    EXPECT_EQ(shown[0].title, QStringLiteral("数据出错"));

    // 1881-01-29 gets the range text without a message, while 1880 gets a message. The message
    // therefore depends on the year alone, and each call outside the years shows one.
    EXPECT_EQ(lunarCaption(1881, 1, 29, 0), "1881-2060");
    EXPECT_EQ(ui::testing::shownMessages().size(), 1);
    ui::testing::setNextMessageAnswer(ui::answers::Ok);
    lunarCaption(1880, 1, 1, 0);
    EXPECT_EQ(ui::testing::shownMessages().size(), 2);
}

TEST_F(CalendarWindowTest, TheSecondTabShowsTheCalendarTextAndAMissingFileLeavesItEmpty)
{
    {
        CalendarWindow window;
        auto* tabs = window.findChild<QTabWidget*>(QStringLiteral("选择夹1"));
        ASSERT_EQ(tabs->count(), 2);
        EXPECT_EQ(tabs->tabText(0), QStringLiteral("万年历"));
        EXPECT_EQ(tabs->tabText(1), QStringLiteral("历法常识"));
        const QString text = window.findChild<QPlainTextEdit*>(QStringLiteral("编辑框1"))->toPlainText();
        EXPECT_TRUE(text.startsWith(QStringLiteral("历法常识"))) << text.left(20).toStdString();
    }
    ASSERT_TRUE(QFile::remove(datastore::dataPath(QStringLiteral("历法常识.txt"))));
    CalendarWindow window;
    EXPECT_TRUE(window.findChild<QPlainTextEdit*>(QStringLiteral("编辑框1"))->toPlainText().isEmpty());
    EXPECT_TRUE(ui::testing::shownMessages().isEmpty());
}

} // namespace
