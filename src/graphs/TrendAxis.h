#pragma once
// The time axis of the trend windows. A point's x is the time of day (a fraction of a day, no
// date); the plot keeps points in the order they were appended, so a reading after midnight, or
// a replayed day after the live points, goes to the right of what is already there: each time x
// runs backwards the key moves on by one day. Tick labels show the time of day alone.
#include <QString>
#include <QtGlobal>

// Points one plot keeps before the oldest go: seven days at one reading a second.
constexpr qsizetype kTrendPointCap = 7 * 86400;

class TimeOfDayKeys {
public:
    // The key of the next appended point at time of day x.
    double keyFor(double x);
    void reset();
    bool empty() const { return !m_any; }
    double lastKey() const { return m_lastKey; }

private:
    bool m_any = false;
    double m_day = 0;
    double m_lastKey = 0;
};

// The time of day of a key as "h:nn:ssa/p" (2:05:09p).
QString timeOfDayLabel(double key);

// Running minimum and maximum of a plot's values, for the Y axis.
struct ValueSpan {
    double min = 0, max = 0;
    bool any = false;
    void add(double v)
    {
        if (!any) { min = max = v; any = true; return; }
        if (v < min) min = v;
        if (v > max) max = v;
    }
};
