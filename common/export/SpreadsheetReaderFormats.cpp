/*
 * Sorts number formats into date, time, date-time, elapsed time or plain number, and turns cell
 * numbers into text to match. formatKind scans a workbook's own format code, and builtInFormatKind
 * covers the fixed built-in indices. NumberFormats::numberKind goes from a cell's XF index to its
 * number format, and a kind recorded from the workbook's own code takes precedence over the
 * built-in table. dayNumberText then writes a day number in the 1900 or 1904 date system as
 * yyyy-MM-dd, hh:mm:ss or both, and falls back to numberText for anything outside the date range.
 */
#include "common/export/SpreadsheetReaderFormats.h"

#include <QDate>
#include <QLocale>

#include <cmath>

namespace spreadsheet {

namespace biffread {

CellKind formatKind(const QString& text)
{
    const QStringView code(text);
    bool year = false, day = false, month = false, hour = false, second = false, elapsed = false;
    const qsizetype n = code.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = code[i];
        if (c == QLatin1Char('"')) {
            // This stops on the closing quote, and the loop's own ++i then steps past it; an
            // unclosed quote swallows the rest of the code.
            while (++i < n && code[i] != QLatin1Char('"')) { }
            continue;
        }
        if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) {
            ++i;
            continue;
        }
        if (c == QLatin1Char('[')) {
            // With no ']' the rest of the code is taken as the bracket's contents, and the scan
            // ends after it.
            const qsizetype close = code.indexOf(QLatin1Char(']'), i);
            const QString inside
                = code.mid(i + 1, close < 0 ? code.size() - i - 1 : close - i - 1).toString().toLower();
            // [h], [mm], [ss]: elapsed time; colours and locales say nothing here.
            if (!inside.isEmpty() && (inside[0] == QLatin1Char('h') || inside[0] == QLatin1Char('s'))) {
                // [h] or [s] marks a time. It counts as elapsed only when every character repeats
                // the first, as in [hh]. Colours and locales such as [$-409] start with other
                // characters and set nothing.
                hour = true;
                elapsed = elapsed || inside.count(inside[0]) == inside.size();
            } else if (!inside.isEmpty() && inside[0] == QLatin1Char('m')
                && inside.count(QLatin1Char('m')) == inside.size())
                second = elapsed = true;
            if (close < 0)
                break;
            i = close;
            continue;
        }
        if (c == QLatin1Char(';'))
            break;
        // am/pm and a/p make the format a time; their letters would otherwise count as a month and
        // a second.
        if (code.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0) {
            hour = true;
            i += 4;
            continue;
        }
        if (code.mid(i, 3).compare(QLatin1String("a/p"), Qt::CaseInsensitive) == 0) {
            hour = true;
            i += 2;
            continue;
        }
        if (code.mid(i, 7).compare(QLatin1String("general"), Qt::CaseInsensitive) == 0) {
            i += 6;
            continue;
        }
        // Letters are compared in lower case. The CJK year, month and day characters mark a date,
        // and the hour, minute and second characters mark a time.
        switch (c.toLower().unicode()) {
        case 'y':
            year = true;
            break;
        case 'd':
            day = true;
            break;
        case 'm':
            month = true;
            break;
        case 'h':
            hour = true;
            break;
        case 's':
            second = true;
            break;
        case 0x5E74: // 年
        case 0x6708: // 月
        case 0x65E5: // 日
            day = true;
            break;
        case 0x65F6: // 时
        case 0x5206: // 分
        case 0x79D2: // 秒
            hour = true;
            break;
        default:
            break;
        }
    }
    const bool time = hour || second;
    // An m next to an hour or a second means minutes, so month makes a date only without them:
    // "h:mm" is Time, while "mmm" is Date.
    const bool date = year || day || (month && !time);
    // Elapsed wins only without a date part: "[h]:mm:ss" is Elapsed, while "d [h]" is DateTime.
    if (elapsed && !date)
        return CellKind::Elapsed;
    if (date && time)
        return CellKind::DateTime;
    if (date)
        return CellKind::Date;
    if (time)
        return CellKind::Time;
    return CellKind::Number;
}

// The built-in number formats that show dates or times (the Chinese ones among them).
CellKind builtInFormatKind(int index)
{
    // Indices that appear in none of these lists are Number, including every index above 58.
    if ((index >= 14 && index <= 17) || (index >= 27 && index <= 31) || index == 36 || (index >= 50 && index <= 54)
        || index == 57 || index == 58)
        return CellKind::Date;
    if (index == 46) // [h]:mm:ss
        return CellKind::Elapsed;
    if ((index >= 18 && index <= 21) || (index >= 32 && index <= 35) || index == 45 || index == 47 || index == 55
        || index == 56)
        return CellKind::Time;
    if (index == 22)
        return CellKind::DateTime;
    return CellKind::Number;
}

