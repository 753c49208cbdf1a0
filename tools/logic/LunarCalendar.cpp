/*
 * Converts Gregorian dates from 1881-01-30 to 2060-12-31 into lunar dates and formats them for the
 * calendar caption. initCalendarTables copies the embedded year rows and the stem and branch
 * names, plus the sixty-name cycle built from them, into programState. It must run first:
 * lunarDateOf and hourBranch read only those shared lists, and return nothing or an empty text
 * while the lists are unfilled. lunarDateOf finds the lunar year's row and walks its month digits
 * to reach a month, a day and a leap flag. lunarDateText and lunarCaptionOf turn that result into
 * text with the reign-era name, the zodiac animal and the branch of the hour.
 */
#include "tools/logic/LunarCalendar.h"

#include "foundation/logic/ProgramState.h"

#include <array>

namespace {

constexpr int firstLunarYear = 1881;
constexpr int lastLunarYear = 2060;
// 180 rows, one per lunar year; lunarDateOf compares the size of the filled table with this count.
constexpr int lunarYearCount = lastLunarYear - firstLunarYear + 1;

// One row per lunar year 1881 to 2060: the Gregorian date of its new-year day (yyyyMMdd), then one digit for
// each month 1 to 12: 0 for 29 days, 1 for 30 days; 4 and 5 for 29 days followed by a leap month of 29 or
// 30 days, 8 and 9 for 30 days followed by a leap month of 29 or 30 days.
//
// The rows follow the published Chinese calendar. From 1929 on that is the modern reckoning for 120°E
// (UTC+8); the new moon of 2057-09-28/29 lies seconds from midnight, and the published calendars begin month 9
// of 2057 on 2057-09-29, which the rows follow. Before 1929 the rows are the calendars issued at the time: the
// Qing calendar to 1911 (it put the new-year day of 1896 on 02-13, a day before the modern reckoning) and the
// Republic's calendars of 1912 to 1928, reckoned for Beijing.
// clang-format off
constexpr std::array<const char*, lunarYearCount> lunarYearRows = {
    "18810130010101811010", "18820218010101011011", "18830208001001011101", "18840128100141011011",  // 1881-1884
    "18850215100100101011", "18860204101010010101", "18870124110810010101", "18880212101101001010",  // 1885-1888
    "18890131101101010101", "18900121081011010101", "18910209010101011011", "18920130001008110111",  // 1889-1892
    "18930217001001010111", "18940206010100101011", "18950126101080101010", "18960213111010010101",  // 1893-1896
    "18970202011010101010", "18980122108110101010", "18990210101010110101", "19000131010010181101",  // 1897-1900
    "19010219010010101110", "19020208101001010111", "19030129010141001101", "19040216110100100110",  // 1901-1904
    "19050204110110010101", "19060125011501010101", "19070213010101101010", "19080202100110101101",  // 1905-1908
    "19090122080101011101", "19100210010010101110", "19110130101008011011", "19120218101001001101",  // 1909-1912
    "19130206110100100101", "19140126110150100101", "19150214101101010100", "19160203110101101010",  // 1913-1916
    "19170123141011011010", "19180211100101011011", "19190201010010510111", "19200220010010010111",  // 1917-1920
    "19210208101001001011", "19220128101141001011", "19230216011010100101", "19240205011011010100",  // 1921-1924
    "19250124101510110101", "19260213001010110110", "19270202100101010111", "19280123080100101111",  // 1925-1928
    "19290210010010010111", "19300130011008010110", "19310217110101001010", "19320206111010100101",  // 1929-1932
    "19330126011090101001", "19340214010110101101", "19350204001010110110", "19360124105001101110",  // 1933-1936
    "19370211100100101110", "19380131110010501101", "19390219110010010101", "19400208110101001010",  // 1937-1940
    "19410127110115001010", "19420215101101010101", "19430205010101101010", "19440125101501011011",  // 1941-1944
    "19450213001001011101", "19460202100100101101", "19470122180100101011", "19480210101010010101",  // 1945-1948
    "19490129101101410101", "19500217011011001010", "19510206101101010101", "19520127010150110101",  // 1949-1952
    "19530214010011011010", "19540203101001011011", "19550124015001010111", "19560212010100101011",  // 1953-1956
    "19570131101010081010", "19580218111010010101", "19590208011010101010", "19600128101018101010",  // 1957-1960
    "19610215101010110101", "19620205010010110110", "19630125101410101110", "19640213101001010111",  // 1961-1964
    "19650202010100100110", "19660121118100100110", "19670209110110010101", "19680130010110810101",  // 1965-1968
    "19690217010101101010", "19700206100101101101", "19710127010081011101", "19720215010010101101",  // 1969-1972
    "19730203101001001101", "19740123110801001101", "19750211110100100101", "19760131110101080101",  // 1973-1976
    "19770218101101010100", "19780207101101101010", "19790128100109011010", "19800216100101011011",  // 1977-1980
    "19810205010010011011", "19820125101410010111", "19830213101001001011", "19840202101100100811",  // 1981-1984
    "19850220011010100101", "19860209011011010100", "19870129101018110100", "19880217101010110110",  // 1985-1988
    "19890206100101010111", "19900127010080101111", "19910215010010010111", "19920204011001001011",  // 1989-1992
    "19930123018101001010", "19940210111010100101", "19950131011010180101", "19960219010110101100",  // 1993-1996
    "19970207101010110110", "19980128100141101101", "19990216100100101110", "20000205110010010110",  // 1997-2000
    "20010124110810010101", "20020212110101001010", "20030201110110100101", "20040122081101010101",  // 2001-2004
    "20050209010101101010", "20060129101010811011", "20070218001001011101", "20080207100100101101",  // 2005-2008
    "20090126110080101011", "20100214101010010101", "20110203101101001010", "20120123101810101010",  // 2009-2012
    "20130210101011010101", "20140131010101018101", "20150219010010111010", "20160208101001011011",  // 2013-2016
    "20170128010105010111", "20180216010100101011", "20190205101010010011", "20200125011810010101",  // 2017-2020
    "20210212011010101010", "20220201101011010101", "20230122080110110101", "20240210010010110110",  // 2021-2024
    "20250129101008101110", "20260217101001001110", "20270206110100100110", "20280126111080100110",  // 2025-2028
    "20290213110101010011", "20300203010110101010", "20310123018101101010", "20320211100101101101",  // 2029-2032
    "20330131010010101181", "20340219010010101101", "20350208101001001101", "20360128110105001011",  // 2033-2036
    "20370215110100100101", "20380204110101010010", "20390124110181010100", "20400212101101011010",  // 2037-2040
    "20410201010101101101", "20420122080101011011", "20430210010010011011", "20440130101001410111",  // 2041-2044
    "20450217101001001011", "20460206101010100101", "20470126101150100101", "20480214011011010010",  // 2045-2048
    "20490202101011011010", "20500123015010110110", "20510211100100110111", "20520201010010081111",  // 2049-2052
    "20530219010010010111", "20540208011001001011", "20550128011015001010", "20560215111010100101",  // 2053-2056
    "20570204011010110010", "20580124101501101100", "20590212101010101110", "20600202100100101110",  // 2057-2060
};
// clang-format on

constexpr std::array<const char*, 10> stemNames = { "甲", "乙", "丙", "丁", "戊", "己", "庚", "辛", "壬", "癸" };
// Shares its order with animalNames: the same index gives a branch and its animal, which
// lunarDateText relies on.
constexpr std::array<const char*, 12> branchNames
    = { "子", "丑", "寅", "卯", "辰", "巳", "午", "未", "申", "酉", "戌", "亥" };
// The zodiac animal of each branch, in branch order.
constexpr std::array<const char*, 12> animalNames
    = { "鼠", "牛", "虎", "兔", "龙", "蛇", "马", "羊", "猴", "鸡", "狗", "猪" };
// Indexed by the lunar month minus 1.
constexpr std::array<const char*, 12> monthNames
    = { "正", "二", "三", "四", "五", "六", "七", "八", "九", "十", "冬", "腊" };
// Indexed by a single decimal digit, so callers must pass numbers whose digits are 0 to 9.
constexpr std::array<const char*, 10> numeralDigits = { "〇", "一", "二", "三", "四", "五", "六", "七", "八", "九" };

// Dates outside this range are rejected before the table is indexed.
const QDate firstConvertibleDate(1881, 1, 30);
const QDate lastConvertibleDate(2060, 12, 31);

QDate newYearDateOf(const QString& row)
{
    // Reads the first eight characters as yyyy, MM and dd. A malformed row gives an invalid QDate,
    // which lunarDateOf rejects.
    return QDate(row.mid(0, 4).toInt(), row.mid(4, 2).toInt(), row.mid(6, 2).toInt());
}

int monthLength(int digit)
{
    // Digits 1, 8 and 9 mean a 30-day month. Every other value counts as 29 days, including the -1
    // that digitValue returns for a non-digit.
    return digit == 1 || digit == 8 || digit == 9 ? 30 : 29;
}

// 0 when the month has no leap month after it.
int leapMonthLengthAfter(int digit)
{
    // The leap month follows the month whose digit carries it. For example, digit 8 gives 30 days
    // and then a 29-day leap month, 59 days before the next regular month.
    switch (digit) {
    case 4:
    case 8:
        return 29;
    case 5:
    case 9:
        return 30;
    default:
        return 0;
    }
}

// The simple Chinese numerals of 1 to 99, with 10 to 19 written 一十 to 一十九.
QString simpleChineseNumerals(int number)
{
    // Valid for 0 to 99 only, since 100 would index numeralDigits with 10. For example, 16 gives
    // 一十六 and 20 gives 二十, with the units digit dropped when it is 0.
    if (number < 10)
        return QString::fromUtf8(numeralDigits[number]);
    QString text = QString::fromUtf8(numeralDigits[number / 10]) + QStringLiteral("十");
    if (number % 10 != 0)
        text += QString::fromUtf8(numeralDigits[number % 10]);
    return text;
}

QString dayName(int day)
{
    // 10, 20 and 30 have fixed names; otherwise the tens digit chooses a prefix: 7 gives 初七, 15
    // gives 十五 and 23 gives 廿三. Only 1 to 30 are meaningful, which lunarDateText checks.
    if (day == 10)
        return QStringLiteral("初十");
    if (day == 20)
        return QStringLiteral("二十");
    if (day == 30)
        return QStringLiteral("三十");
    const QString digit = QString::fromUtf8(numeralDigits[day % 10]);
    if (day < 10)
        return QStringLiteral("初") + digit;
    if (day < 20)
        return QStringLiteral("十") + digit;
    return QStringLiteral("廿") + digit;
}

} // namespace

