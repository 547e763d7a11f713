/*
 * Implements the shared text rules with hand-written scanners instead of locale-aware parsing.
 * Numbers are first checked by a shape scanner and then converted with std::from_chars, so a point
 * is the only decimal separator. Dates and times are read by a small digit-and-separator scanner
 * into QDate and QTime and combined through the day-number helpers. Display patterns are
 * interpreted one character run at a time. General number text and the correction factor build on
 * Qt's 'g' formatting and on single-precision range checks. No function keeps state between calls.
 */
#include "TextRules.h"

#include <QPalette>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

namespace {

// Only these four characters count as blanks; any other space character makes a text non-numeric.
bool isBlank(QChar c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool isDigit(QChar c) { return c >= '0' && c <= '9'; }

// The text between surrounding blanks.
QStringView trimmedBlanks(QStringView text)
{
    // Returns a view into text, so the caller's string must outlive the result. An all-blank text
    // gives an empty view.
    qsizetype from = 0, to = text.size();
    while (from < to && isBlank(text[from]))
        ++from;
    while (to > from && isBlank(text[to - 1]))
        --to;
    return text.mid(from, to - from);
}

// Scans an optional sign, then digits with at most one point in any order, then an optional
// exponent, and accepts only if nothing is left. For example "-.5" passes, "." fails for lack of a
// digit, "1e" fails for lack of exponent digits, and "1.2.3" stops at the second point and fails.
bool numericShape(QStringView s)
{
    qsizetype i = 0;
    const qsizetype n = s.size();
    if (i < n && (s[i] == '+' || s[i] == '-'))
        ++i;
    int digits = 0;
    bool point = false;
    for (; i < n; ++i) {
        if (isDigit(s[i]))
            ++digits;
        else if (s[i] == '.' && !point)
            point = true;
        else
            break;
    }
    if (digits == 0)
        return false;
    // The exponent must have at least one digit of its own; a sign alone after 'e' is rejected.
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < n && (s[i] == '+' || s[i] == '-'))
            ++i;
        int expDigits = 0;
        for (; i < n && isDigit(s[i]); ++i)
            ++expDigits;
        if (expDigits == 0)
            return false;
    }
    return i == n;
}

// The power of ten of the first significant digit of a numeric text ("123" 2, "0.05" -2,
// "4e-3" -3); the text has at least one non-zero digit when a conversion ran out of range.
qint64 decimalExponent(std::string_view text)
{
    // Example: for "12.5e3" the mantissa is "12.5" and the exponent 3. The first digit sits one
    // place before the point, so the position is 1 and the result is 4, matching 1.25e4.
    const size_t e = text.find_first_of("eE");
    const std::string_view mantissa = text.substr(0, e);
    qint64 exponent = 0;
    if (e != std::string_view::npos) {
        // Clamped: only the sign of the result matters beyond a double's range.
        for (char c : text.substr(e + 1))
            if (c >= '0' && c <= '9')
                exponent = std::min<qint64>(exponent * 10 + (c - '0'), qint64(1) << 40);
        // Only the first exponent character decides the sign; a '+' there is simply skipped by the
        // digit loop.
        if (text.substr(e + 1).starts_with('-'))
            exponent = -exponent;
    }
    const size_t point = std::min(mantissa.find('.'), mantissa.size());
    // Leading zeros and the point are skipped. For "0.05" the first significant digit is at index
    // 3 and the point at index 1, giving -2.
    const size_t firstDigit = mantissa.find_first_of("123456789");
    // An all-zero mantissa gives 0 whatever the exponent.
    if (firstDigit == std::string_view::npos)
        return 0;
    const qint64 position = firstDigit < point ? qint64(point - firstDigit - 1) : -qint64(firstDigit - point);
    return position + exponent;
}

