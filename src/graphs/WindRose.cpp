/*
 * Accumulates wind speed into 30 sectors of 12 degrees each, in rose angles. setValue converts the
 * compass direction, rounds the new sector sum, and moves the needle. Drawing code reads sums
 * through getValue, sectorSum and lineLength.
 */
#include "WindRose.h"

#include "shared/TextRules.h"

#include <cmath>
#include <stdexcept>

namespace {
// Sums stay whole numbers that a double holds exactly, so every addition rounds as intended.
constexpr double kSumLimit = 9007199254740992.0; // 2^53
} // namespace

int WindRose::roseAngle(qint64 compass)
{
    // Examples: compass 0 gives 90; compass 180 gives -90 % 360 = -90, then 270; compass 450 gives
    // -360 % 360 = 0.
    const qint64 a = (90 - compass) % 360;
    return int(a < 0 ? a + 360 : a);
}

bool WindRose::setValue(float speed, qint16& direction)
{
    if (!std::isfinite(speed))
        return false;
    const int angle = roseAngle(direction);
    // angle is 0..359, so sector is 0..29.
    const int sector = angle / sectorWidth;
    const double sum = roundHalfEven(double(m_sums[sector]) + double(speed));
    // The negated < also rejects NaN, which fails every comparison.
    if (!(std::fabs(sum) < kSumLimit))
        return false;
    m_sums[sector] = qint64(sum);
    m_lastAngle = angle;
    direction = qint16(angle);
    return true;
}

void WindRose::clearValues()
{
    m_sums.fill(0);
}

float WindRose::getValue(qint16 angle) const
{
    // Integer division truncates toward zero, so angles -1..-11 land in sector 0 and -12 throws.
    const int sector = angle / sectorWidth;
    if (sector < 0 || sector >= sectorCount)
        throw std::out_of_range("no sector for this angle");
    return float(m_sums[sector]);
}

double WindRose::maxSum() const
{
    double max = 0;
    for (qint64 sum : m_sums)
        max = std::max(max, double(sum));
    return max;
}

double WindRose::lineLength(int sector, double R) const
{
    const double max = maxSum();
    // Checking for 0 avoids dividing by zero when every sum is 0 or below.
    return max == 0 ? 0 : R * double(m_sums.at(sector)) / max;
}

bool WindRose::isHeadOrTailDegree(int d)
{
    return (d >= 76 && d <= 104) || (d >= 256 && d <= 284);
}
