/*
 * TimeOfDayKeys turns time-of-day readings into keys that never fall by adding a day count, and
 * timeOfDayLabel takes the day count off again for display. PlotPoints keeps keys and values in
 * parallel vectors, with a min/max segment tree over blocks of 16 values. addPoint updates one
 * leaf and its ancestors, while keepNewest and clearPoints replace the tree and raise the
 * generation so that readers know the indexes have moved. Drawing finds a pixel column's points
 * with lowerBound and then summarises them with columnOf.
 */
#include "TrendAxis.h"

#include "shared/TextRules.h"

#include <QTime>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// A clock set back by a few seconds is not a new day: such a point stays at the last key.
constexpr double kSameDaySlack = 60.0 / 86400;
} // namespace

double TimeOfDayKeys::keyFor(double x)
{
    // A non-finite time counts as midnight, so the key stays comparable.
    if (!std::isfinite(x))
        x = 0;
    double key = m_day + x;
    // With last key 0.9999 and x 0.0001, the gap is far beyond the slack, so the day becomes 1 and
    // the key 1.0001; with last key 0.5005 and x 0.5 (about 43 s back), the key stays 0.5005.
    if (m_any && key < m_lastKey) {
        if (m_lastKey - key <= kSameDaySlack) {
            key = m_lastKey;
        } else {
            m_day = std::floor(m_lastKey) + 1;
            key = m_day + x;
        }
    }
    m_any = true;
    m_lastKey = key;
    return key;
}

void TimeOfDayKeys::startOver()
{
    *this = TimeOfDayKeys();
}

QString timeOfDayLabel(double key)
{
    const double fraction = key - std::floor(key);
    // The modulo stops a fraction that rounds up to 86400 seconds from becoming a 24th hour; it
    // shows 12:00:00a instead.
    const int seconds = int(std::lround(fraction * 86400)) % 86400;
    return formatTime(QTime(0, 0).addSecs(seconds), "h:mm:ssa/p");
}

void PlotPoints::addPoint(double key, double value)
{
    // Past half the cap the room for the whole cap is taken at once, so that doubling does not
    // leave a week's plot holding room for two.
    if (m_keys.size() == size_t(kTrendPointCap / 2)) {
        m_keys.reserve(size_t(kTrendPointCap + kTrendPointCap / 64 + 1));
        m_values.reserve(size_t(kTrendPointCap + kTrendPointCap / 64 + 1));
    }
    m_keys.push_back(key);
    m_values.push_back(value);
    const size_t block = (m_values.size() - 1) / kBlock;
    // A value that starts a block beyond the leaves makes the tree rebuild with more leaves: 16
    // leaves cover 256 values, and the 257th rebuilds with 32; the first point ever rebuilds with
    // 1.
    if (block >= m_leaves) {
        rebuild();
        return;
    }
    size_t i = m_leaves + block;
    m_min[i] = std::min(m_min[i], value);
    m_max[i] = std::max(m_max[i], value);
    // Only the path from the leaf up to the root at index 1 is recomputed; index 0 is unused.
    for (i /= 2; i >= 1; i /= 2) {
        m_min[i] = std::min(m_min[2 * i], m_min[2 * i + 1]);
        m_max[i] = std::max(m_max[2 * i], m_max[2 * i + 1]);
    }
}

void PlotPoints::rebuild()
{
    const size_t blocks = (m_values.size() + kBlock - 1) / kBlock;
    size_t leaves = 1;
    while (leaves < blocks)
        leaves *= 2;
    m_leaves = leaves;
    // Empty leaves hold +inf and -inf, so they never win a minimum or maximum.
    m_min.assign(2 * leaves, std::numeric_limits<double>::infinity());
    m_max.assign(2 * leaves, -std::numeric_limits<double>::infinity());
    for (size_t i = 0; i < m_values.size(); ++i) {
        double& lo = m_min[leaves + i / kBlock];
        double& hi = m_max[leaves + i / kBlock];
        lo = std::min(lo, m_values[i]);
        hi = std::max(hi, m_values[i]);
    }
    // Parents are filled from the last one down to the root, so both children of a node are done
    // before it.
    for (size_t i = leaves - 1; i >= 1; --i) {
        m_min[i] = std::min(m_min[2 * i], m_min[2 * i + 1]);
        m_max[i] = std::max(m_max[2 * i], m_max[2 * i + 1]);
    }
}

