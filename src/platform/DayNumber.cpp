/*
 * Converts between QDate or QDateTime and day numbers counted from dayZero. The time of day is a
 * fraction added away from zero.
 */
#include "DayNumber.h"

#include <cmath>

QDateTime wallClock(const QDate& date, const QTime& time)
{
    QDateTime local(date, time);
    if (local.isValid() || !date.isValid() || !time.isValid())
        return local;
    return QDateTime(date, time, Qt::UTC);
}

double toDayNumber(const QDate& day)
{
    return double(dayZero().daysTo(day));
}

double toDayFraction(const QTime& time)
{
    return time.msecsSinceStartOfDay() / 86400000.0;
}

double toDayNumber(const QDateTime& at)
{
    const double days = toDayNumber(at.date());
    const double fraction = toDayFraction(at.time());
    // For negative days the fraction is subtracted, so the size of the number grows: day -1 at
    // 06:00 gives -1.25.
    return days < 0 ? days - fraction : days + fraction;
}

QDateTime fromDayNumber(double dayNumber)
{
    if (!std::isfinite(dayNumber) || std::fabs(dayNumber) > 3e6)
        return QDateTime();
    const double days = std::trunc(dayNumber);
    // Whole seconds, as dates are shown and compared; a stored time with float noise still
    // lands on its second.
    qint64 seconds = std::llround(std::fabs(dayNumber - days) * 86400.0);
    qint64 wholeDays = qint64(days);
    // Rounding can reach 86400, as 0.9999999 does, and that rolls over to midnight of the next
    // day.
    if (seconds >= 86400) {
        seconds -= 86400;
        ++wholeDays;
    }
    return wallClock(dayZero().addDays(wholeDays), QTime(0, 0).addSecs(int(seconds)));
}
