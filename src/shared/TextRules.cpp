/*
 * Computes the correction factor in single precision and converts between twips and pixels.
 */
#include "shared/TextRules.h"

#include <cmath>

// ---- correction factor -----------------------------------------------------------------

std::optional<float> correctionFactor(float ABP, float Temp, float VP)
{
    const double abp = ABP, temp = Temp, vp = VP;
    // ABP of 0 or equal to VP would divide by zero, and a negative sum has no square root; with
    // ABP 29.92, Temp 60 and VP 0 each factor and the product are 1.
    if (abp == 0 || abp == vp || temp + 459.7 < 0)
        return std::nullopt;
    const auto f1 = toSingle(29.92 / abp);
    const auto f2 = toSingle(std::sqrt((temp + 459.7) / 519.7));
    const auto f3 = toSingle(abp / (abp - vp));
    if (!f1 || !f2 || !f3)
        return std::nullopt;
    return toSingle(double(*f1) * double(*f2) * double(*f3));
}

// ---- geometry --------------------------------------------------------------------------

int twipsToPixels(double twips, double dpi)
{
    // At 96 dpi 720 twips give 48 pixels; lround takes a half away from zero.
    return int(std::lround(twips * dpi / kTwipsPerInch));
}

int pixelsToTwips(int pixels, double dpi)
{
    return int(std::lround(pixels * kTwipsPerInch / dpi));
}
