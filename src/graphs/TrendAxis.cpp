#include "TrendAxis.h"

#include "shell/TextRules.h"

#include <QTime>
#include <cmath>

namespace {
// A clock set back by a few seconds is not a new day: such a point stays at the last key.
constexpr double kSameDaySlack = 60.0 / 86400;
}

double TimeOfDayKeys::keyFor(double x)
{
    if (!std::isfinite(x))
        x = 0;
    double key = m_day + x;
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

void TimeOfDayKeys::reset() { *this = TimeOfDayKeys(); }

QString timeOfDayLabel(double key)
{
    const double fraction = key - std::floor(key);
    const int seconds = int(std::lround(fraction * 86400)) % 86400;
    return formatTime(QTime(0, 0).addSecs(seconds), "h:mm:ssa/p");
}
