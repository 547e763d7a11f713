#pragma once
// Numbers as text: the numeric test, rounding and ranges, display patterns and general number
// text. Numbers are always written with a point, whatever the locale, so that the program's own
// numeric test accepts its own output.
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

// ---- display patterns ------------------------------------------------------------------
// Number patterns: "0" digit always shown, "#" digit shown when significant, "." the point,
// rounded to the pattern's last place ("##.0000" writes 0.5 as ".5000").
QString formatNumber(double value, const QString& pattern);
// ---- general number text ---------------------------------------------------------------
// Whole numbers as their digits; singles to 7 significant digits, doubles to 15, without
// trailing zeros or point, with a 0 before the point below 1 (29.92, 68, 0.5, -3).
QString numberText(float value);
QString numberText(double value);
QString numberText(int value);
QString numberText(qint64 value);
