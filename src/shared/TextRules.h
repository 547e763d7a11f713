#pragma once
// Text rules shared by every reader and writer of numbers, dates and times (NumberText.h,
// DateTimeText.h), the correction factor and twips.
#include "shared/DateTimeText.h"
#include "shared/NumberText.h"

// ---- correction factor -----------------------------------------------------------------
// CF = (29.92 / ABP) * sqrt((Temp + 459.7) / 519.7) * (ABP / (ABP - VP)), each factor and the
// product rounded to single precision; nullopt when ABP is 0, ABP equals VP or Temp < -459.7.
std::optional<float> correctionFactor(float ABP, float Temp, float VP);

// ---- geometry --------------------------------------------------------------------------
constexpr int kTwipsPerInch = 1440;
int twipsToPixels(double twips, double dpi = 96.0);
int pixelsToTwips(int pixels, double dpi = 96.0);
