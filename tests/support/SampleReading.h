#pragma once
// The full station record the tests use, and the reading it gives.
#include "shared/StationRecord.h"

namespace testenv {

inline constexpr char kSampleRecord[] =
    " 12/10/2026 10:15:30 29.92 75.3 45.0 1234 5.8 78 0.4355 52 0.9876 2345 456 270 5 8 1023\r";

inline WeatherData sampleReading()
{
    WeatherData r;
    r.sDate = "12/10/2026";
    r.ABP = 29.92f;
    r.Temp = 75.3f;
    r.RH = 45;
    r.AA = 1234;
    r.AH = 5.8f;
    r.GR = 78;
    r.VP = 0.4355f;
    r.DP = 52;
    r.ADR = 0.9876f;
    r.DA = 2345;
    r.PA = 456;
    r.WD = 270;
    r.WS = 5;
    r.WG = 8;
    r.AL = 1023;
    return r;
}

} // namespace testenv
