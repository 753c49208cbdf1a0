#include "tools/logic/CalendarDayTexts.h"

namespace {

struct DayText
{
    int month;
    int day;
    const char* text;
};

// Fixed days of the Gregorian calendar, by month and day.
constexpr DayText commemorativeDays[] = {
    { 1, 1, "元旦" },
    { 2, 14, "情人节" },
    { 3, 5, "雷锋纪念日" },
    { 3, 8, "国际劳动妇女节" },
    { 3, 12, "植树节" },
    { 3, 15, "国际消费者权益日" },
    { 3, 23, "国际气象日" },
    { 4, 1, "愚人节" },
    { 4, 7, "世界卫生日" },
    { 4, 22, "世界地球日" },
    { 5, 1, "国际劳动节" },
    { 5, 4, "青年节" },
    { 5, 8, "世界红十字日" },
    { 5, 12, "国际护士节" },
    { 5, 15, "国际家庭日" },
    { 5, 17, "国际电信日" },
    { 5, 31, "世界无烟日" },
    { 6, 1, "国际儿童节" },
    { 6, 5, "国际环境保护日" },
    { 6, 6, "全国爱眼日" },
    { 6, 25, "全国土地日" },
    { 6, 26, "国际禁毒日" },
    { 7, 1, "党的生日、香港回归日" },
    { 7, 7, "七七事变纪念日" },
    { 7, 11, "世界人口日" },
    { 8, 1, "中国建军节" },
    { 9, 3, "抗日战争胜利纪念日" },
    { 9, 8, "国际扫盲日" },
    { 9, 10, "中国教师节" },
    { 9, 20, "中国爱牙日" },
    { 9, 27, "世界旅游日" },
    { 9, 28, "世界聋人日" },
    { 10, 1, "世界音乐日、国庆节" },
    { 10, 4, "世界动物日" },
    { 10, 8, "全国高血压日" },
    { 10, 9, "世界邮政日" },
    { 10, 14, "世界标准日" },
    { 10, 24, "联合国日" },
    { 11, 1, "万圣节" },
    { 11, 2, "万灵节" },
    { 11, 17, "国际学生日" },
    { 12, 5, "国际志愿人员日" },
    { 12, 25, "圣诞节" },
};

// Festivals of the lunar calendar, by lunar month and day.
constexpr DayText lunarFestivals[] = {
    { 1, 1, "(春节)" },
    { 1, 15, "(元宵节)" },
    { 2, 2, "(中和节)" },
    { 5, 5, "(端午节)" },
    { 7, 7, "(七夕节)" },
    { 8, 15, "(中秋节)" },
    { 9, 9, "(重阳节)" },
    { 12, 8, "(腊八节)" },
};

// The n-th given weekday of a month falls on the days 7(n-1)+1 to 7n.
bool isNthWeekday(const QDate& date, int month, int n, int weekday)
{
    return date.month() == month && date.dayOfWeek() == weekday && (date.day() - 1) / 7 == n - 1;
}

// The last given weekday of a month falls on one of its last seven days.
bool isLastWeekday(const QDate& date, int month, int weekday)
{
    return date.month() == month && date.dayOfWeek() == weekday && date.day() + 7 > date.daysInMonth();
}

} // namespace

QString commemorativeDayText(const QDate& date)
{
    QString text;
    for (const DayText& row : commemorativeDays) {
        if (row.month == date.month() && row.day == date.day())
            text = QString::fromUtf8(row.text);
    }
    // Days that move with the weekday win over a fixed day on the same date.
    if (isLastWeekday(date, 3, Qt::Monday))
        text = QStringLiteral("安全教育日"); // 全国中小学生安全教育日
    if (isNthWeekday(date, 5, 3, Qt::Sunday))
        text = QStringLiteral("全国助残日");
    if (isNthWeekday(date, 5, 2, Qt::Sunday))
        text = QStringLiteral("母亲节");
    if (isNthWeekday(date, 6, 3, Qt::Sunday))
        text = QStringLiteral("父亲节");
    if (isNthWeekday(date, 11, 4, Qt::Thursday))
        text = QStringLiteral("感恩节");
    return text;
}

QString lunarFestivalText(const LunarDate& date)
{
    if (date.isLeapMonth)
        return {};
    for (const DayText& row : lunarFestivals) {
        if (row.month == date.month && row.day == date.day)
            return QString::fromUtf8(row.text);
    }
    return {};
}

QString dayNamesText(const QDate& date)
{
    const auto lunar = lunarDateOf(date);
    return commemorativeDayText(date) + (lunar ? lunarFestivalText(*lunar) : QString());
}