void initCalendarTables()
{
    ProgramState& state = programState();
    QStringList rows;
    rows.reserve(lunarYearCount);
    // fromLatin1 is enough, since the rows hold only digits.
    for (const char* row : lunarYearRows)
        rows << QString::fromLatin1(row);
    state.lunarYearTable = rows;

    QStringList stems;
    for (const char* stem : stemNames)
        stems << QString::fromUtf8(stem);
    state.heavenlyStems = stems;

    QStringList branches;
    for (const char* branch : branchNames)
        branches << QString::fromUtf8(branch);
    state.earthlyBranches = branches;

    QStringList cycle;
    // Stem and branch advance together, each wrapping at its own length. For example, i = 1 gives
    // 甲子, i = 11 gives 甲戌, i = 13 gives 丙子, and i = 60 gives 癸亥, the last stem with the last
    // branch.
    for (int i = 1; i <= 60; ++i)
        cycle << stems[(i % 10 == 0 ? 10 : i % 10) - 1] + branches[(i % 12 == 0 ? 12 : i % 12) - 1];
    state.sexagenaryCycle = cycle;
}

std::optional<LunarDate> lunarDateOf(const QDate& date)
{
    if (!date.isValid() || date < firstConvertibleDate || date > lastConvertibleDate)
        return std::nullopt;
    const ProgramState& state = programState();
    const QStringList& table = state.lunarYearTable;
    // Both sizes are checked so that a call before initCalendarTables returns nothing instead of
    // indexing empty lists.
    if (table.size() != lunarYearCount || state.sexagenaryCycle.size() != 60)
        return std::nullopt; // the tables are not filled

    // The lunar year is first taken as the Gregorian year.
    int lunarYear = date.year();
    QString row = table[lunarYear - firstLunarYear];
    QDate newYear = newYearDateOf(row);
    // A date between 1 January and its year's new-year day belongs to the previous lunar year, so
    // the code steps back one row.
    if (date < newYear) {
        // The last months of the lunar year that began in the year before.
        --lunarYear;
        row = table[lunarYear - firstLunarYear];
        newYear = newYearDateOf(row);
    }
    // The date part and the twelve month digits make 20 characters; this check guards row[7 +
    // month], which reaches index 19.
    if (row.size() != 20 || !newYear.isValid())
        return std::nullopt;

    LunarDate result;
    result.lunarYear = lunarYear;
    // The cycle position counts from 1881 with an offset of 18 and wraps at 60. For example, 1881
    // gives 18, so yearCycleName is the 18th name of the cycle, 辛巳. 1923 gives 60 % 60 = 0, which
    // is mapped to the 60th name.
    const int cycleItem = ((lunarYear - firstLunarYear) + 18) % 60;
    result.yearCycleName = state.sexagenaryCycle[(cycleItem == 0 ? 60 : cycleItem) - 1];

    // dayOfYear is 1 on the new-year day itself, so it can be compared with month lengths
    // directly.
    const qint64 dayOfYear = newYear.daysTo(date) + 1;
    qint64 daysBefore = 0;
    // Each regular month is tested before the leap month that follows it. For example, with digit
    // 9 for month 4, days 1 to 30 after the earlier months fall in month 4. Days 31 to 60 fall in
    // the leap month, which keeps month = 4 and sets isLeapMonth.
    for (int month = 1; month <= 12; ++month) {
        const int digit = row[7 + month].digitValue();
        const int length = monthLength(digit);
        if (dayOfYear - daysBefore <= length) {
            result.month = month;
            result.day = int(dayOfYear - daysBefore);
            return result;
        }
        daysBefore += length;
        const int leapLength = leapMonthLengthAfter(digit);
        if (leapLength == 0)
            continue;
        if (dayOfYear - daysBefore <= leapLength) {
            result.month = month;
            result.day = int(dayOfYear - daysBefore);
            result.isLeapMonth = true;
            return result;
        }
        daysBefore += leapLength;
    }
    // Reached only when dayOfYear exceeds the sum of all the months in the row.
    return std::nullopt; // beyond the months of the row
}