// Rounds a plain decimal text ("-12.3456") half away from zero to `places` decimals.
QString roundDecimalText(const QString& text, int places)
{
    // Rounds on the digits as text, so no binary error enters. The digit after the last kept place
    // decides, and a carry ripples left through 9s. Example: "-9.995" to 2 places keeps "99",
    // rounds up on '5', and "999" carries to "1000", giving "-10.00".
    const bool negative = text.startsWith('-');
    QString digits = negative ? text.mid(1) : text;
    qsizetype point = digits.indexOf('.');
    if (point < 0) {
        digits += '.';
        point = digits.size() - 1;
    }
    QString intPart = digits.left(point);
    QString fracPart = digits.mid(point + 1);
    // Pads so that fracPart[places] exists. For example "3" with 2 places becomes int "3" and
    // fraction "000".
    while (fracPart.size() < places + 1)
        fracPart += '0';
    // Only the next digit is examined. Because the sign was stripped first, this rounds half away
    // from zero for negatives too.
    const bool up = fracPart[places] >= '5';
    fracPart.truncate(places);
    QString all = intPart + fracPart;
    if (up) {
        qsizetype i = all.size() - 1;
        for (; i >= 0; --i) {
            if (all[i] == '9') {
                all[i] = '0';
            } else {
                all[i] = QChar(all[i].unicode() + 1);
                break;
            }
        }
        // Every digit was 9, so the carry adds a new leading digit. For ".5" with 0 places, the
        // empty digit string becomes "1".
        if (i < 0)
            all.prepend('1');
    }
    intPart = all.left(all.size() - places);
    fracPart = all.right(places);
    QString result = (negative ? "-" : "") + intPart;
    if (places > 0)
        result += '.' + fracPart;
    return result;
}

// Two-digit years 00–29 read as 2000–2029 and 30–99 as 1930–1999.
int twoDigitYear(int yy) { return yy < 30 ? 2000 + yy : 1900 + yy; }

