#pragma once
// The time axis of the trend windows. A point's x is the time of day (a fraction of a day, no
// date); the plot keeps points in the order they were appended, so a reading after midnight, or
// a replayed day after the live points, goes to the right of what is already there: each time x
// runs backwards the key moves on by one day. Tick labels show the time of day alone.
#include <QString>
#include <QtGlobal>
#include <vector>

// Points one plot keeps before the oldest go: seven days at one reading a second.
constexpr qsizetype kTrendPointCap = 7 * 86400;

class TimeOfDayKeys {
public:
    // The key of the next appended point at time of day x.
    double keyFor(double x);
    void startOver();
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
        if (!any) {
            min = max = v;
            any = true;
            return;
        }
        if (v < min)
            min = v;
        if (v > max)
            max = v;
    }
};

// The points of one plot in append order (keys never fall), with running minima and maxima over
// any run of points, so that a day or a week of points is drawn one column of pixels at a time
// without walking every point.
class PlotPoints {
public:
    struct Column {
        double first, last, min, max;
    };
    void addPoint(double key, double value);
    // Drops the oldest points, keeping the newest `keep`.
    void keepNewest(qsizetype keep);
    void clearPoints();
    qsizetype size() const { return qsizetype(m_keys.size()); }
    bool empty() const { return m_keys.empty(); }
    double key(qsizetype i) const { return m_keys[size_t(i)]; }
    double value(qsizetype i) const { return m_values[size_t(i)]; }
    // First index whose key is not below key; with from, searched onwards from that index.
    qsizetype lowerBound(double key) const;
    qsizetype lowerBound(double key, qsizetype from) const;
    // Values of the points [from, to): first, last, smallest and largest. from < to.
    Column columnOf(qsizetype from, qsizetype to) const;
    // Smallest and largest of all values.
    ValueSpan span() const;
    // Grows when points go other than by appending (cleared, oldest dropped).
    quint64 generation() const { return m_generation; }

private:
    void rebuild();
    std::vector<double> m_keys, m_values;
    // Min and max trees over blocks of kBlock values: leaves at [m_leaves, 2 * m_leaves).
    static constexpr size_t kBlock = 16;
    std::vector<double> m_min, m_max;
    size_t m_leaves = 0;
    quint64 m_generation = 0;
};