std::optional<QString> eraText(int lunarYear)
{
    // Reign years count from the era's first year: 1881 gives 光绪 plus 七, that is 光绪七. 1909 and
    // 1912 are written with 元 rather than 一, and years outside 1881 to 1948 have no era text.
    if (lunarYear >= 1881 && lunarYear <= 1908)
        return QStringLiteral("光绪") + simpleChineseNumerals(lunarYear - 1874);
    if (lunarYear == 1909)
        return QStringLiteral("宣统元");
    if (lunarYear == 1910 || lunarYear == 1911)
        return QStringLiteral("宣统") + simpleChineseNumerals(lunarYear - 1908);
    if (lunarYear == 1912)
        return QStringLiteral("民国元");
    if (lunarYear >= 1913 && lunarYear <= 1948)
        return QStringLiteral("民国") + simpleChineseNumerals(lunarYear - 1911);
    return std::nullopt;
}

QString lunarDateText(const LunarDate& date)
{
    // The branch is the last character of the cycle name; an empty name gives an empty branch, no
    // animal and so an empty zodiac.
    const QString branch = date.yearCycleName.right(1);
    QString zodiac = branch;
    for (std::size_t i = 0; i < branchNames.size(); ++i) {
        if (branch == QString::fromUtf8(branchNames[i]))
            zodiac += QString::fromUtf8(animalNames[i]);
    }
    QString yearText = zodiac;
    // With an era, the year for 1881 reads "光绪七年 巳蛇", and the 年 appended below follows the zodiac.
    // Without an era, only the branch and animal stand before that 年.
    if (const std::optional<QString> era = eraText(date.lunarYear))
        yearText = *era + QStringLiteral("年 ") + zodiac;

    QString monthName;
    if (date.month >= 1 && date.month <= 12)
        monthName = QString::fromUtf8(monthNames[date.month - 1]);
    // A leap month is prefixed with 闰, for example 闰四.
    if (date.isLeapMonth)
        monthName = QStringLiteral("闰") + monthName;
    const QString day = date.day >= 1 && date.day <= 30 ? dayName(date.day) : QString();
    // Each part is followed by its unit and a space, with one space before and after the whole
    // text. For example, day 1 of month 1 of the 1881 lunar year gives " 光绪七年 巳蛇年 正月 初一 ".
    return QStringLiteral(" ") + yearText + QStringLiteral("年 ") + monthName + QStringLiteral("月 ") + day
        + QStringLiteral(" ");
}

