#pragma once

#include "tools/logic/LunarCalendar.h"

#include <QDate>
#include <QString>

// The names of a day that the perpetual calendar shows under its month: a commemorative day of the
// Gregorian calendar and a festival of the lunar calendar.

// The commemorative day of `date` (元旦, 母亲节, 感恩节 …), or the empty text.
QString commemorativeDayText(const QDate& date);

// The lunar festival of `date` in brackets ("(春节)"), or the empty text. Days of a leap month have none.
QString lunarFestivalText(const LunarDate& date);

// Both together, as the calendar's second line shows them: the commemorative day, then the festival.
// A date without a lunar date has only its commemorative day.
QString dayNamesText(const QDate& date);
