#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// Date-time values: days since 1899-12-30, the time of day as the fraction; valid from 100-01-01 to
// 9999-12-31. Stored dates are texts in one fixed form, "yyyy-MM-dd" (ISO, sorts as text).
namespace datetime {

constexpr double minimumDateTime = -657434.0; // 100-01-01
constexpr double maximumDateTime = 2958465.99999; // 9999-12-31 23:59:59

// The value runs straight through 1899-12-30: -0.25 is 1899-12-29 18:00, so values compare as the moments
// they stand for. A date that does not exist or lies outside the range gives NaN (which compares false with
// everything); a NaN or out-of-range value gives an invalid QDateTime and an empty text.
double fromQDateTime(const QDateTime& dt);
QDateTime toQDateTime(double value);
double fromDate(int year, int month, int day);
double currentDateTime();

// The fixed text form: "yyyy-MM-dd", or "yyyy-MM-dd hh:mm:ss" when `datePartOnly` is false.
QString dateTimeToText(double value, bool datePartOnly = true);
// Reads the fixed form and what operators type: "2006-5-3", "2006/5/3", "2006.5.3", "2006年5月3日",
// "20060503", with an optional "hh:mm[:ss]" after a blank. Nothing for a text that is no valid date.
std::optional<double> toDateTime(const QString& text);

} // namespace datetime