QString hourBranch(int hour)
{
    const QStringList& branches = programState().earthlyBranches;
    // Hours 23 and 0 give the first branch, and each later pair of hours shares one branch: 1 and
    // 2 give the second, and 21 and 22 give the twelfth. Any hour outside 1 to 22 falls back to
    // the first.
    const int item = hour >= 1 && hour <= 22 ? (hour + 1) / 2 + 1 : 1;
    // Returns an empty text while the branch list is unfilled.
    return item <= branches.size() ? branches[item - 1] : QString();
}

LunarCaptionResult lunarCaptionOf(int year, int month, int day, int hour)
{
    LunarCaptionResult result;
    // The message is set for an out-of-range year, yet the caption below is still produced;
    // QChar(13) breaks the message's line.
    if (year < firstLunarYear || year > lastLunarYear)
        result.yearCheckMessage = QStringLiteral("请输入正确日期：") + QChar(13) + QStringLiteral("1881年----2060年");
    // An impossible date such as 2006-02-30 has no lunar date either.
    const std::optional<LunarDate> lunar = lunarDateOf(QDate(year, month, day));
    if (!lunar) {
        // Any date that lunarDateOf rejects, including every date before initCalendarTables has
        // run, shows the supported range as its caption.
        result.caption = QStringLiteral("1881-2060");
        return result;
    }
    // The number comes from lunar->lunarYear, which for a date before the new-year day is one less
    // than `year`.
    result.caption = QString::number(lunar->lunarYear) + QStringLiteral("年 ") + lunarDateText(*lunar)
        + hourBranch(hour) + QStringLiteral("时");
    return result;
}