void PlotPoints::keepNewest(qsizetype keep)
{
    if (size() <= keep)
        return;
    // The tree is rebuilt because the block boundaries move with the dropped points.
    const auto drop = m_keys.size() - size_t(keep);
    m_keys.erase(m_keys.begin(), m_keys.begin() + drop);
    m_values.erase(m_values.begin(), m_values.begin() + drop);
    rebuild();
    ++m_generation;
}

void PlotPoints::clearPoints()
{
    // Read before the reset, so the generation keeps growing across a clear.
    const quint64 next = m_generation + 1;
    *this = PlotPoints();
    m_generation = next;
}

qsizetype PlotPoints::lowerBound(double key) const
{
    return qsizetype(std::lower_bound(m_keys.begin(), m_keys.end(), key) - m_keys.begin());
}

qsizetype PlotPoints::lowerBound(double key, qsizetype from) const
{
    // Galloping from `from`: drawing asks for neighbouring columns, a short way apart.
    const auto n = size();
    from = std::clamp<qsizetype>(from, 0, n);
    qsizetype step = 1, hi = from;
    // Each key checked below the target moves from past it, while hi jumps ahead by 1, 2, 4 and so
    // on: from 10, with keys below at 10, 11 and 13 but not at 17, the search narrows to [14, 17).
    while (hi < n && m_keys[size_t(hi)] < key) {
        from = hi + 1;
        hi += step;
        step *= 2;
    }
    // The last jump can pass the end.
    hi = std::min(hi, n);
    return qsizetype(std::lower_bound(m_keys.begin() + from, m_keys.begin() + hi, key)
                     - m_keys.begin());
}

PlotPoints::Column PlotPoints::columnOf(qsizetype from, qsizetype to) const
{
    // First and last are read directly, which is why from must be below to.
    Column c{m_values[size_t(from)], m_values[size_t(to - 1)],
             std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    auto scan = [&](size_t a, size_t b) {
        for (size_t i = a; i < b; ++i) {
            c.min = std::min(c.min, m_values[i]);
            c.max = std::max(c.max, m_values[i]);
        }
    };
    // Whole blocks from the tree, the ends point by point.
    const size_t firstWhole = (size_t(from) + kBlock - 1) / kBlock, endWhole = size_t(to) / kBlock;
    // No whole block lies inside, for example from 5 to 20, so every point is scanned.
    if (firstWhole >= endWhole) {
        scan(size_t(from), size_t(to));
        return c;
    }
    scan(size_t(from), firstWhole * kBlock);
    scan(endWhole * kBlock, size_t(to));
    // Bottom-up query over the half-open leaf range: an odd left node is taken and stepped right,
    // an odd right end is stepped left and taken, then both ends move to their parents.
    for (size_t l = m_leaves + firstWhole, r = m_leaves + endWhole; l < r; l /= 2, r /= 2) {
        if (l & 1) {
            c.min = std::min(c.min, m_min[l]);
            c.max = std::max(c.max, m_max[l++]);
        }
        if (r & 1) {
            c.min = std::min(c.min, m_min[--r]);
            c.max = std::max(c.max, m_max[r]);
        }
    }
    return c;
}

ValueSpan PlotPoints::span() const
{
    ValueSpan s;
    if (!empty()) {
        const Column c = columnOf(0, size());
        s.add(c.min);
        s.add(c.max);
    }
    return s;
}