// thirdDigits matters only in month/day/year order. QDate rejects impossible combinations such as
// month 2 day 30, which then gives nullopt.
std::optional<QDate> dateFromParts(int first, int second, int third, int thirdDigits, bool ymd)
{
    int year, month, day;
    if (ymd) {
        year = first;
        month = second;
        day = third;
    } else {
        month = first;
        day = second;
        year = thirdDigits <= 2 ? twoDigitYear(third) : third;
    }
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

// Reads an unsigned run of digits at pos; -1 when there is none.
int readNumber(QStringView s, qsizetype& pos, int& count)
{
    count = 0;
    int value = 0;
    // At most nine digits are taken, so the int cannot overflow. A tenth digit stays at pos and
    // makes the caller's separator or end check fail.
    while (pos < s.size() && isDigit(s[pos]) && count < 9) {
        value = value * 10 + (s[pos].unicode() - '0');
        ++pos;
        ++count;
    }
    return count ? value : -1;
}

std::optional<QDate> dateOnly(QStringView s)
{
    qsizetype pos = 0;
    int c1, c2, c3;
    const int a = readNumber(s, pos, c1);
    if (a < 0 || pos >= s.size())
        return std::nullopt;
    const QChar sep = s[pos];
    if (sep != '/' && sep != '-')
        return std::nullopt;
    ++pos;
    const int b = readNumber(s, pos, c2);
    if (b < 0 || pos >= s.size() || s[pos] != sep)
        return std::nullopt;
    ++pos;
    const int c = readNumber(s, pos, c3);
    if (c < 0 || pos != s.size())
        return std::nullopt;
    // A four-digit first part followed by one- or two-digit parts is read as year-month-day.
    if (c1 == 4 && c2 <= 2 && c3 <= 2)
        return dateFromParts(a, b, c, c3, true);
    // Otherwise month and day must have one or two digits and the year two or four, so a
    // three-digit year is rejected.
    if (c1 > 2 || c2 > 2 || (c3 != 2 && c3 != 4))
        return std::nullopt;
    return dateFromParts(a, b, c, c3, false);
}

std::optional<QTime> timeOnly(QStringView s)
{
    qsizetype pos = 0;
    int c1, c2, c3 = 0;
    // Example: "12:30 am" becomes 00:30 and "1:05p" becomes 13:05.
    int hour = readNumber(s, pos, c1);
    if (hour < 0 || c1 > 2 || pos >= s.size() || s[pos] != ':')
        return std::nullopt;
    ++pos;
    const int minute = readNumber(s, pos, c2);
    if (minute < 0 || c2 > 2)
        return std::nullopt;
    int second = 0;
    if (pos < s.size() && s[pos] == ':') {
        ++pos;
        second = readNumber(s, pos, c3);
        if (second < 0 || c3 > 2)
            return std::nullopt;
    }
    // Only spaces are skipped before the marker; a tab there makes the marker unrecognised.
    while (pos < s.size() && s[pos] == ' ')
        ++pos;
    const QStringView marker = s.mid(pos);
    if (!marker.isEmpty()) {
        const bool am = marker.compare(u"am", Qt::CaseInsensitive) == 0 ||
                        marker.compare(u"a", Qt::CaseInsensitive) == 0;
        const bool pm = marker.compare(u"pm", Qt::CaseInsensitive) == 0 ||
                        marker.compare(u"p", Qt::CaseInsensitive) == 0;
        // With a marker the hour must be 1–12, so "0:15 am" and "13:00 pm" are rejected.
        if ((!am && !pm) || hour < 1 || hour > 12)
            return std::nullopt;
        hour = (hour % 12) + (pm ? 12 : 0);
    }
    // Without a marker, the 24-hour limits apply. Minutes need no fixed width, so "7:5" reads as
    // 07:05.
    if (hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    return QTime(hour, minute, second);
}

// English names, independent of the system locale.
const char* const kMonthNames[] = {"January", "February", "March", "April", "May", "June", "July",
                                   "August", "September", "October", "November", "December"};
const char* const kDayNames[] = {"Monday", "Tuesday", "Wednesday", "Thursday",
                                 "Friday", "Saturday", "Sunday"};

QString pad2(int v) { return QString::number(v).rightJustified(2, '0'); }

// Length of the run of the same letter (any case) at i.
qsizetype runLength(const QString& p, qsizetype i)
{
    const QChar c = p[i].toLower();
    qsizetype n = 0;
    while (i + n < p.size() && p[i + n].toLower() == c)
        ++n;
    return n;
}

bool markerAt(const QString& p, qsizetype i, const char* marker)
{
    // mid clips at the end of p, so a marker cut short at the end of the pattern compares unequal.
    return p.mid(i, qsizetype(strlen(marker))).compare(QLatin1String(marker), Qt::CaseInsensitive) == 0;
}

} // namespace

// ---- numeric test ----------------------------------------------------------------------

bool IsNumeric(const QString& text)
{
    return numericShape(trimmedBlanks(text));
}

std::optional<double> numericValue(const QString& text) { return numericValue(QStringView(text)); }

std::optional<double> numericValue(QStringView text)
{
    const QStringView s = trimmedBlanks(text);
    if (!numericShape(s))
        return std::nullopt;
    // The text is narrowed into a char buffer for from_chars; texts of 64 characters or more use a
    // heap string instead. The shape check has already ensured every character is ASCII.
    char buffer[64] = {};
    std::string large;
    char* first = buffer;
    qsizetype n = s.size();
    if (n >= qsizetype(sizeof buffer)) {
        large.resize(size_t(n));
        first = large.data();
    }
    qsizetype k = 0;
    // A leading '+' is dropped because from_chars does not accept one.
    for (qsizetype i = 0; i < n; ++i)
        if (!(i == 0 && s[i] == '+'))
            first[k++] = char(s[i].unicode());
    double value = 0;
    const auto [ptr, ec] = std::from_chars(first, first + k, value);
    Q_UNUSED(ptr);
    if (ec == std::errc::result_out_of_range) {
        // Beyond a double: too small reads as 0; too large keeps its sign as an infinity, so that
        // the field's range check reports it.
        const bool negative = first[0] == '-';
        // The decimal exponent decides the direction: "1e-400" reads as 0, while "1e400" becomes
        // positive infinity.
        if (decimalExponent(std::string_view(first, size_t(k))) < 0)
            return negative ? -0.0 : 0.0;
        return negative ? -std::numeric_limits<double>::infinity()
                        : std::numeric_limits<double>::infinity();
    }
    if (ec != std::errc())
        return std::nullopt;
    return value;
}

// Non-numeric text also gives 0, so a caller that must tell "0" from "abc" tests with IsNumeric
// first.
double Val(const QString& text) { return numericValue(text).value_or(0.0); }

// ---- rounding and ranges ---------------------------------------------------------------

double roundHalfEven(double value) { return std::nearbyint(value); }

// Scales by 10^places before rounding, so negative places round to tens, hundreds and so on. The
// half-to-even rule holds only while the default rounding mode is in effect.
double roundHalfEven(double value, int places)
{
    const double scale = std::pow(10.0, places);
    return std::nearbyint(value * scale) / scale;
}

std::optional<qint32> toInt32(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    // Rounds before the range test: 2147483647.4 fits, while 2147483647.5 rounds to 2147483648 and
    // is rejected.
    const double r = std::nearbyint(value);
    if (r < double(std::numeric_limits<qint32>::min()) || r > double(std::numeric_limits<qint32>::max()))
        return std::nullopt;
    return qint32(r);
}

std::optional<float> toSingle(double value)
{
    if (std::isnan(value))
        return std::nullopt;
    if (std::fabs(value) > double(std::numeric_limits<float>::max())) {
        // Values that round to the largest single still fit.
        const float f = float(value);
        if (std::isinf(f))
            return std::nullopt;
        return f;
    }
    // Infinities convert to infinite floats and are rejected above. Within range the conversion
    // rounds to the nearest single, and a tiny value may become 0.
    return float(value);
}

// ---- dates and times -------------------------------------------------------------------

std::optional<QDate> parseDate(const QString& text)
{
    // QStringView::trimmed strips any Unicode whitespace, which is wider than the numeric test's
    // four blanks.
    return dateOnly(QStringView(text).trimmed());
}

std::optional<QTime> parseTime(const QString& text)
{
    return timeOnly(QStringView(text).trimmed());
}

std::optional<QDateTime> parseDateTime(const QString& text)
{
    const QStringView s = QStringView(text).trimmed();
    if (s.isEmpty())
        return std::nullopt;
    // The time form is tried first, then the date form, then a date and a time split at the first
    // space. A lone time with an am/pm blank is therefore caught before the split.
    if (auto time = timeOnly(s))
        return wallClock(dayZero(), *time);
    if (auto date = dateOnly(s))
        return wallClock(*date, QTime(0, 0));
    // Everything after the first space, including an am/pm marker after its own blank, goes to
    // timeOnly.
    const qsizetype space = s.indexOf(' ');
    if (space > 0) {
        auto date = dateOnly(s.left(space));
        auto time = timeOnly(s.mid(space + 1).trimmed());
        if (date && time)
            return wallClock(*date, *time);
    }
    return std::nullopt;
}

bool IsDate(const QString& text) { return parseDateTime(text).has_value(); }

// ---- display patterns ------------------------------------------------------------------

QString formatNumber(double value, const QString& pattern)
{
    // Infinities and NaN bypass the pattern and are written as Qt's plain number text.
    if (!std::isfinite(value))
        return QString::number(value);
    const qsizetype point = pattern.indexOf('.');
    const QString intPattern = point < 0 ? pattern : pattern.left(point);
    const QString fracPattern = point < 0 ? QString() : pattern.mid(point + 1);
    int places = 0;
    for (QChar c : fracPattern)
        if (c == '0' || c == '#')
            ++places;
    int minIntDigits = 0;
    for (QChar c : intPattern)
        if (c == '0')
            ++minIntDigits;

    // The exact binary value, written long enough that rounding it as text is exact.
    const QString rounded = roundDecimalText(QString::number(value, 'f', 20), places);
    const bool negative = rounded.startsWith('-');
    const QString body = negative ? rounded.mid(1) : rounded;
    const qsizetype rp = body.indexOf('.');
    QString intDigits = rp < 0 ? body : body.left(rp);
    QString fracDigits = rp < 0 ? QString() : body.mid(rp + 1);

    // Leading zeros are dropped. A lone zero is removed when the pattern has no '0' before the
    // point, so an all-'#' integer part writes no digit for values below 1.
    while (intDigits.size() > 1 && intDigits.startsWith('0'))
        intDigits.remove(0, 1);
    if (intDigits == "0" && minIntDigits == 0)
        intDigits.clear();
    while (intDigits.size() < minIntDigits)
        intDigits.prepend('0');

    // '#' places at the end of the fraction show only significant digits.
    int required = 0;
    // required is the position of the last '0' in the fraction. For "0.0#", required is 1: 2.50
    // trims to "2.5", but 2.00 keeps "2.0".
    for (int i = 0, k = 0; i < fracPattern.size(); ++i) {
        if (fracPattern[i] == '0')
            required = ++k;
        else if (fracPattern[i] == '#')
            ++k;
    }
    while (fracDigits.size() > required && fracDigits.endsWith('0'))
        fracDigits.chop(1);

    const auto significant = [](const QString& digits) {
        return std::any_of(digits.begin(), digits.end(), [](QChar c) { return c > '0' && c <= '9'; });
    };
    // A value that rounds to zero loses its minus sign, so -0.001 with "0.00" writes "0.00".
    const bool zero = !significant(intDigits) && !significant(fracDigits);
    QString result = (negative && !zero) ? "-" : "";
    // Literal characters of the pattern stand where they are; digits fill the placeholders.
    qsizetype intPlaceholders = 0;
    for (QChar c : intPattern)
        if (c == '0' || c == '#')
            ++intPlaceholders;
    qsizetype seen = 0;
    bool digitsWritten = false;
    // All integer digits are written at the last integer placeholder. Literals before that
    // placeholder precede the digits and literals after it follow them. A pattern with no
    // placeholder gets the digits at its end.
    for (QChar c : intPattern) {
        if (c == '0' || c == '#') {
            ++seen;
            if (seen == intPlaceholders && !digitsWritten) {
                result += intDigits;
                digitsWritten = true;
            }
        } else {
            result += c;
        }
    }
    if (!digitsWritten)
        result += intDigits;
    if (point >= 0) {
        result += '.';
        int k = 0;
        // Fraction digits fill the placeholders from the left. A placeholder beyond the trimmed
        // digits writes nothing, while literals are still copied.
        for (QChar c : fracPattern) {
            if (c == '0' || c == '#') {
                if (k < fracDigits.size())
                    result += fracDigits[k];
                ++k;
            } else {
                result += c;
            }
        }
    }
    return result;
}

// Walks the pattern once, taking each run of one letter as a single field. afterHour survives
// literals and seconds fields but is cleared by any other field, so "hh:mm" gives minutes while
// "mm/dd" gives the month.
QString formatDateTime(const QDateTime& at, const QString& p)
{
    const QDate date = at.date();
    const QTime time = at.time();
    // An hour is on a 12-hour clock when a marker appears in the pattern.
    const bool twelve = p.contains(QLatin1String("am/pm"), Qt::CaseInsensitive) ||
                        p.contains(QLatin1String("a/p"), Qt::CaseInsensitive);
    QString out;
    bool afterHour = false;
    for (qsizetype i = 0; i < p.size();) {
        const QChar c = p[i].toLower();
        if (markerAt(p, i, "am/pm")) {
            // The case of the marker's first letter sets the output's case: "AM/PM" writes "PM"
            // and "am/pm" writes "pm".
            const bool upper = p[i].isUpper();
            const QString m = time.hour() < 12 ? "am" : "pm";
            out += upper ? m.toUpper() : m;
            i += 5;
            continue;
        }
        if (markerAt(p, i, "a/p")) {
            const bool upper = p[i].isUpper();
            const QString m = time.hour() < 12 ? "a" : "p";
            out += upper ? m.toUpper() : m;
            i += 3;
            continue;
        }
        const qsizetype n = (c == 'y' || c == 'm' || c == 'd' || c == 'h' || c == 's') ? runLength(p, i) : 0;
        // Three or more y's write the four-digit year; one or two write its last two digits,
        // zero-padded.
        if (c == 'y' && n >= 3) {
            out += QString::number(date.year()).rightJustified(4, '0');
        } else if (c == 'y') {
            out += pad2(date.year() % 100);
        } else if (c == 'm' && n <= 2 && afterHour) {
            out += n == 2 ? pad2(time.minute()) : QString::number(time.minute());
        } else if (c == 'm' && n >= 4) {
            out += kMonthNames[date.month() - 1];
        } else if (c == 'm' && n == 3) {
            out += QString(kMonthNames[date.month() - 1]).left(3);
        } else if (c == 'm') {
            out += n == 2 ? pad2(date.month()) : QString::number(date.month());
        } else if (c == 'd' && n >= 4) {
            out += kDayNames[date.dayOfWeek() - 1];
        } else if (c == 'd' && n == 3) {
            out += QString(kDayNames[date.dayOfWeek() - 1]).left(3);
        } else if (c == 'd') {
            out += n == 2 ? pad2(date.day()) : QString::number(date.day());
        } else if (c == 'h') {
            int hour = time.hour();
            // Hours 0 and 12 both show as 12. For example, 13:00 with "h am/pm" writes "1 pm".
            if (twelve)
                hour = hour % 12 == 0 ? 12 : hour % 12;
            out += n >= 2 ? pad2(hour) : QString::number(hour);
        } else if (c == 's') {
            out += n >= 2 ? pad2(time.second()) : QString::number(time.second());
        } else {
            // Any other character, including a letter with no meaning here, is copied as it is and
            // the scan moves one step.
            out += p[i];
            i += 1;
            continue;
        }
        if (c == 'h')
            afterHour = true;
        else if (c != 's')
            afterHour = false;
        i += n;
    }
    return out;
}

QString formatTime(const QTime& time, const QString& pattern)
{
    // Places the time on dayZero(), so any date fields in the pattern show that day.
    return formatDateTime(wallClock(dayZero(), time), pattern);
}

// ---- general number text ---------------------------------------------------------------

namespace {
QString generalText(double value, int digits)
{
    // Zero, including -0, is written "0" without a sign.
    if (value == 0)
        return QStringLiteral("0");
    // 'g' already drops trailing zeros and the point; only the exponent is reshaped below.
    QString s = QString::number(value, 'g', digits);
    const qsizetype e = s.indexOf('e');
    if (e >= 0) {
        s[e] = 'E';
        // Two exponent digits at least: 1E+07, 1.5E-05.
        const QString sign = s.mid(e + 1, 1);
        QString exp = s.mid(e + 2);
        while (exp.size() > 2 && exp.startsWith('0'))
            exp.remove(0, 1);
        s = s.left(e + 1) + sign + exp.rightJustified(2, '0');
    }
    return s;
}
}

// The float nearest 29.92 prints as "29.92" at 7 digits, not as its longer double expansion.
QString numberText(float value) { return generalText(double(value), 7); }
QString numberText(double value) { return generalText(value, 15); }
QString numberText(int value) { return QString::number(value); }
QString numberText(qint64 value) { return QString::number(value); }

// ---- correction factor -----------------------------------------------------------------

std::optional<float> correctionFactor(float ABP, float Temp, float VP)
{
    // The calculation runs in double, and each factor passes through toSingle so that an
    // out-of-range factor ends as nullopt. Example: ABP 29.92, Temp 60 and VP 0 give factors 1, 1
    // and 1, so CF is 1.
    const double abp = ABP, temp = Temp, vp = VP;
    // These guards rule out division by zero in the first and third factors and a negative square
    // root.
    if (abp == 0 || abp == vp || temp + 459.7 < 0)
        return std::nullopt;
    const auto f1 = toSingle(29.92 / abp);
    const auto f2 = toSingle(std::sqrt((temp + 459.7) / 519.7));
    const auto f3 = toSingle(abp / (abp - vp));
    if (!f1 || !f2 || !f3)
        return std::nullopt;
    return toSingle(double(*f1) * double(*f2) * double(*f3));
}

// ---- colours and geometry --------------------------------------------------------------

QColor colorFromValue(quint32 value)
{
    if (value >= 0x80000000u) {
        // System colours: the desktop and the usual window face.
        if (value == 0x80000001u)
            return QColor(0x3A, 0x6E, 0xA5);
        // Any other high-bit value gets the default palette's window colour.
        return QPalette().color(QPalette::Window);
    }
    // Below the high bit, the bytes unpack from low to high as red, green and blue; the top byte
    // is ignored.
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

quint32 valueFromColor(const QColor& color)
{
    // Alpha is dropped, so a round trip loses transparency.
    return quint32(color.red()) | (quint32(color.green()) << 8) | (quint32(color.blue()) << 16);
}

// At 96 dpi one pixel is 15 twips, so 1440 twips give 96 pixels. lround sends halves away from
// zero.
int twipsToPixels(double twips, double dpi) { return int(std::lround(twips * dpi / kTwipsPerInch)); }

int pixelsToTwips(int pixels, double dpi) { return int(std::lround(pixels * kTwipsPerInch / dpi)); }
