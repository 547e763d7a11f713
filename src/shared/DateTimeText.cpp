/*
 * Reads date and time text into Qt values and writes them back through display patterns.
 * parseDate, parseTime and parseDateTime trim the text and pass it to dateOnly and timeOnly. Those
 * walk the text with readNumber and reject anything left over. formatDateTime and formatTime both
 * go through formatFields, which scans the pattern from left to right, turns each run of a field
 * letter into one value and copies every other character as it stands.
 */
#include "shared/DateTimeText.h"

#include "shared/TextChars.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

using namespace textchars;

namespace {

int twoDigitYear(int yy)
{
    // Two-digit years pivot at 30: 29 becomes 2029 and 30 becomes 1930.
    return yy < 30 ? 2000 + yy : 1900 + yy;
}

// In month/day/year order only the year's digit count picks the century rule, so "5" and "05" both
// give 2005; a year-first date keeps its year as written. QDate rejects impossible dates such as
// 2/30, and these give no date.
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
    // At most nine digits are read, so the value stays within an int. A tenth digit is left at
    // pos, where the caller finds an unexpected character and fails.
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
    // The second separator must match the first, so "2024/01-05" fails.
    if (b < 0 || pos >= s.size() || s[pos] != sep)
        return std::nullopt;
    ++pos;
    const int c = readNumber(s, pos, c3);
    if (c < 0 || pos != s.size())
        return std::nullopt;
    // Four leading digits with a one- or two-digit month and day mean year-month-day, so
    // "2024-3-5" is 5 March 2024. Any other text must be month/day/year with a two- or four-digit
    // year: "3/5/24" is 5 March 2024, and a three-digit year fails.
    if (c1 == 4 && c2 <= 2 && c3 <= 2)
        return dateFromParts(a, b, c, c3, true);
    if (c1 > 2 || c2 > 2 || (c3 != 2 && c3 != 4))
        return std::nullopt;
    return dateFromParts(a, b, c, c3, false);
}

std::optional<QTime> timeOnly(QStringView s)
{
    qsizetype pos = 0;
    // c3 starts at zero because the seconds are optional.
    int c1, c2, c3 = 0;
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
    // Blanks before the marker are skipped, so "7:05 pm" and "7:05pm" both read as 19:05.
    while (pos < s.size() && s[pos] == ' ')
        ++pos;
    const QStringView marker = s.mid(pos);
    if (!marker.isEmpty()) {
        const bool am = marker.compare(u"am", Qt::CaseInsensitive) == 0
                        || marker.compare(u"a", Qt::CaseInsensitive) == 0;
        const bool pm = marker.compare(u"pm", Qt::CaseInsensitive) == 0
                        || marker.compare(u"p", Qt::CaseInsensitive) == 0;
        // Any trailing text other than these markers rejects the time, and a marked hour must be 1
        // to 12.
        if ((!am && !pm) || hour < 1 || hour > 12)
            return std::nullopt;
        // 12 % 12 is 0, so "12:30 am" gives 00:30 and "12:30 pm" gives 12:30.
        hour = (hour % 12) + (pm ? 12 : 0);
    }
    // Unmarked hours are only checked here, so "24:00" fails.
    if (hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    return QTime(hour, minute, second);
}

const char* const kMonthNames[] = {"January",   "February", "March",    "April",
                                   "May",       "June",     "July",     "August",
                                   "September", "October",  "November", "December"};
const char* const kDayNames[] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                 "Friday", "Saturday", "Sunday"};

QString pad2(int v)
{
    return QString::number(v).rightJustified(2, '0');
}

// Length of the run of the same letter (any case) at i.
qsizetype runLength(const QString& p, qsizetype i)
{
    const QChar c = p[i].toLower();
    qsizetype n = 0;
    while (i + n < p.size() && p[i + n].toLower() == c)
        ++n;
    return n;
}

// The match ignores case. Near the pattern's end, mid returns a shorter text, which cannot match.
bool markerAt(const QString& p, qsizetype i, const char* marker)
{
    return p.mid(i, qsizetype(strlen(marker))).compare(QLatin1String(marker), Qt::CaseInsensitive)
           == 0;
}

} // namespace
// ---- dates and times -------------------------------------------------------------------

std::optional<QDate> parseDate(const QString& text)
{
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
    // A time alone is tried first and takes the dayZero() date; a date alone then takes midnight.
    if (auto time = timeOnly(s))
        return wallClock(dayZero(), *time);
    if (auto date = dateOnly(s))
        return wallClock(*date, QTime(0, 0));
    // The text splits at its first blank, and the time part is trimmed again. This way "3/5/24
    // 7:05 pm" reads even with two blanks, and the time keeps the blank before its marker.
    const qsizetype space = s.indexOf(' ');
    if (space > 0) {
        auto date = dateOnly(s.left(space));
        auto time = timeOnly(s.mid(space + 1).trimmed());
        if (date && time)
            return wallClock(*date, *time);
    }
    return std::nullopt;
}

bool IsDate(const QString& text)
{
    return parseDateTime(text).has_value();
}

namespace {
QString formatFields(const QDate& date, const QTime& time, const QString& p)
{
    // An hour is on a 12-hour clock when a marker appears in the pattern.
    const bool twelve = p.contains(QLatin1String("am/pm"), Qt::CaseInsensitive)
                        || p.contains(QLatin1String("a/p"), Qt::CaseInsensitive);
    QString out;
    // afterHour tells whether the last field was an hour. Seconds and literal characters such as
    // ':' leave it as it is, so "hh:mm" writes minutes while "mm/dd" writes the month.
    bool afterHour = false;
    for (qsizetype i = 0; i < p.size();) {
        const QChar c = p[i].toLower();
        // Markers are matched before field letters, so their 'm' is not read as a month or minute.
        // The marker's case follows its first letter: "AM/PM" writes "PM".
        if (markerAt(p, i, "am/pm")) {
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
        const qsizetype n =
            (c == 'y' || c == 'm' || c == 'd' || c == 'h' || c == 's') ? runLength(p, i) : 0;
        // Three or more y's write the four-digit year, and one or two write its last two digits,
        // so 2024 gives "2024" or "24".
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
            // On a 12-hour clock both 0 and 12 show as 12, and 13 shows as 1.
            if (twelve)
                hour = hour % 12 == 0 ? 12 : hour % 12;
            out += n >= 2 ? pad2(hour) : QString::number(hour);
        } else if (c == 's') {
            out += n >= 2 ? pad2(time.second()) : QString::number(time.second());
        } else {
            // Other characters are copied one at a time and leave afterHour unchanged.
            out += p[i];
            i += 1;
            continue;
        }
        if (c == 'h')
            afterHour = true;
        else if (c != 's')
            afterHour = false;
        // The whole run is used up, so "mmmmm" writes one month name.
        i += n;
    }
    return out;
}

} // namespace

QString formatDateTime(const QDateTime& at, const QString& pattern)
{
    return formatFields(at.date(), at.time(), pattern);
}

QString formatTime(const QTime& time, const QString& pattern)
{
    // Straight from the fields: a local date-time of day zero, made only to read them back, asks
    // the system's zone every time, and every logged reading formats its time. An invalid time
    // reads as midnight, as that date-time took it.
    return formatFields(dayZero(), time.isValid() ? time : QTime(0, 0), pattern);
}
