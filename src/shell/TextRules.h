#pragma once
// Text rules shared by every reader and writer of numbers, dates and times: the numeric test,
// date and time reading, display patterns, general number text, rounding and the correction
// factor. Numbers are always written with a point, whatever the locale, so that the program's
// own numeric test accepts its own output.
#include "platform/DayNumber.h"

#include <QDateTime>
#include <QString>
#include <optional>

// ---- numeric test ----------------------------------------------------------------------
// Optional sign, digits with at most one point and at least one digit, optional exponent;
// blanks (space, tab, CR, LF) around it are ignored. The empty text is not numeric.
bool IsNumeric(const QString& text);
// The value of a numeric text; nullopt when the text is not numeric.
std::optional<double> numericValue(const QString& text);
std::optional<double> numericValue(QStringView text);
// The value of a text that the caller has tested numeric (0 for anything else).
double Val(const QString& text);

// ---- rounding and ranges ---------------------------------------------------------------
// Nearest whole number, a half going to the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
double roundHalfEven(double value);
// Rounded half to even to `places` decimals (used where a value is stored or shown rounded).
double roundHalfEven(double value, int places);
// Half-to-even whole number when it fits 32 bits, else nullopt (the overflow the caller reports).
std::optional<qint32> toInt32(double value);
// Nearest single-precision value when it fits, else nullopt.
std::optional<float> toSingle(double value);

// ---- dates and times -------------------------------------------------------------------
// Day numbers (dayZero, toDayNumber, toDayFraction, fromDayNumber) come from platform/DayNumber.h.

// A time of day (h:mm, optional :ss, optional am/pm in either case with or without a blank),
// a date in month/day/year order (two- or four-digit year, "/" or "-"), year-month-day (either
// separator), or a date followed by a time. A time alone has the date 30 December 1899; a date
// alone 00:00.
std::optional<QDateTime> parseDateTime(const QString& text);
bool IsDate(const QString& text);                  // parseDateTime succeeds
// Date forms only (no time of day), as the station's date token is read.
std::optional<QDate> parseDate(const QString& text);
// Time forms only (no date).
std::optional<QTime> parseTime(const QString& text);

// ---- display patterns ------------------------------------------------------------------
// Number patterns: "0" digit always shown, "#" digit shown when significant, "." the point,
// rounded to the pattern's last place ("##.0000" writes 0.5 as ".5000").
QString formatNumber(double value, const QString& pattern);
// Date and time patterns: yyyy yy mm/MM dd dddd mmmm hh h/H ss am/pm a/p ("mm" directly
// after an hour is minutes; an hour is on a 12-hour clock when a marker follows).
QString formatDateTime(const QDateTime& at, const QString& pattern);
QString formatTime(const QTime& time, const QString& pattern);

// ---- general number text ---------------------------------------------------------------
// Whole numbers as their digits; singles to 7 significant digits, doubles to 15, without
// trailing zeros or point, with a 0 before the point below 1 (29.92, 68, 0.5, -3).
QString numberText(float value);
QString numberText(double value);
QString numberText(int value);
QString numberText(qint64 value);

// ---- correction factor -----------------------------------------------------------------
// CF = (29.92 / ABP) * sqrt((Temp + 459.7) / 519.7) * (ABP / (ABP - VP)), each factor and the
// product rounded to single precision; nullopt when ABP is 0, ABP equals VP or Temp < -459.7.
std::optional<float> correctionFactor(float ABP, float Temp, float VP);

// ---- colours and geometry --------------------------------------------------------------
// 32-bit colour values: red in the low byte, then green, then blue.
#include <QColor>
QColor colorFromValue(quint32 value);
quint32 valueFromColor(const QColor& color);
constexpr int kTwipsPerInch = 1440;
int twipsToPixels(double twips, double dpi = 96.0);
int pixelsToTwips(int pixels, double dpi = 96.0);
