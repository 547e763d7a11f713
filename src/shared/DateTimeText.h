#pragma once
// Dates and times as text: reading them and the display patterns.
#include "platform/DayNumber.h"

#include <QDateTime>
#include <QString>
#include <optional>

// ---- dates and times -------------------------------------------------------------------
// Day numbers (dayZero, toDayNumber, toDayFraction, fromDayNumber) come from platform/DayNumber.h.

// A time of day (h:mm, optional :ss, optional am/pm in either case with or without a blank),
// a date in month/day/year order (two- or four-digit year, "/" or "-"), year-month-day (either
// separator), or a date followed by a time. A time alone has the date 30 December 1899; a date
// alone 00:00.
std::optional<QDateTime> parseDateTime(const QString& text);
bool IsDate(const QString& text); // parseDateTime succeeds
// Date forms only (no time of day), as the station's date token is read.
std::optional<QDate> parseDate(const QString& text);
// Time forms only (no date).
std::optional<QTime> parseTime(const QString& text);

// ---- display patterns ------------------------------------------------------------------
// Date and time patterns: yyyy yy mm/MM dd dddd mmmm hh h/H ss am/pm a/p ("mm" directly
// after an hour is minutes; an hour is on a 12-hour clock when a marker follows).
QString formatDateTime(const QDateTime& at, const QString& pattern);
QString formatTime(const QTime& time, const QString& pattern);
