/*
 * Converts between date-time values and QDate/QTime or text. A value is a count of days from the
 * fixed epoch, with the time of day as its fraction. fromParts builds a value and split takes one
 * apart, and every public function goes through one of the two. inRange keeps every accepted date
 * between the years 100 and 9999, on both the way in and the way out. The parser turns each
 * accepted written form into a year, month and day, and after that the path is the same for every
 * form.
 */
#include "common/DateTime.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace datetime {
namespace {

// 24 × 60 × 60 × 1000 milliseconds, so 0.5 of a day is 43 200 000 ms, which is noon.
constexpr qint64 msPerDay = 86'400'000;
// Value 0 is midnight at the start of this date; fromParts and split both count days from it.
const QDate epoch(1899, 12, 30);

constexpr int minimumYear = 100;
constexpr int maximumYear = 9999;

bool inRange(const QDate& date)
{
    return date.isValid() && date.year() >= minimumYear && date.year() <= maximumYear;
}

double invalidValue()
{
    return std::numeric_limits<double>::quiet_NaN();
}

// A date before the epoch gives a negative day count, and the fraction is still added on. For
// example, 1899-12-29 at 18:00 gives -1 + 0.75 = -0.25, which is what split reads back.
double fromParts(const QDate& date, qint64 msOfDay)
{
    return double(epoch.daysTo(date)) + double(msOfDay) / double(msPerDay);
}

// The date and the time of a value. The value runs straight through 1899-12-30 (-0.25 is 1899-12-29 18:00),
// so values compare as the moments they stand for.
bool split(double value, QDate* date, QTime* time)
{
    if (!std::isfinite(value))
        return false;
    const double day = std::floor(value);
    if (day < minimumDateTime || day > std::floor(maximumDateTime))
        return false;
    *date = epoch.addDays(qint64(day));
    // Rounding can reach a whole day; 5.9999999999 gives 86 400 000 ms. The clamp keeps this at
    // 23:59:59.999 of the same day instead of making an invalid QTime.
    const qint64 ms = std::min<qint64>(std::llround((value - day) * double(msPerDay)), msPerDay - 1);
    *time = QTime::fromMSecsSinceStartOfDay(int(ms));
    return inRange(*date);
}

// An optional group that did not match gives an empty capture, which reads as 0. So "2006-5-3
// 8:30" gets 0 seconds.
int number(const QString& digits)
{
    return digits.isEmpty() ? 0 : digits.toInt();
}

} // namespace

double fromQDateTime(const QDateTime& dt)
{
    // The date and time fields are used as they stand; there is no conversion between time zones.
    if (!dt.isValid() || !inRange(dt.date()))
        return invalidValue();
    return fromParts(dt.date(), dt.time().msecsSinceStartOfDay());
}

QDateTime toQDateTime(double value)
{
    QDate date;
    QTime time;
    if (!split(value, &date, &time))
        return {};
    return QDateTime(date, time);
}

double fromDate(int year, int month, int day)
{
    const QDate date(year, month, day);
    return inRange(date) ? fromParts(date, 0) : invalidValue();
}

double currentDateTime()
{
    return fromQDateTime(QDateTime::currentDateTime());
}

QString dateTimeToText(double value, bool datePartOnly)
{
    QDate date;
    QTime time;
    if (!split(value, &date, &time))
        return {};
    const QString day = date.toString(QStringLiteral("yyyy-MM-dd"));
    if (datePartOnly)
        return day;
    return day + QLatin1Char(' ') + time.toString(QStringLiteral("HH:mm:ss"));
}

std::optional<double> toDateTime(const QString& text)
{
    // [0-9] rather than \d: \d would also take digits of other scripts.
    static const QRegularExpression form(
        QStringLiteral("^\\s*(?:"
                       "([0-9]{3,4})([-/.])([0-9]{1,2})\\2([0-9]{1,2})" // 2006-5-3, 2006/5/3, 2006.5.3
                       "|([0-9]{3,4})\\s*年\\s*([0-9]{1,2})\\s*月\\s*([0-9]{1,2})\\s*日" // 2006年5月3日
                       "|([0-9]{4})([0-9]{2})([0-9]{2})" // 20060503
                       ")"
                       "(?:\\s+([0-9]{1,2}):([0-9]{1,2})(?::([0-9]{1,2}))?)?" // an optional time of day
                       "\\s*$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;

    int year, month, day;
    // Only one of the three forms can match. A non-empty group 1 or group 5 shows which form did;
    // otherwise the compact eight-digit form matched, so "20060503" gives 2006, 5, 3. The \2
    // backreference makes "2006-5/3" fail.
    if (m.capturedLength(1) > 0) {
        year = number(m.captured(1));
        month = number(m.captured(3));
        day = number(m.captured(4));
    } else if (m.capturedLength(5) > 0) {
        year = number(m.captured(5));
        month = number(m.captured(6));
        day = number(m.captured(7));
    } else {
        year = number(m.captured(8));
        month = number(m.captured(9));
        day = number(m.captured(10));
    }
    // A date that does not exist, such as 2006-2-30, makes an invalid QDate, and inRange rejects
    // it.
    const QDate date(year, month, day);
    if (!inRange(date))
        return std::nullopt;

    QTime time(0, 0);
    if (m.capturedLength(11) > 0) {
        // "25:00" or "8:61" makes an invalid QTime, so the whole text is refused rather than read
        // as midnight.
        time = QTime(number(m.captured(11)), number(m.captured(12)), number(m.captured(13)));
        if (!time.isValid())
            return std::nullopt;
    }
    return fromParts(date, time.msecsSinceStartOfDay());
}

} // namespace datetime
