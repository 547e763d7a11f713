#pragma once
// Day numbers, the way dates are kept as numbers (settings of the date type, race log files):
// whole days since 30 December 1899, the time of day as the fraction. Before that day the
// number is negative and the fraction still counts forward from midnight (-1.25 is
// 29 December 1899, 06:00).
#include <QDateTime>

inline QDate dayZero()
{
    return QDate(1899, 12, 30);
}
// A date and time of day as written, in local time; valid also inside the hour that a change to
// daylight-saving time skips, where it keeps the written time (in UTC) rather than becoming
// invalid.
QDateTime wallClock(const QDate& date, const QTime& time);
double toDayNumber(const QDate& day);
double toDayNumber(const QDateTime& at);
double toDayFraction(const QTime& time); // 10:15:30 -> 0.42743...
// To the whole second; invalid for a number that is not finite or lies beyond any calendar.
QDateTime fromDayNumber(double dayNumber);