QString numberText(double value)
{
    // NaN and infinities give an empty text.
    if (!std::isfinite(value))
        return {};
    // Whole numbers (card and phone numbers among them) never get an exponent or a decimal point.
    if (value == std::trunc(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    // 'f' with shortest precision never writes an exponent: 0.1 gives "0.1" and 1e20 gives its
    // full digits.
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

CellKind NumberFormats::numberKind(uint16_t xf) const
{
    // An XF index past the XF records read gives Number.
    if (xf >= m_xfFormats.size())
        return CellKind::Number;
    const uint16_t format = m_xfFormats[xf];
    const auto it = m_formatKinds.constFind(format);
    // Example: an XF pointing to format 14 with no FORMAT record for 14 falls back to the built-in
    // table and gives Date.
    return it != m_formatKinds.constEnd() ? it.value() : builtInFormatKind(format);
}

namespace {

QString timeText(qint64 seconds)
{
    // The hours do not wrap at 24, so 90000 seconds give "25:00:00"; the callers here pass only
    // non-negative counts.
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

} // namespace biffread

QString dayNumberText(double dayNumber, CellKind kind, bool dates1904)
{
    using biffread::numberText;
    using biffread::timeText;
    // Day numbers of ten million or more, or non-finite ones, are never dates and are written as
    // plain numbers.
    if (!std::isfinite(dayNumber) || std::fabs(dayNumber) >= 1e7)
        return numberText(dayNumber);
    if (kind == CellKind::Elapsed) {
        // The whole days count as hours: 1.5 days are 36:00:00.
        const qint64 seconds = std::llround(std::fabs(dayNumber) * 86400.0);
        // A negative elapsed time keeps its sign unless it rounds to zero seconds, so "-0:00:00"
        // never appears.
        return (dayNumber < 0 && seconds > 0 ? QStringLiteral("-") : QString()) + timeText(seconds);
    }
    // Negative values are neither dates nor clock times.
    if (dayNumber < 0)
        return numberText(dayNumber);
    const double whole = std::floor(dayNumber);
    qint64 day = qint64(whole);
    qint64 seconds = 0;
    // A Date rounds to the millisecond only to catch a near-midnight sum: 45000.9999999999 rounds
    // to 86400000 ms and so becomes day 45001.
    if (kind == CellKind::Date) {
        // Only a number within a millisecond of midnight (a sum that just missed it) is the next day.
        if (std::llround((dayNumber - whole) * 86400000.0) >= 86400000)
            ++day;
    } else {
        // Clock times round to the second: a fraction of 0.999995 gives 86400 seconds, which wraps
        // to 00:00:00 of the next day.
        seconds = qint64(std::llround((dayNumber - whole) * 86400.0));
        if (seconds >= 86400) {
            seconds -= 86400;
            ++day;
        }
    }
    // A Time ignores the day: 45000.5 gives "12:00:00".
    if (kind == CellKind::Time)
        return timeText(seconds);
    const qint64 firstDay = dates1904 ? 0 : 1;
    const qint64 lastDay = dates1904 ? 2957003 : 2958465; // 9999-12-31
    // Example: 2958465.999999 rounds past the last day. It is kept on that day, at 23:59:59 for a
    // DateTime or Time, instead of falling out of range.
    if (day == lastDay + 1 && qint64(whole) == lastDay) {
        // Rounded up past the last second of the last day.
        day = lastDay;
        seconds = kind == CellKind::Date ? 0 : 86399;
    }
    // Day 0 in the 1900 system, and days past 9999-12-31, go back to plain numbers.
    if (day < firstDay || day > lastDay)
        return numberText(dayNumber);
    QString date;
    if (dates1904)
        date = QDate(1904, 1, 1).addDays(day).toString(QStringLiteral("yyyy-MM-dd"));
    else if (day == 60) // the 1900 system counts a 29 February 1900
        date = QStringLiteral("1900-02-29");
    else
        date = QDate(1899, 12, day < 60 ? 31 : 30).addDays(day).toString(QStringLiteral("yyyy-MM-dd"));
    // A DateTime at exactly midnight shows only its date.
    if (kind == CellKind::DateTime && seconds != 0)
        date += QLatin1Char(' ') + timeText(seconds);
    return date;
}

} // namespace spreadsheet
